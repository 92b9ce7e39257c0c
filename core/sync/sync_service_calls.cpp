// The worker's calls to the cloud service: one POST helper that turns every outcome into a reply
// record, and the small conversions around it.

#include "core/sync/sync_worker.h"

#include "core/account/tenant_manager.h"
#include "core/bounded_json.h"
#include "core/database/runtime_platform.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/record.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_pull_reply.h"

#include <exception>

namespace core {
namespace {

namespace hc = http_client;
using Json = nlohmann::ordered_json;

// Every JSON text that comes from outside (reply bodies, received payloads) is read here, so a
// stricter reader replaces it in one place. nullopt for anything that is not valid JSON.
std::optional<Json> read_outside_json(const QByteArray& bytes,
                                     std::size_t max_bytes = bounded_json::kReplyLimit) {
  try {
    return bounded_json::parse(bytes, max_bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Json error_record(const std::string& code) { return Json{{"status", "error"}, {"code", code}}; }

std::string http_code(int status) { return "HTTP_" + std::to_string(status); }

// Text that can always be written again as JSON: invalid UTF-8 becomes replacement characters.
std::string safe_text(const QByteArray& bytes) { return QString::fromUtf8(bytes).toStdString(); }

bool is_followed_redirect(int status) { return status == 301 || status == 302 || status == 307 || status == 308; }

// The token and the body go only where the first request went: same scheme, host and port.
bool same_origin(const QUrl& from, const QUrl& to) {
  return hc::is_safe_redirect(from, to) && from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0;
}

Json reply_record(const hc::HttpResponse& response, std::size_t max_bytes) {
  const int status = response.status;
  const std::optional<Json> parsed = read_outside_json(response.body, max_bytes);
  if (!parsed) {
    Json record = error_record(status >= 400 ? http_code(status) : "INVALID_JSON");
    record["text"] = safe_text(response.body);
    return record;
  }
  Json value = *parsed;
  if (value.is_object() && !value.contains("http_status")) value["http_status"] = status;
  if (status >= 500) {
    Json record = error_record(http_code(status));
    record["message"] = core::json::dumps_compact(value);
    return record;
  }
  if (value.is_object()) return value;
  return error_record("INVALID_PAYLOAD");
}

}  // namespace

Json network_error_record(const std::exception& error) {
  Json record = error_record("NETWORK_ERROR");
  record["message"] = safe_text(QByteArray(error.what()));
  return record;
}

namespace {

QString readable_text(const QVariant& value) {
  try {
    return core::json::value_text(db::SyncJSONEncoder::encode(value));
  } catch (const std::exception&) {
    return value.toString();
  }
}

}  // namespace

int SyncWorker::_post_timeout_seconds(bool macos) const {
  return std::max(macos ? 20 : 10, request_timeout_seconds);
}

hc::HttpResponse SyncWorker::send_post(const QUrl& url, const QByteArray& body, const Headers& headers,
                                       int timeout_seconds, bool abandon_on_stop) {
  if (isInterruptionRequested()) throw hc::HttpError(QStringLiteral("Sync worker is stopping; request not sent."));
  hc::Request request;
  request.method = hc::Method::Post;
  request.url = url;
  request.options.headers = headers;
  request.options.timeout = timeout_seconds;
  request.options.verify = true;
  // Only pull requests are abandoned on a stop, and only their replies carry many events.
  request.options.max_body = abandon_on_stop ? bounded_json::kPullReplyLimit : bounded_json::kReplyLimit;
  request.body = body;
  request.content_type = QStringLiteral("application/json");
  if (abandon_on_stop) request.cancelled = [this] { return isInterruptionRequested(); };
  return hc::send(request);
}

hc::HttpResponse SyncWorker::post_following(const QString& url, const db::OrderedRow& payload,
                                            const std::optional<Headers>& headers) {
  const bool macos = (_detect_runtime_platform ? _detect_runtime_platform() : detect_runtime_platform()) ==
                     QLatin1String("macos");
  Headers request_headers = headers.value_or(Headers());
  if (macos) request_headers.insert(QStringLiteral("User-Agent"), hc::kBrowserUserAgent);
  const QByteArray body = QByteArray::fromStdString(core::json::dumps_compact(_json_ready_payload(payload)));
  const int timeout = _post_timeout_seconds(macos);
  // A pull moves nothing until its reply is applied, so it may be dropped half-way; a push
  // dropped half-way may already be stored at the service and would go twice.
  const bool abandon_on_stop = url == PULL_ENDPOINT();
  const QUrl first(url);

  hc::HttpResponse response = send_post(first, body, request_headers, timeout, abandon_on_stop);
  if (is_followed_redirect(response.status) && !response.location.isEmpty()) {
    const QUrl target = hc::resolve_location(first, response.location);
    if (!same_origin(first, target))
      throw hc::HttpError(QStringLiteral("Redirect to another origin not followed: ") +
                          target.toString(QUrl::RemoveUserInfo));
    response = send_post(target, body, request_headers, timeout, abandon_on_stop);
  }
  if (response.status == 405 && !url.endsWith(QLatin1Char('/')))
    response = send_post(QUrl(url + QLatin1Char('/')), body, request_headers, timeout, abandon_on_stop);
  return response;
}

Json SyncWorker::_post_json(const QString& url, const db::OrderedRow& payload, const std::optional<Headers>& headers) {
  try {
    const std::size_t limit = url == PULL_ENDPOINT() ? bounded_json::kPullReplyLimit : bounded_json::kReplyLimit;
    return reply_record(post_following(url, payload, headers), limit);
  } catch (const std::exception& e) {
    return network_error_record(e);
  } catch (...) {
    Json record = error_record("NETWORK_ERROR");
    record["message"] = "unknown error";
    return record;
  }
}

Json SyncWorker::_json_ready_payload(const db::OrderedRow& payload) {
  try {
    return db::row_to_json(payload);
  } catch (const std::exception&) {
    qCWarning(lc_config).noquote() << "SyncWorker payload normalization failed; falling back to stringified values.";
    Json out = Json::object();
    for (const QString& key : payload.keys()) out[key.toStdString()] = readable_text(payload.value(key)).toStdString();
    return out;
  }
}

Json SyncWorker::_parse_payload(const Json& payload_json) const { return sync_pull::payload_object(payload_json); }

Json SyncWorker::_parse_payload(const QVariant& payload_json) const {
  if (payload_json.metaType() == QMetaType::fromType<Json>()) return _parse_payload(payload_json.value<Json>());
  const int type = payload_json.typeId();
  if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
    try {
      return db::SyncJSONEncoder::encode(payload_json);
    } catch (const std::exception&) {
      return Json::object();
    }
  }
  if (type == QMetaType::QString) {
    const auto parsed = read_outside_json(payload_json.toString().toUtf8());
    if (parsed && parsed->is_object()) return *parsed;
  }
  return Json::object();
}

SyncWorker::Headers SyncWorker::_auth_headers(const TenantManager* tenant_manager) const {
  std::optional<TenantManager> own;
  if (!tenant_manager) tenant_manager = &own.emplace();
  const std::optional<QString> token = tenant_manager->get_api_token();
  if (!token || token->isEmpty()) return {};
  return Headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token}};
}

}  // namespace core
