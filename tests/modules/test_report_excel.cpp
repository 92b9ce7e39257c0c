// The spreadsheet table report read back by unzipping: sheet title, column widths, header style,
// texts kept as texts, the cell cut, the summary under the table, and the refusals.

#include "core/decimal.h"
#include "modules/reports/excel_report_generator.h"
#include "support/report_files.h"
#include "support/scripted_prompts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

using testsupport::PromptCall;
using testsupport::ScriptedPrompts;
using testsupport::xlsx_part;

// The texts the writer looks up by key. {filename} is replaced by the bare file name, as in
// "rapor.xlsx oluşturuldu."; the English opening of the failure prompts is not among them.
core::SafeLangDict report_lang() {
  core::SafeLangDict lang;
  lang.insert(QStringLiteral("success"), QStringLiteral("Başarılı"));
  lang.insert(QStringLiteral("pdf_created"), QStringLiteral("{filename} oluşturuldu."));
  lang.insert(QStringLiteral("error"), QStringLiteral("Hata"));
  lang.insert(QStringLiteral("excel_library_missing"), QStringLiteral("Excel kütüphanesi yok."));
  return lang;
}

// The cells of the sheet: reference ("A1") -> its XML element.
QMap<QString, QString> cells(const QString& sheet_xml) {
  QMap<QString, QString> out;
  // The "/>" branch ends an empty cell at its own tag. Without it the match would run on to the
  // next cell's "</c>" and swallow that cell. The dot has to match line feeds as well, since cell
  // texts may contain them.
  static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"[^>]*?(?:/>|>.*?</c>)"),
                                       QRegularExpression::DotMatchesEverythingOption);
  for (auto it = cell.globalMatch(sheet_xml); it.hasNext();) {
    const auto m = it.next();
    out.insert(m.captured(1), m.captured(0));
  }
  return out;
}

// The text of a cell, whether inline or from the shared strings.
QString cell_text(const QString& path, const QString& element) {
  // Takes what stands between the <t> tags as it is in the XML: entities and _xHHHH_ escapes are
  // not decoded, so tests compare the stored form. An element without <t> gives an empty text.
  static const QRegularExpression inline_text(QStringLiteral("<t[^>]*>(.*?)</t>"),
                                              QRegularExpression::DotMatchesEverythingOption);
  // With t="s" the cell's <v> holds a zero-based position in the shared strings instead of the
  // text, so the <si> items are counted up to it. A position past the end gives an empty text.
  if (element.contains(QStringLiteral("t=\"s\""))) {
    static const QRegularExpression index(QStringLiteral("<v>([0-9]+)</v>"));
    const int i = index.match(element).captured(1).toInt();
    static const QRegularExpression item(QStringLiteral("<si>(.*?)</si>"), QRegularExpression::DotMatchesEverythingOption);
    int n = 0;
    for (auto it = item.globalMatch(xlsx_part(path, QStringLiteral("xl/sharedStrings.xml"))); it.hasNext(); ++n) {
      const auto m = it.next();
      if (n == i) return inline_text.match(m.captured(1)).captured(1);
    }
    return QString();
  }
  return inline_text.match(element).captured(1);
}

