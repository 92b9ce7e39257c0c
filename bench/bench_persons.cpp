// The person list of the customer management page as the window runs it, at RIDODA_BENCH_PERSONS
// persons (full size 50,000, each with a phone and a two-line address): the window opened with its
// runtime services on, then from its event loop the page opened from the dashboard until the rows
// are in and painted (RIDODA_BENCH_RUNS times, 3), the list refreshed while shown, a name typed
// into the search key by key and cleared, the list scrolled to its end and a row clicked. Each
// step's longest stall of the window's thread, against the floor of the plain SELECT of the
// list's columns through Connector/C in the same run, and the time until the rows are in against
// the same floor. Then, at 100,000 persons, the refill of the person pickers and renaming a person
// whose name stands on 1,000 ledger rows among 100,000 rows of other persons, against the plain
// SELECT of the live names and the rename's UPDATEs sent as they are.
// RIDODA_BENCH_SAMPLE_STALLS=<ms> prints where the stalls were spent.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "event_loop_run.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/person_rename.h"
#include "raw_session.h"
#include "stall_sampler.h"
#include "ten_year_shop.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/money/money_widgets.h"
#include "ui/profiles/transfer_widgets.h"
#include "ui/repairs/repairs_widgets.h"
#include "ui/reports/reports_widgets.h"
#include "ui/window/shell_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// The list is measured at the first size, the pickers and the rename at the second.
const int kListPersons = size_from_env("RIDODA_BENCH_PERSONS", bench_size(50000, 2000));
const int kPersons = std::max(kListPersons, bench_size(100000, 2000));
const int kRuns = size_from_env("RIDODA_BENCH_RUNS", 3);
// How long the loop keeps turning after the rows are in, for the paints they ask for.
constexpr qint64 kPaintsNs = 200'000'000;
const int kOwnRowsPerTable = bench_size(200, 20);     // x 5 name tables = 1,000 rows of the renamed person
const int kOtherRowsPerTable = bench_size(20000, 400);  // x 5 = 100,000 rows of other persons

const char* const kNameTables[][2] = {{"debt_records", "person_full_name"},
                                      {"sales", "customer_full_name"},
                                      {"repair_records", "customer_full_name"},
                                      {"customer_history_events", "person_full_name"},
                                      {"scheduled_transactions", "person_full_name"}};

struct Shop {
  benchshop::BenchDatabase database;
  testsupport::OwnedWindow window;
  QString profile_id = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000003");
  QString person_id = core::new_uuid();
  std::vector<std::unique_ptr<QComboBox>> pickers;
};

Shop* shop = nullptr;

QString load_average() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

double ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

struct Line {
  QString what;
  double ms;
  QString goal;
};

void turn_loop_for(int milliseconds) {
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < milliseconds) QApplication::processEvents();
}

