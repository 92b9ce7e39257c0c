// Bundles written by another tool. Their checksum covers the text as that tool wrote it, integers
// past 64 bits with every digit, and a restore puts those digits in the columns; anything after a
// NUL behind the bundle's text is refused.
#include "core/backup/backup_service.h"

#include "core/config.h"
#include "core/ids.h"

#include "scoped_home.h"
#include "support/fixed_clock.h"
#include "support/test_database.h"
#include "test_backup_fixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bs = core::backup_service;
using backuptest::Json;

namespace {

const std::string kBig = "18446744073709551616";
const std::string kNegativeBig = "-123456789012345678901234567890123456789012345678901234567890";

// The library writes no integer past 64 bits, so a number stands in the document as "@digits@"
// and is put in the text afterwards, as the other tool's writer would have written it.
std::string with_digits(const std::string& text) {
  static const QRegularExpression marked(QStringLiteral("\"@(-?[0-9]+)@\""));
  return QString::fromStdString(text).replace(marked, QStringLiteral("\\1")).toStdString();
}

Json snapshot_of(const std::string& source_id) {
  return Json{{"schema_version", "profile-sync-v1"},
              {"profile", {{"id", source_id}, {"name", "Yabancı Şube"}}},
              {"tables",
               {{"app_settings", Json::array({{{"profile_id", source_id},
                                               {"setting_key", "sayaç"},
                                               {"setting_value", "@" + kBig + "@"},
                                               {"setting_type", "int"}},
                                              {{"profile_id", source_id},
                                               {"setting_key", "eksi"},
                                               {"setting_value", "@" + kNegativeBig + "@"},
                                               {"setting_type", "int"}}})}}},
              {"related", {{"user_permissions", Json::array()}, {"user_access_scopes", Json::array()}}}};
}

Json manifest_of(const std::string& source_id) {
  return Json{{"schema_version", bs::BACKUP_SCHEMA_VERSION},
              {"created_at_utc", "2025-03-01 09:00:00"},
              {"backup_type", "manual"},
              {"profile_count", 1},
              {"profiles", Json::array({{{"profile_id", source_id}, {"snapshot", snapshot_of(source_id)}}})}};
}

// The manifest's canonical text as the other tool wrote it.
std::string canonical_text(const Json& manifest) { return with_digits(bs::canonical_json(manifest)); }

std::string canonical_payload(const Json& manifest) {
  const std::string text = canonical_text(manifest);
  return "{\"checksum_sha256\":\"" + backuptest::sha256_hex(text) + "\",\"manifest\":" + text + "}";
}

// Members in reverse order at every level and indented by two: verified as a whole document.
std::string reordered_payload(const Json& manifest) {
  const Json payload{{"manifest", backuptest::reversed_members(manifest)},
                     {"checksum_sha256", backuptest::sha256_hex(canonical_text(manifest))}};
  return with_digits(payload.dump(2));
}

QString write_bundle(const QTemporaryDir& dir, const std::string& payload) {
  const QString path = dir.filePath(core::new_uuid() + ".ridoda");
  backuptest::write_all(path, backuptest::gzip_bytes(QByteArray::fromStdString(payload)));
  return path;
}

}  // namespace

TEST(BackupForeignBundle, BigIntegersVerifyWithTheirDigitsInEitherLayout) {
  QTemporaryDir dir;
  const Json manifest = manifest_of("kaynak");
  for (const std::string& payload : {canonical_payload(manifest), reordered_payload(manifest)}) {
    SCOPED_TRACE(payload.substr(0, 40));
    ASSERT_NE(payload.find(kBig), std::string::npos);
    const QString path = write_bundle(dir, payload);
    EXPECT_EQ(backuptest::read_outcome(path), "ok");
    // What the reader hands on holds the numbers as they were written.
    EXPECT_EQ(bs::canonical_json(bs::_read_backup_bundle(path).manifest), canonical_text(manifest));
  }
  // One digit changed is a changed bundle.
  std::string tampered = canonical_payload(manifest);
  tampered.replace(tampered.find(kBig), kBig.size(), "18446744073709551617");
  EXPECT_EQ(backuptest::read_outcome(write_bundle(dir, tampered)), "Backup checksum mismatch.");
}

TEST(BackupForeignBundle, AnythingAfterTheTextButWhiteSpaceIsRefused) {
  QTemporaryDir dir;
  const Json manifest = manifest_of("kaynak");
  const std::string decode = "Backup file decode failed: ";
  struct Case {
    const char* name;
    std::string payload;
    std::string expected;  // a decode failure when equal to `decode`
  };
  const std::string canonical = canonical_payload(manifest);
  const std::string reordered = reordered_payload(manifest);
  const Case cases[] = {
      {"white space after", canonical + " \n\t\r\n", "ok"},
      {"NUL and junk after", canonical + std::string("\0{\"manifest\":", 13), decode},
      {"NUL alone after", canonical + std::string(1, '\0'), decode},
      {"NUL after a reordered bundle", reordered + std::string("\n\0junk", 6), decode},
      {"text after", canonical + " x", decode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string outcome = backuptest::read_outcome(write_bundle(dir, c.payload));
    if (c.expected == decode) {
      EXPECT_EQ(outcome.rfind(decode, 0), 0u) << outcome;
    } else {
      EXPECT_EQ(outcome, c.expected);
    }
  }
}

class BackupForeignRestore : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    QDir().mkpath(core::APP_DATA_DIR());
  }

  ScopedHome home;
  testsupport::FixedClock clock{QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0), QTimeZone::utc())};
  QTemporaryDir outside;
};

// Streamed rows and a whole reordered document alike put every digit in the text column.
TEST_F(BackupForeignRestore, BigIntegersReachTheirColumnsWithEveryDigit) {
  const Json manifest = manifest_of(core::new_uuid().toStdString());
  for (const std::string& payload : {canonical_payload(manifest), reordered_payload(manifest)}) {
    SCOPED_TRACE(payload.substr(0, 40));
    const bs::RestoreResult restored = bs::restore_backup_bundle(db(), write_bundle(outside, payload));
    ASSERT_TRUE(restored.ok) << restored.message.toStdString();
    ASSERT_EQ(restored.profile_count, 1);
    const QString npid = restored.restored_profiles.first().profile_id;
    const auto values = db().fetch_all(
        "SELECT setting_key, setting_value FROM app_settings WHERE profile_id = %s ORDER BY setting_key", {npid});
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].value("setting_value").toString().toStdString(), kNegativeBig);
    EXPECT_EQ(values[1].value("setting_value").toString().toStdString(), kBig);
  }
}