// A cell without an s attribute uses format 0, so "no style" and "style 0" read the same here.
int style_index(const QString& element) {
  static const QRegularExpression s(QStringLiteral(" s=\"([0-9]+)\""));
  const auto m = s.match(element);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The <xf> of cellXfs at `index`.
QString cell_format(const QString& styles, int index) {
  // The search starts at cellXfs because cellStyleXfs, which comes earlier in the styles part,
  // holds <xf> elements too; counting those would shift every index.
  const qsizetype from = styles.indexOf(QStringLiteral("<cellXfs"));
  static const QRegularExpression xf(QStringLiteral("<xf [^>]*?(?:/>|>.*?</xf>)"));
  int n = 0;
  for (auto it = xf.globalMatch(styles, from); it.hasNext(); ++n) {
    const auto m = it.next();
    if (n == index) return m.captured(0);
  }
  return QString();
}

// Finds the zero-based entry of a list such as fonts or borders, starting at the list's opening
// tag. An entry needs a closing tag of its own to be counted.
QString nth_element(const QString& styles, const QString& list, const QString& tag, int index) {
  const qsizetype from = styles.indexOf(QLatin1Char('<') + list);
  // "[ >]" after the tag name keeps "<font" from matching the list's own "<fonts". The pattern
  // depends on the arguments, so unlike the fixed ones it cannot be static.
  const QRegularExpression element(QLatin1Char('<') + tag + QStringLiteral("[ >].*?</") + tag + QLatin1Char('>'),
                                   QRegularExpression::DotMatchesEverythingOption);
  int n = 0;
  for (auto it = element.globalMatch(styles, from); it.hasNext(); ++n) {
    const auto m = it.next();
    if (n == index) return m.captured(0);
  }
  return QString();
}

// Gives 0 when the attribute is absent, because an empty capture converts to 0. A result of 0
// therefore means either the default entry or no attribute.
int attribute(const QString& element, const QString& name) {
  const QRegularExpression re(QLatin1Char(' ') + name + QStringLiteral("=\"([0-9]+)\""));
  return re.match(element).captured(1).toInt();
}

// Column number (1-based) -> width attribute.
QMap<int, double> column_widths(const QString& sheet_xml) {
  QMap<int, double> out;
  static const QRegularExpression col(QStringLiteral("<col min=\"([0-9]+)\" max=\"([0-9]+)\" width=\"([0-9.]+)\""));
  for (auto it = col.globalMatch(sheet_xml); it.hasNext();) {
    const auto m = it.next();
    // One <col> may cover a run of columns: min 2 and max 4 yield entries for 2, 3 and 4, all with
    // the same width.
    for (int c = m.captured(1).toInt(); c <= m.captured(2).toInt(); ++c) out.insert(c, m.captured(3).toDouble());
  }
  return out;
}

// Gives each test its own folder, prompt recorder and writer. Tests call generate(), then unzip
// the file it wrote or read the recorded prompts when it refused.
class ReportExcelTest : public ::testing::Test {
 protected:
  // The switch is set through a free function and outlives the fixture. Restoring it here also
  // covers a test that stops at a failed ASSERT; otherwise later tests in the same process would
  // be refused.
  void TearDown() override { reports::set_spreadsheet_writer_available(true); }
  QString path(const QString& name) const { return folder.filePath(name); }
  // Returns the path of the written file, or nullopt after a refusal. The outcome is also shown as
  // a prompt in both cases.
  std::optional<QString> generate(const QString& title, const QStringList& headers, const reports::ReportRows& rows,
                                  const reports::SummaryData& summary, const QString& file) {
    return writer.generate_report(title, headers, rows, summary, file);
  }
  QTemporaryDir folder;
  // Records the prompts with icon, title, text and parent, in the order they were shown, so a test
  // can look at the first or the last one.
  ScriptedPrompts prompts;
  reports::ExcelReportGenerator writer{nullptr, nullptr, report_lang()};
};

TEST_F(ReportExcelTest, LayoutStylesWidthsAndSummary) {
  const QString file = path(QStringLiteral("rapor.xlsx"));
  reports::SummaryData summary;
  // Longer than anything in column B's data, so the width check below would fail if summary texts
  // were measured.
  summary.insert(QStringLiteral("ÖZET 1"), QStringLiteral("Toplam Satış: 1.250 TL - uzun bir özet değeri"));
  summary.insert(QStringLiteral("ÖZET 2"), 42);
  const QString title = QStringLiteral("Müşteri Hesap Özeti Raporu 2024 Aralık Ayı");  // 42 characters
  // The rows differ in length on purpose: the second stops after two cells, and the third has four
  // under three headers.
  ASSERT_EQ(generate(title, {QStringLiteral("Müşteri"), QStringLiteral("Tutar"), QStringLiteral("Not")},
                     {{QStringLiteral("Ayşe Yılmaz Çelik"), QStringLiteral("=SUM(A1)"), QStringLiteral("a")},
                      {QStringLiteral("Ali"), 12.5},
                      {QStringLiteral("Veli"), QStringLiteral("+90 555"), QString(), QStringLiteral("fazla")}},
                     summary, file),
            file);
  // ASSERT, because the lines below index the first call.
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Information);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Başarılı"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("rapor.xlsx oluşturuldu."));
  EXPECT_EQ(prompts.calls()[0].parent, nullptr);

  // The title is longer than the 30 characters kept for the sheet name, so the name ends at "202".
  EXPECT_TRUE(xlsx_part(file, QStringLiteral("xl/workbook.xml"))
                  .contains(QStringLiteral("<sheet name=\"") + title.left(30) + QLatin1Char('"')));
  const QString sheet = xlsx_part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
  const auto c = cells(sheet);
  EXPECT_EQ(cell_text(file, c.value("A1")), QStringLiteral("Müşteri"));
  EXPECT_EQ(cell_text(file, c.value("A2")), QStringLiteral("Ayşe Yılmaz Çelik"));
  // A text that looks like a formula stays a text.
  EXPECT_EQ(cell_text(file, c.value("B2")), QStringLiteral("=SUM(A1)"));
  // An <f> element would mean that the text had been stored as a formula.
  EXPECT_FALSE(sheet.contains(QStringLiteral("<f>")));
  // A number is written as a bare <v>. Without a t attribute the cell counts as numeric, which the
  // next check makes sure of.
  EXPECT_TRUE(c.value("B3").contains(QStringLiteral("<v>12.5</v>")));
  EXPECT_FALSE(c.value("B3").contains(QStringLiteral("t=\"")));
  // The extra cell is written although no header stands above it.
  EXPECT_EQ(cell_text(file, c.value("D4")), QStringLiteral("fazla"));
  // Data ends on row 4; row 5 is empty; the summary fills rows 6 and 7.
  EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A5\"")));
  EXPECT_EQ(cell_text(file, c.value("A6")), QStringLiteral("ÖZET 1"));
  EXPECT_EQ(cell_text(file, c.value("B6")), QStringLiteral("Toplam Satış: 1.250 TL - uzun bir özet değeri"));
  EXPECT_EQ(cell_text(file, c.value("A7")), QStringLiteral("ÖZET 2"));
  EXPECT_TRUE(c.value("B7").contains(QStringLiteral("<v>42</v>")));

  // Widths: longest text (header included, summary left out) + 2. A position a row does not
  // reach counts as 4.
  const QMap<int, double> widths = column_widths(sheet);
  // A: "Ayşe Yılmaz Çelik" has 17 characters. B: "=SUM(A1)" has 8. C: "Not" has 3 and "a" 1, but
  // the short second row counts as 4. D: "fazla" has 5, more than the 4 for the rows and the
  // header that do not reach it.
  const double expected[] = {17 + 2, 8 + 2, 4 + 2, 5 + 2};
  ASSERT_EQ(widths.size(), 4);
  for (int col = 1; col <= 4; ++col) {
    // The stored width includes the font's padding, a fraction of one character, so it lies
    // between the expected value and the next whole number.
    EXPECT_GE(widths.value(col), expected[col - 1]) << col;
    EXPECT_LT(widths.value(col), expected[col - 1] + 1) << col;
  }

  // Header cells: bold, centred both ways, thin border on all four sides. The summary labels are
  // bold only; data cells carry no style.
  const QString styles = xlsx_part(file, QStringLiteral("xl/styles.xml"));
  for (const char* ref : {"A1", "B1", "C1"}) {
    // A cell's s attribute leads to an <xf>, and that holds the fontId and borderId used to look
    // up the font and border lists below.
    const QString xf = cell_format(styles, style_index(c.value(ref)));
    EXPECT_TRUE(xf.contains(QStringLiteral("horizontal=\"center\""))) << ref;
    EXPECT_TRUE(xf.contains(QStringLiteral("vertical=\"center\""))) << ref;
    EXPECT_TRUE(nth_element(styles, QStringLiteral("fonts"), QStringLiteral("font"), attribute(xf, QStringLiteral("fontId")))
                    .contains(QStringLiteral("<b/>")))
        << ref;
    const QString border =
        nth_element(styles, QStringLiteral("borders"), QStringLiteral("border"), attribute(xf, QStringLiteral("borderId")));
    for (const char* side : {"left", "right", "top", "bottom"})
      EXPECT_TRUE(border.contains(QStringLiteral("<%1 style=\"thin\"").arg(QString::fromLatin1(side)))) << ref << side;
  }
  const QString label_xf = cell_format(styles, style_index(c.value("A6")));
  EXPECT_TRUE(nth_element(styles, QStringLiteral("fonts"), QStringLiteral("font"), attribute(label_xf, QStringLiteral("fontId")))
                  .contains(QStringLiteral("<b/>")));
  // Border 0 is the default entry, so the label has bold type without the header's lines.
  EXPECT_EQ(attribute(label_xf, QStringLiteral("borderId")), 0);
  EXPECT_EQ(style_index(c.value("A2")), 0);
  // The summary's value stays unstyled; the bold type belongs to the label beside it.
  EXPECT_EQ(style_index(c.value("B6")), 0);
}

