// Ten years of a shop: movements, customer history lines, customers, stock rows and their movement
// log (five log rows a stock row) seeded in bulk through the raw connector, then each everyday
// action against its raw floor (the same SQL sent through Connector/C, rows read and dropped), all
// in one run. Sizes come from the environment (RIDODA_BENCH_MOVEMENTS, _HISTORY, _CUSTOMERS,
// _STOCK; full size 1,000,000 / 1,000,000 / 50,000 / 200,000) so CI can run a small shop. The
// server writes the load out before anything is measured (RIDODA_BENCH_BUSY_SERVER skips that), and
// the window is measured before the benchmark's own million-row reads. Prints one table: what,
// size, program, floor, ratio, peak memory. With RIDODA_BENCH_SAMPLE_STALLS=<ms> it also prints
// what the GUI thread was doing whenever it stayed away from its event loop that long.

#include "bench_database.h"
#include "bench_size.h"
#include "counter_shop.h"
#include "modules/crm/person_manager.h"
#include "modules/tools/record_search.h"
#include "peak_memory.h"
#include "stall_sampler.h"
#include "statement_log.h"
#include "ten_year_shop.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/depots/depots_screen.h"
#include "ui/depots/depots_widgets.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_widgets.h"
#include "ui/stock_status/stock_status_screen.h"
#include "ui/dashboard/dashboard_worker.h"
#include "ui/window/runtime_services.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace benchshop;

constexpr int kSales = 200;

// Milliseconds of the best of `runs` runs.
double best_ms(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const double started = now_ms();
    work();
    best = std::min(best, now_ms() - started);
  }
  return best;
}

template <class T>
void benchmark_keep(const T& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

struct Line {
  QString what;
  int size;
  double program_ms;
  double floor_ms;
  double peak = 0;
};
std::vector<Line> table;

// The raw floor of a read: the statement through Connector/C, every row fetched.
double raw_read_ms(RawSession& raw, const QByteArray& sql, int runs = 3) {
  const StallSampler::Pause floor;
  return best_ms(runs, [&] { raw.run(sql); });
}

struct SaleTimes {
  double mean = 0, p99 = 0;
};

SaleTimes times_of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::fprintf(stderr, "slowest of %zu:", times.size());
  for (std::size_t i = times.size() - std::min<std::size_t>(5, times.size()); i < times.size(); ++i)
    std::fprintf(stderr, " %.1f", times[i]);
  std::fprintf(stderr, " ms\n");
  SaleTimes out;
  for (double t : times) out.mean += t / static_cast<double>(times.size());
  out.p99 = times[times.size() * 99 / 100];
  return out;
}

SaleTimes post_sales() {
  std::vector<double> times;
  for (int i = 0; i < kSales; ++i) {
    const double started = now_ms();
    shop().service->process_pos_transaction(shop().context);
    times.push_back(now_ms() - started);
  }
  return times_of(std::move(times));
}

// The floor of a sale: the statements one sale sends, captured from the server's log, replayed
// raw with fresh ids, one transaction per sale.
SaleTimes replay_sales() {
  Shop& s = shop();
  const std::vector<QByteArray> log = capture_statements([&s] { s.service->process_pos_transaction(s.context); });
  std::fprintf(stderr, "counter sale: %zu statements inside its transaction\n", log.size());
  const QSet<QByteArray> fixed = fixed_ids_of(s.database, {"profiles", "depots", "persons", "financial_accounts",
                                                           "stock_items", "product_definitions", "categories"});
  const std::vector<std::vector<QByteArray>> copies = fresh_copies(log, fixed, kSales);
  RawSession raw(testsupport::test_server(), s.database);
  std::vector<double> times;
  for (const std::vector<QByteArray>& copy : copies) {
    const double started = now_ms();
    replay_copy(raw, copy);
    times.push_back(now_ms() - started);
  }
  return times_of(std::move(times));
}

