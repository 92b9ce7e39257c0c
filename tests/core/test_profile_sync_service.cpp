/*
 * Runs ProfileSyncService against a live database and judges the outcome mostly by reading the
 * tables back with SQL. The tests follow a profile's local life: creation with its starter rows,
 * deletion that leaves a tombstone in deleted_profiles, deletion ordered from remote, then the
 * device id, pull cursor, default settings and timeout. The service under test and the checks
 * share one adapter, db(), so whatever a call commits is visible to the next query. The helpers
 * count() and leftovers() turn table contents into values that can be compared, and queue_event()
 * seeds the change queue that a deletion has to purge for one profile and keep for others.
 */
#include "core/account/profile_sync_service.h"

#include "core/records/change_capture.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/ids.h"
#include "support/test_database.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <gtest/gtest.h>

using core::ProfileSyncService;

namespace {

// The text in sql lands directly after FROM, so a caller passes a bare table name or a table name
// with a WHERE clause. A missing result row gives -1, which no real count can equal, so an
// expected 0 cannot pass by accident.
qint64 count(core::BaseDBAdapter& db, const QString& sql, const core::Params& params = {}) {
  const auto row = db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, params);
  return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
}

// Every table with a profile_id column, as the database lists it.
QStringList profile_tables(core::BaseDBAdapter& db) {
  QStringList names;
  // The join on TABLES with 'BASE TABLE' drops views, which also show up in COLUMNS but hold no
  // rows of their own. Reading the schema means a table added later is covered without editing a
  // list here.
  for (const auto& row : db.fetch_all(QStringLiteral(
           "SELECT DISTINCT c.TABLE_NAME AS t FROM INFORMATION_SCHEMA.COLUMNS c JOIN INFORMATION_SCHEMA.TABLES tb "
           "ON tb.TABLE_SCHEMA = c.TABLE_SCHEMA AND tb.TABLE_NAME = c.TABLE_NAME WHERE c.TABLE_SCHEMA = DATABASE() "
           "AND c.COLUMN_NAME = 'profile_id' AND tb.TABLE_TYPE = 'BASE TABLE'")))
    names << row.value(QStringLiteral("t")).toString();
  return names;
}

// Rows of the profile left anywhere (deleted_profiles aside), as "table: n" lines.
QStringList leftovers(core::BaseDBAdapter& db, const QString& profile_id) {
  QStringList out;
  for (const QString& table : profile_tables(db)) {
    // The tombstone carries the profile_id on purpose and outlives the profile, so counting it
    // would make each successful deletion look incomplete.
    if (table == QLatin1String("deleted_profiles")) continue;
    // A table name cannot be bound as a parameter, so it is joined into the text inside backticks;
    // the id is bound. A failed count of -1 also differs from 0 and is therefore reported rather
    // than hidden.
    const qint64 n = count(db, "`" + table + "` WHERE profile_id = %s", {profile_id});
    if (n != 0) out << QStringLiteral("%1: %2").arg(table).arg(n);
  }
  // The profile's own row is found by id instead of profile_id, so it needs a query apart from the
  // loop.
  if (const qint64 n = count(db, QStringLiteral("profiles WHERE id = %s"), {profile_id}))
    out << QStringLiteral("profiles: %1").arg(n);
  return out;
}

// Queues an ADD event whose payload names the profile. The deletion test looks the events up again
// through that profile_id inside payload_json, so the field must stay in the row passed here.
void queue_event(core::BaseDBAdapter& db, const QString& profile_id, const QString& table) {
  core::db::queue_row_sync_event(db, table, profile_id, QStringLiteral("ADD"), core::new_uuid(), std::nullopt,
                                 core::db::OrderedRow{{QStringLiteral("profile_id"), profile_id}});
}

}  // namespace

class ProfileSyncServiceDb : public testsupport::DatabaseTest {};

