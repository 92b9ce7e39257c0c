// A counter sale line of three gold pieces in a shop with 100,000 Product stock rows: the cost basis
// of each piece, the three cart lines and the redraw of the cart with its payable total, against
// a plain indexed SELECT of the three pieces sent raw through Connector/C in the same run.

#include "barcoded_shop.h"
#include "bench_database.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/records/records_stock.h"
#include "modules/sales/pos_cart.h"
#include "modules/stock/product_definition_manager.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Shop = benchshop::BarcodedShop;
const QStringList& kPieces = benchshop::kCartPieces;

Shop* shop = nullptr;

void seed() {
  shop = new Shop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000035"));
  shop->seed_pieces();
  testsupport::part<AppServices>(*shop->window)
      .product_manager->add_item(
          core::db::ProductDefinition{.product_name = QStringLiteral("Ürün 0"), .default_purchase_price = 900});
}

void teardown() {
  delete shop;
  shop = nullptr;
}

// What the add does once the gold entry dialog is accepted: a cost lookup and a line per piece,
// then the redraw with its normalisation and tax snapshot.
void add_pieces(ZivazezEdovaRaz& window, const std::optional<core::db::ProductDefinition>& definition) {
  sales::Cart& cart = (*testsupport::part<CounterWidgets>(window).pos_carts)[QStringLiteral("Product_Sale")];
  cart.clear();
  for (const QString& barcode : kPieces) {
    const double cost = testsupport::part<CounterScreen>(window)._resolve_pos_line_cost_base(
        testsupport::part<AppServices>(window).stock_manager, definition, QStringLiteral("Ürün 0"), shop->depot_name,
        barcode);
    cart.push_back(sales::CartLine::piece({.product_id = definition->id,
                                           .type = QStringLiteral("Ürün 0"),
                                           .grams = 2.5,
                                           .barcode = barcode,
                                           .unit_price = 3000.0,
                                           .currency = QStringLiteral("TRY"),
                                           .subtotal = 7500.0,
                                           .depot_name = shop->depot_name,
                                           .karat = QStringLiteral("22"),
                                           .milyem = 0.916,
                                           .has_gram = 2.3,
                                           .cost_price_base = cost}));
  }
  testsupport::part<CounterScreen>(window)._update_cart_display(QStringLiteral("Product"), QStringLiteral("Sale"));
}

void BM_AddThreePieceLine(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  const QByteArray floor_sql = "SELECT * FROM stock_items WHERE profile_id = '" + shop->profile_id.toUtf8() +
                               "' AND is_deleted = 0 AND stock_type = 'Product' AND unique_barcode IN ('" +
                               kPieces.join(QStringLiteral("', '")).toUtf8() + "')";
  const auto definition =
      testsupport::part<AppServices>(*shop->window)
          .product_manager->find_by_attribute(QStringLiteral("product_name"), QStringLiteral("Ürün 0"));
  if (!definition) {
    state.SkipWithError("no definition");
    return;
  }
  double floor_ms = 0, add_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer clock;
    clock.start();
    session.run(floor_sql);
    floor_ms += clock.nsecsElapsed() / 1e6;
    clock.restart();
    add_pieces(*shop->window, definition);
    const qint64 ns = clock.nsecsElapsed();
    add_ms += ns / 1e6;
    state.SetIterationTime(ns / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["add_ms"] = add_ms / n;
  state.counters["add_to_raw"] = floor_ms > 0 ? add_ms / floor_ms : 0.0;
}

BENCHMARK(BM_AddThreePieceLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
