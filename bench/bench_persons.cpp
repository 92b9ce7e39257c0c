// A shop with 100,000 persons: the person list refill (until the first batch is in, until the
// last one is), the refill of the person pickers, and renaming a person whose name stands on 1,000
// ledger rows among 100,000 rows of other persons. Floors measured raw through Connector/C in the
// same run: the plain SELECT of the live names, and the rename's UPDATEs sent as they are.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/person_rename.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/money/money_widgets.h"
#include "ui/profiles/transfer_widgets.h"
#include "ui/repairs/repairs_widgets.h"
#include "ui/reports/reports_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int kPersons = bench_size(100000, 2000);
const int kOwnRowsPerTable = bench_size(200, 20);     // x 5 name tables = 1,000 rows of the renamed person
const int kOtherRowsPerTable = bench_size(20000, 400);  // x 5 = 100,000 rows of other persons

const char* const kNameTables[][2] = {{"debt_records", "person_full_name"},
                                      {"sales", "customer_full_name"},
                                      {"repair_records", "customer_full_name"},
                                      {"customer_history_events", "person_full_name"},
                                      {"scheduled_transactions", "person_full_name"}};

struct Shop {
  benchshop::BenchDatabase database;
  testsupport::OwnedWindow window;
  QString profile_id = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000003");
  QString person_id = core::new_uuid();
  std::vector<std::unique_ptr<QComboBox>> pickers;
};

Shop* shop = nullptr;

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->database.open(shop->profile_id);

  shop->window = benchshop::open_bench_window();

  const QString profile = shop->profile_id;
  benchshop::insert_rows(db, QStringLiteral("INSERT INTO persons (id, profile_id, full_name, phone_number, address) VALUES "),
              QStringLiteral("(%s, %s, %s, %s, %s)"), kPersons, [&](int i) {
                return core::Params{core::new_uuid(), profile, QStringLiteral("Müşteri %1 Öztürk").arg(i),
                                    QStringLiteral("0532 %1").arg(i), QStringLiteral("Çarşı %1\nKat 2").arg(i)};
              });
  db.execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, 'Ali Veli')"),
                       {shop->person_id, profile});
  for (const auto& [table, column] : kNameTables) {
    const QString head = QStringLiteral("INSERT INTO `%1` (id, profile_id, `%2`) VALUES ")
                             .arg(QString::fromLatin1(table), QString::fromLatin1(column));
    benchshop::insert_rows(db, head, QStringLiteral("(%s, %s, %s)"), kOwnRowsPerTable + kOtherRowsPerTable, [&](int i) {
      return core::Params{core::new_uuid(), profile,
                          i < kOwnRowsPerTable ? QStringLiteral("Ali Veli") : QStringLiteral("Müşteri %1 Öztürk").arg(i)};
    });
  }

  // The pickers a fully built window has: the eight named ones and six counter pages.
  ZivazezEdovaRaz& w = *shop->window;
  for (QPointer<QComboBox>* member :
       {&testsupport::part<CustomersWidgets>(w).acc_search_combo,
        &testsupport::part<RepairsWidgets>(w).repair_customer_combo,
        &testsupport::part<ReportsWidgets>(w).report_customer_combo,
        &testsupport::part<MoneyWidgets>(w).st_person_combo, &testsupport::part<RepairsWidgets>(w).repair_filter_combo,
        &testsupport::part<TransferWidgets>(w).transfer_customer_select_combo}) {
    shop->pickers.push_back(std::make_unique<QComboBox>());
    shop->pickers.back()->setEditable(true);
    *member = shop->pickers.back().get();
  }
  for (const char* type : {"Product", "Scrap", "Ziynet"}) {
    for (const char* page : {"Sale", "Purchase"}) {
      shop->pickers.push_back(std::make_unique<QComboBox>());
      shop->pickers.back()->setEditable(true);
      testsupport::stock_widgets(w)[QString::fromLatin1(type)].insert(
          QString::fromLatin1(page),
          QVariantMap{{"person_combo", AppServices::registry_value(shop->pickers.back().get())}});
    }
  }
}

void teardown() {
  if (!shop) return;
  shop->pickers.clear();
  shop->window.reset();
  shop->database.close();
  delete shop;
  shop = nullptr;
}

