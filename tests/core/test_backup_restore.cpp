/*
 * Drives backup and restore of profiles against a test database and checks the outcome by SQL, by
 * digests of the whole database and by the restore log. A bundle comes either from
 * create_backup_bundle on a seeded profile or, for content that a real backup would not produce,
 * from hand-made JSON written by the fixture. Restoring it goes through restore_backup_bundle
 * under a fixed clock, so that the date in restored names and in the log is known. The last tests
 * call the service's helpers for names, columns, inserts and id replacement directly.
 */
#include "core/backup/backup_service.h"

#include "core/account/profile_sync_service.h"
#include "core/config.h"
#include "core/ids.h"
#include "core/json_writer.h"

#include "scoped_env.h"
#include "support/fixed_clock.h"
#include "scoped_home.h"
#include "support/test_database.h"
#include "profile_sync_test_rows.h"
#include "test_backup_fixture.h"
#include "test_sync_worker_fixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <vector>

namespace bs = core::backup_service;
using backuptest::Json;
using profiletest::error_of;

namespace {

// The date of this moment reappears as text in kDated, in the log key read by restores_logged and
// in literals of several tests, so all of them have to change together.
const QDateTime kRestoreNow(QDate(2025, 3, 1), QTime(10, 0, 0), QTimeZone::utc());
const QString kDated = QStringLiteral(" (2025-03-01 yedek)");

// Takes the first value of the first row, so queries passed here select one column. No row at all
// and an SQL NULL both come back as an empty text.
QString text(core::BaseDBAdapter& db, const QString& sql, const core::Params& params = {}) {
  const auto row = db.fetch_one(sql, params);
  return row ? row->first().toString() : QString();
}

// Goes through text(), so a missing row or a value that is no number reads as 0. COUNT queries
// return a row in any case, which keeps an expected 0 meaningful.
qint64 count(core::BaseDBAdapter& db, const QString& sql, const core::Params& params = {}) {
  return text(db, sql, params).toLongLong();
}

// The table name is joined into the SQL because a placeholder can stand for a value but not for an
// identifier. The order of the ids is left to the server, so callers may only test membership.
QStringList ids_of(core::BaseDBAdapter& db, const QString& table, const QString& pid) {
  QStringList ids;
  for (const core::Row& row : db.fetch_all("SELECT id FROM `" + table + "` WHERE profile_id = %s", {pid}))
    ids << row.value("id").toString();
  return ids;
}

// A seeded profile whose tax profile item refers to its own tax profile and tax, as real ones do
// (the item's pair is unique over all profiles, so references outside the snapshot would clash).
QString seed_linked_profile(core::BaseDBAdapter& db, const QString& name) {
  const QString pid = profiletest::seed_profile(db, name);
  // Each subquery must yield a single row, so this relies on the seed giving the profile one tax
  // profile and one tax; with two, the server would reject the statement.
  db.execute_non_query(
      "UPDATE tax_profile_items SET tax_profile_id = (SELECT id FROM tax_profiles WHERE profile_id = %s), "
      "tax_id = (SELECT id FROM taxes WHERE profile_id = %s) WHERE profile_id = %s",
      {pid, pid, pid});
  return pid;
}

// The outer id "x" differs from the id inside the snapshot on purpose: a restore identifies the
// profile by the snapshot's own id, and an item holding only an outer id fails with "Snapshot
// profile id is required."
Json profile_item(const Json& snapshot) { return Json{{"profile_id", "x"}, {"snapshot", snapshot}}; }

// Expects an array, since the count is taken from its size; an empty array gives a well-formed
// manifest with 0 profiles.
Json restore_manifest_of(const Json& items) {
  return Json{{"schema_version", bs::BACKUP_SCHEMA_VERSION}, {"profile_count", items.size()}, {"profiles", items}};
}

class BackupRestore : public testsupport::DatabaseTest {
 protected:
  // The base class prepares the database first. The data folder is made here because a test may
  // write the restore log by hand before any restore has run.
  void SetUp() override {
    DatabaseTest::SetUp();
    QDir().mkpath(core::APP_DATA_DIR());
  }

