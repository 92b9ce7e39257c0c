// A service type's job page in a shop with 100,000 jobs (20,000 of the shown type): reloading the
// list and selecting one row, each as a ratio to the plain indexed SELECT of the type's jobs sent
// raw through Connector/C in the same run.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "modules/services/service_manager.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/services/service_tab_widget.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the reload of a service type's job list and the selection of one row in it, each beside a
// raw SELECT of that type's jobs. seed() opens the window, builds a job store on the window's data
// manager, inserts the jobs and creates the page last, on the first of the types. Both benchmarks
// work on that one page and take their floor from raw_floor_ms. teardown() releases the parts in
// the opposite order, since the page refers to the store and the window. The size must be a
// multiple of 1,000, because jobs are inserted in full batches.
const int kJobs = bench_size(100000, 2000);
constexpr int kTypes = 5;

// Members are declared in the order they depend on each other: the window works on the database,
// the store on the window's data manager, the page on both window and store.
struct Shop {
  benchshop::BenchDatabase database;
  testsupport::OwnedWindow window;
  std::unique_ptr<services::ServiceManager> store;
  std::unique_ptr<ServiceTabWidget> page;
  // In creation order, so job i belongs to entry i % kTypes and the front entry is the type the
  // page shows.
  QStringList type_ids;
  QString profile_id = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000052");
};

Shop* shop = nullptr;

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->database.open(shop->profile_id);

  shop->window = benchshop::open_bench_window();
  shop->store = std::make_unique<services::ServiceManager>(*testsupport::part<AppServices>(*shop->window).data_manager);

  std::vector<core::db::ServiceDefinition> types;
  for (int t = 0; t < kTypes; ++t) {
    // The jobs below carry values for "Renk" and "Teslim Tarihi" but none for "Tarih", so the page
    // also meets a column without a value.
    core::db::ServiceDefinition type{.name = QStringLiteral("Hizmet %1").arg(t),
                                     .custom_columns = {"Renk", "Tarih", "Teslim Tarihi"}};
    shop->store->add_definition(type);
    shop->type_ids << type.id;
    types.push_back(type);
  }
  const char* stages[] = {"Alindi", "Islemde", "Hazir", "Teslim Edildi"};
  // Each pass sends one INSERT with 1,000 rows of ten values, far fewer round trips than row by
  // row. The inner loop does not stop at kJobs: a size of 2,500 would insert 3,000 jobs.
  for (int first = 0; first < kJobs; first += 1000) {
    QStringList values;
    core::Params params;
    for (int i = first; i < first + 1000; ++i) {
      values << QStringLiteral("(%s, %s, %s, %s, %s, %s, %s, %s, DATE('2020-01-01') + INTERVAL %s DAY, %s)");
      // The values must follow the order of the column list. Job 7 goes to type 2 in stage "Teslim
      // Edildi" with a fee of 107, starting on 2020-01-08. Five types and four stages share no
      // factor, so each type has jobs in all stages.
      params << core::new_uuid() << shop->profile_id << shop->type_ids[i % kTypes]
             << QStringLiteral("Müşteri %1").arg(i % 700) << QStringLiteral("Yüzük lehim %1").arg(i)
             << QString::fromLatin1(stages[i % 4]) << 100.0 + (i % 997) << QStringLiteral("TRY") << (i % 2000)
             << QStringLiteral(R"({"Renk": "Sarı", "Teslim Tarihi": "12.03.2024"})");
    }
    db.execute_non_query(QStringLiteral("INSERT INTO service_jobs (id, profile_id, service_def_id, customer_name, "
                                        "description, status, fee, currency, start_date, dynamic_data_json) VALUES ") +
                             values.join(QStringLiteral(", ")),
                         params);
  }
  // Created after the jobs are in, on the same type that raw_floor_ms queries.
  shop->page = std::make_unique<ServiceTabWidget>(testsupport::part<AppServices>(*shop->window),
                                                  testsupport::part<WindowRequests>(*shop->window), types.front(),
                                                  *shop->store);
  shop->page->resize(1024, 768);
  shop->page->show();
  QApplication::processEvents();
}

