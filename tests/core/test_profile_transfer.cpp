/*
 * Follows profiles from one database, db_a(), through a test server to a second one, db_b(), and
 * checks the rows, the cursors and the request bodies on the way. Uploads, downloads, cloud
 * deletions and metadata pushes go through the service's public and internal calls;
 * standin.received() then shows what was sent. Where a test needs a particular answer, it places
 * one with queue() before making the call. Tombstones and cursors live in the databases, so the
 * order of steps inside a test matters: a push or pull after a deletion is meant to be refused.
 */
#include "profile_sync_cloud_fixture.h"

#include "core/json_writer.h"

#include <QDateTime>

using namespace profiletest;

namespace {

const std::string kTransferExport = "/api/sync/profiles/export.php";
const std::string kTransferImport = "/api/sync/profiles/import.php";
const std::string kTransferDelete = "/api/sync/profiles/delete.php";
const std::string kTransferPush = "/api/sync/push/index.php";

// Returns the keys in iteration order. The expected lists are not alphabetical, so these
// comparisons fix the order in which the fields are written as well as their names.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> out;
  for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
  return out;
}

}  // namespace

class ProfileTransfer : public ProfileSyncCloud {
 protected:
  // Looks at the latest request for the path, so it has to be called before another request goes
  // to the same endpoint. With no request at all it returns a null value.
  Json last_body(const std::string& path) {
    const auto seen = standin.received(path);
    return seen.empty() ? Json() : Json::parse(seen.back().body);
  }
  // Setting with_max to false leaves the field out altogether, which is a different case from
  // sending it as null.
  std::string export_reply(const Json& snapshot, const Json& max_event_id, bool with_max = true) {
    Json reply{{"status", "ok"}, {"snapshot", snapshot}};
    if (with_max) reply["max_event_id"] = max_event_id;
    return reply.dump();
  }
};

// A round trip: two profiles go up, come down into the second database and must match row for row.
// The cursor has to come from the server's event log, not from the transfer itself.
TEST_F(ProfileTransfer, UploadThenDownloadGivesEqualRowsAndCursorsFromTheLog) {
  const QString first = seed_profile(db_a(), "Merkez");
  const QString second = seed_profile(db_a(), "Şube");
  a().push_profile_to_vps(Json{{"id", s(first)}}, "tx-up");
  // Nothing in the log yet: the cursor stays unset.
  EXPECT_EQ(cursor_of(db_a(), first), -1);
  const Json sent = last_body(kTransferImport);
  EXPECT_EQ(keys_of(sent), (std::vector<std::string>{"snapshot", "device_id", "transaction_uuid"}));
  EXPECT_EQ(sent.at("device_id"), s(a()._get_or_create_device_id()));
  EXPECT_EQ(sent.at("transaction_uuid"), "tx-up");
  EXPECT_EQ(sent.at("snapshot").at("profile").at("id"), s(first));

  // One event in the log, then the second profile: its cursor is the log's highest id.
  // The row's own stamp goes with it: a stamp of the push's second would differ from the local row.
  const QString stamp = db_a().fetch_one("SELECT updated_at FROM profiles WHERE id = %s", {first})
                            ->value("updated_at").toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  a()._push_remote_profile_metadata(Json{{"id", s(first)}, {"name", "Merkez"}, {"updated_at", s(stamp)}});
  // The name given here differs from the stored one. The content comparison further down shows
  // that the upload takes the profile from the database and uses the map for its id.
  const Json up = a().push_profile_to_vps(Json{{"id", s(second)}, {"name", "ignored"}});
  EXPECT_EQ(up.at("max_event_id"), 1);
  EXPECT_EQ(cursor_of(db_a(), second), 1);
  EXPECT_EQ(last_body(kTransferImport).at("transaction_uuid").get<std::string>().size(), 36u);

  const Json down = b().pull_profile_to_local(QStringLiteral("  ") + second + QStringLiteral(" "), "tx-down");
  // The padded id must reach the server trimmed, and as the only field of the request.
  EXPECT_EQ(last_body(kTransferExport), (Json{{"profile_id", s(second)}}));
  EXPECT_EQ(down.at("snapshot").at("_transaction_uuid"), "tx-down");
  EXPECT_EQ(profile_content(db_b(), second), profile_content(db_a(), second));
  EXPECT_EQ(cursor_of(db_b(), second), 1);
  EXPECT_TRUE(b().is_local_profile_initialized(second));

  // A map works as well; without a transaction id the snapshot gets none.
  const Json again = b().pull_profile_to_local(Json{{"id", s(first)}});
  EXPECT_FALSE(again.at("snapshot").contains("_transaction_uuid"));
  EXPECT_EQ(profile_content(db_b(), first), profile_content(db_a(), first));
}

