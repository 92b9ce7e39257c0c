// The per-piece gold entry dialog: its arithmetic, its row layouts, the barcode lookup of "Out"
// rows and the live rate.

#include "support/screenshot.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"

#include "gold_entry_fixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using stock::AdvancedGoldEntryDialog;
using Dialog = AdvancedGoldEntryDialog;

QString cell(const Dialog& dialog, int row, int column) {
  const QTableWidgetItem* item = dialog.table->item(row, column);
  return item ? item->text() : QStringLiteral("<none>");
}

// Needs an item at the position, because the pointer is used directly.
bool editable(const Dialog& dialog, int row, int column) {
  return dialog.table->item(row, column)->flags().testFlag(Qt::ItemIsEditable);
}

// Sets the text through the item, which Qt allows even on a cell the user cannot edit. The change
// signal lets the dialog recalculate before the next line reads the results. Qt sends no such
// signal when the new text equals the old one, so a step that has to recalculate must write a
// different text.
void type(Dialog& dialog, int row, int column, const QString& text) { dialog.table->item(row, column)->setText(text); }

TEST(GoldArithmetic, MilyemAndFineGrams) {
  struct Case {
    QVariant milyem;
    double expected;
  };
  // Large values are read as thousandths and divided by 1000, small ones are used as they are.
  // "10" stays 10.0 while "10.5" becomes 0.0105, which puts the cut at 10 or just above it;
  // "0.916" and "-3" fall below. Spaces around the number are ignored, and empty, unreadable or
  // invalid input gives 0.0.
  const Case milyems[] = {{QStringLiteral("916"), 0.916}, {QStringLiteral("0.916"), 0.916},
                          {QStringLiteral("10"), 10.0},   {QStringLiteral("10.5"), 0.0105},
                          {QString(), 0.0},               {QStringLiteral("abc"), 0.0},
                          {QStringLiteral(" 916 "), 0.916}, {QStringLiteral("5000"), 5.0},
                          {QStringLiteral("-3"), -3.0},   {QVariant(), 0.0}};
  for (const Case& c : milyems)
    EXPECT_DOUBLE_EQ(Dialog::_normalize_milyem_value(c.milyem), c.expected) << c.milyem.toString().toStdString();

  // Division first, then the product, unrounded.
  EXPECT_EQ(Dialog::_gross_to_has_995(12.5, QStringLiteral("916")), 12.5 * (0.916 / 0.995));
  EXPECT_EQ(Dialog::_gross_to_has_995(0, QStringLiteral("916")), 0.0);
  // A negative weight gives 0.0 rather than a negative fine weight, although the milyem conversion
  // above lets "-3" through unchanged.
  EXPECT_EQ(Dialog::_gross_to_has_995(-1, QStringLiteral("916")), 0.0);
  EXPECT_EQ(Dialog::_gross_to_has_995(5, QStringLiteral("abc")), 0.0);
  // Text that cannot be read counts as zero on either side: an unreadable milyem, an unreadable
  // weight and an empty weight all end at 0.0.
  EXPECT_EQ(Dialog::_gross_to_has_995(QStringLiteral("beş"), QStringLiteral("916")), 0.0);
  EXPECT_EQ(Dialog::_gross_to_has_995(QString(), QStringLiteral("916")), 0.0);
}

class GoldEntry : public goldtest::GoldDb {};

