// OK of the gold entry dialog and the phone scan into its rows.

#include "ui/gold_entry/advanced_gold_entry_dialog.h"

#include "cloud_standin/standin_server.h"
#include "devices/phone_scanner.h"
#include "gold_entry_fixture.h"
#include "support/held_answer.h"
#include "support/scoped_desktop_locale.h"
#include "support/test_database.h"
#include "support/typed_amounts.h"
#include "ui/gold_entry/cloud_check.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using Dialog = stock::AdvancedGoldEntryDialog;

// Writes straight to the item, without an editor. Good enough to fill a row; tests that depend on
// what the editor does with the text use type_keys.
void type_cell(Dialog& dialog, int row, int column, const QString& text) { dialog.table->item(row, column)->setText(text); }

// Types `text` key by key into the cell's own editor, over what it held, and commits it with Enter.
void type_keys(Dialog& dialog, QTableWidgetItem* cell, const QString& text) {
  // The ASSERT macros return only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  dialog.table->setCurrentItem(cell);
  dialog.table->editItem(cell);
  QLineEdit* editor = nullptr;
  // Editors are children of the viewport. One that was closed can linger until Qt deletes it, so
  // only a visible one counts as the editor just opened.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QLineEdit* open : dialog.table->viewport()->findChildren<QLineEdit*>())
      if (open->isVisible()) editor = open;
    return editor != nullptr;
  }, 60000)) << "the cell opens its editor";
  editor->selectAll();
  // Typing an empty string sends no keys and would leave the old text selected but intact, so
  // clearing a cell takes an explicit Delete.
  if (text.isEmpty()) QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  // The view commits the editor's text on its next turn of the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isVisible(); }, 60000));
  // Guards the tests that follow: if the editor reformatted or rejected keys, verify would be
  // judged on another text than the case names.
  ASSERT_EQ(cell->text(), text) << "the cell keeps the text as typed";
}

class GoldVerify : public goldtest::GoldDb {
 protected:
  // Fills row `row` of an "In" dialog with a readable piece.
  static void piece(Dialog& dialog, int row, const QString& barcode, const QString& gross = QStringLiteral("5")) {
    // The other cells keep the values an "In" row starts with, so barcode and gross are all a
    // "Bilezik" row needs to pass.
    type_cell(dialog, row, Dialog::BARCODE, barcode);
    type_cell(dialog, row, Dialog::GROSS, gross);
  }
  // Gives an empty string when nothing was prompted, so it can also be used in failure messages of
  // tests that expect no warning.
  QString last_warning() const { return prompts.calls().isEmpty() ? QString() : prompts.calls().last().text; }
};

TEST_F(GoldVerify, RefusalsOfAnInTable) {
  // Both codes must count as taken for new pieces: EMPTY is in stock with 0 as its fourth
  // argument, and SOLD1 is registered in the history without being put into stock here.
  put_piece(QStringLiteral("EMPTY"), 3, QStringLiteral("Bilezik"), 0);
  history->register_buy(QStringLiteral("SOLD1"), QStringLiteral("Bilezik"), 3, QStringLiteral("22"),
                        QStringLiteral("Müşteri"), 100, QStringLiteral("Nakit"));
  struct Case {
    QStringList barcodes;
    QString title;
    QString text;
  };
  // Each case breaks one rule. A blank code in row index 1 is reported as row 2. " A1" and "A1"
  // are the same code once the spaces are dropped. EMPTY is found in stock and SOLD1 in the
  // history, at different rows.
  const Case cases[] = {
      {{"A1", "", "A3"}, "Eksik", "2. satirda barkod girilmedi."},
      {{" A1", "A1", "A3"}, "Hata", "Ayni barkodu birden fazla kez girdiniz!"},
      {{"A1", "EMPTY", "A3"}, "Hata", "Bu barkod (EMPTY) sistemde zaten mevcut!"},
      {{"SOLD1", "A2", "A3"}, "Hata", "Bu barkod (SOLD1) sistemde zaten mevcut!"},
  };
  for (const Case& c : cases) {
    Dialog dialog(QStringLiteral("In"), QStringLiteral("Bilezik"), 3, stock_manager.get(), definitions.get(), host.get());
    for (int row = 0; row < 3; ++row) piece(dialog, row, c.barcodes[row]);
    dialog.verify();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << c.text.toStdString();
    // Prompts pile up over the cases, so each case looks at the last one.
    ASSERT_FALSE(prompts.calls().isEmpty());
    EXPECT_EQ(prompts.calls().last().title, c.title);
    EXPECT_EQ(prompts.calls().last().text, c.text);
    EXPECT_TRUE(dialog.get_details().empty()) << "cancel after a failed OK gives nothing";
  }
}

