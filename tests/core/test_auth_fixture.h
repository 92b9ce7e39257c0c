/*
 * Sets up rows by plain SQL and reads back what the code under test wrote, so that a test can
 * compare rows and queued change events. The rows written by add_user and store_setting do not
 * pass through the repository and queue no events of their own. The usual path is to add rows,
 * build the repository, call clear_events() and then act, because building a repository can itself
 * queue events. After that, events() or briefs() shows what the action alone has queued.
 */
#pragma once

// Fixture of the user store tests: a fresh database with one profile of a fresh id (the
// publish-once records are process-wide, so every test needs a profile id of its own).

#include "core/auth/auth_repository.h"
#include "core/ids.h"
#include "support/test_database.h"
#include "test_manager_helpers.h"

#include <QDateTime>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace authtest {

struct Event {
  QString transaction_uuid;
  QString table_name;
  QString action_type;
  QString record_id;
  nlohmann::ordered_json payload;

  // The payload must hold a "meta" object. Only a missing "source" key inside it falls back to the
  // empty string.
  std::string source() const { return payload["meta"].value("source", std::string()); }
  std::string brief() const {
    return (action_type + QLatin1Char(' ') + table_name).toStdString();
  }
};

class AuthDb : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    pid = core::new_uuid();
    managertest::add_profile(db(), pid, QStringLiteral("Merkez"));
  }

  std::vector<Event> events() {
    std::vector<Event> out;
    for (const core::Row& row : managertest::events(db())) {
      out.push_back({row.value("transaction_uuid").toString(), row.value("table_name").toString(),
                     row.value("action_type").toString(), row.value("record_id").toString(),
                     nlohmann::ordered_json::parse(row.value("payload_json").toString().toStdString())});
    }
    return out;
  }
  std::vector<std::string> briefs() {
    std::vector<std::string> out;
    for (const Event& e : events()) out.push_back(e.brief());
    return out;
  }
  void clear_events() { db().execute_non_query(QStringLiteral("DELETE FROM local_sync_queue")); }

  // A users row written directly, with its creation time fixed so the order is known.
  QString add_user(const QString& username, const QString& full_name, const QString& role,
                   const QString& password_hash = QString(), int age_minutes = 60, bool active = true,
                   bool deleted = false, const QString& profile = QString()) {
    const QString id = core::new_uuid();
    // A null password_hash is turned into an empty, non-null text, so the column gets '' and not
    // NULL. An empty profile means pid. The age counts backwards: 120 minutes gives a created_at
    // 7200 seconds ago, which is older than any row the repository creates during the test.
    db().execute_non_query(
        QStringLiteral("INSERT INTO users (id, profile_id, username, full_name, password_hash, role, is_active, "
                       "is_deleted, created_at) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s)"),
        {id, profile.isEmpty() ? pid : profile, username, full_name,
         password_hash.isNull() ? QString(QLatin1String("")) : password_hash, role, active ? 1 : 0, deleted ? 1 : 0,
         QDateTime::currentDateTime().addSecs(-60LL * age_minutes)});
    return id;
  }
  // On a key that already exists only the value changes: setting_type stays as the first insert
  // wrote it, whatever type is passed later.
  void store_setting(const QString& key, const QString& value, const QString& type = QStringLiteral("str")) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) "
                       "VALUES (%s, %s, %s, %s) ON DUPLICATE KEY UPDATE setting_value = VALUES(setting_value)"),
        {pid, key, value, type});
  }
  QString hash_of(const QString& user_id) {
    auto row = db().fetch_one(QStringLiteral("SELECT password_hash FROM users WHERE id = %s"), {user_id});
    return row ? row->value("password_hash").toString() : QStringLiteral("<none>");
  }
  std::optional<core::Row> setting_row(const QString& key) {
    return db().fetch_one(QStringLiteral("SELECT setting_value, setting_type FROM app_settings WHERE profile_id = %s "
                                         "AND setting_key = %s"),
                          {pid, key});
  }

  QString pid;
};

}  // namespace authtest
