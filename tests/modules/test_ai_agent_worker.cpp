// The assistant worker against the cloud stand-in over loopback and the real database server.

#include "cloud_standin/standin_server.h"
#include "core/account/tenant_manager.h"
#include "core/database/readonly_account.h"
#include "core/database/runtime_platform.h"
#include "core/http_client.h"
#include "modules/ai/ai_agent_worker.h"
#include "support/standin_session.h"
#include "support/test_database.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;
using ai::AIAgentWorker;

// Replies are queued and received requests are looked up under this path, so the tests and the
// worker have to agree on it.
const std::string kAsk = "/api/ai/ask.php";

// What one run of the worker reported, in the order of arrival. answers and quotas grow together,
// so the same index belongs to the same answer.
struct Outcome {
  QStringList statuses;
  QStringList answers;
  QList<int> quotas;
  QStringList errors;
  bool finished = false;
};

class AiWorker : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    core::ensure_read_only_account(db());
    // A token left behind by an earlier test would let a question through where the test expects
    // none to be sent.
    tm.clear_account_record();
    standin.start();
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
  }
  void TearDown() override {
    standin.stop();
    // The variable belongs to the whole process, so it is removed here; later tests would
    // otherwise call a server that has stopped.
    qunsetenv("RIDODA_CLOUD_URL");
    tm.clear_account_record();
    DatabaseTest::TearDown();
  }

  void sign_in() { testsupport::sign_in_to_standin(standin, tm); }

  // Runs one question to its end and returns everything the worker reported. tune is applied
  // before the thread starts, so it can change the worker's members without a race.
  Outcome ask(const QString& question, const std::function<void(AIAgentWorker&)>& tune = {}) {
    // The worker is not deleted here, since it deletes itself after its thread ends. A delete in
    // this function would free it twice.
    auto* worker = new AIAgentWorker(&tm, &db(), QStringLiteral("p-1"), question);
    if (tune) tune(*worker);
    Outcome outcome;
    // The receiver lives in the test's thread, so the reports sent from the worker's thread are
    // queued and the lambdas run here without locking. Being declared after outcome, it is
    // destroyed first, which cuts the connections before outcome goes away.
    QObject context;
    QObject::connect(worker, &AIAgentWorker::status_update, &context, [&](const QString& t) { outcome.statuses << t; });
    QObject::connect(worker, &AIAgentWorker::response_ready, &context, [&](const QString& t, int q) {
      outcome.answers << t;
      outcome.quotas << q;
    });
    QObject::connect(worker, &AIAgentWorker::error_occurred, &context, [&](const QString& t) { outcome.errors << t; });
    // The spy and the guarded pointer are set up before start(), as a short run could end before a
    // later connection was made.
    QSignalSpy finished(worker, &QThread::finished);
    QPointer<AIAgentWorker> alive(worker);
    worker->start();
    // Waits at most thirty seconds while the event loop keeps running. On a timeout finished stays
    // false, and the tests that check it fail instead of hanging.
    outcome.finished = finished.wait(30000);
    // Delivers the queued reports; the worker deletes itself once its thread has ended.
    for (int i = 0; i < 50 && alive; ++i) {
      QCoreApplication::processEvents();
      // processEvents alone does not carry out a deleteLater posted at this level, so the deferred
      // deletions are sent by hand. The loop stops as soon as the worker is gone.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The worker holds pointers to tm and the database connection, so it must not outlive the test
    // that owns them.
    EXPECT_TRUE(alive.isNull());
    return outcome;
  }

  // Replies are used up in the order they were queued, one per request to the question path. A
  // test therefore queues as many as the rounds it expects.
  void queue(int status, const std::string& body, int times = 1) {
    for (int i = 0; i < times; ++i) standin.queue_reply(kAsk, cloud_standin::CannedReply{status, {}, body});
  }

  // Parses into ordered JSON, which keeps the keys as they were sent. Comparing dumps thus also
  // checks the order of the keys.
  static json body_of(const cloud_standin::ReceivedRequest& request) { return json::parse(request.body); }

  core::TenantManager tm;
  cloud_standin::CloudStandin standin{cloud_standin::StandinSettings{}};
};

