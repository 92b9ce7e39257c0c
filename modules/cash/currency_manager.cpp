#include "modules/cash/currency_manager.h"

#include "core/bounded_json.h"
#include "core/config.h"
#include "core/decimal_mark.h"
#include "core/errors.h"
#include "core/http_client.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/text_case.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaType>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace cash {

namespace {

const QString kFallbackPath = QStringLiteral("/today.json");

bool is_digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// How a feed item writes its decimals, told by its own texts: "34,1250" or "1.234,56" writes them
// after a comma, "34.1250" or "1,234.56" after a point. A text of three digits after a lone mark
// ("2.450") is read by that; an item that shows neither, or both, leaves it unread.
enum class FeedMark { unknown, comma, point };

struct RateText {
  QString mantissa;  // digits, ".", "," and a leading "-"
  QString exponent;  // empty, or the digits after "e" with their sign
};

bool is_mark(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }
bool is_e(QChar c) { return c == QLatin1Char('e') || c == QLatin1Char('E'); }

// The number a price text is written with: words, blanks, "%" and other signs around it dropped
// ("USD 32,50", "%0,45"), a "-" or "−" before it its sign (blanks between allowed: "- 0,45"), and
// an "e" inside it its exponent. The number runs from its first digit to its last and is written
// whole: a letter, a blank or any other sign between its digits ("12abc34", "3 4,10", "0x22")
// makes the text state no number, as does a broken exponent ("1e", "e5", "5e+").
std::optional<RateText> rate_text(const QString& shown) {
  QString text = shown;
  text.replace(QChar(0x2212), QLatin1Char('-'));
  qsizetype first = 0;
  while (first < text.size() && !is_digit(text.at(first))) ++first;
  if (first == text.size()) return std::nullopt;
  qsizetype last = text.size() - 1;
  while (!is_digit(text.at(last))) --last;
  qsizetype begin = first;
  while (begin > 0 && is_mark(text.at(begin - 1))) --begin;
  qsizetype end = last + 1;
  while (end < text.size() && is_mark(text.at(end))) ++end;
  const QString number = text.mid(begin, end - begin);
  for (const QChar c : number)
    if (!is_digit(c) && !is_mark(c) && !is_e(c) && c != QLatin1Char('-') && c != QLatin1Char('+')) return std::nullopt;
  // An "e" standing alone against the number is an exponent with its other half missing.
  QString before = text.left(begin);
  while (!before.isEmpty() && (before.back() == QLatin1Char('+') || before.back() == QLatin1Char('-'))) before.chop(1);
  if (!before.isEmpty() && is_e(before.back()) && (before.size() == 1 || !before.at(before.size() - 2).isLetter()))
    return std::nullopt;
  const QString after = text.mid(end);
  if (!after.isEmpty() && is_e(after.front()) && (after.size() == 1 || !after.at(1).isLetter())) return std::nullopt;
  // A minus right after the digits ("12-") or two before them ("--5") state no one number.
  if (after.startsWith(QLatin1Char('-'))) return std::nullopt;
  const qsizetype minuses = text.left(begin).count(QLatin1Char('-'));
  if (minuses > 1) return std::nullopt;
  const QString sign = minuses == 1 ? QStringLiteral("-") : QString();
  const qsizetype e = std::find_if(number.begin(), number.end(), is_e) - number.begin();
  if (e == number.size()) return RateText{sign + number, QString()};
  static const QRegularExpression exponent(QStringLiteral("^[+-]?[0-9]+$"));
  const QString mantissa = number.left(e);
  const QString power = number.mid(e + 1);
  if (!std::any_of(mantissa.begin(), mantissa.end(), is_digit) || !exponent.match(power).hasMatch())
    return std::nullopt;
  return RateText{sign + mantissa, power};
}

FeedMark mark_of_text(const QString& mantissa) {
  if (!core::read_typed_number(mantissa, -1).value) return FeedMark::unknown;
  const qsizetype comma = mantissa.lastIndexOf(QLatin1Char(','));
  const qsizetype point = mantissa.lastIndexOf(QLatin1Char('.'));
  if (comma > point && mantissa.count(QLatin1Char(',')) == 1) return FeedMark::comma;
  if (point > comma && mantissa.count(QLatin1Char('.')) == 1) return FeedMark::point;
  return FeedMark::unknown;
}

FeedMark mark_of_item(const nlohmann::ordered_json& item) {
  FeedMark found = FeedMark::unknown;
  for (const auto& value : item) {
    if (!value.is_string()) continue;
    const std::optional<RateText> text = rate_text(QString::fromStdString(value.get<std::string>()));
    const FeedMark mark = text ? mark_of_text(text->mantissa) : FeedMark::unknown;
    if (mark == FeedMark::unknown) continue;
    if (found != FeedMark::unknown && found != mark) return FeedMark::unknown;
    found = mark;
  }
  return found;
}

bool is_usable_price(double price) { return std::isfinite(price) && price > 0.0; }

const std::array<const char*, 4> kBuyKeys = {"buy", "alis", "buying", "bid"};
const std::array<const char*, 4> kSellKeys = {"ask", "satis", "selling", "sell"};
const std::array<const char*, 3> kBuyPrefixes = {"al", "buy", "bid"};
const std::array<const char*, 3> kSellPrefixes = {"sat", "sel", "ask"};

template <std::size_t N>
bool is_one_of(const QString& key, const std::array<const char*, N>& set) {
  for (const char* s : set)
    if (key == QLatin1String(s)) return true;
  return false;
}

template <std::size_t N>
bool starts_with_any(const QString& key, const std::array<const char*, N>& prefixes) {
  for (const char* p : prefixes)
    if (key.startsWith(QLatin1String(p))) return true;
  return false;
}

QString json_text_form(const nlohmann::ordered_json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

QString env_or(const char* name, const QString& fallback) {
  const QString value = qEnvironmentVariable(name).trimmed();
  return value.isEmpty() ? fallback : value;
}

// Apart from the global pool: a feed that hangs must not hold up the program's other background work.
struct RatesPool {
  RatesPool() { pool.setMaxThreadCount(2); }
  QThreadPool pool;
};

QThreadPool& rates_pool() {
  static RatesPool instance;
  return instance.pool;
}

bool on_gui_thread() {
  // By name, so the readers built with Qt Core alone (the fuzz targets) take this file too.
  const QCoreApplication* app = QCoreApplication::instance();
  return app && app->inherits("QGuiApplication") && QThread::currentThread() == app->thread();
}

}  // namespace

CurrencyManager::CurrencyManager(Clock clock)
    : clock_(std::move(clock)),
      cache_file_(QDir(core::get_app_data_directory()).filePath(QStringLiteral("rates_cache.json"))),
      rates_(std::make_shared<const RatesDocument>(RatesDocument::object())) {
  _load_rates_from_disk();
}

CurrencyManager::~CurrencyManager() {
  abandon_fetches();
  QFuture<bool> running;
  {
    std::lock_guard lock(mutex_);
    running = background_;
  }
  running.waitForFinished();
}

void CurrencyManager::abandon_fetches() { closing_.store(true); }

QDateTime CurrencyManager::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

QString CurrencyManager::rates_api_url() {
  return core::RATES_API_URL();
}

QString CurrencyManager::rates_fallback_url() {
  return env_or("RIDODA_RATES_FALLBACK_URL", QStringLiteral("https://finans.ridoda.example") + kFallbackPath);
}

std::shared_ptr<const RatesDocument> CurrencyManager::rates_cache() const {
  std::lock_guard lock(mutex_);
  return rates_;
}

std::optional<QDateTime> CurrencyManager::last_fetch_time() const {
  std::lock_guard lock(mutex_);
  return last_fetch_time_;
}

void CurrencyManager::set_rates(std::shared_ptr<const RatesDocument> document) {
  std::lock_guard lock(mutex_);
  rates_ = std::move(document);
}

void CurrencyManager::_load_rates_from_disk() {
  try {
    auto loaded = core::bounded_json::load_file(cache_file_, core::bounded_json::kReplyLimit);
    if (!loaded) return;
    auto document = std::move(*loaded);
    // Only a hand-edited file can hold anything else, and every reader expects an object.
    if (!document.is_object()) throw std::runtime_error("top-level value is not a JSON object");
    set_rates(std::make_shared<const RatesDocument>(std::move(document)));
    qCInfo(lc_config).noquote() << "Kurlar disk önbelleğinden yüklendi.";
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << "Önbellek okuma hatası: " + QString::fromUtf8(e.what());
  }
}

void CurrencyManager::_save_rates_to_disk() {
  const auto document = rates_cache();
  try {
    if (!core::bounded_json::is_writable_target(cache_file_))
      throw std::runtime_error("rates_cache.json is not a regular file");
    // Written beside the target and renamed over it: a cut write never leaves a broken cache.
    QSaveFile file(cache_file_);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
    // Only what the next start can read back is written: a value past the caps stays in memory.
    const std::string text = core::bounded_json::dumps_indented(*document, core::bounded_json::kReplyLimit);
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
      throw std::runtime_error(file.errorString().toStdString());
    if (!file.commit()) throw std::runtime_error(file.errorString().toStdString());
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << "Önbellek yazma hatası: " + QString::fromUtf8(e.what());
  }
}

namespace {

void log_unread_rate(const QString& shown, const QString& why) {
  // A feed's text is quoted no longer than a rate is ever written.
  qCWarning(lc_config).noquote() << QStringLiteral("Kur değeri ") + why + QStringLiteral(": ") + shown.left(64);
}

double parse_rate(const nlohmann::ordered_json& value, FeedMark mark) {
  if (value.is_number()) {
    const double number = value.get<double>();
    return std::isfinite(number) ? number : 0.0;
  }
  // Only a number or a number's text states a price: `true` is no rate of 1, and the digits in a
  // list or an object's dump ("[32.5]", {"v": 32.5}) are no price of this item.
  if (!value.is_string()) {
    log_unread_rate(json_text_form(value), QStringLiteral("sayı değil"));
    return 0.0;
  }
  const QString shown = json_text_form(value).trimmed();
  if (shown.isEmpty()) return 0.0;
  const std::optional<RateText> text = rate_text(shown);
  if (!text) {
    log_unread_rate(shown, QStringLiteral("okunamadı"));
    return 0.0;
  }
  const core::TypedNumber reading = core::read_typed_number(text->mantissa, -1);
  std::optional<core::Decimal> mantissa = reading.value;
  if (reading.fault == core::TypedNumberFault::two_readings) {
    if (mark == FeedMark::comma) mantissa = reading.turkish_reading;
    if (mark == FeedMark::point) mantissa = reading.program_reading;
    if (!mantissa) {
      log_unread_rate(shown, QStringLiteral("iki türlü okunabilir"));
      return 0.0;
    }
  }
  if (!mantissa) {
    log_unread_rate(shown, QStringLiteral("okunamadı"));
    return 0.0;
  }
  const QString digits =
      text->exponent.isEmpty() ? mantissa->to_string() : mantissa->to_string() + QLatin1Char('e') + text->exponent;
  bool ok = false;
  const double result = digits.toDouble(&ok);
  // A number past a double's range ("1e400") is refused, never read as another one.
  if (!ok || !std::isfinite(result)) {
    log_unread_rate(shown, QStringLiteral("okunamadı"));
    return 0.0;
  }
  return result;
}

}  // namespace

double CurrencyManager::_parse_rate(const nlohmann::ordered_json& value) { return parse_rate(value, FeedMark::unknown); }

bool CurrencyManager::has_usable_price(const RatesDocument& document) {
  if (!document.is_object()) return false;
  for (const auto& item : document) {
    const auto [buy, sell] = _extract_buy_sell(item);
    if (is_usable_price(buy) || is_usable_price(sell)) return true;
  }
  return false;
}

QString CurrencyManager::_normalize_rate_key(const nlohmann::ordered_json& key) {
  QString text;
  if (key.is_string()) {
    text = QString::fromStdString(key.get<std::string>());
  } else if (key.is_number()) {
    if (key.get<double>() != 0.0) text = json_text_form(key);
  } else if (key.is_boolean()) {
    if (key.get<bool>()) text = QStringLiteral("True");
  } else if (!key.is_null()) {
    if (!key.empty()) text = json_text_form(key);
  }
  text = text.trimmed();
  if (text.isEmpty()) return {};

  QString lowered = core::unicode_lower(text);
  // "ı" has no decomposition and would otherwise vanish with the non-ASCII characters.
  static const std::array<std::pair<char16_t, char16_t>, 12> tr_map = {{
      {u'ı', u'i'}, {u'İ', u'i'}, {u'ş', u's'}, {u'Ş', u's'}, {u'ğ', u'g'}, {u'Ğ', u'g'},
      {u'ü', u'u'}, {u'Ü', u'u'}, {u'ö', u'o'}, {u'Ö', u'o'}, {u'ç', u'c'}, {u'Ç', u'c'},
  }};
  for (const auto& [from, to] : tr_map) lowered.replace(QChar(from), QChar(to));

  QString normalized;
  for (const QChar c : core::unicode_strip_marks(lowered)) {
    const char16_t a = c.unicode();
    if ((a >= u'a' && a <= u'z') || (a >= u'A' && a <= u'Z') || (a >= u'0' && a <= u'9'))
      normalized += c;
  }
  return normalized;
}

std::pair<double, double> CurrencyManager::_extract_buy_sell(const nlohmann::ordered_json& rate_item) {
  if (!rate_item.is_object()) return {0.0, 0.0};
  std::vector<std::pair<QString, const nlohmann::ordered_json*>> normalized_items;
  for (auto it = rate_item.begin(); it != rate_item.end(); ++it) {
    QString nk = _normalize_rate_key(it.key());
    if (!nk.isEmpty()) normalized_items.emplace_back(std::move(nk), &it.value());
  }
  // A null value counts as not found, so the loose pass may still find a price.
  const nlohmann::ordered_json* buy_raw = nullptr;
  const nlohmann::ordered_json* sell_raw = nullptr;
  for (const auto& [nk, value] : normalized_items) {
    if (!buy_raw && is_one_of(nk, kBuyKeys) && !value->is_null()) buy_raw = value;
    if (!sell_raw && is_one_of(nk, kSellKeys) && !value->is_null()) sell_raw = value;
  }
  if (!buy_raw) {
    for (const auto& [nk, value] : normalized_items)
      if (starts_with_any(nk, kBuyPrefixes) && !value->is_null()) {
        buy_raw = value;
        break;
      }
  }
  if (!sell_raw) {
    for (const auto& [nk, value] : normalized_items)
      if (starts_with_any(nk, kSellPrefixes) && !value->is_null()) {
        sell_raw = value;
        break;
      }
  }
  const FeedMark mark = mark_of_item(rate_item);
  return {buy_raw ? parse_rate(*buy_raw, mark) : 0.0, sell_raw ? parse_rate(*sell_raw, mark) : 0.0};
}

bool CurrencyManager::is_fresh(const QDateTime& current_time) const {
  std::lock_guard lock(mutex_);
  if (rates_->empty() || !last_fetch_time_) return false;
  // A clock set back gives a negative age, which still counts as fresh.
  const qint64 age_ms = last_fetch_time_->msecsTo(current_time);
  return age_ms < std::chrono::duration_cast<std::chrono::milliseconds>(cache_duration).count();
}

std::optional<RatesDocument> CurrencyManager::fetch_source(const QString& url,
                                                          std::chrono::steady_clock::time_point deadline) {
  namespace http = core::http_client;
  try {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 1) throw http::HttpTimeout(QStringLiteral("Kur güncellemesine ayrılan süre doldu."));
    http::Headers headers;
    headers.insert(QStringLiteral("User-Agent"),
                   QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                  "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36"));
    headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    headers.insert(QStringLiteral("Connection"), QStringLiteral("keep-alive"));
    http::RequestOptions options = http::request_options(headers, static_cast<int>(source_timeout.count()));
    options.headers = headers;
    // A source never gets more than what is left of the whole fetch's time.
    options.timeout = std::min(options.timeout, static_cast<int>(left.count()));
    options.max_body = core::bounded_json::kReplyLimit;
    // A feed that trickles bytes would hold the fetch as long as it likes; the parse after it is
    // linear in at most 2 MB.
    options.total_timeout = options.timeout;
    http::Request request;
    request.url = QUrl(url);
    request.options = options;
    request.cancelled = [this, deadline] {
      return closing_.load() || std::chrono::steady_clock::now() >= deadline;
    };
    const http::HttpResponse response = http::send(request);
    if (response.status >= 400) throw std::runtime_error(http::status_error_text(response).toStdString());
    auto document = core::bounded_json::parse(response.body, core::bounded_json::kReplyLimit);
    if (!document.is_object() || document.empty()) {
      qCWarning(lc_config).noquote() << "Kur kaynagi bos yanit döndürdü: " + url;
    } else if (!has_usable_price(document)) {
      // Taking it would put every lookup on "no rate" until the next good fetch.
      qCWarning(lc_config).noquote() << "Kur kaynagi kullanılabilir fiyat döndürmedi: " + url;
    } else {
      return document;
    }
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << "Kur kaynagi hatasi (" + url + "): " + QString::fromUtf8(e.what());
  }
  return std::nullopt;
}

