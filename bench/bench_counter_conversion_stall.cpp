// The first counter conversion of a freshly opened window: "100 USD" typed on a lira scrap purchase
// and added, as the add button runs it from the event loop, while the rates feed answers at once,
// after 8 s, or takes the connection and never answers; each with and without yesterday's prices
// in rates_cache.json. Measured: the longest stall of the window's thread from the press until the
// window's fetch is over (time-outs included), what the press gave (a line at its rate, or the
// missing-rate refusal), and the line a press gives once the feed has answered, against the feed's
// own buy price. Shop: RIDODA_BENCH_STOCK stock rows (full size 100,000), RIDODA_BENCH_MOVEMENTS
// money movements (1,000,000) and RIDODA_BENCH_CUSTOMERS persons (50,000), in Europe/Istanbul.
// RIDODA_BENCH_SAMPLE_STALLS=<ms> prints where the stalls were spent.

#include "bench_database.h"
#include "bench_size.h"
#include "cloud_standin/loopback_server.h"
#include "core/config.h"
#include "core/records/records_stock.h"
#include "event_loop_run.h"
#include "modules/cash/currency_manager.h"
#include "modules/sales/pos_cart.h"
#include "modules/stock/product_definition_manager.h"
#include "stall_sampler.h"
#include "support/silent_port.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/widgets/widget_registry.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const int kStock = size_from_env("RIDODA_BENCH_STOCK", bench_size(100000, 2000));
const int kMovements = size_from_env("RIDODA_BENCH_MOVEMENTS", bench_size(1000000, 20000));
const int kCustomers = size_from_env("RIDODA_BENCH_CUSTOMERS", bench_size(50000, 500));
const QString kProfile = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000131");
const QString kScrap = QStringLiteral("22 Ayar Hurda");
// The feed's prices today, and yesterday's on disk.
const char* kToday = R"({"USD": {"Alış": "32,1000", "Satış": "32,4000"}})";
const char* kYesterday = R"({"USD": {"Alış": "31,9000", "Satış": "32,2000"}})";
constexpr double kTodayBuy = 32.1;
constexpr double kYesterdayBuy = 31.9;
constexpr auto kSlowAnswer = std::chrono::seconds(8);

enum class Feed { AtOnce, After8s, Never };

const char* feed_name(Feed feed) {
  switch (feed) {
    case Feed::AtOnce: return "answers at once";
    case Feed::After8s: return "answers after 8 s";
    case Feed::Never: return "never answers";
  }
  return "";
}

// A rates feed on loopback: an HTTP server that answers at once or after 8 s, or a listening socket
// nobody accepts from (the connection is made, no byte comes back).
class RatesFeed {
 public:
  explicit RatesFeed(Feed feed) {
    if (feed == Feed::Never) {
      silent_ = std::make_unique<testsupport::SilentPort>();
      if (silent_->port() == 0) throw std::runtime_error("no silent port");
      return;
    }
    const bool slow = feed == Feed::After8s;
    server_ = std::make_unique<cloud_standin::LoopbackServer>();
    server_->server().Get(".*", [this, slow](const httplib::Request&, httplib::Response& res) {
      if (slow) {
        // The feed's own delay, cut short only when the bench ends.
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, kSlowAnswer, [this] { return stopping_; });
      }
      res.set_content(kToday, "application/json");
    });
    server_->start();
  }
  ~RatesFeed() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    if (server_) server_->stop();
  }
  RatesFeed(const RatesFeed&) = delete;
  RatesFeed& operator=(const RatesFeed&) = delete;
  QByteArray url(const char* path) const {
    return silent_ ? silent_->url(path) : QByteArray::fromStdString(server_->base_url() + path);
  }

 private:
  std::unique_ptr<cloud_standin::LoopbackServer> server_;
  std::unique_ptr<testsupport::SilentPort> silent_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
};

benchshop::WindowShop* shop = nullptr;
QString depot_name;

QString sql_id(char kind, const QString& number) {
  return QStringLiteral("CONCAT(LPAD(") + number + QStringLiteral(", 8, '0'), '-") + QLatin1Char(kind) +
         QStringLiteral("000-4000-8000-000000000000')");
}

// Rows the server makes itself from its sequence table.
void insert_sequence(core::BaseDBAdapter& db, const QString& head, const QString& select, int count,
                     const core::Params& params) {
  if (count <= 0) return;
  QString sql = select;
  sql.replace(QStringLiteral("{last}"), QString::number(count - 1));
  db.execute_non_query(head + QLatin1Char(' ') + sql, params);
}

