// The report writers against the raw floor of their libraries, measured in the same run: a
// 5,000-row, 6-column PDF report against the same texts drawn raw with QPainter on QPdfWriter, and
// a 100,000-row, 6-column workbook against the same cells written raw through XlsxWriter. Each
// side also reports how far its peak resident memory rose over the memory in use before it ran.

#include "bench_database.h"
#include "modules/reports/excel_report_generator.h"
#include "modules/reports/report_generator.h"
#include "modules/reports/xlsx_writer.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

reports::ReportRows make_rows(int count) {
  reports::ReportRows rows;
  rows.reserve(count);
  for (int i = 0; i < count; ++i)
    rows.append({QStringLiteral("%1.12.2024 14:%2").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                 QStringLiteral("Müşteri %1 Yılmaz").arg(i % 900),
                 i % 3 ? QStringLiteral("Satış") : QStringLiteral("Tahsilat"),
                 QStringLiteral("22 Ayar Bilezik %1 gr").arg(5 + i % 20),
                 QStringLiteral("%1,%2 TRY").arg(1000 + i % 9000).arg(i % 100, 2, 10, QLatin1Char('0')),
                 QStringLiteral("SYS-%1").arg(100000 + i)});
  return rows;
}

const QStringList kHeaders{QStringLiteral("Tarih"),  QStringLiteral("Müşteri"), QStringLiteral("İşlem"),
                           QStringLiteral("Ürün"),   QStringLiteral("Tutar"),   QStringLiteral("Barkod")};

core::SafeLangDict lang() {
  core::SafeLangDict l;
  l.insert(QStringLiteral("page"), QStringLiteral("Sayfa"));
  return l;
}

// kB of the process's resident memory now, or at its peak ("VmRSS" / "VmHWM").
long status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size() + 1));
  return 0;
}

// How far the peak resident memory rose over what was in use before `work` ran, in MB.
double peak_rise_mb(const std::function<void()>& work) {
  malloc_trim(0);  // hands freed memory back, so an earlier run's pages do not hide this one's
  std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
  const long before = status_kb("VmRSS:");
  work();
  return static_cast<double>(status_kb("VmHWM:") - before) / 1024.0;
}

double seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same texts in the same places as the report, with no measuring, wrapping or framing.
void raw_pdf(const reports::ReportRows& rows, const QString& path) {
  QPdfWriter writer(path);
  writer.setResolution(720);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter painter(&writer);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(8);
  painter.setFont(font);
  const double unit = 720 / 25.4;
  double y = 38;
  for (const reports::ReportRow& row : rows) {
    if (y + 6 > 282) {
      writer.newPage();
      y = 30;
    }
    double x = 10;
    for (const QVariant& cell : row) {
      painter.drawText(QPointF((x + 1) * unit, (y + 4) * unit), cell.toString());
      x += 31;
    }
    y += 6;
  }
  painter.end();
}

// The same cells with no checks, no width fitting and no styles.
void raw_xlsx(const reports::ReportRows& rows, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  reports::XlsxWriter writer(file, QStringLiteral("Rapor"), {});
  const auto cells_of = [](const QVariantList& values) {
    QList<reports::XlsxCell> cells;
    for (const QVariant& value : values) cells.append({value});
    return cells;
  };
  QVariantList header;
  for (const QString& title : kHeaders) header.append(title);
  writer.write_row(0, cells_of(header));
  int r = 1;
  for (const reports::ReportRow& row : rows) writer.write_row(r++, cells_of(row));
  writer.finish();
}

// Runs our writer and the raw floor once per iteration; the iteration's time is ours.
void compare(benchmark::State& state, const std::function<bool()>& ours, const std::function<void()>& raw) {
  double ours_total = 0, floor = 0, ours_mb = 0, floor_mb = 0;
  for (auto _ : state) {
    double took = 0;
    ours_mb = peak_rise_mb([&] {
      took = seconds([&] {
        if (!ours()) state.SkipWithError("the report failed");
      });
    });
    floor_mb = peak_rise_mb([&] { floor += seconds(raw); });
    ours_total += took;
    state.SetIterationTime(took);
  }
  state.counters["ratio_to_raw"] = floor > 0 ? ours_total / floor : 0.0;
  state.counters["peak_mb"] = ours_mb;
  state.counters["raw_peak_mb"] = floor_mb;
}

void BM_PdfReport(benchmark::State& state) {
  QTemporaryDir folder;
  const reports::ReportRows rows = make_rows(5000);
  testsupport::ScriptedPrompts prompts;
  reports::PdfReportGenerator writer(nullptr, nullptr, lang());
  compare(
      state,
      [&] {
        return writer
            .generate_report(QStringLiteral("Genel Rapor"), kHeaders, rows, {}, folder.filePath(QStringLiteral("r.pdf")))
            .has_value();
      },
      [&] { raw_pdf(rows, folder.filePath(QStringLiteral("raw.pdf"))); });
}

void BM_XlsxReport(benchmark::State& state) {
  QTemporaryDir folder;
  const reports::ReportRows rows = make_rows(100000);
  testsupport::ScriptedPrompts prompts;
  reports::ExcelReportGenerator writer(nullptr, nullptr, lang());
  compare(
      state,
      [&] {
        return writer.generate_report(QStringLiteral("Rapor"), kHeaders, rows, {}, folder.filePath(QStringLiteral("r.xlsx")))
            .has_value();
      },
      [&] { raw_xlsx(rows, folder.filePath(QStringLiteral("raw.xlsx"))); });
}

BENCHMARK(BM_PdfReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsxReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv);
}
