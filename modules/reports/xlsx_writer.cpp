/*
 * Writes a one-sheet workbook straight into a zip archive. The constructor checks the sheet name,
 * writes the fixed parts whole and leaves the sheet's entry open; write_row then appends rows to a
 * text buffer that goes to the archive in pieces, and finish closes the sheet and the archive. The
 * calls must come in that order, with finish after the last row, or the sheet's XML stays
 * unclosed. Texts are stored inside their cells, so no shared string table has to be gathered
 * first.
 */
#include "modules/reports/xlsx_writer.h"

#include "core/decimal.h"
#include "core/errors.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace reports {
namespace {

// Has to be the first thing in a part, since XML allows nothing ahead of it. write_part puts it
// before each fixed part, and the constructor before the sheet.
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Compared with a count of code points, not UTF-16 units, in check_sheet_name.
constexpr qsizetype kMaxSheetNameChars = 31;
// The sheet's XML goes to the archive in pieces of about this size.
constexpr std::size_t kSheetChunk = 256 * 1024;

// The package's list of part types. "rels" and "xml" have defaults by extension; the workbook,
// sheet and styles parts need their own entry, whose PartName must match the name the constructor
// gives the zip entry.
constexpr std::string_view kContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

// The entry point of the package: readers follow this relationship to find the workbook, so its
// Target must match that part's entry name.
constexpr std::string_view kPackageRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// Targets are relative to the workbook's folder, "xl/". The id "rId1" is the one the workbook's
// sheet element refers to, so the two must change together.
constexpr std::string_view kWorkbookRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

// Cell formats by XlsxStyle: 0 plain, 1 header, 2 bold.
constexpr std::string_view kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"2\">"
    "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "</fonts>"
    "<fills count=\"2\">"
    "<fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "</fills>"
    "<borders count=\"2\">"
    "<border><left/><right/><top/><bottom/><diagonal/></border>"
    "<border><left style=\"thin\"><color auto=\"1\"/></left><right style=\"thin\"><color auto=\"1\"/></right>"
    "<top style=\"thin\"><color auto=\"1\"/></top><bottom style=\"thin\"><color auto=\"1\"/></bottom>"
    "<diagonal/></border>"
    "</borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"3\">"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" applyBorder=\"1\" "
    "applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// to_chars writes no terminating zero, so the end of the digits is taken from `result.ptr`. The
// shortest form of a double has at most 24 characters, which fits the buffer.
void append_number(std::string& out, double value) {
  // The shortest digits that read back as the same double, with "." whatever the C locale is.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// The longest value, the lowest long long, takes 20 characters with its sign.
void append_number(std::string& out, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Takes both letter cases, so a typed "_x00e9_" is recognized as well as "_x00E9_".
bool is_hex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Whether `text` holds an escaped character "_xHHHH_" at `i`.
bool escape_sequence_at(const QString& text, qsizetype i) {
  // The sequence is seven characters long. Checking the length first keeps the reads at `i + 1`
  // and `i + 6` inside the text.
  if (i + 7 > text.size() || text.at(i) != u'_' || text.at(i + 1) != u'x' || text.at(i + 6) != u'_') return false;
  for (qsizetype k = i + 2; k < i + 6; ++k)
    if (!is_hex(text.at(k).unicode())) return false;
  return true;
}

// Pads to four digits: a carriage return, 13, becomes "_x000D_". Only the digits are upper-cased,
// as the "x" must stay small.
void append_escaped_hex(QString& out, char16_t c) {
  out += QStringLiteral("_x") + QString::number(c, 16).toUpper().rightJustified(4, u'0') + u'_';
}

// Text as the sheet's XML holds it. Readers take "_xHHHH_" for an escaped character, so the
// underscore that starts a typed one is itself written escaped ("_x005F_x0041_"); a carriage
// return, which XML parsers fold into a line feed, and the two non-characters XML cannot hold are
// escaped the same way. In an attribute the double quote is escaped too.
void append_text(std::string& out, const QString& text, bool attribute = false) {
  // Built as UTF-16 and converted to UTF-8 once at the end, so the two halves of a surrogate pair
  // are never converted apart.
  QString escaped;
  escaped.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    switch (c.unicode()) {
      case u'&': escaped += QStringLiteral("&amp;"); break;
      case u'<': escaped += QStringLiteral("&lt;"); break;
      case u'>': escaped += QStringLiteral("&gt;"); break;
      // Inside element text a double quote needs no escape; in an attribute it would end the
      // value.
      case u'"':
        escaped += attribute ? QStringLiteral("&quot;") : QString(c);
        break;
      case u'\r':
      case 0xFFFE:
      case 0xFFFF: append_escaped_hex(escaped, c.unicode()); break;
      case u'_':
        // The loop advances one character at a time, so sequences sharing an underscore are both
        // caught: "_x0041_x0042_" becomes "_x005F_x0041_x005F_x0042_". An underscore that starts
        // no sequence, as in "a_b", stays as it is.
        if (escape_sequence_at(text, i))
          append_escaped_hex(escaped, u'_');
        else
          escaped += c;
        break;
      default: escaped += c;
    }
  }
  out += escaped.toStdString();
}

// The width a sheet stores for a column of `chars` characters of the default font (Calibri 11,
// whose widest digit is 7 pixels): the characters and the cell's 5 pixels of padding, in 1/256ths
// of a character, cut down. 12 characters are stored as 12.7109375.
double stored_column_width(double chars) {
  constexpr double kMaxDigitPixels = 7;
  constexpr double kPaddingPixels = 5;
  // For 12 characters: (12 * 7 + 5) / 7 is 12.714..., times 256 is 3254.857..., cut to 3254, and
  // divided by 256 gives 12.7109375.
  return std::trunc((chars * kMaxDigitPixels + kPaddingPixels) / kMaxDigitPixels * 256) / 256;
}

// The results are positions in the cellXfs list of kStyles, so a new style needs an entry there in
// the same place.
int style_index(XlsxStyle style) {
  switch (style) {
    case XlsxStyle::Header: return 1;
    case XlsxStyle::Bold: return 2;
    case XlsxStyle::Plain: break;
  }
  return 0;
}

// `refuse` throws, so the first rule broken is the one reported. The constructor calls this before
// it begins any entry.
void check_sheet_name(const QString& name) {
  const auto refuse = [&name](const QString& why) {
    throw core::RidodaError(QStringLiteral("Sayfa adı kabul edilmedi (") + name + QStringLiteral("): ") + why);
  };
  if (name.isEmpty()) refuse(QStringLiteral("boş"));
  // toUcs4 makes a character outside the basic plane count once, although it takes two QChars.
  if (name.toUcs4().size() > kMaxSheetNameChars) refuse(QStringLiteral("31 karakterden uzun"));
  for (const QChar c : name)
    if (QStringLiteral("\\/?*[]:").contains(c)) refuse(QStringLiteral("izin verilmeyen karakter ") + c);
  if (name.startsWith(u'\'') || name.endsWith(u'\'')) refuse(QStringLiteral("başında ya da sonunda kesme işareti"));
}

// For parts whose whole body is at hand. One entry must be ended before the next begins.
void write_part(ZipWriter& zip, const char* name, std::string_view body) {
  zip.begin_entry(QByteArray(name));
  zip.write(kXmlDeclaration);
  zip.write(body);
  zip.end_entry();
}

}  // namespace

// Decides whether write_row stores a value as a number or as text. Bool is not among these types
// and has its own branch there.
bool is_number_cell(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      // Decimal is no built-in Qt type and has no constant to switch on, so its meta type is
      // compared at run time.
      return value.metaType() == QMetaType::fromType<core::Decimal>();
  }
}

