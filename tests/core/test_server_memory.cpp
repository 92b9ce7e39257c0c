/*
 * Checks how much memory and redo log an embedded database server gets for its data, the machine's
 * memory and the free disk. Pure calculations come first: the sizing rule over a table of cases,
 * then the helpers that measure table files, memory, disk and control group limits. The later
 * tests start real servers whose measurements are replaced by hooks reading atomics, so a test
 * steers the plan by storing new figures before a start or a call to fit_memory_to_data. What the
 * manager reports is then compared with what the server answers over SQL.
 */
#include "core/database/db_connector.h"
#include "core/database/db_embedded.h"
#include "core/database/server_memory.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

namespace {

using core::kMiB;
using core::ServerMemoryPlan;

constexpr qint64 kGiB = 1024 * kMiB;

// One row of the sizing table: three measurements and the plan they must give. A physical of 0 and
// a free_disk of -1 stand for figures that could not be measured.
struct PlanCase {
  const char* name;
  qint64 data;
  qint64 physical;
  qint64 free_disk;
  ServerMemoryPlan expected;
};

class ServerMemoryRule : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ServerMemoryRule, PoolAndRedoLogFollowTheShopAndTheMachine) {
  const PlanCase& c = GetParam();
  const ServerMemoryPlan plan = core::plan_server_memory(c.data, c.physical, c.free_disk);
  // Both sides are divided down to whole MiB, which would hide a leftover fraction; the two
  // remainder checks below close that gap.
  EXPECT_EQ(plan.buffer_pool_bytes / kMiB, c.expected.buffer_pool_bytes / kMiB);
  EXPECT_EQ(plan.log_file_bytes / kMiB, c.expected.log_file_bytes / kMiB);
  EXPECT_EQ(plan.buffer_pool_bytes % (8 * kMiB), 0);
  EXPECT_EQ(plan.log_file_bytes % kMiB, 0);
  // With memory unknown there is no share to hold the pool to. Otherwise the bound is two fifths
  // of memory, but at least 16 MiB: for 20 MiB of memory the share is 8 MiB, so the 16 MiB floor
  // decides.
  if (c.physical > 0) {
    EXPECT_LE(plan.buffer_pool_bytes, std::max<qint64>(c.physical * 2 / 5, 16 * kMiB));
  }
}

