#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <optional>

// The one HTTP layer of the program: shared request settings (certificate checks, time-outs,
// default headers) and one request helper over libcurl. Nothing here follows a redirect: callers
// decide, and check the target with is_safe_redirect before sending credentials or a body on.
namespace core::http_client {

using Headers = QMap<QString, QString>;

struct RequestOptions {
  Headers headers;
  // Seconds for the connection and for every wait for data.
  int timeout = 10;
  // Seconds for the whole exchange, 0 for no such bound: a server that sends a byte now and then
  // never lets `timeout` pass.
  int total_timeout = 0;
  bool verify = true;
  // Bytes of body kept at most; a longer answer fails with HttpError. 0 keeps any length.
  std::size_t max_body = 0;
};

bool _truthy(const QString& value);
bool _falsy(const QString& value);

// True only when RIDODA_SSL_VERIFY holds one of the falsy words; read anew at every call.
bool should_disable_ssl_verification();
void disable_insecure_request_warnings();
bool requests_verify();

// Whole seconds, at least 1 (25 on macOS). A null, zero or empty value means 10. Raises
// ValidationError for a value that is neither a number nor the text of a whole number.
int request_timeout(const QVariant& seconds = 10);
Headers request_headers(const Headers& headers = {});
RequestOptions request_options(const Headers& headers = {}, const QVariant& timeout = 10);

// Once per process: with verification switched off by the operator, every later request of the
// process goes out without certificate checks, whatever its options say.
void configure_ssl_for_platform();
bool _requests_patched();

// The macOS rules above look at the running system; tests may pretend another one.
bool _is_macos();
void _set_system_name_for_tests(const std::optional<QString>& name);

inline const QString kBrowserUserAgent =
    QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36");

// A failure of the exchange itself: no connection, time-out, certificate refused, bad URL.
class HttpError : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

// No connection or no data within the request's time-out.
class HttpTimeout : public HttpError {
 public:
  using HttpError::HttpError;
};

struct HttpResponse {
  int status = 0;
  QString reason;    // reason phrase of the status line, or the standard one
  QString location;  // "Location" header, trimmed; empty when absent
  Headers headers;   // header names lower-cased; a repeated header keeps its last value
  QByteArray body;
  QUrl url;  // the address that answered
};

enum class Method { Get, Post };

struct Request {
  Method method = Method::Get;
  QUrl url;
  RequestOptions options;
  QByteArray body;        // sent only with Post
  QString content_type;   // for the body; empty sends none
  // Asked while the exchange runs (about once a second while it waits): true abandons it, and
  // send raises HttpError at once, even during the host's name lookup (which is left to end on
  // its own). Only for requests that may be dropped half-way without harm.
  std::function<bool()> cancelled;
};

// Sends one request and returns whatever the server answered, error statuses and redirects
// included. Raises HttpError when no answer could be had.
HttpResponse send(const Request& request);

HttpResponse get(const QUrl& url, const RequestOptions& options);
HttpResponse post_json(const QUrl& url, const QByteArray& json_body, const RequestOptions& options);
// Fields are form-encoded in the order given.
HttpResponse post_form(const QUrl& url, const QList<QPair<QString, QString>>& fields,
                       const RequestOptions& options);

QByteArray form_encode(const QList<QPair<QString, QString>>& fields);

bool is_redirect_status(int status);
// Resolves a Location value against a base address as a relative reference.
QUrl resolve_location(const QUrl& base, const QString& location);
// A redirect may take credentials and the body along only to the same scheme, host and port,
// or from http up to https on the same host. Anything else (another host, https down to http,
// a scheme other than http/https) is refused.
bool is_safe_redirect(const QUrl& from, const QUrl& to);

// Text of an HTTP error status for messages: "HTTP 503 Service Unavailable".
QString status_error_text(const HttpResponse& response);

}  // namespace core::http_client
