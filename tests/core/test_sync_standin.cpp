#include "core/records/record.h"

#include "cloud_standin/scripted_replies.h"
#include "support/scoped_locale.h"

#include "test_sync_worker_fixture.h"

using synctest::json;

namespace {

namespace hc = core::http_client;

const std::string kProfile = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string kOtherProfile = "aaaaaaaa-0000-4000-8000-000000000002";

class SyncStandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    token = synctest::sign_in(standin).toStdString();
    standin.add_catalogue_profile(kProfile, "Merkez Şube");
  }
  void TearDown() override { core::TenantManager().clear_account_record(); }

  hc::HttpResponse send(const std::string& path, const json& body, const std::string& bearer) {
    hc::RequestOptions options = hc::request_options();
    options.headers.insert(QStringLiteral("Authorization"), QString::fromStdString("Bearer " + bearer));
    return hc::post_json(QUrl(QString::fromStdString(standin.base_url() + path)),
                         QByteArray::fromStdString(body.dump()), options);
  }
  json call(const std::string& path, const json& body) {
    const auto response = send(path, body, token);
    EXPECT_EQ(response.status, 200) << path;
    return json::parse(response.body.toStdString());
  }
  json push(const std::string& device, int queue_id, const std::string& action, const std::string& record,
            json before, json after, const std::string& profile = kProfile) {
    return call("/api/sync/push/index.php",
                json{{"queue_id", queue_id},
                     {"transaction_uuid", "tx-" + device + std::to_string(queue_id)},
                     {"device_id", device},
                     {"profile_id", profile},
                     {"table_name", "persons"},
                     {"action_type", action},
                     {"record_id", record},
                     {"payload_json", {{"profile_id", profile}, {"before", before}, {"after", after}, {"meta", json::object()}}},
                     {"db_name", "ridoda_demo"}});
  }
  // One event of `device`'s operation `transaction` of `size` events.
  json push_in(const std::string& device, const std::string& transaction, int size, int queue_id,
               const std::string& action, const std::string& record, json before, json after) {
    return call("/api/sync/push/index.php",
                json{{"queue_id", queue_id},
                     {"transaction_uuid", transaction},
                     {"device_id", device},
                     {"profile_id", kProfile},
                     {"table_name", "persons"},
                     {"action_type", action},
                     {"record_id", record},
                     {"payload_json", {{"profile_id", kProfile}, {"before", before}, {"after", after}}},
                     {"db_name", "ridoda_demo"},
                     {"operation_size", size}});
  }
  json pull(const std::string& device, long long cursor, const std::string& profile = kProfile) {
    return call("/api/sync/pull/index.php", json{{"profile_id", profile},
                                                 {"device_id", device},
                                                 {"last_pulled_event_id", cursor},
                                                 {"db_name", "ridoda_demo"}});
  }

  synctest::StandinScope scope;
  cloud_standin::CloudStandin& standin = scope.standin;
  std::string token;
};

const json kOk{{"status", "ok"}};
const json kConflict{{"status", "conflict"}, {"code", "CONFLICT_REJECTED"}};

}  // namespace

TEST_F(SyncStandinTest, EndpointsWantAKnownBearerToken) {
  for (const std::string path : {"/api/sync/push/index.php", "/api/sync/push/index.php/", "/api/sync/push/",
                                 "/api/sync/pull/index.php", "/api/sync/pull/index.php/", "/api/sync/pull/"}) {
    for (const std::string& bearer : {std::string("not-a-token"), std::string()}) {
      const auto response = send(path, json{{"profile_id", kProfile}}, bearer);
      EXPECT_EQ(response.status, 401) << path;
      EXPECT_EQ(json::parse(response.body.toStdString()), (json{{"status", "error"}, {"code", "UNAUTHORIZED"}}));
    }
    EXPECT_EQ(send(path, json{{"profile_id", kProfile}, {"device_id", "d"}}, token).status, 200) << path;
  }
  EXPECT_EQ(send("/api/sync/push/index.php", json::array(), token).status, 400);
}

