#include "sync_pull_fixture.h"

#include "test_db_log_capture.h"

#include "core/logging.h"
#include "core/records/change_capture.h"
#include "core/sync/sync_pull_reply.h"
#include "support/synced_row.h"

#include <future>
#include <thread>

using synctest::json;
using namespace std::chrono_literals;

namespace {

// Adds two readers to the shared fixture, one for what the worker last sent and one for what it
// told the user.
class SyncPull : public synctest::SyncPullTest {
 protected:
  json last_pull_request() {
    const auto seen = standin.received(kPull);
    return seen.empty() ? json() : json::parse(seen.back().body);
  }
  // The conflict notices written so far, oldest first.
  QStringList notices() { return testsupport::conflict_notices(db_a()); }
};

TEST_F(SyncPull, RequestCarriesTheFourFieldsAndAppliesNewEventsInIdOrder) {
  // With the cursor at 3, both events numbered 3 are old, whether the id is a number or text. 7.9
  // is cut to 7, and an entry without an id reads as 0, below the cursor. That leaves 5 and 7 to
  // apply.
  worker->_set_profile_last_pulled_event_id(pa, 3);
  const QString p5 = core::new_uuid(), p3 = core::new_uuid(), p7 = core::new_uuid(), p0 = core::new_uuid();
  json no_id = person_add(nullptr, p0, "Kimliksiz");
  no_id.erase("id");
  reply_events(json::array({person_add(5, p5, "Beş"), person_add(3, p3, "Üç"), person_add("3", p3, "Üç bis"),
                            person_add(7.9, p7, "Yedi"), no_id}));
  standin.queue_reply(kPull, cloud_standin::CannedReply{
                                 200, {}, R"({"status": "OK", "events": [], "profile_missing": false})", {}});
  // The first reply above answers; status "OK" in capitals is the same answer.
  worker->pull_from_vps();

  const json sent = last_pull_request();
  std::vector<std::string> keys;
  for (auto it = sent.begin(); it != sent.end(); ++it) keys.push_back(it.key());
  // The comparison covers order as well as names: json here keeps its members in insertion order,
  // and these four are not alphabetical.
  EXPECT_EQ(keys, (std::vector<std::string>{"profile_id", "device_id", "last_pulled_event_id", "db_name"}));
  EXPECT_EQ(sent["profile_id"], pa.toStdString());
  EXPECT_EQ(sent["last_pulled_event_id"], 3);
  EXPECT_EQ(sent["device_id"], a()._get_or_create_device_id().toStdString());

  EXPECT_EQ(full_name(db_a(), p5), "Beş");
  EXPECT_EQ(full_name(db_a(), p7), "Yedi");
  EXPECT_EQ(full_name(db_a(), p3), "<none>");
  EXPECT_EQ(full_name(db_a(), p0), "<none>");
  EXPECT_EQ(cursor_of(db_a(), pa), 7);
  // One signal for the whole pass, holding both events, rather than one signal for each event.
  EXPECT_EQ(applied_ids(), (QList<QList<qint64>>{{5, 7}}));
  const QVariantMap first = applied_signals[0].toList()[0].toMap();
  EXPECT_EQ(first.value("table_name").toString(), "persons");
  EXPECT_EQ(first.value("action_type").toString(), "ADD");
  EXPECT_EQ(first.value("profile_id").toString(), pa);
  EXPECT_EQ(first.value("record_id").toString(), p5);
  EXPECT_EQ(first.value("payload_json").toMap().value("after").toMap().value("full_name").toString(), "Beş");
  // Rows written by a pull must not enter the upload queue, or every change from the cloud would
  // be sent straight back to it.
  EXPECT_EQ(queued(db_a()), 0);

  // "OK" in capitals, no events: nothing more.
  worker->pull_from_vps();
  EXPECT_EQ(last_pull_request()["last_pulled_event_id"], 7);
  EXPECT_EQ(applied_ids().size(), 1);
}

TEST_F(SyncPull, RepliesWithoutAListOfEventsApplyNothing) {
  // Covers a list that is absent, null, an object or a text, and two replies with a real list but
  // a status that is "error" or missing. A list alone is therefore not enough: the status must say
  // ok.
  const std::vector<std::string> bodies{R"({"status": "ok"})", R"({"status": "ok", "events": null})",
                                        R"({"status": "ok", "events": {"id": 4}})", R"({"status": "ok", "events": "x"})",
                                        R"({"status": "error", "events": [{"id": 9}]})", R"({"events": []})"};
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    standin.queue_reply(kPull, cloud_standin::CannedReply{200, {}, body, {}});
    worker->pull_from_vps();
    // cursor_of gives -1 for a profile that has no stored cursor, so this also shows that no 0 was
    // written.
    EXPECT_EQ(cursor_of(db_a(), pa), -1);
  }
  EXPECT_TRUE(applied_signals.isEmpty());
}

TEST_F(SyncPull, NoTokenSendsNothing) {
  // Removing the account record takes the API token away, so the pass must stop before any request
  // is sent.
  core::TenantManager().clear_account_record();
  dbtest::LogCapture log("core.config");
  worker->pull_from_vps();
  EXPECT_TRUE(standin.received(kPull).empty());
  EXPECT_TRUE(log.warnings().contains("Sync pull skipped: API token is missing or expired."));
  // The device id is made even so.
  EXPECT_EQ(db_a().fetch_one("SELECT COUNT(*) AS n FROM sync_state")->value("n").toInt(), 1);
}

