/*
 * Pins down the backup file format: the exact bytes of canonical JSON, file names, which bundles
 * the reader accepts or refuses and with what message, and how a bundle reaches the disk. Most
 * reader tests start from one sample manifest, hash its canonical text, wrap both in a payload,
 * gzip it and read the file back. The system's gzip stands on the other side of the code under
 * test, packing bundles for the reader and unpacking what the writer's compressor made. Clock and
 * limits are replaced for the length of a test, so names and bounds come out the same on each run.
 */
#include "core/backup/backup_service.h"

#include "core/backup/gzip_member.h"
#include "core/json_writer.h"

#include "support/fixed_clock.h"
#include "scoped_home.h"
#include "test_backup_fixture.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace bs = core::backup_service;
using backuptest::Json;

namespace {

Json parse(const std::string& text) { return core::json::parse(text); }

// A manifest as the writer builds it, with one small profile entry.
Json sample_manifest() {
  // Non-ASCII letters are here on purpose: the checksum covers UTF-8 bytes, so a writer that
  // escaped them would hash a different text.
  Json snapshot = parse(R"({"schema_version": "profile-sync-v1", "profile": {"id": "p-1", "name": "Şube İğdır"},
      "tables": {"persons": [{"id": "x", "full_name": "Çağrı Öz", "balance": "12.5000"}]},
      "related": {"user_permissions": [], "user_access_scopes": []}})");
  Json entry = Json::object();
  entry["profile_id"] = "p-1";
  entry["profile_name"] = "Şube İğdır";
  entry["snapshot"] = snapshot;
  // The inner checksum covers the snapshot's canonical text alone, apart from the outer one over
  // the whole manifest. It has to be taken after the snapshot is complete.
  entry["snapshot_checksum_sha256"] = backuptest::sha256_hex(bs::canonical_json(snapshot));
  entry["snapshot_schema_version"] = "profile-sync-v1";
  Json manifest = Json::object();
  // An ordered_json object keeps insertion order, and these members are not inserted
  // alphabetically. Hashing therefore has to go through canonical_json, which sorts them; a plain
  // dump would give other bytes.
  manifest["schema_version"] = "ridoda-backup-v2";
  manifest["created_at_utc"] = "2026-03-15 08:30:12";
  manifest["backup_type"] = "manual";
  manifest["customer_id"] = 0;
  manifest["profile_count"] = 1;
  manifest["profiles"] = Json::array({entry});
  return manifest;
}

// Takes the checksum as given, so a test can pair a manifest with a blank, padded or wrong one.
// Sorting puts "checksum_sha256" before "manifest", and the manifest inside the payload has the
// same bytes as its own canonical text, which is what the checksum covers.
std::string payload_text(const Json& manifest, const std::string& checksum) {
  return bs::canonical_json(Json{{"checksum_sha256", checksum}, {"manifest", manifest}});
}
std::string payload_text(const Json& manifest) {
  return payload_text(manifest, backuptest::sha256_hex(bs::canonical_json(manifest)));
}

using backuptest::read_outcome;

}  // namespace

// These bytes are what checksums are computed over, so a change in an expected value here means
// bundles already written would stop verifying.
TEST(BackupCanonicalJson, GoldenBytes) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"b": 1, "a": [{"d": 2, "c": 3}]})", R"({"a":[{"c":3,"d":2}],"b":1})"},
      // "_" sorts after digits and capitals, before small letters.
      {R"({"a": 1, "_": 2, "Z": 3, "1": 4, "a_b": 5, "aB": 6})", R"({"1":4,"Z":3,"_":2,"a":1,"aB":6,"a_b":5})"},
      {R"({"ğ": "İstanbul şç", "g": "ı", "z": "ÖÜ"})", R"({"g":"ı","z":"ÖÜ","ğ":"İstanbul şç"})"},
      {R"({"s": "q\"b\\s/\n\r\t\b\f\u0001\u001f\u007f\u00e9"})",
       "{\"s\":\"q\\\"b\\\\s/\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\xc3\xa9\"}"},
      {R"([[1, [2, {"y": null, "x": true}]], false, "", {}, []])", R"([[1,[2,{"x":true,"y":null}]],false,"",{},[]])"},
      {R"({"n": [-5, 0, 12345678901234, 18446744073709551615]})", R"({"n":[-5,0,12345678901234,18446744073709551615]})"},
      {R"({"f": [1.0, 1e-05, 2.5, -0.1, 1e+16]})", R"({"f":[1.0,1e-05,2.5,-0.1,1e+16]})"},
      {R"({"e": "😀"})", "{\"e\":\"\xf0\x9f\x98\x80\"}"},
  };
  for (const Case& c : cases) {
    const Json value = parse(c.input);
    const std::string text = bs::canonical_json(value);
    EXPECT_EQ(text, c.expected) << c.input;
    // Canonicalising what was read back reproduces the bytes.
    EXPECT_EQ(bs::canonical_json(parse(text)), text) << c.input;
    // The key-sorted copy keeps its order when written as it stands.
    EXPECT_EQ(core::json::dumps_compact(bs::_canonicalize(value)), core::json::dumps_compact(parse(text))) << c.input;
  }
}

