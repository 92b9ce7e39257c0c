// Bundles read as streams: hostile files refused early and small, damaged ones refused before a
// row is written, and the streamed writer giving the very bytes of the whole-document way.

#include "core/backup/backup_service.h"

#include "core/account/profile_sync_service.h"
#include "core/backup/bundle_stream.h"
#include "core/backup/gzip_member.h"
#include "core/config.h"
#include "core/ids.h"

#include "support/fixed_clock.h"
#include "scoped_home.h"
#include "support/test_database.h"
#include "profile_sync_test_rows.h"
#include "test_backup_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bs = core::backup_service;
using backuptest::Json;

namespace {

const QDateTime kStreamNow(QDate(2025, 3, 1), QTime(10, 0, 0), QTimeZone::utc());

// A line of /proc/self/status in kilobytes.
qint64 status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
  return -1;
}

// The peak memory that `action` adds to the process, in megabytes (the peak is reset first).
double peak_growth_mb(const std::function<void()>& action) {
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const qint64 before = status_kb("VmRSS");
  action();
  return static_cast<double>(status_kb("VmHWM") - before) / 1024.0;
}

// A bundle file whose payload text is written in pieces by `fill`, so the test never holds it.
QByteArray packed(const std::function<void(bs::GzipSink&)>& fill) {
  QByteArray out;
  bs::GzipSink sink(9, [&](const char* data, std::size_t size) { out.append(data, static_cast<qsizetype>(size)); });
  fill(sink);
  sink.finish();
  return out;
}

void repeat(bs::GzipSink& sink, const std::string& piece, std::size_t total) {
  std::string block;
  while (block.size() < 1024 * 1024) block += piece;
  for (std::size_t written = 0; written < total; written += block.size()) sink.write(block);
}

using backuptest::read_outcome;

}  // namespace

TEST(BackupStream, BombsAreRefusedAtTheirCapAndSmall) {
  QTemporaryDir dir;
  const std::string checksum(64, 'a');
  struct Case {
    const char* label;
    QByteArray bytes;
    // The cap the read stopped at: a read that went on to the end would fail on the checksum (or
    // the stack) instead, after a minute and gigabytes.
    std::string reason;
  };
  std::vector<Case> cases{
      {"64 MB array of zeros", packed([&](bs::GzipSink& sink) {
         sink.write("{\"checksum_sha256\":\"" + checksum + "\",\"manifest\":{\"profiles\":[0");
         repeat(sink, ",0", 64u * 1024 * 1024);
         sink.write("]}}");
       }), ""},
      {"one 256 MB text", packed([&](bs::GzipSink& sink) {
         sink.write("{\"checksum_sha256\":\"" + checksum + "\",\"manifest\":{\"note\":\"");
         repeat(sink, "a", 256u * 1024 * 1024);
         sink.write("\"}}");
       }), "text value longer than " + std::to_string(bs::kMaxTextValue) + " bytes"},
      {"a million levels deep", packed([&](bs::GzipSink& sink) {
         sink.write("{\"manifest\":");
         repeat(sink, "[", 1024u * 1024);
       }), "nesting deeper than 64 levels"},
  };
  cases[0].reason = "uncompressed content larger than " +
                    std::to_string(bs::content_cap(static_cast<std::size_t>(cases[0].bytes.size()), bs::BackupLimits{})) +
                    " bytes";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = dir.filePath("bomb.ridoda");
    backuptest::write_all(path, c.bytes);
    std::string outcome;
    const double grown = peak_growth_mb([&] { outcome = read_outcome(path); });
    EXPECT_EQ(outcome, "Backup file decode failed: " + c.reason);
    EXPECT_LT(grown, 100.0);
  }
}

TEST(BackupStream, ContentCapFollowsTheCompressedSize) {
  const bs::BackupLimits limits;
  EXPECT_EQ(bs::content_cap(0, limits), bs::kContentAllowance);
  EXPECT_EQ(bs::content_cap(1024 * 1024, limits), bs::kContentRatio * 1024 * 1024 + bs::kContentAllowance);
  EXPECT_EQ(bs::content_cap(std::size_t(1) << 40, limits), limits.max_payload_bytes);
  EXPECT_EQ(bs::content_cap(1024, bs::BackupLimits{4096, 64}), 4096u);
}