// Runs each max_event_id through an upload and a download, since both directions must read the
// field by the same rules.
TEST_F(ProfileTransfer, MaxEventIdDecidesTheCursor) {
  const QString pid = a().create_local_profile("Merkez").value("id").toString();
  const Json snapshot = a()._export_local_profile(pid);
  b()._import_local_snapshot(snapshot);  // the cursor row needs the profile
  // The present flag matters for the download alone; an upload reply always contains the field, so
  // there the first two cases are the same.
  struct Case {
    Json max_event_id;
    bool present;
    qint64 cursor;
  };
  // The cursor starts at 5 each time. A missing, null, zero, negative or empty value leaves it
  // there. " 9 " is trimmed to 9, and the number 3.9 is cut to 3, which also shows that the cursor
  // may go down.
  const Case cases[] = {
      {nullptr, false, 5}, {nullptr, true, 5}, {0, true, 5},    {-4, true, 5},  {"", true, 5},
      {"12", true, 12},    {" 9 ", true, 9},   {7, true, 7},    {3.9, true, 3},
  };
  for (const Case& c : cases) {
    for (core::ProfileSyncService* side : {&a(), &b()}) {
      core::BaseDBAdapter& db = side == &a() ? db_a() : db_b();
      // Resetting before each call keeps the cases apart: after "12" the cursor would stand at 12,
      // and the next ignored value could not be told from a wrong one.
      side->_set_local_profile_cursor(pid, 5);
      if (side == &a())
        queue(kTransferImport, 200, Json{{"status", "ok"}, {"max_event_id", c.max_event_id}}.dump());
      else
        queue(kTransferExport, 200, export_reply(snapshot, c.max_event_id, c.present));
      if (side == &a())
        side->push_profile_to_vps(Json{{"id", s(pid)}});
      else
        side->pull_profile_to_local(pid);
      EXPECT_EQ(cursor_of(db, pid), c.cursor) << c.max_event_id.dump() << (side == &a() ? " up" : " down");
    }
  }

  // A value that is no whole number fails after the transfer; the cursor keeps its value.
  a()._set_local_profile_cursor(pid, 5);
  b()._set_local_profile_cursor(pid, 5);
  queue(kTransferExport, 200, export_reply(snapshot, "abc"));
  EXPECT_EQ(error_of([&] { b().pull_profile_to_local(pid); }), "invalid literal for int(): abc");
  EXPECT_EQ(cursor_of(db_b(), pid), 5);
  // Text has to be a whole number: "1.5" is refused here, although the plain number 3.9 was
  // accepted and cut to 3 above.
  queue(kTransferImport, 200, Json{{"status", "ok"}, {"max_event_id", "1.5"}}.dump());
  EXPECT_EQ(error_of([&] { a().push_profile_to_vps(Json{{"id", s(pid)}}); }), "invalid literal for int(): 1.5");
  EXPECT_EQ(cursor_of(db_a(), pid), 5);
}

// A reply that fails the checks must leave the receiving database unchanged down to the last row,
// which is why a digest is compared and not single tables.
TEST_F(ProfileTransfer, ADownloadWritesNothingForASnapshotItCannotTrust) {
  const QString pid = a().create_local_profile("Merkez").value("id").toString();
  const QString other = a().create_local_profile("Şube").value("id").toString();
  const Json of_other = a()._export_local_profile(other);
  // Creating the device id writes a row of its own. Doing it before the digest is taken keeps that
  // row from looking like a change made by a refused download.
  b()._get_or_create_device_id();
  const QString before = database_digest(db_b());

  struct Case {
    std::string reply;
    std::string message;
  };
  // The first reply holds a valid snapshot, but of another profile, so the id has to be compared
  // with the one asked for. Null, an array, a string and a missing field get the same message. An
  // empty object passes as an object and fails on its missing id, and an error status hands on the
  // server's own message.
  const Case cases[] = {
      {export_reply(of_other, 3), "Remote profile export returned an invalid snapshot."},
      {export_reply(nullptr, 3), "Remote profile export returned an invalid snapshot."},
      {export_reply(Json::array({1}), 3), "Remote profile export returned an invalid snapshot."},
      {export_reply("snapshot", 3), "Remote profile export returned an invalid snapshot."},
      {Json{{"status", "ok"}}.dump(), "Remote profile export returned an invalid snapshot."},
      {export_reply(Json::object(), 3), "Snapshot profile id is missing."},
      {R"({"status": "error", "message": "Profil yok."})", "Profil yok."},
  };
  for (const Case& c : cases) {
    queue(kTransferExport, 200, c.reply);
    EXPECT_EQ(error_of([&] { b().pull_profile_to_local(pid); }), c.message) << c.reply;
    EXPECT_EQ(database_digest(db_b()), before) << c.reply;
  }

  // The profile's own snapshot passes.
  queue(kTransferExport, 200, export_reply(a()._export_local_profile(pid), 4));
  b().pull_profile_to_local(pid);
  EXPECT_EQ(cursor_of(db_b(), pid), 4);
  EXPECT_TRUE(b().has_local_profile(pid));
}

