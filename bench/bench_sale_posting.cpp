// Posting counter sales (three lines, a cash and a card part) against the raw floor: the statement
// log of one posting (its reads, row locks and writes) replayed through Connector/C, one transaction
// per posting, on a shop with 100,000 stock rows. Both are measured in the same run; the posting
// reports its time as a ratio to the floor.

#include "bench_size.h"
#include "counter_shop.h"
#include "statement_log.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace benchshop;

const int kPostings = bench_size(1000, 50);
const int kStockRows = bench_size(100000, 2000);

void capture_statement_log() {
  Shop& s = shop();
  // Warm caches (column lists, pools) first: the floor replays what a posting sends in steady state.
  for (int i = 0; i < 3; ++i) s.service->process_pos_transaction(s.context);
  s.statement_log = capture_statements([&s] { s.service->process_pos_transaction(s.context); });
  s.fixed_ids = fixed_ids_of(s.database, {"profiles", "depots", "persons", "financial_accounts", "stock_items",
                                          "product_definitions", "categories"});
}

double g_floor_seconds_per_posting = 0.0;

void BM_RawFloor(benchmark::State& state) {
  Shop& s = shop();
  RawSession raw(testsupport::test_server(), s.database);
  g_floor_seconds_per_posting = replay_raw(state, raw, s.statement_log, s.fixed_ids, kPostings);
  state.counters["statements"] = static_cast<double>(s.statement_log.size());
}

void BM_PostCounterSale(benchmark::State& state) {
  Shop& s = shop();
  double total = 0.0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.service->process_pos_transaction(s.context));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  const double per_posting = total / static_cast<double>(state.iterations());
  if (g_floor_seconds_per_posting > 0) state.counters["ratio_to_floor"] = per_posting / g_floor_seconds_per_posting;
}

BENCHMARK(BM_RawFloor)->Iterations(kPostings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostCounterSale)->Iterations(kPostings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  benchmark::Initialize(&argc, argv);
  int rc = 0;
  try {
    set_up_shop(kStockRows, kPostings);
    capture_statement_log();
    std::fprintf(stderr, "statement log of one posting: %zu statements\n", shop().statement_log.size());
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_sale_posting: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  tear_down_shop();
  testsupport::finish();
  return rc;
}
