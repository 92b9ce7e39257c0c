/*
 * Tests the user side of the store: the default administrator, entry with and without a password,
 * the user lists and lookups, and the audit log. The constructor creates an administrator for a
 * profile that has none, so nearly each test starts with that row and its "ADD users" event. Entry
 * without a password depends on the whole profile and not on one row: its password, its active
 * staff, the number of administrators and the administrator's own hash. Tests therefore change one
 * of these at a time and ask again.
 */
#include "core/auth/auth_repository.h"
#include "core/auth/password_hash.h"
#include "core/errors.h"
#include "test_auth_fixture.h"

#include <gtest/gtest.h>

using namespace core::auth;
using authtest::AuthDb;
using authtest::Event;

namespace {

class AuthRepositoryDb : public AuthDb {};

// Counts inactive and deleted administrators too, so it shows rows that the repository's own lists
// leave out. COUNT(*) without grouping returns one row even when nothing matches, so the result
// can be dereferenced.
qint64 admin_count(core::BaseDBAdapter& db, const QString& pid) {
  return db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM users WHERE profile_id = %s AND role = 'admin'"), {pid})
      ->value("n")
      .toLongLong();
}

}  // namespace

TEST_F(AuthRepositoryDb, FreshProfileGetsAdminOnce) {
  AuthRepository first(db(), pid);
  // The second construction finds the administrator of the first and adds neither a row nor an
  // event.
  AuthRepository second(db(), pid);
  const core::Rows users = db().fetch_all(QStringLiteral("SELECT * FROM users WHERE profile_id = %s"), {pid});
  ASSERT_EQ(users.size(), 1);
  const core::Row& admin = users.front();
  EXPECT_EQ(admin.value("username").toString(), QStringLiteral("admin"));
  EXPECT_EQ(admin.value("full_name").toString(), QStringLiteral("Yönetici"));
  EXPECT_EQ(admin.value("password_hash").toString(), QString());
  // The hash is stored as '' and not as NULL. QString() equals both in a comparison, so the null
  // check is needed as well.
  EXPECT_FALSE(admin.value("password_hash").isNull());
  EXPECT_EQ(admin.value("role").toString(), QStringLiteral("admin"));
  EXPECT_EQ(admin.value("is_active").toLongLong(), 1);
  EXPECT_EQ(admin.value("is_deleted").toLongLong(), 0);

  const std::vector<Event> evs = events();
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].brief(), "ADD users");
  EXPECT_EQ(evs[0].record_id, admin.value("id").toString());
  EXPECT_EQ(evs[0].source(), "AuthRepository.ensure_default_admin");
  EXPECT_TRUE(evs[0].payload["before"].is_null());
  EXPECT_EQ(evs[0].payload["after"]["username"], "admin");
  EXPECT_EQ(evs[0].payload["profile_id"], pid.toStdString());
  EXPECT_EQ(evs[0].transaction_uuid.size(), 36);

  // With no password and no staff, that administrator enters without one.
  const auto boot = first.get_passwordless_bootstrap_user();
  ASSERT_TRUE(boot);
  // The returned row leaves out password_hash, and its columns come in this fixed order.
  EXPECT_EQ(boot->keys(), (QStringList{"id", "username", "full_name", "role"}));
  EXPECT_EQ(boot->value("id"), admin.value("id"));
  EXPECT_EQ(boot->value("full_name").toString(), QStringLiteral("Yönetici"));
  EXPECT_TRUE(first.can_passwordless_login(admin.value("id").toString()));
  // An empty password is accepted here although no hash is stored, because the profile meets the
  // rules for entry without a password.
  EXPECT_TRUE(first.verify_credentials(admin.value("id").toString(), QString()));
}

