/*
 * Exercises user creation, update, deletion and access publication of AuthRepository, comparing
 * the rows stored in users, user_permissions and user_access_scopes with the sync events queued
 * for them. The fixture gives each test a repository with a profile password and an emptied event
 * list, so exact event sequences can be compared. Tests that make a second call clear the events
 * in between. The last two tests use AuthDb directly and build their own repositories, because
 * constructing one can itself publish rows that already exist.
 */
#include "core/auth/auth_repository.h"
#include "core/errors.h"
#include "test_auth_fixture.h"

#include <gtest/gtest.h>

using namespace core::auth;
using authtest::AuthDb;
using authtest::Event;

namespace {

class AuthUsersDb : public AuthDb {
 protected:
  void SetUp() override {
    AuthDb::SetUp();
    repo = std::make_unique<AuthRepository>(db(), pid);
    // create_staff refuses to work without a profile password, so it is set here for the tests
    // that follow.
    repo->set_profile_password("kilit");
    // Drops whatever construction and the password change queued; otherwise the exact event lists
    // expected by the tests would start with setup events.
    clear_events();
  }
  // Builds a complete input map for create_staff and create_user. It calls repo for the hash, so
  // SetUp must have run. With no arguments both lists are empty, and a creation then writes no
  // access rows.
  QVariantMap staff(const QVariantList& perms = {}, const QVariantList& depots = {}) {
    return QVariantMap{{"username", "ayse"},
                       {"name", "Ayşe"},
                       {"password_hash", repo->hash_password("pw")},
                       {"permissions", perms},
                       {"allowed_depots", depots}};
  }
  // Reads the table directly instead of asking the repository, so a fault in its getters cannot
  // hide a wrong row. Sorting in SQL makes the result independent of insertion order, and repeated
  // rows stay visible.
  QStringList permission_rows(const QString& user) {
    QStringList out;
    for (const core::Row& r : db().fetch_all(
             QStringLiteral("SELECT permission_code FROM user_permissions WHERE user_id = %s ORDER BY permission_code"),
             {user}))
      out << r.value("permission_code").toString();
    return out;
  }
  // Gives each scope row as type and target joined by a colon, for example "depot:d1". Repeated
  // rows appear repeatedly, which SameTargetWithBlanksGivesTwoRows depends on.
  QStringList scope_rows(const QString& user) {
    QStringList out;
    for (const core::Row& r :
         db().fetch_all(QStringLiteral("SELECT scope_type, target_id FROM user_access_scopes WHERE user_id = %s "
                                       "ORDER BY scope_type, target_id"),
                        {user}))
      out << r.value("scope_type").toString() + ":" + r.value("target_id").toString();
    return out;
  }
  std::unique_ptr<AuthRepository> repo;
};

}  // namespace

TEST(AuthRecordIds, DerivedFromUserAndContent) {
  // The expected ids are written out as literals, so a change in how they are derived fails here
  // even if it is consistent within the code.
  EXPECT_EQ(AuthRepository::_permission_record_id("u1", "c1"), QStringLiteral("1b8cf32f-b333-3ca5-e33e-4757084d9f7d"));
  // Upper-case input gives the same id as the lower-case input above: letter case does not take
  // part in the derivation.
  EXPECT_EQ(AuthRepository::_permission_record_id("U1", "C1"), QStringLiteral("1b8cf32f-b333-3ca5-e33e-4757084d9f7d"));
  EXPECT_EQ(AuthRepository::_scope_record_id("u1", "depot", "d1"),
            QStringLiteral("71432ce9-ba78-d803-90dc-49751878904c"));
}

TEST_F(AuthUsersDb, CreateStaffNeedsProfilePassword) {
  // Undoes the password from SetUp. Events are cleared afterwards so that the empty list checked
  // at the end speaks for create_staff alone.
  repo->clear_profile_password();
  clear_events();
  // Compared with the count before the call rather than with zero, since the table need not be
  // empty once a repository exists.
  const qint64 users_before = managertest::count(db(), "users");
  try {
    repo->create_staff(staff());
    FAIL() << "no error";
  } catch (const ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QStringLiteral("Cannot create staff without profile password"));
  }
  EXPECT_EQ(managertest::count(db(), "users"), users_before);
  EXPECT_TRUE(events().empty());
}

