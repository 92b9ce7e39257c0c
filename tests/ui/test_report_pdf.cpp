// The PDF table report read back from its file: pages, header and footer bands, the table's page
// breaks, the no-data line, the summary, the font paths, column widths and framing, titles that
// wrap between words, the landscape page for words too wide for portrait, tall rows, and the
// failure paths.

#include "core/config.h"
#include "modules/reports/report_generator.h"
#include "modules/reports/report_pdf.h"
#include "support/report_files.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <numeric>

namespace {

using testsupport::PromptCall;
using testsupport::ScriptedPrompts;

// The folder the fixture sets as system font folder, and also the source of the font copied into
// the data folder. The tests need DejaVuSans.ttf to be there.
const QString kSystemFonts = QStringLiteral("/usr/share/fonts/truetype/dejavu");

// Texts for the writer and for the pages. Tests look for these exact words in the PDF and in the
// message boxes, so a change here has to be followed there.
core::SafeLangDict report_lang() {
  core::SafeLangDict lang;
  lang.insert(QStringLiteral("page"), QStringLiteral("Sayfa"));
  lang.insert(QStringLiteral("pdf_no_data"), QStringLiteral("Kayıt bulunamadı"));
  lang.insert(QStringLiteral("success"), QStringLiteral("Başarılı"));
  lang.insert(QStringLiteral("pdf_created"), QStringLiteral("{filename} oluşturuldu."));
  lang.insert(QStringLiteral("error"), QStringLiteral("Hata"));
  return lang;
}

// Numbers start at 1 and are padded to three digits, giving Satır001 to Satır100. Without the
// padding, a search for Satır1 would also hit Satır10 and the checks by page would be wrong.
reports::ReportRows numbered_rows(int count) {
  reports::ReportRows rows;
  for (int i = 1; i <= count; ++i)
    rows.append({QStringLiteral("Satır%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Altın"), QStringLiteral("12,5")});
  return rows;
}

// Runs the PDF writer without any window and reads the files back. The font is chosen by global
// state, the file at FONT_PATH and the system font folder, so both are reset before and after each
// test.
class ReportPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // Some tests copy or write a file to FONT_PATH, which fails if its folder is missing. A font
    // left there by an earlier run is then removed, so that each test begins with the system font
    // alone.
    QDir().mkpath(core::APP_DATA_DIR());
    QFile::remove(core::FONT_PATH());
    core::set_system_font_folder(kSystemFonts);
  }
  void TearDown() override {
    QFile::remove(core::FONT_PATH());
    core::set_system_font_folder(kSystemFonts);
  }
  // Only joins the name to the temporary folder; nothing is created, so a test may also ask for a
  // path whose folder does not exist.
  QString path(const QString& name) const { return folder.filePath(name); }
  // No data-folder font and no system font: the standard font.
  void without_fonts() { core::set_system_font_folder(folder.filePath(QStringLiteral("no-fonts"))); }

  // Calls the writer with defaults for what a test does not care about. The result is the file's
  // path on success and nullopt on failure, so tests compare it with the path they asked for.
  std::optional<QString> generate(const QString& file, const reports::ReportRows& rows,
                                  const reports::SummaryData& summary = {},
                                  const QStringList& headers = {QStringLiteral("Ürün"), QStringLiteral("Tür"),
                                                                QStringLiteral("Gram")},
                                  const QString& title = QStringLiteral("Stok Raporu")) {
    return writer.generate_report(title, headers, rows, summary, file);
  }

  QTemporaryDir folder;
  ScriptedPrompts prompts;
  // The two null arguments leave the writer without a window, and the tests accordingly expect
  // message boxes without a parent.
  reports::PdfReportGenerator writer{nullptr, nullptr, report_lang()};
};