void first_open() {
  // What the sales and the seeding left freed goes back to the system, as a fresh process has it.
  malloc_trim(0);
  reset_peak();
  const double base = peak_mb();
  const double started = now_ms();
  StallWatch watch;
  testsupport::OwnedWindow window = open_window(QStringLiteral("Bench"), watch);
  const double opened = now_ms() - started;
  table.push_back({QStringLiteral("first open (longest GUI stall %1 ms, process peak %2 MB)")
                       .arg(watch.widest())
                       .arg(peak_mb(), 0, 'f', 0),
                   kHistory, opened, 0, peak_mb() - base});
  StallSampler::instance().report("first open");
}

// From a small shop's window to the ten-year shop's, as the profile loop does it: the open window
// goes, the other profile's window is built and loads.
void profile_switch() {
  core::BaseDBAdapter& db = *shop().adapter;
  const QString small = QStringLiteral("66666666-6666-4666-8666-666666666666");
  db.execute_non_query(QStringLiteral("INSERT IGNORE INTO profiles (id, name, is_deleted) VALUES (%s, 'Küçük', 0)"),
                       {small});
  StallWatch idle;
  testsupport::OwnedWindow window = open_window(QStringLiteral("Küçük"), idle);
  StallSampler::instance().report("small shop's window");
  reset_peak();
  const double base = peak_mb();
  const double started = now_ms();
  StallWatch watch;
  window.reset();
  watch.note();
  window = open_window(QStringLiteral("Bench"), watch);
  const double switched = now_ms() - started;
  table.push_back({QStringLiteral("profile switch (longest GUI stall %1 ms, process peak %2 MB)")
                       .arg(watch.widest())
                       .arg(peak_mb(), 0, 'f', 0),
                   kHistory, switched, 0, peak_mb() - base});
  StallSampler::instance().report("profile switch");
}

// The ten-year window closed a few seconds after it was asked for, half a second after its
// start-up load, while the work it started (the dashboard's figures) may still run: the user's yes
// to the exit question, then the window goes as the profile loop lets it go.
void close_after_open() {
  testsupport::OwnedWindow window;
  {
    StallWatch opening;
    window = open_window(QStringLiteral("Bench"), opening);
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 500) QApplication::processEvents();
  }
  StallSampler::instance().report("before the close");
  const QPointer<DashboardWorker>& dashboard = testsupport::dashboard_worker(*window);
  const bool dashboard_reading = dashboard && dashboard->isRunning();
  testsupport::ScriptedPrompts yes;
  yes.answer(0);
  const double started = now_ms();
  StallWatch watch;
  testsupport::part<QMainWindow>(*window).close();
  watch.note();
  QApplication::processEvents();
  watch.note();
  window.reset();
  watch.note();
  table.push_back({QStringLiteral("close right after an open (longest GUI stall %1 ms, dashboard %2)")
                       .arg(watch.widest())
                       .arg(dashboard_reading ? QStringLiteral("still reading") : QStringLiteral("done")),
                   kHistory, now_ms() - started, 0});
  StallSampler::instance().report("close");
}

// Milliseconds from `fill` until `surface` is painted with what it filled, with the longest stall
// meanwhile. A fill that reads on a worker lets the window paint while it waits: those paints show
// the old content and are not counted.
std::pair<double, qint64> to_first_paint(QWidget* surface, const std::function<void()>& fill) {
  QElapsedTimer clock;
  benchshop::FirstPaintProbe probe(clock);
  StallWatch watch;
  clock.start();
  fill();
  watch.note();
  surface->installEventFilter(&probe);
  surface->update();
  // A surface the offscreen screen never exposes reports -1 rather than holding the run.
  while (!probe.painted() && clock.elapsed() < 10000) QApplication::processEvents();
  surface->removeEventFilter(&probe);
  return {probe.painted() ? probe.first_paint_ns / 1e6 : -1.0, watch.widest()};
}

