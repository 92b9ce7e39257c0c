// The gold batch dialog offscreen over a real server: both modes with the barcode system on and
// off, the row checks, the summary, the confirmation's refusals, the drawn "SYS-" codes and the
// phone scan.

#include "support/screenshot.h"
#include "ui/gold_batch/gold_batch_dialog.h"

#include "cloud_standin/standin_server.h"
#include "support/test_database.h"
#include "ui/gold_entry/cloud_check.h"
#include "ui/devices/phone_scanner.h"
#include "ui/gold_entry_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Dialog = stock::GoldBatchDialog;

// Drives a real GoldBatchDialog through its own widgets and reads the results back from table
// cells, the summary label, the recorded prompts and get_data(). The barcode setting and the mode
// are fixed when open() builds the dialog, then prepare() makes the rows and type() edits them
// like a user. Rows have to exist before cells are typed or read for colour, and
// _save_transaction() comes last, as it either records a refusal prompt or accepts the dialog.
class GoldBatchDialogTest : public goldtest::GoldDb {
 protected:
  void SetUp() override {
    // The base goes first because definitions, used on the next line, is inherited from it.
    GoldDb::SetUp();
    // The two prices differ so that a price cell shows which one the mode took: 1250.00 in a
    // purchase, 1400.50 in a sale.
    definitions->add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Kolye"),
                                                      .karat_purity = QStringLiteral("14"),
                                                      .default_purchase_price = 1250,
                                                      .default_sale_price = 1400.5});
  }
  void TearDown() override {
    cloud.reset();
    qunsetenv("RIDODA_CLOUD_URL");
    GoldDb::TearDown();
  }

  std::unique_ptr<Dialog> open(const QString& mode, bool barcodes) {
    // The setting is written before the dialog is built, since the tests expect use_barcode and
    // the hidden column to match it straight after construction.
    set_barcode_system(barcodes);
    return std::make_unique<Dialog>(mode, stock_manager.get(), definitions.get(),
                                    QStringList{QStringLiteral("Merkez"), QStringLiteral("Vitrin")}, host.get());
  }
  // Prepares `rows` rows of `product`.
  static void prepare(Dialog& dialog, int rows, const QString& product = QStringLiteral("Kolye")) {
    // The combo has to be editable for this to work with a product outside its list; on a fixed
    // list Qt ignores an unknown text and the old choice would stay.
    dialog.product_combo->setCurrentText(product);
    dialog.qty_spin->setValue(rows);
    dialog.btn_create->click();
  }
  static QString cell(const Dialog& dialog, int row, int column) {
    // A cell that was never given an item yields a null pointer; the marker keeps that apart from
    // an item whose text is empty.
    const QTableWidgetItem* item = dialog.table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
  }
  static QColor colour(const Dialog& dialog, int row) {
    return dialog.table->item(row, Dialog::STATUS)->foreground().color();
  }
  static void type(Dialog& dialog, int row, int column, const QString& text) {
    // Changing the text makes the table signal the change, and the tests read the status on the
    // very next line, so the dialog's check must finish within this call. The item must already
    // exist, so prepare() comes first.
    dialog.table->item(row, column)->setText(text);
  }
  // The guard is needed because last() must not be called on an empty list; an empty result
  // therefore means no prompt so far.
  QString last_text() const { return prompts.calls().isEmpty() ? QString() : prompts.calls().last().text; }
  void start_cloud() {
    cloud = std::make_unique<cloud_standin::CloudStandin>(cloud_standin::StandinSettings{});
    cloud->start();
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(cloud->base_url()));
  }

  // Null unless a test calls start_cloud(), so tests that never scan run without a cloud server.
  std::unique_ptr<cloud_standin::CloudStandin> cloud;
};

