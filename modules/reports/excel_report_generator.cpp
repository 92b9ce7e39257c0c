#include "modules/reports/excel_report_generator.h"

#include "core/errors.h"
#include "modules/prompts.h"
#include "modules/reports/xlsx_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace reports {
namespace {

std::atomic<bool>& available_flag() {
  static std::atomic<bool> available{true};
  return available;
}

constexpr qsizetype kSheetTitleChars = 30;
// What a position a row does not reach, or a null value, counts as when fitting the widths.
constexpr qsizetype kMissingCellChars = 4;
// The widest column the format allows, in characters; spreadsheet programs refuse wider ones.
constexpr double kMaxColumnWidth = 255;

// The first `count` code points of `text`.
QString first_code_points(const QString& text, qsizetype count) {
  qsizetype units = 0;
  for (qsizetype seen = 0; units < text.size() && seen < count; ++seen)
    units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
  return text.left(units);
}

qsizetype code_point_count(const QString& text) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (!text.at(i).isLowSurrogate()) ++n;
  return n;
}

QString cell_name(int row, int column) { return column_letters(column) + QString::number(row + 1); }

// A value as it goes into its cell: texts cut to the cell limit.
QVariant stored_value(const QVariant& value) {
  if (value.isNull() || is_number_cell(value) || value.typeId() == QMetaType::Bool) return value;
  return first_code_points(value.toString(), XLSX_MAX_CELL_CHARS);
}

// Refuses what the format cannot hold: a text with a control character other than tab, line feed
// and carriage return, and a number that is not finite.
void check_storable(const QVariant& value, int row, int column) {
  const QVariant stored = stored_value(value);
  if (is_number_cell(stored) && !std::isfinite(stored.toDouble()))
    throw core::RidodaError(QStringLiteral("Hücre ") + cell_name(row, column) +
                            QStringLiteral(" sonlu olmayan bir sayı içeriyor."));
  if (stored.typeId() != QMetaType::QString) return;
  for (const QChar c : stored.toString()) {
    const ushort u = c.unicode();
    if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
      throw core::RidodaError(QStringLiteral("Hücre ") + cell_name(row, column) +
                              QStringLiteral(" dosyaya yazılamayan bir denetim karakteri içeriyor."));
  }
}

void check_sheet_title(const QString& title) {
  if (title.isEmpty()) throw core::RidodaError(QStringLiteral("Sayfa adı boş olamaz."));
}

// Writes the workbook next to `filename` and moves it over the target only once it is complete.
void write_workbook(const QString& sheet_title, const QVariantList& header_row, const ReportRows& data_rows,
                    const SummaryData& summary, const QList<double>& widths, const QString& filename) {
  QTemporaryFile temporary(QFileInfo(filename).absolutePath() + QStringLiteral("/.ridoda-XXXXXX.xlsx"));
  if (!temporary.open())
    throw core::RidodaError(QStringLiteral("Klasöre yazılamıyor: ") + QFileInfo(filename).absolutePath() +
                            QStringLiteral(" (") + temporary.errorString() + QLatin1Char(')'));
  const QString temporary_path = temporary.fileName();
  // The finished file gets the target's permissions, or the usual ones of a new document.
  temporary.setPermissions(QFile::exists(filename) ? QFile::permissions(filename)
                                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                         QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
  const auto row_of = [](const QVariantList& values, XlsxStyle style) {
    QList<XlsxCell> cells;
    cells.reserve(values.size());
    for (const QVariant& value : values) cells.append({stored_value(value), style});
    return cells;
  };
  XlsxWriter writer(temporary, sheet_title, widths);
  writer.write_row(0, row_of(header_row, XlsxStyle::Header));
  int row = 1;
  for (const ReportRow& values : data_rows) writer.write_row(row++, row_of(values, XlsxStyle::Plain));
  if (summary.size() > 0) {
    ++row;  // one empty row between the table and the summary
    for (const auto& [label, value] : summary)
      writer.write_row(row++, {{stored_value(label), XlsxStyle::Bold}, {stored_value(value), XlsxStyle::Plain}});
  }
  writer.finish();
  if (!temporary.flush())
    throw core::RidodaError(QStringLiteral("Dosya kaydedilemedi: ") + temporary.errorString());
  temporary.close();
  // The temporary file removes itself on every way out; after the rename there is nothing left.
  if (std::rename(QFile::encodeName(temporary_path).constData(), QFile::encodeName(filename).constData()) != 0)
    throw core::RidodaError(QStringLiteral("Dosya yazılamadı: ") + filename);
}

}  // namespace