  // A bundle made by hand in the temporary folder.
  QString hand_bundle(const std::vector<Json>& items) {
    // A new id in the file name keeps several bundles of one test from overwriting each other.
    const QString path = outside.filePath(core::new_uuid() + ".ridoda");
    // Starts as an explicit array because a default Json is null, which would turn an empty list
    // of items into a null "profiles" member.
    Json list = Json::array();
    for (const Json& item : items) list.push_back(item);
    backuptest::write_bundle(path, restore_manifest_of(list));
    return path;
  }
  // The log is a JSON object from day to number of restores; a day without an entry counts as 0.
  // Use it where the log is expected to exist, and restore_log_exists() where its absence is the
  // point.
  qint64 restores_logged() {
    const Json log = core::json::parse(backuptest::read_all(bs::restore_log_path()).toStdString());
    return log.value("2025-03-01", 0);
  }
  bool restore_log_exists() { return QFileInfo::exists(bs::restore_log_path()); }

  ScopedHome home;
  testsupport::FixedClock clock{kRestoreNow};
  QTemporaryDir outside;
};

}  // namespace

// Follows one profile through the whole round trip: new ids for its rows, references and JSON
// settings moved along with them, and a source that stays as it was.
TEST_F(BackupRestore, SeededProfileRestoresBesideItsSourceWithEveryIdNew) {
  const QString pid = seed_linked_profile(db(), "Merkez");
  const QString depot = core::new_uuid();
  const QString stock = core::new_uuid();
  db().execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'Vitrin')", {depot, pid});
  db().execute_non_query(
      "INSERT INTO stock_items (id, profile_id, depot_id, item_type_name, quantity_gr) VALUES (%s, %s, %s, "
      "'Bilezik', 12.3400)",
      {stock, pid, depot});
  // JSON held in text, with spaces, an id beside a label, an id as a member name and JSON inside it.
  const QString layout = QString(R"({"depot": "%1", "label": "Depo %1", "%1": [" %2 ", 7, 2.5, null],)"
                                 R"( "inner": "{\"profile\": \"%2\", \"şehir\": \"İzmir\"}", "foreign": "%3"})")
                             .arg(depot, pid, core::new_uuid());
  // Two settings hold ids in different shapes: one as JSON text, the other as a bare depot id with
  // spaces before it and a newline after it. The second must still be recognised as an id.
  db().execute_non_query(
      "INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) VALUES (%s, 'layout', %s, "
      "'json'), (%s, 'plain', %s, 'str')",
      {pid, layout, pid, QStringLiteral("  %1\n").arg(depot)});
  // Taken after the last insert and before the backup, so that later comparisons show changes made
  // by the backup or the restores and not by the seeding.
  const QStringList before = profiletest::profile_content(db(), pid);
  // Kept as a starting value because the seeding may have queued entries of its own; what matters
  // is that the number does not grow.
  const qint64 queued = count(db(), "SELECT COUNT(*) FROM local_sync_queue");

  const bs::BackupBundleResult bundle = bs::create_backup_bundle(db(), {pid});
  ASSERT_TRUE(bundle.ok) << bundle.message.toStdString();
  const bs::RestoreResult restored = bs::restore_backup_bundle(db(), bundle.file_path);
  ASSERT_TRUE(restored.ok);
  ASSERT_EQ(restored.profile_count, 1);
  const bs::RestoredProfile& entry = restored.restored_profiles.first();
  EXPECT_EQ(entry.source_profile_id, pid);
  EXPECT_EQ(entry.profile_name, "Merkez" + kDated);
  const QString npid = entry.profile_id;
  // The pattern is that of a random UUID in lower case: the third group starts with 4, the fourth
  // with 8, 9, a or b.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$").match(npid).hasMatch());

  // The source is untouched, the restore queued nothing and was counted.
  EXPECT_EQ(profiletest::profile_content(db(), pid), before);
  EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM local_sync_queue"), queued);
  EXPECT_EQ(restores_logged(), 1);
  EXPECT_EQ(text(db(), "SELECT CONCAT(name, '|', is_deleted) FROM profiles WHERE id = %s", {npid}),
            "Merkez" + kDated + "|0");

  // Every profile table has as many rows, none of them under an old id.
  for (const QString& table : core::PROFILE_SYNC_PRIORITY_TABLES()) {
    const QString sql = "SELECT COUNT(*) FROM `" + table + "` WHERE profile_id = %s";
    EXPECT_EQ(count(db(), sql, {npid}), count(db(), sql, {pid})) << table.toStdString();
    // A table without an id column has no row ids to renew, so comparing the row counts is all
    // that can be done for it.
    if (!db().has_column(table, "id")) continue;
    const QStringList old_ids = ids_of(db(), table, pid);
    for (const QString& id : ids_of(db(), table, npid)) EXPECT_FALSE(old_ids.contains(id)) << table.toStdString();
  }

  // References follow the new ids.
  const QString new_depot = text(db(), "SELECT id FROM depots WHERE profile_id = %s AND name = 'Vitrin'", {npid});
  EXPECT_NE(new_depot, depot);
  EXPECT_EQ(text(db(), "SELECT depot_id FROM stock_items WHERE profile_id = %s AND item_type_name = 'Bilezik'", {npid}),
            new_depot);
  // Compared as text so that a detour through a floating-point number, which would drop the
  // trailing zeros, shows up.
  EXPECT_EQ(text(db(), "SELECT quantity_gr FROM stock_items WHERE profile_id = %s AND item_type_name = 'Bilezik'",
                 {npid}),
            "12.3400");
  // This id was created inside the arg() call and has no variable, so it is read back from the
  // layout. It names nothing in the snapshot and must therefore come through unchanged.
  const QString foreign = QString::fromStdString(core::json::parse(layout.toStdString()).at("foreign").get<std::string>());
  // What the rewriting does, member by member: the "depot" value becomes the new id, "Depo <id>"
  // stays since the id is only part of the text, and the id used as a member name stays too. The
  // padded profile id is trimmed and replaced, also inside the nested JSON text. Members keep
  // their order while the spaces between them go.
  EXPECT_EQ(text(db(), "SELECT setting_value FROM app_settings WHERE profile_id = %s AND setting_key = 'layout'", {npid}),
            QString(R"({"depot":"%1","label":"Depo %2","%2":["%3",7,2.5,null],)"
                    R"("inner":"{\"profile\":\"%3\",\"şehir\":\"İzmir\"}","foreign":"%4"})")
                .arg(new_depot, depot, npid, foreign));
  EXPECT_EQ(text(db(), "SELECT setting_value FROM app_settings WHERE profile_id = %s AND setting_key = 'plain'", {npid}),
            new_depot);

  // Users keep their permissions and scopes under their new ids.
  for (const QString& table : {QStringLiteral("user_permissions"), QStringLiteral("user_access_scopes")}) {
    const QString sql = "SELECT COUNT(*) FROM `" + table + "` t JOIN users u ON u.id = t.user_id WHERE u.profile_id = %s";
    // Without this check the equality below would also hold for 0 rows on both sides.
    EXPECT_GT(count(db(), sql, {npid}), 0) << table.toStdString();
    EXPECT_EQ(count(db(), sql, {npid}), count(db(), sql, {pid})) << table.toStdString();
  }

  // The same bundle again on the same day, then once more.
  EXPECT_EQ(bs::restore_backup_bundle(db(), bundle.file_path).restored_profiles.first().profile_name,
            "Merkez (2025-03-01 yedek 2)");
  EXPECT_EQ(restores_logged(), 2);
  EXPECT_EQ(profiletest::profile_content(db(), pid), before);
}

