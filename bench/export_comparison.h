/*
 * Each iteration times two exports of the same input, first the bare writer and then the caller's
 * `export_ours`, and turns the totals into per-iteration counters and a ratio. Only the second
 * reaches the benchmark's own clock, through `SetIterationTime`, so the benchmark has to be
 * registered with manual time. Both files go into the caller's temporary folder under different
 * names, so neither export touches the other's output.
 */
#pragma once

// A screen's export against the window's report writer alone on the same title, headers, rows
// and summary, once each per iteration; the screen asks for its file through the prompts layer.

#include "modules/reports/excel_report_generator.h"
#include "modules/reports/report_generator.h"
#include "support/scripted_prompts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>

namespace benchshop {

struct ExportInput {
  QString title;
  QStringList headers;
  reports::ReportRows rows;
  reports::SummaryData summary;
};

inline void compare_export(benchmark::State& state, ZivazezEdovaRaz& window, const QTemporaryDir& folder, bool pdf,
                           const ExportInput& input, const std::function<void()>& export_ours) {
  testsupport::ScriptedPrompts prompts;
  const QString ours_path = folder.filePath(pdf ? "ours.pdf" : "ours.xlsx");
  const QString raw_path = folder.filePath(pdf ? "raw.pdf" : "raw.xlsx");
  double ours_ms = 0, floor_ms = 0;
  for (auto _ : state) {
    QElapsedTimer floor;
    floor.start();
    const bool written = pdf ? testsupport::part<AppServices>(window)
                                   .pdf_report_generator
                                   ->generate_report(input.title, input.headers, input.rows, input.summary, raw_path)
                                   .has_value()
                             : testsupport::part<AppServices>(window)
                                   .excel_report_generator
                                   ->generate_report(input.title, input.headers, input.rows, input.summary, raw_path)
                                   .has_value();
    floor_ms += floor.nsecsElapsed() / 1e6;
    if (!written) state.SkipWithError("the writer failed");

    // The path must be in place before `export_ours` runs, because the export asks for it while
    // the clock is running.
    prompts.answer(ours_path);
    QElapsedTimer clock;
    clock.start();
    export_ours();
    // Read before the size check and the removal, so that neither counts as export time.
    const qint64 elapsed = clock.nsecsElapsed();
    // The size is 0 for a missing file as well as an empty one. Removing the file afterwards keeps
    // one iteration's output from passing this check for the next.
    if (!QFileInfo(ours_path).size()) state.SkipWithError("nothing written");
    QFile::remove(ours_path);
    ours_ms += elapsed / 1e6;
    state.SetIterationTime(elapsed / 1e9);
  }
  state.counters["writer_ms"] = floor_ms / static_cast<double>(state.iterations());
  state.counters["export_ms"] = ours_ms / static_cast<double>(state.iterations());
  // The ratio of the totals equals the ratio of the means: 500 ms of writer and 600 ms of export
  // over 10 iterations give 50, 60 and 1.2.
  state.counters["ratio_to_writer"] = floor_ms > 0 ? ours_ms / floor_ms : 0.0;
}

}  // namespace benchshop
