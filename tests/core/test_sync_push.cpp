#include "core/account/tenant_manager.h"

#include "test_db_log_capture.h"
#include "test_sync_worker_fixture.h"
#include "test_sync_writers_fixture.h"

#include "support/synced_row.h"

#include <tuple>


using cloud_standin::CannedReply;
using synctest::json;
using synctest::s;
using namespace std::chrono_literals;

namespace {

const std::string kPush = "/api/sync/push/index.php";

class SyncPush : public synctest::SyncWritersTest {
 protected:
  void SetUp() override {
    SyncWritersTest::SetUp();
    synctest::sign_in(standin);
    standin.add_catalogue_profile(s(p1), "Merkez");
  }
  // Takes down in the reverse order of SetUp: the account record and the queue rows go before the
  // base class does its own clean-up.
  void TearDown() override {
    core::TenantManager().clear_account_record();
    db().execute_non_query("DELETE FROM local_sync_queue");
    SyncWritersTest::TearDown();
  }
  // Queues one event as change capture stores it; returns its queue id.
  qint64 queue(const QString& table, const QString& record_id, const QString& payload_text,
               const QString& action = QStringLiteral("ADD")) {
    // Every call takes a new transaction_uuid, so each event counts as an operation of its own. A
    // test that needs several events in one operation has to insert them itself.
    db().execute_non_query("INSERT INTO local_sync_queue (transaction_uuid, table_name, action_type, record_id, payload_json) "
                           "VALUES (%s, %s, %s, %s, %s)",
                           {core::new_uuid(), table, action, record_id, payload_text});
    // MAX(id) is the row just inserted as long as ids grow; a row with a negative id does not
    // disturb it.
    return db().fetch_one("SELECT MAX(id) AS m FROM local_sync_queue")->value("m").toLongLong();
  }
  // Queues the addition of a person without adding a row to persons, so only the queue and the
  // requests can be checked afterwards. An empty profile means p1.
  qint64 queue_person(const QString& name, const QString& profile = QString()) {
    const QString id = core::new_uuid();
    const json payload{{"profile_id", s(profile.isEmpty() ? p1 : profile)},
                       {"before", nullptr},
                       {"after", json{{"id", s(id)}, {"full_name", s(name)}}},
                       {"meta", json{{"source", "test"}}}};
    return queue("persons", id, QString::fromStdString(payload.dump()));
  }
  // The ids come in ascending order, so comparing the whole list also fixes which row is which.
  QList<qint64> queued() {
    QList<qint64> ids;
    for (const auto& r : db().fetch_all("SELECT id FROM local_sync_queue ORDER BY id")) ids << r.value("id").toLongLong();
    return ids;
  }
  void canned(int status, const std::string& body, std::chrono::milliseconds delay = 0ms) {
    standin.queue_reply(kPush, CannedReply{status, {{"Content-Type", "application/json"}}, body, delay});
  }
  // Request bodies in order of arrival, over the whole test and not just the last pass. A body
  // that is not JSON makes parse throw and so fails the test.
  std::vector<json> sent() {
    std::vector<json> out;
    for (const auto& r : standin.received(kPush)) out.push_back(json::parse(r.body));
    return out;
  }