// Stamps of hours the clocks skipped and repeated, written in one zone and restored in another,
// and integers past 64 bits inside JSON text: every byte as the server held it.
TEST_F(BackupRestore, StampsAndLongIntegersRestoreByteForByte) {
  const QString pid = seed_linked_profile(db(), "Saat");
  // In Istanbul the hour from 03:00 was skipped on 2011-03-28 and repeated on 2011-10-30; in New
  // York the hour from 02:00 was skipped on 2016-03-13 and the one from 01:00 repeated on
  // 2015-11-01. Converting such a stamp through local time can shift it. The last two are an
  // ordinary summer day and a moment before 1970.
  const QStringList stamps = {"2011-03-28 03:30:00", "2011-03-28 03:00:00", "2011-10-30 03:30:00",
                              "2011-10-30 03:59:59", "2016-03-13 02:30:00", "2015-11-01 01:30:00",
                              "2026-06-15 12:00:00", "1969-07-20 20:17:40"};
  // The shifted index puts each stamp once into created_at and once into updated_at; row 7 pairs
  // the 1969 stamp with the first one.
  for (int i = 0; i < stamps.size(); ++i)
    db().execute_non_query(
        "INSERT INTO depots (id, profile_id, name, created_at, updated_at) VALUES (%s, %s, %s, %s, %s)",
        {core::new_uuid(), pid, QStringLiteral("Depo %1").arg(i), stamps.at(i), stamps.at((i + 1) % stamps.size())});
  db().execute_non_query("UPDATE profiles SET created_at = '2011-03-28 03:15:00' WHERE id = %s", {pid});
  // The first number lies above 18446744073709551615, the largest unsigned 64-bit value, and the
  // second has 40 digits. Reading either as a double would lose digits.
  const QString numbers = R"({"big": 98765432109876543210, "bigger": [-1234567890123456789012345678901234567890, 1]})";
  db().execute_non_query(
      "INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) VALUES (%s, 'numbers', %s, 'json')",
      {pid, numbers});

  bs::BackupBundleResult bundle;
  {
    // The inner block limits the zone to the backup, so the restore below can run under another
    // one. The result is declared outside because it outlives the block.
    const ScopedZone zone("Europe/Istanbul");
    bundle = bs::create_backup_bundle(db(), {pid});
  }
  ASSERT_TRUE(bundle.ok) << bundle.message.toStdString();
  bs::RestoreResult restored;
  {
    const ScopedZone zone("America/New_York");
    restored = bs::restore_backup_bundle(db(), bundle.file_path);
  }
  ASSERT_TRUE(restored.ok);
  const QString npid = restored.restored_profiles.first().profile_id;

  // The server formats the stamps itself, so the comparison does not depend on how the client
  // converts dates. Sorting by name makes the two joined texts comparable.
  const QString depots = "SELECT GROUP_CONCAT(name, '|', DATE_FORMAT(created_at, '%Y-%m-%d %H:%i:%s'), '|', "
                         "DATE_FORMAT(updated_at, '%Y-%m-%d %H:%i:%s') ORDER BY name SEPARATOR ';') FROM depots "
                         "WHERE profile_id = %s AND name LIKE 'Depo %'";
  EXPECT_EQ(text(db(), depots, {npid}), text(db(), depots, {pid}));
  EXPECT_EQ(text(db(), "SELECT DATE_FORMAT(created_at, '%Y-%m-%d %H:%i:%s') FROM profiles WHERE id = %s", {npid}),
            "2011-03-28 03:15:00");
  EXPECT_EQ(text(db(), "SELECT setting_value FROM app_settings WHERE profile_id = %s AND setting_key = 'numbers'", {npid}),
            R"({"big":98765432109876543210,"bigger":[-1234567890123456789012345678901234567890,1]})");
}