QString sheet_name_of(const QString& title) {
  QString name;
  for (const QChar c : title) {
    if (c == QLatin1Char('[')) name += QLatin1Char('(');
    else if (c == QLatin1Char(']')) name += QLatin1Char(')');
    else if (QStringLiteral("\\/?*:").contains(c)) name += QLatin1Char('-');
    else name += c;
  }
  // A sheet name may neither start nor end with an apostrophe.
  const auto apostrophe = [&name](qsizetype i) { return name.at(i) == QLatin1Char('\''); };
  while (!name.isEmpty() && apostrophe(0)) name.remove(0, 1);
  name = first_code_points(name, kSheetTitleChars);
  while (!name.isEmpty() && apostrophe(name.size() - 1)) name.chop(1);
  return name;
}

bool spreadsheet_writer_available() { return available_flag(); }
void set_spreadsheet_writer_available(bool available) { available_flag() = available; }

std::optional<QString> ExcelReportGenerator::generate_report(const QString& report_type, const QStringList& headers,
                                                             const ReportRows& data_rows,
                                                             const SummaryData& summary_data,
                                                             const QString& filename) {
  if (!spreadsheet_writer_available()) {
    prompts::critical(nullptr, lang[QStringLiteral("error")], lang[QStringLiteral("excel_library_missing")]);
    return std::nullopt;
  }
  const auto failure_text = [](const QString& error) { return QStringLiteral("Excel could not be created: ") + error; };
  return _write_reported(filename, QStringLiteral("Error generating Excel report"), failure_text, [&] {
    const QString sheet_title = sheet_name_of(report_type);
    check_sheet_title(sheet_title);

    // Everything is checked before anything is written.
    QVariantList header_row;
    for (const QString& header : headers) header_row.append(header);
    for (qsizetype c = 0; c < header_row.size(); ++c) check_storable(header_row[c], 0, static_cast<int>(c));
    for (qsizetype r = 0; r < data_rows.size(); ++r)
      for (qsizetype c = 0; c < data_rows[r].size(); ++c)
        check_storable(data_rows[r][c], static_cast<int>(r + 1), static_cast<int>(c));
    int summary_row = static_cast<int>(data_rows.size()) + 2;
    for (const auto& [label, value] : summary_data) {
      check_storable(label, summary_row, 0);
      check_storable(value, summary_row, 1);
      ++summary_row;
    }

    // Widths are fitted before the summary is written, so the summary never widens a column.
    qsizetype columns = header_row.size();
    for (const ReportRow& values : data_rows) columns = std::max(columns, values.size());
    QList<double> widths(columns, 0.0);
    const auto width_of = [](const QVariantList& values, qsizetype c) {
      if (c >= values.size() || values[c].isNull()) return kMissingCellChars;
      return std::min(code_point_count(values[c].toString()), XLSX_MAX_CELL_CHARS);
    };
    for (qsizetype c = 0; c < columns; ++c) {
      qsizetype longest = width_of(header_row, c);
      for (const ReportRow& values : data_rows) longest = std::max(longest, width_of(values, c));
      widths[c] = std::min(static_cast<double>(longest + 2), kMaxColumnWidth);
    }

    write_workbook(sheet_title, header_row, data_rows, summary_data, widths, filename);
  });
}

}  // namespace reports
