/*
 * Builds request settings from the environment and the platform, and runs one blocking libcurl
 * exchange per call. The get and post helpers fill a Request and hand it to send, which makes a
 * new easy handle, lets the callbacks gather headers and body into an Exchange, and turns curl's
 * result into an HttpResponse or an exception. An HTTP error status comes back as a normal
 * response. The certificate and warning flags are shared by the whole process and read as send
 * starts, so configure_ssl_for_platform has to run before the requests it is meant to affect.
 */
#include "core/http_client.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QSysInfo>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lc_http_client, "core.http_client")

namespace core::http_client {
namespace {

const QStringList kTruthyWords = {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"),
                                  QStringLiteral("on")};
const QStringList kFalsyWords = {QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"),
                                 QStringLiteral("off")};

// Set once by configure_ssl_for_platform and never cleared: every request made afterwards skips
// certificate checks. Atomic because the sync worker sends from its own thread.
std::atomic<bool> g_requests_patched{false};
// Silences only the log line in send; whether certificates are checked does not depend on it.
std::atomic<bool> g_insecure_warnings_off{false};

// Guards the override below, since a QString cannot be read in one thread while another replaces
// it.
std::mutex g_system_name_mutex;
std::optional<QString> g_system_name_override;

// " Yes " becomes "yes", so the word lists need only trimmed lower-case entries. A word in neither
// list is neither truthy nor falsy.
QString normalized_word(const QString& value) { return value.trimmed().toLower(); }

// libcurl's global set-up has to finish before the first handle is made; call_once makes threads
// that arrive together wait for it.
void ensure_curl_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Fallback for status lines without a reason phrase, as in HTTP/2. A code not listed gives an
// empty text, and status_error_text then shows the number alone.
QString standard_reason(int status) {
  switch (status) {
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 204: return QStringLiteral("No Content");
    case 301: return QStringLiteral("Moved Permanently");
    case 302: return QStringLiteral("Found");
    case 303: return QStringLiteral("See Other");
    case 304: return QStringLiteral("Not Modified");
    case 307: return QStringLiteral("Temporary Redirect");
    case 308: return QStringLiteral("Permanent Redirect");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 409: return QStringLiteral("Conflict");
    case 429: return QStringLiteral("Too Many Requests");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    default: return {};
  }
}

// Lives on send's stack while the transfer runs; the callbacks reach it through their user
// pointer. `too_long` lets send tell a body over its cap from other write failures.
struct Exchange {
  HttpResponse response;
  std::size_t max_body = 0;
  bool too_long = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  // Stops the transfer as soon as the answer passes its cap, before it is held in memory.
  const auto held = static_cast<std::size_t>(exchange->response.body.size());
  // With a cap of 1000 and 900 bytes held, a piece of 100 is still kept and one of 101 stops the
  // transfer.
  if (exchange->max_body != 0 && held + length > exchange->max_body) {
    exchange->too_long = true;
    // Reporting fewer bytes than were delivered makes libcurl end the transfer with an error.
    return 0;
  }
  exchange->response.body.append(data, static_cast<qsizetype>(length));
  return length;
}

// libcurl calls this once per header line, status lines included. The blank line that ends the
// headers matches neither branch and is just acknowledged.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const QString line = QString::fromLatin1(data, static_cast<qsizetype>(size * count)).trimmed();
  if (line.startsWith(QLatin1String("HTTP/"))) {
    // A new status line (after "100 Continue", say) starts a new set of headers.
    exchange->response.headers.clear();
    // "HTTP/1.1 404 Not Found" gives four parts, and those from index 2 on join to "Not Found";
    // "HTTP/2 200" gives two and leaves the reason empty.
    const QStringList parts = line.split(QLatin1Char(' '));
    exchange->response.reason = parts.size() > 2 ? parts.mid(2).join(QLatin1Char(' ')) : QString();
  } else if (const qsizetype colon = line.indexOf(QLatin1Char(':')); colon > 0) {
    // Only the first colon splits the line, so a value may hold colons itself. Lower-case keys let
    // send look up "location" however the server spelled it.
    exchange->response.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
  }
  return size * count;
}

// A non-zero result makes curl_easy_perform return CURLE_ABORTED_BY_CALLBACK, which send reports
// as an abandoned request.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelled = static_cast<const std::function<bool()>*>(user);
  return (*cancelled)() ? 1 : 0;
}

