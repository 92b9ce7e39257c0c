// The label of a selected gold definition written through the window and read back: its texts and
// their places, the fitted symbol decoded from a rendering, the built code under a fixed clock,
// the refusals and the cancelled save; and the barcode list opener.

#include "core/records/settings_manager.h"
#include "label_files.h"
#include "modules/labels/code128.h"
#include "modules/labels/product_label.h"
#include "modules/stock/product_definition_manager.h"
#include "support/fixed_clock.h"
#include "support/recording_opener.h"
#include "support/window_parts.h"
#include "tests/ui/depots/depots_fixture.h"
#include "ui/barcodes/barcode_query_dialog.h"
#include "ui/barcodes/stock_barcode_list_dialog.h"
#include "ui/context/app_services.h"
#include "ui/definitions/definitions_screen.h"
#include "ui/gold_batch/modal_driver.h"
#include "ui/barcodes/barcode_tools.h"
#include "ui/labels/labels_screen.h"

#include <QListWidget>
#include <QMainWindow>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::PromptCall;

// Drives the real window action while the save dialog is answered from a script, the viewer is
// replaced by a recorder and the time stands still, so that file names, built codes and opened
// files can be compared exactly.
class ProductLabelTest : public depotstest::DepotsPageTest {
 protected:
  void SetUp() override {
    DepotsPageTest::SetUp();
    // Language texts and font folder are set before open(), so the window starts with them in
    // place.
    write_language({{"no_selection", "Lütfen bir {item_type} seçin."}, {"product", "Ürün"}, {"info", "Bilgi"}});
    core::set_system_font_folder(QStringLiteral("/usr/share/fonts/truetype/dejavu"));
    open();
    ASSERT_TRUE(folder.isValid());
  }

  // Goes straight to the product manager, so the definitions table need not show the row until
  // select() refreshes it. An empty barcode makes the label build its own code when printed.
  QString define(const QString& name, const QString& barcode, const QString& karat, double price, double grams) {
    core::db::ProductDefinition d{.product_name = name};
    d.barcode = barcode;
    d.karat_purity = karat;
    d.default_sale_price = price;
    d.sale_currency = QStringLiteral("TRY");
    d.default_weight_gr = grams;
    testsupport::part<AppServices>(*win).product_manager->add_item(d);
    return d.id;
  }
  // Looked up through the widget registry on each call, so no table pointer is kept in the
  // fixture.
  QTableWidget* table() const {
    const QVariantMap form = testsupport::stock_widgets(*win).value("Product").value("def_form").toMap();
    return AppServices::registry_widget<QTableWidget>(form, "table");
  }
  // Refreshes the list, then waits until a row carries the id in the user data of column 0.
  // Printing works on the selected row, so this has to come before print().
  void select(const QString& id) {
    testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Product");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Column 0 may have no item yet while the list is being filled, hence the null test
          // inside the wait.
          for (int r = 0; r < table()->rowCount(); ++r)
            if (table()->item(r, 0) && table()->item(r, 0)->data(Qt::UserRole).toString() == id) return true;
          return false;
        },
        60000));
    // Drops the earlier selection so that the wanted row is the one left selected.
    table()->clearSelection();
    for (int r = 0; r < table()->rowCount(); ++r)
      if (table()->item(r, 0)->data(Qt::UserRole).toString() == id) table()->selectRow(r);
  }
  // Prints the selected definition's label into `file`; the path written, empty when none was.
  QString print(const QString& file) {
    const QString path = folder.filePath(file);
    // The answer is queued first because the save prompt comes up inside the print call below.
    prompts->answer(path);
    testsupport::part<LabelsScreen>(*win)._print_selected_barcode_label("Product");
    // Success is judged by the file's existence, so each print in a test needs a name not used
    // before.
    return QFile::exists(path) ? path : QString();
  }
  // Searches from the newest call backwards and skips other prompt kinds, so a message box after
  // the save does not hide it. The pointer refers to the recorded call; fetch it again after
  // another prompt.
  const PromptCall* last_save() const {
    for (auto it = prompts->calls().rbegin(); it != prompts->calls().rend(); ++it)
      if (it->kind == PromptCall::Kind::SaveFile) return &*it;
    return nullptr;
  }

  QTemporaryDir folder;
  // Built codes use the minutes and seconds, so 14:07:45 ends a code in 0745.
  testsupport::FixedClock clock{QDateTime(QDate(2026, 1, 15), QTime(14, 7, 45))};
  testsupport::RecordingOpener opener;
};