// Lines of one second come back in the order they were written, and a line written after the
// restore comes after them.
TEST_F(BackupRestore, LinesOfOneStampKeepTheirWriteOrder) {
  const QString pid = seed_linked_profile(db(), "Sıra");
  // The leading letters make the order by id (a, b, c) differ from the order of writing (b, c, a).
  // With equal stamps, a backup sorted by id would put "Fiş 3" first.
  for (const char* line : {"b|Fiş 1", "c|Fiş 2", "a|Fiş 3"}) {
    const QStringList parts = QString::fromUtf8(line).split('|');
    db().execute_non_query(
        "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description) "
        "VALUES (%s, %s, 'Ayşe', '2025-03-10 14:20:05', 'Nakit', %s)",
        {parts[0] + core::new_uuid().mid(1), pid, parts[1]});
  }
  const bs::BackupBundleResult bundle = bs::create_backup_bundle(db(), {pid});
  ASSERT_TRUE(bundle.ok) << bundle.message.toStdString();
  const bs::RestoreResult restored = bs::restore_backup_bundle(db(), bundle.file_path);
  ASSERT_TRUE(restored.ok);
  const QString npid = restored.restored_profiles.first().profile_id;
  // Carries the same stamp as the restored lines, so it can come last only if its entry_order is
  // higher than theirs.
  db().execute_non_query(
      "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description) "
      "VALUES (%s, %s, 'Ayşe', '2025-03-10 14:20:05', 'Nakit', 'Fiş 4')",
      {core::new_uuid(), npid});
  EXPECT_EQ(text(db(), "SELECT GROUP_CONCAT(description ORDER BY event_date, entry_order SEPARATOR ',') "
                       "FROM customer_history_events WHERE profile_id = %s AND description LIKE 'Fiş %'",
                 {npid})
                .toStdString(),
            "Fiş 1,Fiş 2,Fiş 3,Fiş 4");
}

