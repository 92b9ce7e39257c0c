// The barcode query dialog over a real barcode history, and the plain barcode list dialog.

#include "core/config.h"
#include "core/records/data_manager.h"
#include "modules/stock/barcode_history_manager.h"
#include "support/scripted_prompts.h"
#include "support/table_texts.h"
#include "support/test_database.h"
#include "support/window_fixture.h"
#include "tests/core/test_manager_helpers.h"
#include "ui/barcodes/barcode_query_dialog.h"
#include "ui/barcodes/stock_barcode_list_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Rows = testsupport::TableRows;
using testsupport::table_rows;

// Every column needs a header item, since a column without one would give a null pointer here.
QStringList headers_of(const QTableWidget* table) {
  QStringList out;
  for (int c = 0; c < table->columnCount(); ++c) out << table->horizontalHeaderItem(c)->text();
  return out;
}

// The dialog gets only the history manager and the language texts; its other collaborators are
// null, so these tests stay within searching and showing.
class BarcodeQueryTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // The id is fixed because a test below inserts a history row by plain SQL and must name the
    // same profile.
    managertest::add_profile(db(), QStringLiteral("44444444-4444-4444-8444-444444444444"), QStringLiteral("Vitrin"));
    dm = std::make_unique<core::db::DataManager>(db(), QStringLiteral("Vitrin"));
    history = std::make_unique<stock::BarcodeHistoryManager>(*dm);
    dialog = std::make_unique<stock::BarcodeQueryDialog>(nullptr, nullptr, nullptr, nullptr, nullptr, history.get(),
                                                         lang);
  }
  void TearDown() override {
    // Taken down in reverse of SetUp: the dialog holds a bare pointer to the history manager,
    // which in turn was built on the data manager.
    dialog.reset();
    history.reset();
    dm.reset();
    DatabaseTest::TearDown();
  }

  // Calls the search directly, past keyboard and button; the scanner test covers the way through
  // the Enter key.
  void search(const QString& text) {
    dialog->barcode_input->setText(text);
    dialog->_search();
  }
  // Leaves one piece with two movements, a purchase and a sale. Only the sale is given a date, so
  // only its row can be compared in full.
  void seed_sold_piece() {
    history->register_buy(QStringLiteral("BLZ-1"), QStringLiteral("Bilezik"), 5, QStringLiteral("22"),
                          QStringLiteral("Ahmet"), QStringLiteral("1234.5"), QStringLiteral("POS Alis"));
    history->register_sell(QStringLiteral("BLZ-1"), QStringLiteral("Ayşe"), 2500, QStringLiteral("POS Satis"), nullptr,
                           QStringLiteral("Vitrin"), QStringLiteral("05.03.2024 14:30"));
  }

  core::SafeLangDict lang;
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<stock::BarcodeHistoryManager> history;
  std::unique_ptr<stock::BarcodeQueryDialog> dialog;
  // Records message boxes instead of showing them. The calls add up over a test, so an unchanged
  // count means that no further box appeared.
  testsupport::ScriptedPrompts prompts;
};

