// The counter's print button: the kind choice, the record handed to the document service with its
// fallbacks, the A4 invoice read back, and the 80 mm thermal receipt measured on the written page.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include "../labels/label_files.h"
#include "core/records/settings_manager.h"
#include "counter_fixture.h"
#include "modules/documents/thermal_receipt.h"
#include "modules/sales/counter_documents.h"
#include "support/fixed_clock.h"
#include "support/recording_opener.h"
#include "support/report_files.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"

namespace {

using countertest::coin_line;
using countertest::CounterTest;
using Json = sales::Json;
using testsupport::PromptCall;

// Gives the keys in the object's own order. The test compares them with a list that is not
// alphabetical, so a Json type that sorts its keys would fail.
std::vector<std::string> document_keys_of(const Json& object) {
  std::vector<std::string> out;
  for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
  return out;
}

// A Product line of one piece as the add button makes it.
sales::CartLine piece_line(const QString& name, double grams, double unit, double subtotal) {
  sales::Json line = sales::Json::object();
  line["product_id"] = "def";
  line["type"] = name.toStdString();
  line["quantity"] = 1.0;
  line["quantity_gr"] = grams;
  line["unique_barcode"] = Json::array({"SYS-1A2B3C4D"});
  line["unit_price"] = unit;
  line["currency"] = "TRY";
  // The subtotal is handed in, not computed. Callers pass grams x unit, such as 12.5 x 2400 =
  // 30000, while quantity counts the one piece.
  line["subtotal"] = subtotal;
  line["depot_name"] = "Vitrin";
  line["is_product_mode"] = true;
  return sales::CartLine(std::move(line));
}

// Centres, in millimetres from the top, of the rows of the page that are dark across the receipt's
// width (3 to 77 mm): the rules, which no text spans.
QList<double> rule_rows(const QString& pdf) {
  QTemporaryDir out;
  const QString png = labeltest::render_page(out, pdf, 1, 254);  // 10 pixels per millimetre
  const QImage image(png);
  QList<double> rows;
  int run_start = -1;
  // Runs one row past the image so that a dark run touching the bottom edge is closed too. An
  // image that could not be read has height 0 and gives an empty list.
  for (int y = 0; y <= image.height(); ++y) {
    bool dark = y < image.height();
    // One light pixel between 3 and 77 mm rules the row out, so text with its gaps is not taken
    // for a rule.
    for (int x = 30; dark && x < 770 && x < image.width(); ++x) dark = qGray(image.pixel(x, y)) < 200;
    if (dark && run_start < 0) run_start = y;
    if (!dark && run_start >= 0) {
      // A rule several pixels thick gives one value: with rows 278 to 281 dark, y is 282 when the
      // run ends, and (278 + 282) / 2 / 10 = 28 mm.
      rows << (run_start + y) / 2.0 / 10.0;
      run_start = -1;
    }
  }
  return rows;
}

// pdftotext boxes a word from its font's ascent to its descent: the baseline lies inside the box,
// closer to its bottom than the descent of DejaVu at 12 points (about 1 mm).
void expect_baseline(const testsupport::PdfWord& word, double from_top, const char* what) {
  EXPECT_FALSE(word.text.isEmpty()) << what << " not found";
  EXPECT_LT(word.y_min, from_top) << what;
  EXPECT_GT(word.y_max, from_top) << what;
  EXPECT_LT(word.y_max - from_top, 1.2) << what;
}

// The page size pdfinfo reports, within a third of a millimetre.
void expect_page_mm(const QString& pdf, double width, double height) {
  const QString info = testsupport::tool_output("pdfinfo", {pdf});
  const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
  // A failure here leaves this helper only, and the calling test goes on. Without a match
  // captured() would give empty texts to convert.
  ASSERT_TRUE(m.hasMatch()) << info.toStdString();
  // pdfinfo reports points, 72 to the inch. One point is 25.4 / 72 = 0.353 mm, so the tolerance
  // lets a page size rounded to whole points pass.
  EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, width, 0.35) << info.toStdString();
  EXPECT_NEAR(m.captured(2).toDouble() * 25.4 / 72, height, 0.35) << info.toStdString();
}

