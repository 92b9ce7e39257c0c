// The A4 label sheet against the raw floor of QPdfWriter, measured in the same run: 1,000 codes
// (42 pages) drawn by the sheet (fonts, measured centring, cut boxes, Code 128 symbols from libzint
// drawn as bars, the file written whole) against the same texts and rectangles drawn raw with
// QPainter on QPdfWriter without barcodes. The ratio shows what the barcodes and the sheet's own
// work cost on top of Qt's PDF output.

#include "bench_database.h"
#include "core/config.h"
#include "modules/labels/label_sheet.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

QStringList make_codes(int count) {
  QStringList codes;
  for (int i = 0; i < count; ++i)
    codes << (i % 4 == 3 ? QStringLiteral("SYS-%1").arg(0x10000000 + i, 8, 16).toUpper()
                         : QStringLiteral("BLZ/%1").arg(i + 1, 3, 10, QLatin1Char('0')));
  return codes;
}

double seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same headings, code texts and cut boxes in the same places, with no measuring and no bars.
void raw_sheet(const QStringList& codes, const QString& path) {
  QPdfWriter writer(path);
  writer.setResolution(720);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter painter(&writer);
  QFont bold(QStringLiteral("DejaVu Sans"));
  bold.setBold(true);
  bold.setPointSizeF(8);
  QFont regular(QStringLiteral("DejaVu Sans"));
  regular.setPointSizeF(7);
  const double unit = 720 / 25.4;
  QPen grey(QColor::fromRgbF(0.55f, 0.55f, 0.55f));
  grey.setWidthF(0.35 * 10);
  for (int i = 0; i < codes.size(); ++i) {
    if (i > 0 && i % 24 == 0) writer.newPage();
    const int slot = i % 24;
    const double x = 6 + (slot % 3) * 58.0, top = 10 + (slot / 3) * 32.0;
    painter.setPen(grey);
    painter.drawRect(QRectF(x * unit, top * unit, 58 * unit, 32 * unit));
    painter.setPen(Qt::black);
    painter.setFont(bold);
    painter.drawText(QPointF((x + 20) * unit, (top + 4.5) * unit), QStringLiteral("RIDODA"));
    painter.setFont(regular);
    painter.drawText(QPointF((x + 20) * unit, (top + 27) * unit), codes.at(i));
  }
  painter.end();
}

void BM_LabelSheet(benchmark::State& state) {
  QTemporaryDir folder;
  const QStringList codes = make_codes(int(state.range(0)));
  double ours = 0, floor = 0;
  for (auto _ : state) {
    const double took = seconds([&] {
      labels::write_label_sheet(folder.filePath(QStringLiteral("sheet.pdf")), codes, QStringLiteral("RIDODA"));
    });
    floor += seconds([&] { raw_sheet(codes, folder.filePath(QStringLiteral("raw.pdf"))); });
    ours += took;
    state.SetIterationTime(took);
  }
  state.counters["ratio_to_raw"] = floor > 0 ? ours / floor : 0.0;
  state.counters["labels_per_s"] = ours > 0 ? codes.size() * double(state.iterations()) / ours : 0.0;
}

BENCHMARK(BM_LabelSheet)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv);
}
