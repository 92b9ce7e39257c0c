// The tax, cash flow, service and product stock reports of a ten-year shop, each run as the report
// list runs it, from the event loop, up to the first paint of its filled table: the time, the
// longest stall of the GUI thread meanwhile, the process's peak memory and what the run added to
// it, against the run's own statements (taken from the server's query log) replayed raw through
// Connector/C. The dated reports show the last year. Sizes come from the environment:
// RIDODA_BENCH_TAX tax applications and RIDODA_BENCH_MOVEMENTS money movements over ten years
// (full size 1,000,000 each), RIDODA_BENCH_SERVICES service jobs (100,000) and
// RIDODA_BENCH_STOCK stock rows (200,000) in three depots.

#include "bench_database.h"
#include "bench_size.h"
#include "event_loop_run.h"
#include "peak_memory.h"
#include "raw_session.h"
#include "report_run.h"
#include "statement_log.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/reports_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int kTax = size_from_env("RIDODA_BENCH_TAX", bench_size(1000000, 20000));
const int kMovements = size_from_env("RIDODA_BENCH_MOVEMENTS", bench_size(1000000, 20000));
const int kServices = size_from_env("RIDODA_BENCH_SERVICES", bench_size(100000, 5000));
const int kStock = size_from_env("RIDODA_BENCH_STOCK", bench_size(200000, 5000));
// Entry numbers that measure() hands on to pick the report; they have to follow the order of the
// report list.
constexpr int kCashFlow = 2;
constexpr int kProductStock = 5;
constexpr int kService = 11;
constexpr int kTaxReport = 13;
// The seeded days end on 2025-12-31, so this range takes in about a tenth of the dated rows.
const QDate kFirst(2025, 1, 1);
const QDate kLast(2025, 12, 31);

benchshop::WindowShop* shop = nullptr;

// Day `seq` of `count` rows spread over ten years from 2016 to the end of 2025, as SQL.
QString spread_day(int count) { return QStringLiteral("INTERVAL (seq * 3652 DIV %1) DAY").arg(count); }

void seed() {
  shop = new benchshop::WindowShop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000131"));
  core::BaseDBAdapter& db = shop->open_database();
  const QString pid = shop->profile_id;
  // The window finds its accounts when it opens.
  const QString account = core::new_uuid();
  db.execute_non_query("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'Ana Kasa', 'cash')",
                       {account, pid});
  shop->open_window();
  const QString first_depot = shop->first_depot().value(QStringLiteral("id")).toString();
  const QString vitrin = core::new_uuid();
  const QString atolye = core::new_uuid();
  db.execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'Vitrin'), (%s, %s, 'Atölye')",
                       {vitrin, pid, atolye, pid});
  // Holds exactly four ids, one for each of the four placeholders in the ELT of the service job
  // insert.
  QStringList definitions;
  for (const char* name : {"Tamir", "Temizlik", "Gravür", "Ölçü"}) {
    definitions << core::new_uuid();
    db.execute_non_query("INSERT INTO service_definitions (id, profile_id, name, custom_columns_json) "
                         "VALUES (%s, %s, %s, '[]')",
                         {definitions.last(), pid, QString::fromUtf8(name)});
  }

  // The server makes the rows itself from a sequence table, in one statement. arg() fills %1 and
  // %2, while %s stays for the adapter's parameters; the space in "seq % 900" keeps arg() from
  // taking the modulo for a place marker. With 1,000,000 rows, seq 500,000 lands on day 1826,
  // which is 2020-12-31, and the last row on day 3652, which is 2025-12-31. The minutes stay below
  // 600, so no time slips into the next day. The tax line in the snapshot repeats the tax_total
  // expression, so the two agree: seq 1000 gives 300 in both.
  db.execute_non_query(
      QStringLiteral("INSERT INTO tax_applications (id, source_table, source_id, profile_id, subtotal, tax_total, "
                     "grand_total, currency, snapshot_json, created_at) "
                     "SELECT UUID(), ELT(seq % 2 + 1, 'sales', 'repair_records'), UUID(), %s, 1000 + seq % 900, "
                     "200 + seq % 180, 1200 + seq % 1080, 'TRY', "
                     "CONCAT('{\"lines\": [{\"tax\": \"KDV\", \"rate\": 20, \"amount\": ', 200 + seq % 180, '}]}'), "
                     "TIMESTAMP('2016-01-01 09:00:00') + %2 + INTERVAL seq % 600 MINUTE FROM seq_1_to_%1")
          .arg(kTax)
          .arg(spread_day(kTax)),
      {pid});
  // %2 stands here twice and arg() replaces both, so transaction_date and created_at share a day.
  // ELT counts from 1, hence the + 1: seq % 3 = 0 makes an expense and the other two thirds are
  // income. Three fifths of the rows are in TRY, and all of them belong to the one account.
  db.execute_non_query(
      QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                     "transaction_type, amount, currency, base_amount, description, created_at) "
                     "SELECT UUID(), %s, %s, DATE('2016-01-01') + %2, ELT(seq % 3 + 1, 'Expense', 'Income', 'Income'), "
                     "10 + seq % 997, ELT(seq % 5 + 1, 'TRY', 'TRY', 'USD', 'TRY', 'EUR'), 10 + seq % 997, "
                     "CONCAT('Hareket ', seq), TIMESTAMP('2016-01-01 08:00:00') + %2 + INTERVAL seq % 600 MINUTE "
                     "FROM seq_1_to_%1")
          .arg(kMovements)
          .arg(spread_day(kMovements)),
      {pid, account});
  // Definition and currency both hang on seq % 4, so the jobs of the fourth definition are the
  // ones with a NULL currency. delivery_date is NULL throughout, which leaves start_date as the
  // only date on a job.
  db.execute_non_query(
      QStringLiteral("INSERT INTO service_jobs (id, profile_id, service_def_id, customer_name, description, status, "
                     "fee, currency, start_date, delivery_date, dynamic_data_json) "
                     "SELECT UUID(), %s, ELT(seq % 4 + 1, %s, %s, %s, %s), CONCAT('Müşteri ', seq % 3000), "
                     "CONCAT('Yüzük ölçüsü ', seq), ELT(seq % 3 + 1, 'Teslim Edildi', 'Hazır', 'Bekliyor'), "
                     "100 + seq % 400, ELT(seq % 4 + 1, 'TRY', 'TRY', 'USD', NULL), DATE('2016-01-01') + %2, NULL, "
                     "'{\"ölçü\": \"14\"}' FROM seq_1_to_%1")
          .arg(kServices)
          .arg(spread_day(kServices)),
      {pid, definitions[0], definitions[1], definitions[2], definitions[3]});
  // Stock has no date, so nothing is spread over the years. Of every 20 rows one is Scrap, one
  // Ziynet and 18 Product; every 25th row is marked deleted, 8,000 out of 200,000. Weights above
  // zero occur only where seq % 3 = 0, which is also the share of the first depot. The names
  // repeat after 1,200 rows, the least common multiple of 6 and 400.
  db.execute_non_query(
      QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                     "quantity_gr, purchase_price_base, unique_barcode, is_deleted) "
                     "SELECT UUID(), %s, ELT(seq % 3 + 1, %s, %s, %s), "
                     "IF(seq % 20 = 1, 'Scrap', IF(seq % 20 = 2, 'Ziynet', 'Product')), "
                     "CONCAT(ELT(seq % 6 + 1, '22 Ayar Bilezik', 'Çeyrek Altın', 'İnce Zincir', 'Gram Altın', "
                     "'14 Ayar Kolye', 'Yüzük'), ' ', seq % 400), 1 + seq % 5, IF(seq % 3 = 0, 2.5 + seq % 7, 0), "
                     "1250.5 + seq % 1000, CONCAT('SYS-', seq), seq % 25 = 0 FROM seq_1_to_%1")
          .arg(kStock),
      {pid, first_depot, vitrin, atolye});
  // Refreshes the optimizer's statistics after the bulk inserts, so that query plans rest on the
  // tables as they now stand.
  db.execute_non_query(QStringLiteral("ANALYZE TABLE tax_applications, financial_transactions, service_jobs, stock_items"));

  ZivazezEdovaRaz& w = *shop->window;
  // The window has to be visible, since a hidden table gets no paint event and each run is timed
  // up to a paint.
  testsupport::part<QMainWindow>(w).resize(1400, 900);
  testsupport::part<QMainWindow>(w).show();
  benchshop::show_reports_tab(w);
}

