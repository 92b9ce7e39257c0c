#include "sync_pull_fixture.h"

#include "test_db_log_capture.h"

#include "core/account/profile_sync_service.h"

#include <deque>

using synctest::json;

namespace {

const std::string kEventsExport = "/api/sync/profiles/export.php";
const std::string kEventsImport = "/api/sync/profiles/import.php";
const std::string kEventsDelete = "/api/sync/profiles/delete.php";
const std::string kEventsCatalog = "/api/sync/profiles/catalog.php";

class SyncProfileEvents : public synctest::SyncPullTest {
 protected:
  // Profile and record id stay separate arguments because an event may name its profile by either
  // one. The transaction id is fixed, so a deletion signal can be matched to the event behind it.
  void handle(const char* action, const QString& profile, const json& payload, const QString& record_id = QString()) {
    worker->_handle_remote_profile_event(QString::fromLatin1(action), record_id, payload, profile, "tx-remote");
  }
  static json renamed(const QString& id, const char* before, const char* after) {
    return json{{"before", json{{"id", id.toStdString()}, {"name", before}}},
                {"after", json{{"id", id.toStdString()}, {"name", after}}}};
  }
  // Written through the transaction's own cursor, so the record is stored once the scope returns
  // and the next event handled can find it.
  void tombstone(const QString& id) {
    db_a().transaction_scope([&](core::Cursor& cursor) { a()._record_local_tombstone(id, "Eski", "tx", cursor); });
  }
};

TEST_F(SyncProfileEvents, AddsAndUpdatesReachOnlyProfilesThatMayExistHere) {
  // B's profile is in the cloud; A has never seen it.
  const QString remote = profiletest::seed_profile(db_b(), "Şube");
  b().push_profile_to_vps(json{{"id", remote.toStdString()}});
  const QString gone = core::new_uuid();
  tombstone(gone);

  // The tombstone outranks the ADD: no export is requested, so a profile deleted here is not
  // brought back by a late event.
  handle("ADD", gone, renamed(gone, "Eski", "Eski"));
  EXPECT_TRUE(standin.received(kEventsExport).empty());
  EXPECT_EQ(names(db_a()), (QStringList{"Merkez"}));

  // The action is trimmed and compared without regard to case, so " add" counts as ADD.
  handle(" add", QString(), renamed(remote, "Şube", "Şube"), remote);  // the record id names the profile
  ASSERT_EQ(standin.received(kEventsExport).size(), 1u);
  EXPECT_EQ(profiletest::profile_content(db_a(), remote), profiletest::profile_content(db_b(), remote));

  // Known and set up here: only its row changes, and nothing is queued for it.
  handle("UPDATE", remote, renamed(remote, "Şube", "Yeni Şube"));
  EXPECT_EQ(names(db_a()), (QStringList{"Merkez", "Yeni Şube"}));
  EXPECT_EQ(standin.received(kEventsExport).size(), 1u);
  EXPECT_EQ(queued(db_a()), 0);

  // A row without its settings is not set up: the whole profile comes down again.
  db_a().execute_non_query("DELETE FROM app_settings WHERE profile_id = %s", {remote});
  handle("UPDATE", remote, renamed(remote, "Yeni Şube", "Şube 2"));
  EXPECT_EQ(standin.received(kEventsExport).size(), 2u);

  // Neither id given, or an action nobody knows: nothing happens.
  handle("UPDATE", QString(), renamed(remote, "x", "y"));
  // Ids and payload are usable here, so the action word alone stops the event; the export total
  // stays at the 2 reached above.
  handle("RENAME", remote, renamed(remote, "x", "y"));
  handle("", remote, renamed(remote, "x", "y"));
  EXPECT_EQ(standin.received(kEventsExport).size(), 2u);
  EXPECT_TRUE(deleted_signals.isEmpty());
}

TEST_F(SyncProfileEvents, DeletesRemoveLocalProfilesAndSayWhenNothingWasThere) {
  const QString other = a().create_local_profile(QStringLiteral("Şube")).value("id").toString();
  handle("delete", other, json{{"before", json{{"name", "Önceki"}}}, {"after", json{{"name", "Sonraki"}}}});
  EXPECT_EQ(names(db_a()), QStringList{"Merkez"});
  ASSERT_EQ(deleted_signals.size(), 1);
  EXPECT_EQ(deleted_signals[0].value("profile_id").toString(), other);
  EXPECT_FALSE(deleted_signals[0].value("already_deleted").toBool());
  EXPECT_TRUE(a().has_local_tombstone(other));

  // An id with no local row still leaves a tombstone and a signal. The tombstone matters later: an
  // ADD for the same id that arrives afterwards is then ignored, as in the test above.
  const QString unknown = core::new_uuid();
  handle("DELETE", unknown, json{{"before", json{{"name", "Önceki"}}}, {"after", json{{"name", "Sonraki"}}}});
  ASSERT_EQ(deleted_signals.size(), 2);
  const QVariantMap said = deleted_signals[1];
  EXPECT_EQ(said.value("profile_id").toString(), unknown);
  EXPECT_TRUE(said.value("already_deleted").toBool());
  // When both sides carry a name, the one in "after" is reported rather than "Önceki" from
  // "before".
  EXPECT_EQ(said.value("profile_name").toString(), "Sonraki");
  EXPECT_EQ(said.value("transaction_uuid").toString(), "tx-remote");
  EXPECT_TRUE(a().has_local_tombstone(unknown));
}

TEST_F(SyncProfileEvents, OnlyMapsAreEmittedAsDeletions) {
  for (const QVariant& value : {QVariant(), QVariant(QStringLiteral("x")), QVariant(QVariantList{1})})
    worker->_emit_profile_deleted(value);
  EXPECT_TRUE(deleted_signals.isEmpty());
  worker->_emit_profile_deleted(QVariantMap{{"profile_id", "p"}});
  EXPECT_EQ(deleted_signals.size(), 1);
}

TEST_F(SyncProfileEvents, AProfileTheReconciliationDeletesForACloudTombstoneIsAnnouncedOnce) {
  const QString other = a().create_local_profile(QStringLiteral("Şube")).value("id").toString();
  // With the profile both here and in the cloud, the first forced run finds nothing to delete, so
  // the signal counted later can come only from the tombstone.
  a().push_profile_to_vps(json{{"id", other.toStdString()}, {"name", "Şube"}});
  worker->_run_profile_reconciliation_if_due(true);
  EXPECT_TRUE(deleted_signals.isEmpty());

  // Another installation deletes it at the cloud; only the tombstone there tells this one.
  b().delete_remote_profile(other, QStringLiteral("Şube"));
  worker->_run_profile_reconciliation_if_due(true);
  EXPECT_EQ(names(db_a()), QStringList{"Merkez"});
  ASSERT_EQ(deleted_signals.size(), 1);
  EXPECT_EQ(deleted_signals[0].value("profile_id").toString(), other);
  EXPECT_EQ(deleted_signals[0].value("profile_name").toString(), "Şube");

  worker->_run_profile_reconciliation_if_due(true);
  EXPECT_EQ(deleted_signals.size(), 1);
}

TEST_F(SyncProfileEvents, ReconciliationRunsOncePerMinuteOnTheMonotonicClock) {
  // One reading for each of the seven calls. 130 is 30 s after the run at 100, so it is skipped;
  // 161 is 61 s after it and runs. 200 is 25 s after the forced run at 175 and 236 is 61 s after
  // it. Forced calls consume a reading too, and an extra reading would call front() on an empty
  // deque.
  std::deque<double> readings{100, 130, 161, 170, 175, 200, 236};
  worker->_monotonic_clock = [&] {
    const double now = readings.front();
    readings.pop_front();
    return now;
  };
  // Each call either asks the catalogue (a run) or sends nothing.
  const auto ran = [&](bool force = false) {
    const std::size_t before = standin.received(kEventsCatalog).size();
    worker->_run_profile_reconciliation_if_due(force);
    return standin.received(kEventsCatalog).size() > before;
  };
  EXPECT_TRUE(ran());         // 100
  EXPECT_FALSE(ran());        // 130
  EXPECT_TRUE(ran());         // 161
  EXPECT_TRUE(ran(true));     // 170, forced
  // A failing run is stamped all the same.
  standin.queue_reply(kEventsCatalog, cloud_standin::CannedReply{500, {}, "{}", {}});
  EXPECT_TRUE(ran(true));     // 175, fails
  EXPECT_FALSE(ran());        // 200
  EXPECT_TRUE(ran());         // 236
  EXPECT_TRUE(readings.empty());
}

TEST_F(SyncProfileEvents, TheWorkersProfileSyncHasItsOwnSessionAndATimeOutOfAtLeastEight) {
  EXPECT_EQ(worker->_profile_sync_service->request_timeout_seconds, 8);
  EXPECT_EQ(&worker->_profile_sync_service->db, &db_a());
  EXPECT_NE(worker->_profile_sync_service->tenant_manager, nullptr);
  // The last argument is the time-out: 30 is above the floor of 8 and is passed on unchanged.
  core::SyncWorker slow(db_a(), pa, nullptr, 10, 30);
  EXPECT_EQ(slow._profile_sync_service->request_timeout_seconds, 30);
}

TEST_F(SyncProfileEvents, LifecycleHookUploadsDeletesOrDefers) {
  const json payload{{"before", nullptr}, {"after", json{{"name", "Merkez"}}}, {"meta", json::object()}};
  // The queue row has no transaction_uuid, so the upload must get one of its own; 36 is the length
  // of a UUID written with hyphens.
  EXPECT_TRUE(worker->_sync_profile_lifecycle_row(json{{"action_type", " update "}}, payload, pa, 7));
  ASSERT_EQ(standin.received(kEventsImport).size(), 1u);
  const json upload = json::parse(standin.received(kEventsImport)[0].body);
  EXPECT_EQ(upload["snapshot"]["profile"]["id"], pa.toStdString());
  EXPECT_EQ(upload["transaction_uuid"].get<std::string>().size(), 36u);

  const std::size_t requests = standin.received().size();
  // False tells the caller that the hook did not deal with the row. The total over all paths is
  // compared, so a request to any endpoint would show.
  EXPECT_FALSE(worker->_sync_profile_lifecycle_row(json{{"action_type", "ROLLBACK"}}, payload, pa, 8));
  EXPECT_EQ(standin.received().size(), requests);

  const QString other = a().create_local_profile(QStringLiteral("Şube")).value("id").toString();
  // A deletion can lack both "before" and "after"; the name then comes from the meta block,
  // trimmed from " Şube " to "Şube".
  const json meta_only{{"meta", json{{"profile_name", " Şube "}}}};
  EXPECT_TRUE(worker->_sync_profile_lifecycle_row(json{{"action_type", "DELETE"}, {"transaction_uuid", "tx-9"}},
                                                  meta_only, other, 9));
  const json deletion = json::parse(standin.received(kEventsDelete).at(0).body);
  EXPECT_EQ(deletion["profile_id"], other.toStdString());
  EXPECT_EQ(deletion["profile_name"], "Şube");
  EXPECT_EQ(deletion["transaction_uuid"], "tx-9");

  // A tombstoned profile must not be uploaded again. The ADD returns false with a warning naming
  // queue row and profile, and the import count stays at the 1 from the first upload.
  tombstone(pa);
  dbtest::LogCapture log("core.config");
  EXPECT_FALSE(worker->_sync_profile_lifecycle_row(json{{"action_type", "ADD"}}, payload, pa, 10));
  EXPECT_EQ(log.warnings().filter(QStringLiteral("Profile lifecycle queue row deferred (queue_id=10, profile_id=") + pa)
                .size(),
            1);
  EXPECT_EQ(standin.received(kEventsImport).size(), 1u);
}

}  // namespace
