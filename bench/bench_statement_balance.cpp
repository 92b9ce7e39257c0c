// The balance lines of a statement of 100,000 ledger lines with description records, against the
// floor of parsing the same descriptions with the JSON library alone, in the same run.

#include "bench_size.h"
#include "core/records/records_people.h"
#include "modules/crm/statement/statement_balance.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// Builds one fixed list of made-up ledger records before timing starts, then does two passes over
// it in each iteration: a bare JSON parse of each description, and the balance calculation over
// the same events. The second pass alone is reported as the iteration's time. The first is summed
// beside it and becomes the divisor of the lines_to_parse counter.
const int kEvents = bench_size(100000, 2000);

std::vector<core::db::CustomerHistoryEvent> make_events() {
  const char* modes[] = {"ProductPaidIn", "ProductPaidOut", "ZiynetOut", "ScrapIn", "ExchangePayable",
                         "ExchangeReceivable", "ProductSale (POS)", "CashPaidIn"};
  // One of these names has a letter outside ASCII, so they are decoded as UTF-8 below, while the
  // plain ASCII lists go through fromLatin1.
  const char* gold[] = {"Has", "22 Ayar", "Çeyrek", "Hurda"};
  const char* currencies[] = {"TRY", "USD", "EUR", "GBP"};
  std::vector<core::db::CustomerHistoryEvent> events;
  events.reserve(kEvents);
  for (int i = 0; i < kEvents; ++i) {
    const QString mode = QString::fromLatin1(modes[i % 8]);
    // Each arg call fills the lowest numbered marker still left, so the calls must stay in the
    // order %1 to %11.
    const QString description =
        QStringLiteral(R"({"main_desc": "%1 Adet Bilezik", "exchange_items": [{"amount": %2, "type": "%3"}, )"
                       R"({"amount": %4, "type": "%5", "gram": %6, "karat": "22"}], "mode": "%7", )"
                       R"("main_product": "Bilezik %8", "main_qty": %9, "main_depot": "Merkez", "main_total_gram": %10, )"
                       R"("main_karats": ["22"], "barcodes": ["SYS-%11"]})")
            .arg(i % 5 + 1)
            .arg(100.0 + i % 997)
            .arg(QString::fromLatin1(currencies[i % 4]))
            .arg(0.5 + (i % 13) / 4.0)
            .arg(QString::fromUtf8(gold[i % 4]))
            .arg(1.25 + i % 7)
            .arg(mode)
            .arg(i % 40)
            .arg(i % 5 + 1)
            .arg(2.5 * (i % 9))
            .arg(i);
    core::db::CustomerHistoryEvent e{.person_full_name = QStringLiteral("Ayşe Demir"),
                                     .event_date = QStringLiteral("05.03.2024 10:15"),
                                     .event_type = mode,
                                     .description = description};
    e.currency = QString::fromLatin1(currencies[i % 4]);
    // Odd lines carry only a debt and even ones only a credit: i = 1 gives a debt of 11 in USD, i
    // = 2 a credit of 7 in EUR.
    e.debt_original = i % 2 ? 10.0 + i % 50 : 0.0;
    e.credit_original = i % 2 ? 0.0 : 5.0 + i % 30;
    events.push_back(std::move(e));
  }
  return events;
}

void BM_StatementBalanceLines(benchmark::State& state) {
  const auto events = make_events();
  // Converted ahead of the loop so that the floor holds the parsing and not the change from
  // UTF-16.
  std::vector<std::string> utf8;
  utf8.reserve(events.size());
  for (const auto& e : events) utf8.push_back(e.description.toStdString());

  double floor_ms = 0, lines_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer clock;
    clock.start();
    for (const std::string& text : utf8) {
      // With exceptions turned off, a malformed text gives a discarded value instead of a throw.
      auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
      benchmark::DoNotOptimize(parsed);
    }
    floor_ms += clock.nsecsElapsed() / 1e6;

    clock.restart();
    auto lines = crm::_calculate_excel_account_balance_lines(events);
    benchmark::DoNotOptimize(lines);
    // Read once, so that the counter and the reported time come from the same reading.
    const qint64 elapsed = clock.nsecsElapsed();
    lines_ms += elapsed / 1e6;
    state.SetIterationTime(elapsed / 1e9);
    if (lines.first.isEmpty() && lines.second.isEmpty()) state.SkipWithError("no balance lines");
  }
  state.counters["parse_floor_ms"] = floor_ms / n;
  state.counters["balance_lines_ms"] = lines_ms / n;
  state.counters["lines_to_parse"] = floor_ms > 0 ? lines_ms / floor_ms : 0.0;
}

BENCHMARK(BM_StatementBalanceLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