// The widths as the file stores them: the column's characters (longest text plus 2) with the
// default font's cell padding, by the format's own rule, written with a point in any locale.
TEST_F(ReportExcelTest, ColumnWidthsAreStoredWithTheFontsPadding) {
  const QString file = path(QStringLiteral("genislik.xlsx"));
  // A data cell longest (10), a header longest (8), a Turkish text counted by its characters (9).
  ASSERT_EQ(generate(QStringLiteral("Genişlik"), {QStringLiteral("Açıklama"), QStringLiteral("Ürün Adı"), QStringLiteral("Durum")},
                     {{QStringLiteral("Bilezik 22"), QStringLiteral("Ali"), QStringLiteral("Ödenmiş 5")},
                      {QStringLiteral("Küpe"), QStringLiteral("Veli"), QStringLiteral("Açık")}},
                     {}, file),
            file);
  const QString sheet = xlsx_part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
  // Captures the width as text, up to the closing quote. A decimal comma would thus show up in the
  // comparison instead of being skipped by a digits-and-point pattern.
  static const QRegularExpression col(QStringLiteral("<col min=\"([0-9]+)\" max=\"[0-9]+\" width=\"([^\"]*)\""));
  QStringList stored;
  for (auto it = col.globalMatch(sheet); it.hasNext();) stored << it.next().captured(2);
  // 12, 10 and 11 characters: truncate((n * 7 + 5) / 7 * 256) / 256.
  EXPECT_EQ(stored, (QStringList{"12.7109375", "10.7109375", "11.7109375"}));
}