TEST_F(ProductLabelTest, LabelTextsAndPlaces) {
  // The label shows this name as Isik Kuyumculuk, with ı and ş replaced.
  testsupport::part<AppServices>(*win).settings_manager->set_setting("shop_name", "Işık Kuyumculuk");
  const QString id = define("Burma Bilezik 22 Ayar Özel", "BRM-0042", "22 Ayar Gümüş Ğ", 1234.5, 12.5);
  select(id);
  const QString file = print("burma.pdf");
  ASSERT_FALSE(file.isEmpty());
  const PromptCall* save = last_save();
  ASSERT_TRUE(save);
  EXPECT_EQ(save->title, "Etiketi Kaydet");
  // The file name keeps the full product name and its Turkish letters, with spaces turned into
  // underscores; the cut and the letter replacement concern the printed text.
  EXPECT_EQ(save->proposed, "etiket_Burma_Bilezik_22_Ayar_Özel_BRM-0042.pdf");
  EXPECT_EQ(save->filter, "PDF Files (*.pdf)");
  EXPECT_EQ(opener.opened, QStringList{file});

  EXPECT_EQ(labeltest::pdfinfo_pages(file), 1);
  const QString text = testsupport::pdf_text(file);
  // The name keeps its first 16 characters and gains two dots. In the karat text ş and Ğ are
  // replaced while ü stays.
  for (const char* expected : {"Isik Kuyumculuk", "Burma Bilezik 22..", "22 Ayar Gümüs G", "1,234.50", "12.50 gr",
                               "BRM-0042"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // The price is printed without its currency, although the definition is priced in TRY.
  EXPECT_FALSE(text.contains("TRY"));
  // This word lies beyond the 16 characters kept, so finding it would mean the name was not cut.
  EXPECT_FALSE(text.contains("Özel"));

  // Places, in millimetres from the page's top-left corner: the label's top edge is 10 mm down and
  // its left edge 146 mm in.
  struct Place {
    QString word;
    double x;  // left edge, or right edge when `right`
    bool right;
    double baseline_from_top;
  } places[] = {
      {"Burma", 149, false, 19.5},
      {"22", 149, false, 23},
      {"1,234.50", 201, true, 19.5},
      {"gr", 201, true, 23},
  };
  // The label spans 146 to 204 mm and its texts keep 3 mm from either side: 149 on the left, 201
  // on the right. The word "22" belongs to the karat line, as the name line ends in "22..".
  for (const Place& p : places) {
    SCOPED_TRACE(p.word.toStdString());
    const testsupport::PdfWord w = testsupport::pdf_word(file, 1, p.word);
    ASSERT_FALSE(w.text.isEmpty());
    // Right-aligned words are measured by their right edge, since their left edge moves with the
    // length of the text.
    EXPECT_NEAR(p.right ? w.x_max : w.x_min, p.x, 0.4);
    EXPECT_NEAR(w.y_max, p.baseline_from_top, 1.0);
  }
  const testsupport::PdfWord code = testsupport::pdf_word(file, 1, "BRM-0042");
  EXPECT_NEAR((code.x_min + code.x_max) / 2, 175, 0.3);
  // The label's bottom edge is 255 mm above the page's, and the code's baseline 3 mm above that,
  // so 39 mm from the top.
  EXPECT_NEAR(code.y_max, 297 - 255 - 3, 1.0);

  EXPECT_EQ(labeltest::decoded_codes(file, 1), QStringList{"BRM-0042"});
  // With this variable set, the run also leaves a picture of the label; without it nothing is
  // written outside the temporary folders.
  if (const QString dir = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QTemporaryDir out;
    // At 300 dpi the region starts about 144 mm in and 7 mm down and covers about 65 by 36 mm, the
    // label with a small margin.
    const QString png = labeltest::render_page(out, file, 1, 300, 1700, 80, 770, 430);
    // QFile::copy refuses to overwrite, so a picture from an earlier run has to go first.
    QFile::remove(dir + "/i39-label.png");
    QFile::copy(png, dir + "/i39-label.png");
  }
}

// Without a barcode the code is the name's first three letters in capitals plus minutes and
// seconds: bilezik at 14:07:45 becomes BIL0745. The slash in the name becomes an underscore in the
// file name.
TEST_F(ProductLabelTest, BuiltCodeUnderTheClockIsNeverStored) {
  const QString id = define("bilezik/ince", "", "22", 12500, 3);
  select(id);
  const QString first = print("a.pdf");
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(last_save()->proposed, "etiket_bilezik_ince_BIL0745.pdf");
  EXPECT_TRUE(testsupport::pdf_text(first).contains("12,500"));
  EXPECT_EQ(labeltest::decoded_codes(first, 1), QStringList{"BIL0745"});

  // One minute later the same definition must give BIL0845; a stored code would come back as
  // BIL0745.
  clock.set(QDateTime(QDate(2026, 1, 15), QTime(14, 8, 45)));
  ASSERT_FALSE(print("b.pdf").isEmpty());
  EXPECT_EQ(last_save()->proposed, "etiket_bilezik_ince_BIL0845.pdf");
  EXPECT_TRUE(testsupport::part<AppServices>(*win).product_manager->find_by_id(id)->barcode.isEmpty());
}

TEST_F(ProductLabelTest, RefusalsAndCancelWriteNothing) {
  const QString id = define("Yüzük", "YZK-1", "14", 100, 1);
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Product");
  // With the list filled but no row selected, the request for a product ends in the warning box.
  table()->clearSelection();

  // Other stock types: nothing at all.
  const qsizetype before = prompts->calls().size();
  for (const char* type : {"Scrap", "Ziynet"})
    testsupport::part<LabelsScreen>(*win)._print_selected_barcode_label(type);
  // An unchanged count means neither a warning nor a save dialog came up.
  EXPECT_EQ(prompts->calls().size(), before);

  testsupport::part<LabelsScreen>(*win)._print_selected_barcode_label("Product");
  ASSERT_EQ(prompts->calls().size(), before + 1);
  EXPECT_EQ(prompts->calls().last().title, "Uyarı");
  // The {item_type} part of the language text is filled with the text for "product".
  EXPECT_EQ(prompts->calls().last().text, "Lütfen bir Ürün seçin.");

  select(id);
  // An empty QVariant plays the part of a cancelled save dialog.
  prompts->answer(QVariant());
  testsupport::part<LabelsScreen>(*win)._print_selected_barcode_label("Product");
  EXPECT_EQ(prompts->calls().last().kind, PromptCall::Kind::SaveFile);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(opener.opened.isEmpty());

  // A code the symbology cannot take: the box, no file, no viewer.
  db().execute_non_query("UPDATE product_definitions SET barcode_header = %s WHERE id = %s", {"ŞŞ-1", id});
  // The row was changed directly in the database, so the list is refreshed and the definition
  // selected again before printing.
  select(id);
  EXPECT_TRUE(print("bad.pdf").isEmpty());
  EXPECT_EQ(prompts->calls().last().title, "Hata");
  EXPECT_TRUE(prompts->calls().last().text.startsWith("Etiket oluşturulamadı: "));
  EXPECT_TRUE(opener.opened.isEmpty());
}

// Here the limit is 48 mm for the whole symbol, quiet zones included, unlike the A4 sheet, where
// the limit holds for the bars.
TEST(ProductLabelSymbol, LongCodesFitAndShortOnesKeepTheirModule) {
  struct Case {
    QString code;
    bool shrinks;
  } cases[] = {{"AB1", false}, {"BRM-0042", false}, {"SYS-ABCDEF0123456789-LONG-CODE", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.toStdString());
    const labels::Code128 symbol = labels::product_label_barcode(c.code);
    // The same code at the unshrunk 0.24 mm module shows whether the case really needs shrinking.
    const labels::Code128 plain(c.code, 0.24, 10);
    if (c.shrinks) {
      EXPECT_GT(plain.width(), 48.0);
      EXPECT_NEAR(symbol.width(), 48.0, 1e-9);
      EXPECT_LT(symbol.module_width(), 0.24);
    } else {
      EXPECT_LE(plain.width(), 48.0);
      EXPECT_DOUBLE_EQ(symbol.module_width(), 0.24);
    }
  }
}

TEST(ProductLabelText, CleaningCuttingAndNames) {
  // The letters i, s and g lose their Turkish forms, while Ç, Ö and Ü are kept in both cases.
  EXPECT_EQ(labels::clean_label_text("İıŞşĞğ ÇçÖöÜü"), "IiSsGg ÇçÖöÜü");
  EXPECT_EQ(labels::label_product_name("Burma Bilezik 22 Ayar Özel"), "Burma Bilezik 22..");
  // Exactly 16 characters, the longest name that stays whole and gets no dots.
  EXPECT_EQ(labels::label_product_name("Tam On Altı Harf"), "Tam On Altı Harf");
  EXPECT_EQ(labels::label_weight_text(12.5), "12.50 gr");
  // At 09:00:07 the ending is 0007: the hour is left out and both parts are padded. The capital Ç
  // is kept.
  EXPECT_EQ(labels::label_code("", "çeyrek", QDateTime(QDate(2026, 1, 1), QTime(9, 0, 7))), "ÇEY0007");
  EXPECT_EQ(labels::proposed_label_name("a\\b/c d", "X"), "etiket_a_b_c_d_X.pdf");
}

TEST_F(ProductLabelTest, BarcodeListOfADepot) {
  add_depot("Şube");
  // The codes are added out of order so that the sorted list below proves the sorting.
  add_stock("Product", "Bilezik", 1, 100, "Merkez", "ALT-002");
  add_stock("Product", "Bilezik", 1, 100, "Merkez", "ALT-010");
  add_stock("Product", "Bilezik", 1, 100, "Merkez", "ALT-001");
  add_stock("Product", "Bilezik", 0, 100, "Merkez", "ALT-000");  // sold
  add_stock("Product", "Bilezik", 1, 100, "Şube", "ALT-100");
  add_stock("Product", "Yüzük", 0, 100, "Şube", "YZ-1");

  // Two ways to have nothing to list: the ring's row in Şube has a zero count, and Merkez has no
  // ring at all.
  for (const char* none : {"Yüzük|Şube", "Yüzük|Merkez"}) {
    const QStringList parts = QString::fromUtf8(none).split('|');
    labels::_open_stock_barcode_list(testsupport::part<AppServices>(*win), parts[0], parts[1]);
    EXPECT_EQ(prompts->calls().last().title, "Bilgi");
    EXPECT_EQ(prompts->calls().last().text, "Bu kayıt için listelenecek barkod bulunamadı.");
  }
  QStringList listed;
  batchtest::ModalDriver driver;
  // The handler is registered before the dialog opens, since a modal dialog holds up the caller
  // until it is closed; accepting it lets the opener return.
  driver.expect<stock::StockBarcodeListDialog>([&listed](stock::StockBarcodeListDialog* dialog) {
    auto* list = dialog->findChild<QListWidget*>();
    for (int i = 0; list && i < list->count(); ++i) listed << list->item(i)->text();
    dialog->accept();
  });
  const qsizetype calls = prompts->calls().size();
  labels::_open_stock_barcode_list(testsupport::part<AppServices>(*win), "Bilezik", "Merkez");
  // A filled list must not also raise the message box used for the empty case.
  EXPECT_EQ(prompts->calls().size(), calls);
  // ALT-000 is left out because its count is zero, and ALT-100 because it is in the other depot.
  EXPECT_EQ(listed, (QStringList{"ALT-001", "ALT-002", "ALT-010"}));

  QWidget* parent = nullptr;
  driver.expect<stock::BarcodeQueryDialog>([&parent](stock::BarcodeQueryDialog* dialog) {
    // The parent is noted while the dialog is still open and compared after the call has returned.
    parent = dialog->parentWidget();
    dialog->reject();
  });
  labels::_open_barcode_query_dialog(testsupport::part<AppServices>(*win));
  EXPECT_EQ(parent, &testsupport::part<QMainWindow>(*win));
}

}  // namespace