// Pins the full set of starter rows: one profile, four settings, one admin user and one product
// definition. Adding or changing a default in the service has to be matched here.
TEST_F(ProfileSyncServiceDb, CreateWritesExactlyTheStarterRowsAndQueuesNothing) {
  ProfileSyncService service(db());
  // The blanks around the name are deliberate: both the returned map and the stored row must hold
  // the trimmed form.
  const QVariantMap created = service.create_local_profile(QStringLiteral("  Merkez Şube  "), QStringLiteral("test"));
  const QString id = created.value(QStringLiteral("id")).toString();
  EXPECT_EQ(created.value(QStringLiteral("name")).toString(), QStringLiteral("Merkez Şube"));
  EXPECT_EQ(id.size(), 36);

  const auto profile = db().fetch_one(QStringLiteral("SELECT * FROM profiles WHERE id = %s"), {id});
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->value("name").toString(), QStringLiteral("Merkez Şube"));
  EXPECT_EQ(profile->value("is_active").toLongLong(), 1);
  EXPECT_EQ(profile->value("is_deleted").toLongLong(), 0);

  // Each setting is folded into "key=value:type", for example "language=TR:str", and sorted by
  // key. One list comparison then catches a missing, surplus or altered setting at once.
  QStringList settings;
  for (const auto& row : db().fetch_all(
           QStringLiteral("SELECT setting_key, setting_value, setting_type FROM app_settings WHERE profile_id = %s "
                          "ORDER BY setting_key"),
           {id}))
    settings << row.value("setting_key").toString() + "=" + row.value("setting_value").toString() + ":" +
                    row.value("setting_type").toString();
  EXPECT_EQ(settings, (QStringList{"language=TR:str", "password_enabled=0:bool", "password_hash=:str",
                                   "use_has_calculation=0:bool"}));

  const auto users = db().fetch_all(QStringLiteral("SELECT * FROM users WHERE profile_id = %s"), {id});
  ASSERT_EQ(users.size(), 1);
  EXPECT_EQ(users[0].value("username").toString(), QStringLiteral("admin"));
  EXPECT_EQ(users[0].value("full_name").toString(), QStringLiteral("Yönetici"));
  EXPECT_EQ(users[0].value("role").toString(), QStringLiteral("admin"));
  EXPECT_TRUE(users[0].value("password_hash").toString().isEmpty());
  // An SQL NULL would also read as an empty string, so the check above cannot tell the two apart.
  // This one requires the column to hold an empty text, not NULL.
  EXPECT_FALSE(users[0].value("password_hash").isNull());
  EXPECT_EQ(users[0].value("is_active").toLongLong(), 1);

  const auto defs = db().fetch_all(QStringLiteral("SELECT * FROM product_definitions WHERE profile_id = %s"), {id});
  ASSERT_EQ(defs.size(), 1);
  EXPECT_EQ(defs[0].value("name").toString(), QStringLiteral("Has"));
  EXPECT_EQ(defs[0].value("stock_type").toString(), QStringLiteral("Scrap"));
  EXPECT_EQ(defs[0].value("karat_purity").toString(), QStringLiteral("24"));
  // 0.995 has no exact binary form, so the value is compared as a Decimal and not as a double.
  EXPECT_EQ(defs[0].value("purchase_milyem").value<core::Decimal>(), core::Decimal::from_string(QStringLiteral("0.995")));
  EXPECT_EQ(defs[0].value("sale_milyem").value<core::Decimal>(), core::Decimal::from_string(QStringLiteral("0.995")));
  EXPECT_EQ(defs[0].value("default_sale_price").value<core::Decimal>(), core::Decimal(0));
  EXPECT_EQ(defs[0].value("workmanship_currency").toString(), QStringLiteral("TRY"));  // column default

  // The reconciliation uploads new profiles; creation itself queues no change event.
  EXPECT_EQ(count(db(), QStringLiteral("local_sync_queue")), 0);
  EXPECT_TRUE(service.has_local_profile(id));
  EXPECT_TRUE(service.is_local_profile_initialized(id));
  EXPECT_FALSE(service.has_local_tombstone(id));
}

