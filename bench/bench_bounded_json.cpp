// Reading a 1 MB rates reply of 100,000 members through the bounded reader against parsing the
// same bytes with the JSON library's unordered type, interleaved in one run and given as a ratio.
// The library's own ordered type costs the square of the member count (seconds at this size);
// the bounded reader must stay within a small factor of the unordered floor.

#include "core/bounded_json.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const std::string& wide_reply() {
  static const std::string text = [] {
    std::string t = "{";
    for (int i = 0; i < 100000; ++i) {
      if (i) t += ",";
      t += "\"K" + std::to_string(i) + "\":" + std::to_string(i % 10);
    }
    return t + "}";
  }();
  return text;
}

void BM_WideReply(benchmark::State& state) {
  const std::string& text = wide_reply();
  double bounded = 0.0;
  double floor = 0.0;
  for (auto _ : state) {
    auto start = Clock::now();
    const nlohmann::json unordered = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(unordered);
    floor += seconds_since(start);
    start = Clock::now();
    const auto ordered = core::bounded_json::parse(text, core::bounded_json::kReplyLimit);
    benchmark::DoNotOptimize(ordered);
    const double took = seconds_since(start);
    bounded += took;
    if (ordered.size() != unordered.size()) state.SkipWithError("member counts differ");
    state.SetIterationTime(took);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["floor_ms"] = floor / static_cast<double>(state.iterations()) * 1000.0;
  state.counters["ratio_to_unordered"] = floor > 0 ? bounded / floor : 0.0;
}

BENCHMARK(BM_WideReply)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