bool CurrencyManager::_fetch_all_rates() {
  const QDateTime current_time = now();
  if (is_fresh(current_time)) return true;
  // The window never waits on a socket itself: the requests run on the background fetch's worker.
  if (on_gui_thread()) return wait_for_background_fetch();
  const auto deadline = std::chrono::steady_clock::now() + fetch_limit;
  for (const QString& url : {rates_api_url(), rates_fallback_url()}) {
    if (closing_.load()) break;
    auto document = fetch_source(url, deadline);
    // An answer that came as the fetch was given up is not taken: the cache stays as it was.
    if (closing_.load()) break;
    if (!document) continue;
    {
      std::lock_guard lock(mutex_);
      rates_ = std::make_shared<const RatesDocument>(std::move(*document));
      last_fetch_time_ = current_time;
      last_failed_fetch_.reset();
    }
    _save_rates_to_disk();
    qCInfo(lc_config).noquote() << "Kurlar kaynaktan güncellendi: " + url;
    return true;
  }
  std::lock_guard lock(mutex_);
  last_failed_fetch_ = now();
  return false;
}

QFuture<bool> CurrencyManager::fetch_in_background() {
  std::lock_guard lock(mutex_);
  if (background_running_) return background_;
  background_running_ = true;
  background_ = QtConcurrent::run(&rates_pool(), [this] {
    bool fetched = false;
    if (!closing_.load()) {
      try {
        fetched = _fetch_all_rates();
      } catch (const std::exception& e) {
        qCWarning(lc_config).noquote() << "Kur güncelleme hatası: " + QString::fromUtf8(e.what());
      }
    }
    {
      std::lock_guard done(mutex_);
      background_running_ = false;
      background_result_ = fetched;
    }
    background_done_.notify_all();
    return fetched;
  });
  return background_;
}

