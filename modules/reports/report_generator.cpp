#include "modules/reports/report_generator.h"

#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/reports/report_pdf.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>

namespace reports {
namespace {

constexpr double kEpsilon = 1e-9;

}  // namespace

QString cell_text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

ReportGenerator::ReportGenerator(cash::CurrencyManager* currency_manager_in,
                                 core::db::SettingsManager* settings_manager_in, const core::SafeLangDict& lang_in)
    : currency_manager(currency_manager_in), settings_manager(settings_manager_in), lang(lang_in) {}

std::optional<QString> ReportGenerator::_write_reported(const QString& filename, const QString& log_prefix,
                                                        const std::function<QString(const QString&)>& failure_text,
                                                        const std::function<void()>& write) const {
  QString error;
  try {
    write();
    prompts::information(nullptr, lang[QStringLiteral("success")],
                         core::fill_placeholders(lang[QStringLiteral("pdf_created")],
                                                 {{QStringLiteral("filename"), QFileInfo(filename).fileName()}}));
    return filename;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    error = QStringLiteral("Bilinmeyen hata");
  }
  core::write_log("core.config", core::LogLevel::Critical,
                  log_prefix + QStringLiteral(" '") + filename + QStringLiteral("': ") + error);
  try {
    prompts::critical(nullptr, lang[QStringLiteral("error")], failure_text(error));
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Hata mesajı gösterilemedi: ") + QString::fromUtf8(e.what());
  }
  return std::nullopt;
}

std::optional<QString> PdfReportGenerator::generate_report(const QString& report_type, const QStringList& headers,
                                                           const ReportRows& data_rows,
                                                           const SummaryData& summary_data, const QString& filename) {
  const auto failure_text = [](const QString& error) {
    return QStringLiteral("PDF oluşturulurken hata oluştu:\n") + error +
           QStringLiteral("\n\nLütfen açık olan PDF dosyalarını kapatıp tekrar deneyin.");
  };
  return _write_reported(filename, QStringLiteral("Error generating PDF report"), failure_text, [&] {
    ReportPDF pdf(report_type, lang);
    pdf.add_font_if_needed();
    pdf.set_auto_page_break(true, 15);
    pdf.add_page();
    const QString family = pdf.font_family();
    pdf.set_font(family, QString(), 8);
    if (data_rows.isEmpty()) {
      pdf.cell(0, 10, lang[QStringLiteral("pdf_no_data")], 0, 1, QStringLiteral("C"));
    } else {
      const QList<double> widths = _calculate_column_widths(headers, data_rows, pdf.page_width() - 20, pdf);
      pdf.set_font(family, QStringLiteral("B"), 8);
      for (qsizetype i = 0; i < headers.size(); ++i) pdf.cell(widths[i], 8, headers[i], 1, 0, QStringLiteral("C"));
      pdf.ln();
      pdf.set_font(family, QString(), 8);
      for (const ReportRow& row : data_rows) _draw_table_row(pdf, row, widths);
    }
    pdf.ln(10);
    if (summary_data.size() > 0) {
      pdf.set_font(family, QStringLiteral("B"), 10);
      for (const auto& [label, value] : summary_data)
        pdf.cell(0, 6, label + QStringLiteral(": ") + cell_text(value), 0, 1, QStringLiteral("L"));
    }
    pdf.output(filename);
  });
}

QList<double> PdfReportGenerator::_calculate_column_widths(const QStringList& headers, const ReportRows& data_rows,
                                                           double total_width, ReportPDF& pdf) {
  const qsizetype n = headers.size();
  QList<double> widths;
  if (n == 0) return widths;
  widths.reserve(n);
  for (const QString& header : headers) widths.append(pdf.get_string_width(header) + 6);
  for (const ReportRow& row : data_rows) {
    const qsizetype cells = std::min(n, row.size());
    for (qsizetype i = 0; i < cells; ++i) widths[i] = std::max(widths[i], pdf.get_string_width(cell_text(row[i])) + 6);
  }
  double total = 0;
  for (double w : widths) total += w;
  if (total > total_width && total > 0) {
    const double scale = total_width / total;
    for (double& w : widths) w *= scale;
  }
  return widths;
}

void PdfReportGenerator::_draw_table_row(ReportPDF& pdf, const ReportRow& row, const QList<double>& col_widths,
                                         double line_height) {
  QStringList texts;
  QList<QStringList> lines;
  qsizetype most_lines = 1;
  for (qsizetype i = 0; i < row.size() && i < col_widths.size(); ++i) {
    texts.append(cell_text(row[i]));
    lines.append(pdf.multi_cell(col_widths[i], line_height, texts.last(), 0, QStringLiteral("L"), true));
    most_lines = std::max(most_lines, lines.last().size());
  }
  const double row_height = std::max(line_height, static_cast<double>(most_lines) * line_height);
  if (pdf.get_y() + row_height > pdf.page_break_trigger() + kEpsilon) pdf.add_page();

  const double start_x = pdf.get_x();
  const double start_y = pdf.get_y();
  if (start_y + row_height <= pdf.page_break_trigger() + kEpsilon) {
    double x = start_x;
    for (qsizetype i = 0; i < texts.size(); ++i) {
      pdf.rect(x, start_y, col_widths[i], row_height);
      pdf.set_xy(x, start_y);
      pdf.multi_cell(col_widths[i], line_height, texts[i], 0, QStringLiteral("L"));
      x += col_widths[i];
      pdf.set_xy(x, start_y);
    }
    pdf.set_xy(start_x, start_y + row_height);
    return;
  }

  // Taller than a whole page: each page takes as many lines of every cell as fit under its top,
  // framed as one band, and the rest goes on the next page.
  qsizetype drawn = 0;
  while (true) {
    const double top = pdf.get_y();
    const auto room = static_cast<qsizetype>(std::floor((pdf.page_break_trigger() - top) / line_height + kEpsilon));
    const qsizetype count = std::min(std::max<qsizetype>(room, 1), most_lines - drawn);
    const double band = static_cast<double>(count) * line_height;
    double x = start_x;
    for (qsizetype i = 0; i < texts.size(); ++i) {
      pdf.rect(x, top, col_widths[i], band);
      for (qsizetype k = drawn; k < drawn + count && k < lines[i].size(); ++k) {
        pdf.set_xy(x, top + static_cast<double>(k - drawn) * line_height);
        pdf.cell(col_widths[i], line_height, lines[i][k], 0, 0, QStringLiteral("L"));
      }
      x += col_widths[i];
    }
    drawn += count;
    pdf.set_xy(start_x, top + band);
    if (drawn >= most_lines) return;
    pdf.add_page();
    pdf.set_x(start_x);
  }
}

}  // namespace reports