  // Must stay declared before standin: members are initialised in order of declaration, and the
  // reference is bound to an object inside scope.
  synctest::StandinScope scope;
  cloud_standin::CloudStandin& standin = scope.standin;
};

TEST_F(SyncPush, AcceptedEventsLeaveTheQueueInOrder) {
  // The id is set by hand to a negative number, while table and action are ordinary ones, so the
  // id alone keeps the row out of the pass.
  db().execute_non_query("INSERT INTO local_sync_queue (id, table_name, action_type, payload_json) "
                         "VALUES (-5, 'persons', 'ADD', '{}')");
  const qint64 first = queue_person("Ayşe");
  queue_person("Fatma");
  worker->push_to_vps();
  EXPECT_EQ(queued(), QList<qint64>{-5});  // never sent, never deleted
  db().execute_non_query("DELETE FROM local_sync_queue");

  const auto messages = sent();
  ASSERT_EQ(messages.size(), 2u);
  std::vector<std::string> keys;
  // Compares the order of the keys as well as their names. This works only because this json type
  // keeps insertion order; a sorted one would put action_type first.
  for (const auto& [key, value] : messages[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"queue_id", "transaction_uuid", "device_id", "profile_id", "table_name",
                                            "action_type", "record_id", "payload_json", "db_name",
                                            "operation_size"}));
  const QString device = db().fetch_one("SELECT device_id FROM sync_state")->value("device_id").toString();
  EXPECT_EQ(messages[0]["queue_id"], first);
  EXPECT_EQ(messages[0]["device_id"], s(device));
  EXPECT_EQ(messages[0]["profile_id"], s(p1));
  // The queue holds the payload as text, but the message carries it as a nested object; a string
  // here could not be indexed by key.
  EXPECT_EQ(messages[0]["payload_json"]["after"]["full_name"], "Ayşe");
  EXPECT_EQ(messages[0]["db_name"], s(core::TenantManager().load_account_record().text("db_name")));
  // The comparison above would also hold if both names were empty, so this is checked separately.
  EXPECT_FALSE(messages[0]["db_name"].get<std::string>().empty());
  EXPECT_EQ(messages[0]["operation_size"], 1);  // a transaction of its own
  EXPECT_EQ(messages[1]["payload_json"]["after"]["full_name"], "Fatma");
  EXPECT_EQ(standin.sync_events().size(), 2u);
}

TEST_F(SyncPush, SettlementByReply) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool deleted;   // the first row left the queue
    bool goes_on;   // the second row was sent
  };
  // With HTTP 200, the statuses ok (in capitals too) and error settle a row. The same error body
  // under 401, 403, 408 or 429 keeps it, so the HTTP status is judged before the body. In the
  // PROFILE_NOT_READY cases the second row is held because it belongs to the same profile, p1; a
  // row of another profile would still go.
  const Case cases[] = {
      {"OK in capitals", 200, R"({"status": "OK"})", true, true},
      {"service error code", 200, R"({"status": "error", "code": "BAD_TABLE"})", true, true},
      {"deferred: kept, sent again later", 200, R"({"status": "deferred", "code": "PROFILE_NOT_READY"})", false, false},
      {"lower-case code", 200, R"({"status": "deferred", "code": "profile_not_ready"})", false, false},
      {"conflict, other code", 200, R"({"status": "conflict", "code": "LATER"})", false, false},
      {"server error", 502, "Bad Gateway", false, false},
      {"plain text 200", 200, "<html>Wi-Fi girişi</html>", false, false},
      {"JSON but no object", 200, "[1, 2]", false, false},
      {"expired session", 401, R"({"status": "error", "code": "UNAUTHORIZED"})", false, false},
      {"throttled", 429, R"({"status": "error", "code": "SLOW_DOWN"})", false, false},
      {"forbidden by a proxy", 403, R"({"status": "error", "code": "FORBIDDEN"})", false, false},
      {"request time-out", 408, R"({"status": "error", "code": "TIMEOUT"})", false, false},
      {"no status", 200, R"({"message": "?"})", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows kept by the former case would otherwise be sent first and use up this case's scripted
    // reply.
    db().execute_non_query("DELETE FROM local_sync_queue");
    const qint64 first = queue_person("A");
    const qint64 second = queue_person("B");
    const std::size_t before = standin.received(kPush).size();
    canned(c.status, c.body);
    worker->push_to_vps();
    EXPECT_EQ(queued().contains(first), !c.deleted);
    EXPECT_EQ(queued().contains(second), !c.goes_on);
    EXPECT_EQ(standin.received(kPush).size() - before, c.goes_on ? 2u : 1u);
  }
}