// Title, save text and colour follow the mode alone, while the barcode column and the phone scan
// button follow the setting alone; the four cases cross both.
TEST_F(GoldBatchDialogTest, LayoutByModeAndSetting) {
  struct Case {
    QString mode;
    bool barcodes;
    QString title;
    QString save;
    QString colour;
  };
  for (const Case& c : {Case{"Purchase", true, "Hizli Altin Alis", "Islemi Onayla (Alis)", "#2E7D32"},
                        Case{"Sale", true, "Hizli Altin Satis", "Islemi Onayla (Satis)", "#C62828"},
                        Case{"Purchase", false, "Hizli Altin Alis", "Islemi Onayla (Alis)", "#2E7D32"},
                        Case{"Sale", false, "Hizli Altin Satis", "Islemi Onayla (Satis)", "#C62828"}}) {
    auto dialog = open(c.mode, c.barcodes);
    EXPECT_EQ(dialog->windowTitle(), c.title);
    EXPECT_EQ(dialog->btn_save->text(), c.save);
    EXPECT_TRUE(dialog->btn_save->styleSheet().contains(c.colour));
    EXPECT_FALSE(dialog->btn_save->isEnabled());
    EXPECT_EQ(dialog->use_barcode, c.barcodes);
    EXPECT_EQ(dialog->table->isColumnHidden(Dialog::BARCODE), !c.barcodes);
    // isHidden() tells whether the button itself was hidden. isVisible() would be false in all
    // four cases, as the dialog is never shown here.
    EXPECT_EQ(dialog->btn_remote_scan->isHidden(), !c.barcodes);
    EXPECT_EQ(dialog->lbl_summary->text(), "Toplam: 0 Adet | 0.00 Gram | 0.00 Tutar");
    EXPECT_EQ(dialog->depot_combo->currentText(), "Merkez");
    QStringList names;
    for (int i = 0; i < dialog->product_combo->count(); ++i) names << dialog->product_combo->itemText(i);
    EXPECT_EQ(names, (QStringList{"Bilezik", "Kolye"}));
    // The spin box clamps instead of refusing: 0 becomes 1 and 501 becomes 500, so a batch has 1
    // to 500 rows.
    dialog->qty_spin->setValue(0);
    EXPECT_EQ(dialog->qty_spin->value(), 1);
    dialog->qty_spin->setValue(501);
    EXPECT_EQ(dialog->qty_spin->value(), 500);
    EXPECT_EQ(dialog->qty_spin->text(), "500 Adet");
  }
}

