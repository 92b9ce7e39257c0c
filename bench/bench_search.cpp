// The search page over 100,000 persons and 100,000 product definitions: a 2-letter search from
// the key press until every hit is in the list, against the raw floor of the statements the search
// sends, captured from the server's log and sent again through Connector/C. And the agenda: saving
// one note among 3,000, against one raw upsert.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "modules/crm/person_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/tools/calendar_manager.h"
#include "raw_session.h"
#include "statement_log.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/tools/search_results_model.h"
#include "ui/tools/tools_widgets.h"
#include "ui/tools/utility_manager.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times a two-letter search and the saving of one agenda note through the window's own managers,
// each beside raw statements sent in the same iteration. seed() fills one database behind the
// global shop in a fixed order: notes, window, then persons and definitions. The search benchmark
// first records the statements of one search and replays them as its floor, while the note
// benchmark writes its floor statement by hand. Both report the measured time through
// SetIterationTime and add the ratio to the floor as a counter.
const int kPersons = bench_size(100000, 2000);
const int kDefinitions = bench_size(100000, 2000);
const int kNotes = bench_size(3000, 60);
// Two letters that every tenth name holds, in persons and definitions alike.
const char* const kTerm = "ök";

struct Shop : benchshop::WindowShop {
  Shop() : WindowShop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000062")) {}
};

Shop* shop = nullptr;

// Name number 20 of kind "Müşteri" becomes "Müşteri Gökçe 20" and holds the search term; number 21
// becomes "Müşteri Kaya 21" and does not. At full size that gives 10,000 matching names among the
// persons and 10,000 among the definitions.
QString name_for(int i, const char* kind) {
  return QString::fromUtf8(i % 10 == 0 ? "%1 Gökçe %2" : "%1 Kaya %2").arg(QString::fromUtf8(kind)).arg(i);
}

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->open_database();
  const QString profile = shop->profile_id;
  // The notes before the window: its store reads them when it is made.
  benchshop::insert_rows(db, QStringLiteral("INSERT INTO agenda_notes (profile_id, note_key, note_value) VALUES "),
                         QStringLiteral("(%s, %s, %s)"), kNotes, [&](int i) {
                           // One note per consecutive day, so no key repeats. Day 517 is
                           // 01.06.2021 and day 518 is 02.06.2021, the two keys the note benchmark
                           // writes; with 3,000 notes both exist beforehand, with 60 the last day
                           // is 29.02.2020 and neither does.
                           return core::Params{profile, QDate(2020, 1, 1).addDays(i).toString(QStringLiteral("dd.MM.yyyy")),
                                               QStringLiteral(R"({"html": "<p>Not %1 — ödeme</p>", "is_reminder": false})").arg(i)};
                         });
  // Persons and definitions follow after this, so the window's start-up does not have to load
  // them.
  shop->open_window();
  benchshop::insert_rows(db, QStringLiteral("INSERT INTO persons (id, profile_id, full_name, phone_number) VALUES "),
                         QStringLiteral("(%s, %s, %s, %s)"), kPersons, [&](int i) {
                           // The number is padded to seven digits, so person 42 gets "0532
                           // 0000042" and each phone number is distinct.
                           return core::Params{core::new_uuid(), profile, name_for(i, "Müşteri"),
                                               QStringLiteral("0532 %1").arg(i, 7, 10, QLatin1Char('0'))};
                         });
  benchshop::insert_rows(
      db, QStringLiteral("INSERT INTO product_definitions (id, profile_id, stock_type, name, barcode_header, karat_purity) VALUES "),
      QStringLiteral("(%s, %s, %s, %s, %s, '22')"), kDefinitions, [&](int i) {
        // The types rotate by three and the matching names by ten, so the hits are spread over all
        // three types. The purity is written into the row template, which leaves five bound values
        // per row.
        static const char* const types[] = {"Product", "Scrap", "Ziynet"};
        return core::Params{core::new_uuid(), profile, QString::fromLatin1(types[i % 3]), name_for(i, "Bilezik"),
                            QStringLiteral("BRC%1").arg(i)};
      });
}