// The person list's steps, each run from the event loop of a window opened as the program opens it.
void measure_list() {
  std::vector<Line> lines;
  benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
  raw.run("ANALYZE TABLE persons");
  const QByteArray floor_sql =
      "SELECT id, full_name, phone_number, SUBSTRING_INDEX(address, CHAR(10), 1) FROM persons WHERE profile_id = '" +
      shop->profile_id.toUtf8() + "' AND is_deleted = 0";
  double floor_ms = 1e300;
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer clock;
    clock.start();
    if (raw.run(floor_sql) != kListPersons) throw std::runtime_error("the raw read missed persons");
    floor_ms = std::min(floor_ms, clock.nsecsElapsed() / 1e6);
  }
  const QString load_before = load_average();

  set_window_runtime_services_enabled(true);
  std::optional<benchshop::StallWatch> watch(std::in_place);
  testsupport::OwnedWindow window = benchshop::open_window(QStringLiteral("Kuyumcu"), *watch);
  ZivazezEdovaRaz& w = *window;
  testsupport::part<QMainWindow>(w).resize(1024, 768);
  ShellWidgets& shell = testsupport::part<ShellWidgets>(w);
  CustomersWidgets& widgets = testsupport::part<CustomersWidgets>(w);
  crm::CRMManager& controller = testsupport::part<crm::CRMManager>(w);
  QTableView* table = widgets.person_table;
  if (!table) throw std::runtime_error("no person table");
  // The window's start-up work (the cloud probe, the first backup) is done when a shop opens the page.
  turn_loop_for(5000);
  // The management page is the customers category's page in front; the dashboard is shown.
  auto* customers = qobject_cast<QTabWidget*>(shell.contacts_tab_widget.data());
  for (int i = 0; customers && i < customers->count(); ++i)
    if (customers->widget(i)->isAncestorOf(table)) customers->setCurrentIndex(i);

  bool arrived = false;
  QObject::connect(&controller, &crm::CRMManager::person_list_refilled, &controller, [&arrived] { arrived = true; });
  // From the step until the rows are in and painted; `in_ns` when they came in.
  const auto until_rows_in = [&](const std::function<void()>& step, qint64& in_ns) {
    arrived = false;
    in_ns = -1;
    const benchshop::LoopRun run = benchshop::run_from_event_loop(step, [&](qint64 now, qint64) {
      if (in_ns < 0 && arrived) in_ns = now;
      return in_ns >= 0 && now >= in_ns + kPaintsNs;
    });
    if (table->model()->rowCount() != kListPersons) throw std::runtime_error("the list does not show every person");
    return run;
  };
  const auto after_paints = [](qint64 now, qint64 step_end) { return now >= step_end + kPaintsNs; };

  std::vector<double> open_stalls, open_in;
  for (int run = 0; run < kRuns; ++run) {
    shell.tabs->setCurrentIndex(0);
    benchshop::settle();
    qint64 in_ns = -1;
    const benchshop::LoopRun opened =
        until_rows_in([&] { shell.tabs->setCurrentWidget(shell.contacts_tab_widget); }, in_ns);
    open_stalls.push_back(ms(opened.longest_stall_ns));
    open_in.push_back(ms(in_ns));
    benchshop::StallSampler::instance().report("page opened");
  }
  std::sort(open_in.begin(), open_in.end());
  const double open_worst = *std::max_element(open_stalls.begin(), open_stalls.end());
  QStringList each;
  for (const double stall : open_stalls) each << QString::number(stall, 'f', 1);
  lines.push_back({QStringLiteral("page opened from the dashboard: longest stall, worst of %1 (%2)")
                       .arg(kRuns)
                       .arg(each.join(QStringLiteral(", "))),
                   open_worst, QStringLiteral("<= 100")});
  lines.push_back({QStringLiteral("page opened: until the rows are in, median"), open_in[open_in.size() / 2], ""});

  qint64 in_ns = -1;
  const benchshop::LoopRun refreshed = until_rows_in([&] { controller.update_person_list_display(); }, in_ns);
  lines.push_back({QStringLiteral("list refreshed while shown: longest stall"), ms(refreshed.longest_stall_ns),
                   QStringLiteral("<= 100")});
  lines.push_back({QStringLiteral("list refreshed: the call on the window's thread"), ms(refreshed.step_ns), ""});
  lines.push_back({QStringLiteral("list refreshed: until the rows are in"), ms(in_ns), ""});
  benchshop::StallSampler::instance().report("list refreshed");

  // The last person's name typed into the search key by key, then taken back key by key.
  QLineEdit* search = widgets.contact_search_entry;
  const QString typed = QStringLiteral("Müşteri %1").arg(kListPersons - 1);
  qint64 typing = 0, first_key = 0, erasing = 0;
  for (const QChar key : typed) {
    const benchshop::LoopRun run = benchshop::run_from_event_loop([&] { search->insert(QString(key)); }, after_paints);
    if (first_key == 0) first_key = run.longest_stall_ns;
    typing = std::max(typing, run.longest_stall_ns);
  }
  if (table->model()->rowCount() != 1) throw std::runtime_error("the search does not find the typed name alone");
  benchshop::StallSampler::instance().report("search typed");
  while (!search->text().isEmpty()) {
    const benchshop::LoopRun run = benchshop::run_from_event_loop([&] { search->backspace(); }, after_paints);
    erasing = std::max(erasing, run.longest_stall_ns);
  }
  if (table->model()->rowCount() != kListPersons) throw std::runtime_error("the emptied search does not show every row");
  benchshop::StallSampler::instance().report("search erased");
  lines.push_back({QStringLiteral("search typed key by key: longest stall of a key (first key %1)")
                       .arg(QString::number(ms(first_key), 'f', 1)),
                   ms(typing), QStringLiteral("<= 100")});
  lines.push_back({QStringLiteral("search erased key by key: longest stall of a key"), ms(erasing), QStringLiteral("<= 100")});

  const benchshop::LoopRun scrolled = benchshop::run_from_event_loop([&] { table->scrollToBottom(); }, after_paints);
  if (table->verticalScrollBar()->value() != table->verticalScrollBar()->maximum())
    throw std::runtime_error("the list did not scroll to its end");
  lines.push_back({QStringLiteral("list scrolled to its end: longest stall"), ms(scrolled.longest_stall_ns),
                   QStringLiteral("<= 100")});
  const QModelIndex last = table->model()->index(kListPersons - 1, 1);
  const benchshop::LoopRun clicked = benchshop::run_from_event_loop(
      [&] { QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(last).center()); }, after_paints);
  if (widgets.contact_full_name_entry->text() != last.siblingAtColumn(0).data().toString())
    throw std::runtime_error("the clicked row did not load the form");
  lines.push_back({QStringLiteral("last row clicked, the form loaded: longest stall"), ms(clicked.longest_stall_ns),
                   QStringLiteral("<= 100")});
  benchshop::StallSampler::instance().report("scrolled and clicked");
  watch.reset();
  window.reset();
  set_window_runtime_services_enabled(false);

  lines.push_back({QStringLiteral("raw floor: the list's SELECT through Connector/C, best of 3"), floor_ms, ""});
  std::printf("\n%-84s %10s %8s\n", "person list, as the window runs it", "ms", "goal");
  for (const Line& line : lines)
    std::printf("%-84s %10.1f %8s\n", line.what.toUtf8().constData(), line.ms, line.goal.toUtf8().constData());
  std::printf("%-84s %10.2f\n", "ratio: longest stall of opening the page to the raw floor", open_worst / floor_ms);
  std::printf("%-84s %10.2f\n", "ratio: rows in after opening the page (median) to the raw floor",
              open_in[open_in.size() / 2] / floor_ms);
  std::printf("(%d persons; load average before %s, after %s)\n\n", kListPersons, load_before.toUtf8().constData(),
              load_average().toUtf8().constData());
  std::fflush(stdout);
}

