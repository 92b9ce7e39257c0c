// Profit and loss and the general report over the last year of a ten-year shop, each run as the
// report list runs it, from the event loop, up to the first paint of its filled tables: the time,
// the longest stall of the GUI thread meanwhile, the process's peak memory and what the run added
// to it, against the run's own statements (taken from the server's query log) replayed raw
// through Connector/C. Sizes come from the environment: RIDODA_BENCH_HISTORY ledger lines and
// RIDODA_BENCH_MOVEMENTS money movements over ten years (full size 1,000,000 each),
// RIDODA_BENCH_CUSTOMERS persons, and a sale for every twentieth ledger line. With
// RIDODA_BENCH_EARLIER set (0 allowed) the year keeps its tenth of the ledger lines and that many
// more lie in the nine years before it, so the same year is measured over longer histories.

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

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QTableView>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

const int kHistory = size_from_env("RIDODA_BENCH_HISTORY", bench_size(1000000, 20000));
const int kMovements = size_from_env("RIDODA_BENCH_MOVEMENTS", bench_size(1000000, 20000));
const int kCustomers = size_from_env("RIDODA_BENCH_CUSTOMERS", bench_size(50000, 500));
const int kSales = std::max(1, kHistory / 20);

// Lines before the year, when RIDODA_BENCH_EARLIER says how many.
std::optional<int> earlier_from_env() {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue("RIDODA_BENCH_EARLIER", &ok);
  return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}
const std::optional<int> kEarlier = earlier_from_env();
const int kYearLines = std::max(1, kHistory / 10);
const int kLedgerLines = kEarlier ? kYearLines + *kEarlier : kHistory;
// Days from 2016-01-01 to the first of the year.
constexpr int kDaysBeforeYear = 3288;
constexpr int kProfitLoss = 1;
constexpr int kGeneral = 3;
const QDate kFirst(2025, 1, 1);
const QDate kLast(2025, 12, 31);

QString id_of(char kind, int n) {
  return QString::number(n).rightJustified(8, QLatin1Char('0')) + QLatin1Char('-') + QLatin1Char(kind) +
         QStringLiteral("000-4000-8000-000000000000");
}

// The day `i` falls on over ten years from 2016 to the end of 2025.
int day_of(int i, int count) { return static_cast<int>(static_cast<qint64>(i) * 3652 / std::max(1, count)); }

// The day of ledger line `i`: over ten years, or with a set history the year's lines first.
int line_day(int i) {
  if (!kEarlier) return day_of(i, kHistory);
  if (i < kYearLines) return kDaysBeforeYear + static_cast<int>(static_cast<qint64>(i) * 365 / kYearLines);
  return static_cast<int>(static_cast<qint64>(i - kYearLines) * kDaysBeforeYear / std::max(1, *kEarlier));
}

// Resident size (VmRSS) in MB.
double resident_mb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

double seeded_mb = 0;
double window_mb = 0;

struct Shop : benchshop::WindowShop {
  using WindowShop::WindowShop;
  QString account_id;
};

Shop* shop = nullptr;

