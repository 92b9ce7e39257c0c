// Quick entries on a customer's account (1,000 cash entries, 1,000 stock entries) in a profile of
// 100,000 persons and 1,000,000 ledger lines, each against its raw floor: the statement log of
// one entry (its reads, row locks and writes) replayed through Connector/C, one transaction per
// entry, measured in the same run. Sizes: RIDODA_BENCH_PERSONS, RIDODA_BENCH_HISTORY.

#include "bench_database.h"
#include "bench_size.h"
#include "core/config.h"
#include "counter_shop.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/quick_entry.h"
#include "statement_log.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace benchshop;

const int kEntries = bench_size(1000, 50);
const int kStockRows = bench_size(10000, 200);

// One sort of quick entry: the mode and fields it is posted with, the statements one posting
// sends, and the time its floor took. The floor and the posting benchmark of a sort share the same
// Kind.
struct Kind {
  const char* mode;
  QVariantMap entry;
  std::vector<QByteArray> log;
  // Seconds per entry, stored by floor(). Zero means that the floor has not run, and posting()
  // then reports no ratio.
  double floor_seconds = 0.0;
};

// services holds plain pointers into persons, debts, lang and the managers of shop(), so nothing
// may be posted once any of these has been released.
struct QuickShop {
  std::unique_ptr<crm::PersonManager> persons;
  std::unique_ptr<crm::DebtManager> debts;
  core::SafeLangDict lang;
  crm::QuickEntryServices services;
  QSet<QByteArray> fixed_ids;
  Kind cash{"CashIn", {}, {}};
  Kind stock{"ProductOut", {}, {}};
};

QuickShop& quick() {
  static QuickShop q;
  return q;
}

// An unset or non-numeric variable leaves ok false, and zero or a negative number is refused as
// well. "5000" gives 5000, while "abc", "0" and "-5" all give the fallback.
int size_setting(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

void seed_ledger() {
  Shop& s = shop();
  core::BaseDBAdapter& db = *s.adapter;
  const int persons = size_setting("RIDODA_BENCH_PERSONS", 100000);
  const int history = size_setting("RIDODA_BENCH_HISTORY", 1000000);
  insert_rows(db, QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES "),
              QStringLiteral("(%s, %s, %s)"), persons, [](int i) {
                // The number is padded to six digits, so 42 becomes "Müşteri 000042". The ledger
                // lines below refer to persons by this name and not by id, so both formats must
                // stay the same.
                return core::Params{core::new_uuid(), kProfile, QStringLiteral("Müşteri %1").arg(i, 6, 10, QLatin1Char('0'))};
              });
  insert_rows(db,
              QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, "
                             "event_type, description, debt_original, credit_original, currency) VALUES "),
              QStringLiteral("(%s, %s, %s, %s, 'NAKİT GİRİŞ (TAHSİLAT)', '', 0, %s, 'TRY')"), history, [persons](int i) {
                const QString person = i % 1000 == 0 ? QStringLiteral("Ayşe Yılmaz")
                                                     : QStringLiteral("Müşteri %1").arg(i % persons, 6, 10, QLatin1Char('0'));
                // The credit runs from 100 to 999 and then starts again.
                return core::Params{core::new_uuid(), kProfile, person,
                                    QStringLiteral("2020-01-01 10:00:00"), 100 + i % 900};
              });
}