// These deleters free the handle and the header list on every way out of send, exceptions
// included.
struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

bool _truthy(const QString& value) { return kTruthyWords.contains(normalized_word(value)); }

bool _falsy(const QString& value) { return kFalsyWords.contains(normalized_word(value)); }

// An unset variable or an unknown word leaves the checks on; switching them off takes an explicit
// falsy word.
bool should_disable_ssl_verification() {
  const QString value = qEnvironmentVariable("RIDODA_SSL_VERIFY");
  if (_truthy(value)) return false;
  if (_falsy(value)) return true;
  return false;
}

void disable_insecure_request_warnings() { g_insecure_warnings_off = true; }

// Has a side effect: when the checks are off, it also silences the warning in send, and nothing
// here turns that back on.
bool requests_verify() {
  const bool disable = should_disable_ssl_verification();
  if (disable) disable_insecure_request_warnings();
  return !disable;
}

bool _is_macos() {
  std::lock_guard lock(g_system_name_mutex);
  const QString name = g_system_name_override ? *g_system_name_override : QSysInfo::kernelType();
  return name.trimmed().toLower() == QLatin1String("darwin");
}

// Passing nullopt brings back the real system name.
void _set_system_name_for_tests(const std::optional<QString>& name) {
  std::lock_guard lock(g_system_name_mutex);
  g_system_name_override = name;
}

int request_timeout(const QVariant& seconds) {
  double value = 0;
  if (!seconds.isValid() || seconds.isNull()) {
    value = 10;
  } else if (seconds.typeId() == QMetaType::QString || seconds.typeId() == QMetaType::QByteArray) {
    const QString text = seconds.toString().trimmed();
    if (text.isEmpty()) {
      value = 10;
    } else {
      bool ok = false;
      // Text has to be a whole number: "15" is read, "2.5" throws.
      const qlonglong whole = text.toLongLong(&ok);
      if (!ok) throw ValidationError(QStringLiteral("Invalid request time-out: ") + text);
      value = static_cast<double>(whole);
    }
  } else {
    bool ok = false;
    value = seconds.toDouble(&ok);
    // NaN and infinity are refused here because neither could be turned into whole seconds below.
    if (!ok || !std::isfinite(value))
      throw ValidationError(QStringLiteral("Invalid request time-out: ") + seconds.toString());
    if (value == 0) value = 10;
  }
  value = std::trunc(value);
  // Limits the value before the cast, as converting a double outside int's range is undefined. 0.5
  // truncates to 0 and is raised to 1; 2.9 becomes 2.
  value = std::clamp(value, 1.0, static_cast<double>(std::numeric_limits<int>::max()));
  int result = static_cast<int>(value);
  // Connection set-up on macOS can be slow enough that a short time-out reports a spurious failure.
  if (_is_macos()) result = std::max(result, 25);
  return result;
}

// A "User-Agent" entry from the caller wins over the default; on other systems the headers pass
// through unchanged.
Headers request_headers(const Headers& headers) {
  Headers result = headers;
  if (_is_macos() && !result.contains(QStringLiteral("User-Agent")))
    result.insert(QStringLiteral("User-Agent"), kBrowserUserAgent);
  return result;
}

// Leaves total_timeout and max_body at 0, so a caller that needs either bound sets it on the
// result.
RequestOptions request_options(const Headers& headers, const QVariant& timeout) {
  RequestOptions options;
  options.headers = request_headers(headers);
  options.timeout = request_timeout(timeout);
  options.verify = requests_verify();
  return options;
}

void configure_ssl_for_platform() {
  if (!should_disable_ssl_verification()) return;
  disable_insecure_request_warnings();
  // One flag that every request consults stands for both the default TLS context and the
  // request wrapper: setting it again changes nothing.
  g_requests_patched = true;
}

bool _requests_patched() { return g_requests_patched; }

