// Four cashiers selling at once on one server, with and without a kill of the server midway: rings
// and earrings held in rows of several prices and ages, each cart one or both of them in either
// order. Reports the sales refused because two postings met (must be 0), lost, doubled or
// half-posted (0), the gap between what the sales cost and what the rows they emptied cost (0), and
// rows taken while an older one still held stock (0). Not a timing: figures of one run of a fixed
// number of sales.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "bench_size.h"
#include "core/database/db_embedded.h"
#include "core/database/db_factory.h"
#include "core/database/server_supervisor.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "modules/cash/account_managers.h"
#include "support/pos_till.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

namespace {

using Json = nlohmann::ordered_json;

const int kCashiers = 4;
const int kSalesPerCashier = bench_size(1500, 40);
const int kRowsPerPosition = 12;
const QString kProfile = QStringLiteral("66666666-6666-4666-8666-666666666666");
const QString kCash = QStringLiteral("aaaaaaaa-2222-4222-8222-22222222222a");
const char* const kPositions[] = {"Yüzük", "Küpe"};

// The cashier threads fill the counts down to pressed_again, and first_refusal, under a lock while
// they sell. The other fields are worked out after the threads have been joined.
struct Figures {
  int posted = 0;
  int refused_for_lock = 0;
  int refused_otherwise = 0;
  int unknown_outcome = 0;
  int pressed_again = 0;  // failures while the server was away that said nothing was written
  qint64 lost = 0;
  qint64 doubled = 0;
  qint64 half_posted = 0;
  double cost_gap = 0.0;
  qint64 fifo_breaks = 0;
  qint64 server_deadlocks = 0;
  QString first_refusal;
};

// The shop on a server of its own, which the supervisor starts again when it is killed.
class Shop {
 public:
  // The profile row goes in before the DataManager that is opened on its name, and the stock is
  // counted last, so initial_ holds what was on the shelves before the first sale.
  Shop() {
    core::EmbeddedDBManager::Options options = testsupport::seeded_server_options(folder_.path());
    // Commits must survive the kill, as they do in the program.
    options.extra_server_arguments.removeAll(QStringLiteral("--innodb-flush-log-at-trx-commit=0"));
    // The factory keeps its own copy of the options, because the local one is gone if the factory
    // is called after this constructor returns.
    adapter_ = std::make_shared<core::MariaDBAdapter>(QStringLiteral("cashiers"), QString(), [options] {
      return std::make_unique<core::EmbeddedDBManager>(options);
    });
    adapter_->connect();
    core::reset_database_adapter(adapter_);
    db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name, is_deleted) VALUES (%s, 'Kasalar', 0)"),
                           {kProfile});
    dm_ = std::make_unique<core::db::DataManager>(db(), QStringLiteral("Kasalar"));
    cash::CashAccountManager(*dm_).add_item(core::db::CashAccount{.name = QStringLiteral("Ana Kasa"), .id = kCash});
    db().execute_non_query(
        QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, 'Ayşe Yılmaz')"),
        {core::new_uuid(), kProfile});
    stock::StockManager stock(*dm_, QStringLiteral("Product"));
    // Enough for every sale; the rows run out one after another as the shop sells.
    const int per_row = kCashiers * kSalesPerCashier * 4 / kRowsPerPosition + 1;
    // With 1500 sales per cashier a row gets 4 * 1500 * 4 / 12 + 1 = 2001 pieces and a position 12
    // * 2001 = 24012, while 6000 sales of at most 3 pieces per position can take no more than
    // 18000.
    for (const char* position : kPositions) {
      for (int row = 0; row < kRowsPerPosition; ++row) {
        // Prices run from 700 to 865 for the first position and from 703 to 868 for the second. No
        // two rows of a position share a price, so the UPDATE below can find its row by it. The
        // comparison is between pointers, which works because position is copied out of kPositions
        // itself.
        const double price = 700 + 15 * row + (position == kPositions[0] ? 0 : 3);
        stock.add_or_update_stock(QString::fromUtf8(position), per_row, price, QStringLiteral("Merkez"));
        // Dates one day apart, 2026-01-01 to 2026-01-12, give the rows the age order that
        // check_books later tests. The cheapest row is also the oldest.
        db().execute_non_query(
            QStringLiteral(
                "UPDATE stock_items SET created_at = %s WHERE item_type_name = %s AND purchase_price_base = %s"),
            {QStringLiteral("2026-01-%1 09:00:00").arg(row + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(position),
             price});
      }
    }
    // check_books looks up the rows by id with at(), which throws for a stock row that did not
    // exist at this point.
    for (const core::Row& row : db().fetch_all(QStringLiteral("SELECT id, quantity FROM stock_items")))
      initial_[row.value(QStringLiteral("id")).toString()] =
          row.value(QStringLiteral("quantity")).value<core::Decimal>().to_double();
  }
  // The DataManager works on the adapter, so it goes first. Then the process-wide registration
  // made in the constructor is taken back, and the connection is closed last.
  ~Shop() {
    dm_.reset();
    core::_reset_database_adapter_for_tests();
    adapter_->close();
  }

  core::BaseDBAdapter& db() { return *adapter_; }
  core::db::DataManager& dm() { return *dm_; }
  std::shared_ptr<core::MariaDBAdapter> adapter() { return adapter_; }
  const std::map<QString, double>& initial() const { return initial_; }

 private:
  // Declared first and therefore destroyed last, so the folder given to the server options
  // outlives the adapter.
  QTemporaryDir folder_{QStringLiteral("/tmp/ridoda-cashiers-XXXXXX")};
  std::shared_ptr<core::MariaDBAdapter> adapter_;
  std::unique_ptr<core::db::DataManager> dm_;
  std::map<QString, double> initial_;
};

