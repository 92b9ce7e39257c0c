#pragma once

// A fresh database with two profiles and a sync worker over it, for the writers that apply or undo
// one change event. Every test ends with an empty change queue: none of these writers queues.

#include "core/ids.h"
#include "core/sync/sync_worker.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <optional>

namespace synctest {

using json = nlohmann::ordered_json;

class SyncWritersTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    for (const QString& id : {p1, p2})
      db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, %s)"), {id, id});
    worker.emplace(db(), p1);
  }
  void TearDown() override {
    EXPECT_EQ(count(QStringLiteral("local_sync_queue")), 0);
    worker.reset();
    DatabaseTest::TearDown();
  }

  // One event in a transaction of its own, as the pull applies it.
  void apply(const QString& table, const QString& action, const QString& record_id, const json& payload,
             const QString& profile = QString()) {
    db().transaction_scope([&](core::Cursor& cursor) {
      worker->apply_remote_event(table, action, record_id, payload, profile.isEmpty() ? p1 : profile, cursor);
    });
  }
  qint64 count(const QString& from, const core::Params& params = {}) {
    const auto row = db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + from, params);
    return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
  }
  std::optional<core::Row> row(const QString& table, const QString& id) {
    return db().fetch_one(QStringLiteral("SELECT * FROM `") + table + QStringLiteral("` WHERE id = %s"), {id});
  }
  // One column of the row with that id as the server writes it ("<none>" without the row).
  QString cell(const QString& table, const QString& id, const QString& column) {
    const auto r = db().fetch_one(QStringLiteral("SELECT CAST(`%1` AS CHAR) AS v FROM `%2` WHERE id = %s").arg(column, table),
                                  {id});
    return r ? r->value(QStringLiteral("v")).toString() : QStringLiteral("<none>");
  }
  QString person(const QString& name, const QString& profile = QString()) {
    const QString id = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO persons (id, profile_id, full_name, phone_number, notes) VALUES (%s, %s, %s, %s, %s)"),
        {id, profile.isEmpty() ? p1 : profile, name, QStringLiteral("555"), QStringLiteral("eski")});
    return id;
  }

  const QString p1 = core::new_uuid();
  const QString p2 = core::new_uuid();
  std::optional<core::SyncWorker> worker;
};

inline std::string s(const QString& text) { return text.toStdString(); }

}  // namespace synctest
