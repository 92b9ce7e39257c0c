// The choice dialogs of the customer screen's quick actions, offscreen: titles, sizes, headers,
// numbered buttons and their digit keys, Enter, Escape and cancel.

#include "ui/customers/quick_choice_dialogs.h"

#include "support/screenshot.h"
#include "support/window_settled.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using crm::CashTransactionsDialog;
using crm::ChoiceDialog;
using crm::ExchangeSelectionDialog;
using crm::ProductTransactionsDialog;
using crm::VirmanSelectionDialog;

// Captions come back in the order of choice_buttons, so comparing the list checks the numbering
// order as well as the wording.
QStringList button_texts(const ChoiceDialog& d) {
  QStringList out;
  for (const QPushButton* button : d.choice_buttons) out << button->text();
  return out;
}

// The four dialogs as the quick actions make them, each with what its choice reads back.
struct Made {
  // Owns the dialog through its base type, while result holds a plain pointer to the same object.
  // Moving a Made keeps that pointer valid because the dialog stays where it is on the heap, but
  // result must not be called once dialog is gone.
  std::unique_ptr<ChoiceDialog> dialog;
  // Two of the classes answer through get_selected_action() and two through the field
  // selected_sub_type; the closure hides that difference. It reads at call time, so the same
  // closure gives nullopt before a choice and the value after it.
  std::function<std::optional<QString>()> result;
};

// The comparison is case sensitive: "cash" builds the cash dialog, while "Cash" matches none of
// the three names and is handed to ProductTransactionsDialog as a stock type.
Made make(const QString& kind, const core::SafeLangDict& lang = {}) {
  const QString person = QStringLiteral("Ayşe Yılmaz");
  if (kind == QLatin1String("cash")) {
    auto d = std::make_unique<CashTransactionsDialog>(nullptr, person, lang);
    // The typed pointer has to be taken before the move, since d is empty afterwards and Made
    // knows just the base class, which lacks the concrete type's way of reading the choice.
    auto* raw = d.get();
    return {std::move(d), [raw] { return raw->get_selected_action(); }};
  }
  if (kind == QLatin1String("exchange")) {
    auto d = std::make_unique<ExchangeSelectionDialog>(nullptr, person, lang);
    auto* raw = d.get();
    return {std::move(d), [raw] { return raw->selected_sub_type; }};
  }
  if (kind == QLatin1String("virman")) {
    auto d = std::make_unique<VirmanSelectionDialog>(nullptr, person, lang);
    auto* raw = d.get();
    return {std::move(d), [raw] { return raw->selected_sub_type; }};
  }
  auto d = std::make_unique<ProductTransactionsDialog>(nullptr, person, kind, lang);
  auto* raw = d.get();
  return {std::move(d), [raw] { return raw->get_selected_action(); }};
}

