#pragma once

// A console reporter that also keeps each benchmark's time, so a program can print ratios of one
// benchmark to its raw floor measured in the same run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchshop {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  // -1 when either was not measured.
  double ratio(const std::string& measured, const std::string& floor) const {
    const auto m = times.find(measured), f = times.find(floor);
    return m == times.end() || f == times.end() || f->second <= 0 ? -1 : m->second / f->second;
  }
  std::map<std::string, double> times;
};

}  // namespace benchshop