TEST_F(SyncStandinTest, PushIsSettledByTheFirstRuleThatFits) {
  const json row_a{{"id", "r-1"}, {"full_name", "Ayşe"}, {"phone", "1"}};
  EXPECT_EQ(push("dev-A", 1, "ADD", "r-1", nullptr, row_a), kOk);
  EXPECT_EQ(push("dev-A", 1, "ADD", "r-1", nullptr, row_a), kOk);  // sent again: not stored twice
  EXPECT_EQ(push("dev-A", 2, "ADD", "r-9", nullptr, row_a, kOtherProfile),
            (json{{"status", "deferred"}, {"code", "PROFILE_NOT_READY"}}));

  // Device B's row differs from A's last image in a shared column: rejected, not stored.
  const json stale{{"id", "r-1"}, {"full_name", "Ayşe"}, {"phone", "0"}};
  EXPECT_EQ(push("dev-B", 1, "UPDATE", "r-1", stale, {{"phone", "2"}}), kConflict);
  EXPECT_EQ(push("dev-B", 2, "DELETE", "r-1", stale, nullptr), kConflict);
  // Columns only one side has do not count.
  const json current{{"id", "r-1"}, {"full_name", "Ayşe"}, {"phone", "1"}, {"note", "x"}};
  const json row_b{{"id", "r-1"}, {"full_name", "Ayşe"}, {"phone", "2"}};
  EXPECT_EQ(push("dev-B", 3, "UPDATE", "r-1", current, row_b), kOk);
  // B's own later change is checked against nobody else's image.
  EXPECT_EQ(push("dev-B", 4, "UPDATE", "r-1", stale, {{"id", "r-1"}, {"phone", "3"}}), kOk);
  // A, still holding its own image, now conflicts with B's.
  EXPECT_EQ(push("dev-A", 5, "UPDATE", "r-1", row_a, {{"phone", "4"}}), kConflict);
  // An ADD is never a conflict.
  EXPECT_EQ(push("dev-A", 6, "ADD", "r-1", nullptr, row_a), kOk);

  const json events = standin.sync_events();
  ASSERT_EQ(events.size(), 4u);
  std::vector<std::pair<std::string, json>> stored;
  for (const json& e : events) stored.emplace_back(e["device_id"].get<std::string>(), e["queue_id"]);
  EXPECT_EQ(stored, (std::vector<std::pair<std::string, json>>{{"dev-A", 1}, {"dev-B", 3}, {"dev-B", 4}, {"dev-A", 6}}));
  EXPECT_EQ(events[0]["id"], 1);
  EXPECT_EQ(events[3]["id"], 4);
}

// One refused change of an operation refuses all of it: the changes of it answered "ok" before are
// dropped, the later ones and those sent again get the same answer, and no device pulls any of it.
// A change of a row another device removed is refused too.
TEST_F(SyncStandinTest, AnOperationIsRefusedWhole) {
  const json row{{"id", "r-1"}, {"full_name", "Ayşe"}};
  EXPECT_EQ(push("dev-A", 1, "ADD", "r-1", nullptr, row), kOk);
  EXPECT_EQ(push("dev-A", 2, "DELETE", "r-1", row, nullptr), kOk);
  const auto in_operation = [&](int queue_id, const std::string& action, const std::string& record, json before,
                                json after) { return push_in("dev-B", "tx-edit", 3, queue_id, action, record, before, after); };
  const json other{{"id", "r-2"}, {"full_name", "Fatma"}};
  EXPECT_EQ(in_operation(1, "ADD", "r-2", nullptr, other), kOk);
  EXPECT_EQ(in_operation(2, "UPDATE", "r-1", row, {{"id", "r-1"}, {"full_name", "Ayşe Kaya"}}), kConflict);
  EXPECT_EQ(in_operation(3, "ADD", "r-3", nullptr, {{"id", "r-3"}}), kConflict);
  EXPECT_EQ(in_operation(1, "ADD", "r-2", nullptr, other), kConflict);  // sent again
  EXPECT_EQ(standin.sync_events().size(), 2u);
  EXPECT_EQ(pull("dev-C", 0)["events"].size(), 2u);
}

