// The general report's row collection for a quarter holding 100,000 rows of the four kinds (ledger
// lines, money movements, stock movements, sales without a ledger line) in a profile of 1,000,000
// ledger lines over ten years, against the plain indexed SELECTs of those rows sent raw through
// Connector/C in the same run. Then the whole run (lists, table, accounts panel over every line up
// to the period's end, depot panel) to the first paint of its tables, and the accounts panel run
// again for another person, each against the plain SELECTs of the rows it reads.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "modules/reports/general_report_pages.h"
#include "raw_session.h"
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
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const int kEvents = bench_size(1000000, 20000);
// At full size 40,000 ledger lines and 20,000 rows of each of the three other kinds make the
// quarter's 100,000 rows.
const int kEventsInPeriod = bench_size(40000, 800);
const int kPerOtherKind = bench_size(20000, 400);
const int kPersons = bench_size(5000, 100);
constexpr int kStockRows = 600;
const QDate kFirst(2025, 1, 1);
const QDate kLast(2025, 3, 31);

struct Shop : benchshop::WindowShop {
  using WindowShop::WindowShop;
  // Chosen in seed() and needed again by raw_selects, which reads the money movements through
  // their account.
  QString account_id;
};

Shop* shop = nullptr;

// All rows are inserted before the window is opened, so the window starts on the full data. It
// needs the QApplication that main creates first.
void seed() {
  shop = new Shop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000059"));
  core::BaseDBAdapter& db = shop->open_database();
  const QString pid = shop->profile_id;
  shop->account_id = core::new_uuid();
  db.execute_non_query("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'Ana Kasa', 'cash')",
                       {shop->account_id, pid});
  for (const char* depot : {"Merkez", "Vitrin"})
    db.execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)",
                         {core::new_uuid(), pid, QString::fromUtf8(depot)});
  // The period's lines first, then nine years before it.
  benchshop::insert_rows(
      db,
      "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
      "debt_original, credit_original, currency) VALUES ",
      "(%s, %s, %s, %s + INTERVAL %s MINUTE, 'Tahsilat', %s, 0, %s, 'TRY')", kEvents, [&](int i) {
        // Both spreads stay on their own side of the quarter's start. Inside it the last line, i =
        // 39999, falls 119,997 minutes (83 days) after 1 January, short of the 89-day wrap. The
        // older lines cover less than 3600 days from 2015-01-01, which ends in November 2024.
        const bool in_period = i < kEventsInPeriod;
        const QString base = in_period ? QStringLiteral("2025-01-01 08:00:00") : QStringLiteral("2015-01-01 08:00:00");
        const int minutes = in_period ? (i * 3) % (89 * 24 * 60) : (i * 5) % (3600 * 24 * 60);
        // One line in four carries a JSON description and the others plain text, so the report
        // meets both forms.
        const QString description = i % 4 ? QStringLiteral("Elden tahsilat")
                                          : QStringLiteral(R"({"mode": "CashIn", "exchange_items": )"
                                                           R"([{"type": "TRY", "amount": 150, "method": "cash"}]})");
        // The values must follow the order of the placeholders in the row text above. The minutes
        // come after the base date because the server adds them to it. With 5000 names, a million
        // lines give each person 200.
        return core::Params{core::new_uuid(), pid, QStringLiteral("Müşteri %1").arg(i % 5000), base, minutes,
                            description, 100 + i % 50};
      });
  benchshop::insert_rows(
      db,
      "INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, amount, "
      "currency, base_amount, description) VALUES ",
      "(%s, %s, %s, DATE('2025-01-01') + INTERVAL %s DAY, 'Expense', %s, 'TRY', %s, 'Kira')", kPerOtherKind,
      [&](int i) {
        // Day offsets 0 to 89 run from 1 January to 31 March, the quarter's exact 90 days. The
        // amount is in TRY, so the base amount repeats it.
        return core::Params{core::new_uuid(), pid, shop->account_id, i % 90, 100 + i % 7, 100 + i % 7};
      });
  // Movements lie six minutes apart. The last of 20,000 falls 119,994 minutes after the start,
  // also within the quarter.
  benchshop::insert_rows(
      db,
      "INSERT INTO stock_movements (id, profile_id, date, item_type, product_name, operation_type, quantity, source, "
      "destination, description) VALUES ",
      "(%s, %s, TIMESTAMP('2025-01-01 09:00:00') + INTERVAL %s MINUTE, 'Product', 'Bilezik', 'Transfer', 1, "
      "'Merkez', 'Vitrin', '')",
      kPerOtherKind, [&](int i) { return core::Params{core::new_uuid(), pid, (i * 6) % (89 * 24 * 60)}; });
  benchshop::insert_rows(
      db,
      "INSERT INTO sales (id, profile_id, sale_date, customer_full_name, total_amount, currency, "
      "payment_method_summary, products_json) VALUES ",
      "(%s, %s, DATE('2025-01-01') + INTERVAL %s DAY, %s, 2500, 'TRY', 'Nakit', %s)", kPerOtherKind, [&](int i) {
        // The buyers' names differ from those of the ledger, and no ledger line is written for
        // these sales, which makes them the fourth kind of row. Both markers in the JSON take the
        // same number, so sale 17 holds the barcodes Y17 and K17.
        return core::Params{core::new_uuid(), pid, i % 90, QStringLiteral("Alıcı %1").arg(i),
                            QStringLiteral(R"([{"type": "Yüzük", "quantity": 1, "unique_barcode": "Y%1"}, )"
                                           R"({"type": "Küpe", "quantity": 1, "unique_barcode": "K%1"}])")
                                .arg(i)};
      });
  // The names match those on the ledger lines, so a person picked from the list has lines to show.
  benchshop::insert_rows(db, "INSERT INTO persons (id, profile_id, full_name) VALUES ", "(%s, %s, %s)", kPersons,
                         [&](int i) { return core::Params{core::new_uuid(), pid, QStringLiteral("Müşteri %1").arg(i)}; });
  // The depots were given random ids above, so the id has to be read back by name. All stock rows
  // go into this one depot and leave the other empty.
  const QString merkez = db.fetch_one("SELECT id FROM depots WHERE profile_id = %s AND name = 'Merkez'", {pid})
                             ->value(QStringLiteral("id"))
                             .toString();
  benchshop::insert_rows(
      db,
      "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, purchase_price_base, "
      "unique_barcode) VALUES ",
      "(%s, %s, %s, %s, %s, %s, 1500, %s)", kStockRows, [&](int i) {
        // The three stock types take turns, 200 rows of each, with quantities from 1 to 4.
        static const char* types[] = {"Product", "Scrap", "Ziynet"};
        return core::Params{core::new_uuid(), pid, merkez, QString::fromLatin1(types[i % 3]),
                            QStringLiteral("Ürün %1").arg(i), 1 + i % 4, QStringLiteral("S%1").arg(i)};
      });
  shop->open_window();
  ZivazezEdovaRaz& w = *shop->window;
  // The period must match the dates written into raw_selects; otherwise the report and its floor
  // would cover different rows.
  testsupport::part<ReportsWidgets>(w).report_start_date_entry->setDate(kFirst);
  testsupport::part<ReportsWidgets>(w).report_end_date_entry->setDate(kLast);
  // The dashboard alone on screen, at a desktop's size.
  QWidget* dashboard = testsupport::part<ReportsWidgets>(w).general_report_dashboard_widget;
  // Without a parent the dashboard is a top-level window and can be shown while the main window
  // stays out of sight. It has to be visible, because hidden widgets get no paint events and
  // wait_for_paint would wait for them.
  dashboard->setParent(nullptr);
  dashboard->resize(1400, 900);
  dashboard->show();
  // Handles the events from showing the window now, so they do not fall into the first
  // measurement.
  QApplication::processEvents();
}

