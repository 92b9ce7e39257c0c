// The A4 label sheet read back from its file: label places, headings, page breaks, the barcode fit,
// decoding the drawn bars, the catalogue's open action and a clean qpdf check.

#include "core/config.h"
#include "core/errors.h"
#include "tests/ui/labels/label_files.h"
#include "modules/labels/code128.h"
#include "modules/labels/label_sheet.h"
#include "modules/labels/pdf_catalogue.h"

#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::pdf_words;

// SetUp hands this folder to core, and the heading test then expects the DejaVuSans faces in the
// written sheet.
const QString kSystemFonts = QStringLiteral("/usr/share/fonts/truetype/dejavu");
// Wide enough at a 0.3 mm module to pass 50 mm, so it drives the shrinking cases.
const QString kLongCode = QStringLiteral("SYS-ABCDEF0123456789-LONG-CODE");  // 30 characters

// Numbers start at 1 and are padded to three digits, so index 0 is AB/001 and index 23 is AB/024.
// Codes within a list differ, which lets a test find one label by its text.
QStringList numbered(int count, const QString& prefix = QStringLiteral("AB/")) {
  QStringList codes;
  for (int i = 1; i <= count; ++i) codes << prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
  return codes;
}

class LabelSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes googletest skip the test body, so no test writes into a missing
    // folder.
    ASSERT_TRUE(folder.isValid());
    core::set_system_font_folder(kSystemFonts);
  }
  QString path(const QString& name) const { return folder.filePath(name); }

  // The code word of a label: its centre from the left edge and its baseline region from the top.
  struct Placed {
    // The negative defaults stand for a code that is not on the page; no expected place is
    // negative, so such a label fails the position checks.
    double centre_x = -1;
    double bottom_from_top = -1;
  };
  // Takes the first word whose whole text equals the code, so a code should occur once on the
  // page. Centre and bottom are in millimetres.
  Placed placed(const QString& file, int page, const QString& code) {
    for (const auto& w : pdf_words(file, page))
      if (w.text == code) return {(w.x_min + w.x_max) / 2, w.y_max};
    return {};
  }

  // googletest builds a new fixture for each test, so files with the same name in two tests do not
  // meet.
  QTemporaryDir folder;
};

