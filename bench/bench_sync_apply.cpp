// Sync throughput, each measured once against its raw floor in the same run:
// - 10,000 remote events (persons and stock rows, a fifth of them stock merges) through
//   apply_remote_event, one transaction each, vs the same statements (a stock row's lookup of its
//   id and position, then its write) sent raw through Connector/C;
// - a push of 2,000 queued events to the in-process stand-in vs the same bodies POSTed raw
//   through the HTTP helper;
// - one pull pass bringing the same 10,000 events from the stand-in, applied in batches of 250
//   with the pull cursor in each batch's transaction, vs those statements with one cursor write
//   and one commit per 250 sent raw through Connector/C;
// - one pull pass over a 60 MB reply of 4 million tiny events: its time and the growth of the
//   process's peak memory while it runs.

#include "bench_size.h"
#include "core/account/tenant_manager.h"
#include "core/database/db_adapters.h"
#include "core/http_client.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_worker.h"
#include "ratio_reporter.h"
#include "raw_session.h"
#include "support/test_database.h"
#include "support/test_support.h"

#include "cloud_standin/standin_server.h"
#include "core/test_sync_worker_fixture.h"
#include "ui/startup/app_startup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Prepares one list of remote changes, each held both as a payload for the sync worker and as
// equivalent SQL, and runs the two forms against separately seeded databases. Pushes and pulls go
// through an HTTP server living in the same process, whose address reaches the worker by way of an
// environment variable. Each benchmark makes its own database or server, so what they share is the
// event list and two globals that carry the memory figures to main. There the reporter turns the
// paired timings into ratios.
const QString kProfile = QStringLiteral("66666666-6666-4666-8666-666666666666");
const int kEvents = bench_size(10000, 2000);
// Merges and plain stock rows take a fifth each and persons the remaining three fifths: 2,000,
// 2,000 and 6,000 of 10,000.
const int kMerges = kEvents / 5;
const int kPlainStock = kEvents / 5;
const int kFillerStock = bench_size(20000, 400);
constexpr int kPushed = 2000;
// Used only by the raw pull. It has to equal the worker's own batch size, or the two sides would
// commit a different number of times.
constexpr int kPullBatch = 250;
constexpr std::size_t kLargeReply = 60u * 1024u * 1024u;

// One change in two forms: the first four fields feed the worker, the SQL feeds the raw run. An
// empty raw_lookup, as persons have, means that no question is sent before the write.
struct Event {
  QString table, action, record_id;
  Json payload;
  QByteArray raw_sql;  // the row's final upsert, as a hand-written statement
  QByteArray raw_lookup = {};  // a stock row's question for its id and its position, sent first
};

// Adds the quotes and escapes nothing, so the text must hold no quote or backslash. The ids and
// names made here have neither.
QByteArray quoted(const QString& text) { return '\'' + text.toUtf8() + '\''; }

// The one statement a stock row asks before it is written: is its id here, which row holds its
// position (as the worker sends it).
QByteArray stock_lookup(const QString& id, int depot, const QString& name, const char* price) {
  // Gives one row with two answers: whether the id exists, and the id of the row at the same
  // depot, name and price without a barcode, or NULL. The price is compared within 0.0001, and a
  // NULL barcode counts as an empty one. Where several rows match, one that is not deleted wins,
  // then the latest updated.
  return "SELECT EXISTS(SELECT 1 FROM `stock_items` WHERE id = " + quoted(id) +
         ") AS has_id, (SELECT id FROM `stock_items` WHERE profile_id = " + quoted(kProfile) + " AND depot_id = 'D" +
         QByteArray::number(depot) + "' AND item_type_name = " + quoted(name) +
         " AND ABS(COALESCE(purchase_price_base, 0) - " + price +
         ") < 0.0001 AND COALESCE(unique_barcode, '') = '' AND (stock_type = 'Product' OR (stock_type IS NULL AND "
         "'Product' = 'Product')) ORDER BY COALESCE(is_deleted, 0) ASC, updated_at DESC, created_at DESC LIMIT 1) AS "
         "natural_id";
}