void teardown() {
  delete shop;
  shop = nullptr;
}

// Fetches the report's four kinds of rows with one SELECT each and returns their total. Columns
// with a time of day are read up to 23:59:59 on the last day, while the date columns compare with
// the bare date.
qsizetype raw_selects(benchshop::RawSession& session) {
  const QByteArray pid = shop->profile_id.toUtf8();
  qsizetype rows = 0;
  rows += session.run("SELECT * FROM customer_history_events WHERE profile_id = '" + pid +
                      "' AND event_date BETWEEN '2025-01-01 00:00:00' AND '2025-03-31 23:59:59'");
  rows += session.run("SELECT * FROM financial_transactions WHERE account_id = '" + shop->account_id.toUtf8() +
                      "' AND profile_id = '" + pid +
                      "' AND is_deleted = 0 AND transaction_date >= '2025-01-01' AND transaction_date <= '2025-03-31'");
  rows += session.run("SELECT * FROM stock_movements WHERE profile_id = '" + pid +
                      "' AND date BETWEEN '2025-01-01 00:00:00' AND '2025-03-31 23:59:59'");
  rows += session.run("SELECT * FROM sales WHERE profile_id = '" + pid +
                      "' AND is_deleted = 0 AND sale_date BETWEEN '2025-01-01' AND '2025-03-31'");
  return rows;
}

