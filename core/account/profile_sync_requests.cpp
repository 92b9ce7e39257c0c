// The cloud calls of profile sync: endpoints, authorisation, JSON bodies and the one request helper
// with its redirect, retry and error rules.

#include "core/account/profile_sync_service.h"

#include "core/account/tenant_manager.h"
#include "core/bounded_json.h"
#include "core/database/runtime_platform.h"
#include "core/http_client.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/sync_support.h"

#include <exception>

namespace core {

namespace {

namespace hc = http_client;
using Json = SnapshotJson;

// Snapshot replies carry whole profiles; past this the reply is refused rather than held.
constexpr std::size_t kProfileReplyLimit = 256u * 1024u * 1024u;

// Goes through the sync encoder first, so the text follows the same conversion as a normal
// payload. A value the encoder refuses falls back to QVariant's own conversion, which gives an
// empty string for types without a text form.
QString value_text(const QVariant& value) {
  try {
    return json::value_text(db::SyncJSONEncoder::encode(value));
  } catch (const std::exception&) {
    return value.toString();
  }
}

// 303, which asks for a GET, is not among them, because the resend keeps the method and the body.
bool is_followed_redirect(int status) { return status == 301 || status == 302 || status == 307 || status == 308; }

// The token and the body go only where the first request went.
bool same_origin(const QUrl& from, const QUrl& to) {
  // The scheme has to match as well, so a redirect from http to https is not followed even to the
  // same host.
  return hc::is_safe_redirect(from, to) && from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0;
}

// An absent key reads as an empty string, so callers need only isEmpty() to move on to their next
// choice.
QString member_text(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? QString() : _json_text(*it);
}

}  // namespace

QString ProfileSyncService::CATALOG_ENDPOINT() { return cloud_url(QStringLiteral("/api/sync/profiles/catalog.php")); }
QString ProfileSyncService::EXPORT_ENDPOINT() { return cloud_url(QStringLiteral("/api/sync/profiles/export.php")); }
QString ProfileSyncService::IMPORT_ENDPOINT() { return cloud_url(QStringLiteral("/api/sync/profiles/import.php")); }
QString ProfileSyncService::DELETE_ENDPOINT() { return cloud_url(QStringLiteral("/api/sync/profiles/delete.php")); }
QString ProfileSyncService::PUSH_ENDPOINT() { return cloud_url(QStringLiteral("/api/sync/push/index.php")); }

// Asks the tenant manager at each request instead of keeping a copy here. Without a token it
// throws before anything is sent.
QMap<QString, QString> ProfileSyncService::_auth_headers() const {
  const std::optional<QString> token = tenant_manager->get_api_token();
  if (!token || token->isEmpty()) throw ProfileSyncError(QStringLiteral("API token is missing or expired."));
  return {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token}};
}

SnapshotJson ProfileSyncService::_json_ready_payload(const QVariant& payload) const {
  if (payload.typeId() != QMetaType::QVariantMap) return Json::object();
  try {
    return db::SyncJSONEncoder::encode(payload);
  } catch (const std::exception&) {
    qCWarning(lc_config).noquote()
        << "Profile sync payload normalization failed; falling back to stringified values.";
    Json out = Json::object();
    const QVariantMap map = payload.toMap();
    // In this fallback every top-level value becomes a string, including those that would have
    // encoded well, so a number arrives at the server as text.
    for (auto it = map.begin(); it != map.end(); ++it)
      out[it.key().toStdString()] = value_text(it.value()).toStdString();
    return out;
  }
}

SnapshotJson ProfileSyncService::_json_ready_payload(const SnapshotJson& payload) const {
  return payload.is_object() ? payload : Json::object();
}

// Sends at most three times: the first request, one redirect hop and one retry after a 405.
// Transport failures and refused answers both leave as ProfileSyncError, so a returned object is
// one the server marked as successful.
SnapshotJson ProfileSyncService::_request_json(const QString& method, const QString& url,
                                               const SnapshotJson& payload) const {
  const bool macos =
      (_detect_runtime_platform ? _detect_runtime_platform() : detect_runtime_platform()) == QLatin1String("macos");
  const QString verb = method.isEmpty() ? QStringLiteral("GET") : method.toUpper();
  hc::Headers headers = _auth_headers();
  if (macos) headers.insert(QStringLiteral("User-Agent"), hc::kBrowserUserAgent);

  hc::Request request;
  // Only two methods go out: an empty name means GET, and any other verb is sent as POST.
  request.method = verb == QLatin1String("GET") ? hc::Method::Get : hc::Method::Post;
  request.options.headers = headers;
  // The configured timeout is only raised, never lowered: 5 seconds becomes 10, or 20 on macOS,
  // while 60 stays 60.
  request.options.timeout = std::max(request_timeout_seconds, macos ? 20 : 10);
  request.options.verify = true;
  request.options.max_body = kProfileReplyLimit;
  if (request.method == hc::Method::Post) {
    request.body = QByteArray::fromStdString(json::dumps_compact(_json_ready_payload(payload)));
    request.content_type = QStringLiteral("application/json");
  }
  const auto send_to = [&](const QUrl& target) {
    hc::Request copy = request;
    copy.url = target;
    return hc::send(copy);
  };

  hc::HttpResponse response;
  try {
    const QUrl first(url);
    response = send_to(first);
    if (is_followed_redirect(response.status) && !response.location.isEmpty()) {
      const QUrl target = hc::resolve_location(first, response.location);
      // Elsewhere the redirect answer itself is read, as one without a Location is.
      if (same_origin(first, target)) response = send_to(target);
    }
    // The retry starts again from the original url, not from the redirect target, and is skipped
    // when the url already ends in a slash.
    if (response.status == 405 && !url.endsWith(QLatin1Char('/'))) response = send_to(QUrl(url + QLatin1Char('/')));
  } catch (const std::exception& error) {
    std::throw_with_nested(ProfileSyncError(QString::fromUtf8(error.what())));
  }

  const int status = response.status;
  const QString body_text = QString::fromUtf8(response.body);
  Json answer;
  try {
    answer = bounded_json::parse(response.body, kProfileReplyLimit);
  } catch (const std::exception&) {
    // An unreadable reply is given the shape of a server error, so the checks below treat both
    // alike. A 502 with an empty body gets the code HTTP_502, which then becomes the exception
    // text because the message is empty.
    answer = Json{{"status", "error"},
                  {"code", status >= 400 ? "HTTP_" + std::to_string(status) : std::string("INVALID_JSON")},
                  {"message", body_text.toStdString()}};
  }
  if (!answer.is_object()) throw ProfileSyncError(QStringLiteral("Server returned an invalid JSON payload."));

  // Only the messages are trimmed: "ok " is no success.
  const QString outcome = member_text(answer, "status").toLower();
  // Both conditions must hold: a 500 whose body says "ok" is still an error, and so is a 200
  // without a status member.
  if (status < 400 && (outcome == QLatin1String("success") || outcome == QLatin1String("ok"))) return answer;

  QString message = member_text(answer, "message").trimmed();
  if (message.isEmpty()) message = member_text(answer, "code").trimmed();
  if (message.isEmpty()) message = body_text.trimmed().left(300);
  if (message.isEmpty()) message = QStringLiteral("HTTP %1 from %2").arg(status).arg(url);
  throw ProfileSyncError(message);
}

}  // namespace core