void insert_persons(core::BaseDBAdapter& db, int first, int count) {
  benchshop::insert_rows(db, QStringLiteral("INSERT INTO persons (id, profile_id, full_name, phone_number, address) VALUES "),
                         QStringLiteral("(%s, %s, %s, %s, %s)"), count, [&](int n) {
                           const int i = first + n;
                           return core::Params{core::new_uuid(), shop->profile_id,
                                               QStringLiteral("Müşteri %1 Öztürk").arg(i), QStringLiteral("0532 %1").arg(i),
                                               QStringLiteral("Çarşı %1\nKat 2").arg(i)};
                         });
}

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->database.open(shop->profile_id);
  insert_persons(db, 0, kListPersons);
  measure_list();

  insert_persons(db, kListPersons, kPersons - kListPersons);
  const QString profile = shop->profile_id;
  db.execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, 'Ali Veli')"),
                       {shop->person_id, profile});
  for (const auto& [table, column] : kNameTables) {
    const QString head = QStringLiteral("INSERT INTO `%1` (id, profile_id, `%2`) VALUES ")
                             .arg(QString::fromLatin1(table), QString::fromLatin1(column));
    benchshop::insert_rows(db, head, QStringLiteral("(%s, %s, %s)"), kOwnRowsPerTable + kOtherRowsPerTable, [&](int i) {
      return core::Params{core::new_uuid(), profile,
                          i < kOwnRowsPerTable ? QStringLiteral("Ali Veli") : QStringLiteral("Müşteri %1 Öztürk").arg(i)};
    });
  }
  shop->window = benchshop::open_bench_window();

  // The pickers a fully built window has: the eight named ones and six counter pages.
  ZivazezEdovaRaz& w = *shop->window;
  for (QPointer<QComboBox>* member :
       {&testsupport::part<CustomersWidgets>(w).acc_search_combo,
        &testsupport::part<RepairsWidgets>(w).repair_customer_combo,
        &testsupport::part<ReportsWidgets>(w).report_customer_combo,
        &testsupport::part<MoneyWidgets>(w).st_person_combo, &testsupport::part<RepairsWidgets>(w).repair_filter_combo,
        &testsupport::part<TransferWidgets>(w).transfer_customer_select_combo}) {
    shop->pickers.push_back(std::make_unique<QComboBox>());
    shop->pickers.back()->setEditable(true);
    *member = shop->pickers.back().get();
  }
  for (const char* type : {"Product", "Scrap", "Ziynet"}) {
    for (const char* page : {"Sale", "Purchase"}) {
      shop->pickers.push_back(std::make_unique<QComboBox>());
      shop->pickers.back()->setEditable(true);
      testsupport::stock_widgets(w)[QString::fromLatin1(type)].insert(
          QString::fromLatin1(page),
          QVariantMap{{"person_combo", AppServices::registry_value(shop->pickers.back().get())}});
    }
  }
}

