/*
 * Follows the profile password through its states: none, set, cleared, upgraded from an older
 * digest and published again. The state lives in two app_settings rows, password_enabled and
 * password_hash, and the hash is copied into the users rows of the profile's administrators.
 * Setting the password has to change all of these and queue their events together, or change
 * nothing. Building an AuthRepository does work of its own, such as creating the first
 * administrator, realigning hashes and publishing settings, so it matters whether rows are stored
 * before or after it.
 */
#include "core/auth/auth_repository.h"
#include "core/auth/password_hash.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "core/errors.h"
#include "test_auth_fixture.h"

#include <gtest/gtest.h>

using namespace core::auth;
using authtest::AuthDb;
using authtest::Event;

namespace {

class ProfilePasswordDb : public AuthDb {
 protected:
  // Building a repository can queue events from several of its steps. Filtering by the source in
  // the payload singles out one step and keeps the queue's order.
  std::vector<Event> from(const std::string& source) {
    std::vector<Event> out;
    for (const Event& e : events())
      if (e.source() == source) out.push_back(e);
    return out;
  }
};

}  // namespace

TEST_F(ProfilePasswordDb, NoRowsMeansNoPassword) {
  AuthRepository repo(db(), pid);
  EXPECT_EQ(repo.get_profile_password_state(), std::make_pair(false, QString()));
  EXPECT_FALSE(repo.has_admin_password());
  // With no password set, verification says yes to any text, the empty one included. Callers
  // cannot read a true result as proof that a password exists.
  EXPECT_TRUE(repo.verify_profile_password("herhangi"));
  EXPECT_TRUE(repo.verify_profile_password(QString()));
}

TEST_F(ProfilePasswordDb, StatesFromStoredForms) {
  AuthRepository repo(db(), pid);
  const QString h = repo.hash_password("kilit");
  // A switched-off password opens with anything, even while a hash is still stored. Switched on
  // without a hash is the closed case: no password is reported, yet nothing opens. A flag of
  // "null" reads as off, like "0".
  struct Case {
    const char* enabled;
    QString hash;
    bool has_password;
    bool opens_with_right;
    bool opens_with_wrong;
  } cases[] = {
      {"0", h, false, true, true},
      {"1", QString(), false, false, false},
      {"1", h, true, true, false},
      {"true", "\"" + h + "\"", true, true, false},  // the settings manager's JSON forms
      {" on ", "  " + h + " ", true, true, false},
      {"null", h, false, true, true},
  };
  for (const Case& c : cases) {
    // One repository serves all the cases while the rows change beneath it, so the state has to be
    // read from the database at each call and not kept from construction.
    store_setting("password_enabled", c.enabled, "bool");
    store_setting("password_hash", c.hash);
    SCOPED_TRACE(c.enabled);
    EXPECT_EQ(repo.has_admin_password(), c.has_password);
    EXPECT_EQ(repo.verify_profile_password("kilit"), c.opens_with_right);
    EXPECT_EQ(repo.verify_profile_password("yanlis"), c.opens_with_wrong);
  }
}