// The tests queue answers in prompts(), call a print method and then check what was asked, opened
// and written. The folder, the opener and the clock are members, so they exist before SetUp runs
// and live until the test ends.
class CounterDocuments : public CounterTest {
 protected:
  void SetUp() override {
    CounterTest::SetUp();
    ASSERT_TRUE(folder.isValid());
  }
  // The choice is answered by its shown text, so this has to resolve to the same text the prompt
  // offers. Index 2 is the thermal receipt; 0 and 1 go to the document service.
  QString kind_text(int index) const {
    const sales::DocumentKind& kind = sales::document_kinds()[static_cast<std::size_t>(index)];
    return testsupport::part<AppServices>(*win).lang.get(QString::fromLatin1(kind.lang_key),
                                                        QString::fromLatin1(kind.default_text));
  }
  void set_company() {
    testsupport::part<AppServices>(*win).settings_manager->set_setting("company_name",
                                                                      QStringLiteral("Altın Saray Kuyumculuk"));
    testsupport::part<AppServices>(*win).settings_manager->set_setting("tax_office", QStringLiteral("Beyazıt"));
    testsupport::part<AppServices>(*win).settings_manager->set_setting("tax_number", QStringLiteral("1234567890"));
  }
  qint64 documents_numbered() {
    // Sums over all counters, so a number taken for any kind of document shows. COALESCE gives 0
    // while no counter row exists, and the fallback of -1 equals no expected count.
    const auto row = db().fetch_one(QStringLiteral("SELECT CAST(COALESCE(SUM(last_no), 0) AS SIGNED) AS n FROM document_counters"));
    return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
  }
  QList<PromptCall> calls_of(PromptCall::Kind kind) {
    QList<PromptCall> out;
    for (const PromptCall& call : prompts().calls())
      if (call.kind == kind) out << call;
    return out;
  }
  // Prints the thermal receipt of the page into `name` and gives its path.
  QString thermal(const QString& type, const QString& dir, const QString& name) {
    const QString file = folder.filePath(name);
    // The answer must be queued before the call, which asks for the path while it runs. The path
    // returned does not say whether the file was written.
    prompts().answer(file);
    testsupport::part<CounterScreen>(*win)._print_pos_invoice_legacy(type, dir);
    return file;
  }
  // The receipt prints this label's text as its total and does not add up the lines, so a test can
  // set 30,600.00 above a single line of 30,000.
  void set_total_label(const QString& type, const QString& dir, const QString& text) {
    widget<QLabel>(type, dir, "total_amount_label")->setText(text);
  }

  QTemporaryDir folder;
  testsupport::RecordingOpener opener;
  // A fixed time lets the proposed file name, Fis_20260115_143005.pdf, and the printed date,
  // 15.01.2026 14:30, be compared literally.
  testsupport::FixedClock clock{QDateTime(QDate(2026, 1, 15), QTime(14, 30, 5))};
};

TEST_F(CounterDocuments, SourceCustomerAndCurrencyOfTheRecord) {
  struct SourceCase {
    const char* type;
    const char* dir;
    const char* source;
  };
  // Scrap keeps its own source both ways; the other two types are gold when sold and stock when
  // bought.
  const SourceCase sources[] = {{"Product", "Sale", "gold"},  {"Product", "Purchase", "stock"},
                                {"Ziynet", "Sale", "gold"},   {"Ziynet", "Purchase", "stock"},
                                {"Scrap", "Sale", "scrap"},   {"Scrap", "Purchase", "scrap"}};
  for (const SourceCase& c : sources)
    EXPECT_EQ(sales::document_source(c.type, c.dir), QString::fromLatin1(c.source)) << c.type << " " << c.dir;

  const Json snapshot = {{"version", 2}, {"currency", "USD"}};
  const Json record = sales::document_record("gold", "Ayşe", "USD", "Product Satış", snapshot);
  EXPECT_EQ(document_keys_of(record), (std::vector<std::string>{"source", "customer", "currency", "payment_method", "note",
                                                       "tax_snapshot"}));
  EXPECT_EQ(record["customer"], Json({{"name", "Ayşe"}}));
  EXPECT_EQ(record["payment_method"], "");
  EXPECT_EQ(record["note"], "Product Satış");
  EXPECT_EQ(record["tax_snapshot"], snapshot);
  // Without a name the customer is an empty object, not an object with an empty name.
  EXPECT_EQ(sales::document_record("scrap", "", "TRY", "Scrap Alış", snapshot)["customer"], Json::object());

  struct CurrencyCase {
    Json snapshot;
    const char* cart;
    const char* display;
    const char* expected;
  };
  // The first non-empty currency of snapshot, cart and display wins. An empty text in the snapshot
  // counts like a missing key, as the second and third rows show.
  const CurrencyCase currencies[] = {{{{"currency", "EUR"}}, "USD", "TRY", "EUR"},
                                     {{{"currency", ""}}, "USD", "TRY", "USD"},
                                     {Json::object(), "USD", "TRY", "USD"},
                                     {{{"currency", ""}}, "", "GBP", "GBP"}};
  for (const CurrencyCase& c : currencies)
    EXPECT_EQ(sales::document_currency(c.snapshot, c.cart, c.display), QString::fromLatin1(c.expected)) << c.expected;
}

