// Profit and loss and the general report over the last year of a shop, each run as the report
// list runs it, from the event loop, up to the first paint of its filled tables, in two cases:
// the year alone (its ledger lines, money movements and sales all inside 2025, nothing before),
// then the same year after the nine years before it are added (RIDODA_BENCH_EARLIER ledger lines,
// as many money movements and a sale for every twentieth of those lines; 0 measures the year
// alone). Each case waits for the server to come to rest after its seed, then opens the window
// afresh and runs each report several times (bench/report_run.h): best and median time, the
// longest GUI stall, the process's peak memory and what the run added to it, against the run's
// own SELECTs replayed raw one after another and on as many connections as the report used.
// Sizes: RIDODA_BENCH_HISTORY ledger lines and RIDODA_BENCH_MOVEMENTS money movements over ten
// years (full size 1,000,000 each; the year holds a tenth of each), RIDODA_BENCH_CUSTOMERS
// persons (50,000) and RIDODA_BENCH_STOCK stock rows in the depot (200,000, every tenth in
// stock). RIDODA_BENCH_SAMPLE_STALLS=<ms> prints where each report's GUI stalls were spent;
// RIDODA_BENCH_BUSY_SERVER=1 measures without waiting for the server to rest.

#include "bench_database.h"
#include "bench_size.h"
#include "core/ids.h"
#include "raw_session.h"
#include "report_run.h"
#include "server_at_rest.h"
#include "stall_sampler.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/reports/reports_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

const int kHistory = size_from_env("RIDODA_BENCH_HISTORY", bench_size(1000000, 20000));
const int kMovements = size_from_env("RIDODA_BENCH_MOVEMENTS", bench_size(1000000, 20000));
const int kCustomers = size_from_env("RIDODA_BENCH_CUSTOMERS", bench_size(50000, 500));
const int kStock = size_from_env("RIDODA_BENCH_STOCK", bench_size(200000, 2000));
const int kYearLines = std::max(1, kHistory / 10);
const int kYearMovements = std::max(1, kMovements / 10);

// Ledger lines (and as many movements) before the year: nine tenths of the history unless set.
int earlier_from_env() {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue("RIDODA_BENCH_EARLIER", &ok);
  return ok && value >= 0 ? value : kHistory - kYearLines;
}
const int kEarlier = earlier_from_env();
constexpr int kProfitLoss = 1;
constexpr int kGeneral = 3;
const QDate kFirst(2025, 1, 1);
const QDate kLast(2025, 12, 31);
// Days from 2016-01-01 to the first of the year.
constexpr int kDaysBeforeYear = 3288;

// Resident size (VmRSS) in MB.
double resident_mb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

struct Shop : benchshop::WindowShop {
  using WindowShop::WindowShop;
  QString account_id;
  QString depot_id;
};

Shop* shop = nullptr;

// SQL with each {name} of `values` filled in.
QString filled(QString sql, std::initializer_list<std::pair<const char*, QString>> values) {
  for (const auto& [name, value] : values)
    sql.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
  return sql;
}

// `count` rows the server makes from `select` over seq 0..{last}.
void insert_sequence(core::BaseDBAdapter& db, const QString& head, const QString& select, int count,
                     const core::Params& params) {
  if (count <= 0) return;
  db.execute_non_query(head + QLatin1Char(' ') + filled(select, {{"last", QString::number(count - 1)}}), params);
}

// The id of kind `kind` for the number `number` (an SQL expression), as id_of writes it.
QString sql_id(char kind, const QString& number) {
  return QStringLiteral("CONCAT(LPAD(") + number + QStringLiteral(", 8, '0'), '-") + QLatin1Char(kind) +
         QStringLiteral("000-4000-8000-000000000000')");
}

