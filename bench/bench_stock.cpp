// The stock ledger on a shop with 100,000 stock rows: FIFO removal and the paged stock list, each
// against the same work sent raw through Connector/C in the same run: for a removal the locked
// read of the item's rows, the update of the oldest and the commit; for a page its count and rows.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "modules/stock/stock_manager.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Fills ten depots with items at ten price levels each, then times the stock manager's removal and
// paging calls beside hand-written SQL for the same item or page. Within an iteration the raw
// statements run first on their own session and the program's call follows; only the latter is the
// reported time. Both benchmarks work on the one shop that seed builds, and the changes a removal
// makes stay in it for later iterations.
constexpr int kDepots = 10;
const int kItems = bench_size(1000, 20);
constexpr int kPriceLevels = 10;  // rows per item and depot: 10 x 1000 x 10 = 100,000

// The stock manager is built on the data manager, and that on the open database, so they must be
// released in the opposite order, as teardown does.
struct Shop {
  benchshop::BenchDatabase database;
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<stock::StockManager> stock;
  QStringList depot_ids;
  QString profile_id = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000001");
};

Shop* shop = nullptr;

// The number is padded to four digits: item_name(7) is "Ürün 0007".
QString item_name(int i) { return QStringLiteral("Ürün %1").arg(i, 4, 10, QLatin1Char('0')); }
QString depot_name(int d) { return d == 0 ? QStringLiteral("Merkez") : QStringLiteral("Depo %1").arg(d); }

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->database.open(shop->profile_id);
  shop->dm = std::make_unique<core::db::DataManager>(db, QStringLiteral("Kuyumcu"));
  shop->stock = std::make_unique<stock::StockManager>(*shop->dm);
  // Starts at 1: depot 0 is not added here, yet its id is looked up and dereferenced just below,
  // so it must exist by then.
  for (int d = 1; d < kDepots; ++d)
    shop->stock->depot_manager.add_item(core::db::Depot{.name = depot_name(d)});
  for (int d = 0; d < kDepots; ++d) shop->depot_ids << *shop->stock->depot_manager.get_id_by_name(depot_name(d));

  // Rows go in a thousand at a time; each item's price levels are a day apart in age.
  for (int d = 0; d < kDepots; ++d) {
    for (int first = 0; first < kItems; first += 100) {
      QStringList values;
      core::Params params;
      for (int i = first; i < first + 100; ++i) {
        for (int p = 0; p < kPriceLevels; ++p) {
          values << QStringLiteral("(%s, %s, %s, 'Product', %s, 1000000, %s, '', NOW() - INTERVAL %s DAY)");
          // Level 0 costs 100 and is ten days old, level 9 costs 109 and is one day old, so the
          // cheapest row is also the first that FIFO reaches. The huge quantity keeps half-unit
          // removals from using that row up.
          params << core::new_uuid() << shop->profile_id << shop->depot_ids[d] << item_name(i) << 100.0 + p
                 << kPriceLevels - p;
        }
      }
      db.execute_non_query(QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, "
                                          "item_type_name, quantity, purchase_price_base, unique_barcode, "
                                          "created_at) VALUES ") +
                               values.join(QStringLiteral(", ")),
                           params);
    }
  }
}

void teardown() {
  // Returns at once when there is no shop, so a second call does nothing.
  if (!shop) return;
  shop->stock.reset();
  shop->dm.reset();
  shop->database.close();
  delete shop;
  shop = nullptr;
}

using Clock = std::chrono::steady_clock;
// A steady clock does not jump when the system time is set, so a difference cannot turn negative.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each removal takes half a unit from the oldest of the item's ten rows in one depot.
void BM_FifoRemoval(benchmark::State& state) {
  benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
  const QByteArray profile = "'" + shop->profile_id.toUtf8() + "'";
  double ledger = 0.0;
  double floor = 0.0;
  int n = 0;
  for (auto _ : state) {
    const int d = n % kDepots;
    // 7 shares no factor with the item count, so each item comes up before one repeats. At n = 13
    // this is depot 3 and item 91.
    const QString item = item_name((n * 7) % kItems);
    ++n;
    auto start = Clock::now();
    raw.run("START TRANSACTION");
    // The id breaks ties between rows of equal age, and FOR UPDATE holds the rows until the
    // commit.
    const std::vector<QByteArray> ids = raw.column(
        "SELECT id, quantity, purchase_price_base, unique_barcode FROM stock_items WHERE profile_id = " + profile +
        " AND depot_id = '" + shop->depot_ids[d].toUtf8() + "' AND item_type_name = '" + item.toUtf8() +
        "' AND stock_type = 'Product' AND quantity > 0 AND is_deleted = 0 ORDER BY created_at ASC, id ASC FOR UPDATE");
    if (ids.empty()) state.SkipWithError("no rows");
    else raw.run("UPDATE stock_items SET quantity = quantity - 0.5 WHERE id = '" + ids.front() + "'");
    // Must come before the program's removal, which works on the same rows and would otherwise
    // wait for these locks.
    raw.run("COMMIT");
    floor += seconds_since(start);
    start = Clock::now();
    const bool removed = shop->stock->remove_stock(item, 0.5, depot_name(d));
    const double took = seconds_since(start);
    ledger += took;
    if (!removed) state.SkipWithError("removal failed");
    state.SetIterationTime(took);
  }
  state.counters["program_ms"] = ledger / n * 1000.0;
  state.counters["floor_ms"] = floor / n * 1000.0;
  state.counters["ratio_to_floor"] = floor > 0 ? ledger / floor : 0.0;
}

void BM_PagedStockList(benchmark::State& state) {
  benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
  const QByteArray from = " FROM stock_items WHERE profile_id = '" + shop->profile_id.toUtf8() +
                          "' AND is_deleted = 0 AND stock_type = 'Product'";
  // At full size this is 100,000 / 50 = 2,000 pages.
  const int pages = kDepots * kItems * kPriceLevels / 50;
  double ledger = 0.0;
  double floor = 0.0;
  int n = 0;
  for (auto _ : state) {
    // Steps of 97 spread the reads over shallow and deep offsets: n = 0 asks for page 1, n = 1 for
    // page 98, whose offset is 4,850.
    const int page = 1 + (n * 97) % pages;
    ++n;
    auto start = Clock::now();
    raw.run("SELECT COUNT(*)" + from);
    raw.run("SELECT *" + from + " ORDER BY id LIMIT 50 OFFSET " + QByteArray::number((page - 1) * 50));
    floor += seconds_since(start);
    start = Clock::now();
    auto result = shop->stock->get_page(page, 50);
    const double took = seconds_since(start);
    benchmark::DoNotOptimize(result);
    ledger += took;
    // Removals lower quantities without deleting rows, so a full page is expected wherever the
    // step lands.
    if (result.first.size() != 50) state.SkipWithError("short page");
    state.SetIterationTime(took);
  }
  state.counters["program_ms"] = ledger / n * 1000.0;
  state.counters["floor_ms"] = floor / n * 1000.0;
  state.counters["ratio_to_floor"] = floor > 0 ? ledger / floor : 0.0;
}

// The library repeats the function with more iterations until two seconds of manual time are
// reached. The counters restart with each call, the stock does not.
BENCHMARK(BM_FifoRemoval)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PagedStockList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // Set before the application object exists, so that paths derived from the home directory point
  // to the temporary one.
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