TEST(BackupNames, SlugsAndFileNames) {
  // Each run of characters outside ASCII letters, digits, "_" and "-" becomes one dash, then
  // dashes and underscores are trimmed from both ends. In "  Merkez Şube  " the space and the Ş
  // together give one dash, hence "Merkez-ube". When nothing is left, the name falls back to
  // "profile".
  const std::pair<QString, QString> slugs[] = {
      {QStringLiteral("0b9f6a3e-1c2d-4e5f-8a9b-0c1d2e3f4a5b"), QStringLiteral("0b9f6a3e-1c2d-4e5f-8a9b-0c1d2e3f4a5b")},
      {QStringLiteral("  Merkez Şube  "), QStringLiteral("Merkez-ube")},
      {QStringLiteral("İğdır_Çarşı"), QStringLiteral("d-r_-ar")},
      {QStringLiteral("a  b//c"), QStringLiteral("a-b-c")},
      {QStringLiteral("__-x_y-__"), QStringLiteral("x_y")},
      {QStringLiteral("!?* .,"), QStringLiteral("profile")},
      {QStringLiteral("ğüş"), QStringLiteral("profile")},
      {QString(), QStringLiteral("profile")},
  };
  for (const auto& [value, slug] : slugs) EXPECT_EQ(bs::_sanitize_slug(value), slug) << value.toStdString();

  testsupport::FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(8, 30, 12), QTimeZone::utc()));
  EXPECT_EQ(bs::_backup_filename(QStringLiteral("p-1"), QStringLiteral("auto"), 1),
            QStringLiteral("20240315_083012_p-1_auto.ridoda"));
  // A profile count of 0 still names the file after the profile; the count of 2 below switches it
  // to "multi".
  EXPECT_EQ(bs::_backup_filename(QStringLiteral("Şube 1"), QStringLiteral("manual"), 0),
            QStringLiteral("20240315_083012_ube-1_manual.ridoda"));
  EXPECT_EQ(bs::_backup_filename(QStringLiteral("p-1"), QStringLiteral("manual"), 2),
            QStringLiteral("20240315_083012_multi_manual.ridoda"));
  EXPECT_EQ(bs::default_backup_filename(QStringLiteral("p-1")), QStringLiteral("20240315_083012_p-1_manual.ridoda"));
  EXPECT_EQ(bs::default_backup_filename(QStringLiteral("p-1"), 3, QStringLiteral("auto")),
            QStringLiteral("20240315_083012_multi_auto.ridoda"));
  // UTC, whatever the local zone says.
  clock.set(QDateTime(QDate(2024, 3, 15), QTime(2, 0, 0), QTimeZone(3 * 3600)));
  // 02:00 at three hours ahead of UTC is 23:00 on the day before, so the date changes along with
  // the hour, in the stored time and in the file name alike.
  EXPECT_EQ(bs::_utc_now(), QStringLiteral("2024-03-14 23:00:00"));
  EXPECT_TRUE(bs::_backup_filename(QStringLiteral("p"), QStringLiteral("auto"), 1).startsWith("20240314_230000_"));
}