TEST_F(AuthUsersDb, CreateStaffForcesEmployeeAndLeavesCallerMap) {
  QVariantMap data = staff();
  // Asks for admin on purpose. The stored user must still be an employee, while the caller's map
  // keeps "admin", so the override may not be written back into the argument.
  data.insert("role", "admin");
  const QString id = repo->create_staff(data);
  EXPECT_EQ(data.value("role").toString(), QStringLiteral("admin"));
  EXPECT_EQ(repo->get_user_by_id(id)->value("role").toString(), QStringLiteral("employee"));
}

TEST_F(AuthUsersDb, CreateUserRoles) {
  // Just the exact text "admin" gives an admin. "Admin" and the unknown "patron" fall back to
  // employee, as does a missing role, so the comparison is case-sensitive and a bad role never
  // fails the creation.
  struct Case {
    QVariant role;
    const char* stored;
  } cases[] = {{QVariant(), "employee"}, {"Admin", "employee"}, {"admin", "admin"}, {"employee", "employee"},
               {"patron", "employee"}};
  for (const Case& c : cases) {
    QVariantMap data = staff();
    // An invalid QVariant in the table stands for an absent key, so the key is left out instead of
    // being inserted with a null value.
    if (c.role.isValid()) data.insert("role", c.role);
    const QString id = repo->create_user(data);
    EXPECT_EQ(repo->get_user_by_id(id)->value("role").toString(), QString::fromLatin1(c.stored));
  }
  // Nothing keeps user names apart: the same name five times.
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM users WHERE username = 'ayse'"))
                ->value("n")
                .toLongLong(),
            5);
}

TEST_F(AuthUsersDb, CreateEventSequence) {
  // The permissions are deliberately not in alphabetical order: events follow the order of the
  // input, reports before agenda. One user, two permissions and one depot make four events.
  const QString id = repo->create_staff(staff({"perm_reports", "perm_agenda"}, {"d1"}));
  const std::vector<Event> evs = events();
  // A hard assertion, because the indexes below would run past the end of a shorter list.
  ASSERT_EQ(evs.size(), 4u);
  EXPECT_EQ(evs[0].brief(), "ADD users");
  EXPECT_EQ(evs[1].brief(), "ADD user_permissions");
  EXPECT_EQ(evs[2].brief(), "ADD user_permissions");
  EXPECT_EQ(evs[3].brief(), "ADD user_access_scopes");
  for (const Event& e : evs) {
    // All rows of one creation share a transaction id. The source reads "create_user" although the
    // call was create_staff.
    EXPECT_EQ(e.transaction_uuid, evs[0].transaction_uuid);
    EXPECT_EQ(e.source(), "create_user");
    EXPECT_EQ(e.payload["profile_id"], pid.toStdString());
    EXPECT_TRUE(e.payload["before"].is_null());
  }
  EXPECT_EQ(evs[0].record_id, id);
  EXPECT_EQ(evs[0].payload["after"]["full_name"], "Ayşe");
  EXPECT_EQ(evs[0].payload["after"]["is_active"], 1);
  // Comparing the dumped text checks the order of the keys and the absence of extra ones, not just
  // the values.
  EXPECT_EQ(evs[1].payload["after"].dump(), R"({"user_id":")" + id.toStdString() + R"(","permission_code":"perm_reports"})");
  EXPECT_EQ(evs[1].record_id, AuthRepository::_permission_record_id(id, "perm_reports"));
  EXPECT_EQ(evs[2].payload["after"]["permission_code"], "perm_agenda");
  EXPECT_EQ(evs[3].payload["after"].dump(),
            R"({"user_id":")" + id.toStdString() + R"(","scope_type":"depot","target_id":"d1"})");
  EXPECT_EQ(evs[3].record_id, AuthRepository::_scope_record_id(id, "depot", "d1"));
}