TEST_F(GoldVerify, AcceptedInTableKeepsTheShownNumbers) {
  Dialog dialog(QStringLiteral("In"), QStringLiteral("Bilezik"), 4, stock_manager.get(), definitions.get(), host.get());
  // "a1" and "A1" differ only in letter case and are accepted as two codes. Row 1 also shows that
  // a gross of 0 is allowed.
  piece(dialog, 0, QStringLiteral("a1"), QStringLiteral("12,5"));
  piece(dialog, 1, QStringLiteral("A1"), QStringLiteral("0"));
  piece(dialog, 2, QStringLiteral("A3"));
  piece(dialog, 3, QStringLiteral("A4"), QStringLiteral("beş"));
  dialog.verify();
  // Row index 3 is named as row 4. The refusal leaves the details empty, although the three rows
  // before it were readable.
  EXPECT_TRUE(last_warning().startsWith(QStringLiteral("4. satırda: 'Brüt Gram' alanına yazılan \"beş\"")))
      << last_warning().toStdString();
  EXPECT_TRUE(dialog.get_details().empty());

  // The same dialog is corrected and verified again, so a refused OK must leave nothing behind
  // that spoils the next one.
  type_cell(dialog, 3, Dialog::GROSS, QStringLiteral("2"));
  type_cell(dialog, 0, Dialog::MILYEM, QStringLiteral("916"));
  type_cell(dialog, 0, Dialog::KARAT, QStringLiteral(" 22K "));
  qobject_cast<QComboBox*>(dialog.table->cellWidget(0, Dialog::CURRENCY))->setCurrentText(QStringLiteral("USD"));
  dialog.verify();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const std::vector<stock::GoldPieceDetails>& details = dialog.get_details();
  ASSERT_EQ(details.size(), 4u);
  // The details hold what the cells show: milyem stays 916.0 and is not normalised to 0.916, and
  // the fine weight is the rounded 11.508, not 11.50754. The karat loses its spaces but keeps the
  // "K", and the price is 0.0 as there is no rate.
  EXPECT_EQ(details[0], (stock::GoldPieceDetails{"a1", 12.5, 916.0, 11.508, "22K", 0.0, "USD"}));
  EXPECT_EQ(details[1].gram, 0.0);
  EXPECT_EQ(details[1].milyem, 0.916);
  // get_details returns a reference to the dialog's own rows, so a caller holding it depends on
  // the dialog staying alive and on no later verify changing it.
  EXPECT_EQ(&dialog.get_details(), &dialog.data_rows);
}