TEST_F(ReportExcelTest, LongTextIsCutAndEmptySummaryWritesNothingAfterTheData) {
  const QString file = path(QStringLiteral("uzun.xlsx"));
  // Above the format's limit of 32,767 characters per cell. "ş" takes two bytes in UTF-8, so a cut
  // measured in bytes would come out at a different length.
  const QString long_text = QStringLiteral("ş").repeated(40000);
  ASSERT_EQ(generate(QStringLiteral("Uzun"), {QStringLiteral("Metin")}, {{long_text}}, {}, file), file);
  const QString sheet = xlsx_part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
  const auto c = cells(sheet);
  EXPECT_EQ(cell_text(file, c.value("A2")), QStringLiteral("ş").repeated(32767));
  // A1 and A2 only: an empty summary adds neither labels nor values.
  EXPECT_EQ(c.size(), 2);
  // The format's widest column, not the 32,769 the rule would give.
  EXPECT_GE(column_widths(sheet).value(1), 255);
  EXPECT_LT(column_widths(sheet).value(1), 256);
}

TEST_F(ReportExcelTest, RefusalsWriteNoFile) {
  // The reason is a part of the message that tells one refusal from another. For the control
  // character it is the cell's reference: row 1 is the header, so the first data row is A2.
  struct Case {
    const char* name;
    QString title;
    reports::ReportRows rows;
    QString reason;
  };
  const QList<Case> cases = {
      {"empty title", QString(), {{QStringLiteral("a")}}, QStringLiteral("Sayfa adı boş olamaz.")},
      {"control character", QStringLiteral("Rapor"), {{QStringLiteral("a\x01b")}}, QStringLiteral("A2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
    // The recorder keeps the calls of earlier cases, so each case is measured against the count
    // before it.
    const qsizetype before = prompts.calls().size();
    EXPECT_EQ(generate(c.title, {QStringLiteral("Metin")}, c.rows, {}, file), std::nullopt);
    EXPECT_FALSE(QFile::exists(file));
    // One prompt for each refusal, and the last() below needs at least that one.
    ASSERT_EQ(prompts.calls().size(), before + 1);
    const PromptCall& box = prompts.calls().last();
    EXPECT_EQ(box.icon, prompts::Icon::Critical);
    EXPECT_EQ(box.title, QStringLiteral("Hata"));
    EXPECT_EQ(box.parent, nullptr);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Excel could not be created: "))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(c.reason)) << box.text.toStdString();
  }
  // A slash past the 30th character is cut away with the rest of the title.
  const QString file = path(QStringLiteral("kesik.xlsx"));
  // Also shows that a report with headers and no rows is accepted.
  EXPECT_EQ(generate(QStringLiteral("a").repeated(30) + QStringLiteral("/b"), {QStringLiteral("x")}, {}, {}, file), file);
  // Tab, line feed and carriage return are stored.
  EXPECT_EQ(generate(QStringLiteral("Rapor"), {QStringLiteral("x")}, {{QStringLiteral("a\tb\nc\rd")}}, {}, file), file);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).contains(QStringLiteral("kesik.xlsx")));
  // The two successful reports share one name, so the second replaces the first, and the refused
  // cases left nothing behind. Hidden files are listed because a temporary file may have a dot
  // name.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left
}