// Each list and picker the open window fills, to its first paint; the floor is the same rows
// read raw through Connector/C.
void lists_to_first_paint() {
  RawSession raw(testsupport::test_server(), shop().database);
  const QByteArray profile = quoted(kProfile);
  StallWatch idle;
  testsupport::OwnedWindow window = open_window(QStringLiteral("Bench"), idle);
  testsupport::part<QMainWindow>(*window).resize(1280, 900);

  QTableView* cash = testsupport::part<MoneyWidgets>(*window).cash_transaction_table;
  show_page(cash);
  {
    // The seeded account, not a default one the profile may also have.
    const QSignalBlocker quiet(testsupport::part<MoneyWidgets>(*window).cash_account_selector_combo);
    testsupport::part<MoneyWidgets>(*window).cash_account_selector_combo->setCurrentIndex(
        testsupport::part<MoneyWidgets>(*window).cash_account_selector_combo->findData(kCash));
  }
  const auto [cash_ms, cash_stall] = to_first_paint(
      cash->viewport(), [&] { testsupport::part<cash::FinanceManager>(*window).update_cash_transaction_display(); });
  table.push_back({QStringLiteral("cash movements to first paint (stall %1 ms)").arg(cash_stall), kMovements, cash_ms,
                   raw_read_ms(raw, "SELECT * FROM financial_transactions WHERE profile_id = " + profile +
                                        " AND account_id = " + quoted(kCash) +
                                        " AND is_deleted = 0 ORDER BY transaction_date DESC, created_at DESC, id DESC "
                                        "LIMIT 501")});
  StallWatch scrolling;
  const double scroll_ms = best_ms(1, [&] {
    for (int i = 0; i < 20; ++i) {
      cash->scrollToBottom();
      QApplication::processEvents();
    }
  });
  scrolling.note();
  table.push_back({QStringLiteral("cash movements, 20 scrolls to the end (%1 rows, stall %2 ms)")
                       .arg(cash->model()->rowCount())
                       .arg(scrolling.widest()),
                   kMovements, scroll_ms, 0});

  StallWatch opening_depots;
  const double depots_opened = now_ms();
  testsupport::open_depots_tab(*window);
  settle();
  opening_depots.note();
  table.push_back({QStringLiteral("depots page first shown, its refreshes run (stall %1 ms)").arg(opening_depots.widest()),
                   kStock, now_ms() - depots_opened, 0});
  QComboBox* products = testsupport::part<DepotsWidgets>(*window).depot_trans_product_combo;
  const auto [depot_ms, depot_stall] = to_first_paint(
      products, [&] { testsupport::part<DepotsScreen>(*window)._update_depot_transfer_products_list(); });
  QByteArray depot = raw.column("SELECT id FROM depots WHERE profile_id = " + profile + " LIMIT 1").front();
  table.push_back({QStringLiteral("depot transfer products to first paint (stall %1 ms)").arg(depot_stall), kStock,
                   depot_ms,
                   // The profile's one depot is its default one, which also holds the rows without a depot.
                   raw_read_ms(raw, "SELECT DISTINCT CAST(item_type_name AS BINARY) FROM stock_items WHERE profile_id = " +
                                        profile + " AND stock_type = 'Product' AND is_deleted = 0 AND quantity > 0 "
                                        "AND (depot_id = '" + depot + "' OR depot_id IS NULL OR depot_id = '')")});

  QTableView* log = AppServices::registry_widget<QTableView>(
      testsupport::stock_widgets(*window).value(QStringLiteral("Product")), QStringLiteral("movement_table"));
  show_page(log);
  const auto [log_ms, log_stall] = to_first_paint(log->viewport(), [&] {
    testsupport::part<StockStatusScreen>(*window)._update_stock_movement_table(QStringLiteral("Product"));
  });
  table.push_back({QStringLiteral("stock movement log to first paint (stall %1 ms)").arg(log_stall), kStock * 5, log_ms,
                   raw_read_ms(raw, "SELECT * FROM stock_movements WHERE profile_id = " + profile +
                                        " AND item_type = 'Product' AND BINARY item_type = 'Product' "
                                        "ORDER BY `date` DESC, id DESC LIMIT 501")});

  const QVariantMap sale =
      testsupport::stock_widgets(*window).value(QStringLiteral("Product")).value(QStringLiteral("Sale")).toMap();
  QComboBox* customers = AppServices::registry_widget<QComboBox>(sale, QStringLiteral("person_combo"));
  show_page(customers);
  const auto [fill_ms, fill_stall] =
      to_first_paint(customers, [&] { testsupport::part<crm::CRMManager>(*window).update_person_comboboxes(true); });
  const double names_floor = raw_read_ms(
      raw, "SELECT full_name FROM persons WHERE profile_id = " + profile + " AND is_deleted = 0 ORDER BY full_name ASC");
  table.push_back({QStringLiteral("person pickers refilled to paint (stall %1 ms)").arg(fill_stall), kCustomers, fill_ms,
                   names_floor});
  const auto [popup_ms, popup_stall] = to_first_paint(customers->view()->viewport(), [&] { customers->showPopup(); });
  customers->hidePopup();
  table.push_back({QStringLiteral("counter customer picker opened (stall %1 ms, %2 names)")
                       .arg(popup_stall)
                       .arg(customers->count()),
                   kCustomers, popup_ms, 0});
  StallSampler::instance().report("lists");
}