// Local checks have to stop these calls before anything is sent, which the request counts at the
// end confirm.
TEST_F(ProfileTransfer, RefusalsComeBeforeAnyRequest) {
  const QString pid = a().create_local_profile("Merkez").value("id").toString();
  // The profile is first transferred successfully and then deleted on both sides, so the refusals
  // below can only stem from the local tombstones.
  a().push_profile_to_vps(Json{{"id", s(pid)}});
  b().pull_profile_to_local(pid);
  a().delete_local_profile(pid);
  b().delete_local_profile(pid);
  // The setup has already used export and import, so their counts are compared with this baseline.
  // Delete and push have not been called yet and must stay empty.
  const std::size_t exports = standin.received(kTransferExport).size(), imports = standin.received(kTransferImport).size();

  // The padded id in the third case is trimmed before the tombstone lookup; otherwise it would
  // miss the tombstone and go on to a request. A missing, blank or null id is refused with a
  // message that depends on the operation.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { a().push_profile_to_vps(Json{{"id", s(pid)}}); },
       "Profile " + s(pid) + " is tombstoned locally and cannot be re-uploaded."},
      {[&] { b().pull_profile_to_local(pid); }, "Profile " + s(pid) + " is tombstoned locally and cannot be auto-restored."},
      {[&] { b().pull_profile_to_local(Json{{"id", " " + s(pid)}}); },
       "Profile " + s(pid) + " is tombstoned locally and cannot be auto-restored."},
      {[&] { b().pull_profile_to_local(QStringLiteral("  ")); }, "Local profile pull requires profile id."},
      {[&] { b().pull_profile_to_local(Json{{"name", "Merkez"}}); }, "Local profile pull requires profile id."},
      {[&] { b().pull_profile_to_local(Json()); }, "Local profile pull requires profile id."},
      {[&] { a().push_profile_to_vps(Json::object()); }, "Remote profile push requires profile id."},
      {[&] { a()._push_remote_profile_metadata(Json{{"id", " "}}); }, "Remote profile push requires profile id."},
      {[&] { a().delete_remote_profile(QString()); }, "profile_id is required."},
  };
  for (const auto& [action, message] : cases) EXPECT_EQ(error_of(action), message);
  EXPECT_EQ(standin.received(kTransferExport).size(), exports);
  EXPECT_EQ(standin.received(kTransferImport).size(), imports);
  EXPECT_TRUE(standin.received(kTransferDelete).empty());
  EXPECT_TRUE(standin.received(kTransferPush).empty());
}

// Deleting in the cloud leaves the local profile in place and writes no local tombstone. The later
// upload therefore gets as far as the server and is refused there.
TEST_F(ProfileTransfer, CloudDeletionLeavesATombstoneThatRefusesUploads) {
  const QString pid = a().create_local_profile("Merkez").value("id").toString();
  a().push_profile_to_vps(Json{{"id", s(pid)}});
  a().delete_remote_profile(QStringLiteral(" ") + pid, QString(), "tx-del");
  const Json sent = last_body(kTransferDelete);
  EXPECT_EQ(keys_of(sent), (std::vector<std::string>{"profile_id", "profile_name", "device_id", "transaction_uuid"}));
  EXPECT_EQ(sent.at("profile_id"), s(pid));
  // A null name is sent as an empty string, not as JSON null, and the field is not left out.
  EXPECT_EQ(sent.at("profile_name"), "");
  EXPECT_EQ(sent.at("transaction_uuid"), "tx-del");

  const Json reply = a()._request_json("GET", core::ProfileSyncService::CATALOG_ENDPOINT());
  EXPECT_TRUE(reply.at("profiles").empty());
  ASSERT_EQ(reply.at("deleted_profiles").size(), 1u);
  EXPECT_EQ(reply.at("deleted_profiles")[0].at("profile_id"), s(pid));
  EXPECT_EQ(reply.at("deleted_profiles")[0].at("profile_name"), "Merkez");  // the catalogue's name
  // The wording differs from the refusal caused by a local tombstone, which shows that this one is
  // the server's answer.
  EXPECT_EQ(error_of([&] { a().push_profile_to_vps(Json{{"id", s(pid)}}); }), "Profile was deleted at the cloud service.");
  EXPECT_EQ(error_of([&] { b().pull_profile_to_local(pid); }), "Profile snapshot not found.");
}