TEST_F(SyncPush, ANetworkErrorKeepsEverything) {
  dbtest::LogCapture log("core.config");
  queue_person("A");
  queue_person("B");
  // Points the cloud address at a local port picked as free, so that the connection fails and no
  // HTTP reply arrives at all.
  const ScopedEnv nowhere("RIDODA_CLOUD_URL", QByteArray("http://127.0.0.1:") +
                                                  QByteArray::number(testsupport::free_tcp_port()));
  worker->push_to_vps();
  EXPECT_EQ(queued().size(), 2);
  QStringList postponed;
  for (const QString& line : log.warnings())
    if (line.startsWith("Sync push ağ/sunucu hatası nedeniyle ertelendi (queue_id=")) postponed << line;
  // Two rows are waiting but one warning is expected: the pass stops at the first network failure
  // instead of trying each row.
  ASSERT_EQ(postponed.size(), 1);
  EXPECT_TRUE(postponed.front().contains("NETWORK_ERROR"));
}

TEST_F(SyncPush, ConflictUndoesAndLeavesANotice) {
  // Unlike queue_person, this creates a real local row, so the undo of its ADD has something to
  // remove.
  const QString kept = person("Yerel");
  const json payload{{"profile_id", s(p1)}, {"before", nullptr}, {"after", json{{"id", s(kept)}}}};
  queue("persons", kept, QString::fromStdString(payload.dump()));
  // An undo that throws: its before-row names a profile that does not exist.
  const json broken{{"profile_id", s(p1)},
                    {"before", json{{"id", s(core::new_uuid())}, {"profile_id", s(core::new_uuid())}}},
                    {"after", nullptr}};
  queue("persons", QString(), QString::fromStdString(broken.dump()), "UPDATE");
  // The code matters: a conflict with another code, such as LATER in the table above, keeps the
  // row queued and undoes nothing there.
  const char* conflict = R"({"status": "conflict", "code": "CONFLICT_REJECTED"})";
  canned(200, conflict);
  canned(200, conflict);
  worker->push_to_vps();
  // Both rows leave, also the one whose undo failed; the failure is reported in its notice and the
  // event is not pushed again.
  EXPECT_TRUE(queued().isEmpty());
  // The cloud holds nothing of it: the row goes for good, as on every other installation.
  EXPECT_EQ(testsupport::count_of(db(), "persons WHERE id = %s", {kept}), 0);
  const auto notices = db().fetch_all("SELECT message, is_read FROM conflict_logs ORDER BY id");
  ASSERT_EQ(notices.size(), 2);
  EXPECT_EQ(notices[0].value("message").toString(), "DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!");
  // A failed undo gives a notice of two lines: the headline, then the error text behind a fixed
  // prefix.
  const QStringList lines = notices[1].value("message").toString().split('\n');
  ASSERT_EQ(lines.size(), 2);
  // The change stands here, and the notice says so.
  EXPECT_EQ(lines[0], "DİKKAT: Çakışma tespit edildi. Merkez işlemi reddetti, ancak bu kasada geri alınamadı!");
  EXPECT_TRUE(lines[1].startsWith("Yerel geri alma hatası: ")) << s(lines[1]);
  EXPECT_EQ(notices[1].value("is_read").toLongLong(), 0);
}