TEST(BackupStream, CompactIdMapMapsEveryIdOnceAndNothingElse) {
  bs::CompactIdMap ids;
  const std::string a = "0b0c4f3e-1d2a-4c5b-9e8f-a1b2c3d4e5f6";
  const std::string upper = "0B0C4F3E-1D2A-4C5B-9E8F-A1B2C3D4E5F6";
  for (const std::string& id : {a, a, upper, std::string("42"), std::string("p-1")}) ids.add(id);
  ids.seal("p-1", "new-profile");
  const auto mapped = ids.find(a);
  ASSERT_TRUE(mapped.has_value());
  EXPECT_NE(*mapped, a);
  EXPECT_EQ(ids.find(a), mapped);  // the same new id every time
  EXPECT_TRUE(ids.find(upper).has_value());
  EXPECT_NE(ids.find(upper), mapped);  // another text, another row
  EXPECT_TRUE(ids.find("42").has_value());
  EXPECT_EQ(ids.find("p-1"), "new-profile");
  EXPECT_FALSE(ids.find("0b0c4f3e-1d2a-4c5b-9e8f-a1b2c3d4e5f7").has_value());
  EXPECT_FALSE(ids.find("43").has_value());
  EXPECT_EQ(ids.size(), 4u);
}

TEST(BackupStream, CompactIdMapDrawsNewIdsInTheOrderOfTheOldOnes) {
  // Old ids added out of order, as several tables' ids come: the new ids still rise with the old.
  std::vector<std::string> old_ids;
  for (int i = 0; i < 500; ++i) old_ids.push_back(core::new_uuid().toStdString());
  bs::CompactIdMap ids;
  for (const std::string& id : old_ids) ids.add(id);
  ids.seal("p-1", "new-profile");
  std::sort(old_ids.begin(), old_ids.end());
  std::vector<std::string> new_ids;
  for (const std::string& id : old_ids) {
    const auto mapped = ids.find(id);
    ASSERT_TRUE(mapped.has_value()) << id;
    EXPECT_EQ(mapped->size(), 36u);
    EXPECT_EQ(mapped->at(14), '4') << *mapped;  // still a random (version 4) id
    new_ids.push_back(*mapped);
  }
  EXPECT_TRUE(std::is_sorted(new_ids.begin(), new_ids.end()));
  EXPECT_EQ(std::adjacent_find(new_ids.begin(), new_ids.end()), new_ids.end());
  std::vector<std::string> both = old_ids;
  both.insert(both.end(), new_ids.begin(), new_ids.end());
  std::sort(both.begin(), both.end());
  EXPECT_EQ(std::adjacent_find(both.begin(), both.end()), both.end());  // no old id comes back
}

class BackupStreamDb : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    QDir().mkpath(core::APP_DATA_DIR());
  }
  ScopedHome home;
  testsupport::FixedClock clock{kStreamNow};
  QTemporaryDir outside;
};

