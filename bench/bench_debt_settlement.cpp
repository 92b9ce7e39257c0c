// Receivables and payables of a profile with 100,000 debt records, 10,000 of them open money debts
// of one person: both tables with their labels (the call until the first batch, the whole fill, and
// the longest stretch the GUI thread spent away from its event loop), and one quick payment spread
// over that person's open debts. Each against the plain indexed SELECT of the same rows through
// Connector/C, in the same run.

#include "bench_database.h"
#include "bench_size.h"
#include "core/ids.h"
#include "event_loop_run.h"
#include "raw_session.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/money/money_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures two debt screens against raw reads of the same rows. seed() fills a database, opens the
// window over it and points the window's widget fields at controls owned by Shop, so the
// benchmarks can set inputs and inspect results directly. Both benchmarks use the global shop, and
// each iteration first times the raw SELECT, then the program's own path, reporting only the
// latter as iteration time. The payments change the stored debts, so later iterations do not start
// from the seeded state.
const int kDebts = bench_size(100000, 2000);
// seed() uses kDebts / kOwnOpen as a stride, so this must be neither zero nor above kDebts. Both
// pairs of sizes keep the stride at 10: 100000 / 10000 and 2000 / 200.
const int kOwnOpen = bench_size(10000, 200);
// A modulus for the name number. Rows at multiples of 10 go to kPerson, so with 1000 the other
// rows use 900 distinct names.
const int kOtherPersons = bench_size(1000, 50);
const QString kPerson = QStringLiteral("Ayşe Yılmaz");

struct Shop : benchshop::WindowShop {
  Shop() : WindowShop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000050")) {}
  QComboBox filter, person, currency, account;
  // Tables start with no rows and 6 columns; column 5, the last, is the one BM_DebtTables checks
  // to see whether a row is filled.
  QTableWidget receivables{0, 6}, payables{0, 6};
  QLabel receivables_label, payables_label;
  QLineEdit amount, description;
};

// A pointer because widgets can only be built once the QApplication exists; seed() creates the
// object after that.
Shop* shop = nullptr;

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->open_database();
  const QString profile = shop->profile_id;
  // Every 10th record is the person's open money receivable; the rest mix sides, kinds and states.
  benchshop::insert_rows(
      db,
      QStringLiteral("INSERT INTO debt_records (id, profile_id, person_full_name, record_type, transaction_date, "
                     "debt_category, original_amount, currency, total_amount_base, product_name, product_quantity, "
                     "description, due_date, is_paid, paid_amount_base, paid_quantity) VALUES "),
      QStringLiteral("(%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s)"), kDebts, [&](int i) {
        // With a stride of 10, rows 0, 10, 20 and so on belong to kPerson. Later conditions test
        // own first, so these rows stay cash, receivable and unpaid whatever their index: row 70
        // is open although 70 % 7 is 0.
        const bool own = i % (kDebts / kOwnOpen) == 0;
        const bool cash = own || i % 3 != 0;
        // Row 25 gives year 2020, month 1 + 1 = 02 and day 1 + 25 = 26, so 2020-02-26. Days stop
        // at 28, which keeps the date valid in every month.
        const QString date = QStringLiteral("20%1-%2-%3")
                                 .arg(15 + i % 10)
                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        const double total = 100.0 + i % 900;
        // The 16 values must follow the column list in order. Row 21, for example, is a paid
        // payable for 2 pieces of product: 21 is odd, divisible by 3 and by 7, and 1 + 21 % 5 = 2.
        // It has no due date, as 21 % 4 is not 0.
        return core::Params{core::new_uuid(),
                            profile,
                            own ? kPerson : QStringLiteral("Müşteri %1 Öztürk").arg(1 + i % kOtherPersons),
                            own || i % 2 == 0 ? QStringLiteral("Receivable") : QStringLiteral("Payable"),
                            date,
                            cash ? QStringLiteral("Cash") : QStringLiteral("Product"),
                            cash ? total : 0.0,
                            QStringLiteral("TRY"),
                            cash ? total : 0.0,
                            cash ? QVariant() : QVariant(QStringLiteral("Bilezik")),
                            cash ? 0.0 : 1.0 + i % 5,
                            QStringLiteral("Vadeli satış"),
                            i % 4 == 0 ? QVariant(date) : QVariant(),
                            !own && i % 7 == 0 ? 1 : 0,
                            0.0,
                            0.0};
      });
  shop->open_window();
  ZivazezEdovaRaz& w = *shop->window;
  testsupport::part<QMainWindow>(w).resize(1024, 768);
  testsupport::part<QMainWindow>(w).show();
  // The single entry means "show all". BM_DebtTables relies on an unfiltered view, since it waits
  // until the two tables together hold kDebts rows.
  shop->filter.addItem(QStringLiteral("Tümünü Göster"));
  testsupport::part<CustomersWidgets>(w).accounts_person_combo = &shop->filter;
  testsupport::part<CustomersWidgets>(w).receivables_table = &shop->receivables;
  testsupport::part<CustomersWidgets>(w).payables_table = &shop->payables;
  testsupport::part<CustomersWidgets>(w).receivables_summary_label = &shop->receivables_label;
  testsupport::part<CustomersWidgets>(w).payables_summary_label = &shop->payables_label;
  shop->person.addItem(kPerson);
  shop->currency.addItem(QStringLiteral("TRY"));
  // firstKey() needs a non-empty map, so both a null pointer and an empty map are checked first.
  const QString cash_id =
      testsupport::part<AppServices>(w).cash_managers && !testsupport::part<AppServices>(w).cash_managers->isEmpty()
          ? testsupport::part<AppServices>(w).cash_managers->firstKey()
          : QString();
  // The item's data carries the account kind and id as a two-part list; the visible text is only a
  // label.
  shop->account.addItem(QStringLiteral("Nakit - Kasa"), QStringList{QStringLiteral("cash"), cash_id});
  testsupport::part<CustomersWidgets>(w).quick_acc_person_combo = &shop->person;
  testsupport::part<CustomersWidgets>(w).quick_acc_payment_amount = &shop->amount;
  testsupport::part<CustomersWidgets>(w).quick_acc_payment_currency = &shop->currency;
  testsupport::part<CustomersWidgets>(w).quick_acc_payment_desc = &shop->description;
  testsupport::part<MoneyWidgets>(w).quick_acc_account_combo = &shop->account;
  // Handles events left over from the set-up so they do not fall into the first measurement.
  QApplication::processEvents();
}