void seed() {
  shop = new benchshop::WindowShop(kProfile);
  core::BaseDBAdapter& db = shop->open_database();
  const QString account = QStringLiteral("aaaaaaaa-1311-4131-8131-131131131131");
  db.execute_non_query(QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES "
                                      "(%s, %s, 'Ana Kasa', 'cash')"),
                       {account, kProfile});
  db.execute_non_query(QStringLiteral("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'Merkez')"),
                       {QStringLiteral("dddddddd-1311-4131-8131-131131131131"), kProfile});
  insert_sequence(db, QStringLiteral("INSERT INTO persons (id, profile_id, full_name)"),
                  QStringLiteral("SELECT ") + sql_id('c', QStringLiteral("seq")) +
                      QStringLiteral(", %s, CONCAT('Müşteri ', seq) FROM seq_0_to_{last}"),
                  kCustomers, {kProfile});
  insert_sequence(db,
                  QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, "
                                 "quantity, quantity_gr, purchase_price_base, unique_barcode)"),
                  QStringLiteral("SELECT ") + sql_id('d', QStringLiteral("seq")) +
                      QStringLiteral(", %s, 'dddddddd-1311-4131-8131-131131131131', 'Product', "
                                     "CONCAT('Ürün ', seq % 500), IF(seq % 10 = 0, 1, 0), 2.5, 100 + seq % 900, "
                                     "CONCAT('T-', seq) FROM seq_0_to_{last}"),
                  kStock, {kProfile});
  insert_sequence(db,
                  QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                                 "transaction_type, amount, currency, base_amount, description, created_at)"),
                  QStringLiteral("SELECT ") + sql_id('m', QStringLiteral("seq")) +
                      QStringLiteral(", %s, %s, DATE('2016-01-01') + INTERVAL (seq * 3650 DIV {count}) DAY, "
                                     "IF(seq % 3 = 0, 'Expense', 'Income'), 10 + seq % 997, 'TRY', 10 + seq % 997, "
                                     "'Hareket', TIMESTAMP('2016-01-01 08:00:00') + INTERVAL seq * 300 SECOND "
                                     "FROM seq_0_to_{last}")
                          .replace(QStringLiteral("{count}"), QString::number(std::max(1, kMovements))),
                  kMovements, {kProfile, account});
  db.execute_non_query(QStringLiteral("ANALYZE TABLE persons, stock_items, financial_transactions"));
}

void teardown() {
  delete shop;
  shop = nullptr;
}

QString cache_path() {
  return QDir(core::get_app_data_directory()).filePath(QStringLiteral("rates_cache.json"));
}

template <class W>
W* page_widget(ZivazezEdovaRaz& window, const char* key) {
  const QVariantMap record = testsupport::stock_widgets(window).value(QStringLiteral("Scrap")).value(QStringLiteral("Purchase")).toMap();
  return ui_widgets::registry_widget<W>(record, QString::fromLatin1(key));
}

sales::Cart& scrap_cart(ZivazezEdovaRaz& window) {
  return (*testsupport::part<CounterWidgets>(window).pos_carts)[sales::pos_key(QStringLiteral("Scrap"),
                                                                                 QStringLiteral("Purchase"))];
}

// "100 USD" on the scrap purchase page, added; the unit price of the line it made, or none.
void press_add(ZivazezEdovaRaz& window) {
  page_widget<QComboBox>(window, "product_combo")->setEditText(kScrap);
  auto* depots = page_widget<QComboBox>(window, "pos_depot_combo");
  depots->clear();
  depots->addItem(depot_name);
  page_widget<QLineEdit>(window, "quantity_entry")->setText(QStringLiteral("1"));
  page_widget<QLineEdit>(window, "price_entry")->setText(QStringLiteral("100"));
  page_widget<QComboBox>(window, "price_currency_combo")->setCurrentText(QStringLiteral("USD"));
  testsupport::part<CounterScreen>(window)._add_to_cart(QStringLiteral("Scrap"), QStringLiteral("Purchase"));
}

std::optional<double> last_line_price(ZivazezEdovaRaz& window) {
  const sales::Cart& cart = scrap_cart(window);
  if (cart.empty()) return std::nullopt;
  return cart.back().json().at("unit_price").get<double>();
}

struct Result {
  Feed feed;
  bool cached;
  double longest_stall_ms;
  double press_ms;
  std::optional<double> first;  // the first press's line price
  std::optional<double> later;  // a press once the fetch is over
  std::optional<double> expected_later;
};