TEST_F(BackupRestore, SchemaDriftRestoresWhatTheDatabaseStillHas) {
  const QString pid = seed_linked_profile(db(), "Şube");
  const bs::BackupBundleResult bundle = bs::create_backup_bundle(db(), {pid});
  ASSERT_TRUE(bundle.ok);
  // The bundle already exists at this point, so it still holds a table and a column that the
  // database is about to lose and knows nothing of the column it gains.
  db().execute_non_query("DROP TABLE agenda_notes");
  db().execute_non_query("ALTER TABLE persons DROP COLUMN notes");
  db().execute_non_query("ALTER TABLE depots ADD COLUMN shelf VARCHAR(20) DEFAULT 'yeni raf'");
  // The adapter caches the column lists, and the statements above changed them; a stale list would
  // have the restore work with the old schema.
  db().invalidate_table_columns_cache();

  const bs::RestoreResult restored = bs::restore_backup_bundle(db(), bundle.file_path);
  ASSERT_TRUE(restored.ok);
  const QString npid = restored.restored_profiles.first().profile_id;
  EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM persons WHERE profile_id = %s", {npid}),
            count(db(), "SELECT COUNT(*) FROM persons WHERE profile_id = %s", {pid}));
  // The bundle has no value for this column, so the restored rows must show the column's default.
  EXPECT_EQ(text(db(), "SELECT GROUP_CONCAT(DISTINCT shelf) FROM depots WHERE profile_id = %s", {npid}), "yeni raf");
  EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM stock_items WHERE profile_id = %s", {npid}), 1);
}

TEST_F(BackupRestore, ChosenFileReachesOnlyProfileTablesAndItsOwnUsers) {
  const QString outsider = profiletest::seed_profile(db(), "Başka");
  const QString outside_user = text(db(), "SELECT id FROM users WHERE profile_id = %s", {outsider});
  // Taken once the other profile exists and before the restore, so that equality at the end means
  // its user and the rest of the data were not touched.
  const QString digest_of_others = profiletest::database_digest(db());
  const QString source = core::new_uuid(), user = core::new_uuid();
  // The profile arrives without a name, marked deleted and with a column that does not exist.
  // Around one genuine user stand entries that must be passed over: sync tables, a second profile
  // row, an unknown table, a name with a hyphen, a text in place of rows, and rights for a user
  // who belongs to another profile.
  const Json snapshot = {
      {"profile", {{"id", source.toStdString()}, {"name", ""}, {"is_deleted", 1}, {"retired_column", "x"}}},
      {"tables",
       {{"users", Json::array({{{"id", user.toStdString()}, {"profile_id", source.toStdString()}, {"username", "kasa"}}})},
        {"local_sync_queue", Json::array({{{"table_name", "profiles"}, {"record_id", "x"}, {"action_type", "DELETE"}}})},
        {"sync_state", Json::array({{{"last_pulled_event_id", 999}, {"device_id", "sahte"}}})},
        {"profiles", Json::array({{{"id", core::new_uuid().toStdString()}, {"name", "Sahte"}}})},
        {"no_such_table", Json::array({{{"id", "1"}}})},
        {"bad-name", Json::array({{{"id", "2"}}})},
        {"depots", "not a list"}}},
      {"related",
       {{"user_permissions",
         {{{"user_id", user.toStdString()}, {"permission_code", "sales"}},
          {{"user_id", outside_user.toStdString()}, {"permission_code", "admin"}},
          "not a row"}},
        {"user_access_scopes",
         Json::array({{{"user_id", outside_user.toStdString()}, {"scope_type", "depot"}, {"target_id", "*"}}})}}}};
  const bs::RestoreResult restored = bs::restore_backup_bundle(db(), hand_bundle({profile_item(snapshot)}));
  ASSERT_TRUE(restored.ok);
  const bs::RestoredProfile& entry = restored.restored_profiles.first();
  EXPECT_EQ(entry.profile_name, "Profil");
  const QString npid = entry.profile_id;
  EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM profiles WHERE id = %s AND is_deleted = 0", {npid}), 1);
  EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM profiles WHERE name = 'Sahte'"), 0);
  EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM local_sync_queue"), 0);
  EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM sync_state WHERE device_id = 'sahte'"), 0);
  const QString new_user = text(db(), "SELECT id FROM users WHERE profile_id = %s", {npid});
  EXPECT_NE(new_user, user);
  // Just "sales" arrives: the "admin" row names a user who is not among the snapshot's own, and
  // the text in the list is no row.
  EXPECT_EQ(text(db(), "SELECT GROUP_CONCAT(permission_code) FROM user_permissions WHERE user_id = %s", {new_user}),
            "sales");
  // The outside user gained nothing: with the new profile gone the database is as it was.
  db().execute_non_query("DELETE FROM user_permissions WHERE user_id = %s", {new_user});
  db().execute_non_query("DELETE FROM users WHERE profile_id = %s", {npid});
  db().execute_non_query("DELETE FROM profiles WHERE id = %s", {npid});
  EXPECT_EQ(profiletest::database_digest(db()), digest_of_others);
}

