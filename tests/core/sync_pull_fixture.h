#pragma once

// A worker on installation A's profile "Merkez", listed in the stand-in's catalogue, whose two
// signals are collected as they are emitted; pull replies may be scripted event by event.

#include "profile_sync_cloud_fixture.h"

#include "core/sync/sync_worker.h"

#include <QMetaObject>
#include <QMutex>

#include <memory>

namespace synctest {

class SyncPullTest : public profiletest::ProfileSyncCloud {
 protected:
  void SetUp() override {
    ProfileSyncCloud::SetUp();
    pa = a().create_local_profile(QStringLiteral("Merkez")).value(QStringLiteral("id")).toString();
    standin.add_catalogue_profile(pa.toStdString(), "Merkez");
    worker = make_worker(db_a(), pa);
  }
  void TearDown() override {
    worker.reset();
    ProfileSyncCloud::TearDown();
  }

  std::unique_ptr<core::SyncWorker> make_worker(core::BaseDBAdapter& db, const QString& profile) {
    auto made = std::make_unique<core::SyncWorker>(db, profile, nullptr, 1, 8);
    QObject::connect(
        made.get(), &core::SyncWorker::events_applied, made.get(),
        [this](const QVariantList& events) {
          const QMutexLocker lock(&mutex);
          applied_signals << QVariant(events);
        },
        Qt::DirectConnection);
    QObject::connect(
        made.get(), &core::SyncWorker::profile_deleted, made.get(),
        [this](const QVariantMap& payload) {
          const QMutexLocker lock(&mutex);
          deleted_signals << payload;
        },
        Qt::DirectConnection);
    return made;
  }

  void reply_events(const json& events, bool profile_missing = false) {
    json body{{"status", "ok"}, {"events", events}, {"profile_missing", profile_missing}};
    standin.queue_reply(kPull, cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}}, body.dump(), {}});
  }
  static json person_add(const json& id, const QString& person_id, const QString& name, const QString& profile) {
    return json{{"id", id},
                {"table_name", "persons"},
                {"action_type", "ADD"},
                {"record_id", person_id.toStdString()},
                {"transaction_uuid", core::new_uuid().toStdString()},
                {"payload_json",
                 json{{"profile_id", profile.toStdString()},
                      {"before", nullptr},
                      {"after", json{{"id", person_id.toStdString()},
                                     {"profile_id", profile.toStdString()},
                                     {"full_name", name.toStdString()}}},
                      {"meta", json::object()}}}};
  }
  json person_add(const json& id, const QString& person_id, const QString& name) {
    return person_add(id, person_id, name, pa);
  }
  QString full_name(core::BaseDBAdapter& db, const QString& person_id) {
    const auto row = db.fetch_one(QStringLiteral("SELECT full_name FROM persons WHERE id = %s"), {person_id});
    return row ? row->value(QStringLiteral("full_name")).toString() : QStringLiteral("<none>");
  }
  // The ids of every events_applied list, one inner list per emission.
  QList<QList<qint64>> applied_ids() {
    const QMutexLocker lock(&mutex);
    QList<QList<qint64>> out;
    for (const QVariant& list : applied_signals) {
      QList<qint64> ids;
      for (const QVariant& event : list.toList()) ids << event.toMap().value(QStringLiteral("id")).toLongLong();
      out << ids;
    }
    return out;
  }
  qint64 queued(core::BaseDBAdapter& db) {
    return db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM local_sync_queue"))->value("n").toLongLong();
  }

  static constexpr const char* kPull = "/api/sync/pull/index.php";
  QString pa;
  std::unique_ptr<core::SyncWorker> worker;
  QMutex mutex;
  QVariantList applied_signals;
  QList<QVariantMap> deleted_signals;
};

}  // namespace synctest