TEST_F(SyncPull, AFailingEventRollsBackAloneAndTheNextPassStartsAtIt) {
  const QString good = core::new_uuid(), bad = core::new_uuid(), later = core::new_uuid();
  // The bad event names a profile this database does not have: its row breaks the foreign key.
  const json events = json::array({person_add(1, good, "İlk"), person_add(2, bad, "Bozuk", core::new_uuid()),
                                   person_add(3, later, "Sonra")});
  // Event 1 is committed before event 2 fails, so its row and the cursor at 1 survive the
  // exception. Event 3 is not tried, because passing over 2 would move the cursor beyond an event
  // that may still succeed.
  reply_events(events);
  EXPECT_THROW(worker->pull_from_vps(), std::exception);
  EXPECT_EQ(full_name(db_a(), good), "İlk");
  EXPECT_EQ(full_name(db_a(), bad), "<none>");
  EXPECT_EQ(full_name(db_a(), later), "<none>");
  EXPECT_EQ(cursor_of(db_a(), pa), 1);
  // The pass ended with an exception, so even event 1, which was stored, is not announced.
  EXPECT_TRUE(applied_signals.isEmpty());

  reply_events(events);
  EXPECT_THROW(worker->pull_from_vps(), std::exception);
  EXPECT_EQ(last_pull_request()["last_pulled_event_id"], 1);
  EXPECT_EQ(cursor_of(db_a(), pa), 1);
  // Two failures are not yet worth a notice; the event may still succeed on the next pass.
  EXPECT_EQ(db_a().fetch_one("SELECT COUNT(*) AS n FROM conflict_logs")->value("n").toInt(), 0);

  // The third pass that meets it sets it aside, with one notice, and goes on.
  reply_events(events);
  worker->pull_from_vps();
  EXPECT_EQ(full_name(db_a(), bad), "<none>");
  EXPECT_EQ(full_name(db_a(), later), "Sonra");
  EXPECT_EQ(cursor_of(db_a(), pa), 3);
  // Only 3 is listed. Event 1 landed in the first pass, which announced nothing, and event 2 was
  // set aside, although the cursor has moved past all three.
  EXPECT_EQ(applied_ids(), (QList<QList<qint64>>{{3}}));
  const auto written = db_a().fetch_all("SELECT message FROM conflict_logs");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(written.front().value("message").toString().contains("(olay no: 2, kişi kaydı, kayıt no: " + bad + "): "));
  // All three ids are now at or below the cursor, so the set-aside event is not tried again and no
  // second notice appears.
  reply_events(events);
  worker->pull_from_vps();
  EXPECT_EQ(db_a().fetch_one("SELECT COUNT(*) AS n FROM conflict_logs")->value("n").toInt(), 1);
}

TEST_F(SyncPull, RepliesThatAreNoAnswerAreLoggedAsAnExcerpt) {
  // A large plain text, an HTML error page with status 502, and JSON that is a list instead of an
  // object. None of them may make the pass throw.
  const struct {
    int status;
    std::string body;
  } cases[] = {{200, std::string(1 << 20, 'x')}, {502, "<html>" + std::string(100000, 'y') + "</html>"},
               {200, "[" + std::string(200000, '1') + "]"}};
  for (const auto& c : cases) {
    dbtest::LogCapture log("core.config");
    standin.queue_reply(kPull, cloud_standin::CannedReply{c.status, {}, c.body, {}});
    worker->pull_from_vps();
    ASSERT_EQ(log.warnings().size(), 1);
    const QString line = log.warnings().front();
    EXPECT_TRUE(line.startsWith("Sync pull skipped: ")) << line.left(200).toStdString();
    // The bodies run from about 100 KB to 1 MiB, so a line below 600 characters can hold only a
    // small part of one. The full size is still given: for the 502 page that is 6 + 100000 + 7 =
    // 100013 bytes.
    EXPECT_LT(line.size(), 600);
    EXPECT_TRUE(line.contains(QString::number(c.body.size()) + " bytes in all")) << line.toStdString();
  }
  EXPECT_EQ(cursor_of(db_a(), pa), -1);
}

TEST_F(SyncPull, APassHandlesAtMostTenThousandEventsLowestFirst) {
  // Events of a table no statement may name: each moves the cursor and writes nothing.
  json events = json::array();
  // Written from the highest id down, so the limit can keep the lowest ids only if the events are
  // sorted before they are cut. Cutting first would apply 10005 to 6, and the cursor would then
  // hide 1 to 5 for good.
  for (int id = 10005; id >= 1; --id)
    events.push_back(json{{"id", id}, {"table_name", "no such"}, {"action_type", "ADD"}, {"payload_json", "{}"}});
  reply_events(events);
  worker->pull_from_vps();
  EXPECT_EQ(cursor_of(db_a(), pa), 10000);
  ASSERT_EQ(applied_ids().size(), 1);
  // Events that write nothing are still counted as applied and announced.
  EXPECT_EQ(applied_ids().front().size(), 10000);
  EXPECT_EQ(applied_ids().front().front(), 1);
  // The same reply again: 1 to 10000 are behind the cursor, so the five left over from the first
  // pass are taken now.
  reply_events(events);
  worker->pull_from_vps();
  EXPECT_EQ(cursor_of(db_a(), pa), 10005);
  EXPECT_EQ(applied_ids().back(), (QList<qint64>{10001, 10002, 10003, 10004, 10005}));
}