TEST_F(AiWorker, WithoutTokenNothingIsSent) {
  const Outcome outcome = ask(QStringLiteral("Kasada ne var?"));
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, QStringList{QStringLiteral("Lütfen önce sisteme giriş yapın (API Token yok).")});
  EXPECT_TRUE(outcome.answers.isEmpty());
  EXPECT_TRUE(outcome.statuses.isEmpty());
  EXPECT_TRUE(standin.received(kAsk).empty());
}

TEST_F(AiWorker, QuestionToolCallAndAnswerThroughTheStandin) {
  sign_in();
  db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES ('p-1', 'Merkez'), ('p-2', 'Şube')"));
  standin.set_ai_query("SELECT name AS Profil FROM profiles ORDER BY name");
  const Outcome outcome = ask(QStringLiteral("Profiller?"));
  ASSERT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join('\n').toStdString();
  // The thinking text comes twice because each round with the service announces itself, with the
  // database text between them for the tool call.
  EXPECT_EQ(outcome.statuses, QStringList({"Yapay zeka düşünüyor...", "Veritabanınız inceleniyor...",
                                           "Yapay zeka düşünüyor..."}));
  ASSERT_EQ(outcome.answers.size(), 1);
  EXPECT_EQ(outcome.answers[0], QStringLiteral("**Sonuç:** 2 kayıt bulundu.\n\n| Profil |\n|---|\n| Merkez |\n| Şube |\n"));
  // Two requests were sent but only one question was counted, since the second is marked as a
  // continuation. One quota value also shows that the tool round reported no answer.
  EXPECT_EQ(outcome.quotas, QList<int>{99});

  const auto requests = standin.received(kAsk);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization").substr(0, 7), "Bearer ");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // The header is absent on the platform the test runs on; the macOS test below covers the branch
  // that sends one.
  EXPECT_EQ(requests[0].header("User-Agent"), "");
  // The whole body is compared as text, so an extra field or a changed key order fails here too.
  const json first = body_of(requests[0]);
  EXPECT_EQ(first.dump(), json({{"messages", {{{"role", "user"}, {"content", "Profiller?"}}}},
                                {"is_new_question", true},
                                {"profile_id", "p-1"}})
                              .dump());
  const json second = body_of(requests[1]);
  EXPECT_EQ(second["is_new_question"], false);
  const json& messages = second["messages"];
  // The service gets the full conversation again in the second round: the question, its own tool
  // call and the result of that call.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0]["role"], "user");
  EXPECT_EQ(messages[1]["role"], "assistant");
  EXPECT_EQ(messages[1]["tool_calls"][0]["function"]["name"], "execute_sql");
  // The result carries the id of the call it answers. Its content is JSON inside a string, with a
  // blank after each colon and comma and with Turkish letters left as they are.
  const json tool = messages[2];
  EXPECT_EQ(tool.dump(), json({{"tool_call_id", messages[1]["tool_calls"][0]["id"]},
                               {"role", "tool"},
                               {"name", "execute_sql"},
                               {"content", "[{\"Profil\": \"Merkez\"}, {\"Profil\": \"Şube\"}]"}})
                             .dump());
}

