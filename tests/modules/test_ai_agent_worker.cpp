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

const std::string kAsk = "/api/ai/ask.php";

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
    tm.clear_account_record();
    standin.start();
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
  }
  void TearDown() override {
    standin.stop();
    qunsetenv("RIDODA_CLOUD_URL");
    tm.clear_account_record();
    DatabaseTest::TearDown();
  }

  void sign_in() { testsupport::sign_in_to_standin(standin, tm); }

  Outcome ask(const QString& question, const std::function<void(AIAgentWorker&)>& tune = {}) {
    auto* worker = new AIAgentWorker(&tm, &db(), QStringLiteral("p-1"), question);
    if (tune) tune(*worker);
    Outcome outcome;
    QObject context;
    QObject::connect(worker, &AIAgentWorker::status_update, &context, [&](const QString& t) { outcome.statuses << t; });
    QObject::connect(worker, &AIAgentWorker::response_ready, &context, [&](const QString& t, int q) {
      outcome.answers << t;
      outcome.quotas << q;
    });
    QObject::connect(worker, &AIAgentWorker::error_occurred, &context, [&](const QString& t) { outcome.errors << t; });
    QSignalSpy finished(worker, &QThread::finished);
    QPointer<AIAgentWorker> alive(worker);
    worker->start();
    outcome.finished = finished.wait(30000);
    // Delivers the queued reports; the worker deletes itself once its thread has ended.
    for (int i = 0; i < 50 && alive; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(alive.isNull());
    return outcome;
  }

  void queue(int status, const std::string& body, int times = 1) {
    for (int i = 0; i < times; ++i) standin.queue_reply(kAsk, cloud_standin::CannedReply{status, {}, body});
  }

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
  EXPECT_EQ(outcome.statuses, QStringList({"Yapay zeka düşünüyor...", "Veritabanınız inceleniyor...",
                                           "Yapay zeka düşünüyor..."}));
  ASSERT_EQ(outcome.answers.size(), 1);
  EXPECT_EQ(outcome.answers[0], QStringLiteral("**Sonuç:** 2 kayıt bulundu.\n\n| Profil |\n|---|\n| Merkez |\n| Şube |\n"));
  EXPECT_EQ(outcome.quotas, QList<int>{99});

  const auto requests = standin.received(kAsk);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization").substr(0, 7), "Bearer ");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("User-Agent"), "");
  const json first = body_of(requests[0]);
  EXPECT_EQ(first.dump(), json({{"messages", {{{"role", "user"}, {"content", "Profiller?"}}}},
                                {"is_new_question", true},
                                {"profile_id", "p-1"}})
                              .dump());
  const json second = body_of(requests[1]);
  EXPECT_EQ(second["is_new_question"], false);
  const json& messages = second["messages"];
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0]["role"], "user");
  EXPECT_EQ(messages[1]["role"], "assistant");
  EXPECT_EQ(messages[1]["tool_calls"][0]["function"]["name"], "execute_sql");
  const json tool = messages[2];
  EXPECT_EQ(tool.dump(), json({{"tool_call_id", messages[1]["tool_calls"][0]["id"]},
                               {"role", "tool"},
                               {"name", "execute_sql"},
                               {"content", "[{\"Profil\": \"Merkez\"}, {\"Profil\": \"Şube\"}]"}})
                             .dump());
}

TEST_F(AiWorker, FailedRepliesGiveTheirTexts) {
  sign_in();
  const std::string html = "<html>\n<body>\n\n  <h1>Bad   Gateway</h1>" + std::string(400, 'x') + "</body></html>";
  const QString collapsed = QString::fromStdString("<html> <body> <h1>Bad Gateway</h1>" + std::string(400, 'x')).left(300);
  struct Case {
    int status;
    std::string body;
    QString error;
  };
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
    EXPECT_EQ(outcome.errors, QStringList{c.error}) << c.status << " " << c.body;
    EXPECT_TRUE(outcome.answers.isEmpty());
    EXPECT_TRUE(outcome.finished);
  }
}

TEST_F(AiWorker, FiveEmptyAnswersEndTheQuestion) {
  sign_in();
  queue(200, R"({"status": "ok", "message": {"role": "assistant", "content": ""}, "remaining_quota": 50})", 5);
  const Outcome outcome = ask(QStringLiteral("Zor soru"));
  EXPECT_EQ(outcome.errors, QStringList{QStringLiteral("Zaman aşımı. Soru çok karmaşıktı.")});
  const auto requests = standin.received(kAsk);
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(body_of(requests[4])["messages"].size(), 5u);  // the question and four empty answers
}