// Every title gives a sheet name the format takes; the sheet is written under it.
TEST_F(ReportExcelTest, TitleBecomesAValidSheetName) {
  struct Case {
    QString title;
    QString sheet;
  };
  const QList<Case> cases = {
      {QStringLiteral("Kâr / Zarar Raporu"), QStringLiteral("Kâr - Zarar Raporu")},
      {QStringLiteral("Alış\\Satış: Ocak?*"), QStringLiteral("Alış-Satış- Ocak--")},
      {QStringLiteral("[Özet] Kasa"), QStringLiteral("(Özet) Kasa")},
      {QStringLiteral("'Müşteri'"), QStringLiteral("Müşteri")},
      {QStringLiteral("Çok uzun bir rapor başlığı / 2026 yılı"), QStringLiteral("Çok uzun bir rapor başlığı - 2")},
      {QStringLiteral("a").repeated(29) + QStringLiteral("'b"), QStringLiteral("a").repeated(29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    // The name is checked on the function first and then in the written workbook, so a writer that
    // did not use the function would be noticed.
    EXPECT_EQ(reports::sheet_name_of(c.title), c.sheet);
    const QString file = path(QStringLiteral("sayfa.xlsx"));
    ASSERT_EQ(generate(c.title, {QStringLiteral("x")}, {{QStringLiteral("a")}}, {}, file), file);
    EXPECT_TRUE(xlsx_part(file, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("<sheet name=\"") + c.sheet.toHtmlEscaped() + QLatin1Char('"')));
  }
}

TEST_F(ReportExcelTest, FailureKeepsAnExistingFile) {
  const QString file = path(QStringLiteral("eski.xlsx"));
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("eski");
  old.close();
  // The empty title is refused, and the bytes written above must still be there afterwards.
  EXPECT_EQ(generate(QString(), {QStringLiteral("x")}, {}, {}, file), std::nullopt);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("eski"));
  old.close();
  // The folder "yok" does not exist. The writer reports this instead of creating it.
  EXPECT_EQ(generate(QStringLiteral("Rapor"), {QStringLiteral("x")}, {}, {}, path(QStringLiteral("yok/rapor.xlsx"))),
            std::nullopt);
  EXPECT_TRUE(prompts.calls().last().text.contains(QStringLiteral("Klasöre yazılamıyor")));
}

// Readers take "_xHHHH_" in a text for an escaped character; a typed one must read back as typed.
TEST_F(ReportExcelTest, TextsAreStoredSoTheyReadBackAsTyped) {
  struct Case {
    QString typed;
    QString stored;
  };
  // "_x005F_" stands for an underscore, so escaping the first underscore of a sequence is enough.
  // In "_x005F_x0041_" two sequences share the middle underscore and both need the escape, so the
  // scan must not skip past a whole match. Hex digits count in either case, but the "x" has to be
  // lower case.
  const QList<Case> cases = {
      {QStringLiteral("_x0041_"), QStringLiteral("_x005F_x0041_")},
      {QStringLiteral("a_x00e9_b_x00E9_"), QStringLiteral("a_x005F_x00e9_b_x005F_x00E9_")},
      {QStringLiteral("_x005F_x0041_"), QStringLiteral("_x005F_x005F_x005F_x0041_")},
      {QStringLiteral("__x0041__"), QStringLiteral("__x005F_x0041__")},
      // Not such a sequence: left alone.
      {QStringLiteral("_x41_ _X0041_ _x00G1_ _x0041"), QStringLiteral("_x41_ _X0041_ _x00G1_ _x0041")},
      {QStringLiteral("<a & b>"), QStringLiteral("&lt;a &amp; b&gt;")},
      // XML parsers fold a carriage return into a line feed; escaped, it stays what it was.
      {QStringLiteral("a\r\nb\tc"), QStringLiteral("a_x000D_\nb\tc")},
      {QStringLiteral("Müşteri \"Ş\""), QStringLiteral("Müşteri \"Ş\"")},
  };
  const QString file = path(QStringLiteral("metin.xlsx"));
  reports::ReportRows rows;
  // One cell per row, so case i lands in row i + 2, below the header.
  for (const Case& c : cases) rows.append({c.typed});
  // The title and the header contain such sequences too, because the sheet name and header cells
  // need the same escaping as data cells.
  ASSERT_EQ(generate(QStringLiteral("Rapor _x0041_"), {QStringLiteral("_x0042_")}, rows, {}, file), file);
  // unzip -t unpacks every entry and compares its checksum, which reading single parts would not
  // cover.
  EXPECT_TRUE(testsupport::tool_output(QStringLiteral("unzip"), {QStringLiteral("-t"), file})
                  .contains(QStringLiteral("No errors detected")));
  EXPECT_TRUE(xlsx_part(file, QStringLiteral("xl/workbook.xml"))
                  .contains(QStringLiteral("<sheet name=\"Rapor _x005F_x0041_\"")));
  const auto c = cells(xlsx_part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
  EXPECT_EQ(cell_text(file, c.value("A1")), QStringLiteral("_x005F_x0042_"));
  for (qsizetype i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].typed.toStdString());
    EXPECT_EQ(cell_text(file, c.value(QStringLiteral("A%1").arg(i + 2))), cases[i].stored);
  }
}

