// Restoring and listing backup bundles, each against its floor in the same run:
// - restoring the bundle of a profile with 100,000 stock rows vs the server's own client loading a
//   dump of the same rows (one restore's, as the server's dump tool writes them) into an empty
//   database of the same schema;
// - listing 30 bundles of 20,000 stock rows each vs reading the heads of the same files (their
//   first 64 KB inflated with plain zlib).

#include "bench_size.h"
#include "core/backup/backup_service.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "dump_load_floor.h"
#include "ratio_reporter.h"
#include "raw_gunzip.h"
#include "raw_session.h"
#include "support/test_database.h"
#include "support/test_support.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

namespace bs = core::backup_service;

const int kRestoreRows = bench_size(100000, 2000);
const int kListedRows = bench_size(20000, 400);
const int kListedBundles = bench_size(30, 3);

struct Shop {
  QString name = testsupport::unique_database_name();
  std::shared_ptr<core::BaseDBAdapter> adapter;
  QString bundle;  // the 100,000-row bundle

  Shop() {
    adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), name);
    adapter->connect();
    bundle = QDir(QDir::tempPath()).filePath(QStringLiteral("bench_restore_%1.ridoda").arg(QCoreApplication::applicationPid()));
    const QString big = seed("Kapalıçarşı Şube", kRestoreRows);
    write_bundle(big, bundle);
    const QString listed = seed("Grand Bazaar", kListedRows);
    const QString source = QDir(QDir::tempPath()).filePath(QStringLiteral("bench_listed_%1.ridoda").arg(QCoreApplication::applicationPid()));
    write_bundle(listed, source);
    for (int i = 0; i < kListedBundles; ++i)
      QFile::copy(source, QDir(bs::backup_storage_dir())
                              .filePath(QStringLiteral("20250301_%1_listed_auto.ridoda").arg(i, 6, 10, QLatin1Char('0'))));
    QFile::remove(source);
  }
  ~Shop() {
    QFile::remove(bundle);
    adapter->close();
    testsupport::drop_database(name);
  }

  QString seed(const QByteArray& profile_name, int rows) {
    const QString pid = core::new_uuid();
    benchshop::RawSession raw(testsupport::test_server(), name);
    const QByteArray profile = "'" + pid.toUtf8() + "'";
    raw.run("INSERT INTO profiles (id, name) VALUES (" + profile + ", '" + profile_name + "')");
    const QByteArray depot = "CONCAT(LEFT(" + profile + ", 35), ";
    raw.run("INSERT INTO depots (id, profile_id, name) SELECT " + depot + "seq), " + profile +
            ", CONCAT('Depo ', seq) FROM seq_0_to_3");
    // Every row refers to one of the profile's depots, as a real stock list does.
    raw.run("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr, "
            "purchase_price_base, unique_barcode) SELECT UUID(), " +
            profile + ", " + depot + "seq % 4), 'Product', CONCAT('Bilezik 22 ayar ', seq), 1, 2.25 + seq % 7, "
            "1250.5 + seq % 13, IF(seq % 3 = 0, CONCAT('SYS-', seq), NULL) FROM seq_0_to_" +
            QByteArray::number(rows - 1));
    raw.run("COMMIT");
    return pid;
  }

  void write_bundle(const QString& pid, const QString& path) {
    const bs::BackupBundleResult result = bs::create_backup_bundle(*adapter, {pid}, "auto", path);
    if (!result.ok) throw std::runtime_error(result.message.toStdString());
  }
};

std::unique_ptr<Shop> g_shop;
Shop& shop() {
  if (!g_shop) g_shop = std::make_unique<Shop>();
  return *g_shop;
}

void BM_Restore(benchmark::State& state) {
  Shop& s = shop();
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(bs::restore_log_path());  // the daily limit is not what is measured
    state.ResumeTiming();
    const bs::RestoreResult result = bs::restore_backup_bundle(*s.adapter, s.bundle);
    if (!result.ok) state.SkipWithError(result.message.toUtf8().constData());
  }
}

void BM_RestoreFloor(benchmark::State& state) {
  Shop& s = shop();
  QFile::remove(bs::restore_log_path());
  const bs::RestoreResult restored = bs::restore_backup_bundle(*s.adapter, s.bundle);
  if (!restored.ok) {
    state.SkipWithError(restored.message.toUtf8().constData());
    return;
  }
  const benchshop::ServerClients clients;
  const QString dump = QDir(QDir::tempPath()).filePath(QStringLiteral("bench_restore_floor_%1.sql").arg(QCoreApplication::applicationPid()));
  clients.dump_profile(s.name, restored.restored_profiles.first().profile_id,
                       {QStringLiteral("depots"), QStringLiteral("stock_items")}, dump);
  for (auto _ : state) {
    state.PauseTiming();
    auto floor = std::make_unique<benchshop::EmptyDatabase>();
    state.ResumeTiming();
    clients.load(floor->name, dump);
    state.PauseTiming();
    floor.reset();
    state.ResumeTiming();
  }
  QFile::remove(dump);
}

void BM_List(benchmark::State& state) {
  shop();
  for (auto _ : state) {
    const QList<bs::BackupListEntry> rows = bs::list_all_backups(kListedBundles);
    if (rows.size() != kListedBundles || rows.first().profile_names != QStringLiteral("Grand Bazaar"))
      state.SkipWithError("listing incomplete");
  }
}

void BM_ListFloor(benchmark::State& state) {
  shop();
  const QDir folder(bs::backup_storage_dir());
  const QStringList names = folder.entryList({QStringLiteral("*.ridoda")}, QDir::Files);
  for (auto _ : state)
    for (const QString& name : names) benchmark::DoNotOptimize(benchshop::raw_gunzip_head(folder.filePath(name)));
}

BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_List)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  QDir().mkpath(core::APP_DATA_DIR());
  benchmark::Initialize(&argc, argv);
  benchshop::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("restore of %d stock rows / the server's client loading a dump of the same rows: %.2f\n", kRestoreRows,
              reporter.ratio("BM_Restore", "BM_RestoreFloor"));
  std::printf("list_all_backups(%d) over bundles of %d rows / reading their heads: %.2f\n", kListedBundles,
              kListedRows, reporter.ratio("BM_List", "BM_ListFloor"));
  g_shop.reset();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