TEST_F(AuthRepositoryDb, InactiveAdminCountsDeletedOnesDoNot) {
  // Added before the repository is built, since the constructor decides whether an administrator
  // is needed. An inactive one is enough to stop it from adding another.
  add_user("patron", "Patron", "admin", QString(), 60, /*active=*/false);
  AuthRepository repo(db(), pid);
  EXPECT_EQ(admin_count(db(), pid), 1);
  EXPECT_TRUE(events().empty());

  db().execute_non_query(QStringLiteral("UPDATE users SET is_deleted = 1 WHERE profile_id = %s"), {pid});
  AuthRepository again(db(), pid);
  // Two rows: the deleted "patron" and the new default administrator. Only rows not marked as
  // deleted keep the constructor from creating one.
  EXPECT_EQ(admin_count(db(), pid), 2);
  const std::vector<Event> evs = events();
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].brief(), "ADD users");
  EXPECT_EQ(evs[0].payload["after"]["full_name"], "Yönetici");
}

TEST_F(AuthRepositoryDb, UnreachableDatabaseFailsConstruction) {
  // The schema is gone under the open pool: the first read of the construction fails.
  testsupport::drop_database(database_name());
  // The constructor lets the error out, so no repository exists without its start-up work done. A
  // failing audit entry, by contrast, is only logged.
  EXPECT_THROW(AuthRepository(db(), pid), core::DatabaseError);
}

TEST_F(AuthRepositoryDb, AuditRows) {
  AuthRepository repo(db(), pid);
  repo.log_audit("ali", "login", "users", "u1");
  repo.log_audit("ali", "delete", "persons", "p1", "ayrinti");
  // Sorted by action, "delete" comes before "login", so rows[0] is the second call and rows[1] the
  // first.
  const core::Rows rows = db().fetch_all(QStringLiteral("SELECT * FROM audit_logs ORDER BY action"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].value("action").toString(), QStringLiteral("login"));
  EXPECT_EQ(rows[1].value("details").toString(), QString());
  // Details that are not given are stored as '' while the address stays NULL; the two columns
  // differ in how they show a missing value.
  EXPECT_FALSE(rows[1].value("details").isNull());
  EXPECT_TRUE(rows[1].value("ip_address").isNull());
  EXPECT_TRUE(rows[1].value("created_at").toDateTime().isValid());
  EXPECT_EQ(rows[1].value("profile_id").toString(), pid);
  EXPECT_EQ(rows[0].value("details").toString(), QStringLiteral("ayrinti"));
  EXPECT_EQ(rows[0].value("id").toString().size(), 36);
  // Audit rows queue no change events (only the default administrator's).
  EXPECT_EQ(events().size(), 1u);
}

TEST_F(AuthRepositoryDb, AuditFailureIsLoggedNotRaised) {
  AuthRepository repo(db(), pid);
  // The profile goes away under the store: the foreign key then refuses the audit row.
  db().execute_non_query(QStringLiteral("DELETE FROM users WHERE profile_id = %s"), {pid});
  db().execute_non_query(QStringLiteral("DELETE FROM profiles WHERE id = %s"), {pid});
  managertest::LogCapture log;
  // The caller carries on as if the entry had been written. The failure shows only as one line in
  // the log, so an audit problem cannot stop the action it accompanies.
  EXPECT_NO_THROW(repo.log_audit("ali", "login", "users", "u1"));
  EXPECT_EQ(log.count_containing(QStringLiteral("Audit log yazilamadi: ")), 1);
  EXPECT_EQ(managertest::count(db(), "audit_logs"), 0);
}