TEST_F(GoldEntry, TypedGrossAndMilyemComputeFineGramsAndPrice) {
  // With the type "Yok" the rows start at milyem 1.000 and without a karat, while the "Bilezik"
  // rows of the next test start at 0.9160 and 22.
  Dialog dialog(QStringLiteral("In"), QStringLiteral("Yok"), 2, stock_manager.get(), definitions.get(), host.get());
  EXPECT_EQ(cell(dialog, 0, Dialog::MILYEM), QStringLiteral("1.000"));
  EXPECT_EQ(cell(dialog, 0, Dialog::KARAT), QString());

  type(dialog, 0, Dialog::MILYEM, QStringLiteral("916"));
  // The comma works as a decimal separator. 12.5 * (0.916 / 0.995) is 11.50754, shown with three
  // decimals as 11.508.
  type(dialog, 0, Dialog::GROSS, QStringLiteral("12,5"));
  EXPECT_EQ(cell(dialog, 0, Dialog::HAS), QStringLiteral("11.508"));
  EXPECT_EQ(cell(dialog, 0, Dialog::PRICE), QStringLiteral("0.00")) << "no rate, no price";

  type(dialog, 0, Dialog::PRICE, QStringLiteral("999"));
  // "12.5" is the same weight as "12,5" but a different text, so the change signal fires and the
  // row is recalculated. That gives the dialog a chance to overwrite the typed 999, which it must
  // not take while there is no rate.
  type(dialog, 0, Dialog::GROSS, QStringLiteral("12.5"));
  EXPECT_EQ(cell(dialog, 0, Dialog::PRICE), QStringLiteral("999")) << "a typed price stays without a rate";

  // Setting the rate alone is not what updates the rows; the call after it does. The price comes
  // from the unrounded fine weight: 11.50754 * 3000 is 34522.61, whereas the shown 11.508 would
  // give 34524.00. The typed 999 is replaced once a rate exists.
  dialog.passed_live_rate = 3000;
  dialog.apply_live_rate_to_all_rows();
  EXPECT_EQ(cell(dialog, 0, Dialog::PRICE), QStringLiteral("34522.61"));
  EXPECT_EQ(cell(dialog, 1, Dialog::PRICE), QStringLiteral("0.00")) << "gross 0 is left alone";

  type(dialog, 0, Dialog::GROSS, QString());
  EXPECT_EQ(cell(dialog, 0, Dialog::HAS), QStringLiteral("11.508")) << "clearing the gross keeps has and price";
  EXPECT_EQ(cell(dialog, 0, Dialog::PRICE), QStringLiteral("34522.61"));

  // Unlike an empty gross, which leaves the results standing, a typed zero or negative gross
  // resets fine weight and price to zero, even with a rate set.
  for (const QString& gross : {QStringLiteral("0"), QStringLiteral("-1")}) {
    type(dialog, 1, Dialog::GROSS, gross);
    EXPECT_EQ(cell(dialog, 1, Dialog::HAS), QStringLiteral("0.000")) << gross.toStdString();
    EXPECT_EQ(cell(dialog, 1, Dialog::PRICE), QStringLiteral("0.00")) << gross.toStdString();
  }
  type(dialog, 1, Dialog::MILYEM, QStringLiteral("abc"));
  type(dialog, 1, Dialog::GROSS, QStringLiteral("4"));
  EXPECT_EQ(cell(dialog, 1, Dialog::HAS), QStringLiteral("0.000"));
  // The dialog writes into the same table whose signals it listens to. If signals stayed blocked
  // after a recalculation, later edits would no longer be noticed.
  EXPECT_FALSE(dialog.table->signalsBlocked());
}

TEST_F(GoldEntry, InRowsWithAndWithoutBarcodeSystem) {
  for (const bool on : {true, false}) {
    // The setting has to be in place before the dialog is built, since the column and the scan
    // button are checked straight after construction.
    set_barcode_system(on);
    // An "In" dialog can be built without a stock manager.
    Dialog dialog(QStringLiteral("In"), QStringLiteral("Bilezik"), 3, nullptr, definitions.get(), host.get());
    EXPECT_EQ(dialog.use_barcode, on);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bilezik Details"));
    EXPECT_EQ(dialog.table->columnCount(), 7);
    EXPECT_EQ(dialog.table->rowCount(), 3);
    // Without the barcode system the column is hidden, not removed. The table keeps its seven
    // columns, so the column constants stay valid in both modes.
    EXPECT_EQ(dialog.table->isColumnHidden(Dialog::BARCODE), !on);
    // isHidden reports the explicit hidden state. The dialog is not shown here, so isVisible would
    // be false in both modes and prove nothing.
    EXPECT_EQ(dialog.btn_remote_scan->isHidden(), !on);
    // The texts stand in column order from BARCODE to PRICE. The last column, CURRENCY, holds a
    // combo box and is checked through its widget below.
    const QStringList expected{QString(), "0.00", "0.9160", "0.000", "22", "0.00"};
    for (int column = 0; column <= Dialog::PRICE; ++column) EXPECT_EQ(cell(dialog, 2, column), expected[column]);
    for (const int column : {0, 1, 2, 4, 5}) EXPECT_TRUE(editable(dialog, 0, column)) << column;
    // The fine weight is calculated from gross and milyem, so it is the one text column closed to
    // typing.
    EXPECT_FALSE(editable(dialog, 0, Dialog::HAS));
    EXPECT_EQ(dialog.table->item(0, Dialog::HAS)->background().color(), QColor(Qt::yellow));
    auto* currency = qobject_cast<QComboBox*>(dialog.table->cellWidget(1, Dialog::CURRENCY));
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->currentText(), QStringLiteral("TRY"));
    EXPECT_EQ(currency->count(), 4);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Tamam"));
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isDefault());
  }
}

