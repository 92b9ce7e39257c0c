// The barcode history of a shop with 100,000 pieces of three movements each (entry, a move to the
// shop window, sale), sold over about three years. The pieces sold on one day and one piece's
// history, each against the plain indexed SELECT of the rows it needs, sent raw through
// Connector/C in the same run (rows read and dropped). RIDODA_BENCH_BARCODES sets the size.

#include "core/database/db_adapters.h"
#include "core/json_writer.h"
#include "core/records/data_manager.h"
#include "modules/stock/barcode_history_manager.h"
#include "bench_database.h"
#include "bench_size.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

const int kPieces = size_from_env("RIDODA_BENCH_BARCODES", 100000);
constexpr int kDays = 1000;
const QDate kFirstDay(2022, 1, 3);

struct Shop {
  benchshop::BenchDatabase database;
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<stock::BarcodeHistoryManager> history;
  QString profile_id = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000002");
};

Shop* shop = nullptr;

QByteArray barcode(int i) { return "BLZ-" + QByteArray::number(i).rightJustified(6, '0'); }
// Piece i is sold on day i % kDays, two days after it came in.
QDate sale_day(int i) { return kFirstDay.addDays(i % kDays); }

QByteArray movements_of(int i) {
  const QDate sold = sale_day(i);
  const std::string in = sold.addDays(-2).toString(QStringLiteral("dd.MM.yyyy")).toStdString();
  const std::string moved = sold.addDays(-1).toString(QStringLiteral("dd.MM.yyyy")).toStdString();
  const std::string out = sold.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
  const nlohmann::ordered_json movements = nlohmann::ordered_json::array({
      {{"date", in + " 10:15"}, {"from", "Toptancı Altın"}, {"to", "Merkez"}, {"desc", "İlk Giriş (POS Alis)"},
       {"user", "Sistem"}},
      {{"date", moved + " 09:00"}, {"from", "Merkez"}, {"to", "Vitrin"}, {"desc", "Depo Transferi"}, {"user", "Admin"}},
      {{"date", out + " 14:30"}, {"from", "Vitrin"}, {"to", "Ayşe Yılmaz"}, {"desc", "Satış/Çıkış (POS Satis)"},
       {"user", "Sistem"}, {"event", "sell"}, {"depot", "Vitrin"}, {"target", "Ayşe Yılmaz"}, {"method", "POS Satis"},
       {"price", 12500.0 + i % 100}},
  });
  return QByteArray::fromStdString(core::json::dumps_compact(movements));
}

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->database.open(shop->profile_id);
  shop->dm = std::make_unique<core::db::DataManager>(db, QStringLiteral("Kuyumcu"));
  shop->history = std::make_unique<stock::BarcodeHistoryManager>(*shop->dm);

  benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
  const QByteArray profile = shop->profile_id.toUtf8();
  for (int first = 0; first < kPieces; first += 1000) {
    QByteArray sql =
        "INSERT INTO barcode_history (id, profile_id, barcode, product_type, gram, karat, buy_date, buy_from, "
        "buy_price, buy_method, is_sold, sell_date, sell_to, sell_price, sell_method, movements_json) VALUES ";
    for (int i = first; i < std::min(first + 1000, kPieces); ++i) {
      const QDate sold = sale_day(i);
      if (i > first) sql += ", ";
      sql += "(UUID(), '" + profile + "', '" + barcode(i) + "', 'Bilezik', 12.5, '22', '" +
             sold.addDays(-2).toString(Qt::ISODate).toUtf8() + " 10:15:00', 'Toptancı Altın', 11000, 'POS Alis', 1, '" +
             sold.toString(Qt::ISODate).toUtf8() + " 14:30:00', 'Ayşe Yılmaz', 12500, 'POS Satis', '" + movements_of(i) +
             "')";
    }
    raw.run(sql);
  }
  raw.run("ANALYZE TABLE barcode_history");
}

void teardown() {
  if (!shop) return;
  shop->history.reset();
  shop->dm.reset();
  shop->database.close();
  delete shop;
  shop = nullptr;
}

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void report(benchmark::State& state, double program, double floor, int n) {
  state.counters["program_ms"] = program / n * 1000.0;
  state.counters["floor_ms"] = floor / n * 1000.0;
  state.counters["ratio_to_floor"] = floor > 0 ? program / floor : 0.0;
}

// The day's sales. The floor fetches exactly the rows sold that day by their primary key; the
// program has to scan the profile's rows for the day's text in their movements. The scan floor is
// that scan sent raw (the profile's rows filtered by sale date), which no day's list can avoid.
void BM_SoldEntriesOfADay(benchmark::State& state) {
  benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
  const QByteArray scope = "FROM barcode_history WHERE profile_id = '" + shop->profile_id.toUtf8() + "'";
  double program = 0.0;
  double floor = 0.0;
  double scan = 0.0;
  int n = 0;
  for (auto _ : state) {
    const QDate day = kFirstDay.addDays(5 + (n * 37) % (kDays - 10));
    ++n;
    const QByteArray from = day.toString(Qt::ISODate).toUtf8();
    const QByteArray to = day.addDays(1).toString(Qt::ISODate).toUtf8();
    const QByteArray sold_that_day = scope + " AND sell_date >= '" + from + "' AND sell_date < '" + to + "'";
    const std::vector<QByteArray> ids = raw.column("SELECT id " + sold_that_day);
    auto start = Clock::now();
    raw.run("SELECT * FROM barcode_history WHERE id IN ('" + QByteArrayList(ids.begin(), ids.end()).join("', '") +
            "')");
    floor += seconds_since(start);
    start = Clock::now();
    raw.run("SELECT * " + sold_that_day);
    scan += seconds_since(start);
    start = Clock::now();
    const std::vector<stock::SoldEntry> entries =
        shop->history->get_sold_entries(day.toString(QStringLiteral("dd.MM.yyyy")));
    const double took = seconds_since(start);
    program += took;
    if (entries.size() != ids.size()) state.SkipWithError("wrong number of sold entries");
    state.SetIterationTime(took);
  }
  report(state, program, floor, n);
  state.counters["scan_floor_ms"] = scan / n * 1000.0;
  state.counters["ratio_to_scan"] = scan > 0 ? program / scan : 0.0;
}

// One piece's history, as the barcode query reads it.
void BM_HistoryOfOneBarcode(benchmark::State& state) {
  benchshop::RawSession raw(testsupport::test_server(), shop->database.name);
  double program = 0.0;
  double floor = 0.0;
  int n = 0;
  for (auto _ : state) {
    const int piece = (n * 7919) % kPieces;
    ++n;
    auto start = Clock::now();
    raw.run("SELECT * FROM barcode_history WHERE profile_id = '" + shop->profile_id.toUtf8() + "' AND barcode = '" +
            barcode(piece) + "'");
    floor += seconds_since(start);
    start = Clock::now();
    const auto record = shop->history->get_history(QString::fromLatin1(barcode(piece)));
    const double took = seconds_since(start);
    program += took;
    if (!record || record->movements.size() != 3) state.SkipWithError("history not found");
    state.SetIterationTime(took);
  }
  report(state, program, floor, n);
}

BENCHMARK(BM_SoldEntriesOfADay)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HistoryOfOneBarcode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
