// Restoring and listing backup bundles, each against its floor in the same run:
// - restoring the bundle of a profile with 100,000 stock rows vs the server's own client loading a
//   dump of the same rows (one restore's, as the server's dump tool writes them) into an empty
//   database of the same schema;
// - listing 30 bundles of 20,000 stock rows each vs reading the heads of the same files (their
//   first 64 KB inflated with plain zlib);
// - restoring the ten-year bundle onto a new installation (an empty data folder, the server
//   started as the program starts it, with the pool its rule gives an empty shop) through the
//   program's adapter, vs the client loading a dump of the same rows into another new installation
//   whose pool is grown by the same rule the restore grows its own by before the first row. Sizes from RIDODA_BENCH_MOVEMENTS, _HISTORY, _CUSTOMERS, _STOCK (ten years:
//   1,000,000 / 1,000,000 / 50,000 / 200,000); prints both times, the ratio, the pool before and
//   after and the peak memory of the program and of each server.

#include "backup_shop.h"
#include "bench_size.h"
#include "core/backup/backup_service.h"
#include "core/backup/bundle_stream.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/database/server_memory.h"
#include "core/ids.h"
#include "dump_load_floor.h"
#include "peak_memory.h"
#include "ratio_reporter.h"
#include "raw_gunzip.h"
#include "raw_session.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <memory>
#include <stdexcept>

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

const benchshop::BackupShopSizes kTenYears{size_from_env("RIDODA_BENCH_MOVEMENTS", bench_size(1000000, 5000)),
                                           size_from_env("RIDODA_BENCH_HISTORY", bench_size(1000000, 5000)),
                                           size_from_env("RIDODA_BENCH_CUSTOMERS", bench_size(50000, 1000)),
                                           size_from_env("RIDODA_BENCH_STOCK", bench_size(200000, 2000))};
const QString kTenYearProfile = QStringLiteral("3a3a3a3a-3a3a-4a3a-8a3a-3a3a3a3a3a3a");

double mib(qint64 bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The ten-year bundle, written from a shop seeded on the test server, which keeps nothing of it.
QString write_ten_year_bundle() {
  const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("bench_ten_years_%1.ridoda").arg(QCoreApplication::applicationPid()));
  const QString name = testsupport::unique_database_name();
  core::MySQLAdapter source(testsupport::test_db_config(), name);
  source.connect();
  QElapsedTimer seeding;
  seeding.start();
  {
    benchshop::RawSession raw(testsupport::test_server(), name);
    benchshop::seed_backup_shop(raw, kTenYearProfile, "Kapalıçarşı Merkez", kTenYears);
  }
  const bs::BackupBundleResult written = bs::create_backup_bundle(source, {kTenYearProfile}, "auto", path);
  source.close();
  testsupport::drop_database(name);
  if (!written.ok) throw std::runtime_error(written.message.toStdString());
  std::printf("\nten-year bundle: %lld rows seeded and written in %.0f s, %lld bytes\n",
              static_cast<long long>(kTenYears.rows()), seeding.elapsed() / 1000.0, static_cast<long long>(written.file_size));
  return path;
}

void restore_onto_new_installation() {
  const QString bundle = write_ten_year_bundle();
  const std::size_t text_bytes = bs::scan_bundle(bs::read_bundle_bytes(bundle)).text_bytes;
  const QString dump = QDir(QDir::tempPath()).filePath(QStringLiteral("bench_ten_years_%1.sql").arg(QCoreApplication::applicationPid()));
  double restore_ms = 0, program_peak = 0, restore_server_peak = 0;
  qint64 pool_before = 0, pool_after = 0, tables_added = 0;
  {
    benchshop::NewInstallation fresh;
    pool_before = fresh.pool_bytes();
    const qint64 tables_before = core::table_data_bytes(fresh.server().data_dir);
    QFile::remove(bs::restore_log_path());  // the daily limit is not what is measured
    reset_peak();
    reset_peak(fresh.server().child_pid());
    QElapsedTimer timer;
    timer.start();
    const bs::RestoreResult restored = bs::restore_backup_bundle(*fresh.adapter, bundle);
    restore_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!restored.ok) throw std::runtime_error(restored.message.toStdString());
    program_peak = peak_mb();
    restore_server_peak = peak_mb(fresh.server().child_pid());
    pool_after = fresh.pool_bytes();
    tables_added = core::table_data_bytes(fresh.server().data_dir) - tables_before;
    benchshop::ServerClients(fresh.sign_in())
        .dump_profile(fresh.database(), restored.restored_profiles.first().profile_id, benchshop::kBackupShopTables, dump);
  }
  QFile::remove(bundle);
  double floor_ms = 0, floor_server_peak = 0;
  qint64 floor_pool = 0;
  {
    benchshop::NewInstallation floor;
    // Sized as the restore sizes its server before the first row, so both load into the same pool.
    floor.adapter->make_room_for_data(bs::_restored_table_bytes(text_bytes));
    floor_pool = floor.pool_bytes();
    reset_peak(floor.server().child_pid());
    floor_ms = benchshop::ServerClients(floor.sign_in()).load(floor.database(), dump);
    floor_server_peak = peak_mb(floor.server().child_pid());
    qint64 loaded = 0;
    for (const QString& table : QStringList{QStringLiteral("profiles")} + benchshop::kBackupShopTables)
      loaded += floor.adapter->fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM `%1`").arg(table))->value(QStringLiteral("n")).toLongLong();
    if (loaded != kTenYears.rows() + 1) throw std::runtime_error("the dump did not load every restored row");
  }
  std::printf("bundle text %.0f MiB, estimated table data %.0f MiB, restored table data %.0f MiB\n", mib(static_cast<qint64>(text_bytes)),
              mib(bs::_restored_table_bytes(text_bytes)), mib(tables_added));
  std::printf("%-34s %10s %12s %12s %8s %12s %12s %11s %11s %11s\n", "case", "rows", "program ms", "floor ms", "ratio",
              "pool before", "pool after", "program MB", "server MB", "floor srv MB");
  std::printf("%-34s %10lld %12.0f %12.0f %8.2f %10.0f M %10.0f M %11.0f %11.0f %11.0f\n", "ten years onto a new installation",
              static_cast<long long>(kTenYears.rows()), restore_ms, floor_ms, restore_ms / std::max(floor_ms, 0.001),
              mib(pool_before), mib(pool_after), program_peak, restore_server_peak, floor_server_peak);
  std::printf("floor server's pool, grown for the load as the restore grows its own: %.0f MiB\n", mib(floor_pool));
  QFile::remove(dump);
}

BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_List)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QDir().mkpath(core::APP_DATA_DIR());
  benchmark::Initialize(&argc, argv);
  benchshop::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("restore of %d stock rows / the server's client loading a dump of the same rows: %.2f\n", kRestoreRows,
              reporter.ratio("BM_Restore", "BM_RestoreFloor"));
  std::printf("list_all_backups(%d) over bundles of %d rows / reading their heads: %.2f\n", kListedBundles,
              kListedRows, reporter.ratio("BM_List", "BM_ListFloor"));
  g_shop.reset();
  int status = 0;
  try {
    restore_onto_new_installation();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "restore onto a new installation: %s\n", error.what());
    status = 1;
  }
  testsupport::finish();
  benchmark::Shutdown();
  return status;
}
