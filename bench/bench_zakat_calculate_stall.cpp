// The store zakat's Calculate as a shop meets it, pressed from the event loop of the program's own
// window on the zakat page: the longest stall of the window's thread from the press until the
// result and its detail table are in and painted, in six cases: the rates feed answering at once,
// after 8 s, or taking the connection and never answering, each with yesterday's prices in
// rates_cache.json and without. The window's start-up fetch is under way at the press (or done,
// for the feed that answers at once), as 1.5 s after a real window opens; the window's own start-up
// checks are done. Sizes: RIDODA_BENCH_STOCK
// stock rows (100,000: products, coins and scrap, all in stock, of 500 product definitions),
// RIDODA_BENCH_MOVEMENTS money movements (1,000,000) and RIDODA_BENCH_PERSONS persons (50,000,
// every tenth with an open cash debt). Each case prints its stall, the press's own time, the rows
// and the figures of the cards, which agree wherever the same rates were held.
// RIDODA_BENCH_SAMPLE_STALLS=<ms> prints where the stalls were spent.

#include "bench_database.h"
#include "bench_size.h"
#include "cloud_standin/loopback_server.h"
#include "core/config.h"
#include "event_loop_run.h"
#include "modules/cash/currency_manager.h"
#include "raw_session.h"
#include "server_at_rest.h"
#include "stall_sampler.h"
#include "support/silent_port.h"
#include "support/window_parts.h"
#include "ten_year_shop.h"
#include "ui/context/app_services.h"
#include "ui/window/main_window.h"
#include "ui/zakat/zakat_screen.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

const int kStock = size_from_env("RIDODA_BENCH_STOCK", bench_size(100000, 2000));
const int kMovements = size_from_env("RIDODA_BENCH_MOVEMENTS", bench_size(1000000, 20000));
const int kPersons = size_from_env("RIDODA_BENCH_PERSONS", bench_size(50000, 2000));
constexpr int kProducts = 500;
const QString kProfileId = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000131");

const char* const kRates =
    R"({"USD": {"Alış": 38.5, "Satış": 38.7}, "EUR": {"Alış": 42.1, "Satış": 42.4},)"
    R"( "gram-altin": {"Alış": 3900.0, "Satış": 3920.0}, "gumus": {"Alış": 44.0, "Satış": 45.0}})";

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

QString ms(qint64 ns) { return QString::number(static_cast<double>(ns) / 1e6, 'f', 1); }

// A feed that answers the rates after `delay` (zero: at once); set_delay lets go of the requests
// still waiting.
class DelayedFeed {
 public:
  DelayedFeed() {
    server_.server().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      const int generation = generation_;
      if (!released_.wait_for(lock, delay_, [&] { return generation_ != generation; }))
        res.set_content(kRates, "application/json");
      else
        res.status = 503;
    });
    server_.start();
  }
  ~DelayedFeed() {
    set_delay(std::chrono::milliseconds(0));
    server_.stop();
  }
  void set_delay(std::chrono::milliseconds delay) {
    {
      std::lock_guard lock(mutex_);
      delay_ = delay;
      ++generation_;
    }
    released_.notify_all();
  }
  QByteArray base_url() { return QByteArray::fromStdString(server_.base_url()); }

 private:
  cloud_standin::LoopbackServer server_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::chrono::milliseconds delay_{0};
  int generation_ = 0;
};

benchshop::WindowShop* shop = nullptr;