bool CurrencyManager::wait_for_background_fetch() {
  fetch_in_background();
  // Not QFuture::waitForFinished: it runs a task still queued in the pool on the waiting thread.
  std::unique_lock lock(mutex_);
  background_done_.wait(lock, [this] { return !background_running_; });
  return background_result_;
}

void CurrencyManager::fetch_for_lookup() {
  const QDateTime current_time = now();
  {
    std::lock_guard lock(mutex_);
    if (last_failed_fetch_) {
      const qint64 since = last_failed_fetch_->msecsTo(current_time);
      if (since >= 0 && since < std::chrono::duration_cast<std::chrono::milliseconds>(failed_fetch_pause).count())
        return;
    }
  }
  if (is_fresh(current_time)) return;
  // The window reads what is held (memory, else the disk copy, else nothing) while a worker renews
  // it: a feed that accepts and never answers must not hold the counter.
  if (on_gui_thread()) {
    fetch_in_background();
    return;
  }
  // A worker may wait, but joins the fetch under way rather than asking the feed twice at once.
  wait_for_background_fetch();
}

bool CurrencyManager::fetch_under_way() const {
  std::lock_guard lock(mutex_);
  return background_running_;
}

bool CurrencyManager::rates_on_the_way() const { return fetch_under_way() && !is_fresh(now()); }

