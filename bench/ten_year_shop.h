#pragma once

// The ten-year shop of the window benchmarks: movements, customer history lines, customers, stock
// rows and their movement log (five log rows a stock row) seeded in bulk through the raw
// connector into the counter shop's profile; bench/server_at_rest.h then waits until the server
// has written the load out. Sizes come from the environment (RIDODA_BENCH_MOVEMENTS, _HISTORY,
// _CUSTOMERS, _STOCK; full size 1,000,000 / 1,000,000 / 50,000 / 200,000). Stock row i is piece "T-<i>" of product
// "Ürün <i % 500>" in the profile's depot; every tenth is still in stock. Also the GUI thread's
// stall watch, the program's splash and the window opened as the program opens it.

#include "bench_size.h"
#include "counter_shop.h"
#include "raw_session.h"
#include "server_at_rest.h"
#include "stall_sampler.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/widgets/busy_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace benchshop {

inline const int kMovements = size_from_env("RIDODA_BENCH_MOVEMENTS", 20000);
inline const int kHistory = size_from_env("RIDODA_BENCH_HISTORY", 20000);
inline const int kCustomers = size_from_env("RIDODA_BENCH_CUSTOMERS", 2000);
inline const int kStock = size_from_env("RIDODA_BENCH_STOCK", 20000);
inline const QString kCustomer = QStringLiteral("Ayşe Yılmaz");

inline double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline QByteArray id_of(char kind, int n) {
  return QByteArray::number(n).rightJustified(8, '0') + "-" + kind + "000-4000-8000-000000000000";
}

inline QByteArray quoted(const QString& text) { return "'" + text.toUtf8().replace("'", "''") + "'"; }

// Rows in multi-row INSERTs of `batch` each; `row(i)` gives one parenthesised row.
inline void bulk_insert(RawSession& raw, const QByteArray& head, int count, const std::function<QByteArray(int)>& row) {
  const int batch = 5000;
  raw.run("SET foreign_key_checks = 0");
  for (int first = 0; first < count; first += batch) {
    QByteArray sql = head;
    const int last = std::min(first + batch, count);
    for (int i = first; i < last; ++i) {
      if (i != first) sql += ',';
      sql += row(i);
    }
    raw.run(sql);
    raw.run("COMMIT");
  }
  raw.run("SET foreign_key_checks = 1");
}

inline void seed_ten_years(RawSession& raw) {
  const QByteArray profile = quoted(kProfile), cash = quoted(kCash);
  bulk_insert(raw, "INSERT INTO persons (id, profile_id, full_name) VALUES ", kCustomers - 1, [&](int i) {
    return "('" + id_of('c', i) + "'," + profile + ",'Müşteri " + QByteArray::number(i) + "')";
  });
  const QByteArray ayse = raw.column("SELECT id FROM persons WHERE full_name = " + quoted(kCustomer)).front();
  // Lines spread over the customers; the bench customer has a customer's share.
  bulk_insert(raw,
              "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
              "description, debt_original, credit_original, currency, transaction_amount) VALUES ",
              kHistory, [&](int i) {
                const int who = i % kCustomers;
                const QByteArray name = who == 0 ? quoted(kCustomer) : "'Müşteri " + QByteArray::number(who) + "'";
                return "('" + id_of('h', i) + "'," + profile + "," + name + ",TIMESTAMP('2016-01-01') + INTERVAL " +
                       QByteArray::number(i % 3650) + " DAY,'Satış','Satış " + QByteArray::number(i) + "'," +
                       QByteArray::number(10 + i % 90) + ".50," + QByteArray::number(i % 7) + ".25,'" +
                       (i % 5 == 0 ? "USD" : "TRY") + "'," + QByteArray::number(10 + i % 90) + ".50)";
              });
  bulk_insert(raw,
              "INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, "
              "amount, currency, base_amount, description, related_person_id, created_at) VALUES ",
              kMovements, [&](int i) {
                const QByteArray person = i % 3 == 0 ? "NULL" : "'" + (i % kCustomers == 0 ? ayse : id_of('c', i % (kCustomers - 1))) + "'";
                return "('" + id_of('m', i) + "'," + profile + "," + cash + ",DATE('2016-01-01') + INTERVAL " +
                       QByteArray::number(i % 3650) + " DAY,'" + (i % 3 == 0 ? "Expense" : "Income") + "'," +
                       QByteArray::number(10 + i % 997) + ".00,'TRY'," + QByteArray::number(10 + i % 997) +
                       ".00,'Satış " + QByteArray::number(i) + "'," + person +
                       ",TIMESTAMP('2016-01-01 08:00:00') + INTERVAL " + QByteArray::number(i * 300) + " SECOND)";
              });
  const QByteArray depot = raw.column("SELECT id FROM depots WHERE profile_id = " + profile + " LIMIT 1").front();
  bulk_insert(raw,
              "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr, "
              "purchase_price_base, unique_barcode) VALUES ",
              kStock, [&](int i) {
                // Most pieces sold long ago: their rows are emptied, as in a real ledger.
                return "('" + id_of('s', i) + "'," + profile + ",'" + depot + "','Product','Ürün " +
                       QByteArray::number(i % 500) + "'," + (i % 10 == 0 ? "1" : "0") + ",2.5," +
                       QByteArray::number(100 + i % 900) + ",'T-" + QByteArray::number(i) + "')";
              });
  // Each stock row came in and most went out again: the stock pages' movement log.
  bulk_insert(raw,
              "INSERT INTO stock_movements (id, profile_id, date, item_type, product_name, operation_type, quantity, "
              "source, destination, description, user) VALUES ",
              kStock * 5, [&](int i) {
                const char* types[] = {"Product", "Scrap", "Ziynet"};
                return "('" + id_of('l', i) + "'," + profile + ",TIMESTAMP('2016-01-01 08:00:00') + INTERVAL " +
                       QByteArray::number(i * 60) + " SECOND,'" + types[i % 3] + "','Ürün " +
                       QByteArray::number(i % 500) + "','" + (i % 2 == 0 ? "Giriş" : "Satış") +
                       "',1,'Merkez','Müşteri','','Ayşe')";
              });
  raw.run("ANALYZE TABLE persons, customer_history_events, financial_transactions, stock_items, stock_movements");
}