TEST_F(GoldVerify, OutTableChecksTheStockPieces) {
  put_piece(QStringLiteral("B1"), 5);
  put_piece(QStringLiteral("V1"), 6, QStringLiteral("Bilezik"), 1, QStringLiteral("Vitrin"));
  put_piece(QStringLiteral("K1"), 7, QStringLiteral("Künye"));
  put_piece(QStringLiteral("Z1"), 8, QStringLiteral("Bilezik"), 0);
  const QString not_found = QStringLiteral("Girdiginiz barkod bulunamadi veya bu urune ait degil!");
  // Row 0 is valid each time, so the refusal comes from row 1. The codes miss by type, by the zero
  // piece and by letter case, the same rules the lookup applies while typing.
  for (const QString& wrong : {QStringLiteral("K1"), QStringLiteral("Z1"), QStringLiteral("b1")}) {
    Dialog dialog(QStringLiteral("Out"), QStringLiteral("Bilezik"), 2, stock_manager.get(), definitions.get(), host.get());
    type_cell(dialog, 0, Dialog::BARCODE, QStringLiteral("B1"));
    type_cell(dialog, 1, Dialog::BARCODE, wrong);
    dialog.verify();
    EXPECT_EQ(last_warning(), not_found) << wrong.toStdString();
  }
  Dialog dialog(QStringLiteral("Out"), QStringLiteral("Bilezik"), 2, stock_manager.get(), definitions.get(), host.get());
  type_cell(dialog, 0, Dialog::BARCODE, QStringLiteral("B1"));
  type_cell(dialog, 1, Dialog::BARCODE, QStringLiteral("V1"));
  // The piece is found, but its milyem is cleared afterwards. An "Out" row is then refused with
  // the text below; filling the milyem again is enough for the next OK to pass.
  type_cell(dialog, 1, Dialog::MILYEM, QString());
  dialog.verify();
  EXPECT_EQ(last_warning(), QStringLiteral("Bu barkod yoktur!"));
  type_cell(dialog, 1, Dialog::MILYEM, QStringLiteral("916"));
  dialog.verify();
  ASSERT_EQ(dialog.result(), QDialog::Accepted) << last_warning().toStdString();
  // The weight comes from the stock piece V1, which lies in another depot than the default one.
  EXPECT_EQ(dialog.get_details()[1].gram, 6.0);
  EXPECT_EQ(dialog.get_details()[1].barcode, QStringLiteral("V1"));
}

// A sale price typed key by key into the cell of a piece taken out, under C and under the shop's
// locale: the piece goes to the cart at the one figure the text reads as, or the row is refused with
// a message naming the column; a price is never read as another figure.
TEST_F(GoldVerify, ASalePriceCellIsBookedAsTypedOrRefused) {
  put_piece(QStringLiteral("P-1"), 12.30);
  for (const char* locale : testsupport::kDesktopLocales) {
    // Created inside the loop, so each locale is left again at the end of its round. The dialog is
    // built afterwards and therefore runs fully under the locale being tested.
    testsupport::ScopedDesktopLocale desktop(locale);
    ASSERT_TRUE(desktop.taken()) << locale;
    for (const testsupport::TypedAmount& c : testsupport::kTypedAmounts) {
      SCOPED_TRACE(std::string(locale) + " " + c.typed);
      Dialog dialog(QStringLiteral("Out"), QStringLiteral("Bilezik"), 1, stock_manager.get(), definitions.get(),
                    host.get());
      dialog.show();
      dialog.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
      // The lookup fills gross and karat, which leaves the price as the one cell whose text
      // decides between acceptance and refusal.
      type_cell(dialog, 0, Dialog::BARCODE, QStringLiteral("P-1"));
      QTableWidgetItem* price = dialog.table->item(0, Dialog::PRICE);
      ASSERT_NO_FATAL_FAILURE(type_keys(dialog, price, QString::fromLatin1(c.typed)));
      // Counted before OK because prompts add up over all amounts; a refusal must add exactly one.
      const qsizetype before = prompts.calls().size();
      dialog.verify();
      // An amount with a figure must be booked at that figure. One without a figure has to be
      // refused, with a message that shows its possible readings.
      if (c.money) {
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << last_warning().toStdString();
        ASSERT_EQ(dialog.get_details().size(), 1u);
        EXPECT_DOUBLE_EQ(dialog.get_details()[0].line_price, *c.money);
        EXPECT_DOUBLE_EQ(dialog.get_details()[0].gram, 12.30);
      } else {
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.get_details().empty());
        ASSERT_EQ(prompts.calls().size(), before + 1);
        // The expected column name is read from the table header, so the check ties the message to
        // what the user sees above the cell.
        const QString header = dialog.table->horizontalHeaderItem(Dialog::PRICE)->text();
        EXPECT_TRUE(last_warning().startsWith(QStringLiteral("1. satırda: '") + header + QStringLiteral("' ")))
            << last_warning().toStdString();
        EXPECT_TRUE(last_warning().contains(testsupport::two_readings_of(c.typed))) << last_warning().toStdString();
      }
    }
  }
}