TEST_F(AuthUsersDb, PermissionsAndScopesRoundTrip) {
  // Exact repeats, empty strings and nulls are dropped and blanks around a value are trimmed: the
  // five permissions come down to "a" and "b", the four depots to "d1" and "d2".
  QVariantMap data = staff({"a", "a", "", QVariant(), " b "}, {"d1", "d1", " d2", ""});
  data.insert("allowed_cash_accounts", QStringList{"c1", "c2"});
  // A null list is accepted and means no scopes of that type, the same as an empty one.
  data.insert("allowed_card_accounts", QVariant());
  const QString id = repo->create_staff(data);
  EXPECT_EQ(permission_rows(id), (QStringList{"a", "b"}));
  EXPECT_EQ(scope_rows(id), (QStringList{"cash_account:c1", "cash_account:c2", "depot:d1", "depot:d2"}));
  EXPECT_EQ(repo->get_access_scopes(id, "cash_account"), (QStringList{"c1", "c2"}));
  EXPECT_TRUE(repo->get_access_scopes(id, "card_account").isEmpty());
  QStringList perms = repo->get_user_permissions(id);
  // Sorted here so that the test does not depend on the order in which the getter returns the
  // codes.
  perms.sort();
  EXPECT_EQ(perms, (QStringList{"a", "b"}));
  // One user, two permissions and four scopes: values that were dropped from the input leave no
  // event either.
  EXPECT_EQ(briefs(), (std::vector<std::string>{"ADD users", "ADD user_permissions", "ADD user_permissions",
                                                "ADD user_access_scopes", "ADD user_access_scopes",
                                                "ADD user_access_scopes", "ADD user_access_scopes"}));
}

TEST_F(AuthUsersDb, SameTargetWithBlanksGivesTwoRows) {
  // Repeats are recognised before trimming. "d1" and " d1" differ at that point, so both survive
  // and are then stored as the same target.
  const QString id = repo->create_staff(staff({}, {"d1", " d1"}));
  EXPECT_EQ(scope_rows(id), (QStringList{"depot:d1", "depot:d1"}));
  const auto evs = events();
  ASSERT_EQ(evs.size(), 3u);
  // The record id comes from user and content, so the two equal rows also share one id.
  EXPECT_EQ(evs[1].record_id, evs[2].record_id);
}

TEST_F(AuthUsersDb, DuplicatePermissionRollsBackWholeCreation) {
  const qint64 users_before = managertest::count(db(), "users");
  managertest::LogCapture log;
  // "a" and " a" pass as different values and become equal once trimmed, as with the depots above.
  // For permissions the second insert fails with a database error instead of giving a second row.
  EXPECT_THROW(repo->create_staff(staff({"a", " a"})), core::DatabaseError);
  EXPECT_EQ(log.count_containing(QStringLiteral("Kullanici olusturma hatasi: ")), 1);
  EXPECT_EQ(managertest::count(db(), "users"), users_before);
  // The first "a" had no conflict of its own, yet it must be gone too: user, permissions and
  // events stand or fall together.
  EXPECT_EQ(managertest::count(db(), "user_permissions"), 0);
  EXPECT_TRUE(events().empty());
}

TEST_F(AuthUsersDb, MissingRequiredKeyFailsCreation) {
  QVariantMap data = staff();
  // The key is removed altogether, not left empty. The creation must then throw, log the failure
  // once and leave no event.
  data.remove("password_hash");
  managertest::LogCapture log;
  EXPECT_THROW(repo->create_staff(data), core::RidodaError);
  EXPECT_EQ(log.count_containing(QStringLiteral("Kullanici olusturma hatasi: ")), 1);
  EXPECT_TRUE(events().empty());
}