void BM_GeneralReportRows(benchmark::State& state) {
  // A connection of its own to the same database, so the floor is measured without the program's
  // database layer.
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  reports::ReportManager& manager = testsupport::part<reports::ReportManager>(*shop->window);
  double floor_ms = 0, run_ms = 0;
  qsizetype raw_rows = 0;
  std::size_t collected = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    // The floor and the program's run take turns within an iteration, so both see the server in
    // much the same state.
    QElapsedTimer clock;
    clock.start();
    raw_rows = raw_selects(session);
    floor_ms += clock.nsecsElapsed() / 1e6;
    clock.restart();
    collected = manager._collect_general_report_rows(QDateTime(kFirst, QTime(0, 0)), QDateTime(kLast, QTime(0, 0)))->size();
    const qint64 ns = clock.nsecsElapsed();
    run_ms += ns / 1e6;
    // With manual timing, the benchmark's own figure is the collection alone; the raw SELECTs
    // appear just in the counters.
    state.SetIterationTime(ns / 1e9);
  }
  // The ratio means something only if both sides handled the same rows, so a difference in the
  // last iteration's counts marks the benchmark as failed.
  if (static_cast<qsizetype>(collected) != raw_rows) state.SkipWithError("row counts differ");
  state.counters["rows"] = static_cast<double>(collected);
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["collect_ms"] = run_ms / n;
  state.counters["collect_to_raw"] = floor_ms > 0 ? run_ms / floor_ms : 0.0;
}