TEST_F(ReportExcelTest, NumbersAreStoredInTheirShortestRoundTripForm) {
  struct Case {
    QVariant value;
    const char* stored;
  };
  // 0.1 + 0.2 needs all 17 digits to read back as the same double, while 0.1 needs one. Whole
  // numbers carry no decimal point, and the Decimal "12.50" loses its trailing zero.
  const QList<Case> cases = {
      {0.1, "0.1"},
      {1e-05, "1e-05"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789.123, "123456789.123"},
      {-2.5, "-2.5"},
      {1e20, "1e+20"},
      {2.0 / 3.0, "0.6666666666666666"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {42, "42"},
      {qint64(-7), "-7"},
      {QVariant::fromValue(core::Decimal::from_string(QStringLiteral("12.50"))), "12.5"},
  };
  const QString file = path(QStringLiteral("sayi.xlsx"));
  reports::ReportRows rows;
  for (const Case& c : cases) rows.append({c.value});
  ASSERT_EQ(generate(QStringLiteral("Rapor"), {QStringLiteral("Tutar")}, rows, {}, file), file);
  const auto c = cells(xlsx_part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
  for (qsizetype i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].stored);
    const QString element = c.value(QStringLiteral("A%1").arg(i + 2));
    EXPECT_TRUE(element.contains(QStringLiteral("<v>") + QString::fromLatin1(cases[i].stored) + QStringLiteral("</v>")))
        << element.toStdString();
    // A t attribute would give the cell another type, for example text.
    EXPECT_FALSE(element.contains(QStringLiteral(" t=\""))) << element.toStdString();
  }
}