TEST_F(SyncPull, EntriesThatCannotBeOrderedAreSetAsideWithOneNoticeEach) {
  const QString p1 = core::new_uuid(), p2 = core::new_uuid(), p3 = core::new_uuid(), p4 = core::new_uuid();
  const QString odd_record = core::new_uuid();
  json bad_text = person_add("abc", odd_record, "Metin");
  // Each entry is paired with part of the notice it must cause. The kind of record is named from
  // table_name, with separate wordings for an unknown table ("sales_x") and for none at all. An
  // entry that is no object has no such fields, so its own text is quoted instead.
  const struct {
    json entry;
    std::string notice_part;
  } odd[] = {
      {bad_text, "(olay no: \"abc\", kişi kaydı, kayıt no: " + odd_record.toStdString() + ")"},
      {json{{"id", json{{"n", 5}}}, {"table_name", "sales"}}, "(olay no: {\"n\": 5}, satış, kayıt no: )"},
      {json{{"id", json{{"n", 6}}}, {"table_name", "sales_x"}}, "(olay no: {\"n\": 6}, bilinmeyen türde kayıt, kayıt no: )"},
      {json{{"id", 1e30}}, "(olay no: 1e+30, türü belirtilmemiş kayıt, kayıt no: )"},
      {json{{"id", "7a"}}, "(olay no: \"7a\","},
      {json{{"id", json::array({1})}}, "(olay no: [1],"},
      {json("bir metin"), "okunamadı ve atlandı: \"bir metin\""},
      {json(42), "okunamadı ve atlandı: 42"},
      {json::array({1, 2}), "okunamadı ve atlandı: [1, 2]"},
  };
  // Good events before, between and after the odd entries; empty entries read as id 0.
  json events = json::array({person_add(1, p1, "Bir"), nullptr, json::object(), false});
  for (const auto& o : odd) events.push_back(o.entry);
  events.push_back(person_add(3, p3, "Üç"));
  // Indexes 0 to 3 hold the first good event and the three empty entries, and 4 and 5 the first
  // two odd ones. Position 6 therefore puts event 2 between odd entries.
  events.insert(events.begin() + 6, person_add(2, p2, "İki"));

  dbtest::LogCapture log("core.config");
  reply_events(events);
  worker->pull_from_vps();
  EXPECT_EQ(full_name(db_a(), p1), "Bir");
  EXPECT_EQ(full_name(db_a(), p2), "İki");
  EXPECT_EQ(full_name(db_a(), p3), "Üç");
  EXPECT_EQ(full_name(db_a(), odd_record), "<none>");
  EXPECT_EQ(cursor_of(db_a(), pa), 3);
  EXPECT_EQ(applied_ids(), (QList<QList<qint64>>{{1, 2, 3}}));
  const QStringList first = notices();
  // Nine notices for nine odd entries: null, {} and false read as id 0 and are passed over
  // silently. The loop below also relies on the notices keeping the order of the reply.
  ASSERT_EQ(first.size(), static_cast<qsizetype>(std::size(odd))) << first.join('\n').toStdString();
  for (std::size_t i = 0; i < std::size(odd); ++i) {
    EXPECT_TRUE(first[static_cast<qsizetype>(i)].startsWith("DİKKAT: Merkezden gelen")) << i;
    EXPECT_TRUE(first[static_cast<qsizetype>(i)].contains(QString::fromStdString(odd[i].notice_part)))
        << first[static_cast<qsizetype>(i)].toStdString();
  }
  EXPECT_EQ(log.warnings().filter("set aside an entry that cannot be ordered").size(),
            static_cast<qsizetype>(std::size(odd)));

  // The service sends them again beside a new event: the new one lands, no notice is repeated,
  // neither by this worker nor by one started afresh.
  const QString p4_name = QStringLiteral("Dört");
  events.push_back(person_add(4, p4, p4_name));
  reply_events(events);
  worker->pull_from_vps();
  EXPECT_EQ(full_name(db_a(), p4), p4_name);
  EXPECT_EQ(cursor_of(db_a(), pa), 4);
  EXPECT_EQ(applied_ids().back(), (QList<qint64>{4}));
  // A new worker has none of the old one's members, so a record kept only in the worker object
  // would let the nine notices appear again.
  worker = make_worker(db_a(), pa);
  reply_events(events);
  worker->pull_from_vps();
  EXPECT_EQ(notices(), first);
}

// Ids the cursor cannot hold, a number no double holds and `true` stand between good events, as
// written by the service; so does an event whose row holds such a number, and a member of the
// reply the pull does not read. Each odd entry is set aside with one notice, the reply stays
// readable and the good events are applied.
TEST_F(SyncPull, IdsOutsideTheCursorsRangeAreSetAsideAndTheRestApplied) {
  const QString p1 = core::new_uuid(), p2 = core::new_uuid(), p3 = core::new_uuid(), p4 = core::new_uuid();
  // The first id is 2^63, one more than a signed 64-bit integer holds, and the second is 2^64 - 1,
  // the largest unsigned one. 1e400 and -1E+999 lie beyond the range of a double, which ends near
  // 1.8e308. The notices must show each id as it was written, not a rounded or clamped value.
  const struct {
    const char* id;
    const char* notice_part;
  } odd[] = {
      {"9223372036854775808", "olay numarası geçerli bir tam sayı değil; değişiklik sıraya konamadı ve atlandı "
                              "(olay no: 9223372036854775808, kişi kaydı, kayıt no: "},
      {"18446744073709551615", "(olay no: 18446744073709551615, kişi kaydı,"},
      {"1e400", "(olay no: 1e400, kişi kaydı,"},
      {"-1E+999", "(olay no: -1E+999, kişi kaydı,"},
      {"true", "(olay no: true, kişi kaydı,"},
  };
  json events = json::array({person_add(1, p1, "Bir")});
  QStringList odd_records;
  for (std::size_t i = 0; i < std::size(odd); ++i) {
    odd_records << core::new_uuid();
    // A json value cannot carry a number such as 1e400, so a text mark stands in its place until
    // the body has been written out as text.
    events.push_back(person_add("@" + std::to_string(i), odd_records.back(), "Tuhaf"));
    if (i == 1) events.push_back(person_add(2, p2, "İki"));
  }
  json big = person_add(3, p3, "Büyük");
  big["payload_json"]["after"]["notes"] = "@big";
  events.push_back(big);
  events.push_back(person_add(4, p4, "Dört"));
  std::string body = json{{"status", "ok"}, {"server_load", "@load"}, {"events", events}, {"profile_missing", false}}.dump();
  // Replaces the mark together with its quotes, which turns a JSON string into a bare number or
  // word. The mark must occur in the body: with no match, replace would be given npos and throw.
  const auto write_raw = [&](const std::string& mark, const std::string& text) {
    const std::string quoted = "\"" + mark + "\"";
    body.replace(body.find(quoted), quoted.size(), text);
  };
  for (std::size_t i = 0; i < std::size(odd); ++i) write_raw("@" + std::to_string(i), odd[i].id);
  // A 1 followed by 400 zeros, so an integer in form but far beyond what a double holds.
  write_raw("@big", "1" + std::string(400, '0'));
  write_raw("@load", "-1e400");

  // The second round sends the identical body, and every expectation stays the same: no row,
  // signal or notice may be added.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    standin.queue_reply(kPull, cloud_standin::CannedReply{200, {}, body, {}});
    worker->pull_from_vps();
    EXPECT_EQ(full_name(db_a(), p1), "Bir");
    EXPECT_EQ(full_name(db_a(), p2), "İki");
    EXPECT_EQ(full_name(db_a(), p3), "<none>");
    EXPECT_EQ(full_name(db_a(), p4), "Dört");
    for (const QString& record : odd_records) EXPECT_EQ(full_name(db_a(), record), "<none>");
    EXPECT_EQ(cursor_of(db_a(), pa), 4);
    // Event 3 is missing from the signal because its row was not written, yet the cursor stands at
    // 4, so it is not fetched again.
    EXPECT_EQ(applied_ids(), (QList<QList<qint64>>{{1, 2, 4}}));

    const QStringList told = notices();
    // Five notices for the odd ids and one for event 3, whose id is fine but whose row holds the
    // oversized number.
    ASSERT_EQ(told.size(), static_cast<qsizetype>(std::size(odd)) + 1) << told.join('\n').toStdString();
    for (std::size_t i = 0; i < std::size(odd); ++i) {
      const QString& notice = told[static_cast<qsizetype>(i)];
      EXPECT_TRUE(notice.startsWith("DİKKAT: Merkezden gelen bir değişikliğin olay numarası")) << notice.toStdString();
      EXPECT_TRUE(notice.contains(QString::fromUtf8(odd[i].notice_part))) << notice.toStdString();
      EXPECT_TRUE(notice.contains("kayıt no: " + odd_records[static_cast<qsizetype>(i)])) << notice.toStdString();
    }
    EXPECT_EQ(told.back(), "DİKKAT: Merkezden gelen bir değişiklikte okunamayacak kadar büyük bir sayı var; "
                           "değişiklik atlandı (olay no: 3, kişi kaydı, kayıt no: " + p3 + ").");
  }
}