TEST_F(BackupStreamDb, StreamedBundleIsTheWholeDocumentBundleByteForByte) {
  const QString first = profiletest::seed_profile(db(), "Merkez Şube");
  const QString second = profiletest::seed_profile(db(), "Çarşı");
  db().execute_non_query(
      "INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) VALUES (%s, 'note', %s, 'str')",
      {first, QStringLiteral("Gümüş \"ölçü\" \\ satır\nİki\x01")});
  // Customers over several pages, each page long enough to be turned into text in parts.
  db().execute_non_query(
      "INSERT INTO persons (id, profile_id, full_name, phone_number, created_at) SELECT "
      "CONCAT('c0000000-0000-4000-8000-', LPAD(seq, 12, '0')), %s, CONCAT('Müşteri \"', seq, '\" Ğ'), "
      "IF(seq % 3 = 0, NULL, CONCAT('0532', seq)), TIMESTAMP('2024-02-29 23:59:59') + INTERVAL seq MINUTE "
      "FROM seq_0_to_4599",
      {first});

  const bs::BackupBundleResult result =
      bs::create_backup_bundle(db(), {first, second}, QStringLiteral("auto"), outside.filePath("two.ridoda"));
  ASSERT_TRUE(result.ok) << result.message.toStdString();

  // The way bundles were made before they streamed: both snapshots exported whole, the manifest
  // built as a document, its canonical text hashed, framed and compressed in one call. The pages
  // come in the order of each table's key, where the whole export took the server's order.
  core::ProfileSyncService service(db());
  Json entries = Json::array();
  for (const QString& id : {first, second}) {
    Json snapshot = service._export_local_profile(id);
    for (auto& [table, rows] : snapshot["tables"].items())
      std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return a.value("id", Json()).dump() < b.value("id", Json()).dump();
      });
    entries.push_back(Json{{"profile_id", id.toStdString()},
                           {"profile_name", snapshot["profile"]["name"]},
                           {"snapshot", snapshot},
                           {"snapshot_checksum_sha256", backuptest::sha256_hex(bs::canonical_json(snapshot))},
                           {"snapshot_schema_version", "profile-sync-v1"}});
  }
  const Json manifest{{"backup_type", "auto"}, {"created_at_utc", "2025-03-01 10:00:00"}, {"customer_id", 0},
                      {"profile_count", 2},    {"profiles", entries},                     {"schema_version", "ridoda-backup-v2"}};
  const std::string text = bs::canonical_json(manifest);
  const std::string checksum = backuptest::sha256_hex(text);
  const QByteArray whole = bs::gzip_compress("{\"checksum_sha256\":\"" + checksum + "\",\"manifest\":" + text + "}");

  EXPECT_EQ(backuptest::read_all(result.file_path), whole);
  EXPECT_EQ(result.checksum_sha256.toStdString(), checksum);
  EXPECT_EQ(result.profiles[1]["profile_name"], "Çarşı");
  EXPECT_FALSE(result.profiles[1].contains("snapshot"));
  EXPECT_EQ(bs::canonical_json(bs::_read_backup_bundle(result.file_path).manifest), text);
  // No spooled text is left beside the bundle.
  EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"two.ridoda"});
}

TEST_F(BackupStreamDb, DamagedBundlesAreRefusedBeforeAnyRowIsWritten) {
  const QString first = profiletest::seed_profile(db(), "Birinci");
  const QString second = profiletest::seed_profile(db(), "İkinci");
  // Their tax items point outside the snapshots; restored beside them they would clash.
  db().execute_non_query("DELETE FROM tax_profile_items");
  const bs::BackupBundleResult bundle =
      bs::create_backup_bundle(db(), {first, second}, QStringLiteral("auto"), outside.filePath("good.ridoda"));
  ASSERT_TRUE(bundle.ok);
  const QByteArray good = backuptest::read_all(bundle.file_path);
  QByteArray text = backuptest::gunzip_bytes(good);
  // A value of the second (last) snapshot changed: only the end of the stream can tell.
  const qsizetype at = text.lastIndexOf("İkinci");
  ASSERT_GT(at, text.size() / 2);
  text.replace(at, QByteArray("İkinci").size(), "Üçüncü");

  struct Case {
    const char* label;
    QByteArray bytes;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"truncated", good.left(good.size() - 40), "Backup file decode failed: "},
      {"tampered", backuptest::gzip_bytes(text, 9), "Backup checksum mismatch."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = outside.filePath(QStringLiteral("damaged.ridoda"));
    backuptest::write_all(path, c.bytes);
    const QString digest = profiletest::database_digest(db());
    const std::string error = profiletest::error_of([&] { bs::restore_backup_bundle(db(), path); });
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(profiletest::database_digest(db()), digest);
    EXPECT_FALSE(QFileInfo::exists(bs::restore_log_path()));
  }

  // The undamaged bundle restores both profiles, reporting its rows as it goes.
  qint64 last_done = -1, last_total = -1;
  const bs::RestoreResult restored = bs::restore_backup_bundle(db(), bundle.file_path, [&](qint64 done, qint64 total) {
    EXPECT_GE(done, last_done);
    last_done = done;
    last_total = total;
  });
  ASSERT_EQ(restored.profile_count, 2);
  EXPECT_GT(last_total, 0);
  EXPECT_EQ(profiletest::profile_content(db(), restored.restored_profiles[1].profile_id).size(),
            profiletest::profile_content(db(), second).size());
}
