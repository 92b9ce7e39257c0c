// Backups of a real shop's size: one profile seeded in bulk (movements, customer history lines,
// customers, stock rows; RIDODA_BENCH_MOVEMENTS, _HISTORY, _CUSTOMERS, _STOCK, by default the
// 500,000-row profile 200,000 / 200,000 / 50,000 / 50,000; ten years are 1,000,000 / 1,000,000 /
// 50,000 / 200,000), then each backup step once against its raw floor in the same run, with the
// peak memory it adds. Prints one table.
//   write           vs the profile's rows SELECTed raw plus zlib level 9 of the same payload bytes
//   read + verify   vs plain gunzip of the file
//   restore         vs the server's own client loading a dump of the restored rows (multi-row
//                   INSERTs as its dump tool writes them) into an empty database of the same schema
//   list 30         vs reading the 30 files' heads (64 KB each, inflated)

#include "backup_shop.h"
#include "bench_size.h"
#include "core/backup/backup_service.h"
#include "core/backup/bundle_stream.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "dump_load_floor.h"
#include "raw_gunzip.h"
#include "raw_session.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace bs = core::backup_service;
using Json = bs::Json;

// Positional, in the order of the struct's fields: movements, history, customers, stock.
const benchshop::BackupShopSizes kSizes{size_from_env("RIDODA_BENCH_MOVEMENTS", bench_size(200000, 5000)),
                                        size_from_env("RIDODA_BENCH_HISTORY", bench_size(200000, 5000)),
                                        size_from_env("RIDODA_BENCH_CUSTOMERS", bench_size(50000, 1000)),
                                        size_from_env("RIDODA_BENCH_STOCK", bench_size(50000, 2000))};
// Both the number of bundles put in the folder and the limit given to the listing, which must
// return exactly this many.
constexpr int kListed = 30;
const QString kProfile = QStringLiteral("3a3a3a3a-3a3a-4a3a-8a3a-3a3a3a3a3a3a");

// Runs work once, puts its wall time into ms and returns how far this process's resident memory
// rose above its level at the start. Memory used by other processes is not in the figure. If work
// throws, the exception passes through and ms keeps its old value.
double peak_growth_mb(const std::function<void()>& work, double& ms) {
  // Reads one field of the kernel's status text and turns its kB into MB: "VmRSS: 20480 kB" gives
  // 20.0. A missing file or field gives 0.
  const auto status = [](const char* field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return 0.0;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
  };
  // Writing 5 sets the kernel's high-water mark back to the current resident size. Without it
  // VmHWM would still hold the peak of the seeding or of an earlier step.
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  clear.close();
  const double before = status("VmRSS:");
  QElapsedTimer timer;
  timer.start();
  work();
  // The clock is read before the status file is parsed, so that parsing is not charged to the
  // step.
  ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  return status("VmHWM:") - before;
}

struct Shop {
  QString name = testsupport::unique_database_name();
  std::shared_ptr<core::BaseDBAdapter> adapter;
  qint64 rows = 0;

  Shop() {
    adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), name);
    adapter->connect();
    benchshop::RawSession raw(testsupport::test_server(), name);
    benchshop::seed_backup_shop(raw, kProfile, "Kapalıçarşı Merkez", kSizes);
    // The profile's own row is not in this sum, which is why the check after the dump's load adds
    // 1.
    rows = kSizes.rows();
  }
  ~Shop() {
    adapter->close();
    testsupport::drop_database(name);
  }
};

// One row of the printed table. The steps start it with zeros and fill it in as they measure; what
// points at a string literal, so nothing owns it.
struct Line {
  const char* what;
  double program_ms;
  double floor_ms;
  double peak_mb;
};

}  // namespace