void set_up() {
  set_up_shop(kStockRows, 2 * kEntries);
  // The ledger is filled before any posting, so the statement logs are captured against tables of
  // full size.
  seed_ledger();
  Shop& s = shop();
  QuickShop& q = quick();
  q.persons = std::make_unique<crm::PersonManager>(*s.dm);
  q.debts = std::make_unique<crm::DebtManager>(*s.dm);
  crm::QuickEntryServices& v = q.services;
  v.data_manager = s.dm.get();
  v.person_manager = q.persons.get();
  v.debt_manager = q.debts.get();
  v.customer_history_manager = s.history.get();
  v.stock_manager = s.stock.get();
  v.ziynet_stock_manager = s.ziynet_stock.get();
  v.scrap_stock_manager = s.scrap_stock.get();
  v.product_manager = s.products.get();
  v.ziynet_manager = s.ziynets.get();
  v.scrap_manager = s.scraps.get();
  v.barcode_history_manager = s.barcodes.get();
  v.stock_movement_manager = s.movements.get();
  // Keyed by account: the cash entry below names the same kCash in its account_data.
  v.cash_managers = crm::TransactionManagers{{kCash, s.cash_tx.get()}};
  v.card_managers = crm::TransactionManagers{{kCard, s.card_tx.get()}};
  v.lang = &q.lang;
  v.user_name = QStringLiteral("Kasiyer");

  // Taken once, so all entries of a run carry the same date even when it passes midnight.
  const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
  q.cash.entry = QVariantMap{{QStringLiteral("date"), today},
                             {QStringLiteral("description"), QStringLiteral("Tahsilat")},
                             {QStringLiteral("action_type"), QStringLiteral("save")},
                             {QStringLiteral("account_data"), QStringList{QStringLiteral("cash"), kCash}},
                             {QStringLiteral("amount"), 500.0},
                             {QStringLiteral("currency"), QStringLiteral("TRY")},
                             {QStringLiteral("affect_cash"), true}};
  q.stock.entry = QVariantMap{{QStringLiteral("date"), today},
                              {QStringLiteral("description"), QStringLiteral("Satış")},
                              {QStringLiteral("action_type"), QStringLiteral("save")},
                              {QStringLiteral("product"), QStringLiteral("Yüzük")},
                              {QStringLiteral("depot"), QStringLiteral("Merkez")},
                              {QStringLiteral("quantity"), 1.0},
                              {QStringLiteral("price"), 1000.0},
                              {QStringLiteral("currency"), QStringLiteral("TRY")},
                              {QStringLiteral("affect_real"), true},
                              {QStringLiteral("affect_cash"), true}};
  // Loops over pointers so that the captured log lands in the Kind inside q and not in a copy.
  for (Kind* kind : {&q.cash, &q.stock}) {
    auto post = [&q, kind] {
      // Each posting gets its own copy of the map, so whatever the call does to it cannot carry
      // over into the next entry.
      QVariantMap entry = kind->entry;
      crm::post_quick_entry(q.services, QString::fromUtf8(kind->mode), QStringLiteral("Ayşe Yılmaz"), entry);
    };
    // Warm caches (column lists, pools) first: the floor replays what an entry sends in steady state.
    for (int i = 0; i < 3; ++i) post();
    // This posts for real as well, so the account already holds the warm-up and captured entries
    // of both sorts when the timing starts.
    kind->log = capture_statements(post);
    std::fprintf(stderr, "%s: %zu statements per entry\n", kind->mode, kind->log.size());
  }
  // Read once during set-up, which keeps these lookups out of the benchmarks. floor() hands the
  // set to replay_raw along with each log.
  q.fixed_ids = fixed_ids_of(s.database, {"profiles", "depots", "persons", "financial_accounts", "stock_items",
                                          "product_definitions", "categories"});
}

void floor(benchmark::State& state, Kind& kind) {
  Shop& s = shop();
  RawSession raw(testsupport::test_server(), s.database);
  kind.floor_seconds = replay_raw(state, raw, kind.log, quick().fixed_ids, kEntries);
  state.counters["statements"] = static_cast<double>(kind.log.size());
}

void posting(benchmark::State& state, Kind& kind) {
  QuickShop& q = quick();
  // A separate stopwatch around the call alone, so copying the entry map does not count towards
  // the ratio.
  double total = 0.0;
  for (auto _ : state) {
    QVariantMap entry = kind.entry;
    const auto started = std::chrono::steady_clock::now();
    crm::post_quick_entry(q.services, QString::fromUtf8(kind.mode), QStringLiteral("Ayşe Yılmaz"), entry);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  const double per_entry = total / static_cast<double>(state.iterations());
  // With 4 s spent on 1,000 entries, per_entry is 0.004 s; against a floor of 0.002 s the ratio is
  // 2. The check avoids dividing by zero when the floor was filtered out.
  if (kind.floor_seconds > 0) state.counters["ratio_to_floor"] = per_entry / kind.floor_seconds;
}

void BM_RawFloorCash(benchmark::State& state) { floor(state, quick().cash); }
void BM_PostCashEntry(benchmark::State& state) { posting(state, quick().cash); }
void BM_RawFloorStock(benchmark::State& state) { floor(state, quick().stock); }
void BM_PostStockEntry(benchmark::State& state) { posting(state, quick().stock); }

// Each floor is registered ahead of its posting because posting() reads the floor_seconds it
// leaves behind. Real time is used because much of the cost is waiting for the server, which this
// process's CPU time would miss.
BENCHMARK(BM_RawFloorCash)->Iterations(kEntries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostCashEntry)->Iterations(kEntries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFloorStock)->Iterations(kEntries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostStockEntry)->Iterations(kEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  int rc = 0;
  try {
    // q is a static that lives until the process exits, so its two managers are released by hand
    // before the shop they were built on is torn down.
    rc = run_benchmarks(argc, argv, set_up, [] {
      quick().persons.reset();
      quick().debts.reset();
      tear_down_shop();
    });
  } catch (const std::exception& e) {
    // An exception that leaves the run, for example from seeding, ends as a message and exit code
    // 1.
    std::fprintf(stderr, "bench_quick_entry: %s\n", e.what());
    rc = 1;
  }
  return rc;
}
