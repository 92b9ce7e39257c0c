#include "core/backup/backup_service.h"

#include "core/account/tenant_manager.h"
#include "core/config.h"
#include "core/database/db_mysql.h"

#include "support/fixed_clock.h"
#include "scoped_home.h"
#include "test_backup_fixture.h"
#include "test_db_log_capture.h"
#include "test_sync_worker_fixture.h"

#include <QTimeZone>

namespace bs = core::backup_service;
using backuptest::Json;
using cloud_standin::CannedReply;

namespace {

const std::string kQuota = "/api/backup/quota.php";
// Just after midnight UTC, so "yesterday" is one second away.
const QDateTime kQuotaNow(QDate(2026, 3, 15), QTime(0, 0, 5), QTimeZone::utc());

class BackupQuota : public ::testing::Test {
 protected:
  void SetUp() override { QDir().mkpath(core::APP_DATA_DIR()); }

  ScopedHome home;
  testsupport::FixedClock clock{kQuotaNow};
  synctest::StandinScope scope;
  // Bound to a member of scope, so scope has to stay declared above it: members are initialised in
  // the order of their declaration.
  cloud_standin::CloudStandin& standin = scope.standin;

  // Two manual bundles of today and the restore log's two of today: what the counts give locally.
  void leave_local_traces() {
    backuptest::place_bundles({"20260315_000001_p-1_manual.ridoda", "20260315_000002_multi_manual.ridoda"});
    backuptest::write_all(bs::restore_log_path(), R"({"2026-03-15": 2})");
  }
  // Asks twice, as each of the two counts fetches the quota for itself; tests that queue replies
  // must queue one for each. The braces fix the order: backups first, then restores.
  std::pair<qint64, qint64> counts() { return {bs::manual_backup_daily_count(), bs::manual_restore_daily_count()}; }
};

}  // namespace

TEST_F(BackupQuota, WithoutSessionOrAccountIdNothingIsAsked) {
  leave_local_traces();
  EXPECT_EQ(bs::_get_cloud_quota(), Json::object());
  EXPECT_EQ(counts(), std::make_pair(qint64(2), qint64(2)));
  // A token but no account id.
  core::TenantManager().save_from_api(Json{{"api_token", "t"}, {"customer_id", "  "}});
  EXPECT_EQ(counts(), std::make_pair(qint64(2), qint64(2)));
  EXPECT_TRUE(standin.received(kQuota).empty());
}

TEST_F(BackupQuota, CountsComeFromTheConfirmedReply) {
  leave_local_traces();
  const QString token = synctest::sign_in(standin);
  standin.set_backup_quota(Json{{"backup_used", 5}, {"restore_used", 1}});
  EXPECT_EQ(counts(), std::make_pair(qint64(5), qint64(1)));
  const Json quota = bs::_get_cloud_quota();
  EXPECT_EQ(quota, (Json{{"status", "ok"}, {"backup_used", 5}, {"restore_used", 1}}));

  const auto requests = standin.received(kQuota);
  // Two requests from counts() and one from the direct call, so no reply is kept and used again.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, R"({"action": "get"})");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + token.toStdString());
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");

  // A manual backup is refused at the limit before anything is read.
  core::MySQLAdapter unused{QVariantMap{}, QStringLiteral("unused")};
  // The account's 5 is over the limit of 3 while the two bundles on disk would still be under it,
  // so the refusal shows that the confirmed count decides.
  const bs::BackupBundleResult refused = bs::create_backup_bundle(unused, {QStringLiteral("p-1")});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, QStringLiteral("Günlük yedek limitine ulaşıldı (3/gün)."));

  // Without the count fields the counts are 0, whatever lies on disk.
  standin.set_backup_quota(Json::object());
  EXPECT_EQ(counts(), std::make_pair(qint64(0), qint64(0)));
}

TEST_F(BackupQuota, UnconfirmedRepliesFallBackToLocalCounts) {
  leave_local_traces();
  synctest::sign_in(standin);
  // A count wrongly taken from a reply would show as 9, not as the local 2. Status 200 and the
  // exact text ok are both needed: "OK" in capitals fails, and so does a good body under 500 or
  // 302.
  standin.set_backup_quota(Json{{"backup_used", 9}, {"restore_used", 9}});
  const std::pair<int, std::string> replies[] = {
      {200, R"({"status": "OK", "backup_used": 9, "restore_used": 9})"},
      {200, R"({"status": "error", "backup_used": 9, "restore_used": 9})"},
      {200, R"({"backup_used": 9, "restore_used": 9})"},
      {200, R"([{"status": "ok"}])"},
      {200, "<html>portal</html>"},
      {500, R"({"status": "ok", "backup_used": 9, "restore_used": 9})"},
      {302, R"({"status": "ok", "backup_used": 9, "restore_used": 9})"},
  };
  for (const auto& [status, body] : replies) {
    standin.queue_reply(kQuota, CannedReply{status, {}, body, {}});
    standin.queue_reply(kQuota, CannedReply{status, {}, body, {}});
    EXPECT_EQ(counts(), std::make_pair(qint64(2), qint64(2))) << status << " " << body;
  }
  // A stand-in that no longer answers.
  standin.stop();
  EXPECT_EQ(counts(), std::make_pair(qint64(2), qint64(2)));
}

