#pragma once

// The cloud service's devices and phone scanner APIs: the account's linked devices, their removal,
// phone pairing codes and remote scan requests. Every reply is read through the bounded reader;
// every failure is a DeviceApiError whose text is written for the user (the transport's and the
// decoder's own words go to the log only).

#include "core/errors.h"
#include "core/http_client.h"

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace core {
class TenantManager;
}

Q_DECLARE_LOGGING_CATEGORY(lc_devices)

namespace devices {

using Json = nlohmann::ordered_json;
namespace http = core::http_client;

class DeviceApiError : public core::RidodaError {
 public:
  using RidodaError::RidodaError;
};

// Shown in place of the service's answer when no request could be sent for want of a token.
inline const QString kMissingTokenText = QStringLiteral("API token bulunamadı. Lütfen tekrar giriş yapın.");

// The devices API base ("<cloud>/api/devices", no trailing slash) and the Bearer header.
struct DeviceApiContext {
  QString base_url;
  http::Headers headers;
};

// Raises DeviceApiError(kMissingTokenText) when the account has no usable API token.
DeviceApiContext device_api_context(const core::TenantManager& tenant);
// The token of the account, or nothing; read afresh at every call.
std::optional<QString> usable_api_token(const core::TenantManager& tenant);
http::Headers bearer_headers(const QString& token);
QString devices_base_url();
QString scanner_base_url();

// The text a failure shows: our own errors' text; anything else is logged and named generally.
QString failure_text(const std::exception& error);

// One request; a transport failure raises DeviceApiError with a Turkish text (detail logged).
// `cancelled`, when given, may drop the request half-way (it then fails the same way).
http::HttpResponse send_get(const QString& url, http::RequestOptions options,
                            std::function<bool()> cancelled = {});
// A null `body` sends none.
http::HttpResponse send_post(const QString& url, const Json& body, http::RequestOptions options,
                             std::function<bool()> cancelled = {});
// The reply body as a JSON object; anything else raises DeviceApiError.
Json reply_object(const http::HttpResponse& response);
// The body read without raising: a discarded value when it is not JSON.
Json reply_value(const http::HttpResponse& response);
// "Sunucu hatası (HTTP 503 Service Unavailable)".
QString status_failure_text(const http::HttpResponse& response);
// The reply's "message" trimmed when the body is a JSON object holding one, else the body
// trimmed, else `fallback`.
QString _extract_api_error_message(const http::HttpResponse& resp, const QString& fallback);
// The member as text when it is not empty, else `fallback`.
QString message_or(const Json& reply, const QString& fallback);
// Whether `reply[key]` is exactly the text `value`.
bool member_is(const Json& reply, const char* key, const char* value);

// Reply values as the device lists read them. "Empty" is absent, null, "", 0, false or an empty
// container. A whole number is an integer, a JSON number without fraction, true (1), or the text
// of one; anything else raises DeviceApiError naming the member.
qint64 whole_member(const Json& record, const char* key);
QString text_member(const Json& record, const char* key);
bool member_empty(const Json& record, const char* key);
// A device id as an item keeps it: a whole number or a text, as received.
QVariant id_as_item_data(const Json& record);
Json id_from_item_data(const QVariant& data);

// ---- the settings tab's list of linked devices ----
// Web devices: `device_type` lower-cased equals "web" (no trimming), or no type at all.
bool is_linked_web_device(const Json& device);
QString linked_device_row_text(const Json& device);
// GET /list.php (10 s): the account's web devices in reply order.
std::vector<Json> fetch_linked_web_devices(const DeviceApiContext& context, std::function<bool()> cancelled = {});

// ---- the linked devices dialog ----
QString managed_device_row_text(const Json& device);
// GET /list.php (10 s): every device of the reply, unfiltered; an absent or null list is empty.
Json fetch_account_devices(const DeviceApiContext& context, std::function<bool()> cancelled = {});

// POST /remove.php (10 s) with {"device_id": id}; raises with the service's message, else
// "Cihaz silinemedi.".
void remove_linked_device(const DeviceApiContext& context, qint64 device_id);

// ---- phone pairing ----
struct PairingCode {
  QString pairing_token;
  QString pin_code;
};
// "abc def": the first three characters, a blank, the rest.
QString format_pin(const QString& pin);
// Headers and time-out of the pairing requests: the browser User-Agent and the longer time-out
// on macOS.
http::RequestOptions pairing_request_options(const QString& token, int seconds, int macos_seconds);

// ---- remote scanner ----
// Devices the scanner offers: `device_type` exactly "web".
bool is_scanner_device(const Json& device);
QString scanner_device_row_text(const Json& device);

}  // namespace devices