// The steps depend on their order: the write makes the bundle that the read, the restore and the
// listing then use, and the restore adds its rows to the database the bundle came from. Any failed
// step throws, which skips the table and makes the exit code 1.
int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QDir().mkpath(core::APP_DATA_DIR());
  std::vector<Line> lines;
  int status = 0;
  try {
    QElapsedTimer seeding;
    seeding.start();
    auto shop = std::make_unique<Shop>();
    std::printf("seeded %lld rows in %.0f s\n", static_cast<long long>(shop->rows), seeding.elapsed() / 1000.0);
    // The bundle lies in the storage folder so the listing finds it, and its 000000 leaves the
    // numbers from 000001 on to the links made later.
    const QString path = QDir(bs::backup_storage_dir()).filePath(QStringLiteral("20250301_000000_bench_auto.ridoda"));

    Line write{"write", 0, 0, 0};
    write.peak_mb = peak_growth_mb(
        [&] {
          const bs::BackupBundleResult result = bs::create_backup_bundle(*shop->adapter, {kProfile}, "auto", path);
          if (!result.ok) throw std::runtime_error(result.message.toStdString());
        },
        write.program_ms);
    {
      // Unpacked before the timer starts: the floor needs the same payload bytes to compress, but
      // getting them is not part of its work. The raw session is opened ahead of the timer too.
      const std::string payload = benchshop::raw_gunzip(path);
      std::printf("bundle: %lld bytes, %zu bytes of text (%.1f to 1)\n", static_cast<long long>(QFileInfo(path).size()),
                  payload.size(), static_cast<double>(payload.size()) / static_cast<double>(QFileInfo(path).size()));
      benchshop::RawSession raw(testsupport::test_server(), shop->name);
      QElapsedTimer timer;
      timer.start();
      raw.run("SELECT * FROM profiles WHERE id = '" + kProfile.toUtf8() + "'");
      for (const QString& table : benchshop::kBackupShopTables)
        raw.run("SELECT * FROM `" + table.toUtf8() + "` WHERE profile_id = '" + kProfile.toUtf8() + "'");
      // compressBound gives the worst-case size, so a single compress2 call has room for any
      // payload. length goes in as the buffer's capacity and comes out as the compressed size.
      std::vector<unsigned char> out(compressBound(static_cast<uLong>(payload.size())));
      uLongf length = static_cast<uLongf>(out.size());
      compress2(out.data(), &length, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size()), 9);
      write.floor_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    // The vector takes a copy, so both times must be filled in by now.
    lines.push_back(write);

    Line read{"read + verify", 0, 0, 0};
    read.peak_mb = peak_growth_mb([&] { bs::verify_bundle(bs::read_bundle_bytes(path)); }, read.program_ms);
    {
      QElapsedTimer timer;
      timer.start();
      const std::size_t size = benchshop::raw_gunzip(path).size();
      read.floor_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
      // An empty result would make the floor meaningless, so it ends the run instead of giving a
      // ratio.
      if (size == 0) throw std::runtime_error("empty bundle");
    }
    lines.push_back(read);

    Line restore{"restore", 0, 0, 0};
    QString restored_id;
    restore.peak_mb = peak_growth_mb(
        [&] {
          const bs::RestoreResult result = bs::restore_backup_bundle(*shop->adapter, path);
          if (!result.ok) throw std::runtime_error(result.message.toStdString());
          // The dump below selects by the id the restore reports, so the floor loads the rows this
          // restore wrote and not the seeded ones beside them.
          restored_id = result.restored_profiles.first().profile_id;
        },
        restore.program_ms);
    {
      const benchshop::ServerClients clients;
      const QString dump = QDir(QDir::tempPath()).filePath(QStringLiteral("bench_restore_floor_%1.sql").arg(QCoreApplication::applicationPid()));
      clients.dump_profile(shop->name, restored_id, benchshop::kBackupShopTables, dump);
      const benchshop::EmptyDatabase floor;
      // Only the load counts as the floor: load returns its own time, and writing the dump
      // happened before it.
      restore.floor_ms = clients.load(floor.name, dump);
      std::printf("dump: %lld bytes\n", static_cast<long long>(QFileInfo(dump).size()));
      QFile::remove(dump);
      benchshop::RawSession raw(testsupport::test_server(), floor.name);
      qint64 loaded = 0;
      for (const char* table : {"profiles", "persons", "customer_history_events", "financial_transactions", "stock_items"})
        loaded += raw.column(QByteArray("SELECT COUNT(*) FROM `") + table + "`").front().toLongLong();
      // A load that stopped early would look like a fast floor. With the default sizes the five
      // tables must hold 500,000 rows plus the profile's one, 500,001.
      if (loaded != shop->rows + 1) throw std::runtime_error("the dump did not load every restored row");
    }
    lines.push_back(restore);

    // The same bundle 30 times over, as hard links: the listing reads names, heads and dates.
    const QDir folder(bs::backup_storage_dir());
    // Starts at 1 because the original is the first of the 30; the links run from 000001 to
    // 000029. Hard links share the file's data, so they take no further space for it. A link that
    // could not be made shows up as an incomplete listing.
    for (int i = 1; i < kListed; ++i)
      ::link(QFile::encodeName(path).constData(),
             QFile::encodeName(folder.filePath(QStringLiteral("20250301_%1_bench_auto.ridoda").arg(i, 6, 10, QLatin1Char('0'))))
                 .constData());
    Line list{"list 30 bundles", 0, 0, 0};
    list.peak_mb = peak_growth_mb(
        [&] {
          if (bs::list_all_backups(kListed).size() != kListed) throw std::runtime_error("listing incomplete");
        },
        list.program_ms);
    {
      QElapsedTimer timer;
      timer.start();
      // The folder scan is inside the timer, since the listing has to find its files as well.
      for (const QString& name : folder.entryList({QStringLiteral("*.ridoda")}, QDir::Files)) benchshop::raw_gunzip_head(folder.filePath(name));
      list.floor_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    lines.push_back(list);
    for (const QString& name : folder.entryList({QStringLiteral("*.ridoda")}, QDir::Files)) QFile::remove(folder.filePath(name));

    std::printf("\n%-16s %10s %12s %12s %8s %10s\n", "step", "rows", "program ms", "floor ms", "ratio", "peak MB");
    // The rows column is the seeded count in every line, the listing's too. The floor is raised to
    // at least 0.001 ms so the ratio never divides by zero.
    for (const Line& line : lines)
      std::printf("%-16s %10lld %12.0f %12.0f %8.2f %10.0f\n", line.what, static_cast<long long>(shop->rows),
                  line.program_ms, line.floor_ms, line.program_ms / std::max(line.floor_ms, 0.001), line.peak_mb);
    // Drops the database before testsupport::finish() below. When a step throws, leaving the try
    // block destroys the shop, so the order holds there too.
    shop.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_backup_profile: %s\n", e.what());
    status = 1;
  }
  testsupport::finish();
  return status;
}