// The ledger lines, sales and movements of one stretch: `lines` lines and `movements` movements
// over `days` days from `from`, ids of `line_kind`, `sale_kind` (a sale for every twentieth line,
// that line its own) and `movement_kind`; half of the incomes point to a line of the stretch.
void seed_stretch(core::BaseDBAdapter& db, const QString& from, int days, int lines, int movements, char line_kind,
                  char sale_kind, char movement_kind) {
  const QString pid = shop->profile_id;
  const int sales = lines / 20 + (lines % 20 ? 1 : 0);
  const QString customers = QString::number(kCustomers);
  insert_sequence(
      db,
      QStringLiteral("INSERT INTO sales (id, profile_id, sale_date, customer_full_name, total_amount, currency, "
                     "payment_method_summary, products_json)"),
      filled(QStringLiteral("SELECT {id}, %s, DATE('{from}') + INTERVAL (seq * 20 * {days} DIV {lines}) DAY, "
                            "CONCAT('Müşteri ', seq * 20 % {customers}), 2500 + seq % 700, 'TRY', 'Nakit', "
                            "CONCAT('[{\"type\": \"Yüzük\", \"quantity\": 1, \"purchase_price_base\": 1800, "
                            "\"unique_barcode\": \"Y', seq, '\"}]') FROM seq_0_to_{last}"),
             {{"id", sql_id(sale_kind, QStringLiteral("seq"))},
              {"from", from},
              {"days", QString::number(days)},
              {"lines", QString::number(lines)},
              {"customers", customers}}),
      sales, {pid});
  insert_sequence(
      db,
      QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                     "description, debt_original, credit_original, currency, related_id)"),
      filled(QStringLiteral("SELECT {id}, %s, CONCAT('Müşteri ', seq % {customers}), TIMESTAMP('{from} 09:00:00') + "
                            "INTERVAL (seq * {days} DIV {lines}) DAY + INTERVAL seq % 600 MINUTE, "
                            "IF(seq % 20 = 0, 'Product Satis (POS)', 'Tahsilat'), IF(seq % 4 = 0, '{\"mode\": "
                            "\"CashIn\", \"exchange_items\": [{\"type\": \"TRY\", \"amount\": 150, \"method\": "
                            "\"cash\"}]}', 'Elden tahsilat'), IF(seq % 3 = 0, 100 + seq % 50, 0), "
                            "IF(seq % 3 = 0, 0, 100 + seq % 50), IF(seq % 7 = 0, 'USD', 'TRY'), "
                            "IF(seq % 20 = 0, {sale}, NULL) FROM seq_0_to_{last}"),
             {{"id", sql_id(line_kind, QStringLiteral("seq"))},
              {"sale", sql_id(sale_kind, QStringLiteral("seq DIV 20"))},
              {"from", from},
              {"days", QString::number(days)},
              {"lines", QString::number(std::max(1, lines))},
              {"customers", customers}}),
      lines, {pid});
  insert_sequence(
      db,
      QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                     "transaction_type, amount, currency, base_amount, description, related_record_id, created_at)"),
      filled(QStringLiteral("SELECT {id}, %s, %s, DATE('{from}') + INTERVAL (seq * {days} DIV {movements}) DAY, "
                            "IF(seq % 3 = 0, 'Expense', 'Income'), 10 + seq % 997, 'TRY', 10 + seq % 997, 'Hareket', "
                            "IF(seq % 3 <> 0 AND seq % 2 = 1, {line}, NULL), "
                            "TIMESTAMP('{from} 08:00:00') + INTERVAL (seq * {days} DIV {movements}) DAY "
                            "FROM seq_0_to_{last}"),
             {{"id", sql_id(movement_kind, QStringLiteral("seq"))},
              {"line", sql_id(line_kind, QStringLiteral("seq % ") + QString::number(std::max(1, lines)))},
              {"from", from},
              {"days", QString::number(days)},
              {"movements", QString::number(std::max(1, movements))}}),
      movements, {pid, shop->account_id});
}

void seed_year() {
  shop = new Shop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000102"));
  core::BaseDBAdapter& db = shop->open_database();
  const QString pid = shop->profile_id;
  shop->account_id = core::new_uuid();
  shop->depot_id = core::new_uuid();
  db.execute_non_query("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'Ana Kasa', 'cash')",
                       {shop->account_id, pid});
  db.execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'Merkez')", {shop->depot_id, pid});
  insert_sequence(db, QStringLiteral("INSERT INTO persons (id, profile_id, full_name)"),
                  QStringLiteral("SELECT ") + sql_id('c', QStringLiteral("seq")) +
                      QStringLiteral(", %s, CONCAT('Müşteri ', seq) FROM seq_0_to_{last}"),
                  kCustomers, {pid});
  insert_sequence(db,
                  QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, "
                                 "quantity, quantity_gr, purchase_price_base, unique_barcode)"),
                  QStringLiteral("SELECT ") + sql_id('d', QStringLiteral("seq")) +
                      QStringLiteral(", %s, %s, 'Product', CONCAT('Ürün ', seq % 500), IF(seq % 10 = 0, 1, 0), 2.5, "
                                     "100 + seq % 900, CONCAT('T-', seq) FROM seq_0_to_{last}"),
                  kStock, {pid, shop->depot_id});
  seed_stretch(db, QStringLiteral("2025-01-01"), 365, kYearLines, kYearMovements, 'h', 's', 'm');
}

void seed_earlier() {
  seed_stretch(*shop->database.adapter, QStringLiteral("2016-01-01"), kDaysBeforeYear, kEarlier, kEarlier, 'g', 'r',
               'n');
}