void measure() {
  Shop& s = shop();
  core::BaseDBAdapter& db = *s.adapter;
  RawSession raw(testsupport::test_server(), s.database);
  const QByteArray profile = quoted(kProfile);

  const QString movements_sql = QStringLiteral("SELECT * FROM financial_transactions WHERE profile_id = %s AND account_id = %s");
  const QByteArray movements_raw = "SELECT * FROM financial_transactions WHERE profile_id = " + profile +
                                   " AND account_id = " + quoted(kCash);
  table.push_back({QStringLiteral("adapter read of the movements"), kMovements,
                   best_ms(3, [&] { benchmark_keep(db.fetch_all(movements_sql, {kProfile, kCash})); }),
                   raw_read_ms(raw, movements_raw)});
  table.push_back({QStringLiteral("get_all of the movements"), kMovements,
                   best_ms(3, [&] { benchmark_keep(s.cash_tx->get_all()); }),
                   raw_read_ms(raw, "SELECT t.*, p.full_name FROM financial_transactions t LEFT JOIN persons p "
                                    "ON p.id = t.related_person_id AND p.profile_id = t.profile_id WHERE t.profile_id = " +
                                        profile + " AND t.account_id = " + quoted(kCash) + " AND t.is_deleted = 0")});

  const QByteArray name = quoted(kCustomer);
  table.push_back({QStringLiteral("one customer's balance"), kHistory,
                   best_ms(5, [&] { benchmark_keep(s.history->get_person_balance_sql(kCustomer)); }),
                   raw_read_ms(raw,
                               "SELECT currency, SUM(debt_original - credit_original) AS net_balance "
                               "FROM customer_history_events WHERE profile_id = " + profile + " AND person_full_name = " +
                                   name + " AND currency IS NOT NULL AND currency != 'Karma' GROUP BY currency",
                               5)});
  table.push_back({QStringLiteral("one customer's statement"), kHistory,
                   best_ms(5, [&] { benchmark_keep(s.history->get_all_by_person(kCustomer)); }),
                   raw_read_ms(raw,
                               "SELECT * FROM customer_history_events WHERE profile_id = " + profile +
                                   " AND person_full_name = " + name + " ORDER BY event_date ASC, created_at ASC",
                               5)});

  // Typed names not stored as typed: the exact query misses, then the name index ranges of the
  // places where a stored key could end are read. Every seeded name starts with "Müşteri", which
  // the ranges must not read whole; the third finds "Müşteri 1" at its head. Floor: the exact
  // query, raw.
  crm::PersonManager persons(*s.dm);
  for (const QString& unknown : {QStringLiteral("Yeni Gelen Bey"), QStringLiteral("Müşteri 12345678 Bey"),
                                 QStringLiteral("MÜŞTERI 1 Bey")}) {
    const QByteArray folded = quoted(unknown.toLower());
    table.push_back({QStringLiteral("lookup of \"%1\"").arg(unknown), kCustomers,
                     best_ms(5, [&] { benchmark_keep(persons.find_by_attribute(QStringLiteral("full_name"), unknown)); }),
                     raw_read_ms(raw,
                                 "SELECT * FROM persons WHERE profile_id = " + profile + " AND is_deleted = 0 AND (full_name = " +
                                     folded + " OR full_name LIKE ' %') AND LOWER(TRIM(full_name)) = " + folded +
                                     " ORDER BY id LIMIT 1",
                                 5)});
  }

  // The search page's read of the persons: a term every name holds (the read stops at the hundred
  // and first hit) and one few hold (every name is compared). Floor: the statements it sends, raw.
  const utils::SearchSource person_source = utils::person_search_source();
  for (const QString& term : {QStringLiteral("ri"), QStringLiteral("12345")}) {
    const auto search = [&] { benchmark_keep(utils::search_records(persons, person_source, term, 100)); };
    const std::vector<QByteArray> statements = capture_statements(search);
    table.push_back({QStringLiteral("search of persons for \"%1\"").arg(term), kCustomers, best_ms(3, search),
                     best_ms(3, [&] {
                       for (const QByteArray& sql : statements) raw.run(sql);
                     })});
  }

  // A page of stock: the first turn counts, later turns with nothing written reuse the count.
  const QByteArray page_from = " FROM `stock_items` WHERE profile_id = " + profile + " AND is_deleted = 0 AND `stock_type` = 'Product'";
  const double page_floor = best_ms(3, [&] {
    raw.run("SELECT COUNT(*)" + page_from);
    raw.run("SELECT *" + page_from + " ORDER BY id LIMIT 50 OFFSET 500");
  });
  const core::db::ColumnMap filter{{QStringLiteral("stock_type"), QStringLiteral("Product")}};
  db.execute(QStringLiteral("UPDATE profiles SET name = name WHERE id = %s"), {kProfile});
  const double first_turn = best_ms(1, [&] { benchmark_keep(s.stock->get_page(11, 50, filter)); });
  table.push_back({QStringLiteral("page of stock, first turn"), kStock, first_turn, page_floor});
  table.push_back({QStringLiteral("page of stock, next turns"), kStock,
                   best_ms(3, [&] { benchmark_keep(s.stock->get_page(12, 50, filter)); }), page_floor});
}