TEST_F(AiWorker, ToolCallsOtherThanSqlAndRefusedQueries) {
  sign_in();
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
  queue(200, tools.dump());
  queue(200, R"({"status": "ok", "message": {"role": "assistant", "content": "**Tamam**"}, "remaining_quota": 7})");
  const Outcome outcome = ask(QStringLiteral("Soru"));
  EXPECT_EQ(outcome.answers, QStringList{QStringLiteral("**Tamam**")});
  EXPECT_EQ(outcome.quotas, QList<int>{7});
  const auto requests = standin.received(kAsk);
  ASSERT_EQ(requests.size(), 2u);
  const json messages = body_of(requests[1])["messages"];
  ASSERT_EQ(messages.size(), 4u);  // no record for the unknown tool
  EXPECT_EQ(messages[2]["tool_call_id"], "b");
  EXPECT_EQ(messages[2]["content"], "{\"error\": \"G\\u00fcvenlik: Sadece SELECT kullan\\u0131labilir.\"}");
  EXPECT_EQ(messages[3]["tool_call_id"], "c");
  const std::string failed = messages[3]["content"];
  EXPECT_EQ(failed.rfind("{\"error\": \"", 0), 0u) << failed;
  EXPECT_NE(failed.find("no_such_table"), std::string::npos) << failed;
}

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
    ASSERT_EQ(outcome.errors.size(), 1) << body.toStdString();
    EXPECT_TRUE(outcome.errors[0].startsWith(QStringLiteral("Bağlantı Hatası: "))) << outcome.errors[0].toStdString();
  }
}

TEST_F(AiWorker, MacosBranchSendsTheBrowserAgent) {
  sign_in();
  queue(200, R"({"status": "ok", "message": {"content": "x"}})");
  const Outcome outcome = ask(QStringLiteral("Soru"), [](AIAgentWorker& w) { w.platform = [] { return QStringLiteral("macos"); }; });
  EXPECT_EQ(outcome.quotas, QList<int>{0});
  EXPECT_EQ(standin.received(kAsk).at(0).header("User-Agent"), core::http_client::kBrowserUserAgent.toStdString());
  EXPECT_EQ(AIAgentWorker::_request_options("t", true).timeout, 60);
  EXPECT_EQ(AIAgentWorker::_request_options("t", false).timeout, 40);
  EXPECT_FALSE(AIAgentWorker::_request_options("t", false).headers.contains("User-Agent"));

  const Outcome unsupported =
      ask(QStringLiteral("Soru"), [](AIAgentWorker& w) { w.platform = [] { return core::detect_runtime_platform_for("Plan9"); }; });
  ASSERT_EQ(unsupported.errors.size(), 1);
  EXPECT_EQ(unsupported.errors[0], QStringLiteral("Bağlantı Hatası: Unsupported platform: Plan9"));
}

TEST_F(AiWorker, StandinCountsQuestionsPerDay) {
  sign_in();
  const QString token = *tm.get_api_token();
  const auto post = [&](bool new_question) {
    core::http_client::RequestOptions options;
    options.headers.insert("Authorization", "Bearer " + token);
    const json body{{"messages", {{{"role", "user"}, {"content", "q"}}}}, {"is_new_question", new_question}, {"profile_id", "p"}};
    return core::http_client::post_json(QUrl(QString::fromStdString(standin.base_url() + kAsk)),
                                        QByteArray::fromStdString(body.dump()), options);
  };
  EXPECT_EQ(json::parse(post(true).body.toStdString())["remaining_quota"], 99);
  EXPECT_EQ(json::parse(post(false).body.toStdString())["remaining_quota"], 99);
  for (int i = 0; i < 99; ++i) ASSERT_EQ(post(true).status, 200);
  EXPECT_EQ(post(true).status, 429);
}

TEST(AiSafeSql, ReadOnlyTest) {
  struct Case {
    const char* sql;
    bool safe;
  };
  const Case cases[] = {
      {"  \n select * from profiles", true},
      {"SELECT is_deleted, updated_at FROM users", true},
      {"WITH x AS (SELECT 1) SELECT * FROM x", false},
      {"SELECT 'a UPDATE b' AS t", false},
      {"SELECT 1; DROP TABLE x", false},
      {"SELECT 1;DELETE FROM x", true},  // no blanks around the word: left to the database account
      {"INSERT INTO x VALUES (1)", false},
      {"SELECT * FROM t WHERE a = 1 REPLACE", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AIAgentWorker::is_safe_sql(QString::fromUtf8(c.sql)), c.safe) << c.sql;
}

}  // namespace
