// Whole-profile snapshots of a shop with 100,000 stock rows, each measured against its raw floor in
// the same run:
// - the export vs a plain SELECT * of the same stock rows through Connector/C;
// - the import into an empty database vs the same upserts sent raw in one transaction.

#include "core/account/profile_sync_service.h"
#include "core/database/db_adapters.h"
#include "core/json_writer.h"
#include "profile_shop.h"
#include "ratio_reporter.h"
#include "raw_session.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <memory>

namespace {

using Json = core::SnapshotJson;

using benchshop::kProfile;
using benchshop::kStockRows;
using benchshop::quoted;
using benchshop::Shop;

// Dropped before the test server stops.
std::unique_ptr<Shop> g_source;
// Shop(true) is the filled shop that is read from; the import benchmarks create Shop(false) as
// their empty target.
Shop& source() {
  if (!g_source) g_source = std::make_unique<Shop>(true);
  return *g_source;
}

// The static local makes the export run once. The raw upserts and BM_Import therefore write
// exactly the same data.
const Json& snapshot() {
  static const Json made = core::ProfileSyncService(*source().adapter)._export_local_profile(kProfile);
  return made;
}

QByteArray sql_value(const Json& value) {
  if (value.is_null()) return "NULL";
  if (value.is_string()) {
    QByteArray text = QByteArray::fromStdString(value.get<std::string>());
    text.replace("\\", "\\\\").replace("'", "\\'");
    return '\'' + text + '\'';
  }
  return QByteArray::fromStdString(value.dump());
}

// The import's own statements for the profile row and every stock row, as hand-written text.
std::vector<QByteArray> raw_upserts() {
  std::vector<QByteArray> out;
  const auto upsert = [](const char* table, const Json& row, bool guarded) {
    QByteArray names, values, updates;
    for (const auto& [key, value] : row.items()) {
      const QByteArray name = "`" + QByteArray::fromStdString(key) + "`";
      names += (names.isEmpty() ? "" : ", ") + name;
      values += (values.isEmpty() ? "" : ", ") + sql_value(value);
      // The id is the key that the duplicate is found by, so it is left out of the updates. A row
      // with keys id and name yields just `name` = VALUES(`name`).
      if (key != "id") updates += (updates.isEmpty() ? "" : ", ") + name + " = VALUES(" + name + ")";
    }
    // A row that already has this id keeps it only if it belongs to the same profile; otherwise
    // the id is assigned NULL. The operator <=> also treats two NULLs as equal. The guard stands
    // first because MySQL works through the assignments from left to right, and after the update
    // of profile_id the comparison would see the new value.
    if (guarded) updates = "`id` = IF(`profile_id` <=> VALUES(`profile_id`), `id`, NULL), " + updates;
    return "INSERT INTO `" + QByteArray(table) + "` (" + names + ") VALUES (" + values + ") ON DUPLICATE KEY UPDATE " +
           updates;
  };
  // The profile goes first, then one statement per stock row: 100,000 rows give 100,001
  // statements.
  out.push_back(upsert("profiles", snapshot().at("profile"), false));
  for (const Json& row : snapshot().at("tables").at("stock_items")) out.push_back(upsert("stock_items", row, true));
  return out;
}

void BM_SelectRaw(benchmark::State& state) {
  benchshop::RawSession raw(testsupport::test_server(), source().name);
  for (auto _ : state) raw.run("SELECT * FROM stock_items WHERE profile_id = " + quoted(kProfile));
}

void BM_Export(benchmark::State& state) {
  core::ProfileSyncService service(*source().adapter);
  for (auto _ : state) {
    const Json exported = service._export_local_profile(kProfile);
    if (exported.at("tables").at("stock_items").size() != static_cast<std::size_t>(kStockRows)) state.SkipWithError("rows missing");
  }
}

void BM_ImportRaw(benchmark::State& state) {
  // Built ahead of the loop, so neither the export behind snapshot() nor the text building counts
  // towards the floor.
  const std::vector<QByteArray> statements = raw_upserts();
  Shop target(false);
  benchshop::RawSession raw(testsupport::test_server(), target.name);
  for (auto _ : state) {
    raw.run("START TRANSACTION");
    // Only the profile and its stock rows are sent, so a stock row may refer to a row of another
    // table that the target lacks. The setting belongs to the session and not to the transaction,
    // hence the explicit switch back.
    raw.run("SET FOREIGN_KEY_CHECKS=0");
    for (const QByteArray& sql : statements) raw.run(sql);
    raw.run("SET FOREIGN_KEY_CHECKS=1");
    raw.run("COMMIT");
  }
}

void BM_Import(benchmark::State& state) {
  // Forces the export to happen now. If this benchmark ran alone, the first snapshot() call would
  // otherwise fall inside the timed import.
  snapshot();
  Shop target(false);
  core::ProfileSyncService service(*target.adapter);
  for (auto _ : state) service._import_local_snapshot(snapshot());
  const auto rows = target.adapter->fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM stock_items"));
  if (!rows || rows->value(QStringLiteral("n")).toLongLong() != kStockRows) state.SkipWithError("rows missing");
}

BENCHMARK(BM_SelectRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
// One iteration only, for both imports: a second pass into the same target would meet existing
// rows and measure updates instead of inserts.
BENCHMARK(BM_ImportRaw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  benchmark::Initialize(&argc, argv);
  benchshop::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("export / raw SELECT * (%d stock rows): %.2f\n", kStockRows, reporter.ratio("BM_Export", "BM_SelectRaw"));
  std::printf("import / raw upserts in one transaction (%d stock rows): %.2f\n", kStockRows,
              reporter.ratio("BM_Import", "BM_ImportRaw"));
  g_source.reset();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
