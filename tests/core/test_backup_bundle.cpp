/*
 * Creates backup bundles from local profiles and checks the written files down to their bytes,
 * along with names, target paths, the daily limit, trimming and the size bound. The clock is
 * fixed, so names and dates can be compared literally. Written files are examined both by test
 * helpers that unpack and hash on their own and by the service's own reader. Ordinary refusals
 * come back as ok == false with a message, whereas an unknown profile throws.
 */
#include "core/backup/backup_service.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/config.h"
#include "core/json_writer.h"

#include "support/fixed_clock.h"
#include "scoped_home.h"
#include "support/test_database.h"
#include "test_backup_fixture.h"

#include <QTemporaryDir>
#include <QTimeZone>

namespace bs = core::backup_service;
using backuptest::Json;

namespace {

// This moment shows up as 20240315_083012 in file names and as "2024-03-15 08:30:12" in the
// manifest, and it decides which bundles count as today's.
const QDateTime kNow(QDate(2024, 3, 15), QTime(8, 30, 12), QTimeZone::utc());

class BackupBundleTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    QDir().mkpath(core::APP_DATA_DIR());
    core::ProfileSyncService service(db());
    pid = service.create_local_profile(QStringLiteral("Kuyumcu Şükrü İğdır")).value("id").toString();
    other = service.create_local_profile(QStringLiteral("Çarşı")).value("id").toString();
    // The value holds quotes, a backslash and a line break besides Turkish letters, so the
    // bundle's JSON escaping is put to use.
    db().execute_non_query(
        "INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) VALUES (%s, %s, %s, %s)",
        {pid, QStringLiteral("shop_note"), QStringLiteral("Gümüş \"ölçü\" \\ satır\nİki"), QStringLiteral("str")});
  }

  ScopedHome home;
  testsupport::FixedClock clock{kNow};
  QString pid;
  QString other;
  // A folder apart from the backups folder, for bundles with an explicit target. It is deleted
  // with the fixture.
  QTemporaryDir outside;
};

// The file's payload text, unpacked by the system's gzip.
std::string payload_of(const QString& path) {
  return backuptest::gunzip_bytes(backuptest::read_all(path)).toStdString();
}

// Lists the keys as the object iterates them, so comparing with a full list catches missing and
// extra keys alike.
QStringList keys_of(const Json& object) {
  QStringList keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys << QString::fromStdString(it.key());
  return keys;
}

}  // namespace

TEST_F(BackupBundleTest, WrittenBundleVerifiesByteForByte) {
  const bs::BackupBundleResult result = bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"));
  ASSERT_TRUE(result.ok) << result.message.toStdString();
  EXPECT_EQ(result.file_path,
            QDir(bs::backup_storage_dir()).filePath(QStringLiteral("20240315_083012_") + pid + "_auto.ridoda"));

  const QByteArray file = backuptest::read_all(result.file_path);
  EXPECT_EQ(result.file_size, file.size());
  // Byte 3 of a gzip header holds the flags, and 0x18 combines 0x08 (file name) with 0x10
  // (comment). The cast matters because char may be signed.
  EXPECT_EQ(static_cast<unsigned char>(file[3]) & 0x18, 0);  // neither FNAME nor FCOMMENT
  EXPECT_EQ(static_cast<unsigned char>(file[8]), 2);         // level 9

  const std::string payload = payload_of(result.file_path);
  ASSERT_FALSE(payload.empty());
  EXPECT_NE(payload.back(), '\n');
  const Json document = core::json::parse(payload);
  EXPECT_EQ(keys_of(document), (QStringList{"checksum_sha256", "manifest"}));
  const Json& manifest = document["manifest"];
  // The checksum covers the manifest's canonical text alone; it could not cover the document that
  // contains the checksum itself.
  const std::string manifest_text = bs::canonical_json(manifest);
  const std::string checksum = document["checksum_sha256"].get<std::string>();
  EXPECT_EQ(checksum, backuptest::sha256_hex(manifest_text));
  EXPECT_EQ(result.checksum_sha256.toStdString(), checksum);
  // The payload is the hashed manifest text itself, framed.
  EXPECT_EQ(payload, "{\"checksum_sha256\":\"" + checksum + "\",\"manifest\":" + manifest_text + "}");

  EXPECT_EQ(keys_of(manifest),
            (QStringList{"backup_type", "created_at_utc", "customer_id", "profile_count", "profiles", "schema_version"}));
  EXPECT_EQ(manifest["backup_type"], "auto");
  EXPECT_EQ(manifest["created_at_utc"], "2024-03-15 08:30:12");
  // No account has been saved in this test, and the id is then 0 rather than missing.
  EXPECT_EQ(manifest["customer_id"], 0);
  EXPECT_EQ(manifest["profile_count"], 1);
  EXPECT_EQ(manifest["schema_version"], "ridoda-backup-v2");
  const Json& entry = manifest["profiles"][0];
  EXPECT_EQ(keys_of(entry), (QStringList{"profile_id", "profile_name", "snapshot", "snapshot_checksum_sha256",
                                         "snapshot_schema_version"}));
  EXPECT_EQ(entry["profile_id"], pid.toStdString());
  EXPECT_EQ(entry["profile_name"], "Kuyumcu Şükrü İğdır");
  EXPECT_EQ(entry["snapshot_schema_version"], "profile-sync-v1");
  // Each profile entry has a checksum of its own over its snapshot, inside the manifest that the
  // outer checksum covers.
  EXPECT_EQ(entry["snapshot_checksum_sha256"], backuptest::sha256_hex(bs::canonical_json(entry["snapshot"])));
  // The snapshot is the export of the profile, as it stands.
  core::ProfileSyncService service(db());
  EXPECT_EQ(bs::canonical_json(entry["snapshot"]), bs::canonical_json(service._export_local_profile(pid)));
  // Turkish letters as themselves; the setting's quote, backslash and line break escaped.
  EXPECT_NE(payload.find("Gümüş \\\"ölçü\\\" \\\\ satır\\nİki"), std::string::npos);
  EXPECT_EQ(payload.find("\\u0130"), std::string::npos);

  const bs::BackupBundle read = bs::_read_backup_bundle(result.file_path);
  EXPECT_EQ(read.manifest, manifest);
  EXPECT_EQ(read.checksum_sha256.toStdString(), checksum);
  EXPECT_EQ(result.profile_count, 1);
  // The result's entries are the manifest's without their snapshots, which are never held whole.
  Json entries = manifest["profiles"];
  for (Json& item : entries) item.erase("snapshot");
  EXPECT_EQ(bs::canonical_json(result.profiles), bs::canonical_json(entries));
}

