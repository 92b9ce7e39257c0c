// The gold entry dialog on a shop with 100,000 barcoded Product pieces: OK of a ten-piece "Out"
// table and the lookup behind one typed barcode, each against one plain indexed SELECT of a piece
// by its barcode sent raw through Connector/C in the same run.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "raw_session.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Must be a multiple of 10, because seed() inserts the products in blocks of ten and would
// otherwise run past this count.
const int kProducts = bench_size(1000, 20);
constexpr int kPiecesPerProduct = 100;  // 1000 x 100 = 100,000 rows
constexpr int kRows = 10;

// The two managers work on the DataManager and that one on the database, so teardown() releases
// them from the bottom of this list upwards.
struct Shop {
  benchshop::BenchDatabase database;
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<stock::StockManager> stock;
  std::unique_ptr<stock::ProductDefinitionManager> definitions;
  QString profile_id = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000029");
};

Shop* shop = nullptr;

QString product_name(int p) { return QStringLiteral("Bilezik %1").arg(p, 4, 10, QLatin1Char('0')); }
// Unique across the shop as long as piece stays below kPiecesPerProduct: product 7, piece 27 gives
// 7 * 100 + 27, or BC000727.
QString barcode(int p, int piece) { return QStringLiteral("BC%1").arg(p * kPiecesPerProduct + piece, 6, 10, QLatin1Char('0')); }

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->database.open(shop->profile_id);
  shop->dm = std::make_unique<core::db::DataManager>(db, QStringLiteral("Kuyumcu"));
  shop->stock = std::make_unique<stock::StockManager>(*shop->dm);
  shop->definitions = std::make_unique<stock::ProductDefinitionManager>(*shop->dm, QStringLiteral("Product"));
  // Dereferenced without a test, so the opened database has to come with a depot of this name.
  const QString depot = *shop->stock->depot_manager.get_id_by_name(QStringLiteral("Merkez"));
  // Definitions exist for products 0 to 9 alone. The benchmarks use 7 and 3, and a dialog for a
  // product from 10 upwards would find no definition.
  for (int p = 0; p < 10; ++p) {
    shop->definitions->add_item(core::db::ProductDefinition{
        .product_name = product_name(p), .karat_purity = QStringLiteral("22"), .sale_milyem = 916});
  }
  // Ten products of 100 pieces make 1000 rows per INSERT, which spares the seeding a round trip
  // for each row.
  for (int first = 0; first < kProducts; first += 10) {
    QStringList values;
    core::Params params;
    for (int p = first; p < first + 10; ++p) {
      for (int piece = 0; piece < kPiecesPerProduct; ++piece) {
        // The six placeholders must match the six values appended below, in the same order. Pieces
        // of a product weigh from 2.0 to 11.9 grams.
        values << QStringLiteral("(%s, %s, %s, 'Product', %s, 1, %s, 0, %s)");
        params << core::new_uuid() << shop->profile_id << depot << product_name(p) << 2.0 + piece / 10.0
               << barcode(p, piece);
      }
    }
    db.execute_non_query(QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, "
                                        "quantity, quantity_gr, purchase_price_base, unique_barcode) VALUES ") +
                             values.join(QStringLiteral(", ")),
                         params);
  }
}

void teardown() {
  // Does nothing if the shop was not created or has already been taken down.
  if (!shop) return;
  shop->definitions.reset();
  shop->stock.reset();
  shop->dm.reset();
  shop->database.close();
  delete shop;
  shop = nullptr;
}

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The floor: one piece read by its barcode through the index.
double raw_select(benchshop::RawSession& raw, const QString& code) {
  // The answer is a single row, since barcodes are unique. The time covers building the query text
  // as well as the round trip.
  const auto start = Clock::now();
  raw.run("SELECT * FROM stock_items WHERE profile_id = '" + shop->profile_id.toUtf8() + "' AND unique_barcode = '" +
          code.toUtf8() + "' AND is_deleted = 0 AND stock_type = 'Product'");
  return seconds_since(start);
}

