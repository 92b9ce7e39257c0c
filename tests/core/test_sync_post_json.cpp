#include "core/decimal.h"
#include "core/database/runtime_platform.h"
#include "core/errors.h"
#include "core/records/record.h"

#include "support/test_database.h"
#include "test_db_log_capture.h"
#include "test_sync_worker_fixture.h"

#include <QDate>
#include <QDateTime>

using cloud_standin::CannedReply;
using synctest::json;

namespace {

// The path under which replies are queued and requests looked up; it has to match the path of
// PUSH_ENDPOINT(), which post() calls.
const char* kPostPush = "/api/sync/push/index.php";

class SyncPostJsonTest : public ::testing::Test {
 protected:
  // Members are built in this order: the reference below binds into scope, and the worker takes
  // the adapter, so neither may move above what it uses.
  synctest::StandinScope scope;
  cloud_standin::CloudStandin& standin = scope.standin;
  // Never connected: these calls make no query.
  core::MySQLAdapter adapter{QVariantMap{}, QStringLiteral("unused")};
  core::SyncWorker worker{adapter, QStringLiteral("p-1")};
  const core::SyncWorker::Headers auth{{QStringLiteral("Authorization"), QStringLiteral("Bearer tok-1")}};

  // The endpoint is asked for on each call, and the fixed token in auth lets the redirect tests
  // check that the header travels along.
  json post(const core::db::OrderedRow& body = {{QStringLiteral("queue_id"), 7}}) {
    return worker._post_json(core::SyncWorker::PUSH_ENDPOINT(), body, auth);
  }
  // Replies are held per path, so the replies for a whole redirect chain can be queued before the
  // single call that walks it.
  void queue(const std::string& path, int status, std::string body,
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    standin.queue_reply(path, CannedReply{status, std::move(headers), std::move(body), {}});
  }
  std::string origin() const { return standin.base_url(); }
};

}  // namespace

TEST_F(SyncPostJsonTest, ReplyShapes) {
  struct Case {
    int status;
    std::string body;
    json expected;
  };
  // An object that has its own status keeps its fields, and http_status is added only when absent,
  // hence 299 stays. From 400 up, anything else becomes HTTP_<status>: valid JSON goes into
  // message as text, other bodies into text. The 500 with "detail" shows the order of steps, as
  // its message already contains the added http_status. Below 400, JSON that is no object gives
  // INVALID_PAYLOAD and unreadable text INVALID_JSON, so an empty body is HTTP_401 at 401 but
  // INVALID_JSON at 200.
  const Case cases[] = {
      {200, R"({"status": "ok", "n": 1})", json{{"status", "ok"}, {"n", 1}, {"http_status", 200}}},
      {200, R"({"status": "ok", "http_status": 299})", json{{"status", "ok"}, {"http_status", 299}}},
      {404, R"({"status": "error", "code": "NO_ROUTE"})",
       json{{"status", "error"}, {"code", "NO_ROUTE"}, {"http_status", 404}}},
      {500, R"({"detail": "db down"})",
       json{{"status", "error"}, {"code", "HTTP_500"}, {"message", R"({"detail": "db down", "http_status": 500})"}}},
      {500, "[1, 2]", json{{"status", "error"}, {"code", "HTTP_500"}, {"message", "[1, 2]"}}},
      {502, "<html>Bad Gateway</html>",
       json{{"status", "error"}, {"code", "HTTP_502"}, {"text", "<html>Bad Gateway</html>"}}},
      {401, "", json{{"status", "error"}, {"code", "HTTP_401"}, {"text", ""}}},
      {200, "[]", json{{"status", "error"}, {"code", "INVALID_PAYLOAD"}}},
      {200, "null", json{{"status", "error"}, {"code", "INVALID_PAYLOAD"}}},
      {200, "\"ok\"", json{{"status", "error"}, {"code", "INVALID_PAYLOAD"}}},
      {200, "", json{{"status", "error"}, {"code", "INVALID_JSON"}, {"text", ""}}},
      {200, "Tamam", json{{"status", "error"}, {"code", "INVALID_JSON"}, {"text", "Tamam"}}},
      {303, "<html>see</html>", json{{"status", "error"}, {"code", "INVALID_JSON"}, {"text", "<html>see</html>"}}},
  };
  for (const Case& c : cases) {
    queue(kPostPush, c.status, c.body);
    EXPECT_EQ(post(), c.expected) << c.status << " " << c.body;
  }
  // Only the one request each: nothing was followed or retried.
  EXPECT_EQ(standin.received(kPostPush).size(), std::size(cases));
}