void print_table() {
  std::printf("\n%-48s %10s %12s %12s %8s %10s\n", "what", "size", "program ms", "floor ms", "ratio", "peak MB");
  for (const Line& line : table) {
    std::printf("%-48s %10d %12.2f %12.2f %8s %10s\n", line.what.toUtf8().constData(), line.size, line.program_ms,
                line.floor_ms, line.floor_ms > 0 ? QByteArray::number(line.program_ms / line.floor_ms, 'f', 2).constData() : "-",
                line.peak > 0 ? QByteArray::number(line.peak, 'f', 1).constData() : "-");
  }
}

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  set_window_runtime_services_enabled(false);
  int rc = 0;
  try {
    paint_program_splash();
    set_up_shop(0, 4 * kSales);
    post_sales();  // warm-up
    const SaleTimes alone = post_sales();
    seed_ten_years_at_rest();
    const SaleTimes crowded = post_sales();
    const SaleTimes replayed = replay_sales();
    table.push_back({QStringLiteral("counter sale, mean (floor: its statements raw)"), kCustomers, crowded.mean,
                     replayed.mean});
    table.push_back({QStringLiteral("counter sale, p99 (floor: its statements raw)"), kCustomers, crowded.p99,
                     replayed.p99});
    table.push_back({QStringLiteral("counter sale, mean (floor: one customer)"), kCustomers, crowded.mean, alone.mean});
    table.push_back({QStringLiteral("counter sale, p99 (floor: one customer)"), kCustomers, crowded.p99, alone.p99});
    // The window first, in a process that has read no million rows of its own yet, as a shop's.
    first_open();
    profile_switch();
    close_after_open();
    lists_to_first_paint();
    measure();
    print_table();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_ten_years: %s\n", e.what());
    rc = 1;
  }
  tear_down_shop();
  testsupport::finish();
  return rc;
}