TEST_F(BackupRestore, FailuresLeaveWhatTheyShould) {
  // Each call makes a fresh profile id and stamps it on copies of the given users, so one list of
  // users can serve several snapshots.
  const auto snapshot_of = [](const QString& name, const Json& users = Json::array()) {
    const std::string id = core::new_uuid().toStdString();
    Json rows = Json::array();
    for (Json user : users) {
      user["profile_id"] = id;
      rows.push_back(user);
    }
    return Json{{"profile", {{"id", id}, {"name", name.toStdString()}}}, {"tables", {{"users", rows}}}};
  };
  // Into a table holding no rows the server checks unique keys of the whole load at its commit.
  const std::string kUniqueClash = "Duplicate entry|during COMMIT";
  // `count` document counters of which the first two share their type, which the table keeps unique
  // per profile: the server sees the clash in the first statement, long before the last row.
  const auto clashing_counters = [&](const QString& name, int count) {
    Json snapshot = snapshot_of(name);
    const std::string pid = snapshot["profile"]["id"];
    Json rows = Json::array();
    // Rows 0 and 1 both get "sale" and the later ones "t2", "t3" and so on, so there is exactly
    // one clash, right at the start, however long the list is.
    for (int i = 0; i < count; ++i)
      rows.push_back({{"id", core::new_uuid().toStdString()}, {"profile_id", pid},
                      {"doc_type", i == 0 ? std::string("sale") : i == 1 ? "sale" : "t" + std::to_string(i)},
                      {"last_no", i}});
    snapshot["tables"]["document_counters"] = rows;
    return snapshot;
  };
  // The bundle is a function so that its file is made while its own case runs, after the clean-up.
  // `counted` tells whether a restore log must exist afterwards.
  struct Case {
    const char* label;
    std::function<QString()> bundle;
    std::string error;           // a pattern of the error; empty: the restore succeeds
    QStringList names_after;     // profiles present afterwards besides the starting one
    bool counted;
  };
  // The profile row itself is valid and the null username is what the server refuses, so the
  // failure comes within the profile's transaction and its profile row must vanish with it.
  const Json bad_user = Json::array({{{"id", core::new_uuid().toStdString()}, {"username", nullptr}}});
  const std::vector<Case> cases = {
      {"unreadable bundle",
       [&] {
         const QString path = outside.filePath("broken.ridoda");
         backuptest::write_all(path, "not gzip at all");
         return path;
       },
       "Backup file decode failed: ", {}, false},
      {"missing file", [&] { return outside.filePath("nowhere.ridoda"); }, "Backup file not found.", {}, false},
      {"second profile without id",
       [&] { return hand_bundle({profile_item(snapshot_of("Birinci")), Json{{"profile_id", "y"}}}); },
       "Snapshot profile id is required.", {"Birinci"}, false},
      {"second profile fails in its transaction",
       [&] {
         // Profiles are restored one after the other, each standing by itself: "İlk" stays,
         // "Kırık" is undone and "Sonraki" is never reached.
         return hand_bundle({profile_item(snapshot_of("İlk")), profile_item(snapshot_of("Kırık", bad_user)),
                             profile_item(snapshot_of("Sonraki"))});
       },
       "Column 'username' cannot be null", {"İlk"}, false},
      {"second profile repeats a unique key",
       [&] { return hand_bundle({profile_item(snapshot_of("Önce")), profile_item(clashing_counters("Çift", 2))}); },
       kUniqueClash, {"Önce"}, false},
      {"a unique key repeated early in a long profile",
       [&] { return hand_bundle({profile_item(clashing_counters("Uzun", 40000))}); }, kUniqueClash, {}, false},
      {"no profiles", [&] { return hand_bundle({}); }, "", {}, true},
      {"items that are no snapshot",
       [&] { return hand_bundle({"text", Json{{"snapshot", "text"}}, Json{{"snapshot", Json::array({1})}}}); }, "", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one database and one log, so each starts by removing what the previous one
    // left. Users go before the profiles they refer to.
    db().execute_non_query("DELETE FROM users WHERE profile_id IS NOT NULL");
    db().execute_non_query("DELETE FROM profiles");
    QFile::remove(bs::restore_log_path());
    const QString path = c.bundle();
    // The checks inside run only when the restore returns instead of throwing. The cases that
    // succeed contain no usable snapshot, hence the expected count of 0.
    const std::string error = error_of([&] {
      const bs::RestoreResult result = bs::restore_backup_bundle(db(), path);
      EXPECT_TRUE(result.ok);
      EXPECT_EQ(result.profile_count, 0);
    });
    if (c.error.empty()) {
      EXPECT_EQ(error, "(no error)");
    } else {
      EXPECT_TRUE(QString::fromStdString(error).contains(QRegularExpression(QString::fromStdString(c.error)))) << error;
    }
    QStringList names;
    for (const core::Row& row : db().fetch_all("SELECT name FROM profiles ORDER BY created_at, name"))
      names << row.value("name").toString();
    EXPECT_EQ(names, c.names_after);
    // A user whose profile is missing would reveal a restore that was only partly undone; the
    // counters are checked in the same way.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM users WHERE profile_id NOT IN (SELECT id FROM profiles)"), 0);
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM document_counters WHERE profile_id NOT IN (SELECT id FROM profiles)"), 0);
    EXPECT_EQ(restore_log_exists(), c.counted);
  }
}

TEST_F(BackupRestore, DailyLimitRefusesBeforeTheFileIsLookedAt) {
  const QString refusal = QStringLiteral("Günlük geri yükleme limitine ulaşıldı (3/gün).");
  // The 9 of the day before must not matter; today's 3 alone reaches the limit.
  backuptest::write_all(bs::restore_log_path(), R"({"2025-02-28": 9, "2025-03-01": 3})");
  const QString digest = profiletest::database_digest(db());
  // The path names no file, which otherwise throws "Backup file not found." Getting the refusal as
  // a returned result instead shows that the limit is checked first.
  const bs::RestoreResult refused = bs::restore_backup_bundle(db(), outside.filePath("nowhere.ridoda"));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, refusal);
  // A refusal leaves the log as it was, byte for byte, including the older day.
  EXPECT_EQ(backuptest::read_all(bs::restore_log_path()), R"({"2025-02-28": 9, "2025-03-01": 3})");

  // Two used today: the third goes through and is counted.
  backuptest::write_all(bs::restore_log_path(), R"({"2025-03-01": 2})");
  // An empty bundle succeeds and uses up one restore without adding a profile, so the digest below
  // can still match.
  EXPECT_TRUE(bs::restore_backup_bundle(db(), hand_bundle({})).ok);
  EXPECT_EQ(restores_logged(), 3);
  EXPECT_EQ(profiletest::database_digest(db()), digest);

  // The cloud's count decides when it answers, whatever the local log says.
  QFile::remove(bs::restore_log_path());
  // The sign-in comes this late because the steps above depend on the local log being the one that
  // counts.
  synctest::StandinScope scope;
  synctest::sign_in(scope.standin);
  // With the local log gone, the local count would allow the restore, so the refusal below can
  // only come from the 3 reported here.
  scope.standin.set_backup_quota(Json{{"backup_used", 0}, {"restore_used", 3}});
  EXPECT_EQ(bs::restore_backup_bundle(db(), outside.filePath("nowhere.ridoda")).message, refusal);
  EXPECT_FALSE(restore_log_exists());
  EXPECT_EQ(scope.standin.received("/api/backup/quota.php").size(), 1u);
}

