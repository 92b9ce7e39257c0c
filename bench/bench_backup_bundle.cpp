// A backup bundle of a profile with 100,000 stock rows, each side against its floor in the same run:
// - writing the bundle vs plain SELECTs of the profile's rows plus zlib level 9 of the same
//   canonical bytes;
// - reading and verifying it vs a plain gunzip of the file.
// The export alone is measured too, to show its share of the write.

#include "bench_size.h"
#include "core/account/profile_sync_service.h"
#include "core/backup/backup_service.h"
#include "core/backup/bundle_stream.h"
#include "core/database/db_adapters.h"
#include "ratio_reporter.h"
#include "raw_gunzip.h"
#include "raw_session.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <zlib.h>

#include <cstdio>
#include <memory>

namespace {

namespace bs = core::backup_service;

const QString kProfile = QStringLiteral("69696969-6969-4969-8969-696969696969");
const int kStockRows = bench_size(100000, 2000);

struct Shop {
  QString name = testsupport::unique_database_name();
  std::shared_ptr<core::BaseDBAdapter> adapter;
  Shop() {
    adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), name);
    adapter->connect();
    benchshop::RawSession raw(testsupport::test_server(), name);
    const QByteArray profile = "'" + kProfile.toUtf8() + "'";
    raw.run("INSERT INTO profiles (id, name) VALUES (" + profile + ", 'Kapalıçarşı Şube')");
    // The sequence engine gives the row numbers; every row is distinct, as a real stock list is.
    raw.run("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr, "
            "purchase_price_base, unique_barcode) SELECT CONCAT('b0000000-0000-4000-8000-', LPAD(seq, 12, '0')), " +
            profile + ", CONCAT('D', seq % 4), 'Product', CONCAT('Bilezik 22 ayar ', seq), 1, 2.25 + seq % 7, "
            "1250.5 + seq % 13, IF(seq % 3 = 0, CONCAT('SYS-', seq), NULL) FROM seq_0_to_" +
            QByteArray::number(kStockRows - 1));
    raw.run("COMMIT");
  }
  ~Shop() {
    adapter->close();
    testsupport::drop_database(name);
  }
};

// Dropped before the test server stops.
std::unique_ptr<Shop> g_shop;
Shop& shop() {
  if (!g_shop) g_shop = std::make_unique<Shop>();
  return *g_shop;
}

QString bundle_path() { return QDir(QDir::tempPath()).filePath(QStringLiteral("bench_backup_%1.ridoda").arg(QCoreApplication::applicationPid())); }

// The uncompressed payload of the bundle the write benchmark made.
std::string payload_bytes() { return benchshop::raw_gunzip(bundle_path()); }

void BM_Write(benchmark::State& state) {
  for (auto _ : state) {
    const bs::BackupBundleResult result = bs::create_backup_bundle(*shop().adapter, {kProfile}, "auto", bundle_path());
    if (!result.ok) state.SkipWithError(result.message.toUtf8().constData());
  }
}

// The snapshot export alone, the writer's share that profile sync owns.
void BM_Export(benchmark::State& state) {
  core::ProfileSyncService service(*shop().adapter);
  for (auto _ : state) benchmark::DoNotOptimize(service._export_local_profile(kProfile).size());
}

void BM_WriteFloor(benchmark::State& state) {
  const std::string payload = payload_bytes();
  if (payload.empty()) state.SkipWithError("no bundle");
  benchshop::RawSession raw(testsupport::test_server(), shop().name);
  const QStringList tables = core::ProfileSyncService(*shop().adapter)._discover_profile_tables();
  std::vector<unsigned char> out(compressBound(static_cast<uLong>(payload.size())));
  for (auto _ : state) {
    raw.run("SELECT * FROM profiles WHERE id = '" + kProfile.toUtf8() + "'");
    for (const QString& table : tables)
      raw.run("SELECT * FROM `" + table.toUtf8() + "` WHERE profile_id = '" + kProfile.toUtf8() + "'");
    uLongf length = static_cast<uLongf>(out.size());
    compress2(out.data(), &length, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size()), 9);
    benchmark::DoNotOptimize(length);
  }
}

// What a restore reads before its first row: the file, unpacked and verified as it streams.
void BM_Read(benchmark::State& state) {
  for (auto _ : state) {
    const bs::VerifiedBundle bundle = bs::verify_bundle(bs::read_bundle_bytes(bundle_path()));
    if (bundle.facts.rows < kStockRows) state.SkipWithError("rows missing");
  }
}

void BM_ReadFloor(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(payload_bytes().size());
}

BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  benchmark::Initialize(&argc, argv);
  benchshop::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const qint64 size = QFileInfo(bundle_path()).size();
  std::printf("bundle of %d stock rows: %lld bytes, %zu bytes unpacked\n", kStockRows, static_cast<long long>(size),
              payload_bytes().size());
  std::printf("write / (raw SELECTs + zlib level 9 of the same bytes): %.2f\n",
              reporter.ratio("BM_Write", "BM_WriteFloor"));
  std::printf("of which the snapshot export: %.0f%%\n", 100 * reporter.ratio("BM_Export", "BM_Write"));
  std::printf("read and verify / plain gunzip of the file: %.2f\n", reporter.ratio("BM_Read", "BM_ReadFloor"));
  QFile::remove(bundle_path());
  g_shop.reset();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