HttpResponse send(const Request& request) {
  ensure_curl_initialised();
  if (!request.url.isValid() || request.url.isRelative())
    throw HttpError(QStringLiteral("Geçersiz adres: ") + request.url.toString());
  // Schemes libcurl might otherwise handle, such as "ftp" or "file", stop here; the protocol
  // option below repeats the limit inside libcurl.
  const QString scheme = request.url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    throw HttpError(QStringLiteral("Desteklenmeyen adres şeması: ") + scheme);

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw HttpError(QStringLiteral("HTTP istemcisi başlatılamadı."));
  CURL* handle = curl.get();

  // libcurl holds plain pointers to this and to the error buffer, so both must stay in place while
  // the transfer runs.
  Exchange exchange;
  exchange.max_body = request.options.max_body;
  char error_buffer[CURL_ERROR_SIZE] = {};
  const QByteArray url = request.url.toEncoded();
  // Raises 0 or a negative value to 1, because libcurl reads 0 as its own long default for
  // connecting and as no limit for the low-speed time.
  const long timeout = std::max(1, request.options.timeout);
  // The process-wide flag beats the request's own option: once it is set, `verify = true` has no
  // effect.
  const bool verify = request.options.verify && !g_requests_patched;
  if (!verify && scheme == QLatin1String("https") && !g_insecure_warnings_off)
    qCWarning(lc_http_client) << "Unverified HTTPS request to" << request.url.host();

  curl_easy_setopt(handle, CURLOPT_URL, url.constData());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
  // The time-out bounds the connection and every wait for data, not the whole transfer, so a
  // large answer that keeps flowing is not cut off unless the caller sets a total.
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeout);
  // Together these two fail a transfer that stays below 1 byte per second for `timeout` seconds.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, timeout);
  if (request.options.total_timeout > 0)
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(request.options.total_timeout));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
  // 2 makes libcurl require that the certificate names the host; the peer check alone only proves
  // that the chain is trusted.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  // A proxy set in the environment never sees loopback traffic (the stand-in, tests).
  QByteArray no_proxy = qgetenv("no_proxy");
  // The lower-case variable wins when both are set. The value is carried over because setting the
  // option replaces what libcurl would read from the environment.
  if (no_proxy.isEmpty()) no_proxy = qgetenv("NO_PROXY");
  if (no_proxy.trimmed() != "*") {
    if (!no_proxy.isEmpty()) no_proxy += ',';
    no_proxy += "localhost,127.0.0.1,::1";
  }
  curl_easy_setopt(handle, CURLOPT_NOPROXY, no_proxy.constData());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  // A name lookup cannot be interrupted: a request given up or timed out during one leaves it to
  // end on libcurl's own thread instead of waiting out the resolver's time-out (10 s and more).
  curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
  if (request.cancelled) {
    // libcurl calls the progress function only while NOPROGRESS is 0.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &request.cancelled);
  }

  curl_slist* raw_headers = nullptr;
  auto add_header = [&raw_headers](const QString& line) {
    // curl_slist_append copies the text, so the temporary byte array may go at the end of the
    // line.
    raw_headers = curl_slist_append(raw_headers, line.toUtf8().constData());
  };
  bool has_content_type = false;
  for (auto it = request.options.headers.cbegin(); it != request.options.headers.cend(); ++it) {
    // Header keys keep the caller's spelling, hence the case-blind test. A caller's Content-Type
    // replaces the request's own, so the header is not sent twice.
    if (it.key().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0) has_content_type = true;
    add_header(it.key() + QStringLiteral(": ") + it.value());
  }
  // A name with no value removes a header libcurl would add itself; without this, a larger POST
  // could wait for a "100 Continue" first.
  add_header(QStringLiteral("Expect:"));
  if (request.method == Method::Post) {
    if (!request.content_type.isEmpty() && !has_content_type)
      add_header(QStringLiteral("Content-Type: ") + request.content_type);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // The explicit size lets a body contain zero bytes. libcurl does not copy the body, so the
    // request must stay unchanged until the transfer ends.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.constData());
  } else {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
  // Takes ownership once the list is complete, since appending may change its head. libcurl uses
  // the list without copying it.
  std::unique_ptr<curl_slist, SlistDeleter> header_list(raw_headers);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_list.get());

  const CURLcode code = curl_easy_perform(handle);
  // Has to come before the general error test, where this stop would show up as a plain write
  // error.
  if (exchange.too_long)
    throw HttpError(QStringLiteral("Yanıt boyut sınırını aştı (%1 bayt).").arg(request.options.max_body));
  if (code == CURLE_ABORTED_BY_CALLBACK) throw HttpError(QStringLiteral("İstek yarıda bırakıldı."));
  if (code != CURLE_OK) {
    // The buffer holds the detailed reason when libcurl gave one; otherwise the general text for
    // the code is used.
    const QString detail = error_buffer[0] ? QString::fromUtf8(error_buffer).trimmed()
                                           : QString::fromUtf8(curl_easy_strerror(code));
    if (code == CURLE_OPERATION_TIMEDOUT) throw HttpTimeout(detail);
    throw HttpError(detail);
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  exchange.response.status = static_cast<int>(status);
  if (exchange.response.reason.isEmpty()) exchange.response.reason = standard_reason(exchange.response.status);
  exchange.response.location = exchange.response.headers.value(QStringLiteral("location")).trimmed();
  // No redirect is followed, so the address that answered is the one requested.
  exchange.response.url = request.url;
  // A member of a local is not moved by itself on return; without std::move the response would be
  // copied.
  return std::move(exchange.response);
}