TEST_F(ReportExcelTest, NumbersTheFormatCannotHoldAreRefused) {
  for (const double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(value);
    const QString file = path(QStringLiteral("sonsuz.xlsx"));
    // The valid 1.5 comes first, so the refusal names A3 and must leave no file although good
    // cells precede the bad one.
    EXPECT_EQ(generate(QStringLiteral("Rapor"), {QStringLiteral("Tutar")}, {{1.5}, {value}}, {}, file), std::nullopt);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(prompts.calls().last().text, QStringLiteral("Excel could not be created: Hücre A3 sonlu olmayan bir sayı içeriyor."));
  }
}

// A sheet far larger than the pieces it is streamed and compressed in reads back whole.
TEST_F(ReportExcelTest, LargeSheetReadsBackWhole) {
  // Hash texts are repeatable, so the expected value can be computed again when reading, and they
  // compress badly. 64 hex digits carry 32 bytes, so 20,000 rows keep about 640,000 bytes, above
  // the 524,288 asked for below.
  const auto text_of = [](int i) {
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex());
  };
  reports::ReportRows rows;
  // A quarter is exact in binary, so the stored number is the row's index followed by ".25".
  for (int i = 0; i < 20000; ++i) rows.append({text_of(i), i + 0.25});
  const QString file = path(QStringLiteral("buyuk.xlsx"));
  ASSERT_EQ(generate(QStringLiteral("Rapor"), {QStringLiteral("Kod"), QStringLiteral("Tutar")}, rows, {}, file), file);
  // ASSERT, because with a smaller file the checks below would not exercise output in several
  // pieces.
  ASSERT_GT(QFileInfo(file).size(), 1 << 19);  // more than two pieces of compressed output
  EXPECT_TRUE(testsupport::tool_output(QStringLiteral("unzip"), {QStringLiteral("-t"), file})
                  .contains(QStringLiteral("No errors detected")));
  const QString sheet = xlsx_part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
  // 20,000 data rows and the header.
  EXPECT_EQ(sheet.count(QStringLiteral("<row ")), 20001);
  const auto c = cells(sheet);
  // The first row, one from the middle and the last, which would show lost or shifted rows.
  for (const int i : {0, 9999, 19999}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cell_text(file, c.value(QStringLiteral("A%1").arg(i + 2))), text_of(i));
    EXPECT_TRUE(c.value(QStringLiteral("B%1").arg(i + 2)).contains(QStringLiteral("<v>%1.25</v>").arg(i)));
  }
  // The closing tag at the very end shows that the stream was not cut short.
  EXPECT_TRUE(sheet.endsWith(QStringLiteral("</worksheet>")));
}

TEST_F(ReportExcelTest, MissingWriterRefusesWithItsMessage) {
  // TearDown switches the writer back on.
  reports::set_spreadsheet_writer_available(false);
  const QString file = path(QStringLiteral("yok.xlsx"));
  EXPECT_EQ(generate(QStringLiteral("Rapor"), {QStringLiteral("x")}, {{QStringLiteral("a")}}, {}, file), std::nullopt);
  EXPECT_FALSE(QFile::exists(file));
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Hata"));
  // The text stands alone, without the "Excel could not be created: " that opens the other
  // refusals.
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Excel kütüphanesi yok."));
}

}  // namespace