TEST_F(BackupQuota, MalformedCountsAreCountedLocally) {
  leave_local_traces();
  synctest::sign_in(standin);
  struct Case {
    Json value;
    qint64 expected;
  };
  // Numbers are cut toward zero: 3.99 gives 3 and -0.5 gives 0. Text must be a whole number,
  // blanks around it allowed, so " 4 " gives 4 while "2.5" falls back to the local 2, as do null,
  // booleans, lists and objects. 1e300 is held at the largest qint64, since converting a double
  // out of range is undefined in C++.
  const Case cases[] = {
      {Json(nullptr), 2},       {Json("2.5"), 2},         {Json("iki"), 2},
      {Json::array({1}), 2},    {Json{{"n", 1}}, 2},      {Json(true), 2},
      {Json(false), 2},         {Json(""), 2},            {Json(2.5), 2},
      {Json(2.9), 2},           {Json(3.99), 3},          {Json(-0.5), 0},
      {Json("7"), 7},           {Json(" 4 "), 4},         {Json(0), 0},
      {Json(1e300), std::numeric_limits<qint64>::max()},
  };
  for (const Case& c : cases) {
    standin.set_backup_quota(Json{{"backup_used", c.value}, {"restore_used", c.value}});
    EXPECT_EQ(counts(), std::make_pair(c.expected, c.expected)) << c.value.dump();
  }
}

TEST_F(BackupQuota, OnlyTodaysManualBundlesCountOffline) {
  backuptest::place_bundles({
      "20260314_235959_p-1_manual.ridoda",  // yesterday, UTC
      "20260315_000001_p-1_manual.ridoda",
      "20260315_000002_multi_manual.ridoda",
      "20260315_000003_p-1_auto.ridoda",
      "20260315_000004_p-1_MANUAL.RIDODA",
      "20260315_000005_p-1_manual.ridoda.tmp",
  });
  QDir(bs::backup_storage_dir()).mkdir("20260315_000006_p-1_manual.ridoda");
  // The two are p-1 and multi. The auto bundle, the name in capitals, the .tmp file and the folder
  // do not count, though all bear today's date.
  EXPECT_EQ(bs::manual_backup_daily_count(), 2);
  // The local day turns at midnight UTC, not at local midnight.
  clock.set(QDateTime(QDate(2026, 3, 15), QTime(2, 30, 0), QTimeZone(3 * 3600)));
  EXPECT_EQ(bs::manual_backup_daily_count(), 1);
}

TEST_F(BackupQuota, RestoreLogBytes) {
  const QString log = bs::restore_log_path();
  EXPECT_EQ(bs::manual_restore_daily_count(), 0);
  bs::_increment_local_restore_count();
  EXPECT_EQ(backuptest::read_all(log), QByteArray(R"({"2026-03-15": 1})"));
  bs::_increment_local_restore_count();
  EXPECT_EQ(backuptest::read_all(log), QByteArray(R"({"2026-03-15": 2})"));
  EXPECT_EQ(bs::manual_restore_daily_count(), 2);

  // Earlier days stay in their order; today's entry is added at the end.
  backuptest::write_all(log, R"({"2026-03-13":4,"not-ş": "x", "2026-03-14": 3})");
  EXPECT_EQ(bs::manual_restore_daily_count(), 0);
  bs::_increment_local_restore_count();
  // The log is written out anew with a space after each comma and colon, while the key that is no
  // date and its letter ş come through unchanged.
  EXPECT_EQ(backuptest::read_all(log), QByteArray(R"({"2026-03-13": 4, "not-ş": "x", "2026-03-14": 3, "2026-03-15": 1})"));

  // Damaged logs count 0 and are replaced by today's entry alone.
  const QByteArray damaged[] = {"not json", "[1, 2]", R"({"2026-03-15": "x"})", "\xef\xbb\xbf{}", ""};
  for (const QByteArray& content : damaged) {
    backuptest::write_all(log, content);
    EXPECT_EQ(bs::manual_restore_daily_count(), 0) << content.toStdString();
    bs::_increment_local_restore_count();
    EXPECT_EQ(backuptest::read_all(log), QByteArray(R"({"2026-03-15": 1})")) << content.toStdString();
  }
  // A whole number held as text or with a fraction is read as such.
  backuptest::write_all(log, R"({"2026-03-15": "2"})");
  EXPECT_EQ(bs::manual_restore_daily_count(), 2);
  bs::_increment_local_restore_count();
  EXPECT_EQ(backuptest::read_all(log), QByteArray(R"({"2026-03-15": 3})"));
  backuptest::write_all(log, R"({"2026-03-15": 1.7})");
  EXPECT_EQ(bs::manual_restore_daily_count(), 1);

  // A log that cannot be written: the restore still counts as done, the count stays.
  QFile::remove(log);
  // A folder in the log's place makes the write fail even for a user whom file permissions do not
  // stop. The old log has to go first to free the name.
  QDir().mkdir(log);
  EXPECT_NO_THROW(bs::_increment_local_restore_count());
  EXPECT_EQ(bs::manual_restore_daily_count(), 0);
}