// Called by run_benchmarks() while main's QApplication is still alive, which the widgets in Shop
// need when they are destroyed.
void teardown() {
  delete shop;
  shop = nullptr;
}

void BM_DebtTables(benchmark::State& state) {
  ZivazezEdovaRaz& w = *shop->window;
  // Connected once outside the loop, so connection time stays out of the floor.
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  const QByteArray floor_sql =
      "SELECT * FROM debt_records WHERE profile_id = '" + shop->profile_id.toUtf8() + "' AND is_deleted = 0";
  double floor_ms = 0, first_ms = 0, total_ms = 0, stall_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer raw;
    raw.start();
    // A short read would make the floor look faster than it is, so a wrong count marks the
    // benchmark as failed.
    if (session.run(floor_sql) != kDebts) state.SkipWithError("raw read missed rows");
    floor_ms += raw.nsecsElapsed() / 1e6;

    const benchshop::LoopRun run = benchshop::run_from_event_loop(
        [&w] { testsupport::part<crm::CRMManager>(w).update_accounts_tab_display(); },
        [](qint64, qint64) {
          const int r = shop->receivables.rowCount(), p = shop->payables.rowCount();
          // Row counts alone do not prove the cells are there, so the last row of each table must
          // also have its last item. An empty table gives item(-1, 5), which is null, so the wait
          // goes on.
          return r + p == kDebts && shop->receivables.item(r - 1, 5) && shop->payables.item(p - 1, 5);
        });
    if (run.finished_ns < 0) state.SkipWithError("tables never filled");
    const qint64 first = run.step_ns, done = run.finished_ns, widest = run.longest_stall_ns;
    first_ms += first / 1e6;
    total_ms += done / 1e6;
    stall_ms += widest / 1e6;
    // The library expects seconds while the counters use milliseconds: 2,500,000 ns is 0.0025 s
    // here and 2.5 ms there.
    state.SetIterationTime(done / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["first_batch_ms"] = first_ms / n;
  state.counters["total_ms"] = total_ms / n;
  state.counters["longest_stall_ms"] = stall_ms / n;
  // Dividing the sums equals dividing the averages, since n cancels out; a zero floor reports 0
  // instead of dividing by it.
  state.counters["first_batch_to_raw"] = floor_ms > 0 ? first_ms / floor_ms : 0.0;
  state.counters["total_to_raw"] = floor_ms > 0 ? total_ms / floor_ms : 0.0;
}

void BM_QuickPayment(benchmark::State& state) {
  ZivazezEdovaRaz& w = *shop->window;
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  const QByteArray floor_sql = "SELECT * FROM debt_records WHERE profile_id = '" + shop->profile_id.toUtf8() +
                               "' AND person_full_name = '" + kPerson.toUtf8() + "' AND is_deleted = 0";
  double floor_ms = 0, run_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer raw;
    raw.start();
    // A lower bound is enough here. The query does not filter on is_paid, so debts settled by
    // earlier iterations are still counted.
    if (session.run(floor_sql) < kOwnOpen) state.SkipWithError("raw read missed rows");
    floor_ms += raw.nsecsElapsed() / 1e6;

    // Set again each time because an accepted payment leaves the field empty. The person's debts
    // start at 100, so 150 can reach past one debt, and five payments total 750, far below what is
    // owed.
    shop->amount.setText(QStringLiteral("150"));
    QElapsedTimer clock;
    clock.start();
    testsupport::part<crm::CRMManager>(w)._handle_quick_payment(QStringLiteral("Receivable"));
    const qint64 spent = clock.nsecsElapsed();
    // An emptied amount field is the sign that the payment went through; text still in it means a
    // refusal. The time was taken before this check.
    if (!shop->amount.text().isEmpty()) state.SkipWithError("quick payment refused");
    run_ms += spent / 1e6;
    state.SetIterationTime(spent / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["quick_payment_ms"] = run_ms / n;
  state.counters["quick_payment_to_raw"] = floor_ms > 0 ? run_ms / floor_ms : 0.0;
}

// Manual time counts only what SetIterationTime() receives, which leaves out the raw reads.
// Registered first, so the tables are measured before any payment alters the debts.
BENCHMARK(BM_DebtTables)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// The count is fixed because every iteration writes to the database; a count chosen by the library
// would make the amount paid vary between runs.
BENCHMARK(BM_QuickPayment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Comes before the QApplication, which reads its platform settings from the environment when
  // constructed.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