void teardown() {
  // The shop is dereferenced below, so a run that never made one has to leave here.
  if (!shop) return;
  // The page holds references into the store and the window, and the store uses the window's data
  // manager; each user goes before what it uses, and the database closes last.
  shop->page.reset();
  shop->store.reset();
  shop->window.reset();
  shop->database.close();
  delete shop;
  shop = nullptr;
}

// The type's jobs through a plain session: what any list of them costs at least.
double raw_floor_ms(benchshop::RawSession& session) {
  QElapsedTimer raw;
  raw.start();
  // Selects all columns, so the server has to send complete rows although just one column is kept
  // for counting.
  const std::vector<QByteArray> ids = session.column("SELECT * FROM service_jobs WHERE profile_id = '" +
                                                     shop->profile_id.toUtf8() + "' AND service_def_id = '" +
                                                     shop->type_ids.front().toUtf8() + "'");
  const double ms = raw.nsecsElapsed() / 1e6;
  // At full size 100,000 / 5 = 20,000 jobs are expected. The check follows the clock reading, and
  // a mismatch throws rather than giving a ratio over the wrong amount of data.
  if (static_cast<int>(ids.size()) != kJobs / kTypes) throw std::runtime_error("seed incomplete");
  return ms;
}

void BM_ServiceJobListLoad(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  double floor_ms = 0, load_ms = 0, read_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    floor_ms += raw_floor_ms(session);
    // The store's read alone: the part of the load that is not the table.
    QElapsedTimer read;
    read.start();
    // Keeps the compiler from dropping a read whose result is not used.
    benchmark::DoNotOptimize(shop->store->get_jobs_by_def_id(shop->type_ids.front()));
    read_ms += read.nsecsElapsed() / 1e6;
    QElapsedTimer clock;
    clock.start();
    // Reads the jobs again itself, so load_ms includes a read like the one just timed; load_to_raw
    // less read_to_raw is roughly the share of the table. No events are processed here, so later
    // repainting is not counted.
    shop->page->_load_data();
    const qint64 elapsed = clock.nsecsElapsed();
    if (shop->page->table->rowCount() != kJobs / kTypes) state.SkipWithError("rows missing");
    load_ms += elapsed / 1e6;
    state.SetIterationTime(elapsed / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["load_ms"] = load_ms / n;
  state.counters["read_to_raw"] = floor_ms > 0 ? read_ms / floor_ms : 0.0;
  state.counters["load_to_raw"] = floor_ms > 0 ? load_ms / floor_ms : 0.0;
}

void BM_ServiceJobRowSelection(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  double floor_ms = 0, select_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    floor_ms += raw_floor_ms(session);
    // Done outside the clock. Without it, selecting a row that is already selected would change
    // nothing and nothing would be loaded.
    shop->page->table->clearSelection();
    // Spreads the selections over the list: of 20,000 rows the first is 4099, the second 8198, and
    // the fifth wraps to 20495 - 20000 = 495. The ten iterations hit ten different rows.
    const int row = (n * 4099) % (kJobs / kTypes);
    QElapsedTimer clock;
    clock.start();
    shop->page->table->selectRow(row);
    const qint64 elapsed = clock.nsecsElapsed();
    // Column 0 carries the job id as user data. Comparing it right after selectRow shows that the
    // page has taken up the selected job within the measured call, without events being processed.
    if (shop->page->current_job_id != shop->page->table->item(row, 0)->data(Qt::UserRole).toString())
      state.SkipWithError("selection not loaded");
    select_ms += elapsed / 1e6;
    state.SetIterationTime(elapsed / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["select_ms"] = select_ms / n;
  // The floor here is still the SELECT of the whole type, so this sets one selection against the
  // cost of reading the full list.
  state.counters["select_to_raw"] = floor_ms > 0 ? select_ms / floor_ms : 0.0;
}

BENCHMARK(BM_ServiceJobListLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Ten iterations, as one selection is much less work than a full reload.
BENCHMARK(BM_ServiceJobRowSelection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which reads Qt's environment variables when it is constructed.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