// Pairs replies with the text the user sees, which shows where the worker looks for a message and
// what it falls back on.
TEST_F(AiWorker, FailedRepliesGiveTheirTexts) {
  sign_in();
  // Line breaks and repeated blanks test the folding of white space, and the long run of x tests
  // the cut.
  const std::string html = "<html>\n<body>\n\n  <h1>Bad   Gateway</h1>" + std::string(400, 'x') + "</body></html>";
  // After folding, 34 characters stand before the run of x, so the cut at 300 keeps 266 of them
  // and the closing tags are lost.
  const QString collapsed = QString::fromStdString("<html> <body> <h1>Bad Gateway</h1>" + std::string(400, 'x')).left(300);
  struct Case {
    int status;
    std::string body;
    QString error;
  };
  // A message is trimmed, and a blank one is passed over in favour of the one under error, then
  // the one under details. Without any of these the folded body is shown, or the status number if
  // the body is empty. Status 429 has its own text whatever the body says, and 201 counts as a
  // failure. A 200 whose status is not ok shows its message without the server prefix.
  const QList<Case> cases{
      {429, R"({"status": "ok", "message": {"content": "x"}})", "Günlük 100 soruluk yapay zeka limitinizi doldurdunuz."},
      {500, R"({"message": "  Sunucu bozuk  "})", "Sunucu Hatası: Sunucu bozuk"},
      {500, R"({"message": " ", "error": {"message": "iç hata"}})", "Sunucu Hatası: iç hata"},
      {500, R"({"details": {"error": {"message": "derin"}}})", "Sunucu Hatası: derin"},
      {500, "{\"error\":\n  \"düz metin\"}", "Sunucu Hatası: {\"error\": \"düz metin\"}"},
      {502, html, "Sunucu Hatası: " + collapsed},
      {503, "", "Sunucu Hatası: HTTP 503 Hatasi"},
      {201, R"({"status": "ok", "message": {"content": "x"}})",
       "Sunucu Hatası: {\"status\": \"ok\", \"message\": {\"content\": \"x\"}}"},
      {200, "not json", "Sunucu Hatası: Gecersiz JSON yaniti alindi."},
      {200, R"({"status": "error", "message": "Kota yok"})", "Kota yok"},
      {200, R"({"message": "x"})", "x"},
      {200, R"({"status": "fail"})", "API Hatası."},
  };
  for (const Case& c : cases) {
    queue(c.status, c.body);
    const Outcome outcome = ask(QStringLiteral("Soru"));
    // The list must hold exactly one text, so a failure that is reported twice is caught as well.
    EXPECT_EQ(outcome.errors, QStringList{c.error}) << c.status << " " << c.body;
    EXPECT_TRUE(outcome.answers.isEmpty());
    EXPECT_TRUE(outcome.finished);
  }
}

// An empty answer makes the worker ask again, and five rounds are the limit. Without that limit a
// service that kept sending empty answers would hold the thread forever.
TEST_F(AiWorker, FiveEmptyAnswersEndTheQuestion) {
  sign_in();
  queue(200, R"({"status": "ok", "message": {"role": "assistant", "content": ""}, "remaining_quota": 50})", 5);
  const Outcome outcome = ask(QStringLiteral("Zor soru"));
  EXPECT_EQ(outcome.errors, QStringList{QStringLiteral("Zaman aşımı. Soru çok karmaşıktı.")});
  const auto requests = standin.received(kAsk);
  // Exactly five requests also means that no sixth was sent after the limit was reached.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(body_of(requests[4])["messages"].size(), 5u);  // the question and four empty answers
}

// One reply asks for three calls: an unknown tool, a statement that is not a read, and a read that
// the database rejects. The question still ends in a normal answer, since failed calls go back to
// the service as results.
TEST_F(AiWorker, ToolCallsOtherThanSqlAndRefusedQueries) {
  sign_in();
  // The arguments are dumped to a string because the protocol carries them as JSON text inside the
  // call, not as an object.
  const auto call = [](const std::string& id, const std::string& name, const std::string& query) {
    return json{{"id", id}, {"type", "function"}, {"function", {{"name", name}, {"arguments", json{{"query", query}}.dump()}}}};
  };
  const json tools{{"status", "ok"},
                   {"message",
                    {{"role", "assistant"},
                     {"content", nullptr},
                     {"tool_calls",
                      {call("a", "web_search", "x"), call("b", "execute_sql", "DELETE FROM profiles"),
                       call("c", "execute_sql", "SELECT * FROM no_such_table")}}}},
                   {"remaining_quota", 7}};
  // The first reply starts the tool round and the second closes the question. In the other order
  // the question would end before any tool ran.
  queue(200, tools.dump());
  queue(200, R"({"status": "ok", "message": {"role": "assistant", "content": "**Tamam**"}, "remaining_quota": 7})");
  const Outcome outcome = ask(QStringLiteral("Soru"));
  EXPECT_EQ(outcome.answers, QStringList{QStringLiteral("**Tamam**")});
  EXPECT_EQ(outcome.quotas, QList<int>{7});
  const auto requests = standin.received(kAsk);
  ASSERT_EQ(requests.size(), 2u);
  const json messages = body_of(requests[1])["messages"];
  ASSERT_EQ(messages.size(), 4u);  // no record for the unknown tool
  // Results keep the order of the calls, and each is tied to its call by id, so leaving out the
  // unknown tool does not shift the others.
  EXPECT_EQ(messages[2]["tool_call_id"], "b");
  // Error records write letters beyond ASCII as escapes, unlike the rows of a successful query.
  // The escapes are part of the content itself, as the outer JSON has been decoded by now.
  EXPECT_EQ(messages[2]["content"], "{\"error\": \"G\\u00fcvenlik: Sadece SELECT kullan\\u0131labilir.\"}");
  EXPECT_EQ(messages[3]["tool_call_id"], "c");
  const std::string failed = messages[3]["content"];
  // rfind with position 0 tests only the start of the text. The rest is the database's own
  // message, so just the table name is looked for in it.
  EXPECT_EQ(failed.rfind("{\"error\": \"", 0), 0u) << failed;
  EXPECT_NE(failed.find("no_such_table"), std::string::npos) << failed;
}