TEST_F(AuthUsersDb, UpdateUnknownUser) {
  managertest::LogCapture log;
  try {
    // The field to change is valid, so the unknown id is the sole reason for the failure. The
    // error is both logged and passed on to the caller.
    repo->update_user(core::new_uuid(), QVariantMap{{"name", "X"}});
    FAIL() << "no error";
  } catch (const ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QStringLiteral("Kullanici bulunamadi"));
  }
  EXPECT_EQ(log.count_containing(QStringLiteral("Kullanici guncelleme hatasi: Kullanici bulunamadi")), 1);
  EXPECT_TRUE(events().empty());
}

TEST_F(AuthUsersDb, UpdateReplacesListsAsWhole) {
  const QString id = repo->create_staff(staff({"a", "b"}, {"d1"}));
  const QString old_hash = hash_of(id);
  clear_events();

  // Nothing changed: no users event, but DELETE then ADD for every permission and scope.
  repo->update_user(id, QVariantMap{{"name", "Ayşe"}, {"password_hash", ""}, {"permissions", QVariantList{"a", "b"}},
                                    {"allowed_depots", QVariantList{"d1"}}});
  EXPECT_EQ(briefs(), (std::vector<std::string>{"DELETE user_permissions", "DELETE user_permissions",
                                                "ADD user_permissions", "ADD user_permissions",
                                                "DELETE user_access_scopes", "ADD user_access_scopes"}));
  auto evs = events();
  // DELETE and ADD of the same permission carry the same record id, because the id depends on
  // content and not on a particular row. Positions 0 and 2 are both "a", since both passes run in
  // the same order.
  EXPECT_EQ(evs[0].record_id, evs[2].record_id);
  EXPECT_EQ(evs[4].record_id, evs[5].record_id);
  EXPECT_EQ(evs[4].payload["before"].dump(),
            R"({"user_id":")" + id.toStdString() + R"(","scope_type":"depot","target_id":"d1"})");
  EXPECT_TRUE(evs[4].payload["after"].is_null());
  for (const Event& e : evs) {
    EXPECT_EQ(e.source(), "update_user");
    EXPECT_EQ(e.transaction_uuid, evs[0].transaction_uuid);
  }
  EXPECT_EQ(hash_of(id), old_hash);  // an empty hash keeps the stored one
  clear_events();

  // Only a new name: every permission and scope goes.
  repo->update_user(id, QVariantMap{{"name", "Ayşe Yılmaz"}});
  // An absent list key counts as an empty list. A caller who wants to change just the name must
  // therefore send the full current permissions and scopes along, or the user loses them.
  EXPECT_EQ(briefs(), (std::vector<std::string>{"UPDATE users", "DELETE user_permissions", "DELETE user_permissions",
                                                "DELETE user_access_scopes"}));
  evs = events();
  EXPECT_EQ(evs[0].payload["before"]["full_name"], "Ayşe");
  EXPECT_EQ(evs[0].payload["after"]["full_name"], "Ayşe Yılmaz");
  EXPECT_TRUE(permission_rows(id).isEmpty());
  EXPECT_TRUE(scope_rows(id).isEmpty());
  clear_events();

  // A new hash is stored; user name and role are not touched.
  const QString new_hash = repo->hash_password("yeni");
  repo->update_user(id, QVariantMap{{"name", "Ayşe Yılmaz"}, {"password_hash", new_hash}, {"username", "x"},
                                    {"role", "admin"}});
  EXPECT_EQ(hash_of(id), new_hash);
  const auto row = repo->get_user_by_id(id);
  EXPECT_EQ(row->value("username").toString(), QStringLiteral("ayse"));
  EXPECT_EQ(row->value("role").toString(), QStringLiteral("employee"));
  // The previous update already emptied both lists, so leaving them out again has nothing to
  // delete, and the ignored user name and role add no event.
  EXPECT_EQ(briefs(), (std::vector<std::string>{"UPDATE users"}));
}

