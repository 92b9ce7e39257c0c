#pragma once

// Two installations (databases A and B, each with its own profile sync service and device id)
// signed in to one account at one stand-in on loopback.

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "support/test_database.h"

#include "profile_sync_test_rows.h"
#include "test_sync_worker_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace profiletest {

using Json = core::SnapshotJson;

class ProfileSyncCloud : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    synctest::sign_in(standin);
  }
  void TearDown() override {
    a_.reset();
    b_.reset();
    if (b_db_) {
      b_db_->close();
      b_db_.reset();
      testsupport::drop_database(b_name_);
    }
    core::TenantManager().clear_account_record();
    DatabaseTest::TearDown();
  }

  core::BaseDBAdapter& db_a() { return db(); }
  core::BaseDBAdapter& db_b() {
    if (!b_db_) {
      b_name_ = testsupport::unique_database_name();
      b_db_ = make_adapter(b_name_);
      b_db_->connect();
    }
    return *b_db_;
  }
  core::ProfileSyncService& a() {
    if (!a_) a_ = std::make_unique<core::ProfileSyncService>(db_a());
    return *a_;
  }
  core::ProfileSyncService& b() {
    if (!b_) b_ = std::make_unique<core::ProfileSyncService>(db_b());
    return *b_;
  }

  void queue(const std::string& path, int status, std::string body) {
    standin.queue_reply(path, cloud_standin::CannedReply{status, {}, std::move(body), {}});
  }
  // The stand-in's catalogue as {id: name}, and its tombstoned ids.
  Json catalogue() {
    const Json reply = a()._request_json(QStringLiteral("GET"), core::ProfileSyncService::CATALOG_ENDPOINT());
    Json names = Json::object();
    for (const Json& row : reply.at("profiles")) names[row.at("id").get<std::string>()] = row.at("name");
    return names;
  }
  static QStringList names(core::BaseDBAdapter& db) {
    QStringList out;
    for (const auto& row : db.fetch_all(QStringLiteral("SELECT name FROM profiles ORDER BY name")))
      out << row.value(QStringLiteral("name")).toString();
    return out;
  }
  static qint64 cursor_of(core::BaseDBAdapter& db, const QString& profile_id) {
    const auto row = db.fetch_one(
        QStringLiteral("SELECT last_pulled_event_id AS n FROM sync_profile_state WHERE profile_id = %s"), {profile_id});
    return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
  }

  synctest::StandinScope scope;
  cloud_standin::CloudStandin& standin = scope.standin;

 private:
  std::unique_ptr<core::ProfileSyncService> a_, b_;
  std::shared_ptr<core::BaseDBAdapter> b_db_;
  QString b_name_;
};

}  // namespace profiletest
