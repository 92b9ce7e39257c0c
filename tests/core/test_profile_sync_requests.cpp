#include "core/account/profile_sync_service.h"

#include "core/account/tenant_manager.h"
#include "core/database/db_mysql.h"

#include "test_sync_worker_fixture.h"

#include <QDate>

using cloud_standin::CannedReply;
using synctest::json;

namespace {

const std::string kCatalogPath = "/api/sync/profiles/catalog.php";

class ProfileSyncRequests : public ::testing::Test {
 protected:
  // Signing in gives the service a token to send; the copy kept here is compared with the
  // Authorization header later.
  void SetUp() override { token = synctest::sign_in(scope.standin).toStdString(); }
  // The account record lives outside this fixture, as a newly made TenantManager can clear it.
  // Left in place, it would carry the sign-in over to the next test.
  void TearDown() override { core::TenantManager().clear_account_record(); }

  synctest::StandinScope scope;
  // Members are initialized in the order they are declared, so scope has to stay above this
  // reference, and adapter above service.
  cloud_standin::CloudStandin& standin = scope.standin;
  std::string token;
  // Never connected: requests make no query.
  core::MySQLAdapter adapter{QVariantMap{}, QStringLiteral("unused")};
  core::ProfileSyncService service{adapter};

  void queue(const std::string& path, int status, std::string body,
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    standin.queue_reply(path, CannedReply{status, std::move(headers), std::move(body), {}});
  }
  QString url(const std::string& path) const { return QString::fromStdString(standin.base_url() + path); }
  // The answer's text, or the error's message.
  std::string call(const std::string& path, const QString& method = QStringLiteral("POST"),
                   const json& payload = json{{"profile_id", "p-1"}}) {
    // Folding both outcomes into one string lets results and failures share a table of expected
    // texts. The "error: " prefix keeps them apart.
    try {
      return service._request_json(method, url(path), payload).dump();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }
};

}  // namespace

TEST_F(ProfileSyncRequests, AnswersAndTheirErrors) {
  const std::string html = "  <html><body>Bad Gateway</body></html>\n";
  // The blank message and the empty code both count as absent, so the body itself becomes the
  // error text. It is 458 characters long and is cut to the first 300.
  const std::string long_body = R"({"status": "error", "message": " ", "code": "", "pad": ")" + std::string(400, 'x') + "\"}";
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  // Success takes a 2xx code and a status of "ok" or "success" in any letter case. Otherwise the
  // error text is the message, then the code, then the raw body. JSON that is not an object has
  // its own text whatever the HTTP code, and an empty body gives INVALID_JSON with 200 but
  // HTTP_500 with 500.
  const Case cases[] = {
      {200, R"({"status": "OK", "n": 1})", R"({"status":"OK","n":1})"},
      {201, R"({"status": "success"})", R"({"status":"success"})"},
      // Only messages are trimmed: a status with a space is no success.
      {200, R"({"status": "ok ", "message": " kabul "})", "error: kabul"},
      {200, R"({"status": " Success"})", R"(error: {"status": " Success"})"},
      {404, R"({"status": "OK", "message": "yok"})", "error: yok"},
      {404, R"({"status": "OK", "code": "NOPE"})", "error: NOPE"},
      {404, R"({"status": "OK"})", R"(error: {"status": "OK"})"},
      {200, "{}", "error: {}"},
      {200, "[1, 2]", "error: Server returned an invalid JSON payload."},
      {500, "[1, 2]", "error: Server returned an invalid JSON payload."},
      {200, "", "error: INVALID_JSON"},
      {500, "", "error: HTTP_500"},
      {502, html, "error: <html><body>Bad Gateway</body></html>"},
      {200, long_body, "error: " + long_body.substr(0, 300)},
  };
  for (const Case& c : cases) {
    queue(kCatalogPath, c.status, c.body);
    EXPECT_EQ(call(kCatalogPath), c.expected) << c.status << " " << c.body;
  }
  // One request per case also shows that none of these answers, 500 and 502 included, triggers a
  // retry.
  EXPECT_EQ(standin.received(kCatalogPath).size(), std::size(cases));
}