// Two devices edit one line; B's edit is still arriving (its push cut short, then sent again from
// its first event) when A's edit of the line is logged. B's events sent again count once, and B's
// edit, judged again as it goes into the log, is refused whole at its last event: one edit stands.
TEST_F(SyncStandinTest, AnOperationArrivingWhenAnotherDevicesChangeOfItsRowIsLoggedIsRefusedWhole) {
  const json line{{"id", "l-1"}, {"full_name", "Ayşe"}};
  EXPECT_EQ(push("dev-A", 1, "ADD", "l-1", nullptr, line), kOk);
  const auto edit = [&](const std::string& device, int queue_id, const std::string& action, const std::string& record,
                        json before, json after) {
    return push_in(device, "tx-edit-" + device, 3, queue_id, action, record, before, after);
  };
  EXPECT_EQ(edit("dev-B", 1, "DELETE", "l-1", line, nullptr), kOk);
  EXPECT_EQ(edit("dev-B", 2, "ADD", "l-b", nullptr, {{"id", "l-b"}}), kOk);
  EXPECT_EQ(edit("dev-A", 2, "DELETE", "l-1", line, nullptr), kOk);
  EXPECT_EQ(edit("dev-A", 3, "ADD", "l-a", nullptr, {{"id", "l-a"}}), kOk);
  EXPECT_EQ(edit("dev-A", 4, "ADD", "m-a", nullptr, {{"id", "m-a"}}), kOk);
  EXPECT_EQ(standin.sync_events().size(), 4u);
  EXPECT_EQ(edit("dev-B", 1, "DELETE", "l-1", line, nullptr), kOk);  // sent again: held already
  EXPECT_EQ(edit("dev-B", 2, "ADD", "l-b", nullptr, {{"id", "l-b"}}), kOk);
  EXPECT_EQ(standin.sync_events().size(), 4u);
  EXPECT_EQ(edit("dev-B", 3, "ADD", "m-b", nullptr, {{"id", "m-b"}}), kConflict);
  EXPECT_EQ(edit("dev-B", 1, "DELETE", "l-1", line, nullptr), kConflict);
  EXPECT_EQ(standin.sync_events().size(), 4u);
  EXPECT_EQ(pull("dev-C", 0)["events"].size(), 4u);
}

// Each writer stamps a row in its own wall-clock time: a stamp that differs alone is no conflict.
TEST_F(SyncStandinTest, AStampIsNoColumnOfAConflict) {
  const json row_a{{"id", "r-1"}, {"full_name", "Ayşe"}, {"updated_at", "2030-10-27 12:00:00"}};
  EXPECT_EQ(push("dev-A", 1, "ADD", "r-1", nullptr, row_a), kOk);
  const json seen_by_b{{"id", "r-1"}, {"full_name", "Ayşe"}, {"updated_at", "2030-10-27 11:00:00"}};
  const json changed_by_b{{"id", "r-1"}, {"full_name", "Ayşe Kaya"}, {"updated_at", "2030-10-27 11:05:00"}};
  EXPECT_EQ(push("dev-B", 1, "UPDATE", "r-1", seen_by_b, changed_by_b), kOk);
  // A business column still counts.
  EXPECT_EQ(push("dev-A", 2, "UPDATE", "r-1", row_a, {{"id", "r-1"}, {"full_name", "Fatma"}}), kConflict);
}