// Every number cell a person types into is refused by its column, quoting the text, as a number
// field is; the weight cell's own three-decimal form books its one figure.
TEST_F(GoldVerify, ANumberCellIsRefusedByItsColumnQuotingTheText) {
  // Forty digits have the shape of a number, yet the cell must refuse them as unreadable instead
  // of storing an approximate value.
  const QString forty(40, QLatin1Char('9'));
  struct Case {
    int column;
    QString typed;
    QString refusal;  // after "1. satırda: "; empty where the row is taken
    // Used only by the accepted cases, where the refusal is empty.
    double gram = 0;
  };
  // "2,500" is refused because it can mean 2.5 or 2500, while "5.000" is taken as 5.0 since it has
  // the weight cell's own three-decimal form. "5,25" has one reading. "5,0001" has one decimal too
  // many, and a minus sign, an exponent, a hex form or a unit is refused too.
  const Case cases[] = {
      {Dialog::GROSS, "1e3", "'Brüt Gram' alanına yazılan \"1e3\" bir sayı olarak okunamadı."},
      {Dialog::GROSS, forty, "'Brüt Gram' alanına yazılan \"" + forty + "\" bir sayı olarak okunamadı."},
      {Dialog::GROSS, "5 gr", "'Brüt Gram' alanına yazılan \"5 gr\" bir sayı olarak okunamadı."},
      {Dialog::GROSS, "-5", "'Brüt Gram' alanına eksi sayı yazılamaz: \"-5\"."},
      {Dialog::GROSS, "5,0001", "'Brüt Gram' alanı en çok 3 ondalık basamak alır: \"5,0001\"."},
      {Dialog::GROSS, "2,500", "'Brüt Gram' alanına yazılan \"2,500\" iki türlü okunabilir"},
      {Dialog::GROSS, "", "'Brüt Gram' alanı boş bırakılamaz."},
      {Dialog::MILYEM, "0x9", "'Milyem' alanına yazılan \"0x9\" bir sayı olarak okunamadı."},
      {Dialog::MILYEM, "", "'Milyem' alanı boş bırakılamaz."},
      {Dialog::PRICE, "1e3", "'Fiyat' alanına yazılan \"1e3\" bir sayı olarak okunamadı."},
      {Dialog::PRICE, "-100", "'Fiyat' alanına eksi sayı yazılamaz: \"-100\"."},
      {Dialog::GROSS, "5.000", "", 5.0},
      {Dialog::GROSS, "5,25", "", 5.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::number(c.column).toStdString() + " " + c.typed.toStdString());
    Dialog dialog(QStringLiteral("In"), QStringLiteral("Bilezik"), 1, stock_manager.get(), definitions.get(), host.get());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    type_cell(dialog, 0, Dialog::BARCODE, QStringLiteral("N-1"));
    // When another column is under test, the gross gets a plain value so that the refusal can only
    // come from the cell named in the case.
    if (c.column != Dialog::GROSS) type_cell(dialog, 0, Dialog::GROSS, QStringLiteral("5"));
    ASSERT_NO_FATAL_FAILURE(type_keys(dialog, dialog.table->item(0, c.column), c.typed));
    const qsizetype before = prompts.calls().size();
    dialog.verify();
    // Accepted cases end here; everything below describes a refusal.
    if (c.refusal.isEmpty()) {
      ASSERT_EQ(dialog.result(), QDialog::Accepted) << last_warning().toStdString();
      ASSERT_EQ(dialog.get_details().size(), 1u);
      EXPECT_DOUBLE_EQ(dialog.get_details()[0].gram, c.gram);
      continue;
    }
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    EXPECT_TRUE(dialog.get_details().empty()) << "nothing goes to the caller to book";
    EXPECT_EQ(prompts.calls().size(), before + 1);
    // The count above is an EXPECT and does not stop the test, so the title is read only if a
    // prompt was really added. Otherwise last() could run on an empty list.
    EXPECT_EQ(prompts.calls().size() > before ? prompts.calls().last().title : QString(), QStringLiteral("Hata"));
    // Compares the beginning, because the message may go on after the expected part, as it does
    // for the text with two readings.
    EXPECT_TRUE(last_warning().startsWith(QStringLiteral("1. satırda: ") + c.refusal)) << last_warning().toStdString();
    EXPECT_EQ(dialog.table->item(0, c.column)->text(), c.typed) << "the cell keeps its text";
    EXPECT_EQ(dialog.table->currentColumn(), c.column) << "the refused cell is the current one";
  }
}