// A payload given as JSON text holding a number no double holds, and an id text that holds a NUL
// after its digits: each is set aside with its one notice, the events around them are applied and
// the cursor moves past them.
TEST_F(SyncPull, APayloadTextPastTheDoubleRangeAndAnIdTextWithANulAreSetAside) {
  const QString p1 = core::new_uuid(), p4 = core::new_uuid(), big_text = core::new_uuid(), nul_id = core::new_uuid();
  json big = person_add(3, big_text, "Büyük");
  big["payload_json"]["after"]["notes"] = "@big";
  // The payload becomes a text inside the event, so the reply itself parses without trouble and
  // the oversized number shows up only when that text is parsed in turn.
  big["payload_json"] = big["payload_json"].dump();
  // The explicit length of 3 keeps the NUL and the x. Built from the bare literal, the string
  // would end at the NUL and be an ordinary "2".
  const json events = json::array({person_add(1, p1, "Bir"), person_add(std::string("2\0x", 3), nul_id, "Sıfırlı"),
                                    big, person_add(4, p4, "Dört")});
  std::string body = json{{"status", "ok"}, {"events", events}}.dump();
  // Dumping the payload and then the body escapes the inner quotes, so the mark is found with
  // backslashes before them. They are replaced along with it and leave a bare 1e400 in the payload
  // text.
  const std::string mark = R"(\"@big\")";
  ASSERT_NE(body.find(mark), std::string::npos);
  body.replace(body.find(mark), mark.size(), "1e400");

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    standin.queue_reply(kPull, cloud_standin::CannedReply{200, {}, body, {}});
    worker->pull_from_vps();
    EXPECT_EQ(full_name(db_a(), p1), "Bir");
    EXPECT_EQ(full_name(db_a(), p4), "Dört");
    EXPECT_EQ(full_name(db_a(), big_text), "<none>");
    EXPECT_EQ(full_name(db_a(), nul_id), "<none>");
    EXPECT_EQ(cursor_of(db_a(), pa), 4);
    EXPECT_EQ(applied_ids(), (QList<QList<qint64>>{{1, 4}}));
    const QStringList told = notices();
    // One notice for each cause, and still two after the second round: the first speaks of the id
    // that cannot be ordered, the second of the number in event 3.
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith("DİKKAT: Merkezden gelen bir değişikliğin olay numarası")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("kişi kaydı, kayıt no: " + nul_id)) << told[0].toStdString();
    EXPECT_EQ(told[1], "DİKKAT: Merkezden gelen bir değişiklikte okunamayacak kadar büyük bir sayı var; "
                       "değişiklik atlandı (olay no: 3, kişi kaydı, kayıt no: " + big_text + ").");
  }
}

TEST_F(SyncPull, AFloodOfUnorderableEntriesIsNoticedOnlyUpToTheBound) {
  json events = json::array();
  // Goes 50 past the bound. The valid event is added after all of these, so it lands only if the
  // flood does not end the pass.
  for (std::size_t i = 0; i < core::sync_pull::kUnorderedKept + 50; ++i)
    events.push_back(json{{"id", "x" + std::to_string(i)}});
  const QString later = core::new_uuid();
  events.push_back(person_add(1, later, "Sonra"));
  dbtest::LogCapture log("core.config");
  reply_events(events);
  worker->pull_from_vps();
  EXPECT_EQ(full_name(db_a(), later), "Sonra");
  // Each entry up to the bound gets its own row in conflict_logs; the 50 beyond it share a single
  // log line, so a bad reply cannot fill the table.
  EXPECT_EQ(db_a().fetch_one("SELECT COUNT(*) AS n FROM conflict_logs")->value("n").toLongLong(),
            static_cast<qint64>(core::sync_pull::kUnorderedKept));
  EXPECT_EQ(log.warnings().filter("set aside 50 more entries that cannot be ordered").size(), 1);
}