// Turns a column counted from 0 into sheet letters; a negative one gives an empty text. There is
// no zero digit in this numbering, hence the `n - 1` in both places. Column 27 starts with n = 28:
// 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A", so "AB". Column 25 is "Z" and 26 is "AA".
QString column_letters(int column) {
  QString letters;
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters;
}

XlsxWriter::XlsxWriter(QFileDevice& file, const QString& sheet_name, const QList<double>& column_widths)
    : zip_(file) {
  check_sheet_name(sheet_name);
  write_part(zip_, "[Content_Types].xml", kContentTypes);
  write_part(zip_, "_rels/.rels", kPackageRelationships);
  std::string workbook = "<workbook xmlns=\"";
  workbook.append(kMainNamespace).append("\" xmlns:r=\"").append(kRelationshipsNamespace);
  workbook += "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"";
  // Passed as an attribute, because the name stands between double quotes; check_sheet_name lets a
  // double quote through.
  append_text(workbook, sheet_name, true);
  workbook += "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  write_part(zip_, "xl/workbook.xml", workbook);
  write_part(zip_, "xl/_rels/workbook.xml.rels", kWorkbookRelationships);
  write_part(zip_, "xl/styles.xml", kStyles);

  // Opened directly, not through write_part, since the body arrives row by row. It stays open
  // until finish, so no other part can be written in between.
  zip_.begin_entry(QByteArray("xl/worksheets/sheet1.xml"));
  sheet_.append(kXmlDeclaration).append("<worksheet xmlns=\"").append(kMainNamespace);
  sheet_.append("\" xmlns:r=\"").append(kRelationshipsNamespace).append("\">");
  sheet_ += "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>";
  sheet_ += "<sheetFormatPr defaultRowHeight=\"15\"/>";
  // The format wants at least one col element inside cols, so the whole block is dropped when no
  // widths are given. It also has to stand before sheetData.
  if (!column_widths.isEmpty()) {
    sheet_ += "<cols>";
    for (qsizetype c = 0; c < column_widths.size(); ++c) {
      sheet_ += "<col min=\"";
      // Columns are counted from 1 here, and min equals max because each width applies to a single
      // column.
      append_number(sheet_, static_cast<long long>(c + 1));
      sheet_ += "\" max=\"";
      append_number(sheet_, static_cast<long long>(c + 1));
      sheet_ += "\" width=\"";
      append_number(sheet_, stored_column_width(column_widths[c]));
      sheet_ += "\" customWidth=\"1\"/>";
    }
    sheet_ += "</cols>";
  }
  sheet_ += "<sheetData>";
}