// Takes one batch of three rows through the status checks, two refusals and an accepted save, so
// each step builds on the cells left by the one before.
TEST_F(GoldBatchDialogTest, PurchaseRowsChecksAndSummary) {
  put_piece(QStringLiteral("ELSEWHERE"), 3, QStringLiteral("Bilezik"), 0, QStringLiteral("Vitrin"));
  auto dialog = open("Purchase", true);
  prepare(*dialog, 3);
  ASSERT_EQ(dialog->table->rowCount(), 3);
  EXPECT_EQ(cell(*dialog, 0, Dialog::GRAM), "0.00");
  EXPECT_EQ(cell(*dialog, 0, Dialog::KARAT), "14");
  EXPECT_EQ(cell(*dialog, 0, Dialog::PRICE), "1250.00");
  EXPECT_EQ(cell(*dialog, 0, Dialog::STATUS), "Veri Giriniz");
  EXPECT_TRUE(dialog->btn_save->isEnabled());
  // Rows count with their default price before any gram is typed: 3 x 1250 = 3,750.00.
  EXPECT_EQ(dialog->lbl_summary->text(), "Toplam: 3 Adet | 0.00 Gram | 3,750.00 Tutar");

  // The spaces are trimmed for both the check and the result: a plain NEW1 in the third row
  // collides with this one, and get_data() returns NEW1.
  type(*dialog, 0, Dialog::BARCODE, " NEW1 ");
  EXPECT_EQ(cell(*dialog, 0, Dialog::STATUS), "✔ Uygun");
  EXPECT_EQ(colour(*dialog, 0), QColor(Qt::black));
  // Held by a stock row in another depot with nothing left: still in use.
  type(*dialog, 1, Dialog::BARCODE, "ELSEWHERE");
  EXPECT_EQ(cell(*dialog, 1, Dialog::STATUS), "❌ BARKOD KULLANIMDA!");
  EXPECT_EQ(colour(*dialog, 1), QColor(Qt::red));
  // Already another row of this batch.
  type(*dialog, 2, Dialog::BARCODE, "NEW1");
  EXPECT_EQ(cell(*dialog, 2, Dialog::STATUS), "❌ BARKOD KULLANIMDA!");

  // A decimal comma is read like a point, so 4,5 and 2 add up to 6.50.
  type(*dialog, 0, Dialog::GRAM, "4,5");
  type(*dialog, 1, Dialog::GRAM, "2");
  EXPECT_EQ(dialog->lbl_summary->text(), "Toplam: 3 Adet | 6.50 Gram | 3,750.00 Tutar");
  // A price of two readings (1.234 or 1234) is read as none: its gram counts, the row does not.
  type(*dialog, 1, Dialog::PRICE, "1.234");
  EXPECT_EQ(dialog->lbl_summary->text(), "Toplam: 2 Adet | 6.50 Gram | 2,500.00 Tutar");

  // Rows are checked from the top and the first bad one is reported: the third row has an error
  // status too, but only row 2 is named.
  dialog->_save_transaction();
  EXPECT_EQ(last_text(), "2. satirda hata var.");
  type(*dialog, 1, Dialog::BARCODE, "NEW2");
  // With its barcode fixed, row 2 now fails on the price and is still named before row 3's bad
  // status, so status and values are checked together, row by row.
  dialog->_save_transaction();
  EXPECT_EQ(prompts.calls().last().title, "Hata");
  EXPECT_EQ(last_text(), "2. satirda Gramaj veya Fiyat hatali.");
  EXPECT_FALSE(dialog->get_data());

  // An empty price is accepted and comes out as 0 in items[1], unlike the ambiguous 1.234 that was
  // refused above.
  type(*dialog, 1, Dialog::PRICE, "");
  type(*dialog, 2, Dialog::BARCODE, "");  // emptied: the old status stays, the row is skipped
  EXPECT_EQ(cell(*dialog, 2, Dialog::STATUS), "❌ BARKOD KULLANIMDA!");
  dialog->_save_transaction();
  ASSERT_EQ(dialog->result(), QDialog::Accepted) << last_text().toStdString();
  const stock::GoldBatchData& data = *dialog->get_data();
  // The third row has no barcode and is left out of the totals as well: 2 pieces and 4.5 + 2 = 6.5
  // gram.
  ASSERT_EQ(data.items.size(), 2u);
  EXPECT_EQ(data.items[0].barcode, "NEW1");
  EXPECT_DOUBLE_EQ(data.items[0].gram, 4.5);
  EXPECT_EQ(data.items[0].karat, "14");
  EXPECT_DOUBLE_EQ(data.items[0].price, 1250);
  EXPECT_EQ(data.items[0].type, "Kolye");
  EXPECT_DOUBLE_EQ(data.items[1].price, 0);
  EXPECT_DOUBLE_EQ(data.total_gram, 6.5);
  EXPECT_EQ(data.total_qty, 2);
  EXPECT_EQ(data.action, "Purchase");
  EXPECT_EQ(data.depot, "Merkez");
}

