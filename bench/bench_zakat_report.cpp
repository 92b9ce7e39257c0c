// The shop zakat report of a shop with 100,000 stock rows of 500 products: one calculate_report
// against the plain indexed SELECT of those stock rows and of the products' definitions, sent raw
// through Connector/C in the same run. The rates come from the cache file, so no network is asked.

#include "bench_database.h"
#include "bench_size.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "modules/zakat/zakat_calculator.h"
#include "ratio_reporter.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The same constant seeds the stock rows and is compared with the report's detail count, so
// changing the size here keeps both in step.
const int kStockRows = bench_size(100000, 2000);
const int kProducts = bench_size(500, 50);

// Made by seed() and deleted by teardown(). Both benchmarks dereference it without a check, so
// they can run only between the two.
benchshop::WindowShop* shop = nullptr;

void write_rates_cache() {
  QDir().mkpath(core::get_app_data_directory());
  QFile file(QDir(core::get_app_data_directory()).filePath(QStringLiteral("rates_cache.json")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.write(R"({"gram-altin": {"Alış": 3000.0, "Satış": 3010.0}, "gumus": {"Alış": 40.0, "Satış": 41.0}})");
}

// The rates file is written first, so it is on disk before the window and its calculator exist.
// The depot id is read after the window opens and then shared by all stock rows.
void seed() {
  write_rates_cache();
  shop = new benchshop::WindowShop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000061"));
  core::BaseDBAdapter& db = shop->open_database();
  shop->open_window();
  const QString depot_id = shop->first_depot().value(QStringLiteral("id")).toString();
  // The purities are spelled in different ways and dealt out by i % 5: product 7 gets index 2,
  // "18K".
  const char* karats[] = {"22", "14 Ayar", "18K", "925", "Hurda"};
  benchshop::insert_rows(db,
                         QStringLiteral("INSERT INTO product_definitions (id, profile_id, stock_type, name, "
                                        "karat_purity, default_weight_gr) VALUES "),
                         QStringLiteral("(%s, %s, 'Product', %s, %s, 0)"), kProducts, [&](int i) {
                           return core::Params{core::new_uuid(), shop->profile_id, QStringLiteral("Ürün %1").arg(i),
                                               QString::fromLatin1(karats[i % 5])};
                         });
  benchshop::insert_rows(db,
                         QStringLiteral("INSERT INTO stock_items (id, profile_id, item_type_name, stock_type, quantity, "
                                        "quantity_gr, purchase_price_base, depot_id, unique_barcode) VALUES "),
                         QStringLiteral("(%s, %s, %s, 'Product', 1, %s, 1000, %s, %s)"), kStockRows, [&](int i) {
                           // The name repeats the definition names, which ties each stock row to a
                           // product. With 500 products, row 503 becomes "Ürün 3", weighs 1 + 6 *
                           // 0.5 = 4 grams and carries barcode "Z503". The values must follow the
                           // order of the %s marks.
                           return core::Params{core::new_uuid(), shop->profile_id,
                                               QStringLiteral("Ürün %1").arg(i % kProducts), 1 + (i % 7) * 0.5,
                                               depot_id, QStringLiteral("Z%1").arg(i)};
                         });
}

// main calls this while the QApplication still lives, because the shop holds a window and Qt
// widgets must not outlive the application object.
void teardown() {
  delete shop;
  shop = nullptr;
}

// The session is opened before the loop, so connecting stays out of the measured time.
void BM_RawStockAndDefinitions(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  const QByteArray profile = shop->profile_id.toUtf8();
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    session.run("SELECT * FROM stock_items WHERE profile_id = '" + profile +
                "' AND is_deleted = 0 AND stock_type = 'Product'");
    session.run("SELECT * FROM product_definitions WHERE profile_id = '" + profile +
                "' AND is_deleted = 0 AND stock_type = 'Product'");
    // The benchmark library takes seconds: 2,500,000 ns is handed over as 0.0025.
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
  }
}

void BM_CalculateReport(benchmark::State& state) {
  zakat::ZakatCalculator& calculator = testsupport::part<zakat::ZakatCalculator>(*shop->window);
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const zakat::ZakatReport report = calculator.calculate_report(QStringLiteral("01.01.2025"));
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    // Checked after the time is taken, so it costs nothing in the result. A report that left rows
    // out would otherwise look faster than it is.
    if (report.details.size() != static_cast<std::size_t>(kStockRows)) state.SkipWithError("rows missing");
  }
}

// UseManualTime makes the reported figure the one given to SetIterationTime, and Iterations(1)
// fixes a single pass.
BENCHMARK(BM_RawStockAndDefinitions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CalculateReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The environment is set before the QApplication is built, as Qt reads its platform settings
// there, and seeding needs the application because it opens a window.
int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  benchmark::Initialize(&argc, argv);
  seed();
  benchshop::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratio is asked for by the benchmark functions' names, so renaming one means changing its
  // string here too.
  std::printf("calculate_report / raw SELECT of the stock rows and definitions: %.2f\n",
              reporter.ratio("BM_CalculateReport", "BM_RawStockAndDefinitions"));
  teardown();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