// The dialog gets plain pointers to the shop's managers, so it must be gone before teardown()
// resets them. The benchmarks ensure this by keeping it as a local.
std::unique_ptr<stock::AdvancedGoldEntryDialog> out_dialog(int product) {
  auto dialog = std::make_unique<stock::AdvancedGoldEntryDialog>(QStringLiteral("Out"), product_name(product), kRows,
                                                                 shop->stock.get(), shop->definitions.get());
  return dialog;
}

// Both totals cover the same n iterations, so the ratio can be taken from the sums without
// dividing first.
void report(benchmark::State& state, double program, double floor, int n) {
  state.counters["program_ms"] = program / n * 1000.0;
  state.counters["floor_ms"] = floor / n * 1000.0;
  state.counters["ratio_to_floor"] = floor > 0 ? program / floor : 0.0;
}

void BM_VerifyTenPieceOutTable(benchmark::State& state) {
  benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
  testsupport::ScriptedPrompts prompts;
  auto dialog = out_dialog(7);
  {
    // Blocks the table's change signals while it is being filled. Otherwise each barcode would set
    // off the lookup that BM_BarcodeCellLookup measures, and the weights are set by hand here
    // anyway.
    const QSignalBlocker blocker(dialog->table);
    for (int row = 0; row < kRows; ++row) {
      // Ten different pieces of product 7: numbers 0, 3 and so on up to 27, that is BC000700 to
      // BC000727.
      dialog->table->item(row, stock::AdvancedGoldEntryDialog::BARCODE)->setText(barcode(7, row * 3));
      dialog->table->item(row, stock::AdvancedGoldEntryDialog::GROSS)->setText(QStringLiteral("2.50"));
    }
  }
  double program = 0.0;
  double floor = 0.0;
  int n = 0;
  for (auto _ : state) {
    // The floor is one piece, although verify() handles ten, so a ratio of 10 would mean one plain
    // SELECT per row.
    floor += raw_select(raw, barcode(7, n % kPiecesPerProduct));
    ++n;
    // Emptied before the clock starts, so the size check below counts the rows of this call and
    // not those of the one before.
    dialog->data_rows.clear();
    const auto start = Clock::now();
    dialog->verify();
    const double took = seconds_since(start);
    program += took;
    if (dialog->data_rows.size() != kRows) state.SkipWithError("verify refused the table");
    state.SetIterationTime(took);
  }
  report(state, program, floor, n);
}

void BM_BarcodeCellLookup(benchmark::State& state) {
  benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
  testsupport::ScriptedPrompts prompts;
  auto dialog = out_dialog(3);
  QTableWidgetItem* cell = dialog->table->item(0, stock::AdvancedGoldEntryDialog::BARCODE);
  double program = 0.0;
  double floor = 0.0;
  int n = 0;
  for (auto _ : state) {
    // The code changes with each iteration, going round the 100 pieces. Setting a cell to the text
    // it already holds sends no change signal, so no lookup would run.
    const QString code = barcode(3, n % kPiecesPerProduct);
    floor += raw_select(raw, code);
    ++n;
    const auto start = Clock::now();
    // The signals are not blocked here: the change handler looks the piece up and fills the row
    // before setText returns, which is why timing this one call is enough.
    cell->setText(code);
    const double took = seconds_since(start);
    program += took;
    if (dialog->table->item(0, stock::AdvancedGoldEntryDialog::GROSS)->text().isEmpty())
      state.SkipWithError("piece not found");
    state.SetIterationTime(took);
  }
  report(state, program, floor, n);
}

// The two seconds are counted in manual time, so the raw SELECTs come on top of them.
BENCHMARK(BM_VerifyTenPieceOutTable)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BarcodeCellLookup)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // Both variables must be set before the QApplication is created. The offscreen platform lets the
  // dialogs run on a machine without a display.
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