// A refused name must leave the tables as the first, accepted creation left them. The messages are
// compared word for word, so rewording one in the service breaks this test.
TEST_F(ProfileSyncServiceDb, CreateRefusalsWriteNothing) {
  ProfileSyncService service(db());
  service.create_local_profile(QStringLiteral("Merkez"));
  // Blank and null names share one message. " Merkez " collides with the existing "Merkez" once
  // trimmed. The two long names lie on both sides of the byte question: 200 plain letters, and 101
  // letters that take two bytes each in UTF-8 but are only one character over the limit of 100.
  struct Case {
    QString name;
    QString message;
  } cases[] = {{QStringLiteral("   "), QStringLiteral("Profile name is required.")},
               {QString(), QStringLiteral("Profile name is required.")},
               {QStringLiteral(" Merkez "), QStringLiteral("Profile already exists.")},
               {QString(200, QLatin1Char('a')), QStringLiteral("Profil adı en fazla 100 karakter olabilir.")},
               {QString(101, QChar(0x015E)), QStringLiteral("Profil adı en fazla 100 karakter olabilir.")}};
  for (const auto& c : cases) {
    try {
      service.create_local_profile(c.name);
      // Records the failure without leaving the loop, so the remaining names are still tried.
      ADD_FAILURE() << "created " << c.name.toStdString();
    } catch (const core::ValidationError& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), c.message);
    }
  }
  // One profile, one user and four settings are what a single creation writes, so these totals
  // show that none of the five refused names added a row.
  EXPECT_EQ(count(db(), QStringLiteral("profiles")), 1);
  EXPECT_EQ(count(db(), QStringLiteral("users")), 1);
  EXPECT_EQ(count(db(), QStringLiteral("app_settings")), 4);
}

// Ties PROFILE_NAME_MAX_LENGTH to the width of profiles.name. If the schema changes without the
// constant, or the other way round, the first expectation fails.
TEST_F(ProfileSyncServiceDb, TheNameLimitIsTheColumnsCountedInCharacters) {
  const auto column = db().fetch_one(
      QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH AS n FROM information_schema.COLUMNS "
                     "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'profiles' AND COLUMN_NAME = 'name'"));
  ASSERT_TRUE(column);
  EXPECT_EQ(column->value(QStringLiteral("n")).toInt(), core::PROFILE_NAME_MAX_LENGTH);

  // 100 characters outside the basic plane: 200 UTF-16 units, yet within the limit.
  QString longest;
  // Each of these characters takes two QChar units, so longest.size() is 200 for a limit of 100. A
  // limit checked with size() would refuse this name although the column can hold it.
  for (int i = 0; i < core::PROFILE_NAME_MAX_LENGTH; ++i) longest += QString::fromUcs4(U"\U0001F48E", 1);
  ProfileSyncService service(db());
  const QString id = service.create_local_profile(longest).value("id").toString();
  const auto row = db().fetch_one(QStringLiteral("SELECT name FROM profiles WHERE id = %s"), {id});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value(QStringLiteral("name")).toString(), longest);
}

// A soft-deleted row still occupies its name. The refusal arrives as a DatabaseError, unlike the
// ValidationError that a live duplicate gets, so callers have to expect both kinds.
TEST_F(ProfileSyncServiceDb, ANameHeldByADeletedProfileFailsAndRollsBack) {
  db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name, is_active, is_deleted) VALUES (%s, %s, 0, 1)"),
                         {core::new_uuid(), QStringLiteral("Eski")});
  ProfileSyncService service(db());
  EXPECT_THROW(service.create_local_profile(QStringLiteral("Eski")), core::DatabaseError);
  // The one profile left is the row inserted by hand above. The zero counts that follow show that
  // no starter row outlives the failed creation.
  EXPECT_EQ(count(db(), QStringLiteral("profiles")), 1);
  EXPECT_EQ(count(db(), QStringLiteral("app_settings")), 0);
  EXPECT_EQ(count(db(), QStringLiteral("users")), 0);
  EXPECT_EQ(count(db(), QStringLiteral("product_definitions")), 0);
}