void seed() {
  shop = new benchshop::WindowShop(kProfileId);
  shop->open_database();
  shop->open_window();
  const QByteArray depot = shop->first_depot().value(QStringLiteral("id")).toString().toUtf8();
  const QByteArray account = shop->database.adapter
                                 ->fetch_one(QStringLiteral("SELECT id FROM financial_accounts WHERE profile_id = %s "
                                                            "AND is_deleted = 0 LIMIT 1"),
                                             {kProfileId})
                                 ->value(QStringLiteral("id"))
                                 .toString()
                                 .toUtf8();
  shop->window.reset();
  benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
  const QByteArray profile = benchshop::quoted(kProfileId);
  raw.run("INSERT INTO categories (id, profile_id, name) VALUES ('" + benchshop::id_of('k', 0) + "'," + profile +
          ",'Altın'), ('" + benchshop::id_of('k', 1) + "'," + profile + ",'Gümüş')");
  const char* karats[] = {"22", "14 Ayar", "18K", "925", "Has"};
  benchshop::bulk_insert(raw,
                         "INSERT INTO product_definitions (id, profile_id, stock_type, name, category_id, "
                         "karat_purity, default_weight_gr) VALUES ",
                         kProducts, [&](int i) {
                           return "('" + benchshop::id_of('p', i) + "'," + profile + ",'Product','Ürün " +
                                  QByteArray::number(i) + "','" + benchshop::id_of('k', i % 5 == 3 ? 1 : 0) + "','" +
                                  karats[i % 5] + "',0)";
                         });
  const char* coins[] = {"Çeyrek Altın", "Yarım Altın", "Tam Altın", "Ata Lira"};
  const char* weights[] = {"1.75", "3.5", "0", "7.2"};
  benchshop::bulk_insert(raw,
                         "INSERT INTO product_definitions (id, profile_id, stock_type, name, karat_purity, "
                         "default_weight_gr) VALUES ",
                         4, [&](int i) {
                           return "('" + benchshop::id_of('z', i) + "'," + profile + ",'Ziynet','" + coins[i] +
                                  "','22'," + weights[i] + ")";
                         });
  // Nine rows in ten products, then coins and scrap, all in stock.
  benchshop::bulk_insert(raw,
                         "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                         "quantity_gr, purchase_price_base, unique_barcode) VALUES ",
                         kStock, [&](int i) {
                           const QByteArray head = "('" + benchshop::id_of('s', i) + "'," + profile + ",'" + depot + "',";
                           const QByteArray tail = ",1000,'Z" + QByteArray::number(i) + "')";
                           if (i % 20 == 1)
                             return head + "'Ziynet','" + coins[(i / 20) % 4] + "'," + QByteArray::number(1 + i % 5) +
                                    ",0" + tail;
                           if (i % 20 == 2)
                             return head + "'Scrap','Hurda " + QByteArray::number(i % 3) + "'," +
                                    QByteArray::number(1 + i % 9) + ".5,0" + tail;
                           return head + "'Product','Ürün " + QByteArray::number(i % kProducts) + "',1," +
                                  QByteArray::number(1 + (i % 7) * 0.5) + tail;
                         });
  benchshop::bulk_insert(raw, "INSERT INTO persons (id, profile_id, full_name) VALUES ", kPersons, [&](int i) {
    return "('" + benchshop::id_of('c', i) + "'," + profile + ",'Müşteri " + QByteArray::number(i) + "')";
  });
  benchshop::bulk_insert(
      raw,
      "INSERT INTO debt_records (id, profile_id, person_full_name, record_type, transaction_date, debt_category, "
      "original_amount, currency, total_amount_base, paid_amount_base, is_paid) VALUES ",
      kPersons / 10, [&](int i) {
        const QByteArray total = QByteArray::number(1000 + i % 500);
        return "('" + benchshop::id_of('d', i) + "'," + profile + ",'Müşteri " + QByteArray::number(i * 10) + "','" +
               (i % 2 == 0 ? "Receivable" : "Payable") + "',DATE('2024-01-01') + INTERVAL " +
               QByteArray::number(i % 700) + " DAY,'Cash'," + total + ",'" + (i % 7 == 0 ? "USD" : "TRY") + "'," +
               total + "," + QByteArray::number(i % 300) + ",0)";
      });
  benchshop::bulk_insert(raw,
                         "INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                         "transaction_type, amount, currency, base_amount, description, created_at) VALUES ",
                         kMovements, [&](int i) {
                           const QByteArray amount = QByteArray::number(10 + i % 997) + ".00";
                           return "('" + benchshop::id_of('m', i) + "'," + profile + ",'" + account +
                                  "',DATE('2016-01-01') + INTERVAL " + QByteArray::number(i % 3650) + " DAY,'" +
                                  (i % 3 == 0 ? "Expense" : "Income") + "'," + amount + ",'" +
                                  (i % 10 == 0 ? "USD" : "TRY") + "'," + amount +
                                  ",'Hareket',TIMESTAMP('2016-01-01 08:00:00') + INTERVAL " +
                                  QByteArray::number(i * 300) + " SECOND)";
                         });
  raw.run("ANALYZE TABLE stock_items, product_definitions, categories, persons, debt_records, financial_transactions");
  if (!qEnvironmentVariableIsSet("RIDODA_BENCH_BUSY_SERVER")) benchshop::wait_until_at_rest(raw);
}

QString rates_cache_path() { return QDir(core::get_app_data_directory()).filePath(QStringLiteral("rates_cache.json")); }

// When the watched widget last painted, on `clock`.
class LastPaint : public QObject {
 public:
  explicit LastPaint(const QElapsedTimer& clock) : clock_(clock) {}
  qint64 last_ns = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) last_ns = clock_.nsecsElapsed();
    return QObject::eventFilter(watched, event);
  }

 private:
  const QElapsedTimer& clock_;
};

