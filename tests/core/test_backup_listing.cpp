/*
 * Checks when an automatic backup writes a bundle and what the backup list shows for the files in
 * the backups folder. The auto tests use a database and a settable clock, and judge the outcome by
 * file names, which carry the UTC day, the profile id and the type. The listing tests need no
 * database: they place files with chosen bytes and file times and compare the rows.
 */
#include "core/backup/backup_service.h"

#include "core/account/profile_sync_service.h"
#include "core/config.h"

#include "support/fixed_clock.h"
#include "scoped_home.h"
#include "support/test_database.h"
#include "test_backup_fixture.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <functional>
#include <vector>

namespace bs = core::backup_service;
using backuptest::Json;

namespace {

const QDateTime kListingNow(QDate(2025, 3, 1), QTime(10, 0, 0), QTimeZone::utc());

QString in_backups(const QString& name) { return QDir(bs::backup_storage_dir()).filePath(name); }

// Opened for reading and writing because write-only would cut the file to zero bytes and spoil the
// size checks. A failed ASSERT leaves this helper, not the calling test.
void set_mtime(const QString& path, const QDateTime& at) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(at, QFileDevice::FileModificationTime));
}

Json listing_manifest_of(const Json& entries, const Json& count) {
  Json manifest = {{"schema_version", bs::BACKUP_SCHEMA_VERSION}, {"backup_type", "auto"}};
  if (!count.is_null()) manifest["profile_count"] = count;
  manifest["profiles"] = entries;
  return manifest;
}

Json entry(const char* id, const char* name) {
  return Json{{"profile_id", id}, {"profile_name", name}, {"snapshot", Json::object()}};
}

class AutoBackup : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    QDir().mkpath(core::APP_DATA_DIR());
    pid = core::ProfileSyncService(db()).create_local_profile(QStringLiteral("Merkez")).value("id").toString();
  }
  // The leading underscore keeps out an id that merely ends in this one. The id is escaped because
  // it becomes part of a pattern.
  QStringList autos() {
    return backuptest::bundle_names().filter(QRegularExpression("_" + QRegularExpression::escape(pid) + "_auto"));
  }

  ScopedHome home;
  testsupport::FixedClock clock{kListingNow};
  QString pid;
};

class BackupListing : public ::testing::Test {
 protected:
  void SetUp() override { QDir().mkpath(core::APP_DATA_DIR()); }
  ScopedHome home;
};

}  // namespace

TEST_F(AutoBackup, OnePerUtcDay) {
  EXPECT_TRUE(bs::maybe_run_auto_backup(db(), " " + pid + " "));
  EXPECT_EQ(autos(), QStringList{"20250301_100000_" + pid + "_auto.ridoda"});
  EXPECT_FALSE(bs::maybe_run_auto_backup(db(), pid));
  // The bundle verifies and holds the profile.
  const bs::BackupBundle bundle = bs::_read_backup_bundle(in_backups(autos().first()));
  EXPECT_EQ(bundle.manifest.at("backup_type"), "auto");
  EXPECT_EQ(bundle.manifest.at("profiles").at(0).at("profile_name"), "Merkez");

  // In UTC+3, 02:00 and 04:00 of one local day fall on two UTC days.
  const QTimeZone istanbul(3 * 3600);
  // 02:00 here is 23:00 UTC on 1 March, a day that has its bundle; 04:00 is 01:00 UTC on 2 March
  // and gives a second one, 20250302_010000.
  clock.set(QDateTime(QDate(2025, 3, 2), QTime(2, 0), istanbul));
  EXPECT_FALSE(bs::maybe_run_auto_backup(db(), pid));
  clock.set(QDateTime(QDate(2025, 3, 2), QTime(4, 0), istanbul));
  EXPECT_TRUE(bs::maybe_run_auto_backup(db(), pid));
  EXPECT_EQ(autos().size(), 2);

  // Deleted by hand, today's bundle is written again.
  QFile::remove(in_backups("20250302_010000_" + pid + "_auto.ridoda"));
  EXPECT_TRUE(bs::maybe_run_auto_backup(db(), pid));
}