// Deletes A while B holds the same kinds of rows. Every check therefore has two sides: A's rows
// must be gone, and B's must still be there.
TEST_F(ProfileSyncServiceDb, DeleteRemovesEveryRowLeavesTombstoneAndPurgesOnlyItsQueue) {
  ProfileSyncService service(db());
  const QString a = service.create_local_profile(QStringLiteral("A")).value("id").toString();
  const QString b = service.create_local_profile(QStringLiteral("B")).value("id").toString();

  // Rows whose foreign keys restrict deletion: accounts with transactions, service jobs, staff
  // with permissions and scopes, a pull cursor; the same for B, which must stay.
  for (const QString& pid : {a, b}) {
    // Parents go in before their children, since the foreign keys need the account, the service
    // definition and the user to exist first. The deletion faces the same dependencies in reverse.
    const QString account = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'Kasa', 'Cash')"),
                           {account, pid});
    db().execute_non_query(QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_type) "
                                          "VALUES (%s, %s, %s, 'Income')"),
                           {core::new_uuid(), pid, account});
    const QString def = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO service_definitions (id, profile_id, name) VALUES (%s, %s, 'Tamir')"),
                           {def, pid});
    db().execute_non_query(QStringLiteral("INSERT INTO service_jobs (id, profile_id, service_def_id) VALUES (%s, %s, %s)"),
                           {core::new_uuid(), pid, def});
    const QString staff = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO users (id, profile_id, username, role) VALUES (%s, %s, 'ali', 'employee')"),
                           {staff, pid});
    // These two inserts are keyed by user_id and name no profile_id, so a search by profile does
    // not lead to them. They belong to the profile only through its staff member.
    db().execute_non_query(QStringLiteral("INSERT INTO user_permissions (user_id, permission_code) VALUES (%s, 'perm_x')"), {staff});
    db().execute_non_query(QStringLiteral("INSERT INTO user_access_scopes (user_id, scope_type, target_id) VALUES (%s, 'depot', 'd1')"),
                           {staff});
    db().execute_non_query(QStringLiteral("INSERT INTO sync_profile_state (profile_id, last_pulled_event_id) VALUES (%s, 7)"), {pid});
    queue_event(db(), pid, QStringLiteral("persons"));
    queue_event(db(), pid, QStringLiteral("stock_items"));
  }
  // Makes sure that leftovers() does see the seeded rows; without this, the empty list expected
  // after the deletion would prove nothing.
  ASSERT_FALSE(leftovers(db(), a).isEmpty());

  // Taken before the deletion, as the lower bound for the tombstone's deleted_at.
  const QString before = core::_utc_sql_now();
  // Id and name are padded with blanks; the result and the tombstone must carry them trimmed.
  const QVariantMap result = service.delete_local_profile(QStringLiteral(" ") + a + QStringLiteral(" "),
                                                          QStringLiteral(" A "), QStringLiteral("test"));
  EXPECT_EQ(result.value("profile_id").toString(), a);

  EXPECT_EQ(leftovers(db(), a), QStringList());
  // Counted over the whole table because there is no profile_id to filter by. Two staff members
  // were seeded with one permission and one scope each, so a total of 1 means that A's went and
  // B's stayed.
  EXPECT_EQ(count(db(), QStringLiteral("user_permissions")), 1);  // B's
  EXPECT_EQ(count(db(), QStringLiteral("user_access_scopes")), 1);
  // Queue rows are matched by the profile_id inside their JSON payload. JSON_UNQUOTE turns the
  // extracted JSON string into plain text that can be compared with the bound id.
  EXPECT_EQ(count(db(), QStringLiteral("local_sync_queue WHERE JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.profile_id')) = %s"), {a}), 0);
  EXPECT_EQ(count(db(), QStringLiteral("local_sync_queue WHERE JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.profile_id')) = %s"), {b}), 2);
  EXPECT_EQ(count(db(), QStringLiteral("sync_profile_state WHERE profile_id = %s"), {b}), 1);
  EXPECT_GT(count(db(), QStringLiteral("financial_transactions WHERE profile_id = %s"), {b}), 0);

  const auto tomb = db().fetch_one(QStringLiteral("SELECT * FROM deleted_profiles WHERE profile_id = %s"), {a});
  ASSERT_TRUE(tomb);
  EXPECT_EQ(tomb->value("profile_name").toString(), QStringLiteral("A"));
  // No transaction id was passed to this deletion, so the service has to generate one.
  EXPECT_EQ(tomb->value("transaction_uuid").toString().size(), 36);
  EXPECT_EQ(tomb->value("device_id").toString(), service._get_or_create_device_id());
  EXPECT_FALSE(tomb->value("device_id").toString().isEmpty());
  // Both texts run from year to second in fixed width, so comparing them as strings orders them by
  // time. The bound is cut to 16 characters, down to the minute: a start at 10:20:59 becomes
  // 10:20, and a deletion in that same second still passes.
  EXPECT_GE(tomb->value("deleted_at").toDateTime().toString("yyyy-MM-dd HH:mm:ss"), before.left(16));

  EXPECT_FALSE(service.has_local_profile(a));
  EXPECT_TRUE(service.has_local_tombstone(a));
  EXPECT_FALSE(service.is_local_profile_initialized(a));
  EXPECT_TRUE(service.has_local_profile(b));

  // A second deletion refreshes the tombstone with the new transaction.
  service.delete_local_profile(a, QStringLiteral("A2"), QString(), true, QStringLiteral("11111111-1111-4111-8111-111111111111"));
  // The profile row was already gone when the second call ran, so deleting an absent profile
  // succeeds and rewrites its tombstone. The explicit transaction id must be stored unchanged, and
  // the row count below must stay at 1.
  const auto again = db().fetch_one(QStringLiteral("SELECT * FROM deleted_profiles WHERE profile_id = %s"), {a});
  EXPECT_EQ(again->value("transaction_uuid").toString(), QStringLiteral("11111111-1111-4111-8111-111111111111"));
  EXPECT_EQ(again->value("profile_name").toString(), QStringLiteral("A2"));
  EXPECT_EQ(count(db(), QStringLiteral("deleted_profiles")), 1);
}