// An edit of a ledger line refused at the push: the refusal does not say what stands, so its
// notice waits unshown until the pull brings the other till's change of the line (its edit, whose
// new line stands with its amount, or its delete), or a reply with nothing more.
TEST_F(SyncPush, ARefusedEditIsToldWithWhatStandsOnceThePullBringsIt) {
  const QString line = core::new_uuid(), person_id = core::new_uuid();
  // Builds a ledger row as it appears in a payload. The amount goes into both credit_original and
  // transaction_amount, and the time is fixed at 19:49, so a row with another time must overwrite
  // it.
  const auto line_row = [&](const QString& id, const char* type, double amount) {
    return json{{"id", s(id)},          {"profile_id", s(p1)},        {"person_id", s(person_id)},
                {"person_full_name", "Ayşe Yılmaz"}, {"event_date", "2026-12-31 19:49:00"}, {"event_type", type},
                {"description", ""},    {"debt_original", 0.0},       {"credit_original", amount},
                {"currency", "TRY"},    {"transaction_amount", amount}};
  };
  // The notice names the line by its values before the edit, with 2026-12-31 19:49:00 written as
  // 31.12.2026 19:49.
  const std::string named = "Ayşe Yılmaz, NAKİT GİRİŞ (TAHSİLAT), 31.12.2026 19:49";
  // This part is the same in every case, as it tells what was undone here: the edit to 1500,
  // written as 1,500 TRY. Only the text after it depends on the pull.
  const std::string told_here = "DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\nBu satırda bu kasada yapılan "
                                "değişiklik (1,500 TRY) geri alındı: " + named + ".\n";
  struct Case {
    const char* other_till;  // "edit", "delete" or "" (nothing of the line pulled)
    std::string stands;
  };
  const Case cases[] = {
      {"edit", "Satır başka bir kasada önce değiştirilmişti; geçerli olan o hali: Ayşe Yılmaz, DÜZENLENDİ (NAKİT), "
               "31.12.2026 19:55, 1,200 TRY."},
      {"delete", "Satır başka bir kasada önce silinmişti; bu kasadan da kaldırıldı."},
      {"", "Satır ya da işlemin başka bir kaydı başka bir kasada önce değiştirilmişti; merkezdeki hali geçerli ve "
           "eşitlemeyle bu kasaya gelir."},
  };
  // Runs on through the cases, so no pulled event repeats an earlier id: the edit takes 1 and 2,
  // the delete takes 3.
  qint64 next_event = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other_till);
    db().execute_non_query("DELETE FROM conflict_logs");
    // Each case inserts the same line id again, so whatever the former case left must go first.
    db().execute_non_query("DELETE FROM customer_history_events");
    const json before = line_row(line, "NAKİT GİRİŞ (TAHSİLAT)", 1000);
    db().execute_non_query("INSERT INTO customer_history_events (id, profile_id, person_id, person_full_name, event_date, "
                           "event_type, credit_original, currency, transaction_amount) VALUES (%s, %s, %s, %s, "
                           "'2026-12-31 19:49:00', 'NAKİT GİRİŞ (TAHSİLAT)', 1000, 'TRY', 1000)",
                           {line, p1, person_id, QStringLiteral("Ayşe Yılmaz")});
    // This till's edit, as the statement makes it: the line deleted and its replacement added.
    const QString mine = core::new_uuid(), operation = core::new_uuid();
    db().execute_non_query("DELETE FROM customer_history_events WHERE id = %s", {line});
    db().execute_non_query("INSERT INTO customer_history_events (id, profile_id, person_id, person_full_name, event_date, "
                           "event_type, credit_original, currency, transaction_amount) VALUES (%s, %s, %s, %s, "
                           "'2026-12-31 19:50:00', 'DÜZENLENDİ (NAKİT)', 1500, 'TRY', 1500)",
                           {mine, p1, person_id, QStringLiteral("Ayşe Yılmaz")});
    const json deleted{{"profile_id", s(p1)}, {"before", before}, {"after", nullptr}};
    const json added{{"profile_id", s(p1)}, {"before", nullptr}, {"after", line_row(mine, "DÜZENLENDİ (NAKİT)", 1500)}};
    // Both events carry one transaction_uuid, which queue() cannot do. The DELETE holds the old
    // line in its before-row, from which the undo restores it; the ADD names the replacement that
    // the undo removes.
    for (const auto& [action, id, payload] : {std::tuple{"DELETE", line, deleted}, std::tuple{"ADD", mine, added}})
      db().execute_non_query("INSERT INTO local_sync_queue (transaction_uuid, table_name, action_type, record_id, "
                             "payload_json) VALUES (%s, 'customer_history_events', %s, %s, %s)",
                             {operation, QString::fromLatin1(action), id, QString::fromStdString(payload.dump())});
    const char* conflict = R"({"status": "conflict", "code": "CONFLICT_REJECTED"})";
    canned(200, conflict);
    canned(200, conflict);
    worker->push_to_vps();
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(testsupport::count_of(db(), "customer_history_events WHERE id = %s", {line}), 1) << "the line is back";
    EXPECT_EQ(testsupport::count_of(db(), "customer_history_events WHERE id = %s", {mine}), 0);
    // Counts unread notices only, so a notice already stored but held back under another mark does
    // not fail the check.
    EXPECT_EQ(testsupport::count_of(db(), "conflict_logs WHERE is_read = 0"), 0) << "nothing to show yet";

    json events = json::array();
    const QString theirs_operation = core::new_uuid(), theirs = core::new_uuid();
    // Builds an event as the pull delivers it. The operation size is preset to 2 for an edit,
    // which is a DELETE and an ADD under one transaction_uuid.
    const auto event = [&](const char* action, const QString& id, const json& payload) {
      return json{{"id", next_event++},   {"table_name", "customer_history_events"}, {"action_type", action},
                  {"record_id", s(id)}, {"transaction_uuid", s(theirs_operation)},    {"operation_size", 2},
                  {"payload_json", payload}};
    };
    if (std::string(c.other_till) == "edit") {
      json replacement = line_row(theirs, "DÜZENLENDİ (NAKİT)", 1200);
      // This time and the 1200 are what the notice must quote as "31.12.2026 19:55, 1,200 TRY".
      replacement["event_date"] = "2026-12-31 19:55:00";
      events.push_back(event("DELETE", line, deleted));
      events.push_back(event("ADD", theirs, json{{"profile_id", s(p1)}, {"before", nullptr}, {"after", replacement}}));
    } else if (std::string(c.other_till) == "delete") {
      events.push_back(event("DELETE", line, deleted));
      // A plain delete is an operation of one event; left at 2, it would announce a second event
      // that this reply does not hold.
      events.back()["operation_size"] = 1;
    }
    // In the third case the events array is empty, and that reply alone must release the notice
    // with its general wording.
    standin.queue_reply("/api/sync/pull/index.php",
                        CannedReply{200, {{"Content-Type", "application/json"}},
                                    json{{"status", "ok"}, {"events", events}}.dump(), {}});
    worker->pull_from_vps();
    const auto notices = db().fetch_all("SELECT message, is_read FROM conflict_logs ORDER BY id");
    // One notice for the whole edit, although both of its events were refused; separate operations
    // get one each, as in the conflict test above.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].value("is_read").toLongLong(), 0);
    EXPECT_EQ(s(notices[0].value("message").toString()), told_here + c.stands);
  }
}