// The number fills the last group of the UUID: 42 ends in 000000000042. The different first digit
// keeps filler ids and position ids apart.
QString filler_id(int i) { return QStringLiteral("f0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }
QString position_id(int i) { return QStringLiteral("e0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

// A database with the schema, the profile, filler stock and the positions the merges land in.
std::shared_ptr<core::BaseDBAdapter> seeded_database(const QString& name) {
  auto adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), name);
  // Comes before the raw session is opened, because the inserts below need the database and its
  // tables.
  adapter->connect();
  benchshop::RawSession raw(testsupport::test_server(), name);
  raw.run("INSERT INTO profiles (id, name) VALUES (" + quoted(kProfile) + ", 'Merkez')");
  const auto insert_stock = [&](int count, const std::function<QByteArray(int)>& row) {
    // Sends at most 1,000 rows in one statement, which saves a round trip per row; the inner bound
    // shortens the last statement when the count is no multiple of 1,000.
    for (int start = 0; start < count; start += 1000) {
      QByteArray sql = "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                       "quantity_gr, purchase_price_base, unique_barcode) VALUES ";
      for (int i = start; i < std::min(count, start + 1000); ++i) sql += (i == start ? "" : ", ") + row(i);
      raw.run(sql);
    }
    raw.run("COMMIT");
  };
  // These rows only give the table weight. Their barcodes are not empty, so a lookup by position
  // cannot match them.
  insert_stock(kFillerStock, [](int i) {
    return "(" + quoted(filler_id(i)) + ", " + quoted(kProfile) + ", 'D" + QByteArray::number(i % 4) +
           "', 'Product', 'Ürün " + QByteArray::number(i) + "', 1, 1, 100, 'SYS-F" + QByteArray::number(i) + "')";
  });
  // Row i has the depot, name and price of merge event i and no barcode, so that event's lookup
  // finds it. Its quantity of 2 becomes 3 once the event's 1 is added.
  insert_stock(kMerges, [](int i) {
    return "(" + quoted(position_id(i)) + ", " + quoted(kProfile) + ", 'D" + QByteArray::number(i % 4) +
           "', 'Product', 'Bilezik " + QByteArray::number(i) + "', 2, 2, 250, NULL)";
  });
  return adapter;
}

std::vector<Event> make_events() {
  std::vector<Event> events;
  events.reserve(kEvents);
  const QByteArray profile = quoted(kProfile);
  // Whatever the two stock groups leave of kEvents becomes persons.
  for (int i = 0; i < kEvents - kMerges - kPlainStock; ++i) {
    const QString id = core::new_uuid();
    const QString name = QStringLiteral("Müşteri %1").arg(i);
    Json after{{"id", id.toStdString()}, {"profile_id", kProfile.toStdString()}, {"full_name", name.toStdString()},
               {"phone_number", "0555 000 00 00"}, {"notes", "uzak"}, {"is_deleted", 0}};
    // ADD and UPDATE alternate, but each id is new, so an UPDATE also meets a table without its
    // row. The raw form is therefore an upsert for both, and the payload carries the full row
    // under "after".
    events.push_back({"persons", i % 2 ? "UPDATE" : "ADD", id, Json{{"profile_id", kProfile.toStdString()}, {"after", after}},
                      "INSERT INTO `persons` (`id`, `profile_id`, `full_name`, `phone_number`, `notes`, `is_deleted`) "
                      "VALUES (" + quoted(id) + ", " + profile + ", " + quoted(name) +
                          ", '0555 000 00 00', 'uzak', 0) ON DUPLICATE KEY UPDATE `profile_id` = VALUES(`profile_id`), "
                          "`full_name` = VALUES(`full_name`), `phone_number` = VALUES(`phone_number`), "
                          "`notes` = VALUES(`notes`), `is_deleted` = VALUES(`is_deleted`)"});
  }
  // Quantities and prices are strings with four decimals and the barcode is null. With no barcode,
  // the row can be matched only by its id or its position.
  const auto stock_row = [](const QString& id, int depot, const QString& name, const char* price) {
    return Json{{"id", id.toStdString()},      {"profile_id", kProfile.toStdString()}, {"depot_id", "D" + std::to_string(depot)},
                {"stock_type", "Product"},     {"item_type_name", name.toStdString()},  {"quantity", "1.0000"},
                {"quantity_gr", "1.0000"},     {"purchase_price_base", price},           {"unique_barcode", nullptr},
                {"is_deleted", 0}};
  };
  // No seeded row has these names, so the lookup finds neither the id nor a position and the row
  // is inserted.
  for (int i = 0; i < kPlainStock; ++i) {
    const QString id = core::new_uuid();
    const QString name = QStringLiteral("Yüzük %1").arg(i);
    events.push_back({"stock_items", "ADD", id, Json{{"after", stock_row(id, i % 4, name, "80.0000")}},
                      "INSERT INTO `stock_items` (`id`, `profile_id`, `depot_id`, `stock_type`, `item_type_name`, "
                      "`quantity`, `quantity_gr`, `purchase_price_base`, `unique_barcode`, `is_deleted`) VALUES (" +
                          quoted(id) + ", " + profile + ", 'D" + QByteArray::number(i % 4) + "', 'Product', " +
                          quoted(name) + ", '1.0000', '1.0000', '80.0000', NULL, 0) ON DUPLICATE KEY UPDATE "
                          "`quantity` = VALUES(`quantity`), `quantity_gr` = VALUES(`quantity_gr`)",
                      stock_lookup(id, i % 4, name, "80")});
  }
  // The event's id is new but its position is taken, so the raw form adds to the seeded row and
  // the event's own id is not stored.
  for (int i = 0; i < kMerges; ++i) {
    const QString id = core::new_uuid();
    events.push_back({"stock_items", "ADD", id,
                      Json{{"after", stock_row(id, i % 4, QStringLiteral("Bilezik %1").arg(i), "250.0000")}},
                      "UPDATE `stock_items` SET `quantity` = COALESCE(`quantity`, 0) + 1, "
                      "`quantity_gr` = COALESCE(`quantity_gr`, 0) + 1, `is_deleted` = 0 WHERE id = " +
                          quoted(position_id(i)),
                      stock_lookup(id, i % 4, QStringLiteral("Bilezik %1").arg(i), "250")});
  }
  // Interleave so that merges are spread through the run.
  std::vector<Event> mixed;
  mixed.reserve(events.size());
  // Index of the first stock event; the persons lie before it.
  const std::size_t stock_start = kEvents - kMerges - kPlainStock;
  // Takes three persons, then two stock events, and repeats. The counter i moves only while
  // persons are left; once one group runs out, the rest comes from the other. With 6,000 persons
  // and 4,000 stock events both end together.
  for (std::size_t i = 0, p = 0, s = stock_start; mixed.size() < events.size();) {
    if (p < stock_start && (i++ % 5 < 3 || s >= events.size())) mixed.push_back(std::move(events[p++]));
    else mixed.push_back(std::move(events[s++]));
  }
  return mixed;
}

const std::vector<Event>& events() {
  // Built on the first call and kept, so the raw and the program runs apply the same ids and
  // payloads, each to a database of its own.
  static const std::vector<Event> made = make_events();
  return made;
}

void BM_ApplyRaw(benchmark::State& state) {
  const QString name = testsupport::unique_database_name();
  auto adapter = seeded_database(name);
  benchshop::RawSession raw(testsupport::test_server(), name);
  // With autocommit off, the lookup and the write share one transaction that ends at the explicit
  // COMMIT, which matches the one scope per event on the program's side.
  raw.run("SET autocommit = 0");
  for (auto _ : state) {
    for (const Event& e : events()) {
      // Only stock events have a lookup, so persons cost one statement less.
      if (!e.raw_lookup.isEmpty()) raw.run(e.raw_lookup);
      raw.run(e.raw_sql);
      raw.run("COMMIT");
    }
  }
  // The connection is closed before its database is dropped.
  adapter->close();
  testsupport::drop_database(name);
}

void BM_ApplyRemoteEvents(benchmark::State& state) {
  const QString name = testsupport::unique_database_name();
  auto adapter = seeded_database(name);
  core::SyncWorker worker(*adapter, kProfile);
  for (auto _ : state) {
    for (const Event& e : events()) {
      // A scope for each event, so each one pays for its own commit. The batched way is measured
      // by the pull benchmarks.
      adapter->transaction_scope([&](core::Cursor& cursor) {
        // Lives until the end of the lambda, so the apply call runs entirely within it.
        const core::db::sync_replay_mode replay(true);
        worker.apply_remote_event(e.table, e.action, e.record_id, e.payload, kProfile, cursor);
      });
    }
  }
  // Seeded positions hold 2 and all other rows 1, so a quantity of 3 can only come from a merge
  // that landed once. The count must equal the number of merges.
  const auto merged = adapter->fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM stock_items WHERE quantity = 3"));
  if (!merged || merged->value(QStringLiteral("n")).toLongLong() != kMerges) state.SkipWithError("merges went wrong");
  adapter->close();
  testsupport::drop_database(name);
}

// A stand-in with the demo account signed in and the profile in its catalogue; its token goes in
// the account record.
struct SignedInStandin {
  cloud_standin::CloudStandin standin{cloud_standin::StandinSettings{}};
  QString token;
  SignedInStandin() {
    standin.start();
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
    // Kept as a member because the raw push has to write the Authorization header itself.
    token = synctest::sign_in(standin);
    standin.add_catalogue_profile(kProfile.toStdString(), "Merkez");
  }
};

// A null "before" marks a record that did not exist earlier. Ids are drawn at each call, so the
// raw and the queued payloads have the same shape but not the same ids.
Json queued_payload(int i) {
  return Json{{"profile_id", kProfile.toStdString()},
              {"before", nullptr},
              {"after", Json{{"id", core::new_uuid().toStdString()}, {"full_name", "Müşteri " + std::to_string(i)}}},
              {"meta", Json{{"source", "bench"}}}};
}

void BM_PushRaw(benchmark::State& state) {
  namespace hc = core::http_client;
  SignedInStandin cloud;
  // Bodies are serialised before the loop, so the floor is the cost of the POSTs alone.
  std::vector<QByteArray> bodies;
  for (int i = 0; i < kPushed; ++i)
    bodies.push_back(QByteArray::fromStdString(core::json::dumps_compact(
        Json{{"queue_id", i + 1},          {"transaction_uuid", core::new_uuid().toStdString()},
             {"device_id", "raw-device"},  {"profile_id", kProfile.toStdString()},
             {"table_name", "persons"},    {"action_type", "ADD"},
             {"record_id", core::new_uuid().toStdString()}, {"payload_json", queued_payload(i)},
             {"db_name", "bench"}})));
  const QUrl url(core::SyncWorker::PUSH_ENDPOINT());
  hc::RequestOptions options = hc::request_options({{QStringLiteral("Authorization"), "Bearer " + cloud.token}});
  for (auto _ : state)
    for (const QByteArray& body : bodies)
      if (hc::post_json(url, body, options).status != 200) state.SkipWithError("raw push refused");
}

void BM_PushToVps(benchmark::State& state) {
  SignedInStandin cloud;
  const QString name = testsupport::unique_database_name();
  auto adapter = seeded_database(name);
  core::SyncWorker worker(*adapter, kProfile);
  // The queue is filled ahead of the timed loop, which then covers only reading, sending and
  // clearing it.
  for (int i = 0; i < kPushed; ++i)
    adapter->execute_non_query(
        QStringLiteral("INSERT INTO local_sync_queue (transaction_uuid, table_name, action_type, record_id, "
                       "payload_json) VALUES (%s, 'persons', 'ADD', %s, %s)"),
        {core::new_uuid(), core::new_uuid(), QString::fromStdString(core::json::dumps_compact(queued_payload(i)))});
  for (auto _ : state) {
    // 2,000 events at 200 a pass make ten calls. If a pass took fewer, rows would remain and the
    // check below would report it.
    for (int pass = 0; pass < kPushed / 200; ++pass) worker.push_to_vps();
  }
  const auto left = adapter->fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM local_sync_queue"));
  if (!left || left->value(QStringLiteral("n")).toLongLong() != 0) state.SkipWithError("queue not emptied");
  adapter->close();
  testsupport::drop_database(name);
}

using cloud_standin::CannedReply;
// The stand-in's server would compress a JSON reply, spending seconds of the run on its side of
// the loopback; a type it leaves alone keeps the measure on the pull itself.
const std::vector<std::pair<std::string, std::string>> kUncompressed{{"Content-Type", "application/octet-stream"}};

// An upsert: the first batch creates the profile's cursor row and later ones move it forward.
QByteArray cursor_sql(int event_id) {
  return "INSERT INTO sync_profile_state (profile_id, last_pulled_event_id) VALUES (" + quoted(kProfile) + ", " +
         QByteArray::number(event_id) + ") ON DUPLICATE KEY UPDATE last_pulled_event_id = VALUES(last_pulled_event_id)";
}

void BM_PullRaw(benchmark::State& state) {
  const QString name = testsupport::unique_database_name();
  auto adapter = seeded_database(name);
  benchshop::RawSession raw(testsupport::test_server(), name);
  // Keeps the writes of a batch open until its cursor is written, so that rows and cursor are
  // committed together.
  raw.run("SET autocommit = 0");
  for (auto _ : state) {
    int id = 0;
    for (const Event& e : events()) {
      if (!e.raw_lookup.isEmpty()) raw.run(e.raw_lookup);
      raw.run(e.raw_sql);
      // The count goes up first, so the cursor holds the number of the event just written. 10,000
      // events give 40 commits; the second condition closes a last batch that is not full.
      if (++id % kPullBatch == 0 || id == kEvents) {
        raw.run(cursor_sql(id));
        raw.run("COMMIT");
      }
    }
  }
  adapter->close();
  testsupport::drop_database(name);
}

void BM_PullFromVps(benchmark::State& state) {
  SignedInStandin cloud;
  Json list = Json::array();
  // Ids count from 1 in list order, so the last one equals the number of events.
  int id = 0;
  for (const Event& e : events())
    list.push_back(Json{{"id", ++id},
                        {"table_name", e.table.toStdString()},
                        {"action_type", e.action.toStdString()},
                        {"record_id", e.record_id.toStdString()},
                        {"transaction_uuid", core::new_uuid().toStdString()},
                        {"payload_json", e.payload},
                        {"profile_id", kProfile.toStdString()}});
  // The whole reply is serialised once, before the timing.
  const std::string body = Json{{"status", "ok"}, {"events", list}, {"profile_missing", false}}.dump();
  const QString name = testsupport::unique_database_name();
  auto adapter = seeded_database(name);
  core::SyncWorker worker(*adapter, kProfile);
  int applied = 0;
  // A direct connection runs the lambda inside the emit, so the count is there as soon as the pull
  // returns. It is assigned, not summed, so the check below needs a single signal that lists all
  // the events.
  QObject::connect(&worker, &core::SyncWorker::events_applied, &worker,
                   [&](const QVariantList& events) { applied = static_cast<int>(events.size()); }, Qt::DirectConnection);
  for (auto _ : state) {
    state.PauseTiming();
    cloud.standin.queue_reply("/api/sync/pull/index.php", CannedReply{200, kUncompressed, body, {}});
    state.ResumeTiming();
    worker.pull_from_vps();
  }
  if (applied != kEvents) state.SkipWithError("pull did not apply every event");
  adapter->close();
  testsupport::drop_database(name);
}

// Reads one figure from the process status: a line such as "VmHWM: 20480 kB" gives 20480. The
// result is -1 when the file cannot be opened or has no such field.
long status_kib(const char* field) {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').front().toLong();
  return -1;
}

// Filled by the large-reply benchmark and printed by main after the run, since these figures are
// not ratios that the reporter could work out.
double g_peak_growth_mb = 0;
std::size_t g_large_events = 0;

void BM_PullLargeReply(benchmark::State& state) {
  SignedInStandin cloud;
  std::string body = R"({"status": "ok", "profile_missing": false, "events": [)";
  // The text is reserved in one piece with room for the last event and the closing brackets, so it
  // does not have to move while it grows.
  body.reserve(kLargeReply + 64);
  // Adds {"id":1}, then ,{"id":2} and so on until the limit is reached, so the text passes it by
  // at most one event. The global counts the events for the printed line.
  for (std::size_t id = 1; body.size() < kLargeReply; ++id, ++g_large_events)
    body += (id == 1 ? "" : ",") + (R"({"id":)" + std::to_string(id)) + "}";
  body += "]}";
  const QString name = testsupport::unique_database_name();
  auto adapter = seeded_database(name);
  core::SyncWorker worker(*adapter, kProfile);
  for (auto _ : state) {
    state.PauseTiming();
    cloud.standin.queue_reply("/api/sync/pull/index.php", CannedReply{200, kUncompressed, body, {}});
    // The peak counter starts again from what the process holds now (the reply's text included).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    // Read after the reset and with the reply already queued, so the text held at this point is
    // not counted as growth.
    const long before = status_kib("VmRSS:");
    state.ResumeTiming();
    worker.pull_from_vps();
    state.PauseTiming();
    g_peak_growth_mb = static_cast<double>(status_kib("VmHWM:") - before) / 1024.0;
    // The timer has to be running again when the iteration ends, because the library stops it
    // itself after the last one.
    state.ResumeTiming();
  }
  // Ids start at 1, so a cursor of 10,000 means that one pass took the first 10,000 events and
  // left the millions after them.
  if (worker._get_profile_last_pulled_event_id(kProfile) != 10000) state.SkipWithError("the pass did not stop at its bound");
  adapter->close();
  testsupport::drop_database(name);
}

// One iteration each, because the work uses up its start state: a second round would add to the
// merged rows again, and a second push would find an empty queue.
BENCHMARK(BM_ApplyRaw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ApplyRemoteEvents)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PushRaw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PushToVps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PullRaw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PullFromVps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PullLargeReply)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Comes before the application object, so that files the account code keeps under the home
  // directory go to a temporary one.
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  benchmark::Initialize(&argc, argv);
  // Gathers the timings during the run, so the ratios below can be asked for only once it is over.
  benchshop::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("apply_remote_event / raw statements (%d events, %d merges): %.2f\n", kEvents, kMerges,
              reporter.ratio("BM_ApplyRemoteEvents", "BM_ApplyRaw"));
  std::printf("push_to_vps / raw POSTs (%d events): %.2f\n", kPushed, reporter.ratio("BM_PushToVps", "BM_PushRaw"));
  std::printf("pull_from_vps / raw statements with cursor (%d events, one pass): %.2f\n", kEvents,
              reporter.ratio("BM_PullFromVps", "BM_PullRaw"));
  // The memory figures come from the globals and stay 0 if a filter leaves the large-reply
  // benchmark out.
  std::printf("pull_from_vps over a %zu MB reply (%zu events, 10,000 applied): peak memory +%.1f MB\n",
              kLargeReply / (1024u * 1024u), g_large_events, g_peak_growth_mb);
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
