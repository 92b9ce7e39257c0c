// Ten years of a shop: movements, customer history lines, customers and stock rows seeded in bulk
// through the raw connector, then each everyday action against its raw floor (the same SQL sent
// through Connector/C, rows read and dropped), all in one run. Sizes come from the environment
// (RIDODA_BENCH_MOVEMENTS, _HISTORY, _CUSTOMERS, _STOCK; full size 1,000,000 / 1,000,000 /
// 50,000 / 200,000) so CI can run a small shop. Prints one table: what, size, program, floor,
// ratio, peak memory.

#include "counter_shop.h"
#include "statement_log.h"
#include "modules/crm/person_manager.h"
#include "modules/tools/record_search.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"
#include "window_bench_env.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace benchshop;

int size_from_env(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

const int kMovements = size_from_env("RIDODA_BENCH_MOVEMENTS", 20000);
const int kHistory = size_from_env("RIDODA_BENCH_HISTORY", 20000);
const int kCustomers = size_from_env("RIDODA_BENCH_CUSTOMERS", 2000);
const int kStock = size_from_env("RIDODA_BENCH_STOCK", 20000);
constexpr int kSales = 200;
const QString kCustomer = QStringLiteral("Ayşe Yılmaz");

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

// Peak resident memory since the last reset, in MB.
double peak_mb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

void reset_peak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

QByteArray id_of(char kind, int n) {
  return QByteArray::number(n).rightJustified(8, '0') + "-" + kind + "000-4000-8000-000000000000";
}

QByteArray quoted(const QString& text) { return "'" + text.toUtf8().replace("'", "''") + "'"; }

// Rows in multi-row INSERTs of `batch` each; `row(i)` gives one parenthesised row.
void bulk_insert(RawSession& raw, const QByteArray& head, int count, const std::function<QByteArray(int)>& row) {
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

void seed(RawSession& raw) {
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
  raw.run("ANALYZE TABLE persons, customer_history_events, financial_transactions, stock_items");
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
  return best_ms(runs, [&] { raw.run(sql); });
}

struct SaleTimes {
  double mean = 0, p99 = 0;
};

SaleTimes times_of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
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
  const QSet<QByteArray> fixed = fixed_ids_of(s.database, {"profiles", "depots", "persons", "financial_accounts",
                                                           "stock_items", "product_definitions", "categories"});
  std::vector<std::vector<QByteArray>> copies;
  for (int i = 0; i < kSales; ++i) copies.push_back(fresh_statements(log, fixed));
  RawSession raw(testsupport::test_server(), s.database);
  std::vector<double> times;
  for (const std::vector<QByteArray>& copy : copies) {
    const double started = now_ms();
    raw.run("START TRANSACTION");
    for (const QByteArray& sql : copy) raw.run(sql);
    raw.run("COMMIT");
    times.push_back(now_ms() - started);
  }
  return times_of(std::move(times));
}

void first_open() {
  reset_peak();
  const double base = peak_mb();
  QElapsedTimer clock;
  clock.start();
  qint64 last_tick = 0, widest_gap = 0;
  QTimer heartbeat;
  heartbeat.setInterval(0);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    widest_gap = std::max(widest_gap, now - last_tick);
    last_tick = now;
  });
  heartbeat.start();
  const double started = now_ms();
  auto window = std::make_unique<ZivazezEdovaRaz>(QStringLiteral("Bench"), QStringLiteral("Bench"));
  widest_gap = std::max(widest_gap, clock.elapsed() - last_tick);
  window->show();
  while (window->_startup_phase) QApplication::processEvents();
  const double opened = now_ms() - started;
  heartbeat.stop();
  table.push_back({QStringLiteral("first open (longest GUI stall %1 ms)").arg(widest_gap), kHistory, opened, 0,
                   peak_mb() - base});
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
  const utils::SearchSource person_source{.lower_cased_columns = {QStringLiteral("full_name")},
                                          .stored_columns = {QStringLiteral("phone_number")},
                                          .name_column = QStringLiteral("full_name"),
                                          .detail_column = QStringLiteral("phone_number"),
                                          .condition = {},
                                          .condition_params = {}};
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
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  set_window_runtime_services_enabled(false);
  // A box the window puts up (the device list fetched offline) is answered instead of aborting.
  testsupport::ScriptedPrompts prompts;
  int rc = 0;
  try {
    set_up_shop(0, 4 * kSales);
    post_sales();  // warm-up
    const SaleTimes alone = post_sales();
    {
      RawSession raw(testsupport::test_server(), shop().database);
      const double started = now_ms();
      seed(raw);
      std::fprintf(stderr, "seeded in %.1f s\n", (now_ms() - started) / 1000.0);
    }
    const SaleTimes crowded = post_sales();
    const SaleTimes replayed = replay_sales();
    table.push_back({QStringLiteral("counter sale, mean (floor: its statements raw)"), kCustomers, crowded.mean,
                     replayed.mean});
    table.push_back({QStringLiteral("counter sale, p99 (floor: its statements raw)"), kCustomers, crowded.p99,
                     replayed.p99});
    table.push_back({QStringLiteral("counter sale, mean (floor: one customer)"), kCustomers, crowded.mean, alone.mean});
    table.push_back({QStringLiteral("counter sale, p99 (floor: one customer)"), kCustomers, crowded.p99, alone.p99});
    measure();
    first_open();
    print_table();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_ten_years: %s\n", e.what());
    rc = 1;
  }
  tear_down_shop();
  testsupport::finish();
  return rc;
}
