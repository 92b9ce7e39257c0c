#pragma once

// Live prices of currencies and gold from the rates feed: held in memory for 15 minutes, mirrored
// to rates_cache.json in the data folder so the last prices survive a restart without network.
// The rates are informational only: stored amounts are never converted ("Ne Girdiysem O").

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace cash {

using RatesDocument = nlohmann::ordered_json;

class CurrencyManager {
 public:
  using Clock = std::function<QDateTime()>;

  // `clock` gives the local time the cache ages by; the real one when left empty.
  explicit CurrencyManager(Clock clock = {});
  // A background fetch works on this object: it is told to stop and waited for (moments).
  ~CurrencyManager();
  CurrencyManager(const CurrencyManager&) = delete;
  CurrencyManager& operator=(const CurrencyManager&) = delete;

  void _load_rates_from_disk();
  void _save_rates_to_disk();
  static double _parse_rate(const nlohmann::ordered_json& value);
  static QString _normalize_rate_key(const nlohmann::ordered_json& key);
  static std::pair<double, double> _extract_buy_sell(const nlohmann::ordered_json& rate_item);
  // Whether at least one item of the document holds a positive price: a reply without one is not
  // taken over the rates held.
  static bool has_usable_price(const RatesDocument& document);

  // Goes to the network unless the memory cache is fresh; true when a fresh document is held.
  // The rates timer and explicit refreshes call this: it always tries when the cache is stale.
  // Both sources together take at most fetch_limit. Asked on the GUI thread, the requests run on
  // the background fetch's worker (joining one under way) while the caller waits for its answer.
  bool _fetch_all_rates();
  // For a window on its way out: a fetch under way on any thread gives up within moments, leaving
  // the held rates and the cache file as they were, and none goes to the network afterwards.
  void abandon_fetches();
  // _fetch_all_rates on a worker thread, for the GUI. While one runs every caller is handed that
  // one's future, so a slow feed is never asked twice at once from here.
  QFuture<bool> fetch_in_background();
  // Whether the background fetch is still running.
  bool fetch_under_way() const;
  // Whether the feed may still bring rates: the background fetch runs and what is held is not
  // fresh. A screen whose lookup found no rate says it is waiting for them only then; beside fresh
  // rates a fetch (a timer's, which asks nothing, or one that has just taken its answer) brings
  // nothing new, and asking again would give the same answer.
  bool rates_on_the_way() const;

  // Rate r with amount_in_to = amount_in_from * r, through the TRY prices of the feed. Equal codes
  // give 1.0; absent when no usable rate is known (no document, no entry, a price of 0).
  // On the GUI thread it never waits: a stale or missing document starts the background fetch and
  // the lookup answers from what is held (absent when nothing is). On another thread it waits for
  // that fetch.
  std::optional<double> get_exchange_rate(const QString& from_currency, const QString& to_currency);
  // The same rate out of one rates document, without going to the network: for readers that hold
  // a copy of the cache (reports, other threads).
  static std::optional<double> rate_in(const RatesDocument& document, const QString& from_currency,
                                       const QString& to_currency);
  // As get_exchange_rate, for callers where the amount counts: throws core::ValidationError
  // "Kur bulunamadı: FROM -> TO" when no usable rate is known.
  double require_exchange_rate(const QString& from_currency, const QString& to_currency);
  // "Kur bulunamadı: FROM -> TO", with a line saying the rates are on their way while the
  // background fetch runs: the screen tells the shop to try again instead of looking stuck.
  QString no_rate_text(const QString& from_currency, const QString& to_currency) const;

  // format_number of the amount, then a space and the code (BASE_CURRENCY when none is given).
  QString format_currency(const QVariant& amount, const std::optional<QString>& target_currency = std::nullopt,
                          bool include_symbol = true) const;

  double _convert_to_display_currency(double amount_base, const QString& display_currency) const;
  double _convert_to_base_currency(double amount, const QString& from_currency) const;

  // The current document, shared and never changed in place: a reader on another thread keeps a
  // consistent copy however often the GUI thread swaps in a new one.
  std::shared_ptr<const RatesDocument> rates_cache() const;
  std::optional<QDateTime> last_fetch_time() const;
  QString cache_file() const { return cache_file_; }

  static constexpr std::chrono::minutes cache_duration{15};
  // Each source gets at most source_timeout, and all of them together fetch_limit, whatever they
  // send (a trickle, nothing at all, more than a reply may hold).
  static constexpr std::chrono::seconds source_timeout{10};
  static constexpr std::chrono::seconds fetch_limit{15};
  // After a failed fetch, lookups leave the network alone this long so a screen that converts
  // line by line does not wait on two time-outs per line.
  static constexpr std::chrono::seconds failed_fetch_pause{60};

  // The two sources, environment over built-in default.
  static QString rates_api_url();
  static QString rates_fallback_url();

 private:
  QDateTime now() const;
  bool is_fresh(const QDateTime& current_time) const;
  void set_rates(std::shared_ptr<const RatesDocument> document);
  // What a lookup does before reading: a fetch, unless the last one failed moments ago.
  void fetch_for_lookup();
  std::optional<RatesDocument> fetch_source(const QString& url, std::chrono::steady_clock::time_point deadline);
  // Starts the background fetch (or joins the one under way) and waits for its answer without
  // ever running it on the calling thread. Never on the GUI thread but for _fetch_all_rates.
  bool wait_for_background_fetch();

  Clock clock_;
  QString cache_file_;
  mutable std::mutex mutex_;
  std::shared_ptr<const RatesDocument> rates_;
  std::optional<QDateTime> last_fetch_time_;
  std::optional<QDateTime> last_failed_fetch_;
  QFuture<bool> background_;
  // Whether the background fetch's work is still to end, and what it answered; guarded by mutex_.
  bool background_running_ = false;
  bool background_result_ = false;
  std::condition_variable background_done_;
  // Set by abandon_fetches; a request under way asks it while it waits and gives up.
  std::atomic<bool> closing_{false};
};

}  // namespace cash