// In a sale with barcodes the gram and karat come from the stock piece behind the code, and only
// pieces with stock left in the chosen depot are found.
TEST_F(GoldBatchDialogTest, SaleScannedPieces) {
  put_piece(QStringLiteral("B1"), 5.256, QStringLiteral("Kolye"));
  put_piece(QStringLiteral("B2"), 6, QStringLiteral("Kolye"), 1, QStringLiteral("Vitrin"));
  put_piece(QStringLiteral("B3"), 6, QStringLiteral("Kolye"), 0);
  // No definition exists for this product, which is why its karat shows as a question mark below
  // while the piece itself is found.
  put_piece(QStringLiteral("ORPHAN"), 2, QStringLiteral("Silinmiş Ürün"));
  auto dialog = open("Sale", true);
  prepare(*dialog, 3);
  EXPECT_EQ(cell(*dialog, 0, Dialog::GRAM), "");
  EXPECT_EQ(cell(*dialog, 0, Dialog::PRICE), "1400.50");
  EXPECT_EQ(cell(*dialog, 0, Dialog::STATUS), "Barkod Bekleniyor...");
  // The gram belongs to the scanned piece and is locked; the price stays open for the user.
  EXPECT_FALSE(dialog->table->item(0, Dialog::GRAM)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(dialog->table->item(0, Dialog::PRICE)->flags() & Qt::ItemIsEditable);

  type(*dialog, 0, Dialog::BARCODE, "B1");
  EXPECT_EQ(cell(*dialog, 0, Dialog::GRAM), "5.26");
  EXPECT_EQ(cell(*dialog, 0, Dialog::KARAT), "14");
  EXPECT_EQ(cell(*dialog, 0, Dialog::STATUS), "✔ Stokta");
  EXPECT_EQ(colour(*dialog, 0), QColor(Qt::green));
  type(*dialog, 1, Dialog::BARCODE, "ORPHAN");
  EXPECT_EQ(cell(*dialog, 1, Dialog::KARAT), "?");
  for (const QString code : {"B2", "B3", "B1"}) {  // another depot, nothing left, another row
    type(*dialog, 2, Dialog::BARCODE, code);
    EXPECT_TRUE(cell(*dialog, 2, Dialog::STATUS).startsWith("❌")) << code.toStdString();
  }
  type(*dialog, 2, Dialog::BARCODE, "B2");
  EXPECT_EQ(cell(*dialog, 2, Dialog::STATUS), "❌ BULUNAMADI!");
  // A code that is not found also clears the gram that an earlier code may have left in the row.
  EXPECT_EQ(cell(*dialog, 2, Dialog::GRAM), "");
  dialog->_save_transaction();
  EXPECT_EQ(last_text(), "3. satirda hata var.");

  dialog->depot_combo->setCurrentText("Vitrin");  // the status is not looked at again
  dialog->_save_transaction();
  EXPECT_EQ(last_text(), "3. satirda hata var.");
  // The code is emptied first because setting an item to the text it already holds sends no change
  // signal, so typing B2 over B2 would not run the check again.
  type(*dialog, 2, Dialog::BARCODE, "");
  type(*dialog, 2, Dialog::BARCODE, "B2");
  EXPECT_EQ(cell(*dialog, 2, Dialog::STATUS), "✔ Stokta");
  dialog->_save_transaction();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  // The gram is taken as the cell shows it, rounded to two decimals: the stored 5.256 leaves the
  // dialog as 5.26.
  EXPECT_DOUBLE_EQ(dialog->get_data()->items[0].gram, 5.26);
  EXPECT_EQ(dialog->get_data()->depot, "Vitrin");
}

// With the barcode system off the dialog picks the pieces itself. Merkez holds four, A0 to A2 and
// one without a barcode; V1 lies in Vitrin and does not count, so 5 is refused and 4 succeeds.
TEST_F(GoldBatchDialogTest, SaleAutomaticSelection) {
  for (int i = 0; i < 3; ++i) put_piece(QStringLiteral("A%1").arg(i), 3.125, QStringLiteral("Kolye"));
  put_piece(QString(), 2.5, QStringLiteral("Kolye"));
  put_piece(QStringLiteral("V1"), 3, QStringLiteral("Kolye"), 1, QStringLiteral("Vitrin"));
  auto dialog = open("Sale", false);
  // These two rows exist only to show that the refused request for 5 clears the table rather than
  // leaving an earlier batch in it.
  prepare(*dialog, 2);
  prepare(*dialog, 5);
  EXPECT_EQ(prompts.calls().last().title, "Yetersiz Stok");
  EXPECT_EQ(last_text(), "Depoda satilabilecek 5 adet urun yok.");
  EXPECT_EQ(dialog->table->rowCount(), 0);
  EXPECT_TRUE(dialog->btn_save->isEnabled());

  prepare(*dialog, 4);
  ASSERT_EQ(dialog->table->rowCount(), 4);
  QStringList grams;
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(cell(*dialog, r, Dialog::STATUS), "✔ Otomatik Secildi");
    EXPECT_EQ(colour(*dialog, r), QColor(Qt::green));
    EXPECT_FALSE(dialog->table->item(r, Dialog::PRICE)->flags() & Qt::ItemIsEditable);
    grams << cell(*dialog, r, Dialog::GRAM);
  }
  // Sorted because the order in which the pieces are picked is not part of what is tested.
  grams.sort();
  // Automatic rows show the stored gram unrounded, 3.125 rather than the two decimals a scanned
  // row gets.
  EXPECT_EQ(grams, (QStringList{"2.5", "3.125", "3.125", "3.125"}));
  dialog->_save_transaction();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  QStringList codes;
  for (const auto& item : dialog->get_data()->items) codes << item.barcode;
  // Sorting puts the A codes before SYS-, so index 3 is the code drawn for the piece that had no
  // barcode.
  codes.sort();
  EXPECT_EQ(codes.mid(0, 3), (QStringList{"A0", "A1", "A2"}));
  EXPECT_TRUE(QRegularExpression("^SYS-[0-9A-F]{8}$").match(codes[3]).hasMatch()) << codes[3].toStdString();
}