TEST_F(AutoBackup, AnyEntryWithTodaysAutoNameCountsManualOnesDoNot) {
  backuptest::place_bundles({"20250301_090000_" + pid + "_manual.ridoda", "20250228_235959_" + pid + "_auto.ridoda",
                             "20250301_080000_other_auto.ridoda"});
  // This profile's own auto bundle is one second short of today, and today's two are a manual one
  // and another profile's, so none of the three holds the backup back.
  EXPECT_TRUE(bs::maybe_run_auto_backup(db(), pid));

  struct Case {
    const char* label;
    std::function<void(const QString&)> make;
  };
  const std::vector<Case> cases = {
      {"damaged file", [](const QString& path) { backuptest::write_all(path, "kırık"); }},
      {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears yesterday's bundle and the one just written, or the refusal below could come from
    // them and not from the entry under test. QFile::remove takes files only, so a case added
    // after the folder one would still find that folder.
    for (const QString& name : autos()) QFile::remove(in_backups(name));
    c.make(in_backups("20250301_000001_" + pid + "_auto.ridoda"));
    const QStringList before = backuptest::bundle_names();
    EXPECT_FALSE(bs::maybe_run_auto_backup(db(), pid));
    EXPECT_EQ(backuptest::bundle_names(), before);
  }
}

// Thirty bundles of January and today's make 31, one over the 30 kept. The manual bundle and the
// other profile's are older than the one that goes, so a trim that mixed groups would take them
// first.
TEST_F(AutoBackup, ThirtyFirstTrimsTheOldestAutoBundleOnly) {
  QStringList placed;
  for (int day = 1; day <= 30; ++day)
    placed << QStringLiteral("202501%1_070000_").arg(day, 2, 10, QLatin1Char('0')) + pid + "_auto.ridoda";
  placed << "20250101_060000_" + pid + "_manual.ridoda" << "20241231_060000_other_auto.ridoda";
  backuptest::place_bundles(placed);

  EXPECT_TRUE(bs::maybe_run_auto_backup(db(), pid));
  const QStringList left = backuptest::bundle_names();
  EXPECT_EQ(autos().size(), 30);
  EXPECT_FALSE(left.contains("20250101_070000_" + pid + "_auto.ridoda"));
  EXPECT_TRUE(left.contains("20250102_070000_" + pid + "_auto.ridoda"));
  EXPECT_TRUE(left.contains("20250101_060000_" + pid + "_manual.ridoda"));
  EXPECT_TRUE(left.contains("20241231_060000_other_auto.ridoda"));
}

TEST_F(AutoBackup, BlankIdTouchesNothing) {
  const QString folder = QDir(core::APP_DATA_DIR()).filePath("backups");
  for (const QString& id : {QString(), QStringLiteral("  \t")}) EXPECT_FALSE(bs::maybe_run_auto_backup(db(), id));
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(BackupListing, LimitsAndOrder) {
  EXPECT_TRUE(bs::list_all_backups().isEmpty());
  const QDateTime base(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());
  for (int i = 0; i < 101; ++i) {
    const QString path = in_backups(QStringLiteral("f%1.ridoda").arg(i, 3, 10, QLatin1Char('0')));
    backuptest::write_all(path, "x");
    set_mtime(path, base.addSecs(i * 60));
  }
  backuptest::write_all(in_backups("notes.txt"), "x");
  QDir().mkpath(in_backups("folder.ridoda"));

  struct Case {
    int limit;
    qsizetype want;
  };
  // Zero stands for the default of 30, a negative limit is raised to 1, and 500 gives the 101
  // files there are, without the text file and the folder.
  for (const Case& c : std::vector<Case>{{0, 30}, {-1, 1}, {100, 100}, {30, 30}, {500, 101}}) {
    const QList<bs::BackupListEntry> rows = bs::list_all_backups(c.limit);
    ASSERT_EQ(rows.size(), c.want) << c.limit;
    EXPECT_EQ(rows.first().file_name, "f100.ridoda");
    // File i is i minutes past midnight, so 30 rows run from f100 down to f071, and a single row
    // is both first and last.
    EXPECT_EQ(rows.last().file_name, QStringLiteral("f%1.ridoda").arg(101 - c.want, 3, 10, QLatin1Char('0')));
  }
  EXPECT_EQ(bs::list_all_backups(1).first().created_at, "2025-01-01 01:40:00");
}

TEST_F(BackupListing, RowsComeFromTheManifestOrTheFileName) {
  const QString multi = in_backups("20250301_100000_multi_manual.ridoda");
  backuptest::write_bundle(multi, listing_manifest_of(Json::array({entry("p-1", " Merkez "), entry("p-2", "Şube")}), 2));
  // The listing reads only a bundle's head: a tail cut off does not show, a broken head does.
  const QString cut = in_backups("20250301_093000_multi_manual.ridoda");
  QByteArray bytes = backuptest::read_all(multi);
  bytes.chop(12);
  backuptest::write_all(cut, bytes);
  const QString damaged = in_backups("20250301_090000_multi_manual.ridoda");
  // Read afresh, since the copy in memory has lost its tail. XOR with a value other than zero is
  // sure to change the byte.
  bytes = backuptest::read_all(multi);
  bytes[12] = static_cast<char>(bytes[12] ^ 0x5a);
  backuptest::write_all(damaged, bytes);
  const QString renamed = in_backups("copy.ridoda");
  // With no count stored, all three array elements are counted, even the text and the blank entry.
  // For the names, an empty profile name gives way to its id and the other two add nothing, which
  // leaves p-9.
  backuptest::write_bundle(renamed, listing_manifest_of(Json::array({entry("p-9", ""), "not an entry", entry("", "")}), nullptr));
  const QString foreign = in_backups("notes.ridoda");
  backuptest::write_all(foreign, "bir not, yedek değil");
  const QString slugged = in_backups("20250301_080000_p_x_y_auto.ridoda");
  // A count that is no number makes the row fall back on the file name: it shows p_x_y and 1, not
  // Depo from the manifest. The id keeps its underscores, as everything between the time stamp and
  // the type belongs to it.
  backuptest::write_bundle(slugged, listing_manifest_of(Json::array({entry("p_x_y", "Depo")}), "kırık"));
  const QString three = in_backups("a_b_c.ridoda");
  backuptest::write_all(three, "");

  struct Want {
    QString path, type, names;
    qint64 count;
  };
  // In the order the rows must come. The type follows the file name: copy.ridoda is manual though
  // its manifest says auto.
  const std::vector<Want> wants = {
      {multi, "manual", "Merkez, Şube", 2},
      {cut, "manual", "Merkez, Şube", 2},
      {damaged, "manual", "multi", 1},
      {renamed, "manual", "p-9", 3},
      {foreign, "manual", "-", 1},
      {slugged, "auto", "p_x_y", 1},
      {three, "manual", "c", 1},
  };
  const QDateTime at(QDate(2025, 3, 1), QTime(7, 8, 9), QTimeZone::utc());
  // One second less per row puts the newest first, as in wants: index 2 gets 07:08:07. created_at
  // must show this file time, not the stamp in the name.
  for (std::size_t i = 0; i < wants.size(); ++i) set_mtime(wants[i].path, at.addSecs(-qint64(i)));

  const QList<bs::BackupListEntry> rows = bs::list_all_backups(30);
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(wants.size()));
  for (std::size_t i = 0; i < wants.size(); ++i) {
    const bs::BackupListEntry& row = rows.at(static_cast<qsizetype>(i));
    SCOPED_TRACE(wants[i].path.toStdString());
    EXPECT_EQ(row.file_path, wants[i].path);
    EXPECT_EQ(row.file_name, QFileInfo(wants[i].path).fileName());
    EXPECT_EQ(row.backup_type, wants[i].type);
    EXPECT_EQ(row.profile_names, wants[i].names);
    EXPECT_EQ(row.profile_count, wants[i].count);
    EXPECT_EQ(row.file_size_bytes, QFileInfo(wants[i].path).size());
    EXPECT_EQ(row.created_at, at.addSecs(-qint64(i)).toString("yyyy-MM-dd HH:mm:ss"));
  }
}

TEST_F(BackupListing, SizesInKilobytesRoundHalfToEven) {
  struct Case {
    int bytes;
    double kb;
  };
  // 128 bytes are exactly 0.125 KB and 384 exactly 0.375, both true ties: one goes down to 0.12,
  // the other up to 0.38. 133 bytes, about 0.1299, are no tie and give 0.13.
  const std::vector<Case> cases = {{0, 0.0}, {128, 0.12}, {384, 0.38}, {1536, 1.5}, {1024 * 1024, 1024.0}, {133, 0.13}};
  for (const Case& c : cases) {
    for (const QString& name : QDir(bs::backup_storage_dir()).entryList(QDir::Files)) QFile::remove(in_backups(name));
    backuptest::write_all(in_backups("size.ridoda"), QByteArray(c.bytes, 'x'));
    const QList<bs::BackupListEntry> rows = bs::list_all_backups();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().file_size_bytes, c.bytes);
    EXPECT_DOUBLE_EQ(rows.first().file_size_kb, c.kb) << c.bytes;
  }
}