TEST_F(SyncPostJsonTest, RelativeRedirectIsFollowedOnceWithTheSameBodyAndToken) {
  // The blanks around the target must be trimmed before it is resolved against the origin. HTTP
  // clients commonly turn a POST into a GET on a 302, which would drop the body; the comparison
  // below guards against that.
  queue(kPostPush, 302, "", {{"Location", " /api/sync/push/ "}});
  queue("/api/sync/push/", 200, R"({"status": "ok"})");
  EXPECT_EQ(post(), (json{{"status", "ok"}, {"http_status", 200}}));

  const auto first = standin.received(kPostPush);
  const auto second = standin.received("/api/sync/push/");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].body, first[0].body);
  EXPECT_EQ(second[0].header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(second[0].header("Content-Type"), "application/json");
}

TEST_F(SyncPostJsonTest, RedirectsThatEndTheCall) {
  cloud_standin::CloudStandin other{cloud_standin::StandinSettings{}};
  other.start();
  const std::string elsewhere = other.base_url() + kPostPush;
  const std::string https_here = "https://127.0.0.1:" + std::to_string(standin.port()) + kPostPush;

  // Another port or another scheme: neither the token nor the body goes there.
  for (const std::string& target : {elsewhere, https_here}) {
    queue(kPostPush, 307, "", {{"Location", target}});
    const json reply = post();
    EXPECT_EQ(reply["code"], "NETWORK_ERROR") << target;
    EXPECT_NE(reply["message"].get<std::string>().find("another origin"), std::string::npos) << reply.dump();
  }
  EXPECT_TRUE(other.received().empty());

  // Final as they are: a 301 without a usable Location, and a second redirect.
  queue(kPostPush, 301, "moved");
  EXPECT_EQ(post(), (json{{"status", "error"}, {"code", "INVALID_JSON"}, {"text", "moved"}}));
  queue(kPostPush, 301, "moved", {{"Location", "   "}});
  EXPECT_EQ(post()["code"], "INVALID_JSON");
  // The first hop is followed, the second is not: the 302 from /hop-1 is read like a normal reply,
  // so its JSON body gives status "ok" with http_status 302.
  queue(kPostPush, 308, "", {{"Location", "/hop-1"}});
  queue("/hop-1", 302, R"({"status": "ok"})", {{"Location", "/hop-2"}});
  EXPECT_EQ(post(), (json{{"status", "ok"}, {"http_status", 302}}));
  EXPECT_TRUE(standin.received("/hop-2").empty());
  // Two refused redirects, two 301s without a target and one 308 make five.
  EXPECT_EQ(standin.received(kPostPush).size(), 5u);
}

TEST_F(SyncPostJsonTest, MethodNotAllowedIsRetriedOnceWithASlash) {
  queue(kPostPush, 405, "no");
  queue(std::string(kPostPush) + "/", 200, R"({"status": "ok"})");
  EXPECT_EQ(post(), (json{{"status", "ok"}, {"http_status", 200}}));
  ASSERT_EQ(standin.received(std::string(kPostPush) + "/").size(), 1u);
  EXPECT_EQ(standin.received(std::string(kPostPush) + "/")[0].header("Authorization"), "Bearer tok-1");

  // The retry goes to the caller's URL, also after a redirect; a URL with "/" is not retried.
  queue(kPostPush, 302, "", {{"Location", "/moved"}});
  // One call makes three requests here: the push path answers 302, /moved answers 405, then the
  // push path with a slash answers 405 and that reply is final.
  queue("/moved", 405, "no");
  queue(std::string(kPostPush) + "/", 405, "still no");
  EXPECT_EQ(post(), (json{{"status", "error"}, {"code", "HTTP_405"}, {"text", "still no"}}));
  EXPECT_TRUE(standin.received("/moved/").empty());
  EXPECT_EQ(standin.received(std::string(kPostPush) + "//").size(), 0u);
}