TEST_F(SyncPull, RollbackEventsUndoThroughTheRollbackPathAndMoveTheCursor) {
  const QString person = core::new_uuid();
  reply_events(json::array({person_add(1, person, "Ayşe")}));
  worker->pull_from_vps();
  const json before{{"id", person.toStdString()}, {"profile_id", pa.toStdString()}, {"full_name", "Ayşe"}};
  const json after{{"id", person.toStdString()}, {"profile_id", pa.toStdString()}, {"full_name", "Ayşe Kaya"}};
  // Changes the row directly, so that there is a later state for the rollback to undo.
  db_a().execute_non_query("UPDATE persons SET full_name = 'Ayşe Kaya' WHERE id = %s", {person});

  // The payload is sent as JSON text and the action as " rollback ", so parsing the text and
  // trimming and upper-casing the action are covered along the way; the signal must say
  // "ROLLBACK".
  const auto rollback = [&](const json& id, const std::string& table, const json& meta, const json& rows_before) {
    return json{{"id", id},
                {"table_name", table},
                {"action_type", " rollback "},
                {"record_id", table == "profiles" ? pa.toStdString() : person.toStdString()},
                {"payload_json", json{{"profile_id", pa.toStdString()}, {"before", rows_before}, {"after", after},
                                      {"meta", meta}}.dump()}};
  };
  // Without original_action nothing changes, yet the event counts.
  reply_events(json::array({rollback(2, "persons", json::object(), before)}));
  worker->pull_from_vps();
  EXPECT_EQ(full_name(db_a(), person), "Ayşe Kaya");
  EXPECT_EQ(cursor_of(db_a(), pa), 2);
  ASSERT_EQ(applied_signals.size(), 2);
  EXPECT_EQ(applied_signals[1].toList()[0].toMap().value("action_type").toString(), "ROLLBACK");

  // With original_action given as UPDATE, the undo writes the "before" row back, so "Ayşe Kaya"
  // becomes "Ayşe" again.
  reply_events(json::array({rollback(3, "persons", json{{"original_action", "UPDATE"}}, before)}));
  worker->pull_from_vps();
  EXPECT_EQ(full_name(db_a(), person), "Ayşe");
  EXPECT_EQ(cursor_of(db_a(), pa), 3);

  // A rollback of `profiles` is undone like any row, never handed to the profile handler.
  const json old_profile{{"id", pa.toStdString()}, {"name", "Eski Merkez"}};
  reply_events(json::array({rollback(4, "profiles", json{{"original_action", "UPDATE"}}, old_profile)}));
  worker->pull_from_vps();
  // The profile was called "Merkez" until now, so this name can have come only from the event's
  // "before" row.
  EXPECT_EQ(names(db_a()), QStringList{"Eski Merkez"});
  EXPECT_EQ(cursor_of(db_a(), pa), 4);
  EXPECT_TRUE(standin.received("/api/sync/profiles/export.php").empty());
  EXPECT_EQ(queued(db_a()), 0);
}

TEST_F(SyncPull, DeletingTheOwnProfileEndsThePassOtherProfilesDoNot) {
  const QString other = a().create_local_profile(QStringLiteral("Şube")).value("id").toString();
  const QString first = core::new_uuid(), second = core::new_uuid();
  // The payload holds nothing but "before" and names no profile_id, so the profile to delete has
  // to be found from record_id or the old row.
  const auto delete_of = [](const json& id, const QString& profile, const char* name) {
    return json{{"id", id},
                {"table_name", "profiles"},
                {"action_type", "delete"},
                {"record_id", profile.toStdString()},
                {"payload_json", json{{"before", json{{"id", profile.toStdString()}, {"name", name}}}}}};
  };
  // The deleted profile is not the worker's own, so the pass goes on and event 11 still lands.
  reply_events(json::array({delete_of(10, other, "Şube"), person_add(11, first, "Bir")}));
  worker->pull_from_vps();
  EXPECT_EQ(names(db_a()), QStringList{"Merkez"});
  EXPECT_EQ(full_name(db_a(), first), "Bir");
  ASSERT_EQ(deleted_signals.size(), 1);
  EXPECT_EQ(deleted_signals[0].value("profile_id").toString(), other);
  EXPECT_EQ(applied_ids(), (QList<QList<qint64>>{{10, 11}}));

  // Here the worker's own profile goes. Event 13 must not be applied, since its person would
  // belong to a profile that no longer exists. The reply also says that the cloud copy is missing,
  // which would normally cause an upload.
  reply_events(json::array({delete_of(12, pa, "Merkez"), person_add(13, second, "İki")}), true);
  worker->pull_from_vps();
  EXPECT_TRUE(names(db_a()).isEmpty());
  EXPECT_EQ(full_name(db_a(), second), "<none>");
  ASSERT_EQ(deleted_signals.size(), 2);
  EXPECT_EQ(deleted_signals[1].value("profile_id").toString(), pa);
  // Listed, and the upload of a missing profile finds nothing left to send.
  EXPECT_EQ(applied_ids().last(), QList<qint64>{12});
  EXPECT_TRUE(standin.received("/api/sync/profiles/import.php").empty());
}