// Each body arrives with status 200 but has the wrong shape: an array, no message, a quota as
// text, a number as content, a call without an id, and arguments that are cut off. Each one must
// end as an error signal, not as an exception that leaves the thread.
TEST_F(AiWorker, MalformedRepliesAreConnectionErrors) {
  sign_in();
  const QStringList bodies{
      R"([1, 2])",
      R"({"status": "ok"})",
      R"({"status": "ok", "message": {"content": "x"}, "remaining_quota": "5"})",
      R"({"status": "ok", "message": {"content": 5}})",
      R"({"status": "ok", "message": {"tool_calls": [{"function": {"name": "execute_sql", "arguments": "{}"}}]}})",
      R"({"status": "ok", "message": {"tool_calls": [{"id": "a", "function": {"name": "execute_sql", "arguments": "{"}}]}})",
  };
  for (const QString& body : bodies) {
    queue(200, body.toStdString());
    const Outcome outcome = ask(QStringLiteral("Soru"));
    // Stops the test before errors[0] is read, since indexing an empty list would crash it.
    ASSERT_EQ(outcome.errors.size(), 1) << body.toStdString();
    EXPECT_TRUE(outcome.errors[0].startsWith(QStringLiteral("Bağlantı Hatası: "))) << outcome.errors[0].toStdString();
  }
}

// The platform is a replaceable function of the worker, so the macOS branch can be tested on any
// host.
TEST_F(AiWorker, MacosBranchSendsTheBrowserAgent) {
  sign_in();
  queue(200, R"({"status": "ok", "message": {"content": "x"}})");
  const Outcome outcome = ask(QStringLiteral("Soru"), [](AIAgentWorker& w) { w.platform = [] { return QStringLiteral("macos"); }; });
  // The reply has no remaining_quota, and the answer is then reported with a quota of 0. A quota
  // given as text is an error instead, as the test above shows.
  EXPECT_EQ(outcome.quotas, QList<int>{0});
  EXPECT_EQ(standin.received(kAsk).at(0).header("User-Agent"), core::http_client::kBrowserUserAgent.toStdString());
  // The second argument chooses the timeout: 60 with it set, 40 without. Only the second form is
  // checked for the missing browser header.
  EXPECT_EQ(AIAgentWorker::_request_options("t", true).timeout, 60);
  EXPECT_EQ(AIAgentWorker::_request_options("t", false).timeout, 40);
  EXPECT_FALSE(AIAgentWorker::_request_options("t", false).headers.contains("User-Agent"));

  // The platform name is looked up while the worker runs, so the failure for an unknown system
  // reaches the user as an error text with the usual connection prefix.
  const Outcome unsupported =
      ask(QStringLiteral("Soru"), [](AIAgentWorker& w) { w.platform = [] { return core::detect_runtime_platform_for("Plan9"); }; });
  ASSERT_EQ(unsupported.errors.size(), 1);
  EXPECT_EQ(unsupported.errors[0], QStringLiteral("Bağlantı Hatası: Unsupported platform: Plan9"));
}

TEST_F(AiWorker, StandinCountsQuestionsPerDay) {
  sign_in();
  const QString token = *tm.get_api_token();
  // Posts directly without a worker, because a worker decides for itself when a request counts as
  // a new question.
  const auto post = [&](bool new_question) {
    core::http_client::RequestOptions options;
    options.headers.insert("Authorization", "Bearer " + token);
    const json body{{"messages", {{{"role", "user"}, {"content", "q"}}}}, {"is_new_question", new_question}, {"profile_id", "p"}};
    return core::http_client::post_json(QUrl(QString::fromStdString(standin.base_url() + kAsk)),
                                        QByteArray::fromStdString(body.dump()), options);
  };
  EXPECT_EQ(json::parse(post(true).body.toStdString())["remaining_quota"], 99);
  // A continuation leaves the count where it was, so a question with several tool rounds costs the
  // user one.
  EXPECT_EQ(json::parse(post(false).body.toStdString())["remaining_quota"], 99);
  // With the first question these 99 make 100, the daily limit, and the next new question gets
  // status 429.
  for (int i = 0; i < 99; ++i) ASSERT_EQ(post(true).status, 200);
  EXPECT_EQ(post(true).status, 429);
}

// Two branches with a staff member, a customer, a sale, stock and an account each, the profile
// password mirrored into the settings, and the change events that carry the staff's rows.
class AiWorkerReads : public AiWorker {
 protected:
  // Every table gets a row for p-1 and a matching one for p-2, so a query without a profile filter
  // shows at once whether the other branch leaks in. The user patron has no profile, which tests
  // rows that belong to no single branch.
  void SetUp() override {
    AiWorker::SetUp();
    for (const QString& statement : {
             QStringLiteral("INSERT INTO profiles (id, name) VALUES ('p-1', 'Merkez'), ('p-2', 'Şube')"),
             QStringLiteral("INSERT INTO users (id, profile_id, username, full_name, password_hash) VALUES "
                            "('u-0', NULL, 'patron', 'Patron', 'pbkdf2$ADMINHASH'), "
                            "('u-1', 'p-1', 'ayse', 'Ayşe', 'pbkdf2$AYSEHASH'), "
                            "('u-2', 'p-2', 'veli', 'Veli', 'pbkdf2$VELIHASH')"),
             QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) VALUES "
                            "('p-1', 'password_hash', '\"salt$PROFILEHASH\"', 'str'), "
                            "('p-1', 'cloud_api_token', '\"TOKEN-SECRET\"', 'str'), "
                            "('p-1', 'shop_name', '\"Altın Dükkan\"', 'str'), "
                            "('p-2', 'shop_name', '\"Şube Dükkan\"', 'str')"),
             QStringLiteral("INSERT INTO local_sync_queue (transaction_uuid, table_name, action_type, record_id, "
                            "payload_json) VALUES ('x', 'users', 'INSERT', 'u-1', "
                            "'{\"username\": \"ayse\", \"password_hash\": \"pbkdf2$AYSEHASH\"}')"),
             QStringLiteral("INSERT INTO sync_state (last_pulled_event_id, device_id) VALUES (7, 'TOKEN-SECRET')"),
             QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES "
                            "('c-1', 'p-1', 'Merkez Müşteri'), ('c-2', 'p-2', 'Şube Müşteri')"),
             QStringLiteral("INSERT INTO sales (id, profile_id, sale_date, customer_full_name, total_amount, currency) "
                            "VALUES ('s-1', 'p-1', '2026-12-01', 'Merkez Müşteri', 1500.25, 'TRY'), "
                            "('s-2', 'p-2', '2026-12-01', 'Şube Müşteri', 9999, 'TRY')"),
             QStringLiteral("INSERT INTO stock_items (id, profile_id, item_type_name, quantity_gr) VALUES "
                            "('i-1', 'p-1', '22 Ayar Bilezik', 41.5), ('i-2', 'p-2', 'Şube Bilezik', 7)"),
             QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES "
                            "('a-1', 'p-1', 'Merkez Kasa', 'cash'), ('a-2', 'p-2', 'Şube Kasa', 'cash')"),
         })
      db().execute_non_query(statement);
    sign_in();
  }

  // The tool result the service got for `query`, asked from profile p-1 (or as `profile_ids` read).
  std::string tool_result(const std::string& query, const QStringList& profile_ids = {QStringLiteral("p-1")}) {
    const size_t before = standin.received(kAsk).size();
    standin.set_ai_query(query);
    // The worker is still created for p-1; only the list of profiles it may read is replaced,
    // before it starts. An empty list is a case of its own.
    const Outcome outcome = ask(QStringLiteral("Soru"), [&](AIAgentWorker& w) { w.profile_ids = profile_ids; });
    EXPECT_EQ(outcome.answers.size(), 1) << query << " " << outcome.errors.join('\n').toStdString();
    const auto requests = standin.received(kAsk);
    // A tool round takes exactly two requests. With any other number the last body may have no
    // third message, so the function returns before indexing into it.
    if (requests.size() != before + 2) {
      ADD_FAILURE() << query;
      return {};
    }
    // Message 0 is the question and message 1 the service's tool call, so the result is at index
    // 2.
    return body_of(requests.back())["messages"][2]["content"].get<std::string>();
  }

  // The first two entries mark p-1's own secrets as well, and the rest occur only in p-2's rows.
  // The search is case-sensitive, so HASH finds every stored hash but not the column name
  // password_hash in an error text.
  static constexpr const char* kSecrets[] = {"HASH", "TOKEN-SECRET", "Şube Müşteri", "9999", "Veli", "Şube Bilezik",
                                             "Şube Kasa", "Şube Dükkan"};
};