TEST(BackupRetention, KeepsTheNewestOfEachGroup) {
  ScopedHome home;
  EXPECT_EQ(bs::trim_backup_retention("p-1", "manual"), 0);

  QStringList manual;
  for (int day = 1; day <= 31; ++day) manual << QStringLiteral("202601%1_120000_p-1_manual.ridoda").arg(day, 2, 10, QLatin1Char('0'));
  // All four are older than the p-1 manual bundles, so a trim that looked beyond its own group
  // would delete them first.
  const QStringList others = {"20250101_000000_p-1_auto.ridoda", "20250101_000000_p-2_manual.ridoda",
                              "20250101_000000_multi_manual.ridoda", "20250101_000000_xp-1_manual.ridoda.bak"};
  backuptest::place_bundles(manual + others);

  const QStringList group = bs::_list_backups_for("p-1", "manual");
  ASSERT_EQ(group.size(), 31);
  EXPECT_TRUE(group.first().endsWith("20260131_120000_p-1_manual.ridoda"));
  EXPECT_TRUE(group.last().endsWith("20260101_120000_p-1_manual.ridoda"));

  // 31 bundles less the default of 30 leaves one to delete, that of 1 January.
  EXPECT_EQ(bs::trim_backup_retention("p-1", "manual"), 1);
  EXPECT_FALSE(backuptest::bundle_names().contains(manual.first()));
  EXPECT_EQ(bs::_list_backups_for("p-1", "manual").size(), 30);
  for (const QString& name : others) EXPECT_TRUE(backuptest::bundle_names().contains(name)) << name.toStdString();

  // 0 keeps 30; below 1 keeps 1.
  EXPECT_EQ(bs::trim_backup_retention("p-1", "manual", 0), 0);
  EXPECT_EQ(bs::trim_backup_retention("p-1", "manual", -1), 29);
  EXPECT_EQ(bs::_list_backups_for("p-1", "manual"),
            QStringList{QDir(bs::backup_storage_dir()).filePath("20260131_120000_p-1_manual.ridoda")});
}

TEST(BackupRetention, AFailedDeleteWarnsOnceAndIsNotCounted) {
  ScopedHome home;
  QStringList names;
  for (int i = 0; i < 5; ++i) names << QStringLiteral("2026010%1_000000_p-1_auto.ridoda").arg(i + 1);
  backuptest::place_bundles(names);
  const QString stuck = QDir(bs::backup_storage_dir()).filePath(names.at(1));

  dbtest::LogCapture capture("core.config");
  QStringList asked;
  // Keeping 2 of 5 offers the first three to this callback, whose result says whether the file is
  // gone. For the second it answers false without touching the file; the trim must warn, go on to
  // the next and count 2.
  const int deleted = bs::trim_backup_retention("p-1", "auto", 2, [&](const QString& path) {
    asked << path;
    return path != stuck && QFile::remove(path);
  });
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(asked.size(), 3);
  EXPECT_EQ(capture.warnings(), QStringList{"Backup retention delete failed: " + stuck});
  EXPECT_EQ(backuptest::bundle_names(), (QStringList{names.at(1), names.at(3), names.at(4)}));
}

TEST_F(BackupQuota, StandinRefusesUnknownCallersAndOtherActions) {
  namespace hc = core::http_client;
  const QString token = synctest::sign_in(standin);
  const QUrl url(bs::QUOTA_API_URL());
  const auto post = [&](const QString& bearer, const QByteArray& body) {
    return hc::post_json(url, body, hc::request_options({{QStringLiteral("Authorization"), "Bearer " + bearer}}));
  };
  EXPECT_EQ(post(QStringLiteral("unknown"), R"({"action": "get"})").status, 401);
  EXPECT_EQ(post(token, R"({"action": "set", "backup_used": 0})").status, 400);
  EXPECT_EQ(post(token, "not json").status, 400);
  const auto answer = post(token, R"({"action": "get"})");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, QByteArray(R"({"status":"ok","backup_used":0,"restore_used":0})"));
}
