// The older customer accounts screen's refresh for a person with 20,000 ledger lines (a third of
// them counter-value records, a tenth exchanges) in a profile of 200,000: read, balance pass over
// the whole history with a snapshot per line, summary labels and the rows of one year, against the
// floor of the plain indexed SELECT of that person's rows through Connector/C.

#include "bench_database.h"
#include "bench_size.h"
#include "core/ids.h"
#include "raw_session.h"
#include "support/window_parts.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Seeds a profile with history lines, opens the window on it, puts the account widgets on a page
// of their own, and times one refresh against one raw read in each iteration. seed() builds the
// shared `shop`; the benchmark takes the window, the database name and the expected row count from
// it, so seed() has to run first and teardown() last. The raw read and the refresh each check
// their row count, so a pass that reads too little ends as an error and not as a fast result.
const int kEvents = bench_size(200000, 4000);
// Has to divide kEvents without remainder, because seed() uses the quotient to pick this person's
// lines: 200,000 / 20,000 = 10 makes every tenth line theirs. With 7,000 and 2,000 the quotient
// would be 3, giving 2,334 own lines, and the row check of the raw read would fail.
const int kOwnEvents = bench_size(20000, 400);
const int kOtherPersons = bench_size(500, 50);
const QString kPerson = QStringLiteral("Ayşe Yılmaz");

struct Shop : benchshop::WindowShop {
  Shop() : WindowShop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000076")) {}
  // Owns the account widgets through Qt's parent link, so resetting it deletes them all.
  std::unique_ptr<QWidget> page;
  // Number of table rows a correct refresh leaves for the date range set in seed().
  int rows_in_range = 0;
};

Shop* shop = nullptr;

// The test for 10 comes first, so 30, divisible by both, becomes an exchange. That leaves 30% of
// the lines as counter-value records, 10% as exchanges and 60% as plain text. seed() repeats the
// same two conditions to choose currency and amounts, so a change here has to be made there too.
QString description_for(int i) {
  if (i % 10 == 0)
    return QStringLiteral(R"({"mode": "ExchangePayable", "exchange_items": [{"type": "TRY", "amount": %1}, )"
                          R"({"type": "Has", "amount": 1, "gram": 2.5, "karat": "22"}]})")
        .arg(1000 + i % 500);
  if (i % 3 == 0)
    return QStringLiteral(R"({"mode": "ProductPaidOut", "main_product": "Bilezik", "main_qty": 1, )"
                          R"("exchange_items": [{"type": "USD", "amount": %1}]})")
        .arg(10 + i % 90);
  return QStringLiteral("Elden ödeme");
}

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->open_database();
  const QString profile = shop->profile_id;
  // Person 0 carries the measured name; the history rows refer to persons by full name and not by
  // id, so the spelling has to be the same in both inserts.
  benchshop::insert_rows(db, QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES "),
                         QStringLiteral("(%s, %s, %s)"), kOtherPersons + 1, [&](int i) {
                           return core::Params{core::new_uuid(), profile,
                                               i == 0 ? kPerson : QStringLiteral("Müşteri %1").arg(i)};
                         });
  benchshop::insert_rows(
      db,
      QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                     "description, currency, debt_original, credit_original) VALUES "),
      QStringLiteral("(%s, %s, %s, %s, %s, %s, %s, %s, %s)"), kEvents, [&](int i) {
        const bool own = i % (kEvents / kOwnEvents) == 0;
        // Own lines are renumbered without gaps (i = 50 becomes n = 5), so the remainders below
        // spread evenly over them. With the raw i, always a multiple of 10, each own line would be
        // an exchange dated 2015.
        const int n = own ? i / (kEvents / kOwnEvents) : i;
        // Years run from 2015 to 2024 and days stop at 28, so each month has a valid date. n = 5
        // gives 2020-06-06 05:05:00. The whole pattern repeats after 840 lines, so some lines
        // share a timestamp and the floor's second sort key has work to do.
        const QString date = QStringLiteral("20%1-%2-%3 %4:%5:00")
                                 .arg(15 + n % 10)
                                 .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                                 .arg(n % 24, 2, 10, QLatin1Char('0'))
                                 .arg(n % 60, 2, 10, QLatin1Char('0'));
        // Records keep their amounts in the JSON description, so their debt and credit columns are
        // zero. A plain line has both: n = 5 gets a debt of 55 and a credit of 5.
        const bool record = n % 3 == 0 || n % 10 == 0;
        return core::Params{core::new_uuid(),
                            profile,
                            own ? kPerson : QStringLiteral("Müşteri %1").arg(1 + i % kOtherPersons),
                            date,
                            QStringLiteral("Nakit"),
                            description_for(n),
                            record ? QStringLiteral("Karma") : QStringLiteral("TRY"),
                            record ? 0.0 : 50.0 + n % 100,
                            record ? 0.0 : double(n % 7)};
      });
  // Only n % 10 == 5 falls in 2020, the year set in the date edits below: 2,000 of 20,000 lines.
  // Changing the year formula or the range means changing this too.
  shop->rows_in_range = kOwnEvents / 10;
  shop->open_window();
  ZivazezEdovaRaz& w = *shop->window;
  // The host the program does not build: the widgets as window members.
  shop->page = std::make_unique<QWidget>();
  QWidget* page = shop->page.get();
  testsupport::part<CustomersWidgets>(w).acc_tab_person_combo = new QComboBox(page);
  // The first item added to an empty combo box becomes the current one, so the person is selected
  // without a further call.
  testsupport::part<CustomersWidgets>(w).acc_tab_person_combo->addItem(kPerson);
  testsupport::part<CustomersWidgets>(w).acc_tab_start_date = new QDateEdit(QDate(2020, 1, 1), page);
  testsupport::part<CustomersWidgets>(w).acc_tab_end_date = new QDateEdit(QDate(2020, 12, 31), page);
  testsupport::part<CustomersWidgets>(w).acc_tab_name_label = new QLabel(page);
  testsupport::part<CustomersWidgets>(w).acc_tab_phone_label = new QLabel(page);
  testsupport::part<CustomersWidgets>(w).acc_tab_address_label = new QLabel(page);
  testsupport::part<CustomersWidgets>(w).acc_tab_borclu_label = new QLabel(page);
  testsupport::part<CustomersWidgets>(w).acc_tab_alacakli_label = new QLabel(page);
  testsupport::part<CustomersWidgets>(w).acc_tab_history_table_legacy = new QTableWidget(0, 7, page);
  for (auto* button : {&testsupport::part<CustomersWidgets>(w).acc_tab_nakit_giris_btn,
                       &testsupport::part<CustomersWidgets>(w).acc_tab_nakit_cikis_btn,
                       &testsupport::part<CustomersWidgets>(w).acc_tab_urun_giris_btn,
                       &testsupport::part<CustomersWidgets>(w).acc_tab_urun_cikis_btn})
    *button = new QPushButton(page);
  page->resize(1024, 700);
  page->show();
  // Lets the first show and paint happen here, outside the timed passes.
  QApplication::processEvents();
}