TEST_F(SyncPull, AnEventOfAnotherProfileLandsThereTheCursorStaysTheWorkers) {
  const QString other = a().create_local_profile(QStringLiteral("Şube")).value("id").toString();
  const QString person = core::new_uuid();
  json event = person_add(21, person, "Öteki", other);
  event["profile_id"] = pa.toStdString();  // the payload's profile comes first
  reply_events(json::array({event}));
  worker->pull_from_vps();
  EXPECT_EQ(db_a().fetch_one("SELECT profile_id FROM persons WHERE id = %s", {person})->value("profile_id").toString(),
            other);
  EXPECT_EQ(cursor_of(db_a(), pa), 21);
  // Had the cursor of the other profile moved to 21 as well, its own pull would start there and
  // could miss earlier events it has not yet seen.
  EXPECT_EQ(cursor_of(db_a(), other), -1);
  EXPECT_EQ(applied_signals[0].toList()[0].toMap().value("profile_id").toString(), other);
}

TEST_F(SyncPull, AMissingCloudCopyIsUploadedUnlessTombstoned) {
  // The second argument sets "profile_missing" in the reply. There are no events, so the upload is
  // the only thing this pass has to do.
  reply_events(json::array(), true);
  worker->pull_from_vps();
  const auto uploads = standin.received("/api/sync/profiles/import.php");
  ASSERT_EQ(uploads.size(), 1u);
  const json sent = json::parse(uploads[0].body);
  EXPECT_EQ(sent["snapshot"]["profile"]["id"], pa.toStdString());
  EXPECT_EQ(sent["transaction_uuid"].get<std::string>().size(), 36u);

  // A refused upload is only a warning.
  standin.queue_reply("/api/sync/profiles/import.php", cloud_standin::CannedReply{500, {}, "{}", {}});
  reply_events(json::array(), true);
  {
    dbtest::LogCapture log("core.config");
    // The upload is answered with 500, and the pull must still return normally and leave only the
    // warning.
    worker->pull_from_vps();
    EXPECT_TRUE(log.warnings().filter("Remote profile missing snapshot push deferred (profile_id=" + pa).size() == 1);
  }

  db_a().transaction_scope([&](core::Cursor& cursor) { a()._record_local_tombstone(pa, "Merkez", "tx", cursor); });
  reply_events(json::array(), true);
  worker->pull_from_vps();
  // The two are the accepted upload and the refused one. With the tombstone in place, the third
  // pass sends none, so a profile deleted here is not put back in the cloud.
  EXPECT_EQ(standin.received("/api/sync/profiles/import.php").size(), 2u);
}

TEST_F(SyncPull, AStopMidPassKeepsCommittedBatchesAndEmitsNothing) {
  const QString locked = core::new_uuid(), first = core::new_uuid(), last = core::new_uuid();
  db_a().execute_non_query("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, 'Kilitli')", {locked, pa});
  // Batches of 250: the first ends at 250, the second holds the locked row at 251 and ends at 500.
  json update = person_add(251, locked, "Açıldı");
  update["action_type"] = "UPDATE";
  json events = json::array({person_add(1, first, "Bir")});
  for (int id = 2; id <= 500; ++id)
    events.push_back(id == 251 ? update : json{{"id", id}, {"table_name", "no such"}, {"action_type", "ADD"}});
  events.push_back(person_add(501, last, "Son"));
  reply_events(events);

  // A second connection holds the row the second event writes, so the pass waits inside it.
  std::promise<void> release, holding;
  std::thread locker([&] {
    db_a().with_connection([&](core::Connection& connection) {
      auto cursor = connection.cursor();
      cursor->execute("SELECT id FROM persons WHERE id = %s FOR UPDATE", {locked});
      holding.set_value();
      release.get_future().wait();
      // Ending the transaction gives the row lock back, and the waiting UPDATE can then proceed.
      connection.rollback();
    });
  });
  holding.get_future().wait();

  synctest::ScriptedWorker runner(db_a(), pa, nullptr, 1, 8);
  // The qualified call runs the real pull and not the scripted override, which would call on_pull
  // again.
  runner.on_pull = [](synctest::ScriptedWorker& w) { w.SyncWorker::pull_from_vps(); };
  bool emitted = false;
  // A direct connection runs the lambda in the worker's thread at the moment of the signal. A
  // queued one would need an event loop and could leave emitted false even though the signal was
  // sent. The flag is read only after wait() has returned.
  QObject::connect(&runner, &core::SyncWorker::events_applied, &runner, [&](const QVariantList&) { emitted = true; },
                   Qt::DirectConnection);
  runner.start();
  const bool first_batch = synctest::eventually([&] { return cursor_of(db_a(), pa) == 250; });
  // Gives the pass time to enter the second batch and block at 251. If the stop came before that
  // batch began, the cursor could stay at 250 and the check for 500 below would fail.
  std::this_thread::sleep_for(200ms);
  // The stop is requested while the row is still locked, so it is already pending when the second
  // batch finishes. The lock must be released before the join, or the locker thread would wait
  // forever.
  runner.requestInterruption();
  release.set_value();
  locker.join();
  ASSERT_TRUE(runner.wait(30000));
  // Checked only here because a failed ASSERT leaves the function at once, and destroying a
  // std::thread that has not been joined ends the program.
  ASSERT_TRUE(first_batch);

  EXPECT_EQ(full_name(db_a(), first), "Bir");
  EXPECT_EQ(full_name(db_a(), locked), "Açıldı");
  EXPECT_EQ(full_name(db_a(), last), "<none>");
  // The batch under way is completed and committed, so the cursor is at 500 and not 250; the third
  // batch, with event 501, is not begun.
  EXPECT_EQ(cursor_of(db_a(), pa), 500);
  EXPECT_FALSE(emitted);
}

}  // namespace