TEST_F(AuthRepositoryDb, ActiveUsersOrderAndUniqueness) {
  AuthRepository repo(db(), pid);  // creates "admin" now: the newest row
  const QString ali_old = add_user("Ali", "Ali Eski", "admin", QString(), 120);
  const QString ali_new = add_user("ali ", "Ali Yeni", "admin", QString(), 90);
  const QString ali_emp = add_user("ali", "Ali Personel", "employee", QString(), 100);
  add_user("", "Adsiz 1", "employee", QString(), 80);
  add_user("", "Adsiz 2", "employee", QString(), 70);
  add_user("kapali", "Kapali", "employee", QString(), 60, /*active=*/false);
  add_user("silik", "Silik", "admin", QString(), 50, true, /*deleted=*/true);

  // Administrators come before employees, and within each role the oldest comes first: 120 and 90
  // minutes, then the one just created, then the employees at 100, 80 and 70. The inactive and the
  // deleted user are left out.
  QStringList names;
  for (const core::Row& r : repo._get_active_users()) names << r.value("full_name").toString();
  EXPECT_EQ(names, (QStringList{"Ali Eski", "Ali Yeni", "Yönetici", "Ali Personel", "Adsiz 1", "Adsiz 2"}));
  EXPECT_EQ(repo._get_active_users().front().keys(),
            (QStringList{"full_name", "id", "password_hash", "role", "username"}));

  // Names are compared trimmed and in lower case within a role, and the oldest row wins. "Ali" and
  // "ali " are one administrator, the employee "ali" stays because the role differs, and the two
  // empty names fall together, so six rows become four.
  names.clear();
  for (const core::Row& r : repo._get_unique_active_users(QString())) names << r.value("full_name").toString();
  EXPECT_EQ(names, (QStringList{"Ali Eski", "Yönetici", "Ali Personel", "Adsiz 1"}));
  (void)ali_old;
  (void)ali_new;
  (void)ali_emp;
}

TEST_F(AuthRepositoryDb, UniqueKeysUseFullLowerCasing) {
  AuthRepository repo(db(), pid);
  // Removes the default administrator so that only the three names below are compared.
  db().execute_non_query(QStringLiteral("DELETE FROM users WHERE profile_id = %s"), {pid});
  // Full lower-casing turns "İ" into "i" followed by U+0307, which equals the second name but not
  // the third. Mapping one character to one would give a plain "i" and pair the first name with
  // the third instead. The first row is the oldest, so it is the one kept.
  add_user(QStringLiteral("İLKER"), "Birinci", "employee", QString(), 20);
  add_user(QStringLiteral("i̇lker"), "İkinci", "employee", QString(), 10);  // i + U+0307
  add_user(QStringLiteral("ilker"), "Üçüncü", "employee", QString(), 5);
  QStringList names;
  for (const core::Row& r : repo._get_unique_active_users()) names << r.value("full_name").toString();
  EXPECT_EQ(names, (QStringList{"Birinci", "Üçüncü"}));
}

TEST_F(AuthRepositoryDb, PasswordlessRulesAndNormaliser) {
  AuthRepository repo(db(), pid);
  const QString admin = repo._get_active_users().front().value("id").toString();
  const QString staff = add_user("satis", "Satış", "employee", repo.hash_password("x"));
  // Gives the administrator a hash while the profile has no password: a leftover that the
  // normaliser may clear only when no active staff exists.
  db().execute_non_query(QStringLiteral("UPDATE users SET password_hash = %s WHERE id = %s"),
                         {repo.hash_password("eski"), admin});
  clear_events();

  // Administrator and active staff: no passwordless road, the hash stays.
  EXPECT_FALSE(repo.get_passwordless_bootstrap_user());
  EXPECT_FALSE(repo.can_passwordless_login(admin));
  // Clearing the hash here would take away the administrator's own password while others can still
  // log in, so the call must change nothing.
  repo._normalize_passwordless_admin_state();
  EXPECT_FALSE(hash_of(admin).isEmpty());
  EXPECT_TRUE(events().empty());

  // Staff switched off: the next run clears the leftover hash with one UPDATE event.
  db().execute_non_query(QStringLiteral("UPDATE users SET is_active = 0 WHERE id = %s"), {staff});
  EXPECT_FALSE(repo.get_passwordless_bootstrap_user());  // hash not cleared yet
  // The employee's row still exists but is inactive, and only active staff count. The
  // administrator is now alone, and the leftover hash is emptied.
  repo._normalize_passwordless_admin_state();
  EXPECT_EQ(hash_of(admin), QString());
  auto evs = events();
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].brief(), "UPDATE users");
  EXPECT_EQ(evs[0].source(), "AuthRepository._normalize_passwordless_admin_state");
  // The event shows both sides of the change, the old hash in "before" and the empty text in
  // "after".
  EXPECT_NE(evs[0].payload["before"]["password_hash"], "");
  EXPECT_EQ(evs[0].payload["after"]["password_hash"], "");
  EXPECT_TRUE(repo.get_passwordless_bootstrap_user());
  EXPECT_TRUE(repo.can_passwordless_login(admin));

  // A second run has nothing to clear.
  repo._normalize_passwordless_admin_state();
  EXPECT_EQ(events().size(), 1u);

  // A profile password closes the road again.
  repo.set_profile_password("kilit");
  // The profile password is enough by itself to refuse entry, although the administrator is still
  // alone.
  EXPECT_FALSE(repo.get_passwordless_bootstrap_user());
  EXPECT_FALSE(repo.can_passwordless_login(admin));
}

