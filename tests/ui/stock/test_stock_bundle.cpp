// The stock bundle of each stock type built on a signed-in window: its pages and their widgets,
// the transfer page over a real server, the text report against a golden file, and the depot
// content export read back from the written files.

#include "support/fixed_clock.h"
#include "support/report_files.h"
#include "support/screenshot.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "tests/ui/depots/depots_fixture.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/depots/depot_export.h"
#include "ui/depots/depots_screen.h"
#include "ui/depots/depots_widgets.h"
#include "ui/gold_batch/modal_driver.h"
#include "ui/gold_entry/barcode_sale_selection_dialog.h"
#include "ui/stock/stock_bundle_screen.h"
#include "ui/window/ui_builder.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QMainWindow>
#include <QTableWidget>
#include <QGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QValidator>
#include <gtest/gtest.h>

namespace {

using testsupport::PromptCall;

// Fixture for the bundle tests: build() makes a bundle on the open window, and the helpers below
// find its widgets through the window's registry, by stock type and then by key, so a test also
// proves that the page registered them.
class StockBundle : public depotstest::DepotsPageTest {
 protected:
  // The texts are written before open(), so the window starts with them in place. A failed ASSERT
  // here stops the test before its body runs.
  void SetUp() override {
    DepotsPageTest::SetUp();
    // "quantity" reads "Miktar"; every other key of the bundle shows as itself.
    write_language({{"quantity", "Miktar"},
                    {"missing_info", "Eksik Bilgi"},
                    {"depots_must_be_different", "Depolar farklı olmalı."},
                    {"info", "Bilgi"},
                    {"pdf_no_data", "Veri yok."},
                    {"no_depot_selected", "Depo seçin."},
                    {"product_type", "Ürün Türü"},
                    {"product_name_type", "Ürün Adı"},
                    {"total_value", "Toplam Değer"}});
    open();
    ASSERT_TRUE(folder.isValid());
  }