TEST_F(SyncPostJsonTest, NoAnswerIsANetworkError) {
  // A port that was free a moment ago has no listener, so the connection itself fails.
  const QString closed = QStringLiteral("http://127.0.0.1:%1%2").arg(testsupport::free_tcp_port()).arg(kPostPush);
  const json reply = worker._post_json(closed, {}, auth);
  EXPECT_EQ(reply["status"], "error");
  EXPECT_EQ(reply["code"], "NETWORK_ERROR");
  EXPECT_FALSE(reply["message"].get<std::string>().empty());

  EXPECT_EQ(worker._post_json(QStringLiteral("not a url"), {}, auth)["code"], "NETWORK_ERROR");
  worker._detect_runtime_platform = [] { return core::detect_runtime_platform_for(QStringLiteral("Plan9")); };
  EXPECT_EQ(post(), (json{{"status", "error"}, {"code", "NETWORK_ERROR"}, {"message", "Unsupported platform: Plan9"}}));
  EXPECT_TRUE(standin.received().empty());
}

TEST_F(SyncPostJsonTest, BodyBytes) {
  queue(kPostPush, 200, "{}");
  const json stored = json::parse(R"({"before": null, "after": {"ad": "Gül", "gram": "2.5000"}})");
  // The body is compared byte for byte, so key order, the space after each colon and comma, and
  // unescaped UTF-8 all count. The decimal travels as a string to keep its trailing zeros, the
  // double as a number, an empty variant as null, and the stored JSON as a nested object, not as
  // quoted text.
  core::db::OrderedRow body{{QStringLiteral("queue_id"), qint64(7)},
                            {QStringLiteral("transaction_uuid"), QVariant()},
                            {QStringLiteral("name"), QStringLiteral("Çiğdem Şık İğne")},
                            {QStringLiteral("amount"), QVariant::fromValue(core::Decimal::from_string("12.5000"))},
                            {QStringLiteral("day"), QDate(2024, 3, 5)},
                            {QStringLiteral("at"), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0))},
                            {QStringLiteral("ratio"), 0.5},
                            {QStringLiteral("payload_json"), core::db::value_to_variant(stored)}};
  post(body);
  const auto seen = standin.received(kPostPush);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body,
            R"({"queue_id": 7, "transaction_uuid": null, "name": "Çiğdem Şık İğne", "amount": "12.5000", )"
            R"("day": "2024-03-05", "at": "2024-03-05T14:30:00", "ratio": 0.5, )"
            R"("payload_json": {"before": null, "after": {"ad": "Gül", "gram": "2.5000"}}})");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].header("User-Agent").find("Mozilla"), std::string::npos);
}

TEST_F(SyncPostJsonTest, MacOsSendsTheBrowserAgentAndWaitsLonger) {
  worker._detect_runtime_platform = [] { return core::detect_runtime_platform_for(QStringLiteral("Darwin")); };
  queue(kPostPush, 200, "{}");
  // The caller's own agent is replaced in the request, but in a copy: the map passed in must still
  // hold "mine" afterwards.
  core::SyncWorker::Headers mine = auth;
  mine.insert(QStringLiteral("User-Agent"), QStringLiteral("mine"));
  worker._post_json(core::SyncWorker::PUSH_ENDPOINT(), {}, mine);
  const auto seen = standin.received(kPostPush);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("User-Agent"), core::http_client::kBrowserUserAgent.toStdString());
  EXPECT_EQ(mine.value(QStringLiteral("User-Agent")), QStringLiteral("mine"));

  struct Case {
    QVariant configured;
    int elsewhere;
    int mac;
  };
  // The configured seconds count only above a minimum, 10 elsewhere and 20 on macOS: 8 or no value
  // gives 10 and 20, 15 gives 15 and 20, and 30 stays 30 on both.
  for (const Case& c : {Case{8, 10, 20}, Case{QVariant(), 10, 20}, Case{15, 15, 20}, Case{30, 30, 30}}) {
    core::SyncWorker w(adapter, QStringLiteral("p"), nullptr, 10, c.configured);
    EXPECT_EQ(w._post_timeout_seconds(false), c.elsewhere) << c.configured.toString().toStdString();
    EXPECT_EQ(w._post_timeout_seconds(true), c.mac) << c.configured.toString().toStdString();
  }
}