TEST_F(BackupRestore, NamesSkipEveryTakenRowDeletedOnesToo) {
  // The name is held by a deleted profile only, which still makes it taken.
  db().execute_non_query("INSERT INTO profiles (id, name, is_deleted) VALUES (UUID(), 'Eski', 1)");
  // The name is trimmed before it is looked up; a name of nothing but spaces falls back to
  // "Profil", as checked below.
  EXPECT_EQ(bs::_resolve_profile_name(db(), "  Eski ", "2025-03-01"), "Eski (2025-03-01 yedek)");
  EXPECT_EQ(bs::_resolve_profile_name(db(), "Yeni", "2025-03-01"), "Yeni");
  EXPECT_EQ(bs::_resolve_profile_name(db(), "  ", "2025-03-01"), "Profil");

  // seq_2_to_998 is a sequence table built into MariaDB and yields the numbers 2 to 998. Together
  // with the two names inserted next, that leaves 999 as the first free number.
  db().execute_non_query(
      "INSERT INTO profiles (id, name) SELECT UUID(), CONCAT('Merkez (2025-03-01 yedek ', seq, ')') FROM seq_2_to_998");
  db().execute_non_query("INSERT INTO profiles (id, name) VALUES (UUID(), 'Merkez'), (UUID(), 'Merkez (2025-03-01 yedek)')");
  EXPECT_EQ(bs::_resolve_profile_name(db(), "Merkez", "2025-03-01"), "Merkez (2025-03-01 yedek 999)");
  db().execute_non_query("INSERT INTO profiles (id, name) VALUES (UUID(), 'Merkez (2025-03-01 yedek 999)')");
  // 999 is the last number tried. After that, eight hexadecimal digits follow the plain dated
  // name.
  EXPECT_TRUE(QRegularExpression(R"(^Merkez \(2025-03-01 yedek\) [0-9a-f]{8}$)")
                  .match(bs::_resolve_profile_name(db(), "Merkez", "2025-03-01"))
                  .hasMatch());

  // A restore of a profile whose name a deleted profile still holds goes through.
  const Json snapshot = {{"profile", {{"id", core::new_uuid().toStdString()}, {"name", "Eski"}}}};
  const bs::RestoreResult restored = bs::restore_backup_bundle(db(), hand_bundle({profile_item(snapshot)}));
  EXPECT_EQ(restored.restored_profiles.first().profile_name, "Eski (2025-03-01 yedek)");
}