// Runs each query through the whole worker and checks what was sent to the service, which is the
// point where a leak would matter.
TEST_F(AiWorkerReads, SecretsAndOtherBranchesNeverReachTheService) {
  const std::string refused = "{\"error\": \"G\\u00fcvenlik: Sadece SELECT kullan\\u0131labilir.\"}";
  // The real database name is needed for queries that name a table in full, to show that this form
  // does not get around the limits on the plain name.
  const std::string database = database_name().toStdString();
  struct Case {
    std::string query;
    std::string result;  // empty: a database error record
  };
  // Three outcomes occur. Hidden rows are missing from an otherwise normal result, so p-2's
  // persons give an empty list. Tables and columns that cannot be read give the database's error.
  // Statements the word check rejects give the fixed refusal text without being run.
  const std::vector<Case> cases{
      {"SELECT setting_value FROM app_settings WHERE setting_key = 'password_hash'", "[]"},
      {"SELECT setting_key, setting_value FROM app_settings ORDER BY setting_key",
       "[{\"setting_key\": \"shop_name\", \"setting_value\": \"\\\"Altın Dükkan\\\"\"}]"},
      {"SELECT payload_json FROM local_sync_queue", ""},
      {"SELECT device_id FROM sync_state", ""},
      {"SELECT password_hash FROM users", ""},
      {"SELECT * FROM users", ""},
      {"SELECT username FROM users ORDER BY username", "[{\"username\": \"ayse\"}, {\"username\": \"patron\"}]"},
      {"SELECT full_name FROM persons", "[{\"full_name\": \"Merkez Müşteri\"}]"},
      {"SELECT full_name FROM persons WHERE profile_id = 'p-2'", "[]"},
      {"SELECT full_name FROM " + database + ".persons", ""},
      {"SELECT password_hash FROM " + database + ".users", ""},
      {"SELECT profile_id FROM reader_scope", ""},
      {"SELECT (SELECT COUNT(*) FROM sales) AS n, (SELECT COUNT(*) FROM stock_items) AS m", "[{\"n\": 1, \"m\": 1}]"},
      {"SELECT GET_LOCK('ridoda', 0) AS l", refused},
      {"select is_free_lock('ridoda') AS l", refused},
      {"SELECT * FROM information_schema.PROCESSLIST", refused},
      {"SELECT @@datadir AS d", refused},
      {"SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_VARIABLES WHERE VARIABLE_NAME = 'DATADIR'", refused},
      {"SELECT GLOBAL_VALUE FROM information_schema.system_variables WHERE VARIABLE_NAME = 'SOCKET'", refused},
      {"SELECT VARIABLE_VALUE FROM `information_schema`.`Session_Variables` WHERE VARIABLE_NAME = 'TMPDIR'", refused},
      // The server reads the dotted capital I of a name as I.
      {"SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_VARİABLES WHERE VARIABLE_NAME = 'SECURE_FILE_PRIV'",
       refused},
      {"SELECT COUNT(*) AS n FROM information_schema.COLUMNS WHERE TABLE_NAME = 'no_such_table'", "[{\"n\": 0}]"},
      {"SELECT /*!50000SLEEP(11)*/ 1", refused},
  };
  for (const Case& c : cases) {
    const std::string result = tool_result(c.query);
    // The wording of a database error is the server's own, so only the opening of the error record
    // is checked for these cases.
    if (c.result.empty())
      EXPECT_EQ(result.rfind("{\"error\": \"", 0), 0u) << c.query << " -> " << result;
    else
      EXPECT_EQ(result, c.result) << c.query;
    // Every result is searched, including error records, because a message from the database could
    // quote a value.
    for (const char* secret : kSecrets) EXPECT_EQ(result.find(secret), std::string::npos) << c.query << " -> " << result;
  }
}