// The cases also fix the order of the checks, because the first failure decides the message:
// unpacking and parsing, then the manifest's shape, then a checksum being present, then its match,
// and the schema version last. "neither member" reports the manifest, and "other version, wrong
// checksum" reports the mismatch.
TEST(BackupReader, VerifiesOrRefusesWithItsMessages) {
  ScopedHome home;
  QTemporaryDir dir;
  const Json manifest = sample_manifest();
  const std::string good = payload_text(manifest);
  const std::string checksum = backuptest::sha256_hex(bs::canonical_json(manifest));
  // Same hash value in capital hex digits. The case below expects a mismatch, so the comparison is
  // by text and case matters.
  std::string upper = checksum;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // These two are hashed again after the change, so their checksum matches and the reader gets as
  // far as the version check.
  Json other_version = manifest;
  other_version["schema_version"] = "ridoda-backup-v1";
  Json no_version = manifest;
  no_version.erase("schema_version");
  // The payload built from this copy keeps the checksum of the unchanged manifest, so one digit
  // four levels down in the profile entry must be enough to refuse it.
  Json deep_change = manifest;
  deep_change["profiles"][0]["snapshot"]["tables"]["persons"][0]["balance"] = "12.5001";
  const QByteArray good_gz = backuptest::gzip_bytes(QByteArray::fromStdString(good));
  // The 70 arrays sit inside two objects, 72 levels in all against a limit of 64. Parsing stops
  // there, so the checksum "x" is never compared.
  const std::string nested = R"({"checksum_sha256": "x", "manifest": {"a": )" + std::string(70, '[') +
                             std::string(70, ']') + "}}";

  // An expected text equal to this prefix alone means that any decode failure will do; longer ones
  // are compared in full.
  const std::string decode = "Backup file decode failed: ";
  struct Case {
    const char* name;
    QByteArray bytes;  // written to the file; null for cases that make their own path
    std::string expected;
  };
  // Byte positions count from zero: the seven characters {"a": " fill 0 to 6, so the bad byte is
  // at 7. "truncated" loses 12 bytes, the 8-byte gzip trailer and the last 4 of the compressed
  // data. "two gzip members" splits the payload at byte 100 and adds eight zero bytes, which pass
  // as padding where "garbage" does not.
  const Case cases[] = {
      {"written", QByteArray::fromStdString(payload_text(manifest)), "ok"},
      {"empty file", QByteArray(), decode},
      {"plain JSON", QByteArray::fromStdString(good), decode + "not a gzip file"},
      {"not UTF-8", backuptest::gzip_bytes("{\"a\": \"\xff\xfe\"}"), decode + "invalid UTF-8 at byte 7"},
      {"encoded surrogate", backuptest::gzip_bytes("{\"a\": \"\xed\xa0\x80\"}"), decode + "invalid UTF-8 at byte 7"},
      {"byte-order mark", backuptest::gzip_bytes("\xef\xbb\xbf" + QByteArray::fromStdString(good)), decode},
      {"truncated", good_gz.left(good_gz.size() - 12), decode},
      {"data after the stream", good_gz + "garbage", decode + "data after the end of the gzip stream"},
      {"top level is a list", backuptest::gzip_bytes("[1, 2]"), "Backup manifest is invalid."},
      {"manifest as a list", backuptest::gzip_bytes(R"({"manifest": [], "checksum_sha256": "ab"})"),
       "Backup manifest is invalid."},
      {"manifest as a text", backuptest::gzip_bytes(R"({"manifest": "m", "checksum_sha256": "ab"})"),
       "Backup manifest is invalid."},
      {"neither member", backuptest::gzip_bytes("{}"), "Backup manifest is invalid."},
      {"missing checksum", backuptest::gzip_bytes(QByteArray::fromStdString(bs::canonical_json(Json{{"manifest", manifest}}))),
       "Backup checksum is missing."},
      {"blank checksum", backuptest::gzip_bytes(QByteArray::fromStdString(payload_text(manifest, "   "))),
       "Backup checksum is missing."},
      {"false checksum",
       backuptest::gzip_bytes(QByteArray::fromStdString(bs::canonical_json(Json{{"checksum_sha256", false}, {"manifest", manifest}}))),
       "Backup checksum is missing."},
      {"checksum with blanks", backuptest::gzip_bytes(QByteArray::fromStdString(payload_text(manifest, " " + checksum + "\n"))),
       "ok"},
      {"upper-case checksum", backuptest::gzip_bytes(QByteArray::fromStdString(payload_text(manifest, upper))),
       "Backup checksum mismatch."},
      {"value changed deep inside",
       backuptest::gzip_bytes(QByteArray::fromStdString(payload_text(deep_change, checksum))), "Backup checksum mismatch."},
      {"other schema version", backuptest::gzip_bytes(QByteArray::fromStdString(payload_text(other_version))),
       "Unsupported backup schema version."},
      {"no schema version", backuptest::gzip_bytes(QByteArray::fromStdString(payload_text(no_version))),
       "Unsupported backup schema version."},
      {"other version, wrong checksum",
       backuptest::gzip_bytes(QByteArray::fromStdString(payload_text(other_version, checksum))), "Backup checksum mismatch."},
      {"nesting past 64", backuptest::gzip_bytes(QByteArray::fromStdString(nested)), decode},
      {"two gzip members", backuptest::gzip_bytes(QByteArray::fromStdString(good.substr(0, 100))) +
                               backuptest::gzip_bytes(QByteArray::fromStdString(good.substr(100))) + QByteArray(8, '\0'),
       "ok"},
  };
  int index = 0;
  for (const Case& c : cases) {
    const QString path = dir.filePath(QStringLiteral("case%1.ridoda").arg(index++));
    // The "written" entry holds plain text in the table and is packed here by the writer's own
    // compressor; the other entries go to disk as they are.
    const QByteArray bytes = QByteArray(c.name) == "written" ? QByteArray(bs::gzip_compress(good)) : c.bytes;
    backuptest::write_all(path, bytes);
    const std::string outcome = read_outcome(path);
    if (c.expected == decode)
      EXPECT_EQ(outcome.rfind(decode, 0), 0u) << c.name << ": " << outcome;
    else
      EXPECT_EQ(outcome, c.expected) << c.name;
  }

  EXPECT_EQ(read_outcome(dir.filePath("missing.ridoda")), "Backup file not found.");
  EXPECT_EQ(read_outcome(QString()), "Backup file not found.");
  // A folder with a bundle's name exists but is no file, and gets the same answer as a missing
  // path.
  QDir(dir.path()).mkdir("folder.ridoda");
  EXPECT_EQ(read_outcome(dir.filePath("folder.ridoda")), "Backup file not found.");

  // What comes back is the manifest as stored, and the trimmed checksum.
  const QString spaced = dir.filePath("spaced.ridoda");
  backuptest::write_all(spaced, backuptest::gzip_bytes(QByteArray::fromStdString(payload_text(manifest, " " + checksum + "\n"))));
  const bs::BackupBundle bundle = bs::_read_backup_bundle(spaced);
  // Member order as in the file (canonical here), values unchanged.
  EXPECT_EQ(core::json::dumps_compact(bundle.manifest), core::json::dumps_compact(bs::_canonicalize(manifest)));
  EXPECT_EQ(bundle.checksum_sha256.toStdString(), checksum);
}