TEST_F(GoldBatchDialogTest, PurchaseWithoutBarcodesDrawsFreeCodes) {
  put_piece(QStringLiteral("SYS-00000001"), 1);
  history->register_buy(QStringLiteral("SYS-00000002"), QStringLiteral("Kolye"), 1, QStringLiteral("14"),
                        QStringLiteral("Müşteri"), 0, QStringLiteral("Nakit"));
  // Three rows use up six draws: the first is held by stock, the second by the barcode history,
  // the repeated 0000000A is already in this batch, and A, B and C are kept.
  QStringList draws{"SYS-00000001", "SYS-00000002", "SYS-0000000A", "SYS-0000000A", "SYS-0000000B", "SYS-0000000C"};
  auto dialog = open("Purchase", false);
  // The list is captured by reference and declared before the dialog, so it outlives the source.
  // takeFirst() needs a non-empty list, so the six draws must be enough.
  dialog->system_barcode_source = [&draws] { return draws.takeFirst(); };
  prepare(*dialog, 3);
  for (int r = 0; r < 3; ++r) type(*dialog, r, Dialog::GRAM, QString::number(r + 1));
  dialog->_save_transaction();
  ASSERT_EQ(dialog->result(), QDialog::Accepted) << last_text().toStdString();
  QStringList codes;
  for (const auto& item : dialog->get_data()->items) codes << item.barcode;
  EXPECT_EQ(codes, (QStringList{"SYS-0000000A", "SYS-0000000B", "SYS-0000000C"}));
  // An empty list shows that each taken code cost exactly one further draw and none was made
  // beyond the third free code.
  EXPECT_TRUE(draws.isEmpty());

  // This dialog keeps its own source, so only the form of the codes and their being distinct can
  // be checked.
  auto random = open("Purchase", false);
  prepare(*random, 3);
  for (int r = 0; r < 3; ++r) type(*random, r, Dialog::GRAM, "2");
  random->_save_transaction();
  ASSERT_EQ(random->result(), QDialog::Accepted);
  QSet<QString> seen;
  for (const auto& item : random->get_data()->items) {
    EXPECT_TRUE(QRegularExpression("^SYS-[0-9A-F]{8}$").match(item.barcode).hasMatch()) << item.barcode.toStdString();
    seen.insert(item.barcode);
  }
  EXPECT_EQ(seen.size(), 3);
}

TEST_F(GoldBatchDialogTest, RefusalsBeforeAnyRow) {
  auto dialog = open("Purchase", true);
  // A product of spaces alone counts as none chosen, so no rows are made and saving stays
  // disabled.
  dialog->product_combo->setCurrentText("   ");
  dialog->btn_create->click();
  EXPECT_EQ(prompts.calls().last().title, "Uyari");
  EXPECT_EQ(last_text(), "Lutfen urun turu ve depo secin.");
  EXPECT_FALSE(dialog->btn_save->isEnabled());

  prepare(*dialog, 2, QStringLiteral("Tanımsız"));  // no definition: no karat, no price
  EXPECT_EQ(cell(*dialog, 0, Dialog::KARAT), "");
  EXPECT_EQ(cell(*dialog, 0, Dialog::PRICE), "0.00");
  // Rows without a barcode are skipped, so two prepared but untouched rows amount to nothing to
  // save.
  dialog->_save_transaction();
  EXPECT_EQ(last_text(), "Islenecek satir yok.");

  type(*dialog, 0, Dialog::BARCODE, "Z1");
  type(*dialog, 0, Dialog::GRAM, "0");
  // The barcode means the row is no longer skipped, so its 0 gram and 0.00 price are now checked
  // and refused.
  dialog->_save_transaction();
  EXPECT_EQ(last_text(), "1. satirda Gramaj veya Fiyat hatali.");
  EXPECT_NE(dialog->result(), QDialog::Accepted);
}