TEST_F(SyncStandinTest, PullGivesOtherDevicesEventsAfterTheCursor) {
  const json row{{"id", "r-1"}, {"full_name", "Ayşe"}};
  push("dev-A", 1, "ADD", "r-1", nullptr, row);
  push("dev-B", 1, "ADD", "r-2", nullptr, row);
  push("dev-B", 2, "UPDATE", "r-2", row, {{"id", "r-2"}, {"full_name", "Fatma"}});
  push("dev-A", 2, "UPDATE", "r-1", row, {{"id", "r-1"}, {"full_name", "Zeynep"}});

  const json for_a = pull("dev-A", 0);
  EXPECT_EQ(for_a["status"], "ok");
  EXPECT_EQ(for_a["profile_missing"], false);
  ASSERT_EQ(for_a["events"].size(), 2u);
  EXPECT_EQ(for_a["events"][0],
            (json{{"id", 2},
                  {"table_name", "persons"},
                  {"action_type", "ADD"},
                  {"record_id", "r-2"},
                  {"transaction_uuid", "tx-dev-B1"},
                  {"operation_size", 1},
                  {"payload_json", {{"profile_id", kProfile}, {"before", nullptr}, {"after", row}, {"meta", json::object()}}},
                  {"profile_id", kProfile}}));
  EXPECT_EQ(for_a["events"][1]["id"], 3);

  EXPECT_EQ(pull("dev-A", 2)["events"].size(), 1u);
  EXPECT_EQ(pull("dev-A", 3)["events"].size(), 0u);
  const json for_b = pull("dev-B", 0);
  ASSERT_EQ(for_b["events"].size(), 2u);
  EXPECT_EQ(for_b["events"][0]["id"], 1);
  EXPECT_EQ(for_b["events"][1]["id"], 4);

  const json elsewhere = pull("dev-A", 0, kOtherProfile);
  EXPECT_EQ(elsewhere, (json{{"status", "ok"}, {"events", json::array()}, {"profile_missing", true}, {"more_events", false}}));
}

// Each pulled event carries how many events of its operation the asking device gets (its own
// never come back). The faults: a reply cut at the cap inside an operation, and an operation
// logged again with the next one between its first event and the rest, ids in the new order.
TEST_F(SyncStandinTest, PulledEventsCarryTheirOperationsSizeAndTheFaultsSplitOperations) {
  const auto push_of = [&](const std::string& device, int queue_id, const std::string& operation, int size) {
    const json after{{"id", "r-" + device + std::to_string(queue_id)}, {"full_name", "Ayşe"}};
    return push_in(device, operation, size, queue_id, "ADD", after["id"], nullptr, after);
  };
  for (int queue_id = 1; queue_id <= 3; ++queue_id) EXPECT_EQ(push_of("dev-A", queue_id, "op-A", 3), kOk);
  EXPECT_EQ(push_of("dev-C", 1, "op-C1", 2), kOk);
  EXPECT_EQ(push_of("dev-C", 2, "op-C1", 2), kOk);
  EXPECT_EQ(push_of("dev-C", 3, "op-C2", 1), kOk);
  // "id:operation:size" of each event of a reply.
  const auto seen = [](const json& reply) {
    std::vector<std::string> out;
    for (const json& event : reply["events"])
      out.push_back(event["id"].dump() + ':' + event["transaction_uuid"].get<std::string>() + ':' +
                    event["operation_size"].dump());
    return out;
  };
  using Seen = std::vector<std::string>;
  EXPECT_EQ(seen(pull("dev-B", 0)), (Seen{"1:op-A:3", "2:op-A:3", "3:op-A:3", "4:op-C1:2", "5:op-C1:2", "6:op-C2:1"}));
  EXPECT_EQ(seen(pull("dev-A", 0)), (Seen{"4:op-C1:2", "5:op-C1:2", "6:op-C2:1"}));

  // Cut at two events, inside op-A, once; the next reply keeps operations whole again.
  standin.set_sync_faults(cloud_standin::SyncFaults{.pull_event_cap = 2, .pull_replies_cut_in_operations = 1});
  json reply = pull("dev-B", 0);
  EXPECT_EQ(seen(reply), (Seen{"1:op-A:3", "2:op-A:3"}));
  EXPECT_EQ(reply["more_events"], true);
  EXPECT_EQ(standin.sync_faults().pull_replies_cut_in_operations, 0);
  EXPECT_EQ(seen(pull("dev-B", 2)), (Seen{"3:op-A:3", "4:op-C1:2", "5:op-C1:2"}));

  // op-C1 between op-A's first event and the rest: the log keeps it so for every device after.
  standin.set_sync_faults(cloud_standin::SyncFaults{.interleaved_operations = 1});
  EXPECT_EQ(seen(pull("dev-B", 0)), (Seen{"1:op-A:3", "2:op-C1:2", "3:op-C1:2", "4:op-A:3", "5:op-A:3", "6:op-C2:1"}));
  EXPECT_EQ(standin.sync_faults().interleaved_operations, 0);
  EXPECT_EQ(seen(pull("dev-B", 0)), (Seen{"1:op-A:3", "2:op-C1:2", "3:op-C1:2", "4:op-A:3", "5:op-A:3", "6:op-C2:1"}));
  EXPECT_EQ(seen(pull("dev-C", 0)), (Seen{"1:op-A:3", "4:op-A:3", "5:op-A:3"}));
  // A push after it is still told apart from what the log holds.
  EXPECT_EQ(push_of("dev-A", 2, "op-A", 3), kOk);
  EXPECT_EQ(standin.sync_events().size(), 6u);
}

