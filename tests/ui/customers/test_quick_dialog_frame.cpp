// The quick transaction window's frame in every mode: title, body, button row, default button and
// keys; the Tab rule of the counter-value list; the customer screen's affect-cash switch.

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/screenshot.h"
#include "support/window_parts.h"
#include "tests/ui/customers/quick_dialog_fixture.h"
#include "ui/customers/customers_widgets.h"

namespace {

using quicktest::ExcelStyleTransactionDialog;
using quicktest::QuickDialogTest;

// One row of the mode table: what the window for `mode` must show. The title and save caption hold
// Turkish text in UTF-8 and so are read with fromUtf8. The caption is compared only when the
// dialog has a save button, so rows without S leave it empty.
struct ModeCase {
  const char* mode;
  const char* title;
  const char* body;     // "standard", "none" (transfer and exchange bodies come with their forms)
  const char* buttons;  // S save, P payment, D print, H save as has, C cancel
  const char* save_caption;
};

// The order of the letters matters, since they are compared as one string from left to right. The
// last row names a mode that matches none of the rows above it and pins the fallback: the general
// title, the standard body and the row save, print, cancel.
const ModeCase MODE_CASES[] = {
    {"CashIn", "NAKİT GİRİŞİ (TAHSİLAT)", "standard", "SDHC", "SAVE (Ctrl+Enter)"},
    {"CashOut", "NAKİT ÇIKIŞI (ÖDEME)", "standard", "SDHC", "SAVE (Ctrl+Enter)"},
    {"CashPaidIn", "BEDELLİ NAKİT GİRİŞİ", "standard", "SDC", "SAVE (Paid/Debt Transaction) (Ctrl+Enter)"},
    {"CashPaidOut", "BEDELLİ NAKİT ÇIKIŞI", "standard", "SDC", "SAVE (Paid/Debt Transaction) (Ctrl+Enter)"},
    {"ProductIn", "ALTIN GİRİŞİ (ALACAK)", "standard", "PDC", ""},
    {"ProductOut", "ALTIN ÇIKIŞI (BORÇ)", "standard", "PDC", ""},
    {"ProductPaidIn", "BEDELLİ ALTIN GİRİŞİ", "standard", "SDC", "SAVE (Paid/Debt Transaction) (Ctrl+Enter)"},
    {"ProductPaidOut", "BEDELLİ ALTIN ÇIKIŞI", "standard", "SDC", "SAVE (Paid/Debt Transaction) (Ctrl+Enter)"},
    {"ZiynetIn", "ZİYNET GİRİŞİ (ALACAK)", "standard", "PDC", ""},
    {"ZiynetOut", "ZİYNET ÇIKIŞI (BORÇ)", "standard", "PDC", ""},
    {"ZiynetPaidIn", "BEDELLİ ZİYNET GİRİŞİ", "standard", "SDC", "SAVE (Paid/Debt Transaction) (Ctrl+Enter)"},
    {"ZiynetPaidOut", "BEDELLİ ZİYNET ÇIKIŞI", "standard", "SDC", "SAVE (Paid/Debt Transaction) (Ctrl+Enter)"},
    {"ScrapIn", "HURDA GİRİŞİ (ALACAK)", "standard", "PDC", ""},
    {"ScrapOut", "HURDA ÇIKIŞI (BORÇ)", "standard", "PDC", ""},
    {"ScrapPaidIn", "BEDELLİ HURDA GİRİŞİ", "standard", "SDC", "SAVE (Paid/Debt Transaction) (Ctrl+Enter)"},
    {"ScrapPaidOut", "BEDELLİ HURDA ÇIKIŞI", "standard", "SDC", "SAVE (Paid/Debt Transaction) (Ctrl+Enter)"},
    {"VirmanPayable", "VİRMAN - BORÇ (Borcumu Aktar)", "none", "SC", "SAVE (Ctrl+Enter)"},
    {"VirmanReceivable", "VİRMAN - ALACAK (Alacağımı Aktar)", "none", "SC", "SAVE (Ctrl+Enter)"},
    {"ExchangePayable", "ÇEVİRİ - BORÇ (Benim Borcum)", "none", "SC", "SAVE (Ctrl+Enter)"},
    {"ExchangeReceivable", "ÇEVİRİ - ALACAK (Benim Alacağım)", "none", "SC", "SAVE (Ctrl+Enter)"},
    {"Bilinmeyen", "İŞLEM", "standard", "SDC", "SAVE (Ctrl+Enter)"},
};

// The button row, left to right, as letters.
QString button_letters(const ExcelStyleTransactionDialog& d) {
  // The button row is expected as the last item of the dialog's layout. When that item is not a
  // QHBoxLayout the cast gives null, and the marker text returned below cannot equal any row of
  // the table, so the test fails with a readable value.
  auto* row = qobject_cast<QHBoxLayout*>(d.layout()->itemAt(d.layout()->count() - 1)->layout());
  QString out;
  if (!row) return "<no row>";
  for (int i = 0; i < row->count(); ++i) {
    QWidget* w = row->itemAt(i)->widget();
    if (w == d.btn_save) out += 'S';
    else if (w == d.btn_payment) out += 'P';
    else if (w == d.btn_print_doc) out += 'D';
    else if (w == d.btn_save_as_has) out += 'H';
    else if (w == d.btn_cancel) out += 'C';
    else out += '?';
  }
  return out;
}

// Collects the shortcuts of the dialog and its descendants as key text. The order in which
// findChildren returns them is no part of the contract, so the list is sorted here and the
// expected list is sorted by the caller.
QStringList shortcut_keys(const ExcelStyleTransactionDialog& d) {
  QStringList out;
  for (auto* shortcut : d.findChildren<QShortcut*>()) out << shortcut->key().toString();
  out.sort();
  return out;
}

TEST_F(QuickDialogTest, EveryModeBuildsItsTitleBodyButtonsAndKeys) {
  for (const ModeCase& c : MODE_CASES) {
    SCOPED_TRACE(c.mode);
    // The blanks and the tab in the name show that the window title and the header box both take
    // the cleaned name: "  Ayşe \t Yılmaz " must appear as "Ayşe Yılmaz" in both.
    auto d = dialog(QString::fromUtf8(c.mode), true, QStringLiteral("  Ayşe \t Yılmaz "));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Ayşe Yılmaz - ") + QString::fromUtf8(c.title));
    EXPECT_EQ(d->minimumWidth(), 750);
    EXPECT_EQ(d->action_type, "save");
    auto* header = qobject_cast<QGroupBox*>(d->layout()->itemAt(0)->widget());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->title(), "Ayşe Yılmaz - TRANSACTION");
    EXPECT_EQ(d->date_edit->date(), QDate::currentDate());
    EXPECT_EQ(d->date_edit->displayFormat(), "dd.MM.yyyy");
    EXPECT_TRUE(d->date_edit->calendarPopup());
    EXPECT_EQ(d->desc_edit->placeholderText(), "Transaction description...");

    const bool standard = QLatin1String(c.body) == QLatin1String("standard");
    auto* body = qobject_cast<QGroupBox*>(d->layout()->itemAt(1)->widget());
    // In the transfer and exchange modes item 1 may be a layout, whose widget() is null. The cast
    // then gives null, the left side is false, and that equals `standard`, which is false for
    // these rows.
    EXPECT_EQ(body && body->title() == QLatin1String("Transaction Details"), standard);

    const QString letters = QString::fromLatin1(c.buttons);
    EXPECT_EQ(button_letters(*d), letters);
    if (d->btn_save) {
      EXPECT_EQ(d->btn_save->text(), QString::fromUtf8(c.save_caption));
    }
    if (d->btn_save_as_has) {
      EXPECT_EQ(d->btn_save_as_has->text(), "Has Olarak Kaydet");
    }
    // Payment takes the default role where the row has a P, otherwise save does. For ProductIn
    // (PDC) that is btn_payment, for CashIn (SDHC) btn_save.
    QPushButton* primary = letters.contains('P') ? d->btn_payment : d->btn_save;
    EXPECT_TRUE(primary->isDefault());
    EXPECT_TRUE(primary->autoDefault());
    // Buttons a mode does not have are null and are skipped. The others must not be default,
    // because Enter in a dialog presses the default button.
    for (QPushButton* other : {d->btn_save, d->btn_payment, d->btn_print_doc, d->btn_save_as_has, d->btn_cancel}) {
      if (other && other != primary) {
        EXPECT_FALSE(other->isDefault());
      }
    }
    EXPECT_EQ(d->btn_cancel->text(), "Cancel");

    // Qt treats Enter on the keypad and Return as different keys, so saving needs two shortcuts.
    // Payment adds none: a PDC row expects just Ctrl+P, an SC row just the two save keys.
    QStringList keys;
    if (letters.contains('S')) keys << "Ctrl+Enter" << "Ctrl+Return";
    if (letters.contains('D')) keys << "Ctrl+P";
    keys.sort();
    EXPECT_EQ(shortcut_keys(*d), keys);
  }
}