void seed() {
  shop = new Shop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000102"));
  core::BaseDBAdapter& db = shop->open_database();
  const QString pid = shop->profile_id;
  shop->account_id = core::new_uuid();
  db.execute_non_query("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'Ana Kasa', 'cash')",
                       {shop->account_id, pid});
  db.execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'Merkez')", {core::new_uuid(), pid});
  benchshop::insert_rows(db, "INSERT INTO persons (id, profile_id, full_name) VALUES ", "(%s, %s, %s)", kCustomers,
                         [&](int i) { return core::Params{id_of('c', i), pid, QStringLiteral("Müşteri %1").arg(i)}; });
  benchshop::insert_rows(
      db,
      "INSERT INTO sales (id, profile_id, sale_date, customer_full_name, total_amount, currency, "
      "payment_method_summary, products_json) VALUES ",
      "(%s, %s, DATE('2016-01-01') + INTERVAL %s DAY, %s, %s, 'TRY', 'Nakit', %s)", kSales, [&](int i) {
        return core::Params{id_of('s', i), pid, day_of(i, kSales), QStringLiteral("Müşteri %1").arg(i % kCustomers),
                            2500 + i % 700,
                            QStringLiteral(R"([{"type": "Yüzük", "quantity": 1, "purchase_price_base": 1800, )"
                                           R"("unique_barcode": "Y%1"}])")
                                .arg(i)};
      });
  // Every twentieth line is a sale's own line; the others collections and debts.
  benchshop::insert_rows(
      db,
      "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
      "debt_original, credit_original, currency, related_id) VALUES ",
      "(%s, %s, %s, TIMESTAMP('2016-01-01 09:00:00') + INTERVAL %s DAY + INTERVAL %s MINUTE, %s, %s, %s, %s, %s, %s)",
      kLedgerLines, [&](int i) {
        const bool sale = i % 20 == 0 && i / 20 < kSales;
        const QString description = i % 4 ? QStringLiteral("Elden tahsilat")
                                          : QStringLiteral(R"({"mode": "CashIn", "exchange_items": )"
                                                           R"([{"type": "TRY", "amount": 150, "method": "cash"}]})");
        return core::Params{id_of('h', i),
                            pid,
                            QStringLiteral("Müşteri %1").arg(i % kCustomers),
                            line_day(i),
                            i % 600,
                            sale ? QStringLiteral("Product Satis (POS)") : QStringLiteral("Tahsilat"),
                            description,
                            i % 3 ? 0 : 100 + i % 50,
                            i % 3 ? 100 + i % 50 : 0,
                            i % 7 ? QStringLiteral("TRY") : QStringLiteral("USD"),
                            sale ? QVariant(id_of('s', i / 20)) : QVariant()};
      });
  // Incomes point to ledger lines, so profit and loss has links to look up.
  benchshop::insert_rows(
      db,
      "INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, amount, "
      "currency, base_amount, description, related_record_id, created_at) VALUES ",
      "(%s, %s, %s, DATE('2016-01-01') + INTERVAL %s DAY, %s, %s, 'TRY', %s, 'Hareket', %s, "
      "TIMESTAMP('2016-01-01 08:00:00') + INTERVAL %s DAY)",
      kMovements, [&](int i) {
        const bool income = i % 3 != 0;
        const int day = day_of(i, kMovements);
        return core::Params{core::new_uuid(), pid,
                            shop->account_id, day,
                            income ? QStringLiteral("Income") : QStringLiteral("Expense"), 10 + i % 997,
                            10 + i % 997, income && i % 2 ? QVariant(id_of('h', i % kHistory)) : QVariant(),
                            day};
      });
  // The seeding's own statement buffers go back first: the program never built them.
  malloc_trim(0);
  seeded_mb = resident_mb();
  shop->open_window();
  ZivazezEdovaRaz& w = *shop->window;
  testsupport::part<QMainWindow>(w).resize(1400, 900);
  testsupport::part<QMainWindow>(w).show();
  benchshop::show_reports_tab(w);
  window_mb = resident_mb();
}

void teardown() {
  delete shop;
  shop = nullptr;
}

void print(const char* what, int rows, const benchshop::ReportRun& m) {
  std::printf("%-34s %9d rows  %9.1f ms  floor %9.1f ms (%3zu statements)  ratio %5.2f  stall %7.1f ms  "
              "peak %6.0f MB (+%.0f MB)\n",
              what, rows, m.run_ms, m.floor_ms, m.reads.size(), m.ratio(),
              m.stall_ms, m.peak_mb, m.added_mb);
}

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  benchmark::Initialize(&argc, argv);
  seed();
  ZivazezEdovaRaz& w = *shop->window;
  std::printf("ten-year shop: %d ledger lines, %d money movements, %d sales, %d persons; the year %s to %s\n",
              kLedgerLines, kMovements, kSales, kCustomers, qPrintable(kFirst.toString(Qt::ISODate)),
              qPrintable(kLast.toString(Qt::ISODate)));
  // What the process holds before any report: the seeding's own buffers that the allocator kept,
  // then the opened window.
  std::printf("resident after seeding %.0f MB, with the window open %.0f MB\n", seeded_mb, window_mb);
  const benchshop::ReportRun profit_loss =
      benchshop::measure_report(w, shop->database.name, kProfitLoss, kFirst, kLast,
                                {testsupport::part<ReportsWidgets>(w).report_transactions_table});
  print("profit and loss, first paint",
        testsupport::part<ReportsWidgets>(w).report_transactions_table->model()->rowCount(), profit_loss);
  const benchshop::ReportRun general =
      benchshop::measure_report(w, shop->database.name, kGeneral, kFirst, kLast,
                                {testsupport::part<ReportsWidgets>(w).general_report_transactions_table,
                                 testsupport::part<ReportsWidgets>(w).general_report_accounts_table,
                                 testsupport::part<ReportsWidgets>(w).general_report_depot_table});
  print("general report, first paint",
        testsupport::part<ReportsWidgets>(w).general_report_transactions_table->model()->rowCount(), general);
  teardown();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