TEST_F(ProfilePasswordDb, SetWritesRowsAndMirrorsIntoAdminsInOneTransaction) {
  AuthRepository repo(db(), pid);
  // This must come before the other users are added. The constructor's administrator is the newest
  // row, and the older "mudur" would otherwise be first in the list.
  const QString admin1 = repo._get_active_users().front().value("id").toString();
  // "eski" is no valid hash. It is only a mark that shows whether a row was overwritten.
  const QString admin2 = add_user("mudur", "Müdür", "admin", "eski");
  const QString deleted_admin = add_user("silik", "Silik", "admin", "eski", 60, true, true);
  const QString employee = add_user("satis", "Satış", "employee", "eski");
  // Removes the event of the default administrator created by the constructor, so the count below
  // covers only the set.
  clear_events();

  repo.set_profile_password("kilit");
  const auto enabled = setting_row("password_enabled");
  const auto hash = setting_row("password_hash");
  ASSERT_TRUE(enabled && hash);
  EXPECT_EQ(enabled->value("setting_value").toString(), QStringLiteral("1"));
  EXPECT_EQ(enabled->value("setting_type").toString(), QStringLiteral("bool"));
  const QString stored = hash->value("setting_value").toString();
  EXPECT_EQ(hash->value("setting_type").toString(), QStringLiteral("str"));
  EXPECT_TRUE(verify_pbkdf2_hash("kilit", stored));
  // Equal text means an equal salt: the administrators receive a copy of the stored hash, not a
  // hash of their own made from the same password.
  EXPECT_EQ(hash_of(admin1), stored);
  EXPECT_EQ(hash_of(admin2), stored);
  EXPECT_EQ(hash_of(deleted_admin), QStringLiteral("eski"));
  EXPECT_EQ(hash_of(employee), QStringLiteral("eski"));

  const auto evs = events();
  // Two settings rows and two active administrators make four events. The deleted administrator
  // and the employee add none.
  ASSERT_EQ(evs.size(), 4u);
  EXPECT_EQ(evs[0].brief(), "ADD app_settings");
  EXPECT_EQ(evs[0].record_id, core::db::setting_record_id(pid, "password_enabled"));
  // The payload is an ordered_json, so dump() keeps the order of insertion and this comparison
  // also fixes the order of the keys.
  EXPECT_EQ(evs[0].payload["meta"].dump(),
            R"({"source":"AuthRepository._upsert_app_setting","setting_key":"password_enabled"})");
  EXPECT_EQ(evs[1].brief(), "ADD app_settings");
  EXPECT_EQ(evs[2].brief(), "UPDATE users");
  EXPECT_EQ(evs[3].brief(), "UPDATE users");
  EXPECT_EQ(evs[2].source(), "AuthRepository._update_admin_users_password_hash");
  // One transaction: one id for all its events.
  for (const Event& e : evs) EXPECT_EQ(e.transaction_uuid, evs[0].transaction_uuid);
  EXPECT_TRUE(repo.has_admin_password());
  EXPECT_TRUE(repo.verify_profile_password("kilit"));
  EXPECT_FALSE(repo.verify_profile_password("Kilit"));
  clear_events();

  // Set again: both rows exist now, so both events are updates.
  repo.set_profile_password("yeni");
  EXPECT_EQ(briefs(), (std::vector<std::string>{"UPDATE app_settings", "UPDATE app_settings", "UPDATE users",
                                                "UPDATE users"}));
}

TEST_F(ProfilePasswordDb, ProfileWithoutAdminsGetsOnlyTheRows) {
  AuthRepository repo(db(), pid);
  // Marks the administrator made by the constructor as deleted, which leaves nobody to copy the
  // hash to. That is not a failure: the two settings rows are still written.
  db().execute_non_query(QStringLiteral("UPDATE users SET is_deleted = 1 WHERE profile_id = %s"), {pid});
  clear_events();
  repo.set_profile_password("kilit");
  EXPECT_EQ(briefs(), (std::vector<std::string>{"ADD app_settings", "ADD app_settings"}));
}

TEST_F(ProfilePasswordDb, FailingMirrorFailsTheWholeSet) {
  AuthRepository repo(db(), pid);
  const QString admin = repo._get_active_users().front().value("id").toString();
  repo.set_profile_password("eski");
  const QString old_hash = setting_row("password_hash")->value("setting_value").toString();
  clear_events();
  // The trigger refuses each UPDATE of users but leaves app_settings alone. The settings are
  // written before the users, so the new values are already in place when the copy fails, and only
  // a rollback can bring the old ones back.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER block_admin_hash BEFORE UPDATE ON users FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'blocked'"));

  EXPECT_THROW(repo.set_profile_password("yeni"), core::DatabaseError);
  EXPECT_EQ(setting_row("password_hash")->value("setting_value").toString(), old_hash);
  EXPECT_EQ(hash_of(admin), old_hash);
  // The queue rows belong to the same transaction, so no event remains for a change that was
  // undone.
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(repo.verify_profile_password("eski"));
  EXPECT_FALSE(repo.verify_profile_password("yeni"));

  // The stand-alone mirror keeps its contract: 0 and nothing written.
  EXPECT_EQ(repo._update_admin_users_password_hash("x"), 0);
  EXPECT_TRUE(events().empty());
  db().execute_non_query(QStringLiteral("DROP TRIGGER block_admin_hash"));
}