TEST_F(BackupBundleTest, IdsAreCleanedAndRepeatsKept) {
  // An empty list and a list of blank or null ids are refused alike, and no file appears in either
  // case.
  EXPECT_EQ(bs::create_backup_bundle(db(), {}).message, QStringLiteral("At least one profile must be selected."));
  EXPECT_EQ(bs::create_backup_bundle(db(), {QStringLiteral("  "), QString()}).message,
            QStringLiteral("At least one profile must be selected."));
  EXPECT_TRUE(backuptest::bundle_names().isEmpty());

  // The id is trimmed and the two empty entries are dropped, so one profile remains.
  const auto one = bs::create_backup_bundle(db(), {" " + pid + " ", QString(), QStringLiteral("")}, QStringLiteral("auto"));
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(one.profile_count, 1);

  const auto twice = bs::create_backup_bundle(db(), {pid, pid}, QStringLiteral("auto"));
  ASSERT_TRUE(twice.ok);
  EXPECT_EQ(twice.profile_count, 2);
  // The name says "multi" as soon as there is more than one entry, even if both are the same
  // profile.
  EXPECT_TRUE(twice.file_path.endsWith("/20240315_083012_multi_auto.ridoda"));
  const Json manifest = bs::_read_backup_bundle(twice.file_path).manifest;
  EXPECT_EQ(manifest["profile_count"], 2);
  EXPECT_EQ(manifest["profiles"][0], manifest["profiles"][1]);

  const auto both = bs::create_backup_bundle(db(), {other, pid}, QStringLiteral("manual"));
  ASSERT_TRUE(both.ok);
  EXPECT_TRUE(both.file_path.endsWith("/20240315_083012_multi_manual.ridoda"));
  // Entries keep the order of the ids given: other was passed first and comes first.
  const Json profiles = bs::_read_backup_bundle(both.file_path).manifest["profiles"];
  EXPECT_EQ(profiles[0]["profile_name"], "Çarşı");
  EXPECT_EQ(profiles[1]["profile_id"], pid.toStdString());

  // An unknown profile: the export's error, and no file.
  const QStringList before = backuptest::bundle_names();
  try {
    // The first id is valid, so the failure comes from the second one. The profile that could be
    // exported must not leave a partial bundle behind.
    bs::create_backup_bundle(db(), {pid, QStringLiteral("no-such-profile")}, QStringLiteral("auto"));
    ADD_FAILURE() << "no error";
  } catch (const core::ProfileSyncError& error) {
    EXPECT_STREQ(error.what(), "Local profile not found: no-such-profile");
  }
  EXPECT_EQ(backuptest::bundle_names(), before);
}