// A pulled stock quantity that is no number of that column's kind (a boolean, a word, nothing, a
// decimal comma, null) is set aside after its passes with one notice, and the row keeps its count.
TEST_F(SyncPull, AStockQuantityOfTheWrongKindIsSetAsideWithItsNotice) {
  // The row starts with a count of 5, the figure that must still be there after each of the five
  // values.
  const QString row_id = core::new_uuid(), depot = core::new_uuid();
  db_a().execute_non_query("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                           "purchase_price_base, unique_barcode) VALUES (%s, %s, %s, 'Ziynet', 'Çeyrek', 5, 1000, '')",
                           {row_id, pa, depot});
  qint64 id = 0;
  for (const json& value : {json(true), json("NaN"), json(""), json("1,5"), json(nullptr)}) {
    SCOPED_TRACE(value.dump());
    // Every value gets a new event id, because the cursor has already passed the one before.
    // Within the three passes the id stays the same, so the failures add up for one event.
    ++id;
    const json event{{"id", id},
                     {"table_name", "stock_items"},
                     {"action_type", "UPDATE"},
                     {"record_id", row_id.toStdString()},
                     {"transaction_uuid", core::new_uuid().toStdString()},
                     {"payload_json",
                      json{{"profile_id", pa.toStdString()},
                           {"before", json{{"id", row_id.toStdString()}, {"quantity", "5.0000"}}},
                           {"after", json{{"id", row_id.toStdString()},
                                          {"profile_id", pa.toStdString()},
                                          {"depot_id", depot.toStdString()},
                                          {"stock_type", "Ziynet"},
                                          {"item_type_name", "Çeyrek"},
                                          {"quantity", value}}}}}};
    for (int pass = 1; pass <= 3; ++pass) {
      reply_events(json::array({event}));
      // The first two passes fail and throw; the third sets the event aside and returns normally,
      // leaving the cursor on it.
      if (pass < 3) EXPECT_THROW(worker->pull_from_vps(), std::exception);
      else EXPECT_NO_THROW(worker->pull_from_vps());
    }
    EXPECT_EQ(cursor_of(db_a(), pa), id);
    EXPECT_EQ(db_a().fetch_one("SELECT quantity FROM stock_items WHERE id = %s", {row_id})->value("quantity").toDouble(),
              5.0);
    // Searching for the event number together with the kind of record counts the notices of this
    // value alone, not those of earlier ones.
    EXPECT_EQ(db_a()
                  .fetch_one("SELECT COUNT(*) AS n FROM conflict_logs WHERE message LIKE %s",
                             {QStringLiteral("%(olay no: ") + QString::number(id) + QStringLiteral(", stok kaydı%")})
                  ->value("n")
                  .toInt(),
              1);
  }
}

// A null count on a row with a sale still queued here: the pulled row would read as 0 under the
// queued -1 and land at -1. It is set aside like any count of the wrong kind; the grams too.
TEST_F(SyncPull, ANullCountUnderAQueuedSaleIsSetAsideAndTheRowKeepsItsOwn) {
  const QString row_id = core::new_uuid(), depot = core::new_uuid();
  db_a().execute_non_query("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                           "quantity_gr, purchase_price_base, unique_barcode) "
                           "VALUES (%s, %s, %s, 'Ziynet', 'Çeyrek', 4, 7, 1000, '')",
                           {row_id, pa, depot});
  // Stands for a sale of one piece not yet uploaded: 5 became 4, so the queue holds a change of
  // -1. The stored row already shows 4.
  const core::db::OrderedRow was{{"id", row_id}, {"quantity", "5.0000"}};
  const core::db::OrderedRow now{{"id", row_id}, {"quantity", "4.0000"}};
  core::db::queue_row_sync_event(db_a(), "stock_items", pa, "UPDATE", row_id, was, now);
  qint64 id = 0;
  for (const char* column : {"quantity", "quantity_gr"}) {
    SCOPED_TRACE(column);
    ++id;
    json after{{"id", row_id.toStdString()}, {"profile_id", pa.toStdString()}, {"depot_id", depot.toStdString()},
               {"stock_type", "Ziynet"},     {"item_type_name", "Çeyrek"},     {"quantity", "5.0000"},
               {"quantity_gr", "7.0000"}};
    // Only one of the two columns is made null in each round; the other keeps a valid number, so
    // the refusal can be put down to that column.
    after[column] = nullptr;
    const json event{{"id", id},
                     {"table_name", "stock_items"},
                     {"action_type", "UPDATE"},
                     {"record_id", row_id.toStdString()},
                     {"transaction_uuid", core::new_uuid().toStdString()},
                     {"payload_json", json{{"profile_id", pa.toStdString()},
                                           {"before", json{{"id", row_id.toStdString()}, {"quantity", "5.0000"}}},
                                           {"after", after}}}};
    for (int pass = 1; pass <= 3; ++pass) {
      reply_events(json::array({event}));
      if (pass < 3) EXPECT_THROW(worker->pull_from_vps(), std::exception);
      else EXPECT_NO_THROW(worker->pull_from_vps());
    }
    EXPECT_EQ(cursor_of(db_a(), pa), id);
    // Read as text, so the exact decimals are compared without passing through a double. 4.0000 is
    // the count after the sale, neither the cloud's 5 nor a count driven below zero.
    const auto row = db_a().fetch_one("SELECT CAST(quantity AS CHAR) AS q, CAST(quantity_gr AS CHAR) AS g "
                                      "FROM stock_items WHERE id = %s",
                                      {row_id});
    EXPECT_EQ(row->value("q").toString(), "4.0000");
    EXPECT_EQ(row->value("g").toString(), "7.0000");
    EXPECT_EQ(notices().filter(QStringLiteral("(olay no: %1, stok kaydı").arg(id)).size(), 1);
  }
  // Setting the pulled events aside leaves the queued sale alone; it still waits to be uploaded.
  EXPECT_EQ(queued(db_a()), 1);
}