// The counter covers the whole server and starts from 0 with a new server process, so a caller has
// to subtract an earlier reading or allow for a restart. A missing status row reads as 0.
qint64 deadlocks_of(core::BaseDBAdapter& db) {
  const auto row = db.fetch_one(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_deadlocks'"));
  return row ? row->value(QStringLiteral("Value")).toLongLong() : 0;
}

// Stepping from a random first position makes a two-line cart name two different positions, in
// either order: first = 1 and count = 2 give Küpe, then Yüzük. Carts that take the same rows in
// opposite orders are what can make two postings deadlock.
Json cart_of(std::mt19937& random) {
  Json lines = Json::array();
  const int first = static_cast<int>(random() % 2);
  const int count = 1 + static_cast<int>(random() % 2);
  for (int i = 0; i < count; ++i) {
    const int qty = 1 + static_cast<int>(random() % 3);
    lines.push_back(Json{{"type", kPositions[(first + i) % 2]},
                         {"quantity", qty},
                         {"unit_price", 1000},
                         {"subtotal", 1000 * qty},
                         {"currency", "TRY"},
                         {"depot_name", "Merkez"}});
  }
  double total = 0;
  for (const Json& line : lines) total += line["subtotal"].get<double>();
  // One cash payment covers the whole cart. Everything is in TRY, so the amount and the base
  // amount are the same number: lines of 2 and 3 pieces give 5000 in each field.
  const Json cash{{"method_type", "cash"},      {"account_id", kCash.toStdString()},
                  {"account_name", "Ana Kasa"}, {"amount", total},
                  {"total_val", total},         {"amount_base", total},
                  {"base_amount", total},       {"currency", "TRY"}};
  return Json{{"cart", lines},
              {"person_name", "Ayşe Yılmaz"},
              {"stock_type", "Product"},
              {"is_sale", true},
              {"payment_breakdown", Json::array({cash})},
              {"products_sold_data", lines},
              {"display_currency", "TRY"}};
}

// Recognises the server's texts for a deadlock (error 1213) and a lock wait timeout (error 1205).
// The match is on the message, so wrapping the exception does no harm as long as its text is kept.
bool lock_refusal(const QString& text) {
  return text.contains(QStringLiteral("Deadlock found")) || text.contains(QStringLiteral("Lock wait timeout"));
}

// What the books hold after the run, checked against what the cashiers were told.
void check_books(Shop& shop, const std::set<QString>& posted_ids, Figures& f) {
  core::BaseDBAdapter& db = shop.db();
  std::set<QString> stored;
  std::map<QString, double> sold_qty;
  double sold_cost = 0.0;
  qint64 lines = 0;
  for (const core::Row& row : db.fetch_all(QStringLiteral("SELECT id, products_json FROM sales"))) {
    stored.insert(row.value(QStringLiteral("id")).toString());
    for (const Json& line : core::json::parse(row.value(QStringLiteral("products_json")).toString().toStdString())) {
      const double qty = line["quantity"].get<double>();
      sold_qty[QString::fromStdString(line["type"].get<std::string>())] += qty;
      sold_cost += qty * line["cost_price_base"].get<double>();
      ++lines;
    }
  }
  // Lost means that a cashier was given a sale id and no such row is stored.
  for (const QString& id : posted_ids) f.lost += stored.count(id) ? 0 : 1;
  // Adding the lost sales back gives the stored rows nobody was told about: 100 announced, 1 of
  // them lost and 101 stored make 101 - 100 + 1 = 2. A sale whose commit outcome was unknown may
  // have been stored, so each of those excuses one extra row and the remainder counts as doubled.
  const qint64 extra = static_cast<qint64>(stored.size()) - static_cast<qint64>(posted_ids.size()) + f.lost;
  f.doubled = std::max<qint64>(0, extra - f.unknown_outcome);

  // Every sale with its ledger line and a movement row per line; no ledger line without its sale.
  const auto count = [&db](const char* sql) {
    return db.fetch_one(QString::fromUtf8(sql))->value(QStringLiteral("n")).toLongLong();
  };
  // The totals alone would miss one sale with two ledger lines beside another with none, so the
  // second query looks sale by sale. A single missing line therefore adds 2, which makes
  // half_posted a test against zero and not an exact tally.
  f.half_posted +=
      std::abs(count("SELECT COUNT(*) AS n FROM customer_history_events") - static_cast<qint64>(stored.size()));
  f.half_posted += count(
      "SELECT COUNT(*) AS n FROM sales s WHERE NOT EXISTS "
      "(SELECT 1 FROM customer_history_events h WHERE h.related_id = s.id)");
  // One movement is expected per cart line, even where the line took pieces from several stock
  // rows.
  f.half_posted += std::abs(count("SELECT COUNT(*) AS n FROM stock_movements") - lines);

  // Stock gone is stock sold, at the price of the rows it left, oldest rows first.
  std::map<QString, double> taken_qty;
  double taken_cost = 0.0;
  std::map<QString, bool> older_holds;
  for (const core::Row& row :
       db.fetch_all(QStringLiteral("SELECT id, item_type_name, quantity, purchase_price_base FROM stock_items ORDER BY "
                                   "item_type_name, created_at, id"))) {
    const QString position = row.value(QStringLiteral("item_type_name")).toString();
    const double left = row.value(QStringLiteral("quantity")).value<core::Decimal>().to_double();
    // Sales are the sole stock changes during the run, so the difference from the opening quantity
    // is what they took.
    const double taken = shop.initial().at(row.value(QStringLiteral("id")).toString()) - left;
    taken_qty[position] += taken;
    taken_cost += taken * row.value(QStringLiteral("purchase_price_base")).value<core::Decimal>().to_double();
    // Rows arrive oldest first within a position. If the first still holds 5 and the second has
    // lost 3, that is a break. This test must come before the next line: a row sold down partway
    // has both taken and left above 0 and would otherwise count against itself.
    if (taken > 0 && older_holds[position]) ++f.fifo_breaks;
    if (left > 0) older_holds[position] = true;
  }
  for (const char* position : kPositions) {
    const QString name = QString::fromUtf8(position);
    // Pieces that left the shelves without being on a sale, or the reverse, are added as whole
    // pieces.
    f.half_posted += static_cast<qint64>(std::llround(std::abs(taken_qty[name] - sold_qty[name])));
  }
  // cost_price_base is a price per piece, so a line fed by two rows must carry their average: 1
  // piece at 700 and 2 at 715 cost 2130, or 710 each.
  f.cost_gap = std::abs(taken_cost - sold_cost);
}

Figures run_cashiers(bool kill_server) {
  Shop shop;
  Figures f;
  // Created after the shop and so destroyed before it, which ends the supervision before ~Shop
  // closes the adapter.
  core::ServerSupervisor supervisor(shop.adapter(), 50);
  std::mutex mutex;
  std::set<QString> posted_ids;
  // Kept beside f.posted because the main thread polls it without taking the mutex.
  std::atomic<int> posted{0};
  // The seeding ran on the same server, so its deadlocks are subtracted from the final reading.
  const qint64 deadlocks_at_start = deadlocks_of(shop.db());
  qint64 deadlocks_before_kill = 0;

  std::vector<std::thread> cashiers;
  for (int c = 0; c < kCashiers; ++c) {
    // The cashier number is captured by value since the loop goes on changing c; everything else
    // is shared by reference and outlives the threads, which are joined below. Each thread has its
    // own till on the one DataManager.
    cashiers.emplace_back([&, c] {
      testsupport::PosTill till(shop.dm(), kCash);
      // A fixed seed per cashier gives the same carts on each run; how the threads interleave
      // still varies.
      std::mt19937 random(static_cast<unsigned>(1000 + c));
      for (int i = 0; i < kSalesPerCashier; ++i) {
        // Built outside the press loop, so pressing again sends the same cart.
        const Json context = cart_of(random);
        // A cashier presses again after a failure that says nothing was written, as while the
        // server is away.
        for (int press = 0; press < 400; ++press) {
          try {
            const Json result = till.service->process_pos_transaction(context);
            // Locked after the posting has returned, so the sales themselves overlap and just the
            // bookkeeping waits.
            const std::lock_guard lock(mutex);
            posted_ids.insert(QString::fromStdString(result.at("sale_id").get<std::string>()));
            ++f.posted;
            ++posted;
            break;
          } catch (const core::CommitOutcomeUnknownError&) {
            // Caught ahead of std::exception and not pressed again: the sale may already be
            // stored, and a second press could post it twice.
            const std::lock_guard lock(mutex);
            ++f.unknown_outcome;
            break;
          } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            // A lock refusal is never put down to the absent server, not even in the run with the
            // kill, because it is what the benchmark looks for.
            const bool away = !lock_refusal(text) && core::is_database_failure(e) && kill_server;
            {
              const std::lock_guard lock(mutex);
              if (away) {
                ++f.pressed_again;
              } else {
                ++(lock_refusal(text) ? f.refused_for_lock : f.refused_otherwise);
                if (f.first_refusal.isEmpty()) f.first_refusal = text;
              }
            }
            if (!away) break;
            // With 400 presses, these pauses give the server at least 8 seconds to come back.
            QThread::msleep(20);
          }
        }
      }
    });
  }
  // The kill waits for a third of the sales, 2000 of 6000 at 1500 per cashier, so that there is
  // selling on both sides of it.
  if (kill_server) {
    while (posted < kCashiers * kSalesPerCashier / 3) QThread::msleep(5);
    // Read before the kill, because the count dies with the server process. With 3 here and 2 on
    // the restarted server the run reports 5.
    deadlocks_before_kill = deadlocks_of(shop.db()) - deadlocks_at_start;
    ::kill(static_cast<pid_t>(shop.adapter()->embedded_db_server()->child_pid()), SIGKILL);
  }
  // After the joins, f and posted_ids are read without the mutex.
  for (std::thread& cashier : cashiers) cashier.join();
  // A restarted server counts from 0 again.
  f.server_deadlocks =
      kill_server ? deadlocks_before_kill + deadlocks_of(shop.db()) : deadlocks_of(shop.db()) - deadlocks_at_start;
  check_books(shop, posted_ids, f);
  return f;
}