TEST_F(GoldVerify, SystemCodesAreFreshAndRedrawnOnClashes) {
  set_barcode_system(false);
  // Codes can be drawn without a stock manager, and blank barcodes are no reason for refusal while
  // the barcode system is off.
  Dialog dialog(QStringLiteral("In"), QStringLiteral("Bilezik"), 3, nullptr, definitions.get(), host.get());
  dialog.verify();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  // A drawn code is "SYS-" followed by exactly eight uppercase hex digits.
  const QRegularExpression form(QStringLiteral("^SYS-[0-9A-F]{8}$"));
  // The set drops duplicates, so a size of 3 proves that the three codes differ.
  QSet<QString> codes;
  for (const stock::GoldPieceDetails& detail : dialog.get_details()) {
    EXPECT_TRUE(form.match(detail.barcode).hasMatch()) << detail.barcode.toStdString();
    codes.insert(detail.barcode);
  }
  EXPECT_EQ(codes.size(), 3);
  EXPECT_EQ(dialog.table->item(0, Dialog::BARCODE)->text(), QString()) << "drawn codes are not written back";

  // Each clash is drawn again: a stock row of another type_cell, a history record, a code typed on
  // another row of the table, and one drawn for an earlier row.
  put_piece(QStringLiteral("SYS-0000000A"), 1, QStringLiteral("Çeyrek"), 1, QStringLiteral("Merkez"), QStringLiteral("Ziynet"));
  history->register_buy(QStringLiteral("SYS-0000000B"), QStringLiteral("Bilezik"), 3, QStringLiteral("22"),
                        QStringLiteral("Müşteri"), 100, QStringLiteral("Nakit"));
  // Row 0 rejects 0A (stock), 0B (history) and 0C (typed in row 2), then takes 01. Row 1 draws 01
  // again, rejects it because row 0 has it, and takes 02. Row 2 keeps its typed code and draws
  // nothing, so six draws are used up exactly.
  QStringList draws{"SYS-0000000A", "SYS-0000000B", "SYS-0000000C", "SYS-00000001", "SYS-00000001", "SYS-00000002"};
  Dialog clash(QStringLiteral("In"), QStringLiteral("Bilezik"), 3, stock_manager.get(), definitions.get(), host.get());
  // The lambda refers to the local list, which is declared before the dialog and so outlives it.
  clash.system_barcode_source = [&draws] { return draws.takeFirst(); };
  // Row 2 is checked against before it is reached: a drawn code must avoid typed codes in later
  // rows as well as earlier ones.
  clash.table->item(2, Dialog::BARCODE)->setText(QStringLiteral("SYS-0000000C"));
  clash.verify();
  ASSERT_EQ(clash.result(), QDialog::Accepted) << last_warning().toStdString();
  const std::vector<stock::GoldPieceDetails>& got = clash.get_details();
  EXPECT_EQ(got[0].barcode, QStringLiteral("SYS-00000001"));
  EXPECT_EQ(got[1].barcode, QStringLiteral("SYS-00000002"));
  EXPECT_EQ(got[2].barcode, QStringLiteral("SYS-0000000C"));
  EXPECT_TRUE(draws.isEmpty());
}

