// Cost of one transaction_scope with five small INSERTs against the same INSERTs sent raw through
// Connector/C on one connection, measured in the same run and printed as a ratio.

#include "core/database/db_adapters.h"
#include "core/decimal.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "ui/startup/app_startup.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Both benchmarks use this count, so one iteration on either side is one transaction of the same
// five rows.
constexpr int kRowsPerUnit = 5;

struct Fixture {
  std::shared_ptr<core::BaseDBAdapter> adapter;
  QString database;
};

// Built once, on the first call. Both benchmarks call it before their timed loops, so connecting
// and creating the table are not measured.
Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    made.database = testsupport::unique_database_name();
    made.adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), made.database);
    made.adapter->connect();
    made.adapter->execute(QStringLiteral("CREATE TABLE bench_rows (id BIGINT AUTO_INCREMENT PRIMARY KEY, "
                                         "name VARCHAR(50), amount DECIMAL(18,4), qty INT)"));
    return made;
  }();
  return f;
}

void BM_TransactionScope(benchmark::State& state) {
  core::BaseDBAdapter& db = *fixture().adapter;
  // Parsed once outside the loop, so the scope's time holds no decimal parsing. The raw statements
  // carry the same 12.5000 as text.
  const QVariant amount = QVariant::fromValue(core::Decimal::from_string(QStringLiteral("12.5000")));
  for (auto _ : state) {
    db.transaction_scope([&](core::Cursor& cursor) {
      for (int i = 0; i < kRowsPerUnit; ++i)
        cursor.execute(QStringLiteral("INSERT INTO bench_rows (name, amount, qty) VALUES (%s, %s, %s)"),
                       {QStringLiteral("Bilezik 22 ayar"), amount, i});
    });
  }
}

void BM_RawConnector(benchmark::State& state) {
  const testsupport::TestServer& server = testsupport::test_server();
  MYSQL* mysql = mysql_init(nullptr);
  const QByteArray user = server.user.toUtf8();
  const QByteArray password = server.password.toUtf8();
  const QByteArray database = fixture().database.toUtf8();
  // The numeric address makes the client use TCP, where the name localhost would pick the Unix
  // socket on Unix systems.
  if (!mysql_real_connect(mysql, "127.0.0.1", user.constData(), password.constData(), database.constData(),
                          static_cast<unsigned int>(server.port), nullptr, CLIENT_FOUND_ROWS)) {
    // The message belongs to the handle, so it is read before mysql_close.
    state.SkipWithError(mysql_error(mysql));
    mysql_close(mysql);
    return;
  }
  // Without this each INSERT would commit by itself, and five commits would be compared with one
  // transaction. The mysql_commit in the loop ends each unit.
  mysql_autocommit(mysql, 0);
  // The SQL text is prepared ahead of the loop, leaving only sending and committing to be timed.
  std::vector<QByteArray> statements;
  for (int i = 0; i < kRowsPerUnit; ++i)
    statements.push_back(QByteArrayLiteral("INSERT INTO bench_rows (name, amount, qty) VALUES ('Bilezik 22 ayar', "
                                           "12.5000, ") +
                         QByteArray::number(i) + ')');
  for (auto _ : state) {
    // An INSERT returns no result set, so the next statement can follow without fetching anything.
    for (const QByteArray& statement : statements)
      if (mysql_real_query(mysql, statement.constData(), static_cast<unsigned long>(statement.size())) != 0)
        state.SkipWithError(mysql_error(mysql));
    mysql_commit(mysql);
  }
  mysql_close(mysql);
}

// MinTime adds "/min_time:1.000" to the benchmark's name, and main looks the results up by that
// full name. Change the two together.
BENCHMARK(BM_RawConnector)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_TransactionScope)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Aggregates and failed runs are left out, so a failed benchmark has no entry and no ratio is
  // printed. Repeated runs of one name overwrite each other and the last stays.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto raw = reporter.times.find("BM_RawConnector/min_time:1.000");
  const auto scope = reporter.times.find("BM_TransactionScope/min_time:1.000");
  // A command line filter can leave either entry out. Both times are per iteration in
  // microseconds, so 900 over 600 prints 1.50.
  if (raw != reporter.times.end() && scope != reporter.times.end() && raw->second > 0)
    std::printf("transaction_scope / raw connector: %.2f\n", scope->second / raw->second);
  // The adapter's connection is closed before its database is dropped. If no benchmark ran, this
  // call builds the fixture first.
  fixture().adapter->close();
  testsupport::drop_database(fixture().database);
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