TEST(BackupReader, ReindentedReorderedAndRecompressedStillVerifies) {
  QTemporaryDir dir;
  const Json manifest = sample_manifest();
  // Members in reverse order at every level, indented, and compressed by another tool at level 1.
  const Json payload{{"manifest", backuptest::reversed_members(manifest)},
                     {"checksum_sha256", backuptest::sha256_hex(bs::canonical_json(manifest))}};
  const QString path = dir.filePath("other.ridoda");
  backuptest::write_all(path, backuptest::gzip_bytes(QByteArray::fromStdString(payload.dump(2)), 1));
  const bs::BackupBundle bundle = bs::_read_backup_bundle(path);
  // Both sides are made canonical because their member order differs. "profiles" was inserted last
  // in the sample, so it leads the reversed file.
  EXPECT_EQ(bs::canonical_json(bundle.manifest), bs::canonical_json(manifest));
  // The manifest keeps the member order of the file.
  EXPECT_EQ(bundle.manifest.begin().key(), "profiles");
}

TEST(BackupReader, BoundsOfSizeAndNesting) {
  QTemporaryDir dir;
  // The first number bounds the unpacked bytes, the second the nesting. The second guard further
  // down saves this one's values, and since locals are destroyed in reverse order, the limits in
  // force before the test come back at the end.
  const backuptest::ScopedLimits limits({1024 * 1024, 64});
  const std::string decode = "Backup file decode failed: ";

  // A bomb: a few kilobytes that would unpack to 64 MiB.
  const QString bomb = dir.filePath("bomb.ridoda");
  backuptest::write_all(bomb, QByteArray(bs::gzip_compress(std::string(64 * 1024 * 1024, ' '))));
  // Keeps the file itself small, so that the refusal comes from the unpacked size.
  EXPECT_LT(QFileInfo(bomb).size(), 200 * 1024);
  EXPECT_EQ(read_outcome(bomb), decode + "uncompressed content larger than 1048576 bytes");

  // A file that is too big to hold a readable bundle is refused before it is read.
  const QString big = dir.filePath("big.ridoda");
  backuptest::write_all(big, QByteArray(2 * 1024 * 1024, 'x'));
  // The content is no gzip data either, so a message about size shows that the length was checked
  // first.
  EXPECT_EQ(read_outcome(big).rfind(decode + "compressed file larger than", 0), 0u) << read_outcome(big);

  // 64 levels pass, 65 do not.
  const auto nested = [](int depth) {
    return QByteArray::fromStdString(std::string(static_cast<std::size_t>(depth), '[') +
                                     std::string(static_cast<std::size_t>(depth), ']'));
  };
  const QString deep = dir.filePath("deep.ridoda");
  backuptest::write_all(deep, backuptest::gzip_bytes(nested(64)));
  // Being refused as a manifest means the text was parsed: 64 levels passed, and the top level is
  // a list.
  EXPECT_EQ(read_outcome(deep), "Backup manifest is invalid.");
  backuptest::write_all(deep, backuptest::gzip_bytes(nested(65)));
  EXPECT_EQ(read_outcome(deep).rfind(decode, 0), 0u);

  // Lowered for the test: 8 levels.
  const backuptest::ScopedLimits shallow({1024 * 1024, 8});
  backuptest::write_all(deep, backuptest::gzip_bytes(nested(9)));
  EXPECT_EQ(read_outcome(deep).rfind(decode, 0), 0u);
}

