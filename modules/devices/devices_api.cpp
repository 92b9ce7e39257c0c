/*
 * Sends the requests of the cloud's device endpoints and turns the replies into lists, row texts
 * or a DeviceApiError with a text for the user. A caller first builds a DeviceApiContext from the
 * account's token, then hands it to a fetch or remove function, which posts or gets through
 * send_request and accepts a reply when its "status" member is "ok". The member readers accept the
 * mixed types a reply may hold, and the row builders rest on them. No state is kept between calls,
 * so a context holds the token as it was when the context was made.
 */
#include "modules/devices/devices_api.h"

#include "core/account/tenant_manager.h"
#include "core/bounded_json.h"

#include <QUrl>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lc_devices, "modules.devices")

namespace devices {
namespace {

const QString kListFallback = QStringLiteral("Cihaz listesi alınamadı.");
const QString kRemoveFallback = QStringLiteral("Cihaz silinemedi.");
constexpr int kDevicesSeconds = 10;

// The noreturn attribute lets whole_member end a case with this call: no value has to follow, and
// the string case cannot run on into the default one.
[[noreturn]] void not_whole(const char* key) {
  throw DeviceApiError(QStringLiteral("Cihaz kaydındaki '%1' alanı tam sayı değil.").arg(QString::fromUtf8(key)));
}

// Takes one optional sign and ASCII digits, with blanks allowed around them: " +12 " gives 12,
// while "1.0", "1e3" and "1 2" give nothing.
std::optional<qint64> whole_text(const QString& raw) {
  const QString text = raw.trimmed();
  qsizetype i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
  // Catches both an empty text (i and size are 0) and a lone sign (both are 1); the digit loop
  // would let either through.
  if (i == text.size()) return std::nullopt;
  for (qsizetype j = i; j < text.size(); ++j)
    if (text.at(j) < QLatin1Char('0') || text.at(j) > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  // The digits can still be too many for 64 bits: "9223372036854775808" passes the loop and fails
  // here through `ok`.
  const qint64 value = text.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

http::RequestOptions devices_request_options(const DeviceApiContext& context) {
  http::RequestOptions options = http::request_options(context.headers, kDevicesSeconds);
  options.max_body = core::bounded_json::kReplyLimit;
  return options;
}

// The emptiness test comes before the type test, so a reply with "devices" absent, null or false
// yields an empty list, and a filled text or object in its place raises.
Json devices_member(const Json& reply) {
  if (member_empty(reply, "devices")) return Json::array();
  const Json& list = reply["devices"];
  if (!list.is_array()) throw DeviceApiError(QStringLiteral("Cihaz listesi okunamadı."));
  return list;
}

}  // namespace

std::optional<QString> usable_api_token(const core::TenantManager& tenant) {
  const std::optional<QString> token = tenant.get_api_token();
  if (!token || token->isEmpty()) return std::nullopt;
  return token;
}

// A missing or empty token raises here, before a request exists. The token is copied into the
// header, so a context made before a new login goes on sending the earlier one.
DeviceApiContext device_api_context(const core::TenantManager& tenant) {
  const std::optional<QString> token = usable_api_token(tenant);
  if (!token) throw DeviceApiError(kMissingTokenText);
  return DeviceApiContext{devices_base_url(), bearer_headers(*token)};
}

http::Headers bearer_headers(const QString& token) {
  http::Headers headers;
  headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
  return headers;
}

QString devices_base_url() { return core::cloud_url(QStringLiteral("/api/devices")); }
QString scanner_base_url() { return core::cloud_url(QStringLiteral("/api/scanner")); }

namespace {

// The one place where transport errors become DeviceApiError; other exception types pass through.
// The HTTP status is not examined, so callers must test it themselves. The request is taken by
// value because the size limit may have to be filled in.
http::HttpResponse send_request(http::Request request) {
  // Zero counts as "not set" here, so options built without a limit still get the reply limit.
  if (request.options.max_body == 0) request.options.max_body = core::bounded_json::kReplyLimit;
  try {
    return http::send(request);
  } catch (const http::HttpTimeout& error) {
    qCWarning(lc_devices).noquote() << "Device request timed out: " + error.qmessage();
    throw DeviceApiError(QStringLiteral("Sunucu zamanında yanıt vermedi."));
  } catch (const http::HttpError& error) {
    qCWarning(lc_devices).noquote() << "Device request failed: " + error.qmessage();
    throw DeviceApiError(QStringLiteral("Sunucuyla bağlantı kurulamadı."));
  }
}

}  // namespace

http::HttpResponse send_get(const QString& url, http::RequestOptions options, std::function<bool()> cancelled) {
  return send_request(http::Request{http::Method::Get, QUrl(url), std::move(options), {}, {}, std::move(cancelled)});
}

http::HttpResponse send_post(const QString& url, const Json& body, http::RequestOptions options,
                             std::function<bool()> cancelled) {
  http::Request request{http::Method::Post, QUrl(url), std::move(options), {}, {}, std::move(cancelled)};
  // Only a JSON null means no body; an empty object is still sent, as "{}" with its content type.
  if (!body.is_null()) {
    request.body = QByteArray::fromStdString(body.dump());
    request.content_type = QStringLiteral("application/json");
  }
  return send_request(std::move(request));
}

QString failure_text(const std::exception& error) {
  // The cast looks at the real type, so a DeviceApiError caught as a plain std::exception keeps
  // its own text.
  if (const auto* own = dynamic_cast<const core::RidodaError*>(&error)) return own->qmessage();
  qCWarning(lc_devices).noquote() << "Device action failed: " + QString::fromUtf8(error.what());
  return QStringLiteral("Beklenmeyen bir hata oluştu.");
}

Json reply_value(const http::HttpResponse& response) { return core::bounded_json::parse_reply(response.body); }

// Tells two failures apart: a body the bounded parser refuses, whose detail is logged, and valid
// JSON of another kind, such as an array. The HTTP status plays no part, so where a caller places
// its status test decides which text an error page produces.
Json reply_object(const http::HttpResponse& response) {
  Json reply;
  try {
    reply = core::bounded_json::parse(response.body, core::bounded_json::kReplyLimit);
  } catch (const core::bounded_json::InvalidInput& error) {
    qCWarning(lc_devices).noquote() << "Device reply is not JSON: " + error.qmessage();
    throw DeviceApiError(QStringLiteral("Sunucunun yanıtı okunamadı."));
  }
  if (!reply.is_object()) throw DeviceApiError(QStringLiteral("Sunucunun yanıtı beklenen biçimde değil."));
  return reply;
}

QString status_failure_text(const http::HttpResponse& response) {
  return QStringLiteral("Sunucu hatası (") + http::status_error_text(response) + QLatin1Char(')');
}

// A body that is not JSON comes back from reply_value as a discarded value, which is no object, so
// the body itself becomes the text. {"message":" Limit "} gives "Limit", a plain "Bad gateway"
// gives itself, and a blank body gives the fallback.
QString _extract_api_error_message(const http::HttpResponse& resp, const QString& fallback) {
  const Json data = reply_value(resp);
  if (data.is_object() && !member_empty(data, "message")) {
    const QString message = text_member(data, "message").trimmed();
    if (!message.isEmpty()) return message;
  }
  const QString body = QString::fromUtf8(resp.body).trimmed();
  return body.isEmpty() ? fallback : body;
}

// Unlike _extract_api_error_message, this neither trims the message nor falls back on the raw
// body.
QString message_or(const Json& reply, const QString& fallback) {
  if (!reply.is_object() || member_empty(reply, "message")) return fallback;
  return text_member(reply, "message");
}

bool member_is(const Json& reply, const char* key, const char* value) {
  if (!reply.is_object()) return false;
  // find is used because operator[] on a const object needs the key to exist. A missing key or a
  // value that is not a string is a plain false, not an error.
  const auto it = reply.find(key);
  return it != reply.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

// A false result also proves that the record is an object holding the key. whole_member and
// devices_member depend on that, since they index a const value right afterwards.
bool member_empty(const Json& record, const char* key) {
  if (!record.is_object()) return true;
  const auto it = record.find(key);
  return it == record.end() || core::_json_is_empty(*it);
}

QString text_member(const Json& record, const char* key) {
  if (!record.is_object()) return {};
  const auto it = record.find(key);
  return it == record.end() ? QString() : core::_json_text(*it);
}

qint64 whole_member(const Json& record, const char* key) {
  if (member_empty(record, key)) return 0;
  const Json& value = record[key];
  switch (value.type()) {
    // False has already left as empty, so the value here is true.
    case Json::value_t::boolean: return 1;
    case Json::value_t::number_integer: return value.get<qint64>();
    // The parser stores non-negative integers as unsigned, so ordinary counts arrive here. The
    // range test must come before the cast, which would turn 9223372036854775808 into a negative
    // number.
    case Json::value_t::number_unsigned:
      if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) not_whole(key);
      return static_cast<qint64>(value.get<quint64>());
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      // The bound lies below 2^63 (about 9.22e18), so the cast that follows stays in range; it
      // also stops infinity, which equals its own truncation.
      if (std::trunc(number) != number || std::fabs(number) > 9.0e18) not_whole(key);
      return static_cast<qint64>(number);
    }
    case Json::value_t::string:
      if (const auto number = whole_text(QString::fromStdString(value.get_ref<const std::string&>()))) return *number;
      not_whole(key);
    default: not_whole(key);
  }
}

// Tests for presence, not emptiness, so an id of 0 is kept as a number. An absent or null id gives
// an invalid QVariant, which id_from_item_data turns back into a JSON null.
QVariant id_as_item_data(const Json& record) {
  if (!record.is_object() || !record.contains("id")) return {};
  const Json& id = record["id"];
  if (id.is_number_integer()) return QVariant::fromValue(id.get<qint64>());
  if (id.is_null()) return {};
  return core::_json_text(id);
}

Json id_from_item_data(const QVariant& data) {
  if (!data.isValid() || data.isNull()) return nullptr;
  // Text is tested before the numeric conversion so that an id such as "0012" goes back unchanged
  // and does not become 12.
  if (data.typeId() == QMetaType::QString) return data.toString().toStdString();
  return data.toLongLong();
}

bool is_linked_web_device(const Json& device) {
  if (member_empty(device, "device_type")) return true;
  return text_member(device, "device_type").toLower() == QLatin1String("web");
}

// For {"device_name":"Ofis","active_sessions":2} the row is "[Web] Ofis | Son Görülme: - | Oturum:
// 2 | IP: - | Durum: Aktif". A counter or flag that is not a whole number raises, so the caller
// gets an error instead of a row.
QString linked_device_row_text(const Json& device) {
  const auto text_or = [&device](const char* key, const QString& fallback) {
    return member_empty(device, key) ? fallback : text_member(device, key);
  };
  QString group = text_or("device_group", QString());
  if (group.isEmpty()) group = text_or("device_type", QStringLiteral("Web"));
  QString last_seen = QStringLiteral("-");
  // The order is the preference: the first of these members that is not empty is shown, and the
  // later ones are not looked at.
  for (const char* key : {"last_seen_at", "last_active_at", "last_login"}) {
    if (!member_empty(device, key)) {
      last_seen = text_member(device, key);
      break;
    }
  }
  const qint64 sessions = whole_member(device, "active_sessions");
  QString status;
  // The presence of is_active_device picks the rule, not its value. When it is there, even as
  // null, the state is "Aktif" for 1 and "Pasif" otherwise, and is_blocked is ignored.
  if (device.is_object() && device.contains("is_active_device"))
    status = whole_member(device, "is_active_device") == 1 ? QStringLiteral("Aktif") : QStringLiteral("Pasif");
  else
    status = whole_member(device, "is_blocked") == 1 ? QStringLiteral("Engelli") : QStringLiteral("Aktif");
  return QLatin1Char('[') + group + QStringLiteral("] ") + text_or("device_name", QStringLiteral("Adsız Cihaz")) +
         QStringLiteral(" | Son Görülme: ") + last_seen + QStringLiteral(" | Oturum: ") + QString::number(sessions) +
         QStringLiteral(" | IP: ") + text_or("ip_address", QStringLiteral("-")) + QStringLiteral(" | Durum: ") + status;
}

std::vector<Json> fetch_linked_web_devices(const DeviceApiContext& context, std::function<bool()> cancelled) {
  const http::HttpResponse response = send_get(context.base_url + QStringLiteral("/list.php"),
                                               devices_request_options(context), std::move(cancelled));
  // The status is tested before the body is parsed, so an HTML error page is reported by its HTTP
  // status and not as unreadable JSON.
  if (response.status >= 400) throw DeviceApiError(status_failure_text(response));
  const Json reply = reply_object(response);
  if (!member_is(reply, "status", "ok")) throw DeviceApiError(message_or(reply, kListFallback));
  std::vector<Json> kept;
  for (const Json& device : devices_member(reply)) {
    // One entry that is no object fails the whole list; entries already kept are dropped with it.
    if (!device.is_object()) throw DeviceApiError(QStringLiteral("Cihaz kaydı okunamadı."));
    if (is_linked_web_device(device)) kept.push_back(device);
  }
  return kept;
}

// Takes the last activity from last_active_at, then last_login, then "-"; last_seen_at is not read
// here. The state comes from is_blocked alone.
QString managed_device_row_text(const Json& device) {
  const auto text_or = [&device](const char* key, const QString& fallback) {
    return member_empty(device, key) ? fallback : text_member(device, key);
  };
  const QString last = text_or("last_active_at", text_or("last_login", QStringLiteral("-")));
  const qint64 sessions = whole_member(device, "active_sessions");
  const bool blocked = whole_member(device, "is_blocked") == 1;
  return text_or("device_name", QStringLiteral("Adsız Cihaz")) + QStringLiteral(" | Tip: ") +
         text_or("device_type", QStringLiteral("web")) + QStringLiteral(" | Aktif Web Oturum: ") +
         QString::number(sessions) + QStringLiteral(" | Son Aktivite: ") + last + QStringLiteral(" | Durum: ") +
         (blocked ? QStringLiteral("Engelli") : QStringLiteral("Aktif"));
}

// Parses before testing the status, the reverse of fetch_linked_web_devices: an error reply with a
// JSON object shows the service's message, while one that is not JSON raises reply_object's text.
// Entries are not checked; managed_device_row_text fills its defaults for one that is no object.
Json fetch_account_devices(const DeviceApiContext& context, std::function<bool()> cancelled) {
  const http::HttpResponse response = send_get(context.base_url + QStringLiteral("/list.php"),
                                               devices_request_options(context), std::move(cancelled));
  const Json reply = reply_object(response);
  if (response.status >= 400) throw DeviceApiError(_extract_api_error_message(response, kListFallback));
  if (!member_is(reply, "status", "ok")) throw DeviceApiError(message_or(reply, kListFallback));
  return devices_member(reply);
}

// Returning normally is the sign of success. No stop question is passed on, so a removal once sent
// is not dropped half-way.
void remove_linked_device(const DeviceApiContext& context, qint64 device_id) {
  const http::HttpResponse response = send_post(context.base_url + QStringLiteral("/remove.php"),
                                                Json{{"device_id", device_id}}, devices_request_options(context));
  if (response.status >= 400) throw DeviceApiError(status_failure_text(response));
  const Json reply = reply_object(response);
  if (!member_is(reply, "status", "ok")) throw DeviceApiError(message_or(reply, kRemoveFallback));
}

// "123456" becomes "123 456". Short input is accepted, and the blank is added all the same.
QString format_pin(const QString& pin) { return pin.left(3) + QLatin1Char(' ') + pin.mid(3); }

http::RequestOptions pairing_request_options(const QString& token, int seconds, int macos_seconds) {
  http::RequestOptions options;
  options.headers = bearer_headers(token);
  options.timeout = seconds;
  if (http::_is_macos()) {
    options.headers.insert(QStringLiteral("User-Agent"), http::kBrowserUserAgent);
    options.timeout = macos_seconds;
  }
  options.verify = !http::should_disable_ssl_verification();
  options.max_body = core::bounded_json::kReplyLimit;
  return options;
}

// Stricter than is_linked_web_device: "Web" or a missing type passes there but not here.
bool is_scanner_device(const Json& device) { return member_is(device, "device_type", "web"); }

QString scanner_device_row_text(const Json& device) {
  return QStringLiteral("📱 ") + text_member(device, "device_name");
}

}  // namespace devices
