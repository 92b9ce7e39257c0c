// Downloading a whole profile of 100,000 stock rows from the cloud stand-in on loopback, against
// its floor measured in the same run: the local import of the same snapshot, which the download
// ends with. The difference is the request, the JSON text both ways and the reply's parse.

#include "cloud_standin/standin_server.h"
#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "profile_shop.h"
#include "ratio_reporter.h"
#include "support/standin_session.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

using benchshop::Json;
using benchshop::kProfile;
using benchshop::kStockRows;
using benchshop::Shop;

// Both dropped before the test server stops.
std::unique_ptr<Shop> g_source;
std::unique_ptr<cloud_standin::CloudStandin> g_standin;

const Json& snapshot() {
  static const Json made = [] {
    g_source = std::make_unique<Shop>(true);
    return core::ProfileSyncService(*g_source->adapter)._export_local_profile(kProfile);
  }();
  return made;
}

// The stand-in holding the profile, signed in, with the program's cloud URL pointed at it.
void cloud() {
  if (g_standin) return;
  g_standin = std::make_unique<cloud_standin::CloudStandin>(cloud_standin::StandinSettings{});
  g_standin->start();
  qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(g_standin->base_url()));
  testsupport::sign_in_to_standin(*g_standin, core::TenantManager());
  core::ProfileSyncService(*g_source->adapter)._import_remote_profile(snapshot(), QString());
}

qint64 stock_rows(core::BaseDBAdapter& db) {
  const auto row = db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM stock_items"));
  return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
}

void BM_ImportLocal(benchmark::State& state) {
  snapshot();
  Shop target(false);
  core::ProfileSyncService service(*target.adapter);
  for (auto _ : state) service._import_local_snapshot(snapshot());
  if (stock_rows(*target.adapter) != kStockRows) state.SkipWithError("rows missing");
}

void BM_PullFromCloud(benchmark::State& state) {
  snapshot();
  cloud();
  Shop target(false);
  core::ProfileSyncService service(*target.adapter);
  for (auto _ : state) service.pull_profile_to_local(kProfile);
  if (stock_rows(*target.adapter) != kStockRows) state.SkipWithError("rows missing");
}

BENCHMARK(BM_ImportLocal)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PullFromCloud)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  benchmark::Initialize(&argc, argv);
  benchshop::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("pull_profile_to_local / _import_local_snapshot (%d stock rows): %.2f\n", kStockRows,
              reporter.ratio("BM_PullFromCloud", "BM_ImportLocal"));
  g_standin.reset();
  g_source.reset();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