void teardown() {
  if (!shop) return;
  shop->pickers.clear();
  shop->window.reset();
  shop->database.close();
  delete shop;
  shop = nullptr;
}

double names_floor_ms(benchshop::RawSession& session) {
  QElapsedTimer raw;
  raw.start();
  const auto names = session.column("SELECT full_name FROM persons WHERE profile_id = '" +
                                    shop->profile_id.toUtf8() + "' AND is_deleted = 0");
  benchmark::DoNotOptimize(names);
  return raw.nsecsElapsed() / 1e6;
}

void BM_PersonPickerRefill(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  double floor_ms = 0, refill_ms = 0, read_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    floor_ms += names_floor_ms(session);
    QElapsedTimer clock;
    clock.start();
    benchmark::DoNotOptimize(testsupport::part<AppServices>(*shop->window).person_manager->get_person_names());
    read_ms += clock.nsecsElapsed() / 1e6;
    clock.restart();
    testsupport::part<crm::CRMManager>(*shop->window).update_person_comboboxes(true);
    const qint64 took = clock.nsecsElapsed();
    refill_ms += took / 1e6;
    state.SetIterationTime(took / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["refill_ms"] = refill_ms / n;
  state.counters["names_read_ms"] = read_ms / n;
  state.counters["refill_to_raw"] = floor_ms > 0 ? refill_ms / floor_ms : 0.0;
}

void BM_PersonRename(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  crm::PersonManager& persons = *testsupport::part<AppServices>(*shop->window).person_manager;
  const QStringList names{QStringLiteral("Ali Veli"), QStringLiteral("Ayşe Kaya")};
  double floor_ms = 0, rename_ms = 0;
  int n = 0;
  for (auto _ : state) {
    // Raw: the same UPDATEs forth and back, so the names stand as before.
    QElapsedTimer raw;
    raw.start();
    for (int step = 0; step < 2; ++step) {
      const QByteArray from = names[step].toUtf8(), to = names[1 - step].toUtf8();
      const QByteArray profile = shop->profile_id.toUtf8();
      session.run("START TRANSACTION");
      session.run("UPDATE persons SET full_name = '" + to + "' WHERE id = '" + shop->person_id.toUtf8() + "'");
      for (const auto& [table, column] : kNameTables)
        session.run(QByteArray("UPDATE `") + table + "` SET `" + column + "` = '" + to + "' WHERE `" + column +
                    "` = '" + from + "' AND profile_id = '" + profile + "'");
      session.run("UPDATE financial_transactions SET related_person_id = '" + shop->person_id.toUtf8() +
                  "' WHERE related_person_id = '" + shop->person_id.toUtf8() + "' AND profile_id = '" + profile + "'");
      session.run("COMMIT");
    }
    floor_ms += raw.nsecsElapsed() / 2e6;

    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step < 2; ++step) {
      const core::db::ColumnMap data{{QStringLiteral("full_name"), names[1 - step]},
                                     {QStringLiteral("phone_number"), QString()},
                                     {QStringLiteral("address"), QString()},
                                     {QStringLiteral("notes"), QString()}};
      if (!crm::update_person_with_rename(persons, shop->person_id, data, names[step]))
        state.SkipWithError("person row not written");
    }
    const qint64 took = clock.nsecsElapsed();
    rename_ms += took / 2e6;
    state.SetIterationTime(took / 2e9);
    ++n;
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["rename_ms"] = rename_ms / n;
  state.counters["rename_to_raw"] = floor_ms > 0 ? rename_ms / floor_ms : 0.0;
}

BENCHMARK(BM_PersonPickerRefill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PersonRename)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
