// Choosing barcoded pieces for a sale or transfer, the plain stock pick list and the manual
// stock form.

#include "ui/gold_entry/barcode_sale_selection_dialog.h"
#include "ui/gold_entry/barcode_selection_dialog.h"
#include "ui/gold_entry/manual_stock_dialog.h"

#include "gold_entry_fixture.h"
#include "ui/widgets/number_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using stock::BarcodeSaleSelectionDialog;

// Seeds nine pieces, of which only S1 to S5 suit a sale of "Bilezik" from the "Merkez" depot.
class Selection : public goldtest::GoldDb {
 protected:
  void SetUp() override {
    GoldDb::SetUp();
    // The weights run from 2.5 to 12.5, so a piece can be told by its weight.
    for (int i = 1; i <= 5; ++i) put_piece(QStringLiteral("S%1").arg(i), 2.5 * i);
    // This piece and the three after it each miss one condition: another depot, no quantity left,
    // no barcode, another product.
    put_piece(QStringLiteral("VIT"), 9, QStringLiteral("Bilezik"), 1, QStringLiteral("Vitrin"));
    put_piece(QStringLiteral("ZERO"), 9, QStringLiteral("Bilezik"), 0);
    put_piece(QString(), 9);
    put_piece(QStringLiteral("KUN"), 9, QStringLiteral("Künye"));
  }
  std::unique_ptr<BarcodeSaleSelectionDialog> open(int required, const QString& product = QStringLiteral("Bilezik")) {
    return std::make_unique<BarcodeSaleSelectionDialog>(product, required, stock_manager.get(), QStringLiteral("Merkez"),
                                                        lang, definitions.get(), host.get());
  }
  // Column 0 holds a check box as a cell widget, not as an item. The row must exist, as the
  // pointer is used unchecked.
  static void tick(BarcodeSaleSelectionDialog& dialog, int row, bool on = true) {
    static_cast<QCheckBox*>(dialog.table->cellWidget(row, 0))->setChecked(on);
  }
  // Gives the codes in row order, read from the visible text, so an edited cell shows up here with
  // its new text.
  static QStringList listed(const BarcodeSaleSelectionDialog& dialog) {
    QStringList codes;
    for (int row = 0; row < dialog.table->rowCount(); ++row) codes << dialog.table->item(row, 1)->text();
    return codes;
  }
};

TEST_F(Selection, CandidatesTicksAndColours) {
  auto dialog = open(3);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Barkod Secimi: Bilezik"));
  QStringList codes = listed(*dialog);
  EXPECT_EQ(codes.size(), 5);
  // Sorted for the comparison only, as the test assumes no row order. That is also why the row of
  // S1 is looked up below.
  codes.sort();
  EXPECT_EQ(codes, (QStringList{"S1", "S2", "S3", "S4", "S5"}));
  EXPECT_EQ(dialog->lbl_status->text(), QStringLiteral("Secilen: 0"));
  const int row_of_s1 = listed(*dialog).indexOf(QStringLiteral("S1"));
  EXPECT_EQ(dialog->table->item(row_of_s1, 2)->text(), QStringLiteral("2.50"));
  EXPECT_FALSE(dialog->table->item(0, 1)->flags().testFlag(Qt::ItemIsEditable));

  tick(*dialog, 4);
  tick(*dialog, 0);
  // The required number appears only once something has been ticked; before that the label reads
  // "Secilen: 0".
  EXPECT_EQ(dialog->lbl_status->text(), QStringLiteral("Secilen: 2 / 3"));
  // Black stands for too few, green for exactly the required 3, and red for too many.
  EXPECT_EQ(dialog->lbl_status->styleSheet(), QStringLiteral("color: black;"));
  tick(*dialog, 2);
  EXPECT_EQ(dialog->lbl_status->styleSheet(), QStringLiteral("color: green; font-weight: bold;"));
  tick(*dialog, 3);
  EXPECT_EQ(dialog->lbl_status->text(), QStringLiteral("Secilen: 4 / 3"));
  EXPECT_EQ(dialog->lbl_status->styleSheet(), QStringLiteral("color: red; font-weight: bold;"));
  // With 4 ticked of 3 the check refuses, and the selection stays empty although boxes are ticked.
  dialog->verify_selection();
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Hata"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Tam olarak 3 adet secmelisiniz."));
  EXPECT_TRUE(dialog->get_selected_barcodes().isEmpty());

  tick(*dialog, 3, false);
  // Even an edited cell gives the stored code.
  dialog->table->item(2, 1)->setText(QStringLiteral("edited"));
  dialog->verify_selection();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  const QStringList order = listed(*dialog);
  // Codes come back in row order 0, 2, 4, although the rows were ticked as 4, 0, 2. Row 2 is read
  // from its user data because its visible text was changed.
  EXPECT_EQ(dialog->get_selected_barcodes(),
            (QStringList{order[0], dialog->table->item(2, 1)->data(Qt::UserRole).toString(), order[4]}));
}

TEST_F(Selection, WithoutBarcodeSystemPicksItself) {
  set_barcode_system(false);
  auto dialog = open(3);
  // Noted before exec, since the dialog is expected to take the first three rows without any help.
  QStringList expected = listed(*dialog).mid(0, 3);
  EXPECT_EQ(dialog->exec(), QDialog::Accepted);
  EXPECT_EQ(dialog->get_selected_barcodes(), expected);

  // Together with KUN this makes two pieces where three are required.
  put_piece(QStringLiteral("KUN2"), 4, QStringLiteral("Künye"));
  auto short_of = open(3, QStringLiteral("Künye"));
  // On a shortage the dialog stays open, so without this timer exec would not return.
  QTimer::singleShot(50, short_of.get(), &QDialog::reject);
  EXPECT_EQ(short_of->exec(), QDialog::Rejected);
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Yeterli stok bulunamadi."));
  // The two pieces it found are ticked, yet the rejected dialog hands out none of them.
  EXPECT_EQ(short_of->lbl_status->text(), QStringLiteral("Secilen: 2 / 3"));
  EXPECT_TRUE(short_of->get_selected_barcodes().isEmpty());

  // Nothing is required, so it accepts by itself and needs no timer.
  auto none = open(0);
  EXPECT_EQ(none->exec(), QDialog::Accepted);
  EXPECT_TRUE(none->get_selected_barcodes().isEmpty());
}