  // Hands the new bundle to `bundles`, which owns it from then on, so a test may use the returned
  // pointer but must not delete it. A result that is no QTabWidget comes back as null.
  QTabWidget* build(const QString& type) {
    auto* bundle = qobject_cast<QTabWidget*>(testsupport::part<StockBundleScreen>(*win).create_generic_stock_tab(
        testsupport::part<InterfaceBuilder>(*win), type));
    bundles.emplace_back(bundle);
    return bundle;
  }
  // The transfer form keeps its widgets in a map nested inside the type's own entry. A missing
  // entry gives an empty map, not an error, so the lookup in part() is where it shows.
  QVariantMap transfer(const QString& type) const {
    return testsupport::stock_widgets(*win).value(type).value("transfer").toMap();
  }
  template <class W>
  W* part(const QString& type, const char* key) const {
    return AppServices::registry_widget<W>(transfer(type), key);
  }
  QTextEdit* report(const QString& type) const {
    return AppServices::registry_widget<QTextEdit>(testsupport::stock_widgets(*win).value(type), "report_display");
  }
  // A missing file gives a marker text instead of an empty string, so the comparison fails with a
  // message that names the reason.
  static QString golden(const QString& name) {
    QFile file(QStringLiteral(RIDODA_SOURCE_DIR "/tests/ui/stock/golden/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<no golden file>");
  }
  // Counts the transfer rows of all stock types together; a test that moves several types has to
  // compare it with a running total.
  qint64 logs() { return count("stock_movements WHERE operation_type = 'Transfer'"); }

  QTemporaryDir folder;
  std::vector<std::unique_ptr<QTabWidget>> bundles;
  // The bundles go before the base teardown. Left to the destructor of the fixture, they would be
  // deleted only after that teardown had run.
  void TearDown() override {
    bundles.clear();
    DepotsPageTest::TearDown();
  }
};

TEST_F(StockBundle, EachTypeBuildsItsSixPagesAndTransferForm) {
  // One row per stock type, holding what differs between them: the title of the second tab, the
  // label of the quantity field and the texts its validator must let through.
  struct Case {
    QString type;
    QString definitions_title;
    QString quantity_label;
    QStringList accepted;
  } cases[] = {
      // Every key is kept as typed and judged on reading: a fraction of a piece is refused then,
      // never joined up, and ",5" stays ",5", never 5.
      {"Product", "add_product_definition", "Adet:", {"", "12", "1,5", "2,125", "-1", "2a", ",5"}},
      {"Ziynet", "Ziynet Definitions", "Adet:", {"", "3", "1,5", "-1", "1a"}},
      {"Scrap", "scrap_definition", "Miktar:", {"", "2,125", "2.5", "7", "2,1255", "1.234,5", "-1", "2a", ",5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type.toStdString());
    QTabWidget* bundle = build(c.type);
    // Fatal on purpose: the code below reaches for page 4 by its index.
    ASSERT_EQ(bundle->count(), 6);
    QStringList titles;
    for (int i = 0; i < bundle->count(); ++i) titles << bundle->tabText(i);
    // Keys without a text in SetUp show as themselves, which is why most titles read as keys. The
    // order matters too, since the tests address pages by position: 4 is the transfer page and 5
    // the report.
    EXPECT_EQ(titles, (QStringList{"stock_status", c.definitions_title, "sales_pos_tab", "purchase_pos_tab",
                                   "depot_transfer_tab", "stock_value_report"}));
    EXPECT_EQ(AppServices::registry_widget<QTabWidget>(testsupport::stock_widgets(*win).value(c.type), "tab_widget"),
              bundle);

    QLineEdit* qty = part<QLineEdit>(c.type, "quantity_entry");
    ASSERT_TRUE(qty && qty->validator());
    for (const QString& text : c.accepted) {
      // validate() takes its text and cursor position by non-const reference and may change them,
      // so each round works on a copy.
      QString t = text;
      int pos = 0;
      // Acceptable is asked for, not Intermediate: "-1" and "2a" must pass as finished input, so
      // that the transfer handler gets to see them and can refuse them with a message.
      EXPECT_EQ(qty->validator()->validate(t, pos), QValidator::Acceptable) << text.toStdString();
    }
    auto* form = qobject_cast<QFormLayout*>(bundle->widget(4)->findChild<QGroupBox*>()->layout());
    ASSERT_TRUE(form);
    // labelForField() finds the label through the row of the field, so this also proves that the
    // quantity field sits in this form and not elsewhere on the page.
    auto* label = qobject_cast<QLabel*>(form->labelForField(qty));
    ASSERT_TRUE(label);
    // Pieces are counted under "Adet:", while scrap shows "Miktar:", the text written for the key
    // "quantity" with a colon added.
    EXPECT_EQ(label->text(), c.quantity_label);
    EXPECT_EQ(qobject_cast<QLabel*>(form->labelForField(part<QComboBox>(c.type, "source_combo")))->text(),
              "source_depot:");
    EXPECT_TRUE(report(c.type)->toPlainText().isEmpty());
    EXPECT_TRUE(report(c.type)->isReadOnly());
    // family() returns the name that was asked for, so this holds on a machine without that font.
    // The style hint is what steers the fallback to a fixed-width font there, and the report needs
    // one for its columns to line up.
    EXPECT_EQ(report(c.type)->font().family(), "Consolas");
    EXPECT_EQ(report(c.type)->font().styleHint(), QFont::Monospace);
  }
}

TEST_F(StockBundle, ProductListFollowsTheSourceDepot) {
  add_depot("Şube");
  add_stock("Scrap", "Hurda 22", 5, 100, "Merkez");
  add_stock("Scrap", "Hurda 14", 0, 100, "Merkez");  // emptied: not offered
  add_stock("Scrap", "Hurda 18", 2, 100, "Şube");
  build("Scrap");
  QComboBox* source = part<QComboBox>("Scrap", "source_combo");
  QComboBox* product = part<QComboBox>("Scrap", "product_combo");
  // Empty until the depots refresh runs; the product list stays empty while no source is shown.
  EXPECT_EQ(source->count(), 0);
  EXPECT_EQ(product->count(), 0);

  // Fills the depot lists of the built pages. The first depot, "Merkez", becomes the shown source,
  // and that in turn fills the product list.
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  EXPECT_EQ(items(source), (QStringList{"Merkez", "Şube"}));
  EXPECT_EQ(items(part<QComboBox>("Scrap", "dest_combo")), (QStringList{"Merkez", "Şube"}));
  // Of the two scrap items in "Merkez" only the one with 5 left is listed; "Hurda 18" belongs to
  // the other depot.
  EXPECT_EQ(items(product), (QStringList{"Hurda 22"}));
  // No refresh call follows: the change of the source alone has to reload the products.
  source->setCurrentText("Şube");
  EXPECT_EQ(items(product), (QStringList{"Hurda 18"}));

  // A depot added later reaches the built page; the shown source stays chosen.
  add_depot("Atölye");
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  // "Atölye" sorts to the front and pushes "Şube" from index 1 to index 2. The selection therefore
  // has to be restored by name; restoring the index would show "Merkez".
  EXPECT_EQ(items(source), (QStringList{"Atölye", "Merkez", "Şube"}));
  EXPECT_EQ(source->currentText(), "Şube");
  EXPECT_EQ(items(product), (QStringList{"Hurda 18"}));
}

TEST_F(StockBundle, TransferRefusalsAndBulkMove) {
  add_depot("Şube");
  add_stock("Ziynet", "Çeyrek", 4, 100, "Merkez");
  add_stock("Scrap", "Hurda 22", 5, 100, "Merkez");
  build("Ziynet");
  build("Scrap");
  testsupport::part<WindowRequests>(*win).update_depot_displays();

  // The cases share one stock and run in order. The refusals leave the 4 coins untouched, so
  // asking for 5 fails against 4 and the later move of 3 still finds enough.
  struct Case {
    QString type, target, product, qty;
    QString title, text;  // the box; empty title: the move went through
  } cases[] = {
      {"Ziynet", "Şube", "Çeyrek", "", "Uyarı", "Eksik Bilgi"},
      {"Ziynet", "Merkez", "Çeyrek", "1", "Uyarı", "Depolar farklı olmalı."},
      {"Ziynet", "Şube", "Çeyrek", "1,5", "Hata", "'Adet' alanı küsurat almaz: \"1,5\". Tam sayı yazınız, örneğin 2500."},
      {"Ziynet", "Şube", "Çeyrek", ",5", "Hata", "'Adet' alanı küsurat almaz: \",5\". Tam sayı yazınız, örneğin 2500."},
      {"Ziynet", "Şube", "Çeyrek", "0", "Hata", "Geçersiz miktar."},
      {"Ziynet", "Şube", "Çeyrek", "5", "Yetersiz Stok", "Yetersiz stok! İstenen: 5.0, Mevcut: 4.0"},
      {"Ziynet", "Şube", "Çeyrek", "3", "", ""},
      {"Scrap", "Şube", "Hurda 22", "2,5", "", ""},
  };
  // Moves that went through so far; the movement log must match it after every case, so a refusal
  // that still wrote a row is noticed at once.
  qint64 moves = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE((c.type + " " + c.qty).toStdString());
    // Clears the earlier texts, so that a success message seen below can only come from this case.
    testsupport::shown_texts(*win).clear();
    const qsizetype calls = prompts->calls().size();
    // The source is set before the product, because the product list is rebuilt from the source
    // depot and holds only what that depot has.
    part<QComboBox>(c.type, "source_combo")->setCurrentText("Merkez");
    part<QComboBox>(c.type, "dest_combo")->setCurrentText(c.target);
    part<QComboBox>(c.type, "product_combo")->setCurrentText(c.product);
    // setText passes by the validator, as a pasted text would not: the handler checks again.
    part<QLineEdit>(c.type, "quantity_entry")->setText(c.qty);
    testsupport::part<DepotsScreen>(*win)._execute_stock_transfer(c.type);
    if (c.title.isEmpty()) {
      // A successful move reports through the status line alone and opens no box.
      EXPECT_EQ(prompts->calls().size(), calls);
      EXPECT_EQ(status(), "Transfer Başarılı.");
      EXPECT_TRUE(part<QLineEdit>(c.type, "quantity_entry")->text().isEmpty());
      ++moves;
    } else {
      const PromptCall* box = last_box();
      ASSERT_TRUE(box);
      // Without this check the box of the previous case could pass for the one expected here.
      ASSERT_GT(prompts->calls().size(), calls);
      EXPECT_EQ(box->title, c.title);
      EXPECT_EQ(box->text, c.text);
      // A refused quantity stays in the field so the user can correct it, while a successful move
      // empties the field.
      EXPECT_EQ(part<QLineEdit>(c.type, "quantity_entry")->text(), c.qty);
    }
    EXPECT_EQ(logs(), moves);
  }
  // The 3 coins arrive in the target depot as one row of quantity 3, not as three rows.
  EXPECT_EQ(count("stock_items WHERE depot_id = %s AND stock_type = 'Ziynet' AND quantity = 3", {depot_id("Şube")}),
            1);
  // The decimal comma typed as "2,5" has to reach the log as 2.5, with both depots recorded by
  // name.
  EXPECT_EQ(count("stock_movements WHERE item_type = 'Scrap' AND source = 'Merkez' AND destination = 'Şube' "
                  "AND quantity = 2.5"),
            1);
}

// Gold pieces are rows of their own with a barcode, so a quantity alone does not say which ones
// move; the user picks them in a dialog.
TEST_F(StockBundle, GoldMovesThePickedPieces) {
  add_depot("Şube");
  // Three rows with the same name, one piece and 5 grams each, told apart only by their barcodes.
  for (const char* code : {"G1", "G2", "G3"}) add_stock("Product", "Bilezik", 1, 100, "Merkez", code, 5);
  build("Product");
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  part<QComboBox>("Product", "dest_combo")->setCurrentText("Şube");
  part<QComboBox>("Product", "product_combo")->setCurrentText("Bilezik");

  // 4 pieces are asked for and 3 exist. The refusal has to come before the picker opens, since no
  // driver is waiting for a dialog yet.
  part<QLineEdit>("Product", "quantity_entry")->setText("4");
  testsupport::part<DepotsScreen>(*win)._execute_stock_transfer("Product");
  EXPECT_EQ(last_box()->title, "Yetersiz Stok");

  batchtest::ModalDriver driver;
  // Set up before the transfer is started, because the modal dialog holds up that call until
  // something answers it.
  driver.expect<stock::BarcodeSaleSelectionDialog>([](stock::BarcodeSaleSelectionDialog* picker) {
    // Ticks the rows whose barcode in column 1 is not "G2", which leaves G1 and G3: exactly the 2
    // pieces typed into the quantity field below.
    for (int r = 0; r < picker->table->rowCount(); ++r)
      if (picker->table->item(r, 1)->text() != "G2")
        static_cast<QCheckBox*>(picker->table->cellWidget(r, 0))->setChecked(true);
    picker->verify_selection();
  });
  part<QLineEdit>("Product", "quantity_entry")->setText("2");
  testsupport::part<DepotsScreen>(*win)._execute_stock_transfer("Product");
  EXPECT_EQ(status(), "Transfer Başarılı.");
  // Checks the barcodes and not just a count: moving any two pieces would give the right quantity
  // but the wrong stock.
  EXPECT_EQ(count("stock_items WHERE depot_id = %s AND unique_barcode IN ('G1', 'G3')", {depot_id("Şube")}), 2);
  EXPECT_EQ(count("stock_items WHERE depot_id = %s AND unique_barcode = 'G2'", {depot_id("Merkez")}), 1);
  // One transfer of two pieces writes one log row, and the refused attempt before it wrote none.
  EXPECT_EQ(logs(), 1);
  // The page's product list follows the move.
  EXPECT_EQ(items(part<QComboBox>("Product", "product_combo")), QStringList{"Bilezik"});
}

TEST_F(StockBundle, ReportTextMatchesTheGoldenFile) {
  add_depot("Şube");
  // Nine rows that give six report lines: "Bilezik 22 Ayar" is summed over its two depots, and the
  // items with quantity 0 and -1 are left out.
  struct Row {
    QString item;
    double qty, grams, price;
    QString depot;
  } rows[] = {
      {"Bilezik 22 Ayar", 2, 0, 1500, "Merkez"},
      {"Bilezik 22 Ayar", 1, 0, 1500, "Şube"},
      {"Gram Altın", 1, 10.5, 2000, "Merkez"},  // weighed: valued by its grams
      {"Burma Bilezik 22 Ayar Özel Seri", 1, 0, 1234.5, "Merkez"},
      {"Zincir", 3, 0, 1234.567, "Merkez"},
      {"Çeyrek Künye", 1, 0, 800, "Merkez"},
      {"Şahmeran Kolye", 2, 0, 950.25, "Merkez"},
      {"Yüzük", 0, 0, 500, "Merkez"},
      {"Küpe", -1, 0, 300, "Merkez"},
  };
  // The price comes before the depot and the grams come last, after an empty barcode. "Gram Altın"
  // is worth 10.5 x 2000 = 21,000, not 1 x 2000.
  for (const Row& r : rows) add_stock("Product", r.item, r.qty, r.price, r.depot, QString(), r.grams);
  add_stock("Scrap", "Hurda 22", 1000000, 2, "Merkez");

  build("Product");
  build("Scrap");
  testsupport::part<StockBundleScreen>(*win)._generate_stock_report_text("Product");
  testsupport::part<StockBundleScreen>(*win)._generate_stock_report_text("Product");  // replaced, not appended
  const QString text = report("Product")->toPlainText();
  EXPECT_EQ(text, golden("stock_report_product.txt"));
  const QStringList lines = text.split('\n');
  // Header, rule, six items, rule and total make 10 lines.
  ASSERT_EQ(lines.size(), 10);
  // QString counts characters and not UTF-8 bytes, so Turkish letters do not shift the widths.
  // Index 1 and 8 are the rules with 84 characters, index 9 is the total with 87, and the header
  // and item lines have 88.
  for (int i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].size(), (i == 1 || i == 8) ? 84 : (i == 9 ? 87 : 88)) << i;
  EXPECT_EQ(status(), "Product stock report generated.");

  // A number wider than its column widens it instead of being cut.
  testsupport::part<StockBundleScreen>(*win)._generate_stock_report_text("Scrap");
  // The quantity column is 12 wide and "1,000,000.000" needs 13, so this line grows by one
  // character and its later columns shift. The value is 1,000,000 x 2.
  EXPECT_TRUE(report("Scrap")->toPlainText().contains(
      "Hurda 22                  | 1,000,000.000 |                    2 |              2,000,000\n"))
      << report("Scrap")->toPlainText().toStdString();

  // Nothing in stock: header, both rules and a zero total.
  build("Ziynet");
  testsupport::part<StockBundleScreen>(*win)._generate_stock_report_text("Ziynet");
  EXPECT_EQ(status(), "Ziynet stock report generated.");
  const QStringList empty = report("Ziynet")->toPlainText().split('\n');
  ASSERT_EQ(empty.size(), 4);
  // The header does not depend on the stock type, so the one from the product report serves for
  // comparison.
  EXPECT_EQ(empty[0], lines[0]);
  EXPECT_EQ(empty[1], QString(84, '-'));
  EXPECT_EQ(empty[2], QString(84, '='));
  // The total line is 42 spaces, a label of 19, a number right-aligned in 22 and " TRY" with 4,
  // which gives the 87 characters checked above.
  EXPECT_EQ(empty[3], QString(42, ' ') + "TOTAL STOCK VALUE: " + QString(21, ' ') + "0 TRY");
}

TEST_F(StockBundle, ReportPageScreenshot) {
  add_stock("Product", "Bilezik 22 Ayar", 2, 1500, "Merkez");
  add_stock("Product", "Gram Altın", 1, 2000, "Merkez", QString(), 10.5);
  add_stock("Product", "Çeyrek Künye", 1, 800, "Merkez");
  QTabWidget* bundle = build("Product");
  bundle->setCurrentIndex(5);
  bundle->resize(1024, 600);
  bundle->show();
  auto* button = bundle->widget(5)->findChild<QPushButton*>();
  ASSERT_TRUE(button);
  // Goes through the real button, which proves its connection. The second click must replace the
  // text, so the total line appears once below.
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(report("Product")->toPlainText().count("TOTAL STOCK VALUE:"), 1);
  testsupport::save_screenshot(bundle, QStringLiteral("stock-report.png"));
}

TEST_F(StockBundle, DepotExportWritesBothReports) {
  // Fixes the time that ends up in the proposed file name as 20250305 and in the report as
  // "05.03.2025 09:07".
  testsupport::FixedClock clock{QDateTime(QDate(2025, 3, 5), QTime(9, 7))};
  add_depot("Ana Depo");
  add_depot("Boş");
  add_depot("Arka/Oda\\2");
  const QString depot = "Ana Depo";
  add_stock("Product", "Zincir", 2, 1000, depot);
  add_stock("Scrap", "Bilezik", 1.25, 400, depot);
  add_stock("Product", "Bilezik", 1, 500, depot, "B-1", 10);  // weighed: 10 g x 500
  add_stock("Product", "Yüzük", 0, 700, depot);                 // quantity 0 stays in
  add_stock("Ziynet", "Çeyrek", 3, 100, depot);                 // coins stay out
  add_stock("Product", "Zincir", 9, 1000, "Merkez");            // another depot
  add_stock("Scrap", "Hurda", 1, 1, "Arka/Oda\\2");
  // Brings the three new depots into the selector; the findText() calls below depend on it.
  testsupport::part<WindowRequests>(*win).update_depot_displays();

  // No depot, then an empty depot.
  selector()->setCurrentIndex(-1);
  depots::_export_depot_content(testsupport::part<AppServices>(*win), testsupport::part<DepotsWidgets>(*win), "pdf");
  ASSERT_TRUE(last_box());
  EXPECT_EQ(last_box()->text, "Depo seçin.");
  selector()->setCurrentIndex(selector()->findText("Boş"));
  depots::_export_depot_content(testsupport::part<AppServices>(*win), testsupport::part<DepotsWidgets>(*win), "pdf");
  EXPECT_EQ(last_box()->title, "Bilgi");
  EXPECT_EQ(last_box()->text, "Veri yok.");

  selector()->setCurrentIndex(selector()->findText(depot));
  // Sorted by item name, with gold and scrap of the same name on separate lines. The values are 10
  // x 500, 1.25 x 400, 0 x 700 and 2 x 1000, which add up to the 7,500 expected in both files.
  const QList<QStringList> expected_rows = {
      {"Altın", "Bilezik", "1.000", "5,000 TRY"},
      {"Hurda", "Bilezik", "1.250", "500 TRY"},
      {"Altın", "Yüzük", "0.000", "0 TRY"},
      {"Altın", "Zincir", "2.000", "2,000 TRY"},
  };
  struct Case {
    QString kind, caption, proposed, filter, file;
  } cases[] = {
      {"pdf", "PDF Kaydet", "Depo_Ana_Depo_20250305.pdf", "PDF Files (*.pdf)", "depo.pdf"},
      {"excel", "Excel Kaydet", "Depo_Ana_Depo_20250305.xlsx", "Excel Files (*.xlsx)", "depo.xlsx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.toStdString());
    const QString path = folder.filePath(c.file);
    // The path is queued before the export starts, because the save dialog asks for it in the
    // middle of that call.
    prompts->answer(path);
    depots::_export_depot_content(testsupport::part<AppServices>(*win), testsupport::part<DepotsWidgets>(*win), c.kind);
    // Ends on the latest save dialog, passing over other prompts the export may raise around it.
    // In the second round this is the Excel dialog, not the PDF one from before.
    const PromptCall* save = nullptr;
    for (const PromptCall& call : prompts->calls())
      if (call.kind == PromptCall::Kind::SaveFile) save = &call;
    ASSERT_TRUE(save);
    EXPECT_EQ(save->title, c.caption);
    // The space in "Ana Depo" becomes an underscore in the proposed name, while the report title
    // keeps it.
    EXPECT_EQ(save->proposed, c.proposed);
    EXPECT_EQ(save->filter, c.filter);
    EXPECT_EQ(save->parent, &testsupport::part<QMainWindow>(*win));
    ASSERT_TRUE(QFile::exists(path));
  }

  const QString pdf = testsupport::pdf_text(folder.filePath("depo.pdf"));
  EXPECT_TRUE(pdf.contains("Depo Stok Raporu - Ana Depo")) << pdf.toStdString();
  // Each search starts after the previous hit, so the cells have to appear in row order; "Bilezik"
  // occurs twice and must be found twice. A missing cell leaves the position alone, so that one
  // gap does not fail all that follow.
  qsizetype at = 0;
  for (const QStringList& row : expected_rows)
    for (const QString& cell : row) {
      const qsizetype found = pdf.indexOf(cell, at);
      EXPECT_GE(found, 0) << cell.toStdString();
      if (found >= 0) at = found + cell.size();
    }
  for (const char* line : {"Depo Adı", "05.03.2025 09:07", "Toplam Kalem Sayısı", "TOPLAM DEĞER", "7,500 TRY"})
    EXPECT_TRUE(pdf.contains(QString::fromUtf8(line))) << line;
  // The coin in the same depot must not show up: the export covers gold and scrap only.
  EXPECT_FALSE(pdf.contains("Çeyrek"));

  const QString xlsx = folder.filePath("depo.xlsx");
  QList<QStringList> expected = {{"Ürün Türü", "Ürün Adı", "Miktar", "Toplam Değer"}};
  expected += expected_rows;
  // A blank row separates the items from the summary. Each expected row is padded to four cells
  // because the reader is asked for four columns.
  expected += QStringList{"", "", "", ""};
  expected += QStringList{"Depo Adı", depot, "", ""};
  expected += QStringList{"Rapor Tarihi", "05.03.2025 09:07", "", ""};
  // The count is of stock rows and includes the one with quantity 0.
  expected += QStringList{"Toplam Kalem Sayısı", "4", "", ""};
  expected += QStringList{"TOPLAM DEĞER", "7,500 TRY", "", ""};
  // 10 rows: the header, four items, the blank row and four summary lines.
  EXPECT_EQ(testsupport::xlsx_rows(xlsx, 10, 4), expected);
  // The sheet carries the report title. At 27 characters it stays within the 31 that Excel allows
  // for a sheet name.
  EXPECT_TRUE(testsupport::xlsx_part(xlsx, "xl/workbook.xml").contains("name=\"Depo Stok Raporu - Ana Depo\""))
      << testsupport::xlsx_part(xlsx, "xl/workbook.xml").toStdString();

  // Slashes in a depot name never point the dialog into another folder; cancelling writes nothing.
  selector()->setCurrentIndex(selector()->findText("Arka/Oda\\2"));
  // An invalid QVariant stands for a cancelled dialog.
  prompts->answer(QVariant());
  depots::_export_depot_content(testsupport::part<AppServices>(*win), testsupport::part<DepotsWidgets>(*win), "pdf");
  // The save dialog is the last prompt, so a cancelled export shows neither a success nor an error
  // box after it.
  ASSERT_EQ(prompts->calls().last().kind, PromptCall::Kind::SaveFile);
  // Both kinds of slash are replaced by underscores, so the proposal is a plain file name.
  EXPECT_EQ(prompts->calls().last().proposed, "Depo_Arka_Oda_2_20250305.pdf");
  // Still just the PDF and the Excel file from the two cases above.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

}  // namespace