TEST_F(AuthUsersDb, StoredRowsWithEmptyContentGoWithoutEvents) {
  const QString id = repo->create_staff(staff({"a"}));
  // Inserted by SQL because creation drops blank values, so such rows could not be produced
  // through the repository.
  db().execute_non_query(QStringLiteral("INSERT INTO user_permissions (user_id, permission_code) VALUES (%s, ' ')"), {id});
  db().execute_non_query(
      QStringLiteral("INSERT INTO user_access_scopes (user_id, scope_type, target_id) VALUES (%s, 'depot', '')"), {id});
  clear_events();
  repo->delete_user(id);
  // There is one DELETE event, for "a". The blank permission and the empty depot target are
  // removed from their tables without being announced.
  EXPECT_EQ(briefs(), (std::vector<std::string>{"UPDATE users", "DELETE user_permissions"}));
  EXPECT_EQ(managertest::count(db(), "user_permissions"), 0);
  EXPECT_EQ(managertest::count(db(), "user_access_scopes"), 0);
}

TEST_F(AuthUsersDb, DeleteUserSequence) {
  const QString id = repo->create_staff(staff({"a"}, {"d1", "d2"}));
  clear_events();
  repo->delete_user(id);
  // The user is marked with an UPDATE, while the access rows are really deleted, permissions
  // before scopes.
  EXPECT_EQ(briefs(), (std::vector<std::string>{"UPDATE users", "DELETE user_permissions", "DELETE user_access_scopes",
                                                "DELETE user_access_scopes"}));
  auto evs = events();
  for (const Event& e : evs) EXPECT_EQ(e.source(), "delete_user");
  EXPECT_EQ(evs[0].payload["after"]["is_deleted"], 1);
  EXPECT_EQ(evs[0].payload["after"]["is_active"], 0);
  const auto row = db().fetch_one(QStringLiteral("SELECT is_deleted, is_active FROM users WHERE id = %s"), {id});
  ASSERT_TRUE(row);  // the row stays, marked
  // A marked user is invisible to get_user_by_id, which is why the row above is read by SQL.
  EXPECT_FALSE(repo->get_user_by_id(id));
  clear_events();

  // Already deleted: one UPDATE whose two rows are equal.
  repo->delete_user(id);
  evs = events();
  // The access rows went with the first call, so a repeated delete has just the user row to
  // report.
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].payload["before"], evs[0].payload["after"]);
  clear_events();

  // Unknown: quietly nothing.
  managertest::LogCapture log;
  // Unlike update_user, which throws and logs for an unknown id, delete_user returns without
  // either.
  EXPECT_NO_THROW(repo->delete_user(core::new_uuid()));
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(log.count_containing(QStringLiteral("Kullanici silme hatasi")), 0);
}

TEST_F(AuthUsersDb, AccessRowsPublishedOncePerRun) {
  const QString kept = repo->create_staff(staff({"b", "a"}, {"d1"}));
  const QString gone = repo->create_staff(staff({"c"}));
  repo->delete_user(gone);
  // Added after the deletion, which would have removed it. The row belongs to a deleted user and
  // must not be published.
  db().execute_non_query(QStringLiteral("INSERT INTO user_permissions (user_id, permission_code) VALUES (%s, 'z')"),
                         {gone});
  // Another profile: its rows are its own store's business.
  const QString other = core::new_uuid();
  managertest::add_profile(db(), other, QStringLiteral("Şube"));
  const QString foreign = add_user("x", "X", "employee", QString(), 60, true, false, other);
  db().execute_non_query(QStringLiteral("INSERT INTO user_permissions (user_id, permission_code) VALUES (%s, 'q')"),
                         {foreign});
  clear_events();

  // The fixture's store already published this profile (before these rows existed); a new
  // profile id is needed to see a first publication, so the rows move to a fresh profile.
  const QString fresh = core::new_uuid();
  managertest::add_profile(db(), fresh, QStringLiteral("Yeni"));
  // Moves the users of pid, deleted one included, to the fresh profile. The access rows carry user
  // ids and follow without a change.
  db().execute_non_query(QStringLiteral("UPDATE users SET profile_id = %s WHERE profile_id = %s"), {fresh, pid});
  AuthRepository first(db(), fresh);
  std::vector<Event> evs;
  for (const Event& e : events())
    if (e.source() == "AuthRepository._publish_existing_user_access_state_once") evs.push_back(e);
  // "a", "b" and the depot "d1" of the kept user make three. "z" of the deleted user and "q" of
  // the other profile are left out.
  ASSERT_EQ(evs.size(), 3u);
  EXPECT_EQ(evs[0].brief(), "ADD user_permissions");
  // The user was created with "b" before "a", but publication goes in sorted order.
  EXPECT_EQ(evs[0].payload["after"]["permission_code"], "a");
  EXPECT_EQ(evs[1].payload["after"]["permission_code"], "b");
  EXPECT_EQ(evs[2].brief(), "ADD user_access_scopes");
  EXPECT_EQ(evs[0].record_id, AuthRepository::_permission_record_id(kept, "a"));
  // Each published row has a transaction of its own, unlike a creation, where all rows share one.
  EXPECT_NE(evs[0].transaction_uuid, evs[1].transaction_uuid);
  EXPECT_TRUE(evs[0].payload["before"].is_null());
  EXPECT_TRUE(_USER_ACCESS_SYNC_PUBLISHED().contains(fresh));

  clear_events();
  // The fresh profile is now in the published set, so another repository for it in the same
  // process must not announce the rows again.
  AuthRepository second(db(), fresh);
  for (const Event& e : events()) EXPECT_NE(e.source(), "AuthRepository._publish_existing_user_access_state_once");
}