// Valid only while the sheet's entry is open, from the constructor up to end_entry in finish.
void XlsxWriter::flush_sheet() {
  zip_.write(sheet_);
  sheet_.clear();
}

// `row` counts from 0, the sheet from 1. Rows are stored in the order of the calls, and the format
// expects them ascending, so callers should pass rising numbers without repeats.
void XlsxWriter::write_row(int row, const QList<XlsxCell>& cells) {
  const QByteArray row_number = QByteArray::number(row + 1);
  std::string cells_xml;
  for (qsizetype c = 0; c < cells.size(); ++c) {
    const XlsxCell& cell = cells[c];
    const int style = style_index(cell.style);
    // Leaving out a plain empty cell shifts nothing, since each written cell names its own
    // position. A styled empty cell is kept, or a header's border would have a gap.
    if (cell.value.isNull() && style == 0) continue;
    cells_xml += "<c r=\"";
    cells_xml += column_letters(static_cast<int>(c)).toStdString();
    cells_xml.append(row_number.constData(), static_cast<std::size_t>(row_number.size()));
    cells_xml += '"';
    if (style != 0) {
      cells_xml += " s=\"";
      append_number(cells_xml, static_cast<long long>(style));
      cells_xml += '"';
    }
    // The opening tag is still unclosed at this point, so every branch below has to finish it
    // along with the cell.
    if (cell.value.isNull()) {
      cells_xml += "/>";
    } else if (cell.value.typeId() == QMetaType::Bool) {
      // A boolean needs t="b" and 1 or 0; without this branch it would be stored as text.
      cells_xml += cell.value.toBool() ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
    } else if (is_number_cell(cell.value)) {
      cells_xml += "><v>";
      append_number(cells_xml, cell.value.toDouble());
      cells_xml += "</v></c>";
    } else {
      // Without xml:space="preserve" readers may drop blanks at the start and end of the text.
      cells_xml += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
      append_text(cells_xml, cell.value.toString());
      cells_xml += "</t></is></c>";
    }
  }
  // A row with nothing to store writes no element at all; the number on the next row keeps the gap
  // visible.
  if (cells_xml.empty()) return;
  sheet_ += "<row r=\"";
  sheet_.append(row_number.constData(), static_cast<std::size_t>(row_number.size()));
  sheet_ += "\">";
  sheet_ += cells_xml;
  sheet_ += "</row>";
  // Checked after a whole row, so a piece can exceed the chunk size by up to that row's length.
  if (sheet_.size() >= kSheetChunk) flush_sheet();
}

// The order matters: the closing tags must be flushed while the entry is open, then the entry
// ends, then the archive. No row may follow.
void XlsxWriter::finish() {
  sheet_ +=
      "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
      "footer=\"0.3\"/></worksheet>";
  flush_sheet();
  zip_.end_entry();
  zip_.finish();
}

}  // namespace reports