TEST_F(SyncPush, ProfilesRowsAndUnreadablePayloads) {
  queue_person("A");
  // A profiles row leaves the queue without a request, so four queued rows give three messages.
  const qint64 profile_row = queue("profiles", p1, "{}");
  queue("persons", core::new_uuid(), R"({"after": {"full_name": "no profile"}})");
  // Valid JSON, but a string and not an object: it is sent with an empty object as payload. Like
  // the row before it, which names no profile, it goes out under p1.
  queue("persons", core::new_uuid(), R"("not an object")");
  worker->push_to_vps();
  EXPECT_TRUE(queued().isEmpty());
  EXPECT_FALSE(queued().contains(profile_row));
  const auto messages = sent();
  ASSERT_EQ(messages.size(), 3u);
  for (const auto& m : messages) EXPECT_NE(m["table_name"], "profiles");
  EXPECT_EQ(messages[1]["profile_id"], s(p1));
  EXPECT_EQ(messages[2]["profile_id"], s(p1));
  EXPECT_EQ(messages[2]["payload_json"], json::object());
}

// A change of a profile the cloud lacks stays queued, and so do that profile's later changes; the
// other profiles' changes go. Once the cloud has the profile, they go in order.
TEST_F(SyncPush, AProfileTheCloudLacksKeepsItsChangesQueued) {
  dbtest::LogCapture log("core.config");
  const qint64 first = queue_person("A", p2);
  queue_person("B");
  const qint64 later = queue_person("C", p2);
  worker->push_to_vps();
  // B was queued between the two and still went, so a held profile does not block the others.
  EXPECT_EQ(queued(), (QList<qint64>{first, later}));
  EXPECT_EQ(standin.sync_events().size(), 1u);
  // One warning for two held rows: C is held back without a warning of its own.
  EXPECT_EQ(log.warnings().filter("VPS'te profil (" + p2 + ") hazır değil. İşlem kuyrukta bekliyor").size(), 1);
  standin.add_catalogue_profile(s(p2), "Şube");
  worker->push_to_vps();
  EXPECT_TRUE(queued().isEmpty());
  ASSERT_EQ(standin.sync_events().size(), 3u);
  // Index 0 is B from the first pass. A must come before C, since changes of one profile keep
  // their order even after waiting.
  EXPECT_EQ(standin.sync_events()[1]["payload_json"]["after"]["full_name"], "A");
  EXPECT_EQ(standin.sync_events()[2]["payload_json"]["after"]["full_name"], "C");
}

