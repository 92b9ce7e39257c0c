#pragma once

// The spreadsheet table report writer (an .xlsx workbook through XlsxWriter): a bold, centred
// and framed header row, the data rows, the column widths fitted to the texts, and the summary
// lines under a blank row.

#include "modules/reports/report_generator.h"

namespace reports {

// Whether the spreadsheet writer is there: always in this build. Tests turn it off to see the
// refusal.
bool spreadsheet_writer_available();
void set_spreadsheet_writer_available(bool available);

// The sheet name a report's title gives: the characters a sheet name cannot hold replaced
// ("/", "\\", "?", "*" and ":" by "-", brackets by parentheses), no apostrophe at either end, cut
// to 30 characters.
QString sheet_name_of(const QString& title);

// One cell holds at most this many characters; longer texts are cut.
inline constexpr qsizetype XLSX_MAX_CELL_CHARS = 32767;

class ExcelReportGenerator : public ReportGenerator {
 public:
  using ReportGenerator::ReportGenerator;

  std::optional<QString> generate_report(const QString& report_type, const QStringList& headers,
                                         const ReportRows& data_rows, const SummaryData& summary_data,
                                         const QString& filename);
};

}  // namespace reports
