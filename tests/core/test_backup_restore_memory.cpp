// A restore readies the server for the data its bundle becomes before the first row goes in: the
// program's own server of a new installation grows its pool by its memory rule, capped by what the
// machine gives; a server the program did not start is left alone.

#include "core/backup/backup_service.h"
#include "core/backup/bundle_stream.h"
#include "core/config.h"
#include "core/database/db_connector.h"
#include "core/database/db_embedded.h"
#include "core/database/server_memory.h"
#include "core/ids.h"

#include "scoped_home.h"
#include "support/test_database.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace bs = core::backup_service;
using core::kMiB;
using core::ServerMemoryPlan;

namespace {

constexpr qint64 kGiB = 1024 * kMiB;
constexpr qint64 kDisk = 1 * kGiB;  // a modest disk keeps the redo log small
constexpr int kStockRows = 20000;

// A profile of stock rows on the test server, backed up into a bundle of the test's own.
class RestoreMemory : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    QDir().mkpath(core::APP_DATA_DIR());
    const QString pid = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, 'Kapalıçarşı')"), {pid});
    db().execute_non_query(
        QStringLiteral("INSERT INTO stock_items (id, profile_id, stock_type, item_type_name, quantity, quantity_gr, "
                       "purchase_price_base) SELECT UUID(), %s, 'Product', CONCAT('Bilezik 22 ayar ', seq), 1, "
                       "2.25 + seq % 7, 1250.5 + seq % 13 FROM seq_1_to_%1")
            .arg(kStockRows),
        {pid});
    bundle_ = outside_.filePath(QStringLiteral("shop.ridoda"));
    ASSERT_TRUE(bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"), bundle_).ok);
    incoming_ = bs::_restored_table_bytes(bs::scan_bundle(bs::read_bundle_bytes(bundle_)).text_bytes);
  }

  // The program's own server on a data folder of its own, on a machine with `physical` bytes.
  std::shared_ptr<core::MariaDBAdapter> new_installation(qint64 physical) {
    core::EmbeddedDBManager::Options options = testsupport::seeded_server_options(server_folder_.path());
    options.extra_server_arguments.clear();
    options.physical_memory = [physical] { return physical; };
    options.free_disk = [](const QString&) { return kDisk; };
    options.least_pool_growth = 8 * kMiB;
    options.ready_timeout_seconds = 60;
    auto adapter = std::make_shared<core::MariaDBAdapter>(QStringLiteral("Velmr"), QString(), [options] {
      return std::make_unique<core::EmbeddedDBManager>(options);
    });
    adapter->connect();
    return adapter;
  }

  struct AtFirstRow {
    qint64 pool = 0;
    qint64 stock_rows = -1;
  };

  // Restores the bundle through `db`, looking at `server` when the restore reports its start.
  AtFirstRow restore(core::BaseDBAdapter& db, const core::EmbeddedDBManager& server) {
    AtFirstRow seen;
    const auto look = [&](qint64 done, qint64) {
      if (done != 0) return;
      core::detail::ConnectOptions options;
      options.host = QStringLiteral("127.0.0.1");
      options.port = static_cast<unsigned int>(server.port);
      options.user = server.user();
      options.password = server.password();
      options.database = QStringLiteral("Velmr");
      core::detail::DirectConnection connection(options);
      auto cursor = connection.cursor();
      cursor->execute(QStringLiteral("SELECT @@GLOBAL.innodb_buffer_pool_size AS pool, "
                                     "(SELECT COUNT(*) FROM stock_items) AS stock"));
      const core::Row row = cursor->fetchone().value_or(core::Row{});
      seen = {row.value(QStringLiteral("pool")).toLongLong(), row.value(QStringLiteral("stock")).toLongLong()};
    };
    const bs::RestoreResult result = bs::restore_backup_bundle(db, bundle_, look);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM stock_items"))->value(QStringLiteral("n")).toLongLong(),
              kStockRows);
    return seen;
  }

  ScopedHome home_;
  QTemporaryDir outside_;
  QTemporaryDir server_folder_{QStringLiteral("/tmp/ridoda-ls-XXXXXX")};
  QString bundle_;
  qint64 incoming_ = 0;
};

struct MachineCase {
  const char* name;
  qint64 physical;  // what the machine, or the program's control group, lets it have
  qint64 cap;       // 0: the bundle's size decides
};

class RestoreMemoryOnMachine : public RestoreMemory, public ::testing::WithParamInterface<MachineCase> {};

// The pool the rule gives the data as it will be, the machine's share capping it, is the server's
// before the first row.
TEST_P(RestoreMemoryOnMachine, PoolGrowsForTheBundleBeforeTheFirstRow) {
  const MachineCase& c = GetParam();
  const auto adapter = new_installation(c.physical);
  core::EmbeddedDBManager& server = *adapter->embedded_db_server();
  const ServerMemoryPlan at_start = server.running_memory_plan();
  const qint64 tables = core::table_data_bytes(server.data_dir);
  const ServerMemoryPlan wanted = core::plan_server_memory(tables + incoming_, c.physical, kDisk);
  ASSERT_GT(wanted.buffer_pool_bytes, at_start.buffer_pool_bytes);

  const AtFirstRow seen = restore(*adapter, server);
  EXPECT_EQ(seen.stock_rows, 0);
  EXPECT_EQ(seen.pool, wanted.buffer_pool_bytes);
  EXPECT_EQ(server.running_memory_plan().buffer_pool_bytes, wanted.buffer_pool_bytes);
  if (c.cap > 0) {
    EXPECT_EQ(wanted.buffer_pool_bytes, c.cap);
  }
  adapter->close();
}

INSTANTIATE_TEST_SUITE_P(Machines, RestoreMemoryOnMachine,
                         ::testing::Values(MachineCase{"roomy", 16 * kGiB, 0},
                                           // Two fifths of the limit, where the growth stops.
                                           MachineCase{"small_memory_limit", 680 * kMiB, 272 * kMiB}),
                         [](const ::testing::TestParamInfo<MachineCase>& info) { return std::string(info.param.name); });

// The same server reached as a server someone else runs: the restore leaves its memory alone.
TEST_F(RestoreMemory, ServerTheProgramDidNotStartIsLeftAlone) {
  const auto owner = new_installation(16 * kGiB);
  core::EmbeddedDBManager& server = *owner->embedded_db_server();
  const ServerMemoryPlan at_start = server.running_memory_plan();
  QVariantMap config = testsupport::test_db_config();
  config.insert(QStringLiteral("port"), server.port);
  config.insert(QStringLiteral("user"), server.user());
  config.insert(QStringLiteral("password"), server.password());
  core::MySQLAdapter external(config, QStringLiteral("Velmr"));
  external.connect();
  const AtFirstRow seen = restore(external, server);
  EXPECT_EQ(seen.pool, at_start.buffer_pool_bytes);
  EXPECT_EQ(server.running_memory_plan(), at_start);
  external.close();
  owner->close();
}

}  // namespace