TEST_F(SyncStandinTest, WorkerPushMessageIsAccepted) {
  core::MySQLAdapter adapter{QVariantMap{}, QStringLiteral("unused")};
  core::SyncWorker worker(adapter, QString::fromStdString(kProfile));
  const json payload{{"profile_id", kProfile}, {"before", nullptr}, {"after", {{"id", "r-7"}}}, {"meta", json::object()}};
  const core::db::OrderedRow message{{QStringLiteral("queue_id"), qint64(11)},
                                     {QStringLiteral("transaction_uuid"), QStringLiteral("tx-11")},
                                     {QStringLiteral("device_id"), QStringLiteral("dev-W")},
                                     {QStringLiteral("profile_id"), QString::fromStdString(kProfile)},
                                     {QStringLiteral("table_name"), QStringLiteral("persons")},
                                     {QStringLiteral("action_type"), QStringLiteral("ADD")},
                                     {QStringLiteral("record_id"), QStringLiteral("r-7")},
                                     {QStringLiteral("payload_json"), core::db::value_to_variant(payload)},
                                     {QStringLiteral("db_name"), QStringLiteral("ridoda_demo")}};
  EXPECT_EQ(worker._post_json(core::SyncWorker::PUSH_ENDPOINT(), message, worker._auth_headers()),
            (json{{"status", "ok"}, {"http_status", 200}}));
  const json events = standin.sync_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["payload_json"], payload);
  EXPECT_EQ(events[0]["device_id"], "dev-W");
}

// Header names and action words fold ASCII letters only: under the shop's locale the C library
// leaves "i" and "I" alone, and "İ" or "ı" is never an ASCII letter.
TEST_F(SyncStandinTest, NamesAndActionWordsFoldAlikeUnderCAndTheShopsLocale) {
  cloud_standin::ReceivedRequest request;
  request.headers = {{"AUTHORIZATION", "Bearer x"}, {"content-type", "application/json"}, {"X-Ä°d", "dotted"}};
  struct Lookup {
    const char* name;
    const char* found;
  };
  const Lookup lookups[] = {
      {"authorization", "Bearer x"}, {"Authorization", "Bearer x"}, {"CONTENT-TYPE", "application/json"},
      {"AuthorizÄ±tion", ""},  // dotless ı
      {"AUTHORÄ°ZATÄ°ON", ""},  // dotted İ
      {"x-Ä°D", "dotted"}, {"x-id", ""}, {"X-Id", ""},
  };
  const json row{{"id", "r-1"}, {"full_name", "Ayşe"}, {"phone", "1"}};
  const json stale{{"id", "r-1"}, {"full_name", "Ayşe"}, {"phone", "0"}};
  int queue_id = 0;
  for (const char* locale : {"C", testsupport::kShopLocale}) {
    SCOPED_TRACE(locale);
    const testsupport::ScopedLocale scoped(locale);
    ASSERT_TRUE(scoped.taken()) << locale << " is not generated on this machine (scripts/setup makes it)";
    for (const Lookup& lookup : lookups) EXPECT_EQ(request.header(lookup.name), lookup.found) << lookup.name;
    ++queue_id;
    EXPECT_EQ(push("dev-A", queue_id, "add", "r-1", nullptr, row), kOk);
    // A stale image is refused only when the word reads as UPDATE or DELETE.
    for (const char* action : {"update", " Update\n", "\tdelete ", "DELETE"})
      EXPECT_EQ(push("dev-B", ++queue_id, action, "r-1", stale, nullptr), kConflict) << action;
    EXPECT_EQ(push("dev-B", ++queue_id, "UPDATÄ°", "r-1", stale, nullptr), kOk);
  }
}