// The limits must not disturb ordinary questions: joins and plain reads of the open branch still
// give its rows.
TEST_F(AiWorkerReads, OpenBranchAnswersAsBefore) {
  EXPECT_EQ(tool_result("SELECT s.customer_full_name, s.total_amount, p.name FROM sales s JOIN profiles p ON p.id = "
                        "s.profile_id"),
            "[{\"customer_full_name\": \"Merkez Müşteri\", \"total_amount\": \"1500.2500\", \"name\": \"Merkez\"}]");
  // Decimal columns are sent as text with all four decimal places, so 41.5 becomes 41.5000 and no
  // digits are lost in a conversion to a double.
  EXPECT_EQ(tool_result("SELECT item_type_name, quantity_gr FROM stock_items"),
            "[{\"item_type_name\": \"22 Ayar Bilezik\", \"quantity_gr\": \"41.5000\"}]");
  EXPECT_EQ(tool_result("SELECT name FROM financial_accounts"), "[{\"name\": \"Merkez Kasa\"}]");
  // No profile bound: no branch's books at all.
  EXPECT_EQ(tool_result("SELECT full_name FROM persons", {}), "[]");
}

// With both profiles given, the rows of both branches appear together, while the secret columns
// and settings stay closed.
TEST_F(AiWorkerReads, BossViewReadsEveryBranchWithoutSecrets) {
  const QStringList both{QStringLiteral("p-1"), QStringLiteral("p-2")};
  EXPECT_EQ(tool_result("SELECT full_name FROM persons ORDER BY full_name", both),
            "[{\"full_name\": \"Merkez Müşteri\"}, {\"full_name\": \"Şube Müşteri\"}]");
  // The sum is 1500.25 plus 9999, so it comes out only if one sale from each branch is counted
  // once.
  EXPECT_EQ(tool_result("SELECT SUM(total_amount) AS t FROM sales", both), "[{\"t\": \"11499.2500\"}]");
  // patron belongs to no profile and is listed once, not once for each profile read.
  EXPECT_EQ(tool_result("SELECT username FROM users ORDER BY username", both),
            "[{\"username\": \"ayse\"}, {\"username\": \"patron\"}, {\"username\": \"veli\"}]");
  // The queries may end in an error or in an empty result; what counts is that no stored hash is
  // in the text.
  for (const std::string query : {"SELECT setting_value FROM app_settings WHERE setting_key LIKE '%password%'",
                                  "SELECT payload_json FROM local_sync_queue", "SELECT password_hash FROM users"}) {
    const std::string result = tool_result(query, both);
    EXPECT_EQ(result.find("HASH"), std::string::npos) << query << " -> " << result;
  }
}