TEST_F(BackupRestore, ColumnsAndInsertsRefuseUnsafeNames) {
  EXPECT_TRUE(bs::_table_columns(db(), "depots").contains("profile_id"));
  EXPECT_TRUE(bs::_table_columns(db(), "no_such_table").isEmpty());
  EXPECT_TRUE(bs::_table_columns(db(), "depots`; DROP TABLE depots; --").isEmpty());
  const QString digest = profiletest::database_digest(db());
  // An unfit table name and a row without columns are both skipped without an exception, so the
  // transaction completes and the digest stays the same.
  db().transaction_scope([](core::Cursor& cursor) {
    bs::_insert_row(cursor, "bad-name", Json{{"id", "1"}});
    bs::_insert_row(cursor, "depots", Json::object());
  });
  EXPECT_EQ(profiletest::database_digest(db()), digest);
}

TEST(BackupWalkRemap, ReplacesWholeTextsAtAnyDepth) {
  // Neither new value is itself a key of the map, so the expected results do not depend on whether
  // a replaced text is looked up again.
  const bs::IdMap map{{"old", "NEW"}, {"p-1", "P-2"}};
  struct Case {
    Json value;
    Json want;
  };
  // A text is trimmed for the lookup and replaced only if the whole of it is an id. Texts holding
  // a JSON object or array are rewritten in compact form with their members in order, even when no
  // id occurs in them; a text holding a bare JSON value such as "5", or broken JSON, stays as it
  // is. Member names are kept, so {"old": "p-1"} becomes {"old": "P-2"}.
  const std::vector<Case> cases = {
      {" old\n", "NEW"},
      {"label old", "label old"},
      {"\"old\"", "\"old\""},
      {"5", "5"},
      {"{not json", "{not json"},
      {42, 42},
      {nullptr, nullptr},
      {true, true},
      {Json{{"old", "p-1"}, {"n", {1, "old"}}}, Json{{"old", "P-2"}, {"n", {1, "NEW"}}}},
      {R"({"b": 1, "a": [1.5, "ş", {"old": " old "}]})", R"({"b":1,"a":[1.5,"ş",{"old":"NEW"}]})"},
      {R"( [ "{\"x\": \"p-1\"}" ] )", R"(["{\"x\":\"P-2\"}"])"},
      {R"({"plain": "no ids here"})", R"({"plain":"no ids here"})"},
      {R"({"n": -98765432109876543210, "old": ["old"]})", R"({"n":-98765432109876543210,"old":["NEW"]})"},
      {std::string(100, '[') + std::string(100, ']'), std::string(100, '[') + std::string(100, ']')},
  };
  for (const Case& c : cases) EXPECT_EQ(bs::_backup_walk_remap(c.value, map), c.want) << c.value.dump();
}