// The expected pools agree with 256 MiB plus 1.25 times the data: 3 GiB gives 3840 + 256 = 4096
// MiB. On 8 GiB of memory two fifths is 3276.8 MiB, which rounds down to a multiple of 8, 3272.
// The logs agree with half the pool, held between 96 and 1024 MiB and to an eighth of the free
// disk: 2 GiB free gives 256 MiB. An unknown disk sets no such bound, so a 1536 MiB pool keeps its
// 768 MiB log.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerMemoryRule,
    ::testing::Values(
        PlanCase{"empty_folder", 0, 8 * kGiB, 100 * kGiB, {256 * kMiB, 128 * kMiB}},
        // A fresh installation's system tables (about 25 MB): rounded up to the next 8 MiB.
        PlanCase{"fresh_install", 25921200, 8 * kGiB, 100 * kGiB, {288 * kMiB, 144 * kMiB}},
        PlanCase{"ten_years_roomy_machine", 3 * kGiB, 16 * kGiB, 100 * kGiB, {4096 * kMiB, 1024 * kMiB}},
        PlanCase{"ten_years_capped_at_two_fifths", 3 * kGiB, 8 * kGiB, 100 * kGiB, {3272 * kMiB, 1024 * kMiB}},
        PlanCase{"small_machine_large_shop", 3 * kGiB, 512 * kMiB, 100 * kGiB, {200 * kMiB, 100 * kMiB}},
        PlanCase{"small_machine_empty_shop", 0, 512 * kMiB, 100 * kGiB, {200 * kMiB, 100 * kMiB}},
        // Below the server's default: what the machine can give wins.
        PlanCase{"tiny_machine", 3 * kGiB, 256 * kMiB, 100 * kGiB, {96 * kMiB, 96 * kMiB}},
        PlanCase{"smallest_pool_the_server_works_with", 0, 20 * kMiB, 100 * kGiB, {16 * kMiB, 96 * kMiB}},
        PlanCase{"memory_unknown_keeps_the_defaults", 3 * kGiB, 0, 100 * kGiB, {128 * kMiB, 96 * kMiB}},
        PlanCase{"short_of_disk_smaller_log", 3 * kGiB, 16 * kGiB, 2 * kGiB, {4096 * kMiB, 256 * kMiB}},
        PlanCase{"disk_nearly_full_default_log", 3 * kGiB, 16 * kGiB, 100 * kMiB, {4096 * kMiB, 96 * kMiB}},
        PlanCase{"disk_unknown", 1 * kGiB, 16 * kGiB, -1, {1536 * kMiB, 768 * kMiB}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// Only each table's own files count: the system tablespace holds a long transaction's undo and
// keeps the room after it, and the rest is the server's working space.
TEST(ServerMemory, TableDataIsTheTablesOwnFilesOnly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Creates the parent folder first, as names may contain one, and sets the size by resize without
  // writing content. A failed ASSERT in here leaves the lambda, not the test.
  const auto write = [&](const QString& name, qint64 size) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
  };
  // These five files are the ones that count, one for each extension. Their sizes all differ, so
  // the total shows which one was left out.
  write(QStringLiteral("shop/financial_transactions.ibd"), 98304);
  write(QStringLiteral("mysql/global_priv.MAD"), 8192);
  write(QStringLiteral("mysql/global_priv.MAI"), 16384);
  write(QStringLiteral("mysql/old_table.MYD"), 100);
  write(QStringLiteral("mysql/old_table.MYI"), 1024);
  // None of these may add to the total. The two #sql files end in .ibd like a real table, so the
  // extension alone cannot decide.
  for (const auto& [name, size] : std::vector<std::pair<QString, qint64>>{
           {QStringLiteral("ibdata1"), 700 * kMiB},
           {QStringLiteral("undo001"), 64 * kMiB},
           {QStringLiteral("ib_logfile0"), 8 * kMiB},
           {QStringLiteral("ibtmp1"), 4 * kMiB},
           {QStringLiteral("aria_log.00000001"), 400000},
           {QStringLiteral("ib_buffer_pool"), 940},
           {QStringLiteral("shop/#sql-alter-1f2e-3.ibd"), 98304},
           {QStringLiteral("shop/#sql-ib42.ibd"), 98304},
           {QStringLiteral("shop/financial_transactions.frm"), 6000},
           {QStringLiteral("shop/db.opt"), 65}})
    write(name, size);
  // The sum is 124004 bytes. A folder that does not exist counts as 0, the same as an empty shop.
  EXPECT_EQ(core::table_data_bytes(folder.path()), 98304 + 8192 + 16384 + 100 + 1024);
  EXPECT_EQ(core::table_data_bytes(folder.filePath(QStringLiteral("missing"))), 0);
}

TEST(ServerMemory, MachineAndDiskAreRead) {
  // The real figures differ from machine to machine, so these checks set lower bounds only.
  EXPECT_GT(core::physical_memory_bytes(), 64 * kMiB);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  EXPECT_GT(core::free_disk_bytes(folder.path()), 0);
  // The data folder before the install made it: the disk of its nearest existing parent.
  EXPECT_GT(core::free_disk_bytes(folder.filePath(QStringLiteral("mariadb/data"))), 0);
}

// The limit of the program's own control group, and of every group above it, under a cgroup tree
// of the test's own: version 2 with the limit on the group itself or on a parent, version 1's
// memory controller, "max" and no limit at all.
TEST(ServerMemory, ControlGroupLimitIsThatOfTheProgramsOwnGroup) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // Writes one limit file into the group's folder under the temporary root, ending in a newline as
  // the kernel's own files do.
  const auto limit = [&](const QString& folder, const char* file, const QByteArray& value) {
    ASSERT_TRUE(QDir().mkpath(root.filePath(folder)));
    QFile out(root.filePath(folder + QLatin1Char('/') + QLatin1String(file)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(value + '\n');
  };
  limit(QStringLiteral("."), "memory.max", "max");
  limit(QStringLiteral("user.slice/shop.scope"), "memory.max", "2147483648");
  limit(QStringLiteral("user.slice"), "memory.max", "max");
  // The group till.scope has no limit of its own, so the 1 GiB of its parent must be found by
  // walking up.
  limit(QStringLiteral("kiosk.slice"), "memory.max", "1073741824");
  limit(QStringLiteral("kiosk.slice/till.scope"), "memory.max", "max");
  // The version 1 tree sits below a folder named after its controller. The parent's figure is far
  // larger than the child's 768 MiB, and the smaller one must win.
  limit(QStringLiteral("memory/legacy"), "memory.limit_in_bytes", "805306368");
  limit(QStringLiteral("memory"), "memory.limit_in_bytes", "9223372036854771712");
  struct Case {
    // Text in the form of /proc/self/cgroup: hierarchy number, controllers and path, separated by
    // colons. Version 2 has the single form "0::path".
    const char* self;
    qint64 want;
  };
  // A want of 0 means no limit, which is also the answer for empty text and for a path that climbs
  // with "..". In the version 1 case the cpu and systemd lines must be passed over and the path
  // taken from the line that names memory.
  const std::vector<Case> cases = {
      {"0::/user.slice/shop.scope\n", 2 * kGiB},
      {"0::/kiosk.slice/till.scope\n", 1 * kGiB},
      {"0::/user.slice\n", 0},
      {"0::/\n", 0},
      {"12:cpu,cpuacct:/other\n4:memory:/legacy\n1:name=systemd:/x\n", 768 * kMiB},
      {"0::/../../etc\n", 0},
      {"", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::cgroup_memory_limit(QByteArray(c.self), root.path()), c.want) << c.self;
}

// Sizes in bytes and the two durability settings, as the running server itself reports them.
struct ServerVariables {
  qint64 pool = 0;
  qint64 log = 0;
  qint64 flush_at_commit = -1;
  qint64 doublewrite = -1;
};

// Takes port and password from the manager at the moment of the call, so the tests call it after
// start().
core::detail::ConnectOptions login(const core::EmbeddedDBManager& server) {
  core::detail::ConnectOptions options;
  options.host = QStringLiteral("127.0.0.1");
  options.port = static_cast<unsigned int>(server.port);
  options.user = QStringLiteral("root");
  options.password = server.password();
  return options;
}

// Opens a connection of its own for each reading, so it needs a started server. The aliases in the
// query are the keys looked up in the row; a result without a row is replaced by an empty Row.
ServerVariables read_variables(const core::EmbeddedDBManager& server) {
  core::detail::DirectConnection connection(login(server));
  auto cursor = connection.cursor();
  cursor->execute(QStringLiteral("SELECT @@innodb_buffer_pool_size AS pool, @@innodb_log_file_size AS log, "
                                 "@@innodb_flush_log_at_trx_commit AS flush, @@innodb_doublewrite AS doublewrite"));
  const core::Row row = cursor->fetchone().value_or(core::Row{});
  return {row.value(QStringLiteral("pool")).toLongLong(), row.value(QStringLiteral("log")).toLongLong(),
          row.value(QStringLiteral("flush")).toLongLong(), row.value(QStringLiteral("doublewrite")).toLongLong()};
}

// The program's own server arguments only: nothing of the tests' fast server.
core::EmbeddedDBManager::Options program_options(const QString& base, const std::atomic<qint64>& data,
                                                 const std::atomic<qint64>& physical) {
  // The hooks for data and memory hold references to the caller's atomics, which must outlive
  // these options and every server made from them. In return a test can change a figure between
  // calls without building new options.
  core::EmbeddedDBManager::Options options = testsupport::seeded_server_options(base);
  options.extra_server_arguments.clear();
  options.data_size = [&data](const QString&) { return data.load(); };
  options.physical_memory = [&physical] { return physical.load(); };
  // A modest disk keeps the redo log these tests make small.
  options.free_disk = [](const QString&) { return 1 * kGiB; };
  options.ready_timeout_seconds = 60;
  return options;
}

struct StartCase {
  const char* name;
  qint64 data;
  qint64 physical;
};

// One folder for every start: the redo log also changes size between starts.
TEST(ServerMemory, ServerStartsWithThePoolTheRuleChoseAndStaysDurable) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  ASSERT_TRUE(folder.isValid());
  std::atomic<qint64> data{0};
  std::atomic<qint64> physical{0};
  const core::EmbeddedDBManager::Options options = program_options(folder.path(), data, physical);
  // The plans should be 2816/128, 200/100, 128/96 and 256/128 MiB for pool and log, so the log
  // both shrinks and grows on the same data folder.
  for (const StartCase& c :
       {StartCase{"large_shop", 2 * kGiB, 16 * kGiB}, StartCase{"little_memory", 2 * kGiB, 512 * kMiB},
        StartCase{"memory_unknown", 2 * kGiB, 0}, StartCase{"empty_shop", 0, 16 * kGiB}}) {
    SCOPED_TRACE(c.name);
    // The figures must be stored before start(), which sizes the server from the hooks.
    data = c.data;
    physical = c.physical;
    // The 1 GiB here must match the free_disk hook in program_options, or the expected log differs
    // from the one the server gets.
    const ServerMemoryPlan expected = core::plan_server_memory(c.data, c.physical, 1 * kGiB);
    core::EmbeddedDBManager server(options);
    server.start();
    EXPECT_EQ(server.running_memory_plan(), expected);
    const ServerVariables running = read_variables(server);
    EXPECT_EQ(running.pool, expected.buffer_pool_bytes);
    EXPECT_EQ(running.log, expected.log_file_bytes);
    // With 1 the redo log is written and flushed at each commit; the doublewrite buffer guards
    // against half-written pages.
    EXPECT_EQ(running.flush_at_commit, 1);
    EXPECT_EQ(running.doublewrite, 1);
    // The next round opens the same folder, so this server has to be down first.
    server.stop();
  }
}

// The two sizes are those in force after the step, not the plan for its data. The flag changes is
// what fit_memory_to_data must return, true even when the pool alone grows.
struct GrowthStep {
  const char* name;
  qint64 data;
  qint64 free_disk;
  bool changes;
  qint64 pool_mib;
  qint64 log_mib;
};

TEST(ServerMemory, RunningServerGrowsInStepsWhenTheDataOutgrowsItButNeverShrinks) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  ASSERT_TRUE(folder.isValid());
  std::atomic<qint64> data{0};
  std::atomic<qint64> physical{16 * kGiB};
  std::atomic<qint64> disk{4 * kGiB};
  core::EmbeddedDBManager::Options options = program_options(folder.path(), data, physical);
  // Replaces the fixed 1 GiB hook, because the steps below vary the disk as well.
  options.free_disk = [&disk](const QString&) { return disk.load(); };
  core::EmbeddedDBManager server(options);
  EXPECT_FALSE(server.fit_memory_to_data());  // not started
  server.start();
  EXPECT_EQ(server.running_memory_plan(), (ServerMemoryPlan{256 * kMiB, 128 * kMiB}));
  // Each step starts from the sizes the previous one left, so their order matters. 16 MiB of data
  // plans 280 MiB, too little above 256 to act on. With 1280 MiB of data the pool goes to 1856,
  // but an eighth of 4 GiB keeps the log at 512. More disk then allows a log of 928, still less
  // than twice 512, so it stays; 2 GiB of data reaches 1024 and the log grows.
  for (const GrowthStep& step : {
           GrowthStep{"plan_24_MiB_over_is_no_resize", 16 * kMiB, 4 * kGiB, false, 256, 128},
           GrowthStep{"restored_bundle_grows_both", 1 * kGiB, 4 * kGiB, true, 1536, 512},
           GrowthStep{"log_at_the_disk_share_pool_alone", 1280 * kMiB, 4 * kGiB, true, 1856, 512},
           GrowthStep{"log_plan_short_of_double", 1280 * kMiB, 16 * kGiB, false, 1856, 512},
           GrowthStep{"log_reaches_its_largest", 2 * kGiB, 16 * kGiB, true, 2816, 1024},
           GrowthStep{"smaller_data_never_shrinks", 0, 16 * kGiB, false, 2816, 1024},
       }) {
    SCOPED_TRACE(step.name);
    data = step.data;
    disk = step.free_disk;
    EXPECT_EQ(server.fit_memory_to_data(), step.changes);
    EXPECT_EQ(server.running_memory_plan(), (ServerMemoryPlan{step.pool_mib * kMiB, step.log_mib * kMiB}));
    // Asks the server as well, since the manager's plan alone would not show that the resize took
    // effect.
    const ServerVariables running = read_variables(server);
    EXPECT_EQ(running.pool, step.pool_mib * kMiB);
    EXPECT_EQ(running.log, step.log_mib * kMiB);
  }
  server.stop();
}

// A long transaction's undo and a temporary table fill the system and temporary tablespaces by
// far more than the growth step; the shop's data stays what it was, and so does the pool.
TEST(ServerMemory, UndoAndTemporarySpaceOfARunningServerAreNoData) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  ASSERT_TRUE(folder.isValid());
  std::atomic<qint64> data{0};
  std::atomic<qint64> physical{16 * kGiB};
  core::EmbeddedDBManager::Options options = program_options(folder.path(), data, physical);
  options.data_size = {};  // the real table files
  // A small growth step makes the test sensitive: had the 96 MiB or more of extra space below
  // counted as data, the pool would have had to grow.
  options.least_pool_growth = 16 * kMiB;
  core::EmbeddedDBManager server(options);
  server.start();
  core::detail::DirectConnection connection(login(server));
  auto cursor = connection.cursor();
  cursor->execute(QStringLiteral("CREATE DATABASE shop"));
  cursor->execute(QStringLiteral("USE shop"));
  cursor->execute(QStringLiteral("CREATE TABLE shop.lines (id INT PRIMARY KEY, note CHAR(200) NOT NULL) ENGINE=InnoDB"));
  // The sequence table supplies 300000 rows without a loop. At 200 characters each, the notes
  // alone take about 57 MiB.
  cursor->execute(QStringLiteral("INSERT INTO shop.lines SELECT seq, 'a' FROM seq_1_to_300000"));
  connection.commit();
  // The table is data: the pool takes it in before the test.
  server.fit_memory_to_data();
  // Baselines taken after the table has been fitted, so that any later difference comes from the
  // undo and the temporary table.
  const ServerMemoryPlan pool = server.running_memory_plan();
  const qint64 tables = core::table_data_bytes(server.data_dir);
  // Builds new QFileInfo objects at each call, so no cached size is returned. A file that does not
  // exist adds 0.
  const auto server_space = [&] {
    return QFileInfo(server.data_dir + QStringLiteral("/ibdata1")).size() +
           QFileInfo(server.data_dir + QStringLiteral("/ibtmp1")).size();
  };
  const qint64 space_before = server_space();

  // Rewritten in place: the old values go to undo, the table keeps its size.
  cursor->execute(QStringLiteral("UPDATE shop.lines SET note = REPEAT('b', 200)"));
  cursor->execute(QStringLiteral("CREATE TEMPORARY TABLE shop.scratch ENGINE=InnoDB AS SELECT * FROM shop.lines"));
  // A precondition: unless the tablespaces really grew, the checks after it would prove nothing,
  // so the test ends here.
  ASSERT_GT(server_space() - space_before, 96 * kMiB);
  EXPECT_LT(core::table_data_bytes(server.data_dir) - tables, 1 * kMiB);
  EXPECT_FALSE(server.fit_memory_to_data());
  EXPECT_EQ(server.running_memory_plan(), pool);
  EXPECT_EQ(read_variables(server).pool, pool.buffer_pool_bytes);
  // The update was left uncommitted until now, which kept its undo in use during the checks.
  connection.rollback();
  cursor.reset();
  server.stop();
}

TEST(ServerMemory, ArgumentsOfTheCallerFixThePool) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  ASSERT_TRUE(folder.isValid());
  std::atomic<qint64> data{0};
  std::atomic<qint64> physical{16 * kGiB};
  core::EmbeddedDBManager::Options options = program_options(folder.path(), data, physical);
  // One option is spelled with underscores and the other with hyphens. The server accepts both
  // forms, so the manager has to recognise both.
  options.extra_server_arguments = {QStringLiteral("--innodb_buffer_pool_size=64M"),
                                    QStringLiteral("--innodb-log-file-size=8M")};
  core::EmbeddedDBManager server(options);
  server.start();
  // By the rule this much data would plan a pool of 1536 MiB; the caller's 64 MiB must stay all
  // the same.
  data = 1 * kGiB;
  EXPECT_FALSE(server.fit_memory_to_data());
  const ServerVariables running = read_variables(server);
  EXPECT_EQ(running.pool, 64 * kMiB);
  EXPECT_EQ(running.log, 8 * kMiB);
  server.stop();
}

}  // namespace