// Columns start at 6, 64 and 122 mm (58 apart) and the eight rows step down by 32 mm from 255.
// Index 23 is row 7, column 2: 255 - 7 * 32 = 31 and x = 122. The 25th code starts page two at the
// first place, while a single code goes to x = 146 instead of 6.
TEST_F(LabelSheetTest, LabelsFillRowsLeftToRightWithTheLoneLabelTopRight) {
  struct Expect {
    int page;
    int index;  // into the codes
    double label_x;
    double label_y;  // bottom edge from the page's bottom
  };
  struct Case {
    int count;
    int pages;
    std::vector<Expect> labels;
  };
  const Case cases[] = {
      {1, 1, {{1, 0, 146, 255}}},
      {2, 1, {{1, 0, 6, 255}, {1, 1, 64, 255}}},
      {24, 1, {{1, 0, 6, 255}, {1, 2, 122, 255}, {1, 3, 6, 223}, {1, 23, 122, 31}}},
      {25, 2, {{1, 23, 122, 31}, {2, 24, 6, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const QStringList codes = numbered(c.count);
    const QString file = path(QStringLiteral("sheet_%1.pdf").arg(c.count));
    labels::write_label_sheet(file, codes, QStringLiteral("RIDODA"));
    EXPECT_EQ(labeltest::pdfinfo_pages(file), c.pages);
    for (const Expect& e : c.labels) {
      SCOPED_TRACE(codes.at(e.index).toStdString());
      const Placed p = placed(file, e.page, codes.at(e.index));
      // 29 mm is half the 58 mm label width, because the code is centred under the bars.
      EXPECT_NEAR(p.centre_x, e.label_x + 29, 0.3);
      // The text's baseline is 5 mm above the label's bottom; its box ends just below it.
      const double baseline_from_top = 297 - (e.label_y + 5);
      // For the top row the baseline is 297 - 260 = 37 mm from the top, so the box may end between
      // 36.8 and 38.5 mm.
      EXPECT_GT(p.bottom_from_top, baseline_from_top - 0.2);
      EXPECT_LT(p.bottom_from_top, baseline_from_top + 1.5);
    }
    // Each label carries the heading once, so counting it counts the labels drawn: 25 codes still
    // give 24 on the first page.
    int on_first_page = 0;
    for (const auto& w : pdf_words(file, 1)) on_first_page += w.text == QLatin1String("RIDODA");
    EXPECT_EQ(on_first_page, std::min(c.count, 24));
  }
}

// Trimming comes before the cut and is not repeated after it: the Şahmeran case keeps the space
// that falls on the twentieth character. Text that starts with the bracket gives an empty heading.
TEST_F(LabelSheetTest, HeadingIsTheNameBeforeTheBracketCutToTwentyCharacters) {
  const struct {
    QString product_text, heading;
  } cases[] = {
      {QStringLiteral("Bilezik (BLZ)"), QStringLiteral("Bilezik")},
      {QStringLiteral("  Çeyrek Altın  "), QStringLiteral("Çeyrek Altın")},
      {QStringLiteral("Şahmeran Örgü Kolye İnce Model (ŞAH)"), QStringLiteral("Şahmeran Örgü Kolye ")},
      {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("ABCDEFGHIJKLMNOPQRST")},
      {QStringLiteral("(KOD)"), QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(labels::sheet_heading(c.product_text), c.heading) << c.product_text.toStdString();

  const QString file = path(QStringLiteral("heading.pdf"));
  labels::write_label_sheet(file, numbered(2), labels::sheet_heading(QStringLiteral("Bilezik (BLZ)")));
  const QString fonts = testsupport::pdf_fonts(file);
  EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSans-Bold "))) << fonts.toStdString();
  // The space after the name matters: without it the bold face would satisfy this check too.
  EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSans "))) << fonts.toStdString();
  const auto heading = testsupport::pdf_word(file, 1, QStringLiteral("Bilezik"));
  // The first of two labels starts at 6 mm, so its centre is 6 + 29 = 35.
  EXPECT_NEAR((heading.x_min + heading.x_max) / 2, 35, 0.3);
  // Baseline 4.5 mm below the label's top edge, which is 10 mm below the page's.
  EXPECT_NEAR(heading.y_max, 14.5, 1.0);
}

TEST_F(LabelSheetTest, ShortCodesKeepTheirModuleAndLongOnesShrinkOnceToFitTheLabel) {
  const labels::Code128 short_code = labels::_build_barcode(QStringLiteral("AB/001"));
  EXPECT_DOUBLE_EQ(short_code.module_width(), 0.3);
  EXPECT_DOUBLE_EQ(short_code.quiet_zone(), 6.35);
  // 12.7 mm is the two 6.35 mm quiet zones, which are part of width() but not of bars_width().
  EXPECT_NEAR(short_code.width(), short_code.modules() * 0.3 + 12.7, 1e-9);

  const labels::Code128 first(kLongCode, 0.3, 11);
  const labels::Code128 long_code = labels::_build_barcode(kLongCode);
  EXPECT_GT(first.width(), 50.0);
  // The module is scaled by 50 over the full width, quiet zones included. A 100 mm symbol would
  // get a 0.15 mm module: its 87.3 mm of bars become 43.65, and with the zones the total is 56.35.
  // That is why the bars end below 50 and the whole symbol above it.
  EXPECT_NEAR(long_code.module_width(), 0.3 * 50.0 / first.width(), 1e-12);
  EXPECT_LT(long_code.bars_width(), 50.0);
  EXPECT_GT(long_code.width(), 50.0);  // the quiet zones stay 6.35 mm while the bars shrink
}

TEST_F(LabelSheetTest, DrawnBarsDecodeToTheSameCodes) {
  // The mix covers a slash, digits alone, a code that has to shrink and a plain system code on one
  // page.
  const QStringList codes = {QStringLiteral("AB/001"), QStringLiteral("2000000012345"), kLongCode,
                             QStringLiteral("SYS-1A2B3C4D")};
  const QString file = path(QStringLiteral("decode.pdf"));
  labels::write_label_sheet(file, codes, QStringLiteral("RIDODA"));
  QStringList expected = codes;
  // The comparison is made in sorted order, so this test does not depend on where each symbol was
  // found.
  expected.sort();
  EXPECT_EQ(labeltest::decoded_codes(file, 1), expected);
}

TEST_F(LabelSheetTest, LongCodeBarsStayWithinFiftyMillimetresCentredOnTheLabel) {
  const QString file = path(QStringLiteral("long.pdf"));
  labels::write_label_sheet(file, {kLongCode}, QStringLiteral("RIDODA"));
  EXPECT_EQ(labeltest::decoded_codes(file, 1), QStringList{kLongCode});

  // A one-pixel band through the middle of the bars (label bottom 255 mm, bars 10 to 21 mm above
  // it), across the whole page width.
  const int dpi = 600;
  // Rounds millimetres to the nearest pixel: 26.5 mm from the top at 600 dpi is row 626.
  const auto px = [&](double mm) { return int(std::lround(mm / 25.4 * dpi)); };
  QTemporaryDir out;
  const QImage band(labeltest::render_page(out, file, 1, dpi, 0, px(297 - (255 + 15.5)), px(210), 1));
  ASSERT_FALSE(band.isNull());
  int first = -1, last = -1;
  // Finds the outermost dark pixels, so the measured span is the bars without their white quiet
  // zones.
  for (int x = 0; x < band.width(); ++x)
    if (qGray(band.pixel(x, 0)) < 128) {
      if (first < 0) first = x;
      last = x;
    }
  ASSERT_GE(first, 0);
  // last is the index of a dark pixel, and adding one gives its right edge instead of its left.
  const double left = first * 25.4 / dpi, right = (last + 1) * 25.4 / dpi;
  EXPECT_LT(right - left, 50.0);
  // The 58 mm label runs from 146 to 204 mm, so 50 mm centred on it is 150 to 200, with 0.1 mm
  // allowed for pixel rounding.
  EXPECT_GT(left, 146 + 4 - 0.1);
  EXPECT_LT(right, 146 + 54 + 0.1);
  EXPECT_NEAR((left + right) / 2, 175, 0.2);
}

TEST_F(LabelSheetTest, SheetsPassQpdfCheckWithAndWithoutTheOpenAction) {
  // Thirty codes need a second page, so the check also covers a multi-page file whose catalogue
  // was changed.
  for (bool open_action : {false, true}) {
    const QString file = path(open_action ? QStringLiteral("auto.pdf") : QStringLiteral("plain.pdf"));
    labels::write_label_sheet(file, numbered(30), QStringLiteral("RIDODA"), open_action);
    EXPECT_EQ(labeltest::qpdf_check(file), 0) << open_action;
    EXPECT_EQ(labeltest::pdfinfo_pages(file), 2);
  }
}

TEST_F(LabelSheetTest, OpenActionIsAddedToTheCatalogueKeepingItsEntries) {
  const QString file = path(QStringLiteral("auto.pdf"));
  labels::write_label_sheet(file, numbered(3), QStringLiteral("RIDODA"), true);
  const QString trailer = labeltest::qpdf_object(file, QStringLiteral("trailer"));
  // The catalogue's object number differs from file to file, so it is taken from the trailer
  // before the object is asked for.
  const auto root = QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(trailer);
  ASSERT_TRUE(root.hasMatch()) << trailer.toStdString();
  const QString catalogue = labeltest::qpdf_object(file, root.captured(1));
  EXPECT_TRUE(catalogue.contains(QStringLiteral("/Type /Catalog"))) << catalogue.toStdString();
  EXPECT_TRUE(catalogue.contains(QStringLiteral("/Pages "))) << catalogue.toStdString();
  // qpdf writes the string's brackets escaped.
  EXPECT_TRUE(catalogue.contains(
      QStringLiteral("/OpenAction << /JS (this.print\\({bUI:true,bSilent:false,bShrinkToFit:true}\\);) /S /JavaScript >>")))
      << catalogue.toStdString();
  EXPECT_EQ(testsupport::pdf_page_count(file), 1);
  // The bytes are checked as well because qpdf prints the dictionary in its own form, with sorted
  // keys and escaped brackets; the file itself holds /S first and the balanced brackets unescaped.
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_TRUE(raw.readAll().contains(
      "/OpenAction << /S /JavaScript /JS (this.print({bUI:true,bSilent:false,bShrinkToFit:true});) >>"));
}

TEST_F(LabelSheetTest, CatalogueUpdateRefusesFilesItCannotRead) {
  EXPECT_THROW(labels::add_catalogue_entry("not a pdf", "OpenAction", "null"), core::RidodaError);
  // This input has the PDF markers, but its startxref offset lies far past the end of the data.
  EXPECT_THROW(labels::add_catalogue_entry("%PDF-1.4\nstartxref\n999999\n%%EOF\n", "OpenAction", "null"),
               core::RidodaError);
  // Balanced brackets stay as they are and a backslash is doubled. In the next case the counts
  // match but the closing bracket comes first, so both are escaped.
  EXPECT_EQ(labels::pdf_literal_string(QStringLiteral("a(b)\\c")), QByteArray("(a(b)\\\\c)"));
  EXPECT_EQ(labels::pdf_literal_string(QStringLiteral(")a(")), QByteArray("(\\)a\\()"));
}

TEST_F(LabelSheetTest, CodeThatCannotBeEncodedFailsWithoutWritingAFile) {
  // Both rounds use the same file name, so a file left by the empty code would also show in the
  // second round.
  for (const QString& code : {QString(), QStringLiteral("ĞÜŞ-1")}) {
    const QString file = path(QStringLiteral("bad.pdf"));
    EXPECT_THROW(labels::write_label_sheet(file, {code}, QStringLiteral("RIDODA")), core::RidodaError);
    EXPECT_FALSE(QFile::exists(file));
  }
}

TEST_F(LabelSheetTest, ProposedNamesUseTheLocalTime) {
  // Single-digit parts show the zero padding: 07:05:09 gives 0705 in the proposed names and
  // 070509, with seconds, in the automatic one.
  const QDateTime at(QDate(2026, 3, 9), QTime(7, 5, 9));
  EXPECT_EQ(labels::proposed_sheet_name(QStringLiteral("Barkodlar_A4_"), at), QStringLiteral("Barkodlar_A4_0705.pdf"));
  EXPECT_EQ(labels::proposed_sheet_name(QStringLiteral("Barkodlar_"), at), QStringLiteral("Barkodlar_0705.pdf"));
  EXPECT_EQ(QFileInfo(labels::auto_print_path(at)).fileName(), QStringLiteral("AutoPrint_Barkod_070509.pdf"));
  EXPECT_EQ(QFileInfo(labels::auto_print_path(at)).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
}

}  // namespace