// Only JSON true says "profile_missing" or "more_events": a blank, a word or another kind reads as
// not given, with one log line naming the member; null is no member at all. "events" of another
// kind than a list gives no events and the same line.
TEST_F(SyncPull, ReplyMembersOfAnotherKindCountAsNotGiven) {
  const std::string kImport = "/api/sync/profiles/import.php";
  // "given" says whether the member must take effect, "logged" whether the warning must appear. No
  // case has both: a value that is acted on is not complained about.
  struct Case {
    const char* member;
    json value;
    bool given;
    bool logged;
  };
  const std::vector<Case> cases{
      {"profile_missing", true, true, false},
      {"profile_missing", false, false, false},
      {"profile_missing", nullptr, false, false},
      {"profile_missing", "", false, true},
      {"profile_missing", "false", false, true},
      {"profile_missing", "true", false, true},
      {"profile_missing", 1, false, true},
      {"profile_missing", json::array({1}), false, true},
      {"profile_missing", json::object({{"x", 1}}), false, true},
      {"more_events", true, true, false},
      {"more_events", false, false, false},
      {"more_events", "", false, true},
      {"more_events", "false", false, true},
      {"more_events", 0.5, false, true},
      {"more_events", json::array(), false, true},
      {"events", json::object({{"id", 4}}), false, true},
      {"events", "[]", false, true},
  };
  qint64 id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " = " + c.value.dump());
    const QString person = core::new_uuid();
    json body{{"status", "ok"}, {"events", json::array({person_add(++id, person, "Kişi")})}};
    // For "events" this overwrites the list holding the person, which is why that person is
    // expected to be missing at the end of the loop. For the other members the event stays and
    // must land whatever their value.
    body[c.member] = c.value;
    const std::size_t uploads = standin.received(kImport).size(), pulls = standin.received(kPull).size();
    standin.queue_reply(kPull,
                        cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}}, body.dump(), {}});
    dbtest::LogCapture log("core.config");
    worker->pull_from_vps();
    const QStringList lines = log.warnings().filter("reply members of the wrong kind");
    ASSERT_EQ(lines.size(), c.logged ? 1 : 0) << log.warnings().join('\n').toStdString();
    if (c.logged) {
      EXPECT_TRUE(lines[0].contains(QString::fromLatin1(c.member) + " = ")) << lines[0].toStdString();
    }
    const std::string member = c.member;
    if (member == "profile_missing") {
      EXPECT_EQ(standin.received(kImport).size() - uploads, c.given ? 1u : 0u);
    } else if (member == "more_events") {
      // A true "more_events" makes the worker ask again within the same call, so two requests are
      // seen instead of one.
      EXPECT_EQ(standin.received(kPull).size() - pulls, c.given ? 2u : 1u);
    }
    EXPECT_EQ(full_name(db_a(), person), member == "events" ? "<none>" : "Kişi");
  }
}

// The first of a two-event operation comes alone, the reply saying no more follow. With its size
// given as a whole number it waits, with one log line, the cursor before it, until a reply brings
// both; a size of another kind counts as not given (it lands as it comes, as from an older cloud)
// and is told once in the line of the reply's members of the wrong kind.
TEST_F(SyncPull, AnOperationWaitsForAllTheEventsItsSizeSaysAndASizeOfAnotherKindIsNotGiven) {
  // The flag says whether the first event must wait. 2.0 is a whole number and counts as 2, while
  // "2", 0, -2 and 1.5 are no usable size. Null also means no size, but without a log line.
  const std::vector<std::pair<json, bool>> cases{
      {2, true},      {2.0, true},           {"2", false},           {true, false},      {0, false},
      {-2, false},    {1.5, false},          {json::array({2}), false}, {json::object(), false}, {nullptr, false}};
  qint64 id = 0;
  for (const auto& [size, waits] : cases) {
    SCOPED_TRACE(size.dump());
    const QString first = core::new_uuid(), second = core::new_uuid();
    const std::string operation = core::new_uuid().toStdString();
    json one = person_add(++id, first, "İlk"), two = person_add(++id, second, "İkinci");
    // The shared transaction_uuid is what ties the two events into one operation; the size says
    // how many events to expect under it.
    one["transaction_uuid"] = two["transaction_uuid"] = operation;
    one["operation_size"] = two["operation_size"] = size;
    const qint64 start = cursor_of(db_a(), pa);
    reply_events(json::array({one}));
    {
      dbtest::LogCapture log("core.config");
      worker->pull_from_vps();
      EXPECT_EQ(full_name(db_a(), first), waits ? "<none>" : "İlk");
      // id was raised twice, so id - 1 is the first event. When the operation waits, the cursor
      // must not move, or the next request would start after an event that has not been applied.
      EXPECT_EQ(cursor_of(db_a(), pa), waits ? start : id - 1);
      const QStringList held = log.infos().filter("Sync pull holds back operation ");
      const QStringList odd = log.warnings().filter("reply members of the wrong kind");
      ASSERT_EQ(held.size(), waits ? 1 : 0) << log.all().join('\n').toStdString();
      if (waits) {
        EXPECT_EQ(held.front().toStdString(), "Sync pull holds back operation " + operation +
                                                  " until all of it is in: 1 of 2 events so far, from event " +
                                                  std::to_string(id - 1) + " on.");
      }
      // The condition groups as (waits or null) ? 0 : 1, so the warning is expected only for a
      // size that was given but is unusable.
      ASSERT_EQ(odd.size(), waits || size.is_null() ? 0 : 1) << log.all().join('\n').toStdString();
      if (!odd.isEmpty()) {
        EXPECT_TRUE(odd.front().endsWith("events[].operation_size = " + QString::fromStdString(size.dump())))
            << odd.front().toStdString();
      }
    }
    // Now both events are there. A waiting operation lands whole, while in the other cases the
    // first event is already behind the cursor and only the second is new.
    reply_events(json::array({one, two}));
    worker->pull_from_vps();
    EXPECT_EQ(full_name(db_a(), first), "İlk");
    EXPECT_EQ(full_name(db_a(), second), "İkinci");
    EXPECT_EQ(cursor_of(db_a(), pa), id);
  }
  // Neither holding an operation back nor ignoring its size loses a change, so the user is told
  // nothing.
  EXPECT_TRUE(notices().isEmpty());
}