TEST_F(SyncPush, APassTakesTwoHundredRows) {
  // Profiles rows need no request, which keeps this quick, yet they count towards the limit: 205
  // queued less 200 taken leaves 5.
  for (int i = 0; i < 205; ++i) queue("profiles", p1, "{}");
  worker->push_to_vps();
  EXPECT_EQ(queued().size(), 5);
}

TEST_F(SyncPush, WithoutATokenTheQueueIsNotRead) {
  dbtest::LogCapture log("core.config");
  // Takes back the sign-in done in SetUp, and with it the token.
  core::TenantManager().clear_account_record();
  queue_person("A");
  worker->push_to_vps();
  EXPECT_EQ(queued().size(), 1);
  EXPECT_TRUE(standin.received(kPush).empty());
  // The device still has its id in sync_state, although the pass was skipped.
  EXPECT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM sync_state WHERE device_id <> ''")->value("n").toLongLong(), 1);
  EXPECT_TRUE(log.warnings().contains("Sync push skipped: API token is missing or expired."));
}

// A worker whose thread runs one push pass.
class OnePushWorker : public core::SyncWorker {
 public:
  using core::SyncWorker::SyncWorker;
  // A QThread must not be destroyed while it runs. Waiting here, before the base destructor
  // starts, also covers a test that returns early from a failed ASSERT.
  ~OnePushWorker() override { wait(); }

 protected:
  void run() override { push_to_vps(); }
};

TEST_F(SyncPush, AStopEndsThePassAfterTheRowInFlight) {
  const qint64 first = queue_person("A");
  const qint64 second = queue_person("B");
  // The delay keeps the first request unanswered long enough for the interruption to arrive while
  // it is in flight.
  canned(200, R"({"status": "ok"})", 600ms);
  OnePushWorker pusher(db(), p1);
  pusher.start();
  // Interrupting before the request has arrived could end the pass with nothing sent, which would
  // test something else.
  ASSERT_TRUE(synctest::eventually([&] { return standin.received(kPush).size() == 1; }));
  pusher.requestInterruption();
  ASSERT_TRUE(pusher.wait(60000));
  // The reply to the request in flight is still awaited and applied, so a row the cloud accepted
  // does not stay queued to be sent twice.
  EXPECT_FALSE(queued().contains(first));
  EXPECT_TRUE(queued().contains(second));
  EXPECT_EQ(standin.received(kPush).size(), 1u);
}

}  // namespace