TEST_F(ProfilePasswordDb, FirstPasswordOnFreshProfileIsAtomicToo) {
  AuthRepository repo(db(), pid);
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER block_admin_hash BEFORE UPDATE ON users FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'blocked'"));
  clear_events();
  EXPECT_THROW(repo.set_profile_password("ilk"), core::DatabaseError);
  // Here the rows did not exist before, so the rollback must remove them altogether. A row left
  // with the flag on and no matching administrator hash would be a half-set password.
  EXPECT_FALSE(setting_row("password_enabled"));
  EXPECT_FALSE(setting_row("password_hash"));
  EXPECT_FALSE(repo.has_admin_password());
  EXPECT_TRUE(events().empty());
  db().execute_non_query(QStringLiteral("DROP TRIGGER block_admin_hash"));
}

TEST_F(ProfilePasswordDb, ClearKeepsAdminHashesUnlessLoneAdmin) {
  AuthRepository repo(db(), pid);
  const QString admin = repo._get_active_users().front().value("id").toString();
  const QString staff = add_user("satis", "Satış", "employee", repo.hash_password("x"));
  repo.set_profile_password("kilit");
  const QString set_hash = hash_of(admin);
  clear_events();

  // Clearing keeps both rows and writes "0" and an empty hash into them, which is why the events
  // are updates and not deletions.
  repo.clear_profile_password();
  EXPECT_EQ(setting_row("password_enabled")->value("setting_value").toString(), QStringLiteral("0"));
  EXPECT_EQ(setting_row("password_hash")->value("setting_value").toString(), QString());
  EXPECT_EQ(hash_of(admin), set_hash);  // active staff: no normalisation
  EXPECT_EQ(briefs(), (std::vector<std::string>{"UPDATE app_settings", "UPDATE app_settings"}));
  EXPECT_TRUE(repo.verify_profile_password("anything"));

  // Without active staff the lone administrator's hash is cleared by the clearing.
  db().execute_non_query(QStringLiteral("UPDATE users SET is_active = 0 WHERE id = %s"), {staff});
  // Set again so that the clearing starts from a password that is switched on. With the employee
  // inactive, the same call now writes a third row, the administrator's.
  repo.set_profile_password("kilit");
  clear_events();
  repo.clear_profile_password();
  EXPECT_EQ(hash_of(admin), QString());
  EXPECT_EQ(briefs(), (std::vector<std::string>{"UPDATE app_settings", "UPDATE app_settings", "UPDATE users"}));
}

TEST_F(ProfilePasswordDb, LegacyProfileHashUpgrade) {
  AuthRepository repo(db(), pid);
  const QString admin = repo._get_active_users().front().value("id").toString();
  const QString md5 = md5_hex("kilit");
  store_setting("password_enabled", "1", "bool");
  store_setting("password_hash", md5);
  clear_events();

  // A wrong password must leave the old digest alone, since only the right one supplies the text
  // needed to make the new hash.
  EXPECT_FALSE(repo.verify_profile_password("yanlis"));
  EXPECT_TRUE(repo.verify_profile_password("kilit", QString(), /*auto_upgrade_md5=*/false));
  EXPECT_EQ(setting_row("password_hash")->value("setting_value").toString(), md5);
  EXPECT_TRUE(events().empty());
  // The digest itself is no password: typed in, it is treated like any other text and does not
  // match.
  EXPECT_FALSE(repo.verify_profile_password(md5_hex("kilit").toUpper()));

  // The upgrade writes the same rows as setting a password: both settings, then the
  // administrator's copy. These changes are queued as events, unlike the upgrade of a single
  // user's digest at login, which queues none.
  EXPECT_TRUE(repo.verify_profile_password("kilit"));
  const QString upgraded = setting_row("password_hash")->value("setting_value").toString();
  EXPECT_EQ(upgraded.size(), 97);
  EXPECT_EQ(hash_of(admin), upgraded);
  EXPECT_TRUE(repo.verify_profile_password("kilit"));
  EXPECT_EQ(briefs(), (std::vector<std::string>{"UPDATE app_settings", "UPDATE app_settings", "UPDATE users"}));
}