TEST_F(ReportPdfTest, PagesCarryTitleAndFooterAndRowsBreakAtTheTrigger) {
  const QString file = path(QStringLiteral("stok.pdf"));
  ASSERT_EQ(generate(file, numbered_rows(100)), file);
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Information);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Başarılı"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("stok.pdf oluşturuldu."));
  EXPECT_EQ(prompts.calls()[0].parent, nullptr);

  // Page 1: rows start at 38 mm under the header row; 40 rows end at 278 mm, the 41st would pass
  // 282. Pages 2 and 3 start at 30 mm: 42 rows, the last ending exactly on 282, stay.
  ASSERT_EQ(testsupport::pdf_page_count(file), 3);
  // The first row of each page plus an end mark, 101, one past the last row. A page holds the rows
  // from its own entry up to, but not including, the next: page 2 has 41 to 82.
  const int first_row_of_page[] = {1, 41, 83, 101};
  for (int page = 1; page <= 3; ++page) {
    const QString text = testsupport::pdf_page_text(file, page);
    EXPECT_TRUE(text.contains(QStringLiteral("Stok Raporu"))) << page;
    EXPECT_TRUE(text.contains(QStringLiteral("Sayfa %1").arg(page))) << page;
    // The column titles are drawn once, above the first rows, and are not repeated after a page
    // break. That is why later pages have room for 42 rows and not 40.
    EXPECT_EQ(text.contains(QStringLiteral("Ürün")), page == 1) << page;
    for (int row = 1; row <= 100; ++row) {
      const bool here = row >= first_row_of_page[page - 1] && row < first_row_of_page[page];
      // Compares presence with the expected page for every row, so a row that is lost, repeated or
      // moved over a break fails on the page concerned.
      EXPECT_EQ(text.contains(QStringLiteral("Satır%1").arg(row, 3, 10, QLatin1Char('0'))), here) << page << " " << row;
    }
    const auto title = testsupport::pdf_word(file, page, QStringLiteral("Stok"));
    EXPECT_GT(title.y_min, 10.0);
    EXPECT_LT(title.y_max, 20.0);
    // The footer lies in the band below 282 mm, where the rows stop. Its centre is taken from the
    // left edge of the word to the right edge of the number, and 105 is half of the 210 mm page.
    const auto footer = testsupport::pdf_word(file, page, QStringLiteral("Sayfa"));
    EXPECT_GT(footer.y_min, 282.0);
    EXPECT_LT(footer.y_max, 292.0);
    EXPECT_NEAR((footer.x_min + testsupport::pdf_word(file, page, QString::number(page)).x_max) / 2, 105.0, 1.0);
  }
  const auto first = testsupport::pdf_word(file, 1, QStringLiteral("Satır001"));
  EXPECT_GT(first.y_min, 38.0);
  EXPECT_LT(first.y_max, 44.0);
  // Satır082 is the 42nd row on page 2, so its top is 30 + 41 * 6 = 276 mm and its bottom exactly
  // 282. A row that only touches the limit must not be moved to the next page.
  const auto last_on_two = testsupport::pdf_word(file, 2, QStringLiteral("Satır082"));
  EXPECT_GT(last_on_two.y_min, 276.0);
  EXPECT_LT(last_on_two.y_max, 282.0);
  const auto top_of_three = testsupport::pdf_word(file, 3, QStringLiteral("Satır083"));
  EXPECT_GT(top_of_three.y_min, 30.0);
  EXPECT_LT(top_of_three.y_max, 36.0);
}

TEST_F(ReportPdfTest, NoDataLineAndSummaryBands) {
  const QString empty = path(QStringLiteral("bos.pdf"));
  reports::SummaryData summary;
  // The order of insertion is the order of the lines: "Toplam" is expected above "Adet", which
  // sorting by name would turn round. The second value is a number and must be printed as plain
  // "3".
  summary.insert(QStringLiteral("Toplam"), QStringLiteral("1.250 TL"));
  summary.insert(QStringLiteral("Adet"), 3);
  ASSERT_EQ(generate(empty, {}, summary), empty);
  const QString text = testsupport::pdf_page_text(empty, 1);
  // Without rows the column titles are left out as well, and the no-data line takes their place
  // from 30 mm down.
  EXPECT_FALSE(text.contains(QStringLiteral("Ürün")));
  const auto none = testsupport::pdf_word(empty, 1, QStringLiteral("Kayıt"));
  EXPECT_GE(none.y_min, 30.0);
  EXPECT_LE(none.y_max, 40.0);
  const auto none_end = testsupport::pdf_word(empty, 1, QStringLiteral("bulunamadı"));
  EXPECT_NEAR((none.x_min + none_end.x_max) / 2, 105.0, 1.0);
  // The no-data line ends at 40 mm; the summary starts 10 mm lower, one 6 mm line each.
  const auto total = testsupport::pdf_word(empty, 1, QStringLiteral("Toplam:"));
  EXPECT_GE(total.y_min, 50.0);
  EXPECT_LE(total.y_max, 56.0);
  // The left margin is 10 mm and the cell's inner margin moves the text about one more.
  EXPECT_NEAR(total.x_min, 11.0, 0.5);
  const auto count = testsupport::pdf_word(empty, 1, QStringLiteral("Adet:"));
  EXPECT_GE(count.y_min, 56.0);
  EXPECT_LE(count.y_max, 62.0);
  EXPECT_TRUE(text.contains(QStringLiteral("Adet: 3")));

  // One row: the table ends at 44 mm, the summary starts at 54 mm.
  const QString one = path(QStringLiteral("tek.pdf"));
  // The table's end follows from the 30 mm start: 8 mm of titles and one 6 mm row give 44, and the
  // same 10 mm gap as above puts the summary at 54.
  ASSERT_EQ(generate(one, numbered_rows(1), summary), one);
  const auto after_table = testsupport::pdf_word(one, 1, QStringLiteral("Toplam:"));
  EXPECT_GE(after_table.y_min, 54.0);
  EXPECT_LE(after_table.y_max, 60.0);

  // No summary: nothing after the table.
  const QString bare = path(QStringLiteral("yalin.pdf"));
  ASSERT_EQ(generate(bare, numbered_rows(1)), bare);
  // Title, headers, rows and footer hold no colon here, so a colon on the page could only come
  // from a summary line.
  EXPECT_FALSE(testsupport::pdf_page_text(bare, 1).contains(QStringLiteral(":")));
}