// Key shortcuts are matched against the active window, so the key tests need the dialog active and
// not merely shown. ASSERT_TRUE requires a void function, and its return leaves this helper alone,
// not the calling test.
void show_active(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Every dialog is built with an empty language table, so the expected texts are the ones the
// dialogs fall back to.
TEST(QuickChoiceDialogs, FramesWithoutLanguageTexts) {
  struct Case {
    const char* kind;
    const char* title;
    // A height of 0 is Qt's default and means the dialog sets no minimum height of its own.
    QSize minimum;
    QStringList buttons;
    // The minimum height of each choice button: 60 in the dialogs with two choices, 50 in those
    // with four.
    int height;
  };
  const Case cases[] = {
      {"cash", "Nakit İşlemleri", {400, 200}, {"1. Nakit Girişi", "2. Nakit Çıkışı"}, 60},
      {"Product", "Altın İşlemleri", {400, 300},
       {"1. Altın Alış", "2. Altın Satış", "3. Bedelli Altın Girişi", "4. Bedelli Altın Çıkışı"}, 50},
      {"Ziynet", "Ziynet İşlemleri", {400, 300},
       {"1. Ziynet Alış", "2. Ziynet Satış", "3. Bedelli Ziynet Girişi", "4. Bedelli Ziynet Çıkışı"}, 50},
      {"Scrap", "Hurda İşlemleri", {400, 300},
       {"1. Hurda Alış", "2. Hurda Satış", "3. Bedelli Hurda Girişi", "4. Bedelli Hurda Çıkışı"}, 50},
      // An unknown stock type takes the gold title and labels.
      {"Cash", "Altın İşlemleri", {400, 300},
       {"1. Altın Alış", "2. Altın Satış", "3. Bedelli Altın Girişi", "4. Bedelli Altın Çıkışı"}, 50},
      {"exchange", "ÇEVİRİ", {400, 0}, {"1. EXCHANGE - DEBT", "2. EXCHANGE - CREDIT"}, 60},
      {"virman", "VİRMAN", {400, 0}, {"1. TRANSFER - DEBT", "2. TRANSFER - CREDIT"}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Made m = make(QString::fromLatin1(c.kind));
    ChoiceDialog& d = *m.dialog;
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(d.minimumWidth(), c.minimum.width());
    EXPECT_EQ(d.minimumHeight(), c.minimum.height());
    EXPECT_EQ(button_texts(d), c.buttons);
    for (qsizetype i = 0; i < d.choice_buttons.size(); ++i) {
      const QPushButton* button = d.choice_buttons[i];
      EXPECT_EQ(button->minimumHeight(), c.height);
      // Button 0 answers to key 1, button 1 to key 2, matching the number in the caption.
      // QAbstractButton::setText replaces the shortcut with the mnemonic of the new text, so in
      // the dialogs a caption set after the shortcut would drop the digit key.
      EXPECT_EQ(button->shortcut(), QKeySequence(QString::number(i + 1)));
      EXPECT_EQ(button->styleSheet(), "font-size: 14px; font-weight: bold;");
      // Exactly one default button, the first, which is what makes Enter pick the first choice.
      EXPECT_EQ(button->isDefault(), i == 0);
    }
    EXPECT_EQ(d.cancel_button->text(), "İptal");
    EXPECT_TRUE(d.cancel_button->shortcut().isEmpty());
    EXPECT_TRUE(d.cancel_button->styleSheet().isEmpty());
    // Nothing is chosen on construction, so a value seen after a key press comes from that key.
    EXPECT_EQ(m.result(), std::nullopt);
  }
}

TEST(QuickChoiceDialogs, HeadersNameThePerson) {
  Made cash = make(QStringLiteral("cash"));
  EXPECT_EQ(cash.dialog->header_label->text(), "Kişi: Ayşe Yılmaz");
  EXPECT_EQ(cash.dialog->header_label->styleSheet(), "font-weight: bold; font-size: 12px;");
  // The person may also be a record instead of a name; the header then takes full_name and leaves
  // the phone number out.
  CashTransactionsDialog record(nullptr, QVariantMap{{"full_name", "Zeynep Kaya"}, {"phone_number", "555"}}, {});
  EXPECT_EQ(record.header_label->text(), "Kişi: Zeynep Kaya");

  Made exchange = make(QStringLiteral("exchange"));
  EXPECT_EQ(exchange.dialog->header_label->text(), "<b>Person: Ayşe Yılmaz</b> - Select Exchange Type:");
  EXPECT_TRUE(exchange.dialog->header_label->styleSheet().isEmpty());
  // This header carries its own bold markup, so the format is set to rich text and no style sheet
  // is used.
  EXPECT_EQ(exchange.dialog->header_label->textFormat(), Qt::RichText);

  core::SafeLangDict lang;
  // The placeholder stands in the text twice to check that each occurrence is replaced, not just
  // the first.
  lang.insert("virman_type_select_prompt", QString("<b>{person_name}</b> için virman türü ({person_name})"));
  lang.insert("person", QString("Müşteri"));
  lang.insert("cancel", QString("Vazgeç"));
  lang.insert("transfer_transaction", QString("Virman"));
  // This entry brings its own "1. ", unlike the stock labels, where the dialog puts the number in
  // front of the table's text. The credit button has no entry here and keeps its fallback.
  lang.insert("virman_debt_btn", QString("1. BORÇ AKTAR"));
  VirmanSelectionDialog virman(nullptr, QStringLiteral("Ali & <Veli>"), lang);
  // The name is escaped inside the markup, so it shows as typed.
  EXPECT_EQ(virman.header_label->text(), "<b>Ali &amp; &lt;Veli&gt;</b> için virman türü (Ali &amp; &lt;Veli&gt;)");
  EXPECT_EQ(virman.windowTitle(), "Virman");
  EXPECT_EQ(button_texts(virman), QStringList({"1. BORÇ AKTAR", "2. TRANSFER - CREDIT"}));
  EXPECT_EQ(virman.cancel_button->text(), "Vazgeç");
  // The opposite treatment of a name with markup: here the header is plain text, so the name goes
  // in unescaped and the tags show as typed. Escaping it too would display the entities
  // themselves.
  ProductTransactionsDialog gold(nullptr, QStringLiteral("<b>Ali</b>"), QStringLiteral("Product"), lang);
  EXPECT_EQ(gold.header_label->text(), "Müşteri: <b>Ali</b>");
  EXPECT_EQ(gold.header_label->textFormat(), Qt::PlainText);
}

TEST(QuickChoiceDialogs, LabelsFollowTheLanguageTable) {
  core::SafeLangDict lang;
  lang.insert("scrap_sale", QString(""));
  // The keys are per stock type, so one table can change the scrap title and a ziynet label
  // without either dialog picking up the other's text.
  lang.insert("scrap_transactions", QString("Hurda"));
  lang.insert("ziynet_paid_entry", QString("Sikke Takas Girişi"));
  Made scrap = make(QStringLiteral("Scrap"), lang);
  EXPECT_EQ(scrap.dialog->windowTitle(), "Hurda");
  EXPECT_EQ(scrap.dialog->choice_buttons[1]->text(), "2. Hurda Satış") << "an empty text counts as missing";
  Made coins = make(QStringLiteral("Ziynet"), lang);
  // The table holds the words alone; the third button adds "3. " itself.
  EXPECT_EQ(coins.dialog->choice_buttons[2]->text(), "3. Sikke Takas Girişi");
}

TEST(QuickChoiceDialogs, DigitKeysPressTheirButtons) {
  struct Case {
    const char* kind;
    Qt::Key key;
    std::optional<QString> result;
  };
  // The stock dialogs give the same four action names whatever the stock type, so "Scrap" with key
  // 2 is just "sale". Exchange and virman give a full sub type instead.
  const Case cases[] = {
      {"cash", Qt::Key_1, "cash_in"},
      {"cash", Qt::Key_2, "cash_out"},
      {"Product", Qt::Key_1, "purchase"},
      {"Scrap", Qt::Key_2, "sale"},
      {"Ziynet", Qt::Key_3, "paid_entry"},
      {"Product", Qt::Key_4, "paid_exit"},
      {"exchange", Qt::Key_1, "ExchangePayable"},
      {"exchange", Qt::Key_2, "ExchangeReceivable"},
      {"virman", Qt::Key_1, "VirmanPayable"},
      {"virman", Qt::Key_2, "VirmanReceivable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " key " << c.key);
    Made m = make(QString::fromLatin1(c.kind));
    show_active(m.dialog.get());
    QTest::keyClick(m.dialog.get(), c.key);
    // A shortcut clicks its button with a short animation, so the dialog is still open right after
    // the key. The 60000 ms is an upper limit; the wait ends as soon as the dialog hides.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.dialog->isVisible(); }, 60000));
    EXPECT_EQ(m.dialog->result(), QDialog::Accepted);
    // The choice is read after the dialog has closed, which works because Made still owns the
    // hidden object.
    EXPECT_EQ(m.result(), c.result);
  }
}

TEST(QuickChoiceDialogs, DigitsWithoutAButtonDoNothing) {
  // Only the dialogs with two choices are used, since 3 and 4 are real choices in the stock
  // dialogs.
  for (const char* kind : {"cash", "exchange", "virman"}) {
    for (const Qt::Key key : {Qt::Key_3, Qt::Key_4}) {
      SCOPED_TRACE(testing::Message() << kind << " key " << key);
      Made m = make(QString::fromLatin1(kind));
      show_active(m.dialog.get());
      QTest::keyClick(m.dialog.get(), key);
      ASSERT_TRUE(testsupport::wait_past_timers(150));  // a pressed shortcut would click after its animation
      EXPECT_TRUE(m.dialog->isVisible());
      EXPECT_EQ(m.result(), std::nullopt);
      m.dialog->hide();
    }
  }
}

TEST(QuickChoiceDialogs, EnterTakesTheFirstChoiceEscapeAndCancelReject) {
  for (const char* kind : {"cash", "Product", "exchange", "virman"}) {
    SCOPED_TRACE(kind);
    Made enter = make(QString::fromLatin1(kind));
    show_active(enter.dialog.get());
    QTest::keyClick(enter.dialog.get(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !enter.dialog->isVisible(); }, 60000));
    EXPECT_EQ(enter.dialog->result(), QDialog::Accepted);
    // The kind is turned into a QString before comparing, so the text is compared and not the
    // pointers.
    const QString first = QString::fromLatin1(kind) == QLatin1String("cash")       ? "cash_in"
                          : QString::fromLatin1(kind) == QLatin1String("Product")  ? "purchase"
                          : QString::fromLatin1(kind) == QLatin1String("exchange") ? "ExchangePayable"
                                                                                   : "VirmanPayable";
    EXPECT_EQ(enter.result(), std::optional<QString>(first));

    Made escape = make(QString::fromLatin1(kind));
    show_active(escape.dialog.get());
    QTest::keyClick(escape.dialog.get(), Qt::Key_Escape);
    // Escape rejects within the key event itself, so no wait is needed here. Rejected is 0, also
    // the result of a dialog never finished, and the visibility check is what shows that the key
    // closed it.
    EXPECT_FALSE(escape.dialog->isVisible());
    EXPECT_EQ(escape.dialog->result(), QDialog::Rejected);
    EXPECT_EQ(escape.result(), std::nullopt);

    Made cancel = make(QString::fromLatin1(kind));
    show_active(cancel.dialog.get());
    // click() emits at once, without the animation a shortcut goes through.
    cancel.dialog->cancel_button->click();
    EXPECT_EQ(cancel.dialog->result(), QDialog::Rejected);
    EXPECT_EQ(cancel.result(), std::nullopt);

    Made closed = make(QString::fromLatin1(kind));
    show_active(closed.dialog.get());
    // Closing a visible QDialog goes through reject(), so the window's close button ends like
    // Cancel, with no choice.
    closed.dialog->close();
    EXPECT_EQ(closed.dialog->result(), QDialog::Rejected);
    EXPECT_EQ(closed.result(), std::nullopt);
  }
}

TEST(QuickChoiceDialogs, GoldChoiceScreenshot) {
  ProductTransactionsDialog d(nullptr, QStringLiteral("Ayşe Yılmaz"), QStringLiteral("Product"), {});
  show_active(&d);
  // Saves a picture for looking at; nothing about the image is compared.
  testsupport::save_screenshot(&d, QStringLiteral("gold-choice-dialog.png"));
}

}  // namespace