TEST_F(ProfileSyncRequests, RedirectsAndRetries) {
  // A relative Location is followed once, as a POST with the same body and token.
  queue(kCatalogPath, 302, "", {{"Location", " /moved/catalog.php "}});
  // The spaces around the Location value above must be trimmed and the path resolved against the
  // current server for this reply to be reached.
  queue("/moved/catalog.php", 200, R"({"status": "ok"})");
  EXPECT_EQ(call(kCatalogPath), R"({"status":"ok"})");
  const auto moved = standin.received("/moved/catalog.php");
  // An assertion that stops the test, since moved[0] is read next.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].method, "POST");
  EXPECT_EQ(json::parse(moved[0].body), (json{{"profile_id", "p-1"}}));
  EXPECT_EQ(moved[0].header("Authorization"), "Bearer " + token);

  // Another port is another origin: nothing goes there, the redirect answer is read.
  cloud_standin::CloudStandin elsewhere{cloud_standin::StandinSettings{}};
  elsewhere.start();
  // Following the redirect would return this success instead of the expected error, and would send
  // the request to another server.
  elsewhere.queue_reply("/steal", CannedReply{200, {}, R"({"status": "ok"})", {}});
  queue(kCatalogPath, 302, R"({"status": "error", "message": "taşındı"})",
        {{"Location", elsewhere.base_url() + "/steal"}});
  EXPECT_EQ(call(kCatalogPath), "error: taşındı");
  EXPECT_TRUE(elsewhere.received("/steal").empty());

  // Without a Location the redirect itself is the answer.
  queue(kCatalogPath, 302, "");
  // An empty 302 reads as INVALID_JSON, unlike an empty 405 or 500, which are reported by their
  // number.
  EXPECT_EQ(call(kCatalogPath), "error: INVALID_JSON");

  // 405 is retried once with a slash, never when the address already ends with one.
  queue(kCatalogPath, 405, "");
  queue(kCatalogPath + "/", 200, R"({"status": "ok", "slash": true})");
  EXPECT_EQ(call(kCatalogPath), R"({"status":"ok","slash":true})");
  queue("/api/sync/profiles/", 405, "");
  // A wrong second attempt would pick up this reply and turn the expected HTTP_405 into a success.
  queue("/api/sync/profiles//", 200, R"({"status": "ok"})");
  EXPECT_EQ(call("/api/sync/profiles/"), "error: HTTP_405");
  EXPECT_TRUE(standin.received("/api/sync/profiles//").empty());
}

TEST_F(ProfileSyncRequests, MethodsBodiesHeadersAndToken) {
  queue(kCatalogPath, 200, R"({"status": "ok"})");
  // The method is accepted in lower case, and a GET drops the payload that call() passes by
  // default.
  EXPECT_EQ(call(kCatalogPath, "get"), R"({"status":"ok"})");
  queue(kCatalogPath, 200, R"({"status": "ok"})");
  // DELETE goes out as a POST, and a null payload is sent as an empty object so that the body is
  // still valid JSON.
  EXPECT_EQ(call(kCatalogPath, "DELETE", json()), R"({"status":"ok"})");
  auto seen = standin.received(kCatalogPath);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].body, "");
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, "{}");
  EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
  // This platform takes the rules without the browser's name; the macOS rules add it.
  EXPECT_NE(seen[1].header("User-Agent"), core::http_client::kBrowserUserAgent.toStdString());
  // Replaces the detection for this service object only. It is consulted again for the next
  // request, so no new service is needed.
  service._detect_runtime_platform = [] { return QStringLiteral("macos"); };
  queue(kCatalogPath, 200, R"({"status": "ok"})");
  call(kCatalogPath);
  EXPECT_EQ(standin.received(kCatalogPath).back().header("User-Agent"),
            core::http_client::kBrowserUserAgent.toStdString());

  core::TenantManager().clear_account_record();
  EXPECT_EQ(call(kCatalogPath), "error: API token is missing or expired.");
  // Still the three requests made before the record was cleared: without a token the call fails
  // before anything is sent.
  EXPECT_EQ(standin.received(kCatalogPath).size(), 3u);

  // Bodies carry only JSON values: dates as ISO text; anything else turns every value to text.
  const QVariantMap payload{{"day", QDate(2026, 1, 31)}, {"n", 2}};
  EXPECT_EQ(service._json_ready_payload(QVariant(payload)), (json{{"day", "2026-01-31"}, {"n", 2}}));
  // A payload that is not a map, such as a list or a null value, becomes an empty object.
  EXPECT_EQ(service._json_ready_payload(QVariant(QVariantList{1})), json::object());
  EXPECT_EQ(service._json_ready_payload(QVariant()), json::object());
  // The byte array has no JSON form, so the fallback applies to the whole map: n becomes the text
  // "2", while beside a date it stayed the number 2.
  const QVariantMap odd{{"bytes", QByteArray("ab")}, {"n", 2}};
  EXPECT_EQ(service._json_ready_payload(QVariant(odd)), (json{{"bytes", "ab"}, {"n", "2"}}));
}

TEST_F(ProfileSyncRequests, EndpointsFollowTheCloudAddress) {
  EXPECT_EQ(core::ProfileSyncService::CATALOG_ENDPOINT(), url(kCatalogPath));
  EXPECT_EQ(core::ProfileSyncService::EXPORT_ENDPOINT(), url("/api/sync/profiles/export.php"));
  EXPECT_EQ(core::ProfileSyncService::IMPORT_ENDPOINT(), url("/api/sync/profiles/import.php"));
  EXPECT_EQ(core::ProfileSyncService::DELETE_ENDPOINT(), url("/api/sync/profiles/delete.php"));
  EXPECT_EQ(core::ProfileSyncService::PUSH_ENDPOINT(), url("/api/sync/push/index.php"));
}