TEST_F(ProfilePasswordDb, ConstructionRealignsAdmins) {
  {
    AuthRepository repo(db(), pid);
    repo.set_profile_password("kilit");
  }
  // Added after the password was set, so this administrator missed the copy and only the next
  // construction can bring the row into line.
  const QString stray = add_user("mudur", "Müdür", "admin", "farkli");
  clear_events();
  AuthRepository again(db(), pid);
  const QString stored = setting_row("password_hash")->value("setting_value").toString();
  EXPECT_EQ(hash_of(stray), stored);
  const auto evs = from("AuthRepository._update_admin_users_password_hash");
  // One event for two administrators: a row that already holds the stored hash is left alone and
  // queues nothing.
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].record_id, stray);
}

TEST_F(ProfilePasswordDb, PasswordSettingsPublishedOncePerState) {
  // The rows must exist before the repository is built, because the publishing happens in the
  // constructor.
  store_setting("password_enabled", "0", "bool");
  store_setting("password_hash", "");
  const std::string source = "AuthRepository._publish_current_profile_password_settings_once";
  AuthRepository first(db(), pid);
  auto evs = from(source);
  ASSERT_EQ(evs.size(), 2u);
  EXPECT_EQ(evs[0].brief(), "UPDATE app_settings");
  // Nothing has changed in the row, so the event has no earlier state to show and carries the
  // current row as "after".
  EXPECT_TRUE(evs[0].payload["before"].is_null());
  EXPECT_EQ(evs[0].payload["after"].begin().key(), "profile_id");
  // Each row is published in a transaction of its own, whereas setting a password puts all its
  // events under one id.
  EXPECT_NE(evs[0].transaction_uuid, evs[1].transaction_uuid);
  // The record's key is the profile id, the flag and a last part that is empty here, where no hash
  // is stored. A changed state gives another key and so is not held back by this one.
  EXPECT_TRUE(_PROFILE_PASSWORD_SYNC_PUBLISHED().contains(pid + ":0:"));

  clear_events();
  AuthRepository second(db(), pid);
  EXPECT_TRUE(from(source).empty());

  // A new password is a new state: published again by the next store.
  second.set_profile_password("kilit");
  clear_events();
  AuthRepository third(db(), pid);
  EXPECT_EQ(from(source).size(), 2u);
  EXPECT_TRUE(from("AuthRepository._publish_existing_user_access_state_once").empty());
}

TEST_F(ProfilePasswordDb, ProfileWithoutSettingsRowsIsRetried) {
  AuthRepository first(db(), pid);
  EXPECT_TRUE(from("AuthRepository._publish_current_profile_password_settings_once").empty());
  // With no rows to publish the state is not recorded as done. Recording it would keep a later
  // construction from publishing rows that arrive in the meantime.
  EXPECT_FALSE(_PROFILE_PASSWORD_SYNC_PUBLISHED().contains(pid + ":0:"));
}

TEST_F(ProfilePasswordDb, SettingsManagerFormsAreRead) {
  // "Merkez" is the name the fixture gives its profile, so the settings manager and the repository
  // work on the same rows.
  core::db::DataManager dm(db(), QStringLiteral("Merkez"));
  core::db::SettingsManager sm(dm);
  AuthRepository repo(db(), pid);
  const QString h = repo.hash_password("kilit");
  sm.set_setting("password_enabled", true);
  sm.set_setting("password_hash", h);  // stored as "\"<hash>\""
  // The quotes added by the settings manager are gone: the state holds the bare hash, which is the
  // form that verification needs.
  EXPECT_EQ(repo.get_profile_password_state(), std::make_pair(true, h));
  EXPECT_TRUE(repo.verify_profile_password("kilit"));
  EXPECT_FALSE(repo.verify_profile_password(""));
}
