#include "modules/reports/excel_report_generator.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "modules/prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

namespace reports {
namespace {

std::atomic<bool>& available_flag() {
  static std::atomic<bool> available{true};
  return available;
}

constexpr qsizetype kSheetTitleChars = 30;
// What a position a row does not reach, or a null value, counts as when fitting the widths.
constexpr qsizetype kMissingCellChars = 4;
// The widest column the format allows, in characters; wider widths are garbled by the writer.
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

QString column_name(int column) {
  char name[16] = {};
  lxw_col_to_name(name, static_cast<lxw_col_t>(column), 0);
  return QString::fromLatin1(name);
}

bool is_number(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return value.metaType() == QMetaType::fromType<core::Decimal>();
  }
}

// A value as it goes into its cell: texts cut to the cell limit.
QVariant stored_value(const QVariant& value) {
  if (value.isNull() || is_number(value) || value.typeId() == QMetaType::Bool) return value;
  return first_code_points(value.toString(), XLSX_MAX_CELL_CHARS);
}

// Refuses a text holding a control character the format cannot hold (tab, line feed and carriage
// return are fine).
void check_storable(const QVariant& value, int row, int column) {
  const QVariant stored = stored_value(value);
  if (stored.typeId() != QMetaType::QString) return;
  for (const QChar c : stored.toString()) {
    const ushort u = c.unicode();
    if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
      throw core::RidodaError(QStringLiteral("Hücre ") + column_name(column) + QString::number(row + 1) +
                              QStringLiteral(" dosyaya yazılamayan bir denetim karakteri içeriyor."));
  }
}

void check_sheet_title(const QString& title) {
  if (title.isEmpty()) throw core::RidodaError(QStringLiteral("Sayfa adı boş olamaz."));
}

void check(lxw_error error, const QString& what) {
  if (error != LXW_NO_ERROR)
    throw core::RidodaError(what + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(error)));
}

struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const {
    if (workbook) workbook_close(workbook);
  }
};

class SheetWriter {
 public:
  explicit SheetWriter(lxw_worksheet* sheet) : sheet_(sheet) {}

  void write(int row, int column, const QVariant& given, lxw_format* format) {
    const QVariant value = stored_value(given);
    lxw_error error = LXW_NO_ERROR;
    if (value.isNull()) {
      if (format) error = worksheet_write_blank(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), format);
    } else if (value.typeId() == QMetaType::Bool) {
      error = worksheet_write_boolean(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value.toBool(),
                                      format);
    } else if (is_number(value)) {
      error = worksheet_write_number(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                     value.toDouble(), format);
    } else {
      // Always a text cell: a text starting with "=" is never taken as a formula.
      const QByteArray utf8 = value.toString().toUtf8();
      error = worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                     utf8.constData(), format);
    }
    check(error, QStringLiteral("Hücre ") + column_name(column) + QString::number(row + 1) +
                     QStringLiteral(" yazılamadı"));
  }

 private:
  lxw_worksheet* sheet_;
};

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
  temporary.close();

  const QByteArray path = QFile::encodeName(temporary_path);
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(path.constData(), &options));
  if (!workbook) throw core::RidodaError(QStringLiteral("Çalışma kitabı oluşturulamadı."));
  const QByteArray title = sheet_title.toUtf8();
  check(workbook_validate_sheet_name(workbook.get(), title.constData()), QStringLiteral("Sayfa adı kabul edilmedi"));
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), title.constData());
  if (!sheet) throw core::RidodaError(QStringLiteral("Çalışma sayfası eklenemedi."));

  lxw_format* header_format = workbook_add_format(workbook.get());
  format_set_bold(header_format);
  format_set_align(header_format, LXW_ALIGN_CENTER);
  format_set_align(header_format, LXW_ALIGN_VERTICAL_CENTER);
  format_set_border(header_format, LXW_BORDER_THIN);
  lxw_format* bold_format = workbook_add_format(workbook.get());
  format_set_bold(bold_format);

  for (qsizetype c = 0; c < widths.size(); ++c)
    check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr),
          QStringLiteral("Sütun genişliği verilemedi"));

  SheetWriter writer(sheet);
  for (qsizetype c = 0; c < header_row.size(); ++c) writer.write(0, static_cast<int>(c), header_row[c], header_format);
  int row = 1;
  for (const ReportRow& values : data_rows) {
    for (qsizetype c = 0; c < values.size(); ++c) writer.write(row, static_cast<int>(c), values[c], nullptr);
    ++row;
  }
  if (summary.size() > 0) {
    ++row;  // one empty row between the table and the summary
    for (const auto& [label, value] : summary) {
      writer.write(row, 0, label, bold_format);
      writer.write(row, 1, value, nullptr);
      ++row;
    }
  }

  const lxw_error closed = workbook_close(workbook.release());
  check(closed, QStringLiteral("Dosya kaydedilemedi"));
  // The temporary file removes itself on every way out; after the rename there is nothing left.
  if (std::rename(path.constData(), QFile::encodeName(filename).constData()) != 0)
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
