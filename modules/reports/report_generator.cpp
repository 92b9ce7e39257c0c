#include "modules/reports/report_generator.h"

#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/reports/report_pdf.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <numeric>

namespace reports {
namespace {

constexpr double kPageEpsilon = 1e-9;
// Line height of a column title that has to wrap.
constexpr double kHeaderLineHeight = 4;

double sum(const QList<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// Per column: the widest text plus 6 mm (the width at which nothing wraps), and the widest word
// plus the inner margins and a millimetre of air (the width under which a word would be cut).
struct ColumnNeeds {
  QList<double> natural;
  QList<double> unbreakable;
};

// Measured in the font selected on `pdf`; the titles' words in its bold style, as they are drawn.
ColumnNeeds measure_columns(const QStringList& headers, const ReportRows& data_rows, ReportPDF& pdf) {
  ColumnNeeds needs;
  const qsizetype n = headers.size();
  if (n == 0) return needs;
  const double padding = 2 * pdf.cell_margin() + 1;
  const QString family = pdf.selected_family();
  const QString style = pdf.selected_style();
  needs.natural.reserve(n);
  needs.unbreakable.reserve(n);
  for (const QString& header : headers) needs.natural.append(pdf.get_string_width(header) + 6);
  pdf.set_font(family, QStringLiteral("B"));
  for (const QString& header : headers) needs.unbreakable.append(pdf.get_widest_word_width(header) + padding);
  pdf.set_font(family, style);
  for (const ReportRow& row : data_rows) {
    const qsizetype cells = std::min(n, row.size());
    for (qsizetype i = 0; i < cells; ++i) {
      const QString text = cell_text(row[i]);
      needs.natural[i] = std::max(needs.natural[i], pdf.get_string_width(text) + 6);
      needs.unbreakable[i] = std::max(needs.unbreakable[i], pdf.get_widest_word_width(text) + padding);
    }
  }
  for (qsizetype i = 0; i < n; ++i) needs.natural[i] = std::max(needs.natural[i], needs.unbreakable[i]);
  return needs;
}

// The natural widths when they fit `total_width`. Otherwise the table spans exactly `total_width`:
// every column keeps room for its widest word and the space left is shared in proportion to what
// each column still lacks of its natural width, so long free text wraps and dates, amounts and
// names stay whole. When even the words do not fit, the columns with the longest words give way
// alike and only those words are cut.
QList<double> fit_columns(const ColumnNeeds& needs, double total_width) {
  const QList<double>& natural = needs.natural;
  const QList<double>& words = needs.unbreakable;
  if (sum(natural) <= total_width || total_width <= 0) return natural;
  const double word_total = sum(words);
  if (word_total >= total_width) {
    QList<double> sorted = words;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    // The cap c with the sum of min(word, c) equal to the line: the k widest are capped.
    double rest = word_total;
    double cap = 0;
    for (qsizetype k = 1; k <= sorted.size(); ++k) {
      rest -= sorted[k - 1];
      cap = (total_width - rest) / static_cast<double>(k);
      if (k == sorted.size() || cap >= sorted[k]) break;
    }
    QList<double> widths;
    widths.reserve(words.size());
    for (double w : words) widths.append(std::min(w, cap));
    return widths;
  }
  const double lack = sum(natural) - word_total;
  const double spare = total_width - word_total;
  QList<double> widths;
  widths.reserve(words.size());
  for (qsizetype i = 0; i < words.size(); ++i) widths.append(words[i] + spare * (natural[i] - words[i]) / lack);
  return widths;
}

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
    const QString family = pdf.font_family();
    pdf.set_font(family, QString(), 8);
    ColumnNeeds needs;
    if (!data_rows.isEmpty()) {
      needs = measure_columns(headers, data_rows, pdf);
      // A table whose words cannot all stand whole side by side on a portrait page gets the
      // wider landscape line rather than words cut in two.
      if (sum(needs.unbreakable) > pdf.page_width() - 20) pdf.set_landscape();
    }
    pdf.add_page();
    pdf.set_font(family, QString(), 8);
    if (data_rows.isEmpty()) {
      pdf.cell(0, 10, lang[QStringLiteral("pdf_no_data")], 0, 1, QStringLiteral("C"));
    } else {
      const QList<double> widths = fit_columns(needs, pdf.page_width() - 20);
      pdf.set_font(family, QStringLiteral("B"), 8);
      _draw_header_row(pdf, headers, widths);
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
  return fit_columns(measure_columns(headers, data_rows, pdf), total_width);
}

void PdfReportGenerator::_draw_header_row(ReportPDF& pdf, const QStringList& headers,
                                          const QList<double>& col_widths) {
  QList<QStringList> lines;
  qsizetype most_lines = 1;
  for (qsizetype i = 0; i < headers.size() && i < col_widths.size(); ++i) {
    lines.append(pdf.multi_cell(col_widths[i], kHeaderLineHeight, headers[i], 0, QStringLiteral("C"), true));
    most_lines = std::max(most_lines, lines.last().size());
  }
  if (most_lines == 1) {
    for (qsizetype i = 0; i < lines.size(); ++i) pdf.cell(col_widths[i], 8, headers[i], 1, 0, QStringLiteral("C"));
    pdf.ln();
    return;
  }
  // Titles that need more than one line share one band, each block of lines centred in its cell.
  const double band = std::max(8.0, static_cast<double>(most_lines) * kHeaderLineHeight + 2);
  const double start_x = pdf.get_x();
  const double start_y = pdf.get_y();
  double x = start_x;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    pdf.rect(x, start_y, col_widths[i], band);
    const double top = start_y + (band - static_cast<double>(lines[i].size()) * kHeaderLineHeight) / 2;
    for (qsizetype k = 0; k < lines[i].size(); ++k) {
      pdf.set_xy(x, top + static_cast<double>(k) * kHeaderLineHeight);
      pdf.cell(col_widths[i], kHeaderLineHeight, lines[i][k], 0, 0, QStringLiteral("C"));
    }
    x += col_widths[i];
  }
  pdf.set_xy(start_x, start_y + band);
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
  if (pdf.get_y() + row_height > pdf.page_break_trigger() + kPageEpsilon) pdf.add_page();

  const double start_x = pdf.get_x();
  const double start_y = pdf.get_y();
  if (start_y + row_height <= pdf.page_break_trigger() + kPageEpsilon) {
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
    const auto room = static_cast<qsizetype>(std::floor((pdf.page_break_trigger() - top) / line_height + kPageEpsilon));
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
