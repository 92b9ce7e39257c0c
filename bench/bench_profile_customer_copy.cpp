// Copying 10,000 customers into another profile through the transfer's customer package (each
// person its own transaction with its row read back and its change event), against the same
// INSERTs of the person rows and their change events sent raw through Connector/C, one
// transaction per person as the package commits them.

#include "bench_size.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/transfer/profile_packages.h"
#include "ratio_reporter.h"
#include "raw_session.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Seeds one database with a source profile of kCustomers persons, then times two ways of writing
// those persons into fresh target profiles. Both benchmarks share one lazily built Shop, so they
// work on the same server, tables and source rows, and each iteration gets its own empty target.
// main runs them under a RatioReporter, prints the first time over the second, and drops the shop
// before the test support is finished.
const int kCustomers = bench_size(10000, 200);
const QString kSource = QStringLiteral("c0c0c0c0-0000-4000-8000-000000000001");

// Backslashes are doubled before quotes are escaped. In the other order the backslash added for a
// quote would itself be doubled, and the quote would end the literal. The text a'b comes out as
// 'a\'b', with the outer quotes included.
QByteArray quoted(const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.replace('\\', "\\\\").replace('\'', "\\'");
  return '\'' + bytes + '\'';
}

struct Shop {
  QString name = testsupport::unique_database_name();
  std::shared_ptr<core::BaseDBAdapter> adapter;
  std::unique_ptr<core::db::DataManager> source;
  std::unique_ptr<crm::PersonManager> persons;
  int targets = 0;

  Shop() {
    adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), name);
    adapter->connect();
    benchshop::RawSession raw(testsupport::test_server(), name);
    raw.run("INSERT INTO profiles (id, name) VALUES (" + quoted(kSource) + ", 'Merkez')");
    // Sends at most 1,000 rows per INSERT, with std::min capping the last batch. 10,000 customers
    // take ten statements, while 200 take a single one of 200 rows.
    for (int start = 0; start < kCustomers; start += 1000) {
      QByteArray sql = "INSERT INTO persons (id, profile_id, full_name, phone_number, address, notes) VALUES ";
      for (int i = start; i < std::min(kCustomers, start + 1000); ++i)
        sql += QByteArray(i == start ? "" : ", ") + "(" + quoted(core::new_uuid()) + ", " + quoted(kSource) + ", " +
               quoted(QStringLiteral("Müşteri %1 Öztürk").arg(i)) + ", " + quoted(QStringLiteral("0532 %1").arg(i)) +
               ", " + quoted(QStringLiteral("Çarşı %1 Kat 2").arg(i)) + ", 'Sadık müşteri')";
      raw.run(sql);
    }
    // The adapter has its own connection and sees the rows only once they are committed. The
    // DataManager below is opened on the profile inserted here.
    raw.run("COMMIT");
    source = std::make_unique<core::db::DataManager>(*adapter, QStringLiteral("Merkez"));
    persons = std::make_unique<crm::PersonManager>(*source);
  }
  // Runs against the order of construction: the managers built on the adapter go first, then the
  // connection closes, and only then is the database dropped.
  ~Shop() {
    persons.reset();
    source.reset();
    adapter->close();
    testsupport::drop_database(name);
  }
  // A new empty profile; its id and name.
  std::pair<QString, QString> new_target() {
    const QString id = core::new_uuid();
    const QString target_name = QStringLiteral("Şube %1").arg(++targets);
    adapter->execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, %s)"), {id, target_name});
    return {id, target_name};
  }
};

std::unique_ptr<Shop> g_shop;
Shop& shop() {
  // The seeding happens on the first call. Both benchmarks make that call ahead of their loop, so
  // it is never timed.
  if (!g_shop) g_shop = std::make_unique<Shop>();
  return *g_shop;
}

void BM_CustomerCopy(benchmark::State& state) {
  Shop& s = shop();
  for (auto _ : state) {
    // Creating the profile row is left out of the time, but opening the DataManager on it is part
    // of the measured copy.
    state.PauseTiming();
    const QString target_name = s.new_target().second;
    state.ResumeTiming();
    core::db::DataManager target(*s.adapter, target_name);
    if (transfer::transfer_customers(*s.persons, target, false) != kCustomers) state.SkipWithError("copy incomplete");
  }
}

// Per person, what the package writes: the person row and its ADD event, committed together.
std::vector<QByteArray> raw_statements(const QString& target_id) {
  // The list alternates a person INSERT with its event INSERT, so entries 2k and 2k+1 belong to
  // one person. The floor's loop steps by two and depends on that order.
  std::vector<QByteArray> out;
  for (const core::db::Person& person : shop().persons->get_all()) {
    const QString id = core::new_uuid();
    out.push_back("INSERT INTO persons (id, profile_id, full_name, phone_number, address, notes) VALUES (" + quoted(id) +
                  ", " + quoted(target_id) + ", " + quoted(person.full_name) + ", " + quoted(person.phone_number) +
                  ", " + quoted(person.address) + ", " + quoted(person.notes) + ")");
    // The multi-argument arg() fills all markers in one pass, so a value that itself held "%1"
    // would not be expanded again. The id and the profile each appear twice in the text.
    const QString payload = QStringLiteral(
                                R"({"table": "persons", "action": "ADD", "record_id": "%1", "profile_id": "%2", )"
                                R"("after": {"id": "%1", "profile_id": "%2", "full_name": "%3", "phone_number": "%4", )"
                                R"("address": "%5", "notes": "%6", "is_deleted": 0}})")
                                .arg(id, target_id, person.full_name, person.phone_number, person.address, person.notes);
    out.push_back("INSERT INTO local_sync_queue (transaction_uuid, table_name, action_type, record_id, payload_json) "
                  "VALUES (" + quoted(core::new_uuid()) + ", 'persons', 'ADD', " + quoted(id) + ", " + quoted(payload) + ")");
  }
  return out;
}

void BM_CustomerCopyFloor(benchmark::State& state) {
  Shop& s = shop();
  benchshop::RawSession raw(testsupport::test_server(), s.name);
  for (auto _ : state) {
    // Reading the source persons and building the SQL text stay outside the time, which leaves
    // only the sending of finished statements.
    state.PauseTiming();
    const std::vector<QByteArray> statements = raw_statements(s.new_target().first);
    state.ResumeTiming();
    // Four calls per person, so 10,000 customers cost 40,000 calls in one iteration.
    for (std::size_t i = 0; i < statements.size(); i += 2) {
      raw.run("START TRANSACTION");
      raw.run(statements[i]);
      raw.run(statements[i + 1]);
      raw.run("COMMIT");
    }
  }
}

BENCHMARK(BM_CustomerCopy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CustomerCopyFloor)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  // Set before the application object exists and before APP_DATA_DIR() is used, so a path resolved
  // from HOME falls in the temporary home.
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QDir().mkpath(core::APP_DATA_DIR());
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  benchmark::Initialize(&argc, argv);
  benchshop::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("copy of %d customers to another profile / the same INSERTs raw, one transaction per person: %.2f\n",
              kCustomers, reporter.ratio("BM_CustomerCopy", "BM_CustomerCopyFloor"));
  // ~Shop still needs a running server to drop its database, so this has to come before finish().
  g_shop.reset();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