TEST_F(GoldEntry, OutBarcodeLookupFillsOrEmptiesTheRow) {
  // B1 is the piece that matches. K9 has another type, Z0 has 0 as its fourth argument, and V1
  // lies in another depot.
  put_piece(QStringLiteral("B1"), 12.345);
  put_piece(QStringLiteral("K9"), 4.0, QStringLiteral("Künye"));
  put_piece(QStringLiteral("Z0"), 6.0, QStringLiteral("Bilezik"), 0);
  put_piece(QStringLiteral("V1"), 7.5, QStringLiteral("Bilezik"), 1, QStringLiteral("Vitrin"));
  Dialog dialog(QStringLiteral("Out"), QStringLiteral("Bilezik"), 2, stock_manager.get(), definitions.get(), host.get());
  // The rate is set before a barcode is typed, so the lookup itself can fill in the price without
  // a call to apply_live_rate_to_all_rows.
  dialog.passed_live_rate = 1000;
  // "Out" rows write the milyem as 916.0000 where "In" rows write 0.9160. Both normalise to 0.916,
  // so the fine weight is the same.
  EXPECT_EQ(cell(dialog, 0, Dialog::MILYEM), QStringLiteral("916.0000"));
  EXPECT_EQ(cell(dialog, 0, Dialog::GROSS), QString());
  EXPECT_FALSE(editable(dialog, 0, Dialog::GROSS));
  EXPECT_FALSE(editable(dialog, 0, Dialog::KARAT));
  EXPECT_EQ(dialog.table->item(0, Dialog::GROSS)->background().color(), QColor(Qt::lightGray));

  // The code is matched without its surrounding spaces. The weight 12.345 shows as 12.35, and the
  // fine weight is 11.365; starting from the shown 12.35 it would be 11.369.
  type(dialog, 0, Dialog::BARCODE, QStringLiteral(" B1 "));
  EXPECT_EQ(cell(dialog, 0, Dialog::GROSS), QStringLiteral("12.35"));
  EXPECT_EQ(cell(dialog, 0, Dialog::KARAT), QStringLiteral("22"));
  // From the stored weight, not the shown one.
  EXPECT_EQ(cell(dialog, 0, Dialog::HAS), QString::number(12.345 * (0.916 / 0.995), 'f', 3));
  EXPECT_EQ(cell(dialog, 0, Dialog::PRICE), QString::number(12.345 * (0.916 / 0.995) * 1000, 'f', 2));

  // Each of these codes misses for one reason: another type, the zero piece, or a difference in
  // letter case. A miss empties gross and karat but leaves the fine weight of the last piece
  // found.
  for (const QString& other : {QStringLiteral("K9"), QStringLiteral("Z0"), QStringLiteral("b1")}) {
    type(dialog, 0, Dialog::BARCODE, other);
    EXPECT_EQ(cell(dialog, 0, Dialog::GROSS), QString()) << other.toStdString();
    EXPECT_EQ(cell(dialog, 0, Dialog::KARAT), QString()) << other.toStdString();
    EXPECT_EQ(cell(dialog, 0, Dialog::HAS), QString::number(12.345 * (0.916 / 0.995), 'f', 3)) << "kept";
  }
  type(dialog, 1, Dialog::BARCODE, QStringLiteral("V1"));
  EXPECT_EQ(cell(dialog, 1, Dialog::GROSS), QStringLiteral("7.50")) << "any depot";
  // A miss while typing is silent. The refusal with a message comes from verify.
  EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(GoldEntry, InTypedBarcodeLooksNothingUp) {
  put_piece(QStringLiteral("B1"), 12.345);
  Dialog dialog(QStringLiteral("In"), QStringLiteral("Bilezik"), 1, stock_manager.get(), definitions.get(), host.get());
  type(dialog, 0, Dialog::BARCODE, QStringLiteral("B1"));
  // B1 exists with 12.345, yet the gross keeps its starting value, because only "Out" rows take
  // their weight from stock.
  EXPECT_EQ(cell(dialog, 0, Dialog::GROSS), QStringLiteral("0.00"));
}

TEST_F(GoldEntry, FailingStockReadWarnsAndLeavesTheRow) {
  Dialog dialog(QStringLiteral("Out"), QStringLiteral("Bilezik"), 1, stock_manager.get(), definitions.get(), host.get());
  // Typed over the initial 916.0000, so the check at the end can tell an untouched row from one
  // that was reset.
  type(dialog, 0, Dialog::MILYEM, QStringLiteral("0.916"));
  // With the table renamed, the lookup's query fails. The name is restored before the first
  // ASSERT, because a failing ASSERT leaves the test at once and would leave the table missing.
  db().execute_non_query(QStringLiteral("RENAME TABLE stock_items TO stock_items_away"));
  type(dialog, 0, Dialog::BARCODE, QStringLiteral("B1"));
  db().execute_non_query(QStringLiteral("RENAME TABLE stock_items_away TO stock_items"));
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Hata"));
  EXPECT_TRUE(prompts.calls()[0].text.startsWith(QStringLiteral("Veritabanı hatası: "))) << prompts.calls()[0].text.toStdString();
  EXPECT_EQ(cell(dialog, 0, Dialog::GROSS), QString());
  EXPECT_EQ(cell(dialog, 0, Dialog::MILYEM), QStringLiteral("0.916"));
  // The failure path must also release the table's signals, or the row would stop reacting to
  // further typing.
  EXPECT_FALSE(dialog.table->signalsBlocked());
}

TEST_F(GoldEntry, OutWithoutBarcodeSystemTakesPiecesFromStock) {
  set_barcode_system(false);
  for (int i = 0; i < 5; ++i) put_piece(QStringLiteral("P%1").arg(i), 10 + i);
  put_piece(QStringLiteral("X"), 3, QStringLiteral("Künye"));
  put_piece(QStringLiteral("Y"), 4, QStringLiteral("Künye"));
  // Builds the expected pieces in the order the stock manager returns them, keeping exact type
  // matches. The rows are compared by this order rather than by the order of insertion.
  std::vector<core::db::StockItem> listed;
  for (const core::db::StockItem& item : stock_manager->get_by_item_type(QStringLiteral("Bilezik")))
    if (item.item_type == QStringLiteral("Bilezik")) listed.push_back(item);
  ASSERT_EQ(listed.size(), 5u);

  Dialog dialog(QStringLiteral("Out"), QStringLiteral("Bilezik"), 3, stock_manager.get(), definitions.get(), host.get());
  for (int row = 0; row < 3; ++row) {
    const core::db::StockItem& piece = listed[static_cast<std::size_t>(row)];
    EXPECT_EQ(cell(dialog, row, Dialog::BARCODE), piece.unique_barcode);
    EXPECT_EQ(cell(dialog, row, Dialog::GROSS), QString::number(piece.quantity_gr, 'f', 2));
    EXPECT_EQ(cell(dialog, row, Dialog::HAS), QString::number(piece.quantity_gr * (0.916 / 0.995), 'f', 3));
    EXPECT_EQ(cell(dialog, row, Dialog::KARAT), QStringLiteral("22"));
    EXPECT_FALSE(editable(dialog, row, Dialog::GROSS));
    EXPECT_FALSE(editable(dialog, row, Dialog::KARAT));
    EXPECT_TRUE(editable(dialog, row, Dialog::MILYEM));
  }
  // The column is hidden, but its cells hold the codes of the pieces taken. That is how verify can
  // accept the rows and pass the codes on in the details.
  EXPECT_TRUE(dialog.table->isColumnHidden(Dialog::BARCODE));
  dialog.verify();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(dialog.get_details().size(), 3u);
  EXPECT_EQ(dialog.get_details()[2].barcode, listed[2].unique_barcode);

  // Two pieces for three rows: ordinary "Out" rows, and OK finds none of the drawn codes.
  Dialog short_of(QStringLiteral("Out"), QStringLiteral("Künye"), 3, stock_manager.get(), definitions.get(), host.get());
  for (int row = 0; row < 3; ++row) {
    // Too few pieces must not leave rows half built: every text column still needs its item, and
    // the two available pieces are not put into the first two rows.
    for (int column = 0; column <= Dialog::PRICE; ++column) EXPECT_NE(short_of.table->item(row, column), nullptr);
    EXPECT_EQ(cell(short_of, row, Dialog::GROSS), QString());
    EXPECT_EQ(cell(short_of, row, Dialog::MILYEM), QStringLiteral("1.000"));
  }
  short_of.verify();
  EXPECT_NE(short_of.result(), QDialog::Accepted);
  ASSERT_FALSE(prompts.calls().isEmpty());
  EXPECT_EQ(prompts.calls().last().text, QStringLiteral("Girdiginiz barkod bulunamadi veya bu urune ait degil!"));
  EXPECT_TRUE(short_of.get_details().empty());
}

TEST_F(GoldEntry, WindowParentAndLanguageFallbacks) {
  lang.insert(QStringLiteral("stock_exit_details_title"), QStringLiteral("{product} Çıkışı"));
  // The setting is switched off in the fixture's host so that both dialogs below can show they do
  // not read it: one parent offers nothing, the other reaches the host only through main_app.
  set_barcode_system(false);
  goldtest::Host window_less;  // offers nothing: barcode system on, no history
  Dialog bare(QStringLiteral("Out"), QStringLiteral("Bilezik"), 1, stock_manager.get(), nullptr, &window_less);
  EXPECT_TRUE(bare.use_barcode);
  EXPECT_EQ(bare.barcode_history_manager, nullptr);
  // Without definitions the milyem falls back to 1.000, although "Bilezik" otherwise starts at
  // 916.0000.
  EXPECT_EQ(cell(bare, 0, Dialog::MILYEM), QStringLiteral("1.000"));

  // A host without its own history reaches the window's through main_app.
  goldtest::Host child;
  child.attributes.main_app = host.get();
  Dialog through(QStringLiteral("Out"), QStringLiteral("Bilezik"), 1, stock_manager.get(), nullptr, &child);
  EXPECT_EQ(through.barcode_history_manager, history.get());
  // The title comes from the inserted language text, with {product} replaced by the type.
  EXPECT_EQ(through.windowTitle(), QStringLiteral("Bilezik Çıkışı"));
  EXPECT_TRUE(through.use_barcode) << "the setting is read from the parent only";
}

// Usable on the smallest screen; with RIDODA_SCREENSHOT_DIR set the filled dialog is saved there.
TEST_F(GoldEntry, FitsTheSmallestScreen) {
  put_piece(QStringLiteral("B1"), 12.345);
  put_piece(QStringLiteral("B2"), 8.1);
  Dialog dialog(QStringLiteral("Out"), QStringLiteral("Bilezik"), 3, stock_manager.get(), definitions.get(), host.get());
  dialog.passed_live_rate = 3000;
  type(dialog, 0, Dialog::BARCODE, QStringLiteral("B1"));
  type(dialog, 1, Dialog::BARCODE, QStringLiteral("B2"));
  // Gives the second row a milyem of its own, written with a comma, so the two filled rows differ.
  type(dialog, 1, Dialog::MILYEM, QStringLiteral("0,585"));
  dialog.show();
  // The minimum size hint is the smallest size the layout asks for. Above these limits the dialog
  // could not be shrunk to fit, whatever size it opens with.
  EXPECT_LE(dialog.minimumSizeHint().width(), 1024);
  EXPECT_LE(dialog.minimumSizeHint().height(), 740);
  // A fixed size keeps the saved picture independent of the size the dialog opened with.
  dialog.resize(760, 420);
  testsupport::save_screenshot(&dialog, QStringLiteral("gold_entry.png"));
}

}  // namespace