void teardown() {
  delete shop;
  shop = nullptr;
}

void BM_SearchTwoLetters(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  ZivazezEdovaRaz& w = *shop->window;
  // Looked up once and kept for the whole run; the hit count is read from it after each search.
  utils::SearchResultsModel* model =
      utils::search_results_model(testsupport::part<ToolsWidgets>(w).search_results_table);
  // Both the results model and the input field are needed below, so a window lacking either ends
  // the benchmark before the loop starts.
  if (!model || !testsupport::part<ToolsWidgets>(w).search_input) {
    state.SkipWithError("no search page");
    return;
  }
  testsupport::part<ToolsWidgets>(w).search_input->setText(QString::fromUtf8(kTerm));
  // One complete search is run to record its statements, so the floor uses the same term and data.
  // It also means that the first timed search is not the first one in the process.
  const std::vector<QByteArray> statements =
      benchshop::capture_statements([&w] { testsupport::part<utils::UtilityManager>(w)._perform_search(); });
  double floor_ms = 0, search_ms = 0;
  int n = 0, hits = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer raw;
    raw.start();
    // The floor is the sum of all captured statements, sent one after the other on a single
    // connection.
    for (const QByteArray& sql : statements) session.run(sql);
    floor_ms += raw.nsecsElapsed() / 1e6;

    // Setting the text stays outside the clock; the search is then called directly, without
    // waiting for the field to trigger it.
    testsupport::part<ToolsWidgets>(w).search_input->setText(QString::fromUtf8(kTerm));
    QElapsedTimer clock;
    clock.start();
    testsupport::part<utils::UtilityManager>(w)._perform_search();
    // Handling the pending events belongs to the measured time, so work the search leaves to the
    // event loop is counted.
    QApplication::processEvents();
    const qint64 took = clock.nsecsElapsed();
    search_ms += took / 1e6;
    state.SetIterationTime(took / 1e9);
    // Holds the count of the last iteration, which is the one reported.
    hits = model->hit_count();
  }
  state.counters["statements"] = static_cast<double>(statements.size());
  state.counters["hits"] = hits;
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["search_ms"] = search_ms / n;
  state.counters["search_to_raw"] = floor_ms > 0 ? search_ms / floor_ms : 0.0;
}

void BM_SaveOneNoteAmongMany(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  utils::CalendarManager& store = *testsupport::part<AppServices>(*shop->window).calendar_manager;
  // Tests for fewer, not for a different number: with the small seed, saving adds days that were
  // not there, and a repeated run must still pass.
  if (store.data().size() < kNotes) {
    state.SkipWithError("notes not loaded");
    return;
  }
  const QByteArray profile = shop->profile_id.toUtf8();
  double floor_ms = 0, save_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer raw;
    raw.start();
    // The counter n changes the text each time. With an unchanged value the server would have
    // nothing to write, and the floor would come out too low.
    session.run("INSERT INTO agenda_notes (profile_id, note_key, note_value) VALUES ('" + profile +
                "', '01.06.2021', '{\"html\": \"<p>ham " + QByteArray::number(n) +
                "</p>\", \"is_reminder\": true}') ON DUPLICATE KEY UPDATE note_value = VALUES(note_value)");
    floor_ms += raw.nsecsElapsed() / 1e6;

    QElapsedTimer clock;
    clock.start();
    // Uses the day after the raw statement's, so the two sides never write the same row. The text
    // changes with n here too.
    store.save_note(QStringLiteral("02.06.2021"), QStringLiteral("<p>Kapora %1 — Çarşı</p>").arg(n), true);
    const qint64 took = clock.nsecsElapsed();
    save_ms += took / 1e6;
    state.SetIterationTime(took / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["save_ms"] = save_ms / n;
  state.counters["save_to_raw"] = floor_ms > 0 ? save_ms / floor_ms : 0.0;
}

BENCHMARK(BM_SearchTwoLetters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// A single save is short, so it gets 20 iterations where the search gets 3.
BENCHMARK(BM_SaveOneNoteAmongMany)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // Comes before QApplication because Qt reads environment variables during its construction.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