class PhoneScan : public goldtest::GoldDb {
 protected:
  void SetUp() override {
    // The base comes first, since the pieces and the dialog need the database and managers it sets
    // up.
    GoldDb::SetUp();
    put_piece(QStringLiteral("B1"), 5);
    put_piece(QStringLiteral("B2"), 6);
    dialog = std::make_unique<Dialog>(QStringLiteral("Out"), QStringLiteral("Bilezik"), 3, stock_manager.get(),
                                      definitions.get(), host.get());
    // The program's scanner, answered by the stand-in's phone.
    dialog->remote_scanner_factory = [this](QWidget* parent) {
      // Counts every scanner the dialog asks for, including those whose scan is rejected.
      opened++;
      devicetest::answer_next_scan(*cloud, next_code);
      return stock::make_remote_barcode_scanner(parent);
    };
  }
  void TearDown() override {
    dialog.reset();
    core::TenantManager().clear_account_record();
    cloud.reset();
    qunsetenv("RIDODA_CLOUD_URL");
    GoldDb::TearDown();
  }
  void start_cloud() {
    cloud = std::make_unique<cloud_standin::CloudStandin>(cloud_standin::StandinSettings{});
    cloud->start();
    // The address is taken after the start, when the server is running, and is set before the
    // phone is linked or a scan begins.
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(cloud->base_url()));
    devicetest::link_phone(*cloud);
  }
  QString barcode(int row) const { return dialog->table->item(row, Dialog::BARCODE)->text(); }
  // A running check is a named child object of the dialog. Its disappearance is the sign that the
  // answer has been handled.
  bool checking() const { return dialog->findChild<QObject*>(stock::kCloudCheckName) != nullptr; }
  // A press, and the wait for the cloud check's answer (and the scanner it opens).
  void scan() {
    dialog->_start_remote_scan();
    // The event loop has to run for the answer to arrive; 60 seconds is the upper limit, not a
    // fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !checking(); }, 60000));
  }

  std::unique_ptr<cloud_standin::CloudStandin> cloud;
  std::unique_ptr<Dialog> dialog;
  // An empty code stands for a scan that is rejected.
  QString next_code;
  int opened = 0;
};

TEST_F(PhoneScan, UnreachableCloudWarns) {
  // Points the program at a free local port, where no server was started, so the connection fails
  // without leaving the machine.
  qputenv("RIDODA_CLOUD_URL", QStringLiteral("http://127.0.0.1:%1").arg(testsupport::free_tcp_port()).toUtf8());
  next_code = QStringLiteral("B1");
  scan();
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Baglanti Hatasi"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Internet baglantisi bulunamadi."));
  // The scanner is opened only after a successful check, so the code set above is never used.
  EXPECT_EQ(opened, 0);
}