TEST_F(ReportPdfTest, FontComesFromTheDataFolderThenDebianElseTheStandardFont) {
  // One way to find a font, the name that must then show among the file's fonts, and how many
  // not-found warnings are expected. A null name means that no font name is checked.
  struct Case {
    const char* name;
    bool data_font;
    bool system_font;
    const char* embedded;
    int warnings;
  };
  // The five warnings of the last case come from two pages: one for the writer itself, two for the
  // page headers and two for the footers.
  const Case cases[] = {
      {"data folder", true, false, "DejaVuSans", 0},
      {"debian", false, true, "DejaVuSans", 0},
      {"neither", false, false, nullptr, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // QFile::copy does not overwrite, so a font left by the previous case would make the next copy
    // fail. It would also hide the system folder in the cases meant to do without a data font.
    QFile::remove(core::FONT_PATH());
    if (c.data_font) {
      ASSERT_TRUE(QFile::copy(kSystemFonts + QStringLiteral("/DejaVuSans.ttf"), core::FONT_PATH()));
    }
    core::set_system_font_folder(c.system_font ? kSystemFonts : folder.filePath(QStringLiteral("no-fonts")));
    const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
    // Made anew in each round, so the warnings counted belong to this case only.
    testsupport::LogLines log;
    // Two pages of Latin-1 text.
    reports::ReportRows rows;
    // Fifty rows are 40 on the first page and 10 on the second, which the warning count relies on.
    // The text is plain Latin because the standard font refuses anything outside Latin-1.
    for (int i = 0; i < 50; ++i) rows.append({QStringLiteral("Row %1").arg(i), QStringLiteral("Gold"), QStringLiteral("1")});
    ASSERT_EQ(generate(file, rows, {}, {QStringLiteral("Item"), QStringLiteral("Kind"), QStringLiteral("Gram")},
                       QStringLiteral("Stock")),
              file);
    EXPECT_EQ(testsupport::pdf_page_count(file), 2);
    EXPECT_EQ(log.count_containing(QStringLiteral("Font bulunamadı: ") + core::FONT_PATH() +
                                   QStringLiteral(". Standart font kullanılacak.")),
              c.warnings);
    const QString fonts = testsupport::pdf_fonts(file);
    if (c.embedded) {
      EXPECT_TRUE(fonts.contains(QString::fromLatin1(c.embedded))) << fonts.toStdString();
    }
    EXPECT_TRUE(testsupport::pdf_text(file).contains(QStringLiteral("Row 49")));
  }
}

TEST_F(ReportPdfTest, StandardFontRefusesTextOutsideLatin1AndLeavesNoFile) {
  without_fonts();
  const QString file = path(QStringLiteral("turkce.pdf"));
  // The ü in these words is within Latin-1 and passes; ş is not, and it is the character the
  // message has to name. Headers and title are Latin too, so nothing else can cause the refusal.
  EXPECT_EQ(generate(file, {{QStringLiteral("Küpe"), QStringLiteral("Gümüş"), QStringLiteral("1")}}, {},
                     {QStringLiteral("Item"), QStringLiteral("Kind"), QStringLiteral("Gram")}, QStringLiteral("Stock")),
            std::nullopt);
  // A refused report must not leave an empty or half-written file behind at the chosen path.
  EXPECT_FALSE(QFile::exists(file));
  ASSERT_EQ(prompts.calls().size(), 1);
  const PromptCall& box = prompts.calls()[0];
  EXPECT_EQ(box.icon, prompts::Icon::Critical);
  EXPECT_EQ(box.title, QStringLiteral("Hata"));
  EXPECT_EQ(box.parent, nullptr);
  EXPECT_TRUE(box.text.startsWith(QStringLiteral("PDF oluşturulurken hata oluştu:\n"))) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains(QStringLiteral("'ş'")));
  EXPECT_TRUE(box.text.endsWith(QStringLiteral("\n\nLütfen açık olan PDF dosyalarını kapatıp tekrar deneyin.")));

  // The same text with the font in place is fine.
  core::set_system_font_folder(kSystemFonts);
  EXPECT_EQ(generate(file, {{QStringLiteral("Küpe"), QStringLiteral("Gümüş ığ"), QStringLiteral("1")}}), file);
  EXPECT_TRUE(testsupport::pdf_text(file).contains(QStringLiteral("Gümüş ığ")));
}

