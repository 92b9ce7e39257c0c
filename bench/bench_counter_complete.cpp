// Completing a three-piece counter sale in a shop with 100,000 Product stock rows, up to the
// payment dialog: the barcode check over the stock rows of the typed pieces, the tax snapshot
// and the detail rows with their trace lines. Against a plain indexed SELECT of the three pieces sent raw through
// Connector/C in the same run.

#include "barcoded_shop.h"
#include "bench_database.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/records/records_stock.h"
#include "modules/calculations.h"
#include "modules/sales/pos_cart.h"
#include "modules/sales/pos_completion.h"
#include "modules/stock/stock_manager.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>


namespace {

using Shop = benchshop::BarcodedShop;
const QStringList& kPieces = benchshop::kCartPieces;

Shop* shop = nullptr;

void seed() {
  shop = new Shop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000037"));
  shop->seed_pieces();
}

void teardown() {
  delete shop;
  shop = nullptr;
}

// Product i % 200 of piece "B<i>": the cart lines name the product each piece was stocked as.
sales::Cart three_piece_cart() {
  sales::Cart cart;
  for (const QString& barcode : kPieces) {
    const int i = barcode.mid(1).toInt();
    sales::Json line = sales::Json::object();
    line["type"] = QStringLiteral("Ürün %1").arg(i % 200).toStdString();
    line["quantity"] = 1.0;
    line["quantity_gr"] = 1 + (i % 5) * 0.5;
    line["unique_barcode"] = sales::Json::array({barcode.toStdString()});
    line["unit_price"] = 3000.0;
    line["currency"] = "TRY";
    line["subtotal"] = 3000.0 * (1 + (i % 5) * 0.5);
    line["depot_name"] = shop->depot_name.toStdString();
    line["is_product_mode"] = true;
    line["karat"] = "22";
    cart.emplace_back(std::move(line));
  }
  return cart;
}

// Steps of the completion between the party and the payment dialog; false when a piece failed.
bool check_and_describe(ZivazezEdovaRaz& window, sales::Cart& cart) {
  const sales::BarcodesByKey available =
      sales::barcodes_on_hand_for(*testsupport::part<AppServices>(window).stock_manager, cart);
  for (sales::CartLine& line : cart) {
    const sales::LineBarcodeCheck check = sales::check_line_barcodes(line, available);
    if (check.outcome != sales::LineBarcodeCheck::Outcome::Verified) return false;
    line.set_barcodes(check.barcodes);
  }
  const QVariantMap widgets =
      testsupport::stock_widgets(window).value(QStringLiteral("Product")).value(QStringLiteral("Sale")).toMap();
  const sales::Json snapshot = testsupport::part<CounterScreen>(window)._build_pos_tax_snapshot(
      QStringLiteral("Product"), QStringLiteral("Sale"), &cart, widgets);
  const sales::Cart sold = cart;
  const sales::Json details = testsupport::part<CounterScreen>(window)._serialize_cart_details(&sold);
  for (const sales::Json& row : details)
    calculations::log_islem(QStringLiteral("Product_Sale"), row["miktar"].get<double>(), row["toplam"].get<double>(), 0,
                            row["net"].get<double>());
  return snapshot.contains("grand_total") && details.size() == cart.size();
}

void BM_CompletionChecks(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  const QByteArray floor_sql = "SELECT * FROM stock_items WHERE profile_id = '" + shop->profile_id.toUtf8() +
                               "' AND is_deleted = 0 AND stock_type = 'Product' AND unique_barcode IN ('" +
                               kPieces.join(QStringLiteral("', '")).toUtf8() + "')";
  double floor_ms = 0, check_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    sales::Cart cart = three_piece_cart();
    QElapsedTimer clock;
    clock.start();
    session.run(floor_sql);
    floor_ms += clock.nsecsElapsed() / 1e6;
    clock.restart();
    if (!check_and_describe(*shop->window, cart)) {
      state.SkipWithError("a piece did not pass the barcode check");
      return;
    }
    const qint64 ns = clock.nsecsElapsed();
    check_ms += ns / 1e6;
    state.SetIterationTime(ns / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["check_ms"] = check_ms / n;
  state.counters["check_to_raw"] = floor_ms > 0 ? check_ms / floor_ms : 0.0;
}

BENCHMARK(BM_CompletionChecks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