TEST_F(AuthRepositoryDb, TwoDistinctAdminsHaveNoPasswordlessRoad) {
  AuthRepository repo(db(), pid);
  // This administrator has an empty hash and there is no staff, so the second distinct name is the
  // only thing that refuses entry. Even the empty password fails, because an empty hash alone
  // opens nothing.
  const QString second = add_user("mudur", "Müdür", "admin");
  EXPECT_FALSE(repo.get_passwordless_bootstrap_user());
  EXPECT_FALSE(repo.can_passwordless_login(second));
  EXPECT_FALSE(repo.verify_credentials(second, QString()));
}

TEST_F(AuthRepositoryDb, BootstrapNamesFallBack) {
  AuthRepository repo(db(), pid);
  // The shown name falls back in steps: the full name, then the username, then the fixed
  // "Yönetici". Each step is taken when the one before is empty.
  db().execute_non_query(QStringLiteral("UPDATE users SET full_name = '', username = 'patron' WHERE profile_id = %s"),
                         {pid});
  EXPECT_EQ(repo.get_passwordless_bootstrap_user()->value("full_name").toString(), QStringLiteral("patron"));
  db().execute_non_query(QStringLiteral("UPDATE users SET username = '' WHERE profile_id = %s"), {pid});
  EXPECT_EQ(repo.get_passwordless_bootstrap_user()->value("full_name").toString(), QStringLiteral("Yönetici"));
}

TEST_F(AuthRepositoryDb, LegacyHashUpgradesOnRightPasswordOnly) {
  AuthRepository repo(db(), pid);
  repo.set_profile_password("kilit");  // so the empty password is no road in
  const QString md5 = md5_hex(QStringLiteral("gizli"));
  const QString user = add_user("ayse", "Ayşe", "employee", md5);
  clear_events();

  // A failed login must not touch the digest. The new hash is made from the typed password, so
  // rewriting here would store the wrong one.
  EXPECT_FALSE(repo.verify_credentials(user, QStringLiteral("yanlis")));
  EXPECT_EQ(hash_of(user), md5);
  EXPECT_TRUE(repo.verify_credentials(user, QStringLiteral("gizli")));
  const QString upgraded = hash_of(user);
  EXPECT_EQ(upgraded.size(), 97);
  EXPECT_TRUE(verify_pbkdf2_hash(QStringLiteral("gizli"), upgraded));
  // This login runs against the new form, which shows that the upgraded hash accepts the same
  // password.
  EXPECT_TRUE(repo.verify_credentials(user, QStringLiteral("gizli")));
  EXPECT_FALSE(repo.verify_credentials(user, QStringLiteral("gizli ")));
  // The rewrite stays on this device.
  EXPECT_TRUE(events().empty());

  // A digest in upper-case hex never matches.
  const QString upper = add_user("veli", "Veli", "employee", md5.toUpper());
  EXPECT_FALSE(repo.verify_credentials(upper, QStringLiteral("gizli")));
  EXPECT_EQ(hash_of(upper), md5.toUpper());
}

