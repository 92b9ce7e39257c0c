// The repair list in a shop with 100,000 repair records: one full refill of the table
// (update_repair_list_display), as a ratio to the plain indexed SELECT of the same rows sent raw
// through Connector/C in the same run.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "modules/services/repair_manager.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/repairs/repairs_screen.h"
#include "ui/repairs/repairs_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Fills repair_records with kRepairs rows and shows them in a table widget attached to a bench
// window. Each iteration times three things over the same rows: a raw SELECT, the manager's own
// read, and the full refill of the table, which alone is the benchmark's reported time. The global
// shop carries the state: seed builds it, the benchmark uses it and teardown frees it, with
// run_benchmarks being given both functions.
const int kRepairs = bench_size(100000, 2000);

// The filter and the table are owned here, while the window's RepairsWidgets part only points at
// them.
struct Shop {
  benchshop::BenchDatabase database;
  testsupport::OwnedWindow window;
  std::unique_ptr<QComboBox> filter;
  std::unique_ptr<QTableWidget> table;
  QString profile_id = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000054");
};

Shop* shop = nullptr;

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->database.open(shop->profile_id);
  shop->window = benchshop::open_bench_window();

  const char* statuses[] = {"Received", "In Repair", "Ready", "Delivered"};
  // The inner loop always adds 1,000 rows, so kRepairs must be a multiple of 1,000. A value of
  // 2,500 would insert 3,000 rows and fail the count in raw_floor_ms.
  for (int first = 0; first < kRepairs; first += 1000) {
    QStringList values;
    core::Params params;
    for (int i = first; i < first + 1000; ++i) {
      values << QStringLiteral("(%s, %s, %s, %s, %s, DATE('2018-01-01') + INTERVAL %s DAY, %s, %s, %s, "
                               "TIMESTAMP('2018-01-01') + INTERVAL %s MINUTE)");
      // The ten values must follow the order of the ten placeholders above. Row 2600 gets day
      // offset 100, a fee of 656 (2600 % 997 is 606), the status "Received" and a created_at 2,600
      // minutes after the start.
      params << core::new_uuid() << shop->profile_id << QStringLiteral("Müşteri %1").arg(i % 5000)
             << QStringLiteral("Altın yüzük %1").arg(i) << QStringLiteral("Taş düşmüş, klips gevşek") << (i % 2500)
             << 50.0 + (i % 997) << QStringLiteral("TRY") << QString::fromLatin1(statuses[i % 4]) << i;
    }
    db.execute_non_query(QStringLiteral("INSERT INTO repair_records (id, profile_id, customer_full_name, "
                                        "product_description, complaint_request, receipt_date, estimated_fee, "
                                        "fee_currency, status, created_at) VALUES ") +
                             values.join(QStringLiteral(", ")),
                         params);
  }
  shop->filter = std::make_unique<QComboBox>();
  // The first item added to an empty combo box becomes the current one, so the refill runs with
  // this choice and is expected to list all rows.
  shop->filter->addItem(QStringLiteral("Tümünü Göster"));
  shop->table = std::make_unique<QTableWidget>(0, 6);
  shop->table->resize(1024, 600);
  shop->table->show();
  testsupport::part<RepairsWidgets>(*shop->window).repair_filter_combo = shop->filter.get();
  testsupport::part<RepairsWidgets>(*shop->window).repair_table = shop->table.get();
  // Handles the events from showing the table now, so that the first iteration does not pay for
  // them.
  QApplication::processEvents();
}

void teardown() {
  if (!shop) return;
  // The window goes first because it still points at the table and the filter; the database closes
  // once nothing on screen uses it.
  shop->window.reset();
  shop->table.reset();
  shop->filter.reset();
  shop->database.close();
  delete shop;
  shop = nullptr;
}

// The profile's live repair rows through a plain session: what any list of them costs at least.
double raw_floor_ms(benchshop::RawSession& session) {
  QElapsedTimer raw;
  raw.start();
  const std::vector<QByteArray> ids = session.column("SELECT * FROM repair_records WHERE profile_id = '" +
                                                     shop->profile_id.toUtf8() + "' AND is_deleted = 0");
  const double ms = raw.nsecsElapsed() / 1e6;
  // Too few rows would make the floor look cheap and raise the ratios, so a wrong count stops the
  // run.
  if (static_cast<int>(ids.size()) != kRepairs) throw std::runtime_error("seed incomplete");
  return ms;
}

void BM_RepairListDisplay(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  double floor_ms = 0, list_ms = 0, read_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    floor_ms += raw_floor_ms(session);
    // The store's read alone: the part of the refill that is not the table.
    QElapsedTimer read;
    read.start();
    // The returned list is a temporary, so releasing it counts as part of the read.
    benchmark::DoNotOptimize(testsupport::part<AppServices>(*shop->window).repair_manager->get_all());
    read_ms += read.nsecsElapsed() / 1e6;
    QElapsedTimer clock;
    clock.start();
    testsupport::part<RepairsScreen>(*shop->window).update_repair_list_display();
    // Inside the clock, so that layout and painting queued by the refill are included.
    QApplication::processEvents();
    const qint64 elapsed = clock.nsecsElapsed();
    if (shop->table->rowCount() != kRepairs) state.SkipWithError("rows missing");
    list_ms += elapsed / 1e6;
    // The library expects seconds while the counters hold milliseconds: 1,500,000,000 ns is passed
    // as 1.5 and added to list_ms as 1500.
    state.SetIterationTime(elapsed / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["list_ms"] = list_ms / n;
  state.counters["read_to_raw"] = floor_ms > 0 ? read_ms / floor_ms : 0.0;
  // Dividing the sums equals dividing the averages, as n cancels out: 600 ms of floor and 1,500 ms
  // of refills give 2.5.
  state.counters["list_to_raw"] = floor_ms > 0 ? list_ms / floor_ms : 0.0;
}

BENCHMARK(BM_RepairListDisplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Has to precede QApplication, which reads its platform settings from the environment when it is
  // constructed.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
