// Posting counter sales (three lines, a cash and a card part) against the raw floor: the statement
// log of one posting (its reads, row locks and writes) replayed through Connector/C, one transaction
// per posting, on a shop with 100,000 stock rows. Both are measured in the same run; the posting
// reports its time as a ratio to the floor.

#include "counter_shop.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace benchshop;

constexpr int kPostings = 1000;
constexpr int kStockRows = 100000;

void capture_statement_log() {
  Shop& s = shop();
  // Warm caches (column lists, pools) first: the floor replays what a posting sends in steady state.
  for (int i = 0; i < 3; ++i) s.service->process_pos_transaction(s.context);

  const testsupport::TestServer& server = testsupport::test_server();
  RawSession admin(server, QString());
  admin.run("SET GLOBAL log_output = 'TABLE'");
  admin.run("TRUNCATE TABLE mysql.general_log");
  admin.run("SET GLOBAL general_log = 1");
  s.service->process_pos_transaction(s.context);
  admin.run("SET GLOBAL general_log = 0");
  const std::vector<QByteArray> logged = admin.column(
      "SELECT argument FROM mysql.general_log WHERE command_type = 'Query' AND argument NOT LIKE '%general_log%'");
  admin.run("TRUNCATE TABLE mysql.general_log");

  // Transaction control and session set-up are the replay's own; everything else is the posting.
  static const QRegularExpression control(
      QStringLiteral(R"(^\s*(START\s+TRANSACTION|BEGIN|COMMIT|ROLLBACK|SET\s|USE\s|SELECT\s+@@|SHOW\s+WARNINGS))"),
      QRegularExpression::CaseInsensitiveOption);
  for (const QByteArray& sql : logged) {
    if (!control.match(QString::fromUtf8(sql)).hasMatch()) s.statement_log.push_back(sql);
  }

  RawSession reader(server, s.database);
  for (const char* table : {"profiles", "depots", "persons", "financial_accounts", "stock_items",
                            "product_definitions", "categories"}) {
    for (const QByteArray& id : reader.column(QByteArray("SELECT id FROM ") + table)) s.fixed_ids.insert(id);
  }
}

// The logged statements with every id the posting made replaced by a fresh one, consistently
// within one replay, so inserts never collide.
std::vector<QByteArray> fresh_statements() {
  static const QRegularExpression uuid(
      QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
  Shop& s = shop();
  QHash<QString, QString> mapping;
  std::vector<QByteArray> out;
  out.reserve(s.statement_log.size());
  for (const QByteArray& sql : s.statement_log) {
    QString text = QString::fromUtf8(sql);
    QString result;
    qsizetype last = 0;
    auto it = uuid.globalMatch(text);
    while (it.hasNext()) {
      const auto m = it.next();
      const QString id = m.captured(0);
      result += text.mid(last, m.capturedStart(0) - last);
      if (s.fixed_ids.contains(id.toUtf8())) {
        result += id;
      } else {
        auto found = mapping.find(id);
        if (found == mapping.end()) found = mapping.insert(id, core::new_uuid());
        result += found.value();
      }
      last = m.capturedEnd(0);
    }
    result += text.mid(last);
    out.push_back(result.toUtf8());
  }
  return out;
}


double g_floor_seconds_per_posting = 0.0;

void BM_RawFloor(benchmark::State& state) {
  Shop& s = shop();
  RawSession raw(testsupport::test_server(), s.database);
  std::vector<std::vector<QByteArray>> prepared;
  prepared.reserve(kPostings);
  for (int i = 0; i < kPostings; ++i) prepared.push_back(fresh_statements());
  size_t next = 0;
  double total = 0.0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    raw.run("START TRANSACTION");
    for (const QByteArray& sql : prepared[next++ % prepared.size()]) raw.run(sql);
    raw.run("COMMIT");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  g_floor_seconds_per_posting = total / static_cast<double>(state.iterations());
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