TEST_F(ReportPdfTest, UnloadableFontFileFallsBackToTheStandardFontWithAnError) {
  QFile bad(core::FONT_PATH());
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The file exists but is no font, so the search succeeds and it is the loading that fails. This
  // is logged with another text than a missing font, and the report is still written because its
  // text is Latin.
  bad.write("no font here");
  bad.close();
  testsupport::LogLines log;
  const QString file = path(QStringLiteral("latin.pdf"));
  ASSERT_EQ(generate(file, {{QStringLiteral("Ring"), QStringLiteral("Gold"), QStringLiteral("1")}}, {},
                     {QStringLiteral("Item"), QStringLiteral("Kind"), QStringLiteral("Gram")}, QStringLiteral("Stock")),
            file);
  // Once for the writer, once for the header, once for the footer.
  EXPECT_EQ(log.count_containing(QStringLiteral("Font yüklenemedi (") + core::FONT_PATH() + QStringLiteral("): ")), 3);
}

TEST_F(ReportPdfTest, FailedWriteKeepsTheOldFileAndLogsCritical) {
  const QString log_dir = QDir::homePath() + QStringLiteral("/Documents/ReridarOduLogs");
  // The log folder is made before the log is reopened, so that the file has a place to go. The
  // test reads that file itself at the end, not the captured log lines.
  QDir().mkpath(log_dir);
  core::reopen_log_file();
  const QString file = path(QStringLiteral("eski.pdf"));
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("eski içerik");
  // Closing flushes the bytes to disk, so that the later comparison sees what was there before the
  // export.
  old.close();
  without_fonts();
  // The character cannot be written in the standard font, so the report fails and the existing
  // file must keep its bytes.
  EXPECT_EQ(generate(file, {{QStringLiteral("ş")}}), std::nullopt);
  QFile check(file);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("eski içerik"));

  const QString missing_folder = path(QStringLiteral("yok/rapor.pdf"));
  // The font is put back, which leaves the missing folder "yok" as the only reason for the second
  // failure.
  core::set_system_font_folder(kSystemFonts);
  EXPECT_EQ(generate(missing_folder, numbered_rows(1)), std::nullopt);
  ASSERT_EQ(prompts.calls().size(), 2);
  EXPECT_TRUE(prompts.calls()[1].text.contains(missing_folder));

  QFile log(log_dir + QStringLiteral("/app.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The log may hold lines from other tests, so the check looks for the two paths, which lie in
  // this test's own temporary folder, and does not count lines.
  const QString lines = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(lines.contains(QStringLiteral(" - core.config - CRITICAL - Error generating PDF report '") + missing_folder +
                             QStringLiteral("': ")));
  EXPECT_TRUE(lines.contains(QStringLiteral(" - core.config - CRITICAL - Error generating PDF report '") + file +
                             QStringLiteral("': ")));
}

TEST_F(ReportPdfTest, ColumnWidths) {
  // Widths are measured with the font currently set on the document, so the test's own document
  // gets the 8 point body font before anything is measured. Other sizes would give other expected
  // numbers.
  reports::ReportPDF pdf(QStringLiteral("x"), report_lang());
  pdf.add_font_if_needed();
  ASSERT_TRUE(pdf.font_added);
  pdf.set_font(QStringLiteral("DejaVu"), QString(), 8);
  // The width a column takes when there is room: its text plus 6 mm.
  const auto natural = [&](const QString& text) { return pdf.get_string_width(text) + 6; };
  const QString long_text = QStringLiteral("Çok uzun bir açıklama metni ki sütunları taşırır ").repeated(3);
  struct Case {
    const char* name;
    QStringList headers;
    reports::ReportRows rows;
    QList<double> expected;  // empty: scaled, checked below
  };
  // Tables that fit are not stretched to 190 mm: each column gets the natural width of its widest
  // text, header or cell. A cell beyond the last header does not count, a missing cell leaves the
  // header to decide, and no headers give an empty list.
  const QList<Case> cases = {
      {"kept", {QStringLiteral("Ad"), QStringLiteral("Tutar")},
       {{QStringLiteral("Ahmet Yılmaz"), QStringLiteral("1")}, {QStringLiteral("Ali"), QStringLiteral("12.500,75")}},
       {natural(QStringLiteral("Ahmet Yılmaz")), natural(QStringLiteral("12.500,75"))}},
      {"extra cells ignored", {QStringLiteral("Ad Soyad")},
       {{QStringLiteral("Ali"), long_text, long_text}},
       {natural(QStringLiteral("Ad Soyad"))}},
      {"short rows", {QStringLiteral("Ad"), QStringLiteral("Açıklama")},
       {{QStringLiteral("Mehmet")}},
       {natural(QStringLiteral("Mehmet")), natural(QStringLiteral("Açıklama"))}},
      {"no headers", {}, {{QStringLiteral("Ali")}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<double> got = writer._calculate_column_widths(c.headers, c.rows, 190, pdf);
    ASSERT_EQ(got.size(), c.expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.expected[i]);
  }
  // Wider than the line: the table spans exactly 190 mm, every column keeps its widest word whole
  // (plus the inner margins and a millimetre) and the rest is shared by what each column lacks of
  // its natural width.
  const auto word = [&](const QString& text) { return pdf.get_widest_word_width(text) + 2 * pdf.cell_margin() + 1; };
  const QString barcode = QStringLiteral("BRK-2025-000000004711-22AYAR");
  const QString when = QStringLiteral("28.12.2026 14:30");
  struct Scaled {
    const char* name;
    QStringList headers;
    reports::ReportRows rows;
    QStringList whole;  // per column, a word that must fit its column whole
  };
  // The long texts make these tables too wide for the line, which forces the sharing. Rows need as
  // many cells as there are headers, because the loop below reads row[i] without a check.
  const QList<Scaled> scaled_cases = {
      {"free text", {QStringLiteral("Açıklama"), QStringLiteral("Not")}, {{long_text, long_text.left(40)}},
       {QStringLiteral("sütunları"), QStringLiteral("açıklama")}},
      {"dates and codes stay whole",
       {QStringLiteral("Tarih/Saat"), QStringLiteral("Barkod"), QStringLiteral("Açıklama")},
       {{when, barcode, long_text}, {QStringLiteral("01.01.2026"), QStringLiteral("B1"), QStringLiteral("kısa")}},
       {QStringLiteral("28.12.2026"), barcode, QStringLiteral("taşırır")}},
  };
  for (const Scaled& c : scaled_cases) {
    SCOPED_TRACE(c.name);
    const QList<double> got = writer._calculate_column_widths(c.headers, c.rows, 190, pdf);
    ASSERT_EQ(got.size(), c.headers.size());
    // The widths are sums and quotients of doubles, so the total is compared with a small
    // tolerance.
    EXPECT_NEAR(std::accumulate(got.begin(), got.end(), 0.0), 190.0, 1e-9);
    QList<double> natural_widths;
    QList<double> words;
    for (qsizetype i = 0; i < c.headers.size(); ++i) {
      // Rebuilds both bounds for the column from its header and all its cells, separately from the
      // writer, so that the result can be checked against the formula below.
      double n = natural(c.headers[i]);
      double w = word(c.headers[i]);
      for (const reports::ReportRow& row : c.rows) {
        n = std::max(n, natural(row[i].toString()));
        w = std::max(w, word(row[i].toString()));
      }
      natural_widths << n;
      words << w;
      EXPECT_GE(got[i] + 1e-9, word(c.whole[i])) << i;
      // No column gets more than its natural width, since that would take space from one that
      // still has to wrap.
      EXPECT_LE(got[i], n + 1e-9) << i;
    }
    // What is left over the words goes in proportion to what each column lacks.
    const double spare = 190 - std::accumulate(words.begin(), words.end(), 0.0);
    double lack = 0;
    for (qsizetype i = 0; i < got.size(); ++i) lack += natural_widths[i] - words[i];
    for (qsizetype i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], words[i] + spare * (natural_widths[i] - words[i]) / lack, 1e-9) << i;
  }

  // Words that cannot all stand side by side: the columns with the widest words give way alike,
  // the others keep theirs.
  const QString huge = QStringLiteral("X").repeated(40);
  const QList<double> capped =
      writer._calculate_column_widths({QStringLiteral("Ad"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                      {{QStringLiteral("Ali"), huge, huge, huge + huge}}, 190, pdf);
  ASSERT_EQ(capped.size(), 4);
  EXPECT_NEAR(capped[0], std::max(word(QStringLiteral("Ad")), word(QStringLiteral("Ali"))), 1e-9);
  // The first column keeps its word width and the other three divide the remainder evenly. The
  // last one holds a word twice as long and still gets no more: if the first took 10 mm, the
  // others would have 60 each.
  EXPECT_NEAR(capped[1], (190 - capped[0]) / 3, 1e-9);
  EXPECT_NEAR(capped[2], capped[1], 1e-9);
  EXPECT_NEAR(capped[3], capped[1], 1e-9);
  // Confirms that the case tests what it is meant to: the share really is smaller than the long
  // word needs.
  ASSERT_LT(capped[1], word(huge));
}

// Darkness along a vertical line of the rendered page, between two heights (millimetres).
bool has_ink(const QImage& page, double x_mm, double y_from_mm, double y_to_mm) {
  // The scale comes from the width of a portrait page and is used for both directions, so it fits
  // only 210 mm pages with square pixels. At 150 dpi it is about 5.9 pixels per millimetre.
  const double px_per_mm = page.width() / 210.0;
  for (double y = y_from_mm; y <= y_to_mm; y += 0.2) {
    // Looks one pixel to either side as well, since a thin line may land next to the computed
    // column after rounding.
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = static_cast<int>(x_mm * px_per_mm) + dx;
      const int py = static_cast<int>(y * px_per_mm);
      // The bounds are tested first because pixel() must not be asked for a point outside the
      // image. Dark means below the middle of the grey scale, which leaves out pale edge pixels.
      if (px >= 0 && py >= 0 && px < page.width() && py < page.height() && qGray(page.pixel(px, py)) < 128) return true;
    }
  }
  return false;
}

// The middle row has one cell out of three. The right edges of the second and third columns must
// be blank beside it, while the rows above and below keep their full frames.
TEST_F(ReportPdfTest, ShortRowsAreFramedOnlyWhereTheyHaveCells) {
  const QString file = path(QStringLiteral("kisa.pdf"));
  const QStringList headers{QStringLiteral("Birinci"), QStringLiteral("İkinci"), QStringLiteral("Üçüncü")};
  ASSERT_EQ(generate(file,
                     {{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("c1")}, {QStringLiteral("a2")},
                      {QStringLiteral("a3"), QStringLiteral("b3"), QStringLiteral("c3")}},
                     {}, headers),
            file);
  reports::ReportPDF pdf(QStringLiteral("x"), report_lang());
  pdf.add_font_if_needed();
  pdf.set_font(QStringLiteral("DejaVu"), QString(), 8);
  // The cells are shorter than the headers, so the headers alone give the same widths as the
  // report itself. This finds the column edges without reading them from the file.
  const QList<double> widths = writer._calculate_column_widths(headers, {}, 190, pdf);
  const QString png = path(QStringLiteral("kisa"));
  // With -singlefile the tool adds only ".png" to the given name, so the output name is passed
  // without an ending. If the rendering fails, the image is null and the next check stops the
  // test.
  testsupport::tool_output(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                                        QStringLiteral("-singlefile"), file, png});
  const QImage page(png + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  const double right_of_second = 10 + widths[0] + widths[1];
  const double right_of_third = right_of_second + widths[2];
  // Rows are 38-44, 44-50 and 50-56 mm; look inside each band, away from the shared edges.
  EXPECT_TRUE(has_ink(page, right_of_third, 39.5, 42.5));
  EXPECT_FALSE(has_ink(page, right_of_third, 45.5, 48.5));
  EXPECT_FALSE(has_ink(page, right_of_second, 45.5, 48.5));
  // The first cell's right edge must be there in the same band; otherwise the two blank results
  // above could simply mean that the whole row was not drawn.
  EXPECT_TRUE(has_ink(page, 10 + widths[0], 45.5, 48.5));
  EXPECT_TRUE(has_ink(page, right_of_third, 51.5, 54.5));
}

TEST_F(ReportPdfTest, MultiLineCellBreakingRules) {
  reports::ReportPDF pdf(QStringLiteral("x"), report_lang());
  pdf.add_font_if_needed();
  pdf.set_font(QStringLiteral("DejaVu"), QString(), 8);
  // Each case's width has room for `fits` and not one character more.
  struct Case {
    const char* text;
    const char* fits;
    QStringList lines;
  };
  // Lines break at the last space that fits, and a word longer than the width is cut by
  // characters: fourteen letters at four a line give 4, 4, 4 and 2. One trailing newline adds no
  // line, a second adds an empty one, and an empty text still counts as one line.
  const Case cases[] = {
      {"aaaa bbbb cccc", "aaaa bbbb", {QStringLiteral("aaaa bbbb"), QStringLiteral("cccc")}},
      {"aaaaaaaaaaaaaa", "aaaa", {QStringLiteral("aaaa"), QStringLiteral("aaaa"), QStringLiteral("aaaa"), QStringLiteral("aa")}},
      {"a aaaaaaaa", "aaaa", {QStringLiteral("a"), QStringLiteral("aaaa"), QStringLiteral("aaaa")}},
      {"aa\nbb", "aaaa", {QStringLiteral("aa"), QStringLiteral("bb")}},
      {"aa\n", "aaaa", {QStringLiteral("aa")}},
      {"aa\n\n", "aaaa", {QStringLiteral("aa"), QString()}},
      {"", "aaaa", {QString()}},
  };
  for (const Case& c : cases) {
    // The small extra keeps rounding from pushing the text that should just fit onto the next
    // line; it is far less than the width of another character.
    const double w = pdf.get_string_width(QString::fromUtf8(c.fits)) + 2 * pdf.cell_margin() + 0.01;
    // The last argument asks for the lines only. They are returned without a page having been
    // added, which the checks after the loop confirm.
    EXPECT_EQ(pdf.multi_cell(w, 6, QString::fromUtf8(c.text), 0, QStringLiteral("L"), true), c.lines) << c.text;
  }
  EXPECT_EQ(pdf.get_x(), 10.0);
  EXPECT_EQ(pdf.page_no(), 0);  // measuring neither draws nor moves
}

TEST_F(ReportPdfTest, RowTallerThanAPageCarriesEveryLineOn) {
  QStringList lines;
  // Two-digit numbers keep the labels from being part of one another, so that the count of exactly
  // one below is meaningful.
  for (int i = 1; i <= 60; ++i) lines << QStringLiteral("Line%1").arg(i, 2, 10, QLatin1Char('0'));
  const QString file = path(QStringLiteral("uzun.pdf"));
  // Sixty lines of 6 mm make a row of 360 mm, more than the 252 mm between 30 and 282, so no page
  // can hold it whole.
  ASSERT_EQ(generate(file, {{lines.join(QLatin1Char('\n'))}, {QStringLiteral("After")}}, {},
                     {QStringLiteral("Notes")}),
            file);
  // The break before the row leaves page 1 with the header row; 42 lines fill page 2 (30-282 mm),
  // the other 18 go on page 3, followed by the next row.
  ASSERT_EQ(testsupport::pdf_page_count(file), 3);
  const QString all = testsupport::pdf_text(file);
  for (const QString& line : lines) EXPECT_EQ(all.count(line), 1) << line.toStdString();
  EXPECT_TRUE(testsupport::pdf_page_text(file, 2).contains(QStringLiteral("Line42")));
  EXPECT_FALSE(testsupport::pdf_page_text(file, 2).contains(QStringLiteral("Line43")));
  const auto last = testsupport::pdf_word(file, 3, QStringLiteral("Line60"));
  // Line60 is the eighteenth line on page 3, so 17 lines of 6 mm lie above it. The next row
  // follows directly in the nineteenth place, between 138 and 144 mm.
  EXPECT_GT(last.y_min, 30.0 + 17 * 6);
  const auto after = testsupport::pdf_word(file, 3, QStringLiteral("After"));
  EXPECT_GT(after.y_min, 30.0 + 18 * 6);
  EXPECT_LT(after.y_max, 30.0 + 19 * 6);
}

TEST_F(ReportPdfTest, TitlesWrapBetweenWordsAndNoWordIsCut) {
  const QString iban = QStringLiteral("TR330006100519786457841326");
  // Thirty entries with nine columns of mixed text. Each word can stand whole on portrait, but not
  // each title on one line, so the titles have to wrap.
  reports::ReportRows ledger;
  for (int i = 1; i <= 30; ++i)
    ledger.append({QStringLiteral("28.12.2026 14:%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Alışveriş ekranı"),
                   QStringLiteral("Mehmet Ali Karadenizoğlu"), QStringLiteral("Veresiye"),
                   QStringLiteral("Bilezik | 2.000 Adet | 20.50 gr | 22 | B2 | B1 | açıklaması uzun bir satış kaydı"),
                   QStringLiteral("1,234,567.50 TRY Nakit"), QStringLiteral("Alacak"), QStringLiteral("Merkez"),
                   QStringLiteral("Barkodları Görüntüle")});
  reports::ReportRows accounts;
  // Five columns of long unbroken codes cannot stand side by side within 190 mm, and cutting them
  // is not allowed, so the page has to be turned.
  for (int i = 1; i <= 5; ++i) accounts.append({iban, iban, iban, iban, iban, QStringLiteral("Hesap %1").arg(i)});
  struct Case {
    const char* name;
    QStringList headers;
    reports::ReportRows rows;
    QSize page;  // mm
    bool titles_wrap;
  };
  const QList<Case> cases = {
      {"nine columns on portrait",
       {QStringLiteral("Tarih/Saat"), QStringLiteral("Kaynak"), QStringLiteral("Kişi / Hesap"), QStringLiteral("İşlem"),
        QStringLiteral("Ürün / Detay"), QStringLiteral("Ödeme / Bedel"), QStringLiteral("Cari Kalan"),
        QStringLiteral("Depo"), QStringLiteral("Aksiyon")},
       ledger, QSize(210, 297), true},
      {"words too wide for portrait turn the page",
       {QStringLiteral("Gönderen IBAN"), QStringLiteral("Alıcı IBAN"), QStringLiteral("Aracı IBAN"),
        QStringLiteral("Eski IBAN"), QStringLiteral("Yeni IBAN"), QStringLiteral("Açıklama")},
       accounts, QSize(297, 210), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = path(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".pdf");
    ASSERT_EQ(generate(file, c.rows, {}, c.headers), file);
    EXPECT_EQ(testsupport::pdf_page_size_mm(file), c.page);
    // Headers and cells are collected together, so the check for whole words covers the titles as
    // well as the rows.
    QStringList texts = c.headers;
    for (const reports::ReportRow& row : c.rows)
      for (const QVariant& cell : row) texts << cell.toString();
    EXPECT_EQ(testsupport::pdf_words_not_whole(file, texts), QStringList());
    EXPECT_EQ(testsupport::pdf_overlapping_words(file), QStringList());

    // The title is centred on the page, the footer in the last 15 mm; a wrapped title row is
    // taller than the 8 mm one and the first row starts under it.
    const auto title = testsupport::pdf_word(file, 1, QStringLiteral("Stok"));
    const auto title_end = testsupport::pdf_word(file, 1, QStringLiteral("Raporu"));
    // Half the page width is 105 mm on portrait and 148.5 on landscape, so the title has to follow
    // the turned page. The footer limit likewise moves from 282 to 195 mm.
    EXPECT_NEAR((title.x_min + title_end.x_max) / 2, c.page.width() / 2.0, 1.0);
    EXPECT_GT(testsupport::pdf_word(file, 1, QStringLiteral("Sayfa")).y_min, c.page.height() - 15.0);
    const auto first_cell = testsupport::pdf_word(file, 1, c.titles_wrap ? QStringLiteral("28.12.2026") : iban);
    // Collects the heights of the words between the table's top at 30 mm and the first row.
    // Doubling before rounding groups them by half millimetres, so words on one line give one
    // entry and a wrapped title gives more.
    QSet<int> title_lines;
    for (const auto& w : testsupport::pdf_words(file, 1))
      if (w.y_min > 30.0 && w.y_max < first_cell.y_min) title_lines.insert(qRound(w.y_min * 2));
    if (c.titles_wrap) {
      EXPECT_GE(title_lines.size(), 2);
      // One title line would put the first row at 38 mm; a start below 40 shows that the title row
      // has grown and pushed the rows down.
      EXPECT_GT(first_cell.y_min, 38.0 + 2.0);
    } else {
      EXPECT_EQ(title_lines.size(), 1);
      EXPECT_GT(first_cell.y_min, 38.0);
      EXPECT_LT(first_cell.y_max, 44.0);
    }
  }
}

TEST_F(ReportPdfTest, HeaderDoesNotChangeTheBodyFont) {
  reports::ReportPDF pdf(QStringLiteral("Başlık"), report_lang());
  pdf.add_font_if_needed();
  // With a bottom margin of 15 mm on a 297 mm page, the break comes at 282 mm.
  pdf.set_auto_page_break(true, 15);
  pdf.add_page();
  // Set after the first page is added, so this is the body font in use when the break happens.
  pdf.set_font(QStringLiteral("DejaVu"), QString(), 8);
  const double before = pdf.get_string_width(QStringLiteral("Gram"));
  pdf.set_y(280);
  // The cell would end at 286 mm, so it moves to the new page, where it runs from 30 to 36 mm. The
  // width measured afterwards is the same only if the page header gave the 8 point font back.
  pdf.cell(20, 6, QStringLiteral("Gram"), 1, 1);  // passes 282: a new page with its 12 pt title
  EXPECT_EQ(pdf.page_no(), 2);
  EXPECT_EQ(pdf.get_y(), 36.0);
  EXPECT_DOUBLE_EQ(pdf.get_string_width(QStringLiteral("Gram")), before);
}

}  // namespace