TEST_F(Selection, RequiredZeroAndCancel) {
  auto dialog = open(0);
  dialog->verify_selection();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  auto cancelled = open(1);
  // One tick meets the requirement of one, so the empty result below comes from the cancelling
  // alone.
  tick(*cancelled, 0);
  cancelled->reject();
  EXPECT_TRUE(cancelled->get_selected_barcodes().isEmpty());
}

TEST_F(Selection, PlainPickList) {
  std::vector<core::db::StockItem> items = stock_manager->get_all();
  stock::BarcodeSelectionDialog dialog(items);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ürün Seçimi"));
  // Without a current row there is no item to return.
  EXPECT_FALSE(dialog.get_selected_item());
  dialog.list->setCurrentRow(1);
  // Rows follow the order of the given vector, so row 1 stands for items[1].
  EXPECT_EQ(dialog.get_selected_item()->id, items[1].id);
  EXPECT_EQ(dialog.list->item(1)->text(),
            items[1].item_type + " - " + items[1].depot_name + " (" + (items[1].quantity > 0 ? "1.0" : "0.0") + ")");
}

// The texts typed into the two fields, and the numbers get_data must make of them.
struct FormCase {
  QString quantity;
  QString price;
  double want_quantity;
  double want_price;
};

TEST(ManualStockForm, NumbersAndWording) {
  // One unreadable field zeroes both numbers: "2" with "x" gives 0 and 0. A dot before three
  // digits is read as a decimal point in the quantity, so "2.500" is 2.5, but the price "38.000"
  // is refused. With a comma present the dot groups thousands: "1.234,5" is 1234.5.
  const FormCase cases[] = {{"12,5", "3", 12.5, 3.0},  {"3", "", 3.0, 0.0},   {"", "", 0.0, 0.0},
                            {"1.2.3", "7.5", 0.0, 0.0}, {"2", "x", 0.0, 0.0}, {" 4 ", "1,25", 4.0, 1.25},
                            {"2.500", "1.234,5", 2.5, 1234.5}, {"2", "38.000", 0.0, 0.0}};
  core::SafeLangDict lang;
  for (const FormCase& c : cases) {
    stock::ManualStockDialog dialog(QStringLiteral("In"), QStringLiteral("Product"), {"Bilezik"}, {"Merkez"}, lang);
    dialog.qty_entry->setText(c.quantity);
    dialog.price_entry->setText(c.price);
    const QVariantMap data = dialog.get_data();
    EXPECT_EQ(data.value("quantity").toDouble(), c.want_quantity) << c.quantity.toStdString();
    EXPECT_EQ(data.value("price").toDouble(), c.want_price) << c.price.toStdString();
    // The map returns its keys sorted, so this checks which keys exist, not the order they were
    // put in.
    EXPECT_EQ(data.keys(), (QStringList{"currency", "depot", "description", "price", "product", "quantity"}));
  }

  stock::ManualStockDialog in(QStringLiteral("In"), QStringLiteral("Product"), {"Bilezik", "Künye"},
                              {"Merkez", "Vitrin"}, lang);
  EXPECT_EQ(in.windowTitle(), QStringLiteral("Manuel Ürün Girişi (Ekleme)"));
  EXPECT_EQ(in.price_entry->placeholderText(), QStringLiteral("Unit Price"));
  EXPECT_EQ(in.currency_combo->currentText(), QStringLiteral("TRY"));
  // The product box is editable, and a name outside the given list is passed on as typed.
  in.product_combo->setEditText(QStringLiteral("Yeni Ürün"));
  in.desc_entry->setText(QStringLiteral(" sayım "));
  const QVariantMap data = in.get_data();
  EXPECT_EQ(data.value("product").toString(), QStringLiteral("Yeni Ürün"));
  EXPECT_EQ(data.value("depot").toString(), QStringLiteral("Merkez"));
  // The description keeps its outer spaces, unlike the quantity " 4 " above, which is read as 4.
  EXPECT_EQ(data.value("description").toString(), QStringLiteral(" sayım "));
  EXPECT_EQ(ui::field_places(in.qty_entry), 3);
  EXPECT_EQ(ui::field_places(in.price_entry), 2);
  QTest::keyClick(in.desc_entry, Qt::Key_Return);
  EXPECT_EQ(in.result(), QDialog::Accepted);

  // The captions are collected from the child widgets, in no particular order, hence the contains
  // checks below.
  auto labels = [](const stock::ManualStockDialog& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    return texts;
  };
  // Both types must lead to the same scrap wording, including grams as the unit of the quantity.
  for (const QString& type : {QStringLiteral("Scrap"), QStringLiteral("Ziynet")}) {
    stock::ManualStockDialog out(QStringLiteral("Out"), type, {"Hurda 22"}, {"Merkez"}, lang);
    EXPECT_EQ(out.windowTitle(), QStringLiteral("Manuel Hurda Çıkışı (Düşme)")) << type.toStdString();
    const QStringList texts = labels(out);
    for (const char* expected : {"Hurda Seçimi:", "Miktar (gr):", "Çıkış Değeri (Opsiyonel):", "İşlem Deposu:", "Açıklama:"})
      EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
  }
}

}  // namespace