double names_floor_ms(benchshop::RawSession& session) {
  QElapsedTimer raw;
  raw.start();
  const auto names = session.column("SELECT full_name FROM persons WHERE profile_id = '" +
                                    shop->profile_id.toUtf8() + "' AND is_deleted = 0");
  benchmark::DoNotOptimize(names);
  return raw.nsecsElapsed() / 1e6;
}

void BM_PersonListRefill(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  QTableWidget* table = testsupport::part<CustomersWidgets>(*shop->window).person_table;
  if (!table) {
    state.SkipWithError("no person table");
    return;
  }
  double floor_ms = 0, first_ms = 0, last_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    floor_ms += names_floor_ms(session);
    QElapsedTimer clock;
    clock.start();
    testsupport::part<crm::CRMManager>(*shop->window).update_person_list_display();
    first_ms += clock.nsecsElapsed() / 1e6;
    while (!table->item(kPersons, 0)) QApplication::processEvents();
    const qint64 filled = clock.nsecsElapsed();
    last_ms += filled / 1e6;
    state.SetIterationTime(filled / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["first_batch_ms"] = first_ms / n;
  state.counters["last_batch_ms"] = last_ms / n;
  state.counters["first_batch_to_raw"] = floor_ms > 0 ? first_ms / floor_ms : 0.0;
  state.counters["last_batch_to_raw"] = floor_ms > 0 ? last_ms / floor_ms : 0.0;
}

void BM_PersonPickerRefill(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  double floor_ms = 0, refill_ms = 0, read_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    floor_ms += names_floor_ms(session);
    QElapsedTimer clock;
    clock.start();
    benchmark::DoNotOptimize(testsupport::part<AppServices>(*shop->window).person_manager->get_person_names());
    read_ms += clock.nsecsElapsed() / 1e6;
    clock.restart();
    testsupport::part<crm::CRMManager>(*shop->window).update_person_comboboxes(true);
    const qint64 took = clock.nsecsElapsed();
    refill_ms += took / 1e6;
    state.SetIterationTime(took / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["refill_ms"] = refill_ms / n;
  state.counters["names_read_ms"] = read_ms / n;
  state.counters["refill_to_raw"] = floor_ms > 0 ? refill_ms / floor_ms : 0.0;
}

void BM_PersonRename(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  crm::PersonManager& persons = *testsupport::part<AppServices>(*shop->window).person_manager;
  const QStringList names{QStringLiteral("Ali Veli"), QStringLiteral("Ayşe Kaya")};
  double floor_ms = 0, rename_ms = 0;
  int n = 0;
  for (auto _ : state) {
    // Raw: the same UPDATEs forth and back, so the names stand as before.
    QElapsedTimer raw;
    raw.start();
    for (int step = 0; step < 2; ++step) {
      const QByteArray from = names[step].toUtf8(), to = names[1 - step].toUtf8();
      const QByteArray profile = shop->profile_id.toUtf8();
      session.run("START TRANSACTION");
      session.run("UPDATE persons SET full_name = '" + to + "' WHERE id = '" + shop->person_id.toUtf8() + "'");
      for (const auto& [table, column] : kNameTables)
        session.run(QByteArray("UPDATE `") + table + "` SET `" + column + "` = '" + to + "' WHERE `" + column +
                    "` = '" + from + "' AND profile_id = '" + profile + "'");
      session.run("UPDATE financial_transactions SET related_person_id = '" + shop->person_id.toUtf8() +
                  "' WHERE related_person_id = '" + shop->person_id.toUtf8() + "' AND profile_id = '" + profile + "'");
      session.run("COMMIT");
    }
    floor_ms += raw.nsecsElapsed() / 2e6;

    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step < 2; ++step) {
      const core::db::ColumnMap data{{QStringLiteral("full_name"), names[1 - step]},
                                     {QStringLiteral("phone_number"), QString()},
                                     {QStringLiteral("address"), QString()},
                                     {QStringLiteral("notes"), QString()}};
      if (!crm::update_person_with_rename(persons, shop->person_id, data, names[step]))
        state.SkipWithError("person row not written");
    }
    const qint64 took = clock.nsecsElapsed();
    rename_ms += took / 2e6;
    state.SetIterationTime(took / 2e9);
    ++n;
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["rename_ms"] = rename_ms / n;
  state.counters["rename_to_raw"] = floor_ms > 0 ? rename_ms / floor_ms : 0.0;
}

BENCHMARK(BM_PersonListRefill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PersonPickerRefill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PersonRename)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