std::optional<double> CurrencyManager::get_exchange_rate(const QString& from_currency,
                                                         const QString& to_currency) {
  if (from_currency == to_currency) return 1.0;
  fetch_for_lookup();
  return rate_in(*rates_cache(), from_currency, to_currency);
}

std::optional<double> CurrencyManager::rate_in(const RatesDocument& document, const QString& from_currency,
                                               const QString& to_currency) {
  if (from_currency == to_currency) return 1.0;
  if (!document.is_object() || document.empty()) return std::nullopt;

  const auto price_of = [&](const QString& code, bool source_side) -> std::optional<double> {
    if (code == QLatin1String("TRY")) return 1.0;
    const auto it = document.find(code.toStdString());
    if (it == document.end()) return std::nullopt;
    const auto [buy, sell] = _extract_buy_sell(*it);
    // The market buys the source currency and sells the target one.
    return source_side ? (buy != 0.0 ? buy : sell) : (sell != 0.0 ? sell : buy);
  };
  const auto source = price_of(from_currency, true);
  if (!source) return std::nullopt;
  const auto target = price_of(to_currency, false);
  if (!target) return std::nullopt;
  if (*target <= 0.0 || *source <= 0.0) return std::nullopt;
  return *source / *target;
}

double CurrencyManager::require_exchange_rate(const QString& from_currency, const QString& to_currency) {
  const auto rate = get_exchange_rate(from_currency, to_currency);
  if (!rate) throw core::ValidationError(no_rate_text(from_currency, to_currency));
  return *rate;
}

QString CurrencyManager::no_rate_text(const QString& from_currency, const QString& to_currency) const {
  QString text = QStringLiteral("Kur bulunamadı: ") + from_currency + QStringLiteral(" -> ") + to_currency;
  if (rates_on_the_way()) text += QStringLiteral("\nKurlar kaynaktan alınıyor; birkaç saniye sonra yeniden deneyin.");
  return text;
}

QString CurrencyManager::format_currency(const QVariant& amount, const std::optional<QString>& target_currency,
                                         bool include_symbol) const {
  const QString code = target_currency && !target_currency->isEmpty() ? *target_currency
                                                                      : QString(core::BASE_CURRENCY);
  const QString suffix = include_symbol ? QStringLiteral(" ") + code : QString();
  try {
    return core::format_number(amount) + suffix;
  } catch (const std::exception&) {
    return QStringLiteral("0") + suffix;
  }
}

double CurrencyManager::_convert_to_display_currency(double amount_base, const QString&) const {
  return amount_base;
}

double CurrencyManager::_convert_to_base_currency(double amount, const QString&) const { return amount; }

}  // namespace cash