HttpResponse get(const QUrl& url, const RequestOptions& options) {
  Request request;
  request.method = Method::Get;
  request.url = url;
  request.options = options;
  return send(request);
}

HttpResponse post_json(const QUrl& url, const QByteArray& json_body, const RequestOptions& options) {
  Request request;
  request.method = Method::Post;
  request.url = url;
  request.options = options;
  request.body = json_body;
  request.content_type = QStringLiteral("application/json");
  return send(request);
}

HttpResponse post_form(const QUrl& url, const QList<QPair<QString, QString>>& fields,
                       const RequestOptions& options) {
  Request request;
  request.method = Method::Post;
  request.url = url;
  request.options = options;
  request.body = form_encode(fields);
  request.content_type = QStringLiteral("application/x-www-form-urlencoded");
  return send(request);
}

QByteArray form_encode(const QList<QPair<QString, QString>>& fields) {
  QByteArray out;
  for (const auto& [name, value] : fields) {
    // After the first field `out` holds at least "=", so the separator is right even when that
    // field's name and value are empty.
    if (!out.isEmpty()) out.append('&');
    out.append(QUrl::toPercentEncoding(name));
    out.append('=');
    // Encoding both parts keeps "&" and "=" in the data apart from the separators: name "a b" with
    // value "1&2" gives "a%20b=1%262".
    out.append(QUrl::toPercentEncoding(value));
  }
  return out;
}

// 304 is left out: it tells the caller to use a stored copy and names no new address.
bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QUrl resolve_location(const QUrl& base, const QString& location) {
  // Against a base path "/a/b", "c" gives "/a/c" and "/c" gives "/c"; a full address replaces the
  // base.
  return base.resolved(QUrl(location.trimmed()));
}

bool is_safe_redirect(const QUrl& from, const QUrl& to) {
  if (!from.isValid() || !to.isValid() || to.isRelative()) return false;
  const QString from_scheme = from.scheme().toLower();
  const QString to_scheme = to.scheme().toLower();
  const auto web = [](const QString& s) { return s == QLatin1String("http") || s == QLatin1String("https"); };
  if (!web(from_scheme) || !web(to_scheme)) return false;
  // Hosts must match in full apart from case, so a subdomain counts as another host.
  if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0 || to.host().isEmpty()) return false;
  if (from_scheme == QLatin1String("https") && to_scheme == QLatin1String("http")) return false;
  // Ports are not compared for this step up, as the two schemes have different default ports.
  if (from_scheme != to_scheme) return true;  // http up to https on the same host
  const int default_port = from_scheme == QLatin1String("https") ? 443 : 80;
  // Filling in the default makes an https address without a port equal to one with 443, while 443
  // against 8443 is refused.
  return from.port(default_port) == to.port(default_port);
}

QString status_error_text(const HttpResponse& response) {
  QString text = QStringLiteral("HTTP ") + QString::number(response.status);
  if (!response.reason.isEmpty()) text += QLatin1Char(' ') + response.reason;
  return text;
}

}  // namespace core::http_client