// Fresh table statistics, a server that has finished its background work, and a new window on the
// reports tab.
void open_at_rest() {
  shop->window.reset();
  {
    benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
    raw.run("ANALYZE TABLE persons, stock_items, sales, customer_history_events, financial_transactions");
    // Set to measure the reports while the server still cleans up and flushes the rows just written.
    if (!qEnvironmentVariableIsSet("RIDODA_BENCH_BUSY_SERVER")) benchshop::wait_until_at_rest(raw);
  }
  shop->open_window();
  ZivazezEdovaRaz& w = *shop->window;
  testsupport::part<QMainWindow>(w).resize(1400, 900);
  testsupport::part<QMainWindow>(w).show();
  benchshop::show_reports_tab(w);
}

struct Case {
  benchshop::ReportRun profit_loss, general;
};

void print(const char* what, int rows, const benchshop::ReportRun& m) {
  std::printf("%-18s %7d rows  best %8.1f ms  median %8.1f ms  floor %8.1f ms serial, %8.1f ms on %zu connections "
              "(%3zu statements)  ratio %5.2f / %5.2f  stall %6.1f ms  peak %5.0f MB (+%.0f MB)\n",
              what, rows, m.best_ms(), m.median_ms(), m.floor_ms, m.parallel_floor_ms, m.connections, m.reads.size(),
              m.ratio(), m.parallel_ratio(), m.stall_ms, m.peak_mb, m.added_mb);
  std::string runs = "  runs:";
  for (double ms : m.run_ms) runs += " " + std::to_string(static_cast<long long>(ms)) + " ms";
  std::printf("%s\n", runs.c_str());
}

Case measure_case(const char* name) {
  open_at_rest();
  ZivazezEdovaRaz& w = *shop->window;
  std::printf("\n%s: resident with the window open %.0f MB\n", name, resident_mb());
  Case c;
  c.profit_loss = benchshop::measure_report(w, shop->database.name, kProfitLoss, kFirst, kLast,
                                            {testsupport::part<ReportsWidgets>(w).report_transactions_table});
  benchshop::StallSampler::instance().report((std::string("profit and loss, ") + name).c_str());
  print("profit and loss", testsupport::part<ReportsWidgets>(w).report_transactions_table->model()->rowCount(),
        c.profit_loss);
  c.general = benchshop::measure_report(w, shop->database.name, kGeneral, kFirst, kLast,
                                        {testsupport::part<ReportsWidgets>(w).general_report_transactions_table,
                                         testsupport::part<ReportsWidgets>(w).general_report_accounts_table,
                                         testsupport::part<ReportsWidgets>(w).general_report_depot_table});
  benchshop::StallSampler::instance().report((std::string("general report, ") + name).c_str());
  print("general report",
        testsupport::part<ReportsWidgets>(w).general_report_transactions_table->model()->rowCount(), c.general);
  std::fflush(stdout);
  return c;
}

void print_growth(const char* what, const benchshop::ReportRun& alone, const benchshop::ReportRun& later) {
  const auto times = [](double a, double b) { return a > 0 ? b / a : 0.0; };
  std::printf("%-18s best %.2f times, median %.2f times, statements %zu -> %zu, serial floor %.2f times, "
              "parallel floor %.2f times, peak %+.0f MB\n",
              what, times(alone.best_ms(), later.best_ms()), times(alone.median_ms(), later.median_ms()),
              alone.reads.size(), later.reads.size(), times(alone.floor_ms, later.floor_ms),
              times(alone.parallel_floor_ms, later.parallel_floor_ms), later.peak_mb - alone.peak_mb);
}

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  benchmark::Initialize(&argc, argv);
  seed_year();
  std::printf("the year %s to %s: %d ledger lines, %d money movements, %d sales; %d persons, %d stock rows\n",
              qPrintable(kFirst.toString(Qt::ISODate)), qPrintable(kLast.toString(Qt::ISODate)), kYearLines,
              kYearMovements, kYearLines / 20 + (kYearLines % 20 ? 1 : 0), kCustomers, kStock);
  const Case alone = measure_case("no earlier history");
  if (kEarlier > 0) {
    seed_earlier();
    std::printf("\nbefore the year: %d ledger lines, %d money movements, %d sales\n", kEarlier, kEarlier,
                kEarlier / 20 + (kEarlier % 20 ? 1 : 0));
    const Case later = measure_case("with the years before");
    std::printf("\ngrowth from the year alone to the year after its earlier history:\n");
    print_growth("profit and loss", alone.profit_loss, later.profit_loss);
    print_growth("general report", alone.general, later.general);
  }
  delete shop;
  shop = nullptr;
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