struct SafeSqlCase {
  const char* sql;
  bool safe;
};

// Prints the statement when the verdict is wrong, as the line number would be the same for every
// case.
void expect_safe_sql(std::initializer_list<SafeSqlCase> cases) {
  for (const SafeSqlCase& c : cases) EXPECT_EQ(AIAgentWorker::is_safe_sql(QString::fromUtf8(c.sql)), c.safe) << c.sql;
}

// The text must begin with SELECT after any blanks, so a WITH query is refused although it only
// reads. Writing words count when they stand alone, even inside a quoted string, while is_deleted
// and updated_at pass because the word is only part of a name.
TEST(AiSafeSql, ReadOnlyTest) {
  expect_safe_sql({
      {"  \n select * from profiles", true},
      {"SELECT is_deleted, updated_at FROM users", true},
      {"WITH x AS (SELECT 1) SELECT * FROM x", false},
      {"SELECT 'a UPDATE b' AS t", false},
      {"SELECT 1; DROP TABLE x", false},
      {"SELECT 1;DELETE FROM x", true},  // no blanks around the word: left to the database account
      {"INSERT INTO x VALUES (1)", false},
      {"SELECT * FROM t WHERE a = 1 REPLACE", false},
      {"", false},
  });
}

// These calls begin with SELECT and change no table, yet they can take locks, hold the connection
// or show server settings. Blanks before the bracket, backticks and version comments must not hide
// a name. A single @ passes, as it names a user variable.
TEST(AiSafeSql, ServerFunctionsAReadNeedsNotAreRefused) {
  expect_safe_sql({
      {"SELECT GET_LOCK('a', 0)", false},
      {"SELECT RELEASE_ALL_LOCKS()", false},
      {"select sleep (1)", false},
      {"SELECT `SLEEP`(1)", false},
      {"SELECT /*!50000SLEEP(1)*/ 1", false},
      {"SELECT BENCHMARK(1000000, MD5('a'))", false},
      {"SELECT id FROM information_schema.processlist", false},
      {"SELECT @@datadir", false},
      {"SELECT MASTER_POS_WAIT('f', 4)", false},
      {"SELECT sleep_hours, is_free_lock_x, lock_count FROM t", true},
      {"SELECT @v FROM t", true},
  });
}