TEST(BackupWriteFile, GzipMemberHeader) {
  const QByteArray member = bs::gzip_compress("{\"a\":\"İ\"}");
  // A gzip member has at least a 10-byte header and an 8-byte trailer, so the header bytes read
  // below exist.
  ASSERT_GE(member.size(), 18);
  EXPECT_EQ(static_cast<unsigned char>(member[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(member[1]), 0x8b);
  EXPECT_EQ(static_cast<unsigned char>(member[2]), 8);  // deflate
  EXPECT_EQ(static_cast<unsigned char>(member[3]) & 0x18, 0);  // neither FNAME nor FCOMMENT
  EXPECT_EQ(static_cast<unsigned char>(member[8]), 2);  // XFL: maximum compression
  EXPECT_EQ(backuptest::gunzip_bytes(member), QByteArray("{\"a\":\"İ\"}"));
}

TEST(BackupWriteFile, CrashBeforeTheRenameLeavesTheOldFile) {
  // Forked without a new exec, so the child writes into this test's own folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  QTemporaryDir dir;
  const QString target = dir.filePath("son.ridoda");
  backuptest::write_all(target, "old bundle");
  // Hidden files are listed too, so a temporary file with a leading dot would show up if its name
  // ended in .ridoda. Readers that look for bundles by that ending must not find a half-finished
  // one.
  const auto ridoda_files = [&] {
    return QDir(dir.path()).entryList({"*.ridoda"}, QDir::Files | QDir::Hidden | QDir::System);
  };

  // The process dies with everything written but not yet renamed.
  EXPECT_EXIT(bs::_write_bundle_file(target, QByteArray(1 << 20, 'n'), [] { std::_Exit(3); }),
              ::testing::ExitedWithCode(3), "");
  // The child left through _Exit, which runs no destructors: neither the writer's cleanup nor the
  // removal of the shared temporary folder took place in it.
  EXPECT_EQ(backuptest::read_all(target), QByteArray("old bundle"));
  EXPECT_EQ(ridoda_files(), QStringList{"son.ridoda"});

  // A failure at the same point removes the temporary file as well.
  EXPECT_THROW(bs::_write_bundle_file(target, "new", [] { throw std::runtime_error("disk full"); }), std::runtime_error);
  EXPECT_EQ(backuptest::read_all(target), QByteArray("old bundle"));
  // Without a name filter this time, so a temporary file of any name counts, whether from the
  // failed write or still there from the child that died.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"son.ridoda"});

  // With no hook to interrupt it, the same call replaces an existing target.
  bs::_write_bundle_file(target, "new");
  EXPECT_EQ(backuptest::read_all(target), QByteArray("new"));
}