TEST_F(AuthRepositoryDb, CredentialsRefuseWhoMayNotEnter) {
  AuthRepository repo(db(), pid);
  repo.set_profile_password("kilit");
  // Several users share this one text. The salt is part of it, so it works in each row, and a
  // refused "pw" below is due to the state of the row and not to the hash.
  const QString h = repo.hash_password("pw");
  const QString inactive = add_user("a", "A", "employee", h, 60, false);
  const QString deleted = add_user("b", "B", "employee", h, 60, true, true);
  const QString other_profile_id = core::new_uuid();
  managertest::add_profile(db(), other_profile_id, QStringLiteral("Diğer"));
  const QString foreign = add_user("c", "C", "employee", h, 60, true, false, other_profile_id);
  const QString good = add_user("d", "D", "employee", h);
  // An empty hash is not a hash of the empty password. This user is refused with any password,
  // while the next one stored a real hash of the empty text and may enter with it.
  const QString no_hash = add_user("e", "E", "employee", QString());
  const QString hash_of_empty = add_user("f", "F", "employee", repo.hash_password(QString()));
  // Without a "$" and shorter than a digest, this is neither form. It must not be compared as
  // plain text, so typing "abc" fails.
  const QString no_dollar = add_user("g", "G", "employee", QStringLiteral("abc"));
  EXPECT_FALSE(repo.verify_credentials(inactive, "pw"));
  EXPECT_FALSE(repo.verify_credentials(deleted, "pw"));
  EXPECT_FALSE(repo.verify_credentials(foreign, "pw"));
  // An id that no row has is refused with a plain false, not with an exception.
  EXPECT_FALSE(repo.verify_credentials(core::new_uuid(), "pw"));
  EXPECT_TRUE(repo.verify_credentials(good, "pw"));
  EXPECT_FALSE(repo.verify_credentials(good, QString()));
  EXPECT_FALSE(repo.verify_credentials(no_hash, QString()));
  EXPECT_FALSE(repo.verify_credentials(no_hash, "pw"));
  EXPECT_TRUE(repo.verify_credentials(hash_of_empty, QString()));
  EXPECT_FALSE(repo.verify_credentials(no_dollar, "abc"));
}

TEST_F(AuthRepositoryDb, UserLookups) {
  AuthRepository repo(db(), pid);
  const QString inactive = add_user("zeki", "Zeki", "employee", QString(), 60, false);
  const QString deleted = add_user("silik", "Silik", "employee", QString(), 60, true, true);
  const QString other = core::new_uuid();
  managertest::add_profile(db(), other, QStringLiteral("Diğer"));
  const QString foreign = add_user("yabanci", "Yabancı", "employee", QString(), 60, true, false, other);
  const QString active = add_user("bora", "Bora", "employee");

  // A lookup by id still finds an inactive user, so a found row does not mean that the user may
  // log in. Deleted users and those of another profile are not found.
  EXPECT_TRUE(repo.get_user_by_id(inactive));
  EXPECT_FALSE(repo.get_user_by_id(deleted));
  EXPECT_FALSE(repo.get_user_by_id(foreign));
  EXPECT_EQ(repo.get_user_by_username("bora")->value("id").toString(), active);
  EXPECT_FALSE(repo.get_user_by_username("yabanci"));
  EXPECT_FALSE(repo.get_user_by_username("silik"));

  QStringList names;
  for (const core::Row& r : repo.get_all_users()) names << r.value("full_name").toString();
  // Inactive users are hidden unless the argument is false, while deleted and foreign ones stay
  // out in both cases. The list is ordered by name and not by role, so the employee comes before
  // the administrator.
  EXPECT_EQ(names, (QStringList{"Bora", "Yönetici"}));
  names.clear();
  for (const core::Row& r : repo.get_all_users(false)) names << r.value("full_name").toString();
  EXPECT_EQ(names, (QStringList{"Bora", "Yönetici", "Zeki"}));
  // A user without stored scopes or permissions gives empty results, not an error.
  EXPECT_TRUE(repo.get_access_scopes(active, "depot").isEmpty());
  EXPECT_TRUE(repo.get_user_permissions(active).isEmpty());
}