void teardown() {
  // The page and its widgets go while the window still exists; the check covers a call without a
  // seeded shop.
  if (shop) shop->page.reset();
  delete shop;
  shop = nullptr;
}

void BM_LegacyAccountsRefresh(benchmark::State& state) {
  ZivazezEdovaRaz& w = *shop->window;
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  // Selects the person's whole history, not just the year shown, since the balances need the
  // earlier lines too.
  const QByteArray floor_sql = "SELECT * FROM customer_history_events WHERE profile_id = '" +
                               shop->profile_id.toUtf8() + "' AND person_full_name = '" + kPerson.toUtf8() +
                               "' ORDER BY event_date ASC, created_at ASC";
  double floor_ms = 0, refresh_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer raw;
    raw.start();
    if (session.run(floor_sql) != kOwnEvents) state.SkipWithError("raw read missed rows");
    floor_ms += raw.nsecsElapsed() / 1e6;

    QElapsedTimer timer;
    timer.start();
    testsupport::part<crm::CRMManager>(w)._update_new_accounts_tab_view();
    const qint64 took = timer.nsecsElapsed();
    // Checked after the clock is read, so the check costs the refresh nothing.
    if (testsupport::part<CustomersWidgets>(w).acc_tab_history_table_legacy->rowCount() != shop->rows_in_range)
      state.SkipWithError("rows missing");
    refresh_ms += took / 1e6;
    // Manual time is given in seconds, while the counters are in milliseconds.
    state.SetIterationTime(took / 1e9);
    // Paints the refresh asked for are handled here, so they count neither in this refresh nor in
    // the next raw read.
    QApplication::processEvents();
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["refresh_ms"] = refresh_ms / n;
  state.counters["refresh_to_raw"] = floor_ms > 0 ? refresh_ms / floor_ms : 0.0;
}

BENCHMARK(BM_LegacyAccountsRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, because Qt picks its platform plugin in that constructor.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