// Usable on the smallest screen; with RIDODA_SCREENSHOT_DIR set the filled dialog is saved there.
TEST_F(GoldBatchDialogTest, FitsTheSmallestScreen) {
  put_piece(QStringLiteral("K-1001"), 4);
  auto dialog = open("Purchase", true);
  prepare(*dialog, 3);
  type(*dialog, 0, Dialog::BARCODE, "K-2001");
  type(*dialog, 0, Dialog::GRAM, "4,35");
  // This code is already in stock, so the second row shows the in-use status and the picture holds
  // both a good and a refused row.
  type(*dialog, 1, Dialog::BARCODE, "K-1001");
  type(*dialog, 1, Dialog::GRAM, "5.10");
  dialog->show();
  EXPECT_LE(dialog->minimumSizeHint().width(), 1024);
  EXPECT_LE(dialog->minimumSizeHint().height(), 740);
  // A minimum width set on the dialog itself is separate from what its layout asks for, so both
  // are checked.
  EXPECT_LE(dialog->minimumWidth(), 1024);
  testsupport::save_screenshot(dialog.get(), QStringLiteral("gold_batch.png"));
}

// Adds a sale dialog with two rows and a phone scanner whose answers the test chooses. A scan
// first checks the cloud and only then calls the factory, so opened tells whether that point was
// reached.
class GoldBatchScan : public GoldBatchDialogTest {
 protected:
  void SetUp() override {
    GoldBatchDialogTest::SetUp();
    put_piece(QStringLiteral("B1"), 5, QStringLiteral("Kolye"));
    dialog = open("Sale", true);
    prepare(*dialog, 2);
    // The program's scanner, answered by the stand-in's phone.
    dialog->remote_scanner_factory = [this](QWidget* parent) {
      opened++;
      // The answer is queued before the scanner exists, and next_code is read anew at each
      // opening, so a test can change it between scans. The cloud must be running by now.
      devicetest::answer_next_scan(*cloud, next_code);
      return stock::make_remote_barcode_scanner(parent);
    };
  }
  void TearDown() override {
    // The dialog works with managers owned by the base fixture, so it has to be gone before the
    // base is torn down.
    dialog.reset();
    core::TenantManager().clear_account_record();
    GoldBatchDialogTest::TearDown();
  }
  // Hides the base version rather than overriding it; tests of this class get a server with a
  // phone already linked.
  void start_cloud() {
    GoldBatchDialogTest::start_cloud();
    devicetest::link_phone(*cloud);
  }
  // A press, and the wait for the cloud check's answer (and the scanner it opens).
  void scan() {
    dialog->_start_remote_scan();
    // The check is an object under the dialog that disappears once answered. When no check was
    // started, nothing is found and the wait ends at once. A failed assertion leaves only this
    // helper, not the calling test.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->findChild<QObject*>(stock::kCloudCheckName); }, 60000));
  }
  std::unique_ptr<Dialog> dialog;
  QString next_code = QStringLiteral("B1");
  int opened = 0;
};

TEST_F(GoldBatchScan, ClosedPortStopsSilently) {
  qputenv("RIDODA_CLOUD_URL", QStringLiteral("http://127.0.0.1:%1").arg(testsupport::free_tcp_port()).toUtf8());
  // A current row is set so that the missing cloud, and not a missing row, is what stops the scan.
  dialog->table->setCurrentCell(1, Dialog::BARCODE);
  scan();
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(prompts.calls().isEmpty());
  EXPECT_EQ(cell(*dialog, 1, Dialog::BARCODE), "");
}

TEST_F(GoldBatchScan, ScanFillsTheCurrentRowAndChecksIt) {
  start_cloud();
  dialog->table->setCurrentCell(-1, -1);
  scan();  // no current row: nothing
  EXPECT_EQ(opened, 0);

  // Only the row of the current cell matters: the cursor is on the price, yet the code lands in
  // the barcode column.
  dialog->table->setCurrentCell(1, Dialog::PRICE);
  // An empty answer plays a cancelled scan; the scanner still opens, so it counts in opened.
  next_code.clear();
  scan();  // cancelled
  EXPECT_EQ(cell(*dialog, 1, Dialog::BARCODE), "");

  next_code = QStringLiteral("B1");
  scan();
  EXPECT_EQ(cell(*dialog, 1, Dialog::BARCODE), "B1");
  EXPECT_EQ(cell(*dialog, 1, Dialog::GRAM), "5.00");
  EXPECT_EQ(cell(*dialog, 1, Dialog::STATUS), "✔ Stokta");
  // The cancelled scan and the successful one each opened a scanner; the press without a current
  // row opened none.
  EXPECT_EQ(opened, 2);
  EXPECT_TRUE(prompts.calls().isEmpty());
}

}  // namespace