Result run_case(Feed feed, bool cached) {
  RatesFeed rates(feed);
  qputenv("RIDODA_RATES_URL", rates.url("/kurlar.json"));
  qputenv("RIDODA_RATES_FALLBACK_URL", rates.url("/today.json"));
  QDir().mkpath(core::get_app_data_directory());
  QFile::remove(cache_path());
  if (cached) {
    QFile file(cache_path());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(kYesterday);
  }
  shop->open_window();
  ZivazezEdovaRaz& window = *shop->window;
  testsupport::part<QMainWindow>(window).resize(1400, 900);
  testsupport::part<QMainWindow>(window).show();
  testsupport::part<AppServices>(window).scrap_manager->add_item(
      core::db::ProductDefinition{.product_name = kScrap,
                                  .barcode = QStringLiteral("HRD"),
                                  .default_purchase_price = 2000,
                                  .purchase_milyem = 0.916,
                                  .sale_milyem = 0.916,
                                  .stock_type = QStringLiteral("Scrap")});
  cash::CurrencyManager& manager = *testsupport::part<AppServices>(window).currency_manager;

  Result result{feed, cached, 0, 0, {}, {}, {}};
  benchshop::StallSampler::instance().arm(true);
  // Turned until the window's fetch is over (it starts with the press, or with the window's own
  // refresh 1.5 s after the build) and a moment more.
  const benchshop::LoopRun run = benchshop::run_from_event_loop(
      [&] {
        press_add(window);
        result.first = last_line_price(window);
      },
      [&](qint64 now, qint64 step_end) {
        return now - step_end > 2'000'000'000LL && !manager.fetch_under_way();
      },
      60'000'000'000LL);
  benchshop::StallSampler::instance().arm(false);
  benchshop::StallSampler::instance().report(feed_name(feed));
  result.longest_stall_ms = run.longest_stall_ns / 1e6;
  result.press_ms = run.step_ns / 1e6;

  scrap_cart(window).clear();
  press_add(window);
  result.later = last_line_price(window);
  // Today's conversion for the same rates: the feed's buy price, else what is on disk, else none.
  if (feed != Feed::Never) {
    result.expected_later = 100.0 * kTodayBuy;
  } else if (cached) {
    result.expected_later = 100.0 * kYesterdayBuy;
  }
  shop->window.reset();
  QFile::remove(cache_path());
  return result;
}

QString price_text(const std::optional<double>& price) {
  return price ? QString::number(*price, 'f', 2) + QStringLiteral(" TRY") : QStringLiteral("no rate");
}

void print_line(const QString& line) {
  std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
  std::fflush(stdout);
}

QString cell(const QString& text, int width) { return text.leftJustified(width); }

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
  int rc = 0;
  try {
    seed();
    depot_name = shop->first_depot().value(QStringLiteral("name")).toString();
    std::vector<Result> results;
    for (const Feed feed : {Feed::AtOnce, Feed::After8s, Feed::Never})
      for (const bool cached : {false, true}) results.push_back(run_case(feed, cached));
    print_line(QStringLiteral("first counter conversion, 100 USD -> TRY: %1 stock rows, %2 money movements, %3 persons")
                   .arg(kStock)
                   .arg(kMovements)
                   .arg(kCustomers));
    print_line(cell(QStringLiteral("feed"), 19) + cell(QStringLiteral("disk copy"), 11) +
               cell(QStringLiteral("longest stall"), 15) + cell(QStringLiteral("press"), 10) +
               cell(QStringLiteral("first press"), 14) + cell(QStringLiteral("once answered"), 15) +
               QStringLiteral("today's conversion"));
    bool all_right = true;
    for (const Result& r : results) {
      const bool same = r.later.has_value() == r.expected_later.has_value() &&
                        (!r.later || std::abs(*r.later - *r.expected_later) < 1e-9);
      const bool right = r.longest_stall_ms <= 100.0 && same;
      all_right = all_right && right;
      print_line(cell(QString::fromLatin1(feed_name(r.feed)), 19) +
                 cell(r.cached ? QStringLiteral("yesterday") : QStringLiteral("none"), 11) +
                 cell(QString::number(r.longest_stall_ms, 'f', 1) + QStringLiteral(" ms"), 15) +
                 cell(QString::number(r.press_ms, 'f', 1) + QStringLiteral(" ms"), 10) + cell(price_text(r.first), 14) +
                 cell(price_text(r.later), 15) + price_text(r.expected_later) +
                 (right ? QString() : QStringLiteral("  <-- over 100 ms or another price")));
    }
    print_line(QStringLiteral("every case within 100 ms at today's conversion: ") +
               (all_right ? QStringLiteral("yes") : QStringLiteral("no")));
  } catch (const std::exception& e) {
    std::fputs((std::string("bench_counter_conversion_stall: ") + e.what() + "\n").c_str(), stderr);
    rc = 1;
  }
  teardown();
  testsupport::finish();
  return rc;
}