// The ten-year seed into the counter shop's database, then `more` (the caller's own rows), then,
// unless RIDODA_BENCH_BUSY_SERVER is set (to see the window against a server still writing out the
// load), the wait until the server has written the load out.
inline void seed_ten_years_at_rest(const std::function<void(RawSession&)>& more = {}) {
  RawSession raw(testsupport::test_server(), shop().database);
  const double started = now_ms();
  seed_ten_years(raw);
  if (more) more(raw);
  std::fprintf(stderr, "seeded in %.1f s\n", (now_ms() - started) / 1000.0);
  if (!qEnvironmentVariableIsSet("RIDODA_BENCH_BUSY_SERVER")) wait_until_at_rest(raw);
}

// The GUI thread's longest wait between two turns of its event loop, from `start` until `stop`:
// a zero-interval timer ticks whenever the loop is free. `note` takes a stretch the caller ran
// outside the loop (a constructor).
class StallWatch {
 public:
  StallWatch() {
    clock_.start();
    heartbeat_.setInterval(0);
    QObject::connect(&heartbeat_, &QTimer::timeout, [this] { note(); });
    heartbeat_.start();
    StallSampler::instance().arm(true);
  }
  ~StallWatch() { StallSampler::instance().arm(false); }
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;
  void note() {
    const qint64 now = clock_.elapsed();
    widest_ = std::max(widest_, now - last_);
    last_ = now;
    StallSampler::instance().beat();
  }
  qint64 widest() const { return widest_; }

 private:
  QElapsedTimer clock_;
  QTimer heartbeat_;
  qint64 last_ = 0, widest_ = 0;
};

// The program paints its splash before it starts the database and builds the window, so its
// window finds the font database loaded; a benchmark's first window would otherwise load it
// (fontconfig's whole font list) inside the window's constructor.
inline void paint_program_splash() {
  StartupSplash splash(QStringLiteral("Program baslatiliyor..."));
  splash.show_now();
  splash.hide();
}

// A window of `profile` built, shown and through its start-up load, with its longest stall.
inline testsupport::OwnedWindow open_window(const QString& profile, StallWatch& watch) {
  auto window = testsupport::make_window(profile, profile);
  watch.note();
  testsupport::part<QMainWindow>(*window).show();
  while (testsupport::part<AppServices>(*window)._startup_phase) QApplication::processEvents();
  return window;
}

// Lets the refreshes a page change schedules (50 ms later) run.
inline void settle() {
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < 300) QApplication::processEvents();
}

// Makes every tab that holds `widget` current, outermost first, as the user's clicks would.
inline void show_page(QWidget* widget) {
  std::vector<std::pair<QTabWidget*, QWidget*>> steps;
  for (QWidget* child = widget; child && child->parentWidget(); child = child->parentWidget())
    if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget()))
      if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) steps.emplace_back(tabs, child);
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) it->first->setCurrentWidget(it->second);
  settle();
}

}  // namespace benchshop