TEST_F(QuickDialogTest, AnEmptyCustomerNameStillTitlesTheWindow) {
  auto d = dialog(QStringLiteral("CashIn"), false, QString());
  // The separator stays when the name is empty, so the title begins with a blank and a hyphen.
  EXPECT_EQ(d->windowTitle(), " - NAKİT GİRİŞİ (TAHSİLAT)");
  EXPECT_EQ(d->person_name, "");
}

TEST_F(QuickDialogTest, TabInTheLastRowsTypeCellGoesToTheAddButton) {
  auto d = dialog(QStringLiteral("CashPaidIn"));
  // QApplication::focusWidget() reports a widget of the active window, so the dialog must be shown
  // and active before the focus checks below mean anything.
  d->show();
  QApplication::setActiveWindow(d.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
  d->exchange_table->setRowCount(3);
  struct Case {
    int row, column;
    bool to_add_button;
  };
  // With three rows the last index is 2. The first case is the one cell where Tab is taken; the
  // second changes just the column and the third just the row, so both conditions are tested
  // apart.
  for (const Case c : {Case{2, 1, true}, Case{2, 0, false}, Case{1, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    // The first case leaves the focus on the add button. Without giving it back to the table, the
    // next case would see the button focused although its own Tab moved nothing.
    d->exchange_table->setFocus();
    d->exchange_table->setCurrentCell(c.row, c.column);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The filter is called directly, so its return value can be checked: true means the key is
    // consumed, false that the table handles it as usual.
    EXPECT_EQ(d->eventFilter(d->exchange_table, &tab), c.to_add_button);
    EXPECT_EQ(QApplication::focusWidget() == d->btn_add_bedel, c.to_add_button);
  }
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  // Back to the cell where Tab is consumed, so that only the key differs from the first case.
  d->exchange_table->setCurrentCell(2, 1);
  EXPECT_FALSE(d->eventFilter(d->exchange_table, &other));

  auto cash = dialog(QStringLiteral("CashIn"));
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  EXPECT_FALSE(cash->eventFilter(cash->desc_edit, &tab)) << "a window without the list passes every key on";
}

TEST_F(QuickDialogTest, AffectCashFollowsTheCustomerScreensSwitch) {
  EXPECT_TRUE(dialog(QStringLiteral("CashIn"), false)->_get_main_affect_cash_value()) << "no window";
  EXPECT_TRUE(dialog(QStringLiteral("CashIn"))->_get_main_affect_cash_value()) << "a window without the switch";
  // The main window is the parent and owns the box, so the test does not delete it. The dialogs
  // below are built after the switch has been put in place.
  auto* box = new QCheckBox(&testsupport::part<QMainWindow>(*win));
  testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = box;
  // A new QCheckBox is unchecked. The false here therefore comes from the switch, as the value
  // without a switch is true.
  EXPECT_FALSE(dialog(QStringLiteral("ProductIn"))->_get_main_affect_cash_value());
  box->setChecked(true);
  EXPECT_TRUE(dialog(QStringLiteral("ProductIn"))->_get_main_affect_cash_value());
}

TEST_F(QuickDialogTest, ScreenshotsOfTheCashAndTheScrapForms) {
  set_has_calculation(true);
  for (const char* mode : {"CashIn", "ScrapIn"}) {
    auto d = dialog(QString::fromLatin1(mode));
    // expandedTo takes the larger value per dimension, so the width is at least 750 and the height
    // stays at the hint: a hint of 600 x 500 would become 750 x 500.
    d->resize(d->sizeHint().expandedTo(QSize(750, 0)));
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    EXPECT_LE(d->width(), 1024);
    EXPECT_LE(d->height(), 768);
    // The live rate field tells the two forms apart. The rate is typed with key events, because
    // setText does not emit textEdited as typing does.
    if (d->live_rate_edit) {
      d->product_combo->setCurrentText(QStringLiteral("22 Ayar Hurda"));
      QTest::keyClicks(d->live_rate_edit, QStringLiteral("2500"));
      d->quantity_edit->setText(QStringLiteral("12.345"));
    } else {
      d->amount_edit->setText(QStringLiteral("1500.00"));
      d->desc_edit->setText(QStringLiteral("Peşinat"));
    }
    testsupport::save_screenshot(d.get(), QStringLiteral("%1.png").arg(QString::fromLatin1(mode)));
  }
}

}  // namespace