// Traces a rename as a change event: first the request that is sent, then its effect on the
// catalogue and the stored snapshot, and last its arrival at a peer.
TEST_F(ProfileTransfer, MetadataPushIsAChangeEventThatPeersPull) {
  const QString pid = a().create_local_profile("Merkez").value("id").toString();
  a().push_profile_to_vps(Json{{"id", s(pid)}});
  // The input is untidy on purpose: padded values, an unusual key order and an unknown field. The
  // payload checks below show that the event is built from a fixed set of fields and does not copy
  // this map.
  a()._push_remote_profile_metadata(
      Json{{"name", " Merkez Şube "}, {"is_active", 0}, {"id", " " + s(pid)}, {"extra", 1}});

  const Json sent = last_body(kTransferPush);
  EXPECT_EQ(keys_of(sent), (std::vector<std::string>{"transaction_uuid", "device_id", "profile_id", "table_name",
                                                      "action_type", "record_id", "payload_json", "db_name"}));
  EXPECT_FALSE(sent.contains("queue_id"));
  EXPECT_EQ(sent.at("table_name"), "profiles");
  EXPECT_EQ(sent.at("action_type"), "UPDATE");
  EXPECT_EQ(sent.at("record_id"), s(pid));
  EXPECT_EQ(sent.at("db_name"), "ridoda_demo");
  const Json& payload = sent.at("payload_json");
  EXPECT_EQ(keys_of(payload), (std::vector<std::string>{"profile_id", "before", "after", "meta"}));
  EXPECT_TRUE(payload.at("before").is_null());
  const Json& after = payload.at("after");
  EXPECT_EQ(keys_of(after), (std::vector<std::string>{"id", "name", "is_active", "is_deleted", "updated_at"}));
  EXPECT_EQ(after.at("name"), "Merkez Şube");
  // The input said 0, yet the event carries 1, so is_active is not taken from the map.
  EXPECT_EQ(after.at("is_active"), 1);
  EXPECT_EQ(after.at("is_deleted"), 0);
  // No updated_at was given, so the service fills one in. The round-trip test passes its own stamp
  // instead, to keep both databases equal.
  EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(after.at("updated_at")), "yyyy-MM-dd HH:mm:ss").isValid());
  EXPECT_EQ(payload.at("meta"),
            (Json{{"source", "profile_sync_service.metadata_push"}, {"updated_at", after.at("updated_at")}}));

  // The cloud's catalogue and stored snapshot follow; another device pulls the event.
  EXPECT_EQ(catalogue().at(s(pid)), "Merkez Şube");
  EXPECT_EQ(b().pull_profile_to_local(pid).at("snapshot").at("profile").at("name"), "Merkez Şube");
  const Json pulled = b()._request_json(
      "POST", core::SyncWorker::PULL_ENDPOINT(),
      Json{{"profile_id", s(pid)}, {"device_id", s(b()._get_or_create_device_id())}, {"last_pulled_event_id", 0}});
  // Asking from cursor 0 returns the whole log for the profile. A single event means that the
  // upload itself logged nothing and the metadata push logged exactly one.
  ASSERT_EQ(pulled.at("events").size(), 1u);
  EXPECT_EQ(pulled.at("events")[0].at("table_name"), "profiles");
  EXPECT_EQ(pulled.at("events")[0].at("payload_json").at("after").at("name"), "Merkez Şube");

  // Only the status "ok", in any letter case, is success.
  const std::pair<std::string, std::string> replies[] = {
      {R"({"status": "OK"})", ""},
      {R"({"status": "success", "n": 1})", R"({"status": "success", "n": 1})"},
      {R"({"status": "deferred", "code": "PROFILE_NOT_READY"})", "PROFILE_NOT_READY"},
  };
  // An empty error stands for success, for which error_of() reports "(no error)". A reply with a
  // code fails with that code; one with neither code nor message fails with its whole body as the
  // text, as the "success" case shows.
  for (const auto& [reply, error] : replies) {
    queue(kTransferPush, 200, reply);
    const std::string got = error_of([&] { a()._push_remote_profile_metadata(Json{{"id", s(pid)}, {"name", "X"}}); });
    EXPECT_EQ(got, error.empty() ? "(no error)" : error) << reply;
  }
}
