#pragma once

// The table report writers. Each `generate_report` writes one file, tells the user the outcome in
// a box without a parent, gives the file name on success and nothing otherwise, and never raises.

#include "core/config.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace cash {
class CurrencyManager;
}
namespace core::db {
class SettingsManager;
}

namespace reports {

class ReportPDF;

// One table body row: cell values, normally texts.
using ReportRow = QVariantList;
using ReportRows = QList<ReportRow>;
// Summary lines: label -> value, in insertion order.
using SummaryData = core::OrderedMap<QVariant>;

// The text a cell value is written as; a null value is empty.
QString cell_text(const QVariant& value);

class ReportGenerator {
 public:
  ReportGenerator(cash::CurrencyManager* currency_manager, core::db::SettingsManager* settings_manager,
                  const core::SafeLangDict& lang);
  virtual ~ReportGenerator() = default;

  cash::CurrencyManager* currency_manager = nullptr;
  core::db::SettingsManager* settings_manager = nullptr;
  core::SafeLangDict lang;

 protected:
  // Runs `write`, then shows the success box ("success" over "pdf_created" with the file's base
  // name in {filename}) and gives `filename`. Any failure on the way is logged as critical,
  // "<log_prefix> '<filename>': <error>", shown as `failure_text(error)` under the "error" title,
  // and gives nothing. Never raises.
  std::optional<QString> _write_reported(const QString& filename, const QString& log_prefix,
                                         const std::function<QString(const QString&)>& failure_text,
                                         const std::function<void()>& write) const;
};

class PdfReportGenerator : public ReportGenerator {
 public:
  using ReportGenerator::ReportGenerator;

  // A table whose words cannot all stand whole on a portrait line is written in landscape.
  std::optional<QString> generate_report(const QString& report_type, const QStringList& headers,
                                         const ReportRows& data_rows, const SummaryData& summary_data,
                                         const QString& filename);
  // Draws one row at the current position as a band of its tallest cell, framed cell by cell, and
  // moves under it. A row that does not fit the page starts a new one; a row taller than a whole
  // page is carried on over as many pages as its lines need.
  void _draw_table_row(ReportPDF& pdf, const ReportRow& row, const QList<double>& col_widths,
                       double line_height = 6);
  // Widest text of each column plus 6 mm, measured in the current font, when they fit
  // `total_width`. A wider table spans exactly `total_width`, each column keeping room for its
  // widest word (titles' words in bold) and the rest shared by what each still lacks.
  QList<double> _calculate_column_widths(const QStringList& headers, const ReportRows& data_rows, double total_width,
                                         ReportPDF& pdf);
  // The column titles framed in one 8 mm row; a title wider than its column wraps between words and
  // the row grows to the tallest title. Drawn in the current font; moves under the row.
  void _draw_header_row(ReportPDF& pdf, const QStringList& headers, const QList<double>& col_widths);
};

}  // namespace reports