TEST_F(BarcodeQueryTest, Layout) {
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Barkod Sorgulama"));
  EXPECT_EQ(dialog->minimumWidth(), 800);
  EXPECT_EQ(dialog->barcode_input->placeholderText(), QStringLiteral("Barkod okutun..."));
  auto* button = dialog->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Sorgula"));
  // As the default button it also reacts to Enter in the dialog, which is why the scanner test
  // counts the searches.
  EXPECT_TRUE(button->isDefault());
  EXPECT_EQ(headers_of(dialog->info_table), (QStringList{"Özellik", "Değer"}));
  EXPECT_EQ(headers_of(dialog->history_table), (QStringList{"Tarih", "İşlem", "Yer", "Açıklama"}));
  EXPECT_EQ(dialog->info_table->rowCount(), 0);
  EXPECT_EQ(dialog->history_table->rowCount(), 0);
  EXPECT_EQ(dialog->history_table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

TEST_F(BarcodeQueryTest, SoldThenBoughtBackPiece) {
  seed_sold_piece();
  // The spaces around the code must not keep the piece from being found.
  search(QStringLiteral("  BLZ-1 "));
  // Shows the formatting: 5 becomes "5.0 gr", and the price given as the text 1234.5 gets two
  // decimals.
  EXPECT_EQ(table_rows(dialog->info_table), (Rows{{"Barkod", "BLZ-1"},
                                               {"Ürün", "Bilezik"},
                                               {"Gram", "5.0 gr"},
                                               {"Ayar", "22"},
                                               {"Durum", "SATILDI"},
                                               {"Alış Fiyatı", "1234.50"},
                                               {"Satış Fiyatı", "2500.00"}}));
  ASSERT_EQ(dialog->history_table->rowCount(), 2);
  EXPECT_EQ(table_rows(dialog->history_table)[1],
            (QStringList{"05.03.2024 14:30", "Satış/Çıkış (POS Satis)", "Vitrin -> Ayşe", "Sistem"}));

  // Bought back: in stock again, the stored sale price is not shown; the same search rebuilds.
  history->register_buy(QStringLiteral("BLZ-1"), QStringLiteral("Bilezik"), 5, QStringLiteral("22"),
                        QStringLiteral("Ayşe"), 2400, QStringLiteral("Takas"));
  search(QStringLiteral("BLZ-1"));
  const Rows info = table_rows(dialog->info_table);
  // Stops the test here if rows are missing, because the next lines index into the list.
  ASSERT_EQ(info.size(), 7u);
  EXPECT_EQ(info[4], (QStringList{"Durum", "STOKTA"}));
  EXPECT_EQ(info[6], (QStringList{"Satış Fiyatı", "-"}));
  // The table is rebuilt and not appended to: purchase, sale and second purchase make 3 rows,
  // where appending to the earlier 2 would give 5.
  EXPECT_EQ(dialog->history_table->rowCount(), 3);
  EXPECT_EQ(table_rows(dialog->history_table)[2][2], QStringLiteral("Ayşe -> Depo"));
  EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(BarcodeQueryTest, MovementWithoutPlacesAndOddValues) {
  // Written by plain SQL to get movements without the usual fields: one object with only a date
  // and a description, and the bare number 7.
  db().execute_non_query(QStringLiteral(
      "INSERT INTO barcode_history (id, profile_id, barcode, product_type, gram, karat, buy_price, movements_json) "
      "VALUES ('55555555-5555-4555-8555-555555555555', '44444444-4444-4444-8444-444444444444', 'K-9', 'Künye', "
      "12.35, '14', 0, '[{\"date\": \"01.01.2024 10:00\", \"desc\": \"Sayım\"}, 7]')"));
  search(QStringLiteral("K-9"));
  const Rows info = table_rows(dialog->info_table);
  ASSERT_EQ(info.size(), 7u);
  // Both decimals of the weight are kept, whereas a whole 5 is shown as "5.0".
  EXPECT_EQ(info[2][1], QStringLiteral("12.35 gr"));
  // A purchase price of zero is shown as a number, unlike the dash that stands for a sale price
  // not shown.
  EXPECT_EQ(info[5][1], QStringLiteral("0.00"));
  // Missing places become empty text around the arrow. The entry that is no object still takes a
  // row, so the row count matches the stored list.
  EXPECT_EQ(table_rows(dialog->history_table),
            (Rows{{"01.01.2024 10:00", "Sayım", " -> ", ""}, {"", "", " -> ", ""}}));
}

TEST_F(BarcodeQueryTest, MissingBarcodeEmptiesAndWarnsBlankInputDoesNothing) {
  seed_sold_piece();
  search(QStringLiteral("BLZ-1"));
  search(QStringLiteral("   "));
  // Blank input leaves the previous result standing: the 7 property rows are still there.
  EXPECT_EQ(dialog->info_table->rowCount(), 7);
  EXPECT_TRUE(prompts.calls().isEmpty());

  search(QStringLiteral("YOK-1"));
  // An unknown code, by contrast, empties both tables, so the old piece is not left on screen
  // under the new code.
  EXPECT_EQ(dialog->info_table->rowCount(), 0);
  EXPECT_EQ(dialog->history_table->rowCount(), 0);
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Warning);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Bulunamadı"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Kayıt yok."));
  EXPECT_EQ(dialog->barcode_input->text(), QStringLiteral("YOK-1"));
}

// A scanner types the code and Enter: one search, one box, not a second one from the default button.
TEST_F(BarcodeQueryTest, ScannerEnterSearchesOnce) {
  dialog->show();
  QTest::keyClicks(dialog->barcode_input, QStringLiteral("YOK-2"));
  QTest::keyClick(dialog->barcode_input, Qt::Key_Return);
  EXPECT_EQ(prompts.calls().size(), 1);
  // Enter must not close the dialog either, since the next piece is scanned into the same one.
  EXPECT_TRUE(dialog->isVisible());

  seed_sold_piece();
  dialog->barcode_input->clear();
  QTest::keyClicks(dialog->barcode_input, QStringLiteral("BLZ-1"));
  // Key_Enter is the keypad's key and Key_Return the main one; both have to start the search.
  QTest::keyClick(dialog->barcode_input, Qt::Key_Enter);
  EXPECT_EQ(dialog->info_table->rowCount(), 7);
  // Still the one box from the unknown code, so the successful search added none.
  EXPECT_EQ(prompts.calls().size(), 1);
}