QString card_value(QFrame* card) { return card->findChild<QLabel*>(QStringLiteral("cardValue"))->text(); }

struct Case {
  const char* feed;
  bool cached;
};

void measure(const Case& c, const QByteArray& url) {
  QFile::remove(rates_cache_path());
  if (c.cached) {
    QFile file(rates_cache_path());
    if (file.open(QIODevice::WriteOnly)) file.write(kRates);
  }
  qputenv("RIDODA_RATES_URL", url + "/kurlar.json");
  qputenv("RIDODA_RATES_FALLBACK_URL", url + "/fallback.json");
  shop->open_window();
  ZivazezEdovaRaz& window = *shop->window;
  window.finish_building_pages();
  testsupport::part<QMainWindow>(window).resize(1400, 900);
  testsupport::part<QMainWindow>(window).show();
  AppServices& app = testsupport::part<AppServices>(window);
  ZakatScreen& page = *ZakatScreen::of(app);
  benchshop::show_page(page.zakat_calculate_button);
  // The window's start-up fetch: done by the press when the feed answers at once, under way otherwise.
  const QFuture<bool> startup_fetch = app.currency_manager->fetch_in_background();
  if (QByteArray(c.feed) == "at once")
    while (!startup_fetch.isFinished()) QApplication::processEvents();
  // The window's start-up checks (its reminders read every debt on the window's thread half a
  // second after the load) are long done when a shop presses Calculate.
  QElapsedTimer opened;
  opened.start();
  while (opened.elapsed() < 1500) QApplication::processEvents();

  for (int press = 1; press <= 2; ++press) {
    QElapsedTimer clock;
    clock.start();
    LastPaint table_paint(clock);
    page.zakat_table->viewport()->installEventFilter(&table_paint);
    qint64 pressed_ns = -1;
    std::optional<benchshop::StallWatch> sampled(std::in_place);
    const benchshop::LoopRun run = benchshop::run_from_event_loop(
        [&] {
          page.zakat_calculate_button->click();
          pressed_ns = clock.nsecsElapsed();
        },
        // The table painted after the result landed, or a second gone by when nothing lands.
        [&](qint64 now, qint64 step_end) { return table_paint.last_ns > pressed_ns || now - step_end > 1'000'000'000LL; });
    page.zakat_table->viewport()->removeEventFilter(&table_paint);
    sampled.reset();
    benchshop::StallSampler::instance().report(
        (QStringLiteral("feed ") + c.feed + (c.cached ? ", cache" : ", no cache") + ", press " +
         QString::number(press))
            .toUtf8()
            .constData());
    out() << QStringLiteral("feed %1, %2, press %3: longest stall %4 ms, press %5 ms, %6 rows, net %7, due %8")
                 .arg(QString::fromLatin1(c.feed).leftJustified(8), c.cached ? "cache   " : "no cache",
                      QString::number(press), ms(run.longest_stall_ns).rightJustified(7), ms(run.step_ns).rightJustified(8),
                      QString::number(page.zakat_table->model()->rowCount()), card_value(page.lbl_zakat_net),
                      card_value(page.lbl_zakat_result))
          << Qt::endl;
  }
  shop->window.reset();
}

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
  int rc = 0;
  try {
    benchshop::paint_program_splash();
    seed();
    out() << QStringLiteral("%1 stock rows, %2 money movements, %3 persons, %4 open cash debts")
                 .arg(kStock)
                 .arg(kMovements)
                 .arg(kPersons)
                 .arg(kPersons / 10)
          << Qt::endl;
    DelayedFeed answering;
    const testsupport::SilentPort silent;
    if (silent.port() == 0) throw std::runtime_error("silent feed: no loopback port");
    const struct {
      Case c;
      std::chrono::milliseconds delay;
    } cases[] = {
        {{"at once", true}, std::chrono::milliseconds(0)},   {{"at once", false}, std::chrono::milliseconds(0)},
        {{"after 8 s", true}, std::chrono::seconds(8)},      {{"after 8 s", false}, std::chrono::seconds(8)},
        {{"never", true}, std::chrono::milliseconds(0)},     {{"never", false}, std::chrono::milliseconds(0)},
    };
    for (const auto& [c, delay] : cases) {
      answering.set_delay(delay);
      measure(c, QByteArray(c.feed) == "never" ? silent.url("") : answering.base_url());
    }
  } catch (const std::exception& e) {
    out() << "bench_zakat_calculate_stall: " << e.what() << Qt::endl;
    rc = 1;
  }
  delete shop;
  shop = nullptr;
  testsupport::finish();
  return rc;
}
