// The customer accounts page's statement for a person with 5,000 ledger lines in a profile of
// 1,000,000: the whole fill (read, sort, rows, balance at the cutoff) until its rows are in,
// against the floor of the plain indexed SELECT of that person's rows through Connector/C, and the
// longest stretch the GUI thread spent without returning to its event loop while the fill ran.

#include "bench_database.h"
#include "bench_size.h"
#include "core/ids.h"
#include "event_loop_run.h"
#include "modules/crm/customer_history_manager.h"
#include "raw_session.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/window/shell_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kEvents = bench_size(1000000, 20000);
const int kOwnEvents = bench_size(5000, 100);
const int kOtherPersons = bench_size(1000, 50);
const QString kPerson = QStringLiteral("Ayşe Yılmaz");

struct Shop : benchshop::WindowShop {
  Shop() : WindowShop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000047")) {}
};

Shop* shop = nullptr;

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->open_database();
  const QString profile = shop->profile_id;
  benchshop::insert_rows(db, QStringLiteral("INSERT INTO persons (id, profile_id, full_name, phone_number) VALUES "),
                         QStringLiteral("(%s, %s, %s, %s)"), kOtherPersons + 1, [&](int i) {
                           return core::Params{core::new_uuid(), profile,
                                               i == 0 ? kPerson : QStringLiteral("Müşteri %1 Öztürk").arg(i),
                                               QStringLiteral("0532 %1").arg(i)};
                         });
  // Every 200th line is the person's; plain cash lines and description records alternate.
  benchshop::insert_rows(
      db,
      QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                     "description, currency, debt_original, credit_original, transaction_amount) VALUES "),
      QStringLiteral("(%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)"), kEvents, [&](int i) {
        const bool own = i % (kEvents / kOwnEvents) == 0;
        const bool record = i % 2 == 0;
        const QString date = QStringLiteral("20%1-%2-%3 %4:%5:00")
                                 .arg(15 + i % 10)
                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                 .arg(i % 24, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        const QString description =
            record ? QStringLiteral(R"({"mode": "ProductOut", "main_product": "22", "main_qty": 1, "main_total_gram": 4.5, )"
                                    R"("exchange_items": [{"type": "TRY", "amount": %1}]})")
                         .arg(100 + i % 900)
                   : QStringLiteral("Elden ödeme");
        return core::Params{core::new_uuid(),
                            profile,
                            own ? kPerson : QStringLiteral("Müşteri %1 Öztürk").arg(1 + i % kOtherPersons),
                            date,
                            record ? QStringLiteral("ProductOut") : QStringLiteral("Nakit"),
                            description,
                            QStringLiteral("TRY"),
                            record ? 0.0 : 50.0 + i % 100,
                            0.0,
                            record ? 100.0 + i % 900 : 50.0 + i % 100};
      });
  shop->open_window();
  testsupport::part<QMainWindow>(*shop->window).resize(1024, 768);
  testsupport::part<QMainWindow>(*shop->window).show();
  testsupport::part<ShellWidgets>(*shop->window)
      .tabs->setCurrentWidget(testsupport::part<ShellWidgets>(*shop->window).contacts_tab_widget);
  QApplication::processEvents();
}

void teardown() {
  delete shop;
  shop = nullptr;
}

void BM_StatementFill(benchmark::State& state) {
  ZivazezEdovaRaz& w = *shop->window;
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  const QByteArray floor_sql = "SELECT * FROM customer_history_events WHERE profile_id = '" +
                               shop->profile_id.toUtf8() + "' AND person_full_name = '" + kPerson.toUtf8() + "'";
  double floor_ms = 0, read_ms = 0, fill_ms = 0, stall_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer raw;
    raw.start();
    if (session.run(floor_sql) != kOwnEvents) state.SkipWithError("raw read missed rows");
    floor_ms += raw.nsecsElapsed() / 1e6;
    // The fill's read alone, to tell it from the rows' widgets.
    raw.restart();
    benchmark::DoNotOptimize(
        testsupport::part<AppServices>(w).customer_history_manager->get_all_with_person_name(kPerson));
    read_ms += raw.nsecsElapsed() / 1e6;

    // The fill runs from the event loop as a choice in the selector does; its rows come from a
    // worker, and the paints they ask for in the turns after them.
    crm::CRMManager& controller = testsupport::part<crm::CRMManager>(w);
    qint64 filled = -1;
    const benchshop::LoopRun run = benchshop::run_from_event_loop(
        [&w, &controller] {
          testsupport::part<CustomersWidgets>(w).acc_search_combo->setEditText(kPerson);
          controller._update_excel_account_view();
        },
        [&controller, &filled](qint64 now, qint64) {
          if (filled < 0 && !controller.statement_read_pending()) filled = now;
          return filled >= 0 && now >= filled + 100000000;
        });
    const qint64 widest = run.longest_stall_ns;
    if (testsupport::part<CustomersWidgets>(w).excel_table->model()->rowCount() != kOwnEvents)
      state.SkipWithError("statement rows missing");
    fill_ms += filled / 1e6;
    stall_ms += widest / 1e6;
    state.SetIterationTime(filled / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["read_ms"] = read_ms / n;
  state.counters["fill_ms"] = fill_ms / n;
  state.counters["longest_stall_ms"] = stall_ms / n;
  state.counters["fill_to_raw"] = floor_ms > 0 ? fill_ms / floor_ms : 0.0;
}

BENCHMARK(BM_StatementFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