TEST_F(SyncPostJsonTest, PayloadConversions) {
  // A value JSON has no form for: every value falls back to text, with a warning.
  dbtest::LogCapture log("core.config");
  // One unconvertible value changes its neighbours too: the number 3 is sent as "3" because raw
  // holds bytes.
  const json fallback = worker._json_ready_payload(
      {{QStringLiteral("raw"), QByteArray("abc")}, {QStringLiteral("n"), 3}, {QStringLiteral("s"), QStringLiteral("x")}});
  EXPECT_EQ(fallback, (json{{"raw", "abc"}, {"n", "3"}, {"s", "x"}}));
  EXPECT_EQ(log.warnings(), QStringList{QStringLiteral(
                                "SyncWorker payload normalization failed; falling back to stringified values.")});

  // The parsed payload must be independent of its source, so that editing it leaves the caller's
  // map as it was.
  const QVariantMap given{{QStringLiteral("profile_id"), QStringLiteral("p-9")}};
  json copy = worker._parse_payload(QVariant(given));
  copy["profile_id"] = "changed";
  EXPECT_EQ(given.value(QStringLiteral("profile_id")), QStringLiteral("p-9"));

  struct Case {
    QVariant in;
    json out;
  };
  // Only an object gets through; everything else becomes an empty object instead of an error. Text
  // is parsed, also when it is itself a JSON string value, but a byte array is not, even if it
  // holds a valid object.
  const Case cases[] = {
      {QStringLiteral(R"({"profile_id": "p-2", "after": {"a": 1}})"), json{{"profile_id", "p-2"}, {"after", {{"a", 1}}}}},
      {QStringLiteral("[1, 2]"), json::object()},
      {QStringLiteral("{broken"), json::object()},
      {QStringLiteral(""), json::object()},
      {QVariant(), json::object()},
      {QVariant(42), json::object()},
      {QVariant(QByteArray(R"({"a": 1})")), json::object()},
      {core::db::value_to_variant(json{{"b", 2}}), json{{"b", 2}}},
      {core::db::value_to_variant(json(R"({"c": 3})")), json{{"c", 3}}},
      {core::db::value_to_variant(json::array()), json::object()},
  };
  for (const Case& c : cases) EXPECT_EQ(worker._parse_payload(c.in), c.out) << c.in.toString().toStdString();
  // The one warning is the fallback's from above; unreadable payloads add none to this log.
  EXPECT_TRUE(log.warnings().size() == 1);
}

TEST_F(SyncPostJsonTest, AuthHeadersCarryTheTokenOnly) {
  core::TenantManager tm;
  // A leftover account record would supply a token, so it is cleared before the signed-out checks.
  // The worker must give no headers both with a manager passed in and without one.
  tm.clear_account_record();
  EXPECT_TRUE(worker._auth_headers(&tm).isEmpty());
  EXPECT_TRUE(worker._auth_headers().isEmpty());
  const QString token = synctest::sign_in(standin);
  const core::SyncWorker::Headers headers = worker._auth_headers();
  EXPECT_EQ(headers, (core::SyncWorker::Headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}}));
  // Leaves no signed-in account behind for tests that run later.
  tm.clear_account_record();
}