void teardown() {
  delete shop;
  shop = nullptr;
}

// All four reports are watched through the same table, so each run replaces the rows of the one
// before.
benchshop::ReportRun measure(int entry) {
  ZivazezEdovaRaz& w = *shop->window;
  return benchshop::measure_report(w, shop->database.name, entry, kFirst, kLast,
                                   {testsupport::part<ReportsWidgets>(w).report_transactions_table});
}

// The row count comes from the live table and not from `m`, so a run has to be printed before the
// next one is measured.
void print(const char* what, const benchshop::ReportRun& m) {
  std::printf(
      "%-22s %8d rows  best %9.1f ms  median %9.1f ms  floor %9.1f ms (%2zu statements)  ratio %5.2f  "
      "stall %7.1f ms  peak %6.0f MB (+%.0f MB)\n",
      what, testsupport::part<ReportsWidgets>(*shop->window).report_transactions_table->model()->rowCount(),
      m.best_ms(), m.median_ms(), m.floor_ms, m.reads.size(), m.ratio(), m.stall_ms, m.peak_mb, m.added_mb);
  // Being set is enough, whatever the value: even 0 turns the plans on.
  if (qEnvironmentVariableIsSet("RIDODA_BENCH_EXPLAIN")) {
    benchshop::RawSession session(testsupport::test_server(), shop->database.name);
    for (const benchshop::LoggedRead& read : m.reads) {
      // Only the printed text is cut to 400 bytes; EXPLAIN below gets the whole statement.
      std::printf("  %s\n", read.sql.left(400).constData());
      for (const QByteArray& line : session.column("EXPLAIN FORMAT=JSON " + read.sql))
        std::printf("%s\n", line.constData());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  // Mutes debug and info messages, which would otherwise mix with the printed results and add
  // their cost to the measured runs.
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  // Only sets the library up: no benchmark is registered here, and the reports are measured by
  // direct calls below.
  benchmark::Initialize(&argc, argv);
  seed();
  std::printf("ten-year shop: %d tax applications, %d money movements, %d service jobs, %d stock rows; "
              "the year %s to %s\n",
              kTax, kMovements, kServices, kStock, qPrintable(kFirst.toString(Qt::ISODate)),
              qPrintable(kLast.toString(Qt::ISODate)));
  print("tax report", measure(kTaxReport));
  print("cash flow", measure(kCashFlow));
  print("service report", measure(kService));
  print("product stock report", measure(kProductStock));
  // Deletes the window while the application object still exists, as Qt requires of widgets.
  teardown();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