TEST_F(PhoneScan, ScansFillRowsAndMoveOn) {
  start_cloud();
  next_code = QStringLiteral("B1");
  scan();  // no current row: the first empty one
  EXPECT_EQ(barcode(0), QStringLiteral("B1"));
  // A scanned code goes through the same lookup as a typed one, so the weight of B1 appears, and
  // the focus moves on to row 1.
  EXPECT_EQ(dialog->table->item(0, Dialog::GROSS)->text(), QStringLiteral("5.00"));
  EXPECT_EQ(dialog->table->currentRow(), 1);

  // A rejected scan must neither write a blank code nor advance the row, so the user can simply
  // try again.
  next_code = QString();
  scan();  // rejected: nothing changes
  EXPECT_EQ(barcode(1), QString());
  EXPECT_EQ(dialog->table->currentRow(), 1);

  // Puts the focus back on a filled row. The search for an empty row applies only when no row is
  // current, so B2 replaces B1 here.
  dialog->table->setCurrentCell(0, Dialog::BARCODE);
  next_code = QStringLiteral("B2");
  scan();  // the current row is overwritten
  EXPECT_EQ(barcode(0), QStringLiteral("B2"));
  EXPECT_EQ(dialog->table->item(0, Dialog::GROSS)->text(), QStringLiteral("6.00"));

  dialog->table->setCurrentCell(2, Dialog::BARCODE);
  // Row 0 holds B2 by now, so B1 is not a duplicate. From the last row there is no next one to
  // move to, and the focus stays at index 2.
  next_code = QStringLiteral("B1");
  scan();  // the last row keeps the focus
  EXPECT_EQ(barcode(2), QStringLiteral("B1"));
  EXPECT_EQ(dialog->table->currentRow(), 2);
  EXPECT_TRUE(prompts.calls().isEmpty());
  // Three codes and one rejected scan each opened a scanner.
  EXPECT_EQ(opened, 4);
}

TEST_F(PhoneScan, ASlowCloudLeavesTheDialogFreeAndASecondPressOpensNoSecondScanner) {
  start_cloud();
  testsupport::HeldAnswer answer;
  // The check asks for "/", and this reply is held back until let_go is called, so the test
  // decides how long the check lasts instead of relying on timing.
  cloud->queue_reply("/", cloud_standin::CannedReply{200, {}, "{}", std::chrono::milliseconds(0), answer.until()});
  next_code = QStringLiteral("B1");
  dialog->_start_remote_scan();
  // The first check is still waiting for its answer, so this press has to be ignored rather than
  // start a second one.
  dialog->_start_remote_scan();
  // Both presses came back with the answer held: they never waited for it.
  EXPECT_FALSE(answer.let_go_by_limit());
  EXPECT_TRUE(checking());
  EXPECT_EQ(opened, 0);
  answer.let_go();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !checking(); }, 60000));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(barcode(0), QStringLiteral("B1"));
  // One request for two presses: the second was dropped before it reached the server, not just at
  // the scanner.
  EXPECT_EQ(cloud->received("/").size(), 1u);
  EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(PhoneScan, ADialogClosedWhileCheckingOpensNoScanner) {
  start_cloud();
  // The reply takes 800 ms, so the dialog is certain to be destroyed while its check is still
  // waiting.
  cloud->queue_reply("/", cloud_standin::CannedReply{200, {}, "{}", std::chrono::milliseconds(800)});
  dialog->_start_remote_scan();
  dialog.reset();
  // Waits 500 ms past the delayed reply, giving a late answer time to open a scanner or show a
  // warning for the dialog that is gone.
  QTest::qWait(1300);
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(PhoneScan, DefaultFactoryOpensTheRemoteScanner) {
  start_cloud();
  // Replaces the fixture's factory, so opened is not counted here and the phone's answer has to be
  // arranged by hand before the scan. The single scanner request at the server takes the place of
  // the counter.
  dialog->remote_scanner_factory = stock::make_remote_barcode_scanner;
  devicetest::answer_next_scan(*cloud, QStringLiteral("B2"));
  scan();
  EXPECT_EQ(barcode(0), QStringLiteral("B2"));
  EXPECT_EQ(cloud->received("/api/scanner/request.php").size(), 1u);
  EXPECT_TRUE(prompts.calls().isEmpty());
}

}  // namespace