BENCHMARK(BM_GeneralReportRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Until each view has painted once after `clock` started.
void wait_for_paint(const QElapsedTimer& clock, std::initializer_list<QTableView*> views) {
  // The probes are held by pointer because the viewports keep the address of their filter, which
  // must not move when the vector grows.
  std::vector<std::unique_ptr<benchshop::FirstPaintProbe>> probes;
  for (QTableView* view : views) {
    probes.push_back(std::make_unique<benchshop::FirstPaintProbe>(clock));
    // A table view paints its cells on its viewport, so the paint events arrive there and not at
    // the view itself.
    view->viewport()->installEventFilter(probes.back().get());
    // Asks for a paint even if the new data left the view unchanged; without it the loop below
    // could wait for an event that never comes.
    view->viewport()->update();
  }
  const auto all_painted = [&] {
    return std::all_of(probes.begin(), probes.end(), [](const auto& probe) { return probe->painted(); });
  };
  while (!all_painted()) QApplication::processEvents();
  std::size_t i = 0;
  // Both walks go through the views in the same order, so i pairs each one with the probe
  // installed on it.
  for (QTableView* view : views) view->viewport()->removeEventFilter(probes[i++].get());
}

void BM_GeneralReportRunFirstPaint(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  ZivazezEdovaRaz& w = *shop->window;
  const QByteArray pid = shop->profile_id.toUtf8();
  double floor_ms = 0, run_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer clock;
    clock.start();
    raw_selects(session);
    session.run("SELECT name FROM depots WHERE profile_id = '" + pid + "' AND is_deleted = 0");
    session.run("SELECT full_name FROM persons WHERE profile_id = '" + pid + "' AND is_deleted = 0");
    // The accounts panel reads from the beginning of the ledger, hence the earliest date a
    // DATETIME column supports. The quarter's own lines are fetched a second time here, after
    // raw_selects, as the transactions list and the panel each need them.
    session.run("SELECT * FROM customer_history_events WHERE profile_id = '" + pid +
                "' AND event_date BETWEEN '1000-01-01 00:00:00' AND '2025-03-31 23:59:59'");
    session.run("SELECT * FROM stock_items WHERE profile_id = '" + pid + "' AND is_deleted = 0");
    floor_ms += clock.nsecsElapsed() / 1e6;
    clock.restart();
    // The filter lists are refreshed before the report is generated from the filters, and both
    // steps are part of the measured time.
    testsupport::part<reports::ReportManager>(w)._refresh_general_report_filter_sources();
    testsupport::part<reports::ReportManager>(w)._generate_general_report();
    // The clock has been running since before the refresh, so the figure ends when the last of the
    // three tables has painted.
    wait_for_paint(clock, {testsupport::part<ReportsWidgets>(w).general_report_transactions_table,
                           testsupport::part<ReportsWidgets>(w).general_report_accounts_table,
                           testsupport::part<ReportsWidgets>(w).general_report_depot_table});
    const qint64 ns = clock.nsecsElapsed();
    run_ms += ns / 1e6;
    state.SetIterationTime(ns / 1e9);
  }
  state.counters["rows"] = testsupport::part<ReportsWidgets>(w).general_report_transactions_table->model()->rowCount();
  state.counters["ledger_rows"] =
      testsupport::part<ReportsWidgets>(w).general_report_accounts_table->model()->rowCount();
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["first_paint_ms"] = run_ms / n;
  state.counters["first_paint_to_raw"] = floor_ms > 0 ? run_ms / floor_ms : 0.0;
}

void BM_AccountsPanelPersonChange(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  ZivazezEdovaRaz& w = *shop->window;
  QComboBox* persons = testsupport::part<ReportsWidgets>(w).general_report_customer_combo;
  double floor_ms = 0, run_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    // Picks a different person each time and never entry 0: with 5000 persons, 998, then 1995,
    // then 2992. The change matters because selecting the current index again sends no signal, and
    // the panel would not run.
    const int entry = 1 + (n * 997) % kPersons;
    QElapsedTimer clock;
    clock.start();
    // No date limit is needed: the seed puts no ledger line after the end of the period, so these
    // are the person's lines up to that day.
    session.run("SELECT * FROM customer_history_events WHERE profile_id = '" + shop->profile_id.toUtf8() +
                "' AND person_full_name = '" + persons->itemText(entry).toUtf8() + "'");
    floor_ms += clock.nsecsElapsed() / 1e6;
    clock.restart();
    persons->setCurrentIndex(entry);  // runs the panel through the list's own signal
    wait_for_paint(clock, {testsupport::part<ReportsWidgets>(w).general_report_accounts_table});
    const qint64 ns = clock.nsecsElapsed();
    run_ms += ns / 1e6;
    state.SetIterationTime(ns / 1e9);
  }
  state.counters["ledger_rows"] =
      testsupport::part<ReportsWidgets>(w).general_report_accounts_table->model()->rowCount();
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["first_paint_ms"] = run_ms / n;
  state.counters["first_paint_to_raw"] = floor_ms > 0 ? run_ms / floor_ms : 0.0;
}

// One iteration, so raw_floor_ms and first_paint_ms are single readings here and not averages.
BENCHMARK(BM_GeneralReportRunFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccountsPanelPersonChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Comes before the QApplication, since Qt reads its platform settings from the environment when
  // that object is created.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