// Provokes an error in the middle of a deletion and then checks that the profile, its settings and
// its queued event are all still there and no tombstone was written.
TEST_F(ProfileSyncServiceDb, AFailingDeletionLeavesEverythingInPlace) {
  ProfileSyncService service(db());
  const QString a = service.create_local_profile(QStringLiteral("A")).value("id").toString();
  queue_event(db(), a, QStringLiteral("persons"));
  // A table whose name the deletion must refuse to put into SQL.
  db().execute_non_query(QStringLiteral("CREATE TABLE `bad-name` (profile_id CHAR(36))"));
  try {
    service.delete_local_profile(a, QStringLiteral("A"));
    ADD_FAILURE() << "deleted";
  } catch (const core::RidodaError& error) {
    EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Unexpected table name during profile delete: bad-name"));
  }
  db().execute_non_query(QStringLiteral("DROP TABLE `bad-name`"));
  EXPECT_TRUE(service.has_local_profile(a));
  EXPECT_FALSE(service.has_local_tombstone(a));
  // The queued event has to survive as well. Losing it while the profile stays would mean a local
  // change that is never sent.
  EXPECT_EQ(count(db(), QStringLiteral("local_sync_queue")), 1);
  EXPECT_EQ(count(db(), QStringLiteral("app_settings WHERE profile_id = %s"), {a}), 4);
  EXPECT_THROW(service.delete_local_profile(QStringLiteral("  ")), core::ValidationError);
}

// Covers both outcomes of a deletion ordered from remote: a profile that no longer counts as
// present is only tombstoned, while a live one is deleted in full.
TEST_F(ProfileSyncServiceDb, RemoteDeletionOfAnAbsentProfileOnlyTombstones) {
  ProfileSyncService service(db());
  const QString gone = core::new_uuid();
  // With is_deleted set to 1 the row exists but does not count as a local profile, which leads to
  // the already_deleted outcome.
  db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name, is_active, is_deleted) VALUES (%s, 'Eski', 0, 1)"), {gone});
  db().execute_non_query(QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) "
                                        "VALUES (%s, 'language', 'TR', 'str')"),
                         {gone});
  queue_event(db(), gone, QStringLiteral("persons"));
  const QVariantMap result = service.apply_remote_profile_deletion(gone, QStringLiteral(" Eski "));
  EXPECT_TRUE(result.value("already_deleted").toBool());
  EXPECT_EQ(result.value("profile_name").toString(), QStringLiteral("Eski"));
  EXPECT_EQ(result.value("transaction_uuid").toString().size(), 36);
  // The soft-deleted row is left alone while its queued event is purged, so nothing more is sent
  // for a profile that is gone elsewhere.
  EXPECT_EQ(count(db(), QStringLiteral("profiles WHERE id = %s"), {gone}), 1);
  EXPECT_EQ(count(db(), QStringLiteral("local_sync_queue")), 0);
  EXPECT_TRUE(service.has_local_tombstone(gone));
  EXPECT_FALSE(service.is_local_profile_initialized(gone));  // settings remain, the tombstone wins

  // A live profile takes the full path: the result has no already_deleted key, no rows remain, and
  // the tombstone keeps the transaction id that came with the remote deletion.
  const QString live = service.create_local_profile(QStringLiteral("Canlı")).value("id").toString();
  const QVariantMap deleted = service.apply_remote_profile_deletion(live, QString(), QStringLiteral("22222222-2222-4222-8222-222222222222"));
  EXPECT_FALSE(deleted.contains("already_deleted"));
  EXPECT_EQ(leftovers(db(), live), QStringList());
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT transaction_uuid FROM deleted_profiles WHERE profile_id = %s"), {live})
                ->value("transaction_uuid").toString(),
            QStringLiteral("22222222-2222-4222-8222-222222222222"));
  EXPECT_THROW(service.apply_remote_profile_deletion(QStringLiteral(" ")), core::ValidationError);
}

