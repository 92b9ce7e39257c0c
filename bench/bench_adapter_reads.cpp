// Rows through the adapter against the same statement read raw through Connector/C, in the time
// zone the process runs in (a shop in Turkey runs TZ=Europe/Istanbul; the output names the zone).
// The movements carry ten years of distinct stamps across the zone's daylight-saving history, so
// every date cell is a fresh conversion. Size: RIDODA_BENCH_MOVEMENTS (default 100,000).
// RIDODA_BENCH_ZONE=system starts with TZ unset instead, as a shop whose session sets none: the
// machine's own zone, which the adapter then names as TZ=:/etc/localtime.

#include "bench_size.h"
#include "raw_session.h"
#include "support/test_database.h"
#include "support/test_support.h"

#include "core/database/db_adapters.h"
#include "ui/startup/app_startup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

const int kMovements = size_from_env("RIDODA_BENCH_MOVEMENTS", bench_size(100000, 5000));
const QByteArray kProfile = "a0a0a0a0-0000-4000-8000-000000000001";
const QByteArray kAccount = "a0a0a0a0-0000-4000-8000-000000000002";

double best_ms(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto started = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  return best;
}

void seed(benchshop::RawSession& raw) {
  raw.run("SET foreign_key_checks = 0");
  raw.run("INSERT INTO profiles (id, name) VALUES ('" + kProfile + "', 'Okuma')");
  const int batch = 2000;
  for (int first = 0; first < kMovements; first += batch) {
    QByteArray sql = "INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                     "transaction_type, amount, currency, base_amount, description, related_person_id, "
                     "created_at, updated_at) VALUES ";
    for (int i = first; i < std::min(first + batch, kMovements); ++i) {
      if (i != first) sql += ',';
      const QByteArray n = QByteArray::number(i);
      // One stamp every 53 minutes from 2007 on: each day's hours, both sides of every clock change.
      const QByteArray stamp = "TIMESTAMP('2007-01-01 00:00:00') + INTERVAL " + QByteArray::number(i * 3180LL) + " SECOND";
      sql += "('" + n.rightJustified(8, '0') + "-0000-4000-8000-000000000000','" + kProfile + "','" + kAccount +
             "',DATE(" + stamp + "),'" + (i % 3 == 0 ? "Expense" : "Income") + "'," + QByteArray::number(10 + i % 997) +
             ".25,'" + (i % 4 == 0 ? "USD" : "TRY") + "'," + QByteArray::number(10 + i % 997) + ".25,'Satış " + n +
             "'," + (i % 3 == 0 ? QByteArray("NULL") : "'" + QByteArray::number(i % 500).rightJustified(8, '0') +
                                                          "-1111-4000-8000-000000000000'") +
             "," + stamp + "," + stamp + " + INTERVAL 7 SECOND)";
    }
    raw.run(sql);
    raw.run("COMMIT");
  }
  raw.run("SET foreign_key_checks = 1");
  raw.run("ANALYZE TABLE financial_transactions");
}

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("RIDODA_BENCH_ZONE") == "system") {
    qunsetenv("TZ");
    tzset();
  }
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  int rc = 0;
  const QString name = testsupport::unique_database_name();
  try {
    auto adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), name);
    adapter->connect();
    benchshop::RawSession raw(testsupport::test_server(), name);
    seed(raw);

    const QByteArray where = " FROM financial_transactions WHERE profile_id = '" + kProfile + "' AND account_id = '" + kAccount + "'";
    const QString sql = QStringLiteral("SELECT * FROM financial_transactions WHERE profile_id = %s AND account_id = %s");
    const core::Params params{QString::fromLatin1(kProfile), QString::fromLatin1(kAccount)};
    qsizetype rows = 0;
    const double floor_ms = best_ms(5, [&] { rows = raw.run("SELECT *" + where); });
    const double adapter_ms = best_ms(5, [&] { rows = adapter->fetch_all(sql, params).size(); });
    const QByteArray dates = "SELECT created_at, updated_at, transaction_date" + where;
    const QString dates_sql =
        QStringLiteral("SELECT created_at, updated_at, transaction_date FROM financial_transactions WHERE profile_id = %s AND account_id = %s");
    const double dates_floor_ms = best_ms(5, [&] { raw.run(dates); });
    const double dates_ms = best_ms(5, [&] { adapter->fetch_all(dates_sql, params); });

    std::printf("\ntime zone: %s (TZ=%s)\n", QTimeZone::systemTimeZoneId().constData(),
                qEnvironmentVariableIsSet("TZ") ? qgetenv("TZ").constData() : "unset");
    std::printf("%-40s %10s %12s %12s %8s\n", "what", "rows", "adapter ms", "raw ms", "ratio");
    std::printf("%-40s %10lld %12.2f %12.2f %8.2f\n", "movements, every column", static_cast<long long>(rows),
                adapter_ms, floor_ms, adapter_ms / floor_ms);
    std::printf("%-40s %10lld %12.2f %12.2f %8.2f\n", "movements, date cells only", static_cast<long long>(rows),
                dates_ms, dates_floor_ms, dates_ms / dates_floor_ms);
    adapter->close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_adapter_reads: %s\n", e.what());
    rc = 1;
  }
  testsupport::drop_database(name);
  testsupport::finish();
  return rc;
}