TEST_F(BackupBundleTest, AccountIdAndDailyLimit) {
  // The id is saved as the text "42" and must appear in the manifest as the number 42.
  core::TenantManager().save_from_api(Json{{"customer_id", "42"}});
  auto result = bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"));
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(bs::_read_backup_bundle(result.file_path).manifest["customer_id"], 42);

  // Offline: today's manual bundles in the backups folder count; two leave room for a third.
  backuptest::place_bundles({"20240315_000000_x_manual.ridoda", "20240315_000001_y_manual.ridoda"});
  // Two manual bundles carry today's date, so this third one is allowed. It goes outside the
  // folder and the count stays at two.
  result = bs::create_backup_bundle(db(), {pid}, QStringLiteral("manual"), outside.filePath("one"));
  ASSERT_TRUE(result.ok);
  // Saved outside the backups folder, so not counted: still room.
  result = bs::create_backup_bundle(db(), {pid});
  ASSERT_TRUE(result.ok);
  // The two placed files plus the one just written to the backups folder; the one outside is
  // missing from the count.
  EXPECT_EQ(bs::manual_backup_daily_count(), 3);
  // With three counted, a manual bundle is refused even when its target lies elsewhere.
  result = bs::create_backup_bundle(db(), {pid}, QStringLiteral("manual"), outside.filePath("two"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, QStringLiteral("Günlük yedek limitine ulaşıldı (3/gün)."));
  EXPECT_FALSE(QFileInfo::exists(outside.filePath("two.ridoda")));
  // The limit holds for manual bundles; an automatic one still succeeds on the same day.
  EXPECT_TRUE(bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto")).ok);
}

TEST_F(BackupBundleTest, TargetPaths) {
  // The last suffix is replaced, so "yedek.tar.gz" keeps its ".tar". A name without suffix gets
  // one, an existing .ridoda in any case is left as typed, and missing folders are created.
  const std::pair<QString, QString> targets[] = {
      {"son.zip", "son.ridoda"},
      {"son", "son.ridoda"},
      {"son.RIDODA", "son.RIDODA"},
      {"yedek.tar.gz", "yedek.tar.ridoda"},
      {"yeni/klasör/içinde/son.ridoda", "yeni/klasör/içinde/son.ridoda"},
  };
  for (const auto& [given, written] : targets) {
    // The type is "auto" because five manual bundles could run into the daily limit of three.
    const auto result = bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"), outside.filePath(given));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.file_path, outside.filePath(written));
    EXPECT_EQ(bs::_read_backup_bundle(outside.filePath(written)).checksum_sha256, result.checksum_sha256);
  }
  EXPECT_FALSE(QFileInfo::exists(outside.filePath("son.zip")));

  // An existing file is replaced.
  backuptest::write_all(outside.filePath("eski.ridoda"), "old");
  EXPECT_TRUE(bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"), outside.filePath("eski.ridoda")).ok);
  EXPECT_NO_THROW(bs::_read_backup_bundle(outside.filePath("eski.ridoda")));

  // A folder that cannot be made.
  backuptest::write_all(outside.filePath("dosya"), "x");
  const auto failed = bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"), outside.filePath("dosya/son"));
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.message.startsWith("Backup file write failed: ")) << failed.message.toStdString();
}

TEST_F(BackupBundleTest, ABundleElsewhereStillTrimsTheBackupsFolder) {
  QStringList old;
  const QString slug = bs::_sanitize_slug(pid);
  // Places 31 manual bundles, dated 20240101 to 20240131; arg pads the day to two digits, so day 1
  // becomes "01". The oldest is therefore old.first().
  for (int day = 1; day <= 31; ++day)
    old << QStringLiteral("202401%1_000000_").arg(day, 2, 10, QLatin1Char('0')) + slug + "_manual.ridoda";
  backuptest::place_bundles(old + QStringList{"20240101_000000_" + slug + "_auto.ridoda"});
  ASSERT_TRUE(bs::create_backup_bundle(db(), {pid}, QStringLiteral("manual"), outside.filePath("son")).ok);
  // The new bundle went elsewhere, yet the folder is cut from 31 to 30 and loses the one of 1
  // January. The automatic bundle of that same day stays, as each type is trimmed by itself.
  EXPECT_EQ(bs::_list_backups_for(slug, "manual").size(), 30);
  EXPECT_FALSE(backuptest::bundle_names().contains(old.first()));
  EXPECT_EQ(bs::_list_backups_for(slug, "auto").size(), 1);
}

TEST_F(BackupBundleTest, PayloadPastTheBoundIsNotWritten) {
  // The first number is the bound on the bundle text in bytes and returns in the message below.
  // The profile's export is larger than that.
  const backuptest::ScopedLimits limits({1024, 64});
  const auto result = bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"), outside.filePath("son"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, QStringLiteral("Backup file write failed: bundle text larger than 1024 bytes, which could "
                                           "not be read back"));
  // The refusal must leave nothing at the target, not even a truncated file.
  EXPECT_FALSE(QFileInfo::exists(outside.filePath("son.ridoda")));
}