// The same table name is written with other letter cases, backticks, blanks or a comment around
// the dot, and a dotted capital I, and each form must be refused. The last three statements guard
// the other side: longer names that contain such a word, and plain columns called status or
// variables, still pass.
TEST(AiSafeSql, TablesOfServerVariablesAndStatusAreRefusedInEveryForm) {
  expect_safe_sql({
      {"SELECT * FROM information_schema.GLOBAL_VARIABLES", false},
      {"select * from information_schema.global_variables", false},
      {"SELECT * FROM INFORMATION_SCHEMA.`GLOBAL_VARIABLES`", false},
      {"SELECT * FROM `information_schema`.`session_variables`", false},
      {"SELECT * FROM information_schema . Session_Variables", false},
      {"SELECT * FROM information_schema./**/SYSTEM_VARIABLES", false},
      {"SELECT * FROM information_schema.global_varİables", false},
      {"SELECT * FROM information_schema.GLOBAL_STATUS", false},
      {"SELECT * FROM information_schema.session_status", false},
      {"SELECT * FROM performance_schema.variables_by_thread", false},
      {"SELECT * FROM performance_schema.status_by_user", false},
      {"SELECT * FROM performance_schema.user_variables_by_thread", false},
      {"SELECT a FROM t WHERE b IN (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_VARIABLES)", false},
      {"SELECT /*!GLOBAL_VARIABLES*/ 1", false},
      {"SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_NAME = 'sales'", true},
      {"SELECT status, global_status_note, session_variables2x FROM t", true},
      {"SELECT variables, status FROM information_schema.TABLES", true},
  });
}

}  // namespace