TEST_F(AuthDb, PublicationsThatFailAreRetried) {
  // A profile whose rows were written before any store of this run saw it.
  add_user("admin", "Yönetici", "admin", "x");
  const QString staff = add_user("ayse", "Ayşe", "employee", "y");
  db().execute_non_query(QStringLiteral("INSERT INTO user_permissions (user_id, permission_code) VALUES (%s, 'a')"),
                         {staff});
  // These two values return in the key checked below: enabled "1" and hash "x" give pid + ":1:x".
  store_setting("password_enabled", "1", "bool");
  store_setting("password_hash", "x");

  // The outbox is away: both publications fail, silently, and record nothing.
  db().execute_non_query(QStringLiteral("RENAME TABLE local_sync_queue TO local_sync_queue_off"));
  // Construction must survive the failed publications. Neither set may record the profile, as a
  // recorded entry would keep the next repository from trying again.
  EXPECT_NO_THROW(AuthRepository(db(), pid));
  EXPECT_FALSE(_USER_ACCESS_SYNC_PUBLISHED().contains(pid));
  EXPECT_FALSE(_PROFILE_PASSWORD_SYNC_PUBLISHED().contains(pid + ":1:x"));
  db().execute_non_query(QStringLiteral("RENAME TABLE local_sync_queue_off TO local_sync_queue"));

  AuthRepository again(db(), pid);
  std::vector<std::string> sources;
  for (const Event& e : events()) sources.push_back(e.source());
  // The retry publishes both kinds, two events for the password settings first and then one for
  // the single permission row.
  EXPECT_EQ(sources, (std::vector<std::string>{"AuthRepository._publish_current_profile_password_settings_once",
                                               "AuthRepository._publish_current_profile_password_settings_once",
                                               "AuthRepository._publish_existing_user_access_state_once"}));
  EXPECT_TRUE(_USER_ACCESS_SYNC_PUBLISHED().contains(pid));
  EXPECT_TRUE(_PROFILE_PASSWORD_SYNC_PUBLISHED().contains(pid + ":1:x"));
}

TEST_F(AuthDb, MirrorCountsOnlyChangedAdmins) {
  AuthRepository repo(db(), pid);
  add_user("mudur", "Müdür", "admin", "h");
  clear_events();
  EXPECT_EQ(repo._update_admin_users_password_hash("h"), 1);  // "admin" changed, "mudur" already had it
  EXPECT_EQ(events().size(), 1u);
  // Every admin now holds "h", so the second call returns 0 and the event count stays at 1.
  EXPECT_EQ(repo._update_admin_users_password_hash("h"), 0);
  EXPECT_EQ(events().size(), 1u);
}