// Both values persist in the database, but by different rules: the device id keeps its first
// value, the cursor takes the latest one.
TEST_F(ProfileSyncServiceDb, DeviceIdIsCreatedOnceAndCursorIsReplaced) {
  ProfileSyncService service(db());
  const QString first = service._get_or_create_device_id();
  EXPECT_EQ(first.size(), 36);
  EXPECT_EQ(service._get_or_create_device_id(), first);
  EXPECT_EQ(count(db(), QStringLiteral("sync_state")), 1);

  const QString pid = service.create_local_profile(QStringLiteral("A")).value("id").toString();
  // Zero, a negative number and a null value are ignored without an error, so no cursor row
  // appears.
  for (const QVariant& none : {QVariant(0), QVariant(-3), QVariant()}) service._set_local_profile_cursor(pid, none);
  EXPECT_EQ(count(db(), QStringLiteral("sync_profile_state")), 0);
  service._set_local_profile_cursor(pid, 50);
  // The cursor moves from 50 back to 40, so the newest value wins and not the highest. Numeric
  // text and a padded id are accepted too.
  service._set_local_profile_cursor(QStringLiteral(" ") + pid, QStringLiteral("40"));
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT last_pulled_event_id AS v FROM sync_profile_state WHERE profile_id = %s"), {pid})
                ->value("v").toLongLong(),
            40);
  EXPECT_THROW(service._set_local_profile_cursor(pid, QStringLiteral("x")), core::RidodaError);
}

// Filling in defaults must not overwrite. The stored type 'text' differs from the default 'str',
// so a rewrite of either column would show.
TEST_F(ProfileSyncServiceDb, DefaultSettingsKeepWhatAProfileAlreadyHas) {
  ProfileSyncService service(db());
  const QString pid = core::new_uuid();
  db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, 'İthal')"), {pid});
  db().execute_non_query(QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) "
                                        "VALUES (%s, 'language', 'EN', 'text')"),
                         {pid});
  // The method works on the caller's cursor, so its inserts commit or roll back together with
  // whatever else the caller does in that transaction.
  db().transaction_scope([&](core::Cursor& cursor) { service._ensure_default_local_profile_settings(pid, cursor); });
  const auto lang = db().fetch_one(
      QStringLiteral("SELECT setting_value, setting_type FROM app_settings WHERE profile_id = %s AND setting_key = 'language'"), {pid});
  EXPECT_EQ(lang->value("setting_value").toString(), QStringLiteral("EN"));
  EXPECT_EQ(lang->value("setting_type").toString(), QStringLiteral("text"));
  // The existing language row plus the three defaults that were missing.
  EXPECT_EQ(count(db(), QStringLiteral("app_settings WHERE profile_id = %s"), {pid}), 4);
}

// Checks the format and zone of the time text, then how the constructor turns a requested timeout
// into whole seconds.
TEST_F(ProfileSyncServiceDb, TimeTextAndRequestTimeout) {
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                  .match(core::_utc_sql_now())
                  .hasMatch());
  QDateTime parsed = QDateTime::fromString(core::_utc_sql_now(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // The text carries no zone, so it is parsed as local time. This relabels the same clock reading
  // as UTC; without it the difference below would include the machine's offset from UTC.
  parsed.setTimeZone(QTimeZone::utc());
  EXPECT_LE(std::abs(parsed.secsTo(QDateTime::currentDateTimeUtc())), 5);

  // Zero gives the default of 20. Other values lose their fraction and are raised to at least 5:
  // 30.7 becomes 30, while 2.9 and -7 both become 5.
  const std::pair<double, int> cases[] = {{20, 20}, {0, 20}, {2.9, 5}, {-7, 5}, {30.7, 30}, {8, 8}};
  for (const auto& [given, expected] : cases)
    EXPECT_EQ(ProfileSyncService(db(), nullptr, given).request_timeout_seconds, expected) << given;
  // NaN has no whole-number value, so the constructor throws instead of choosing a timeout.
  EXPECT_THROW(ProfileSyncService(db(), nullptr, std::nan("")), core::RidodaError);
}