TEST_F(BarcodeQueryTest, DatabaseFailureShowsErrorAndDialogStaysUsable) {
  seed_sold_piece();
  search(QStringLiteral("BLZ-1"));
  // With the table renamed away the query itself fails, which is a different path from a code that
  // is not found.
  db().execute_non_query(QStringLiteral("RENAME TABLE barcode_history TO barcode_history_away"));
  search(QStringLiteral("BLZ-1"));
  EXPECT_EQ(dialog->info_table->rowCount(), 0);
  EXPECT_EQ(dialog->history_table->rowCount(), 0);
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Hata"));
  // Only the start is compared, because the rest is the database's own error text.
  EXPECT_TRUE(prompts.calls()[0].text.startsWith(QStringLiteral("Barkod sorgulanamadı.\nVeritabanı hatası: ")))
      << prompts.calls()[0].text.toStdString();

  // Putting the table back shows that the same dialog recovers, and also restores the schema for
  // whatever uses this database next.
  db().execute_non_query(QStringLiteral("RENAME TABLE barcode_history_away TO barcode_history"));
  search(QStringLiteral("BLZ-1"));
  EXPECT_EQ(dialog->info_table->rowCount(), 7);
  EXPECT_EQ(prompts.calls().size(), 1);
}

TEST(StockBarcodeListDialog, RowsInGivenOrderAndEnterCloses) {
  // The codes are deliberately unsorted, so a list that sorted them would fail.
  stock::StockBarcodeListDialog dialog(QStringLiteral("Bilezik 22 Ayar"), QString(),
                                       {QStringLiteral("Z/3"), QStringLiteral("A/1"), QStringLiteral("M/2")});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Barkod Listesi: Bilezik 22 Ayar"));
  auto* list = dialog.findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  QStringList shown;
  for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
  EXPECT_EQ(shown, (QStringList{"Z/3", "A/1", "M/2"}));
  auto* close_button = dialog.findChild<QPushButton*>();
  ASSERT_NE(close_button, nullptr);
  EXPECT_EQ(close_button->text(), QStringLiteral("Kapat"));
  EXPECT_TRUE(close_button->isDefault());
  // Enter on the list itself still reaches the default button.
  auto seen = testsupport::on_next_modal([](QWidget* modal) {
    auto* l = modal->findChild<QListWidget*>();
    l->setFocus();
    QTest::keyClick(l, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  // The recorded title shows that the handler met this dialog and that it was Enter that closed
  // it.
  EXPECT_EQ(*seen, QStringLiteral("Barkod Listesi: Bilezik 22 Ayar"));

  stock::StockBarcodeListDialog empty(QStringLiteral("Boş"), QStringLiteral("Merkez"), {});
  EXPECT_EQ(empty.findChild<QListWidget*>()->count(), 0);
}

// Run by hand under a virtual X screen with RIDODA_SCREENSHOT_DIR set and QT_QPA_PLATFORM=xcb.
TEST_F(BarcodeQueryTest, DISABLED_Screenshots) {
  const QString folder = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "RIDODA_SCREENSHOT_DIR not set";
  seed_sold_piece();
  // Adds a third movement, a transfer, so the picture shows more than a purchase and a sale.
  history->log_movement(QStringLiteral("BLZ-1"), QStringLiteral("Vitrin"), QStringLiteral("Merkez"),
                        QStringLiteral("Depo Transferi"));
  search(QStringLiteral("BLZ-1"));
  dialog->show();
  // Gives the window time to be laid out and painted before it is grabbed.
  QTest::qWait(300);
  dialog->grab().save(folder + QStringLiteral("/barcode_query.png"));
  stock::StockBarcodeListDialog list(QStringLiteral("Bilezik"), QString(),
                                     {QStringLiteral("BLZ-1"), QStringLiteral("BLZ-2"), QStringLiteral("SYS-1A2B3C4D")});
  list.show();
  QTest::qWait(300);
  list.grab().save(folder + QStringLiteral("/barcode_list.png"));
}

}  // namespace