// No answer is queued: both print methods have to stop before their first question, each with its
// own text.
TEST_F(CounterDocuments, EmptyCartOnlyWarns) {
  testsupport::part<CounterScreen>(*win)._print_pos_invoice("Ziynet", "Sale");
  ASSERT_EQ(prompts().calls().size(), 1);
  const PromptCall& call = prompts().calls().first();
  EXPECT_EQ(call.icon, prompts::Icon::Warning);
  EXPECT_EQ(call.title, testsupport::part<AppServices>(*win).lang.get("warning", "Warning"));
  EXPECT_EQ(call.text, testsupport::part<AppServices>(*win).lang.get("empty_cart_no_document",
                                                                    "Cart is empty, document cannot be created."));
  EXPECT_EQ(call.options, QStringList{testsupport::part<AppServices>(*win).lang.get("ok", "OK")});
  EXPECT_EQ(call.parent, &testsupport::part<QMainWindow>(*win));

  testsupport::part<CounterScreen>(*win)._print_pos_invoice_legacy("Scrap", "Purchase");
  ASSERT_EQ(prompts().calls().size(), 2);
  EXPECT_EQ(last_prompt_text(), testsupport::part<AppServices>(*win).lang.get(
                                    "empty_cart_no_receipt", "Cart is empty, receipt cannot be created."));
  EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(CounterDocuments, KindChoiceCancelledOrThermalBuildsNoSnapshot) {
  // A USD line gives a snapshot away, because taking one converts the lines to TRY in place. An
  // unchanged cart therefore shows that none was taken.
  cart("Ziynet", "Sale").push_back(coin_line("Çeyrek", 2, 100.0, "USD"));
  const Json before = sales::cart_json(cart("Ziynet", "Sale"));
  prompts().answer(QVariant());
  testsupport::part<CounterScreen>(*win)._print_pos_invoice("Ziynet", "Sale");
  const QList<PromptCall> choices = calls_of(PromptCall::Kind::ItemChoice);
  ASSERT_EQ(choices.size(), 1);
  EXPECT_EQ(choices[0].title, testsupport::part<AppServices>(*win).lang.get("document_type_title", "Document Type"));
  EXPECT_EQ(choices[0].text,
            testsupport::part<AppServices>(*win).lang.get("document_type_prompt", "Select the document type to print:"));
  EXPECT_EQ(choices[0].options, (QStringList{kind_text(0), kind_text(1), kind_text(2)}));
  EXPECT_EQ(prompts().calls().size(), 1) << "a cancelled choice shows nothing else";
  EXPECT_EQ(sales::cart_json(cart("Ziynet", "Sale")), before);

  // The thermal receipt reads the lines as they are: still in USD, and no number is taken.
  prompts().answer(kind_text(2));
  // Answers are used in the order they are queued: first the kind, then an empty one that cancels
  // the file dialog.
  prompts().answer(QVariant());
  testsupport::part<CounterScreen>(*win)._print_pos_invoice("Ziynet", "Sale");
  const QList<PromptCall> saves = calls_of(PromptCall::Kind::SaveFile);
  ASSERT_EQ(saves.size(), 1);
  EXPECT_EQ(saves[0].title, QStringLiteral("Fiş Kaydet"));
  EXPECT_EQ(sales::cart_json(cart("Ziynet", "Sale")), before);
  EXPECT_EQ(documents_numbered(), 0);
}

TEST_F(CounterDocuments, WithoutServiceOrLinesNoDocument) {
  set_company();
  cart("Scrap", "Sale").push_back(coin_line("22 Ayar Hurda", 3, 2000.0, "TRY"));

  documents::DocumentService* service = testsupport::part<AppServices>(*win).document_service;
  // The window is without a service for this one call. The pointer is put back before the checks,
  // since the next step needs the service to take a number.
  testsupport::part<AppServices>(*win).document_service = nullptr;
  prompts().answer(kind_text(0));
  testsupport::part<CounterScreen>(*win)._print_pos_invoice("Scrap", "Sale");
  testsupport::part<AppServices>(*win).document_service = service;
  EXPECT_EQ(last_prompt_title(), QStringLiteral("Hata"));
  EXPECT_EQ(last_prompt_text(), QStringLiteral("Belge servisi başlatılamadı (document_service yok)."));

  // Without taxes chosen, a failed engine gives the untaxed snapshot, which has no lines.
  tax::TaxEngine* engine = testsupport::part<AppServices>(*win).tax_engine;
  // The engine stays out through the next two calls, first with the tax box off, then with it
  // ticked, and is put back after the second.
  testsupport::part<AppServices>(*win).tax_engine = nullptr;
  prompts().answer(kind_text(1));
  testsupport::part<CounterScreen>(*win)._print_pos_invoice("Scrap", "Sale");
  EXPECT_EQ(last_prompt_text(), QStringLiteral("Belge oluşturmak için en az 1 kalem gereklidir."));
  const qint64 numbered = documents_numbered();
  EXPECT_EQ(numbered, 1) << "the service took its number before it looked at the lines";

  // With taxes chosen the document is refused before the service numbers anything.
  widget<QCheckBox>("Scrap", "Sale", "apply_taxes_checkbox")->setChecked(true);
  prompts().answer(kind_text(0));
  testsupport::part<CounterScreen>(*win)._print_pos_invoice("Scrap", "Sale");
  testsupport::part<AppServices>(*win).tax_engine = engine;
  EXPECT_EQ(last_prompt_title(), QStringLiteral("Hata"));
  EXPECT_EQ(last_prompt_text(), QStringLiteral("Vergiler hesaplanamadı; belge oluşturulmadı."));
  EXPECT_EQ(documents_numbered(), numbered);
  EXPECT_TRUE(calls_of(PromptCall::Kind::SaveFile).isEmpty());
}

TEST_F(CounterDocuments, InvoiceOfTheCartIsWrittenAndOpened) {
  set_company();
  // A reference to the live cart, so the currency check at the end sees what printing did to the
  // lines.
  sales::Cart& lines = cart("Ziynet", "Sale");
  lines.push_back(coin_line("Çeyrek", 2, 617.28, "TRY"));
  // The 1200 USD appear as 38400,00, a rate of 32 TRY. With 2 x 617.28 = 1234.56 the total is
  // 39634.56.
  lines.push_back(coin_line("Yarım", 1, 1200.0, "USD"));
  // The blanks around the name must be gone on the document, which is expected to read "Customer:
  // Ayşe Yılmaz".
  widget<QComboBox>("Ziynet", "Sale", "person_combo")->setEditText(QStringLiteral("  Ayşe Yılmaz "));
  const QString file = folder.filePath("fatura.pdf");
  prompts().answer(kind_text(0));
  prompts().answer(file);
  testsupport::part<CounterScreen>(*win)._print_pos_invoice("Ziynet", "Sale");

  ASSERT_EQ(opener.opened, QStringList{file}) << last_prompt_text().toStdString();
  const QString text = testsupport::pdf_text(file);
  for (const char* expected : {"Çeyrek", "Yarım", "Customer: Ayşe Yılmaz", "Note: Ziynet Satış", "1234,56",
                               "38400,00", "Grand Total 39634,56 TRY"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  EXPECT_EQ(lines[1].json().at("currency"), "TRY") << "the snapshot converted the lines in place";
  EXPECT_EQ(documents_numbered(), 1);
}

// With one line the rules lie 28, 49 and 59 mm from the top, the item on 53 and the total on 65.
// Each further line moves what follows down by 4 mm, so with five lines the last item is on 53 +
// 16 = 69, the last rule at 59 + 16 = 75 and the total on 65 + 16 = 81.
TEST_F(CounterDocuments, ThermalReceiptPageAndRowsFromTheTop) {
  testsupport::part<AppServices>(*win).settings_manager->set_setting("shop_name",
                                                                    QStringLiteral("Altın Işık Kuyumculuk"));
  testsupport::part<AppServices>(*win).settings_manager->set_setting("shop_phone", QStringLiteral("0212 555 00 00"));
  sales::Cart& one = cart("Product", "Sale");
  one.push_back(piece_line("Bilezik", 12.5, 2400.0, 30000.0));
  set_total_label("Product", "Sale", QStringLiteral("30,600.00 TRY"));
  const QString single = thermal("Product", "Sale", "one.pdf");
  const QList<PromptCall> saves = calls_of(PromptCall::Kind::SaveFile);
  ASSERT_EQ(saves.size(), 1);
  EXPECT_EQ(saves[0].proposed, QStringLiteral("Fis_20260115_143005.pdf"));
  EXPECT_EQ(saves[0].filter, QStringLiteral("PDF Files (*.pdf)"));
  EXPECT_EQ(saves[0].parent, &testsupport::part<QMainWindow>(*win));
  EXPECT_EQ(opener.opened, QStringList{single});

  expect_page_mm(single, 80, 122);
  const QString text = testsupport::pdf_text(single);
  // Printed Turkish letters are folded, so "Altın Işık" becomes "Altin Isik". The middle column
  // shows pieces x unit price: 1.000 x 2,400 stands beside 30,000, a subtotal that comes from 12.5
  // grams.
  for (const char* expected : {"Altin Isik Kuyumculuk", "Tel: 0212 555 00 00", "Tarih: 15.01.2026 14:30",
                               "Sayin: Musteri", "Islem: Satis Fisi", "URUN", "MIK x FIYAT", "TUTAR", "Bilezik",
                               "1.000 x 2,400", "30,000", "TOPLAM:", "30,600.00 TRY", "Bizi tercih ettiginiz icin",
                               "tesekkur ederiz."})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  expect_baseline(testsupport::pdf_word(single, 1, "TOPLAM:"), 65, "TOPLAM: of one line");
  expect_baseline(testsupport::pdf_word(single, 1, "Bilezik"), 53, "the line");
  expect_baseline(testsupport::pdf_word(single, 1, "Tarih:"), 33, "the date");
  const testsupport::PdfWord amount = testsupport::pdf_word(single, 1, "30,000");
  // The number columns are right-aligned, so it is the right edge of the word that is measured.
  EXPECT_NEAR(amount.x_max, 78, 0.3) << "right column ends at 78 mm";
  const testsupport::PdfWord middle = testsupport::pdf_word(single, 1, "2,400");
  EXPECT_NEAR(middle.x_max, 58, 0.3) << "middle column ends at 58 mm";
  const QList<double> one_rules = rule_rows(single);
  // The test must stop here on another count, because the indexes below would be out of range.
  ASSERT_EQ(one_rules.size(), 3) << "rules found: " << one_rules.size();
  EXPECT_NEAR(one_rules[0], 28, 0.2);
  EXPECT_NEAR(one_rules[1], 49, 0.2);
  EXPECT_NEAR(one_rules[2], 59, 0.2);

  // Five lines, no phone, a purchase: the first rule stays at 28 mm.
  testsupport::part<AppServices>(*win).settings_manager->set_setting("shop_phone", QString());
  sales::Cart& five = cart("Scrap", "Purchase");
  for (int k = 0; k < 5; ++k) five.push_back(coin_line(QStringLiteral("Hurda%1").arg(k + 1), 1, 100.0, "TRY"));
  const QString many = thermal("Scrap", "Purchase", "five.pdf");
  // Four more lines add 170 - 122 = 48 mm to the page, 12 mm each, against the 4 mm by which the
  // rows move.
  expect_page_mm(many, 80, 170);
  const QString five_text = testsupport::pdf_text(many);
  // An empty phone setting drops the line altogether instead of printing a bare "Tel:".
  EXPECT_FALSE(five_text.contains("Tel:"));
  EXPECT_TRUE(five_text.contains("Islem: Alis Fisi"));
  expect_baseline(testsupport::pdf_word(many, 1, "Hurda5"), 69, "the last line");
  expect_baseline(testsupport::pdf_word(many, 1, "TOPLAM:"), 81, "TOPLAM: of five lines");
  const QList<double> five_rules = rule_rows(many);
  ASSERT_EQ(five_rules.size(), 3);
  EXPECT_NEAR(five_rules[0], 28, 0.2);
  EXPECT_NEAR(five_rules[2], 75, 0.2);
  EXPECT_EQ(five.size(), 5u) << "the cart stays";
}

TEST_F(CounterDocuments, ThermalReceiptFoldsAndCutsNames) {
  sales::Cart& lines = cart("Ziynet", "Sale");
  lines.push_back(coin_line(QStringLiteral("Bilezik22AyarŞıkXY"), 1, 1.0, "TRY"));   // 18 characters
  // A product name may have 18 characters: the one above prints whole, while this one loses its Z
  // and gets two dots.
  lines.push_back(coin_line(QStringLiteral("Bilezik22AyarŞıkXYZ"), 1, 1.0, "TRY"));  // 19
  // Here ğ, ş, İ and Ğ are folded, while Ç, ö and ü print as they are.
  lines.push_back(coin_line(QStringLiteral("ÇöğüşİĞ"), 1, 1.0, "TRY"));
  // The customer is trimmed first and then cut at 20 characters: nine Turkish letters and A to K
  // stay, followed by two dots.
  widget<QComboBox>("Ziynet", "Sale", "person_combo")
      ->setEditText(QStringLiteral(" İıŞşĞğçöüABCDEFGHIJKLMNOP "));  // 25 characters
  const QString file = thermal("Ziynet", "Sale", "names.pdf");
  const QString text = testsupport::pdf_text(file);
  // The blank after "Bilezik22AyarSikXY" matters: without it the cut name with its dots would
  // match as well.
  for (const char* expected : {"Sayin: IiSsGgçöüABCDEFGHIJK..", "Bilezik22AyarSikXY ", "Bilezik22AyarSikXY..",
                               "ÇögüsIG"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains("IiSsGgçöüABCDEFGHIJKL"));
  EXPECT_FALSE(text.contains("XYZ"));

  EXPECT_EQ(documents::fold_receipt_letters(QStringLiteral("İıŞşĞğ")), QStringLiteral("IiSsGg"));
  EXPECT_EQ(documents::cut_receipt_text(QStringLiteral("abc"), 3), QStringLiteral("abc"));
  // The dots come on top of the limit, so a text cut at 3 is 5 characters long.
  EXPECT_EQ(documents::cut_receipt_text(QStringLiteral("abcd"), 3), QStringLiteral("abc.."));
}

TEST_F(CounterDocuments, ThermalReceiptCancelledOrFailing) {
  cart("Product", "Purchase").push_back(piece_line("Yüzük", 3.0, 2000.0, 6000.0));
  prompts().answer(QVariant());
  testsupport::part<CounterScreen>(*win)._print_pos_invoice_legacy("Product", "Purchase");
  EXPECT_EQ(prompts().calls().size(), 1);
  EXPECT_TRUE(opener.opened.isEmpty());

  testsupport::LogLines log;
  // Stands for a system with no program for the file: saving succeeds and just the opening fails,
  // so the message is a warning that names the saved path.
  opener.result = false;
  const QString unopened = thermal("Product", "Purchase", "unopened.pdf");
  EXPECT_TRUE(QFile::exists(unopened)) << "a saved file stays";
  EXPECT_EQ(last_prompt_title(), QStringLiteral("Uyarı"));
  EXPECT_EQ(last_prompt_text(), QStringLiteral("Fiş kaydedildi: ") + QDir::toNativeSeparators(unopened) +
                                    QStringLiteral(". Açacak bir program bulunamadı."));
  opener.result = true;

  sales::CartLine& line = cart("Product", "Purchase").front();
  // `line` refers to the cart's own line, so the edit reaches the next print. Without a subtotal
  // no file is left behind and the message names the field.
  line = countertest::edited(line, {{"subtotal", nullptr}});
  const QString broken = thermal("Product", "Purchase", "broken.pdf");
  EXPECT_FALSE(QFile::exists(broken));
  EXPECT_EQ(last_prompt_text(), QStringLiteral("Fis olusturulamadi: Sepet satırında 'subtotal' alanı yok."));
  // Read before the next failure, so it counts one; the cancelled dialog and the failed opening
  // write no such error.
  EXPECT_EQ(log.count_containing("core.config - ERROR - Fis basma hatasi: "), 1);

  // The folder "yok" is not created, so the file cannot be written there.
  const QString unwritable = folder.filePath("yok/fis.pdf");
  prompts().answer(unwritable);
  // The subtotal is put back so that the path is the one reason left for failing.
  line = countertest::edited(line, {{"subtotal", 6000.0}});
  testsupport::part<CounterScreen>(*win)._print_pos_invoice_legacy("Product", "Purchase");
  EXPECT_TRUE(last_prompt_text().startsWith(QStringLiteral("Fis olusturulamadi: ")));
}

}  // namespace
