// The assistant's queries through its views over two branches of ten years of sales (150,000 rows
// each): a month-by-month total, a lookup by id, and a whole-table read the cut stops. Floors
// measured raw through Connector/C in the same run: the same question on the base table with the
// branch written into the WHERE, each on a connection opened for it, as the reader's is.

#include "bench_size.h"
#include "bench_database.h"
#include "core/database/readonly_account.h"
#include "core/ids.h"
#include "modules/ai/ai_tool_rows.h"
#include "raw_session.h"
#include "ui/startup/app_startup.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const int kSalesPerBranch = bench_size(150000, 2000);

const QString kOpen = QStringLiteral("b0b0b0b0-0000-4000-8000-0000000000a1");
const QString kOther = QStringLiteral("b0b0b0b0-0000-4000-8000-0000000000a2");

benchshop::BenchDatabase* database = nullptr;
QString lookup_id;

void seed() {
  database = new benchshop::BenchDatabase;
  core::BaseDBAdapter& db = database->open(kOpen, QStringLiteral("Merkez"));
  db.execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, 'Şube')"), {kOther});
  for (const QString& profile : {kOpen, kOther}) {
    benchshop::insert_rows(db,
                           QStringLiteral("INSERT INTO sales (id, profile_id, sale_date, customer_full_name, "
                                          "total_amount, currency, payment_method_summary) VALUES "),
                           QStringLiteral("(%s, %s, %s, %s, %s, 'TRY', 'Nakit')"), kSalesPerBranch, [&](int i) {
                             const QString id = core::new_uuid();
                             if (profile == kOpen && i == kSalesPerBranch / 2) lookup_id = id;
                             return core::Params{id, profile, QDate(2016, 1, 1).addDays(i / 41).toString(Qt::ISODate),
                                                 QStringLiteral("Müşteri %1 Öztürk").arg(i % 5000),
                                                 QStringLiteral("%1.25").arg(1000 + i % 9000)};
                           });
  }
  core::ensure_read_only_account(db);
}

void teardown() {
  database->close();
  delete database;
}

struct Question {
  QString assistant;  // as the service writes it, on the views
  QByteArray raw;     // the same on the base table
};

Question question(int which) {
  const QByteArray open = kOpen.toUtf8();
  switch (which) {
    case 0:
      return {QStringLiteral("SELECT DATE_FORMAT(sale_date, '%Y-%m') AS ay, SUM(total_amount) AS toplam FROM sales "
                             "WHERE is_deleted = 0 GROUP BY ay ORDER BY ay"),
              "SELECT DATE_FORMAT(sale_date, '%Y-%m') AS ay, SUM(total_amount) AS toplam FROM sales WHERE profile_id = '" +
                  open + "' AND is_deleted = 0 GROUP BY ay ORDER BY ay"};
    case 1:
      return {QStringLiteral("SELECT * FROM sales WHERE id = '") + lookup_id + u'\'',
              "SELECT * FROM sales WHERE id = '" + lookup_id.toUtf8() + "' AND profile_id = '" + open + "'"};
    default:
      // The raw floor reads as many rows as fit the cut (about 60 of this width).
      return {QStringLiteral("SELECT * FROM sales"), "SELECT * FROM sales WHERE profile_id = '" + open + "' LIMIT 60"};
  }
}

void raw(benchmark::State& state, int which) {
  const Question q = question(which);
  for (auto _ : state) {
    benchshop::RawSession session(testsupport::test_server(), database->name);
    benchmark::DoNotOptimize(session.run(q.raw));
  }
}

void assistant(benchmark::State& state, int which) {
  const Question q = question(which);
  for (auto _ : state) benchmark::DoNotOptimize(ai::tool_rows_json(*database->adapter, q.assistant, 10, {kOpen}));
}

const char* const kNames[] = {"month_totals", "lookup_by_id", "whole_table_cut"};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  for (int i = 0; i < 3; ++i) {
    benchmark::RegisterBenchmark((std::string("raw_") + kNames[i]).c_str(), raw, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("assistant_") + kNames[i]).c_str(), assistant, i)
        ->Unit(benchmark::kMillisecond);
  }
  return benchshop::run_benchmarks(argc, argv, seed, teardown, [](const benchshop::RatioReporter& reporter) {
    for (const char* name : kNames)
      std::printf("assistant / raw, %s: %.2f\n", name,
                  reporter.ratio(std::string("assistant_") + name, std::string("raw_") + name));
  });
}