void report(benchmark::State& state, const char* run, const Figures& f) {
  state.counters["sales_posted"] = f.posted;
  state.counters["refused_for_a_lock"] = f.refused_for_lock;
  state.counters["refused_otherwise"] = f.refused_otherwise;
  state.counters["outcome_unknown"] = f.unknown_outcome;
  state.counters["pressed_again"] = f.pressed_again;
  state.counters["lost"] = static_cast<double>(f.lost);
  state.counters["doubled"] = static_cast<double>(f.doubled);
  state.counters["half_posted"] = static_cast<double>(f.half_posted);
  state.counters["cost_gap_try"] = f.cost_gap;
  state.counters["fifo_breaks"] = static_cast<double>(f.fifo_breaks);
  state.counters["server_deadlocks"] = static_cast<double>(f.server_deadlocks);
  // Printed as well: a run that ends with an error shows no counters.
  std::fprintf(
      stderr,
      "%s: posted %d, refused for a lock %d, refused otherwise %d, outcome unknown %d, pressed again %d, "
      "lost %lld, doubled %lld, half-posted %lld, cost gap %.4f TRY, FIFO breaks %lld, server deadlocks %lld\n",
      run, f.posted, f.refused_for_lock, f.refused_otherwise, f.unknown_outcome, f.pressed_again,
      static_cast<long long>(f.lost), static_cast<long long>(f.doubled), static_cast<long long>(f.half_posted),
      f.cost_gap, static_cast<long long>(f.fifo_breaks), static_cast<long long>(f.server_deadlocks));
  if (!f.first_refusal.isEmpty()) std::fprintf(stderr, "first refusal: %s\n", f.first_refusal.toUtf8().constData());
  // The cost gap has a tolerance since it is the difference of two long sums of doubles. Unknown
  // outcomes, repeated presses and server deadlocks are reported but do not fail the run: a
  // deadlock that never reached a cashier as a refusal did no harm to a sale.
  const bool sound = f.refused_for_lock == 0 && f.refused_otherwise == 0 && f.lost == 0 && f.doubled == 0 &&
                     f.half_posted == 0 && f.cost_gap < 0.01 && f.fifo_breaks == 0;
  if (!sound) state.SkipWithError("a sale was refused, lost, doubled or half-posted, or cost other than its rows");
}

void BM_FourCashiers(benchmark::State& state) {
  for (auto _ : state) report(state, "four cashiers", run_cashiers(false));
}

void BM_FourCashiersServerKilled(benchmark::State& state) {
  for (auto _ : state) report(state, "four cashiers, server killed", run_cashiers(true));
}

// One iteration is one complete run on a new server. Real time is used because the selling happens
// on other threads, and it includes seeding the shop and checking the books.
BENCHMARK(BM_FourCashiers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FourCashiersServerKilled)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Set before the application object exists, so that code looking up the home folder finds the
  // temporary one.
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();
  benchmark::Initialize(&argc, argv);
  int rc = 0;
  // An exception from setting up the shop or checking the books ends the benchmarks with exit code
  // 1, yet the shutdown steps below still run. An unsound run does not change the code; it shows
  // as a benchmark error.
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_four_cashiers: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  testsupport::finish();
  return rc;
}
