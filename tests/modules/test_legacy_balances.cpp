// Balances of the older accounts screen: the refresh's pass and the per-event rule over one table
// of ledger lines (where they differ, both results are given), gold item keys, snapshots after
// each line, and the debtor and creditor entries of the summary labels.

#include "modules/crm/legacy/legacy_balances.h"
#include "test_statement_events.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using crm::legacy::Balances;
using statementtest::event;
using statementtest::Line;

// Joins the entries as "key=value" in the map's own order, with up to 12 significant digits, so
// 50.5 prints as "50.5". A key held at zero would still print as "TRY=0", so an expected "" means
// the pass left no entry at all, not a balance of zero.
QString show(const Balances& balances) {
  QStringList parts;
  for (auto it = balances.cbegin(); it != balances.cend(); ++it)
    parts << it.key() + QLatin1Char('=') + QString::number(it.value(), 'g', 12);
  return parts.join(QStringLiteral("; "));
}

// One ledger line with the result expected from each of the two readers, in the format show()
// gives. The two texts are equal where the readers agree, so a row with different texts pins a
// difference that must stay.
struct Case {
  const char* name;
  Line line;
  const char* refresh;  // the refresh's pass
  const char* rule;     // _process_event_balance
};

TEST(LegacyBalances, RefreshPassAndPerEventRule) {
  // In an ExchangePayable record the first item counts against the sign of the ones after it: TRY
  // 1000 gives TRY=-1000 and one Has gives +1. ExchangeReceivable mirrors both signs. The line's
  // own debt of 9 in Karma adds nothing.
  const char* gold_payable = R"({"mode": "ExchangePayable", "exchange_items": [{"type": "TRY", "amount": 1000}, )"
                             R"({"type": "Has", "amount": 1, "gram": 10, "karat": "24"}]})";
  const char* gold_receivable = R"({"mode": "ExchangeReceivable", "exchange_items": [{"type": "TRY", "amount": 1000}, )"
                                R"({"type": "Has", "amount": 1, "gram": 10, "karat": "24"}]})";
  // The zero TRY item adds no entry but still takes the first place, so USD keeps the sign of a
  // later item and gives +50.5 instead of -50.5. The amount is text with a decimal comma, and the
  // Has item without gram or karat is keyed by its bare type.
  const char* skipped_first = R"({"mode": "ExchangePayable", "exchange_items": [{"type": "TRY", "amount": 0}, )"
                              R"({"type": "USD", "amount": "50,5"}, {"type": "Has", "amount": 2}]})";
  // The refresh counts nothing for this mode, neither the item nor the line's debt, while the
  // per-event rule falls back to the line's own TRY 100.
  const char* bare_exchange = R"({"mode": "Exchange", "exchange_items": [{"type": "TRY", "amount": 1000}]})";
  // The raw string needs the x delimiter because the mode text holds a parenthesis followed by a
  // quote, which would end a plain raw string early. Its line is run twice: in TRY both readers
  // count the line's own 500, but in Karma only the per-event rule turns to the item and gives
  // USD=-10.
  const char* pos = R"x({"mode": "Product (POS)", "exchange_items": [{"type": "USD", "amount": 10}]})x";
  // The shared tail of the records below, each of which supplies the opening brace. Here the
  // readers differ by key: the refresh puts weight and karat into "Has (2 gr 22)", the per-event
  // rule uses plain "Has". PaidOut and Sale add the items; PaidIn and Purchase subtract them.
  const char* paid_items = R"("exchange_items": [{"type": "TRY", "amount": 300}, )"
                           R"({"type": "Has", "amount": 2, "gram": 2, "karat": 22}]})";
  const std::string paid_out = std::string(R"({"mode": "ProductPaidOut", )") + paid_items;
  const std::string paid_in = std::string(R"({"mode": "ProductPaidIn", )") + paid_items;
  const std::string sale = std::string(R"({"mode": "ProductSale", )") + paid_items;
  const std::string purchase = std::string(R"({"mode": "ProductPurchase", )") + paid_items;
  // With no mode key at all the items are still counted, with the minus sign of a purchase.
  const std::string no_mode = std::string(R"({)") + paid_items;
  const std::string blanks = std::string("  \n {\"mode\": \"ProductPaidOut\", ") + paid_items;
  // A mode that is present but null is not the same as a missing one: neither reader counts the
  // TRY item, and only the per-event rule falls back to the line's own XAU 3.
  const char* null_mode = R"({"mode": null, "exchange_items": [{"type": "TRY", "amount": 5}]})";
  const char* null_items = R"({"mode": "ExchangePayable", "exchange_items": null})";
  const char* empty_items = R"({"mode": "CashPaidIn", "exchange_items": []})";
  // The number 5 is not an item and ends the reading there. TRY 7, added before it, stays and USD
  // 1 after it is never reached; the per-event rule then adds the line's own XAU 2 as well.
  const char* bad_item = R"({"mode": "ProductPaidOut", "exchange_items": [{"type": "TRY", "amount": 7}, 5, )"
                         R"({"type": "USD", "amount": 1}]})";

  // The rows point into the strings built above through c_str(), so those strings must outlive
  // this table and stay unchanged while it is in use.
  const std::vector<Case> cases = {
      {"plain USD", {.description = "Nakit", .currency = "USD", .debt = 100, .credit = 40}, "USD=60", "USD=60"},
      {"plain Karma", {.description = "x", .currency = "Karma", .debt = 100}, "", ""},
      {"plain empty currency", {.description = "x", .currency = "", .debt = 100}, "", ""},
      {"plain no currency", {.description = "x", .debt = 100}, "", ""},
      {"plain foreign currency", {.description = "x", .currency = "XAU", .debt = 5}, "XAU=5", "XAU=5"},
      {"ExchangePayable", {.description = gold_payable, .currency = "Karma", .debt = 9}, "Has (10 gr 24)=1; TRY=-1000",
       "Has (10 gr 24)=1; TRY=-1000"},
      {"ExchangeReceivable", {.description = gold_receivable, .currency = "Karma"}, "Has (10 gr 24)=-1; TRY=1000",
       "Has (10 gr 24)=-1; TRY=1000"},
      {"skipped first item", {.description = skipped_first, .currency = "Karma"}, "Has=2; USD=50.5",
       "Has=2; USD=50.5"},
      {"bare Exchange", {.description = bare_exchange, .currency = "TRY", .debt = 100}, "", "TRY=100"},
      {"(POS) own amounts", {.description = pos, .currency = "TRY", .debt = 500}, "TRY=500", "TRY=500"},
      {"(POS) Karma", {.description = pos, .currency = "Karma", .debt = 500}, "", "USD=-10"},
      {"PaidOut", {.description = paid_out.c_str(), .currency = "Karma"}, "Has (2 gr 22)=2; TRY=300", "Has=2; TRY=300"},
      {"PaidIn", {.description = paid_in.c_str(), .currency = "Karma"}, "Has (2 gr 22)=-2; TRY=-300",
       "Has=-2; TRY=-300"},
      {"Sale", {.description = sale.c_str(), .currency = "Karma"}, "Has (2 gr 22)=2; TRY=300", "Has=2; TRY=300"},
      {"Purchase", {.description = purchase.c_str(), .currency = "Karma"}, "Has (2 gr 22)=-2; TRY=-300",
       "Has=-2; TRY=-300"},
      {"no marker", {.description = no_mode.c_str(), .currency = ""}, "Has (2 gr 22)=-2; TRY=-300", "Has=-2; TRY=-300"},
      {"items beside a foreign currency", {.description = paid_out.c_str(), .currency = "XAU", .debt = 4},
       "Has (2 gr 22)=2; TRY=300", "Has=2; TRY=300"},
      {"invalid JSON, supported currency", {.description = "{broken", .currency = "USD", .debt = 100}, "", "USD=100"},
      {"invalid JSON, foreign currency", {.description = "{broken", .currency = "XAU", .debt = 7}, "", "XAU=7"},
      {"blanks before {", {.description = blanks.c_str(), .currency = "Karma"}, "Has (2 gr 22)=2; TRY=300",
       "Has=2; TRY=300"},
      {"null mode", {.description = null_mode, .currency = "XAU", .debt = 3}, "", "XAU=3"},
      {"null item list in an exchange", {.description = null_items, .currency = "XAU", .debt = 3}, "", "XAU=3"},
      {"empty item list", {.description = empty_items, .currency = "XAU", .debt = 9}, "", "XAU=9"},
      {"a bad item stops the entry", {.description = bad_item, .currency = "XAU", .debt = 2}, "TRY=7", "TRY=7; XAU=2"},
  };
  // Each reader starts from its own empty balances for every row, so no amount carries over from
  // one row or reader to the other.
  for (const Case& c : cases) {
    const core::db::CustomerHistoryEvent e = event(c.line);
    Balances refresh;
    crm::legacy::count_refresh_entry(e, refresh);
    EXPECT_EQ(show(refresh), QString::fromUtf8(c.refresh)) << c.name;
    Balances rule;
    crm::legacy::process_event_balance(e, rule);
    EXPECT_EQ(show(rule), QString::fromUtf8(c.rule)) << c.name;
  }
}

// A whole weight is written without decimals (10) and a fractional one with two (12.50). A zero
// weight is left out, and the brackets go too when there is no karat either.
TEST(LegacyBalances, GoldItemKeys) {
  EXPECT_EQ(crm::legacy::gold_item_key("Has", 10, "24"), "Has (10 gr 24)");
  EXPECT_EQ(crm::legacy::gold_item_key("Has", 12.5, ""), "Has (12.50 gr)");
  EXPECT_EQ(crm::legacy::gold_item_key("Has", 0, ""), "Has");
  EXPECT_EQ(crm::legacy::gold_item_key("Has", 0, "22"), "Has (22)");
}

// Snapshots are looked up by event id, so the events need distinct ids. The running balance goes 0
// + 100 = 100, stays at 100 because the broken line's debt of 50 is not counted, then 100 - 30 =
// 70. The last snapshot equals the final balances.
TEST(LegacyBalances, SnapshotAfterEveryLine) {
  std::vector<core::db::CustomerHistoryEvent> events = {
      event({.description = "a", .currency = "TRY", .debt = 100}),
      event({.description = "{broken", .currency = "TRY", .debt = 50}),
      event({.description = "c", .currency = "TRY", .credit = 30}),
  };
  const crm::legacy::BalancePass pass = crm::legacy::run_balance_pass(events);
  EXPECT_EQ(show(pass.snapshots.value(events[0].id)), "TRY=100");
  // An unreadable description still gets its snapshot.
  EXPECT_EQ(show(pass.snapshots.value(events[1].id)), "TRY=100");
  EXPECT_EQ(show(pass.snapshots.value(events[2].id)), "TRY=70");
  EXPECT_EQ(show(pass.final_balances), "TRY=70");
}

TEST(LegacyBalances, SummaryEntries) {
  struct SummaryCase {
    const char* name;
    Balances balances;
    const char* debtor;
    const char* creditor;
  };
  // Positive balances go to the debtor side and negative ones to the creditor side without their
  // sign. A balance must be beyond 0.001 to be listed, so EUR 0.0004 drops out, while 0.0011 is
  // listed though it prints as 0.00. TRY and USD show two decimals, the other units here three,
  // and a side with no entries reads "0.00".
  const std::vector<SummaryCase> cases = {
      {"worked example",
       {{"TRY", 1500}, {"USD", -25.5}, {"EUR", 0.0004}, {"Has (10 gr 24)", 2}},
       "2.000 Has (10 gr 24) | 1,500 TRY",
       "25.50 USD"},
      {"exactly 0.001 either way", {{"TRY", 0.001}, {"USD", -0.001}}, "0.00", "0.00"},
      {"just beyond", {{"TRY", 0.0011}, {"USD", -0.0011}}, "0.00 TRY", "0.00 USD"},
      {"empty", {}, "0.00", "0.00"},
      // Code points, not UTF-16 units: U+FF21 comes before U+1D400, and "Z" before "Ç".
      {"code-point order",
       {{QString::fromUtf8("\xF0\x9D\x90\x80"), 1}, {QString::fromUtf8("\xEF\xBC\xA1"), 1}, {"Çeyrek", 3}, {"Zincir", 2}},
       "2.000 Zincir | 3.000 Çeyrek | 1.000 \xEF\xBC\xA1 | 1.000 \xF0\x9D\x90\x80",
       "0.00"},
  };
  for (const SummaryCase& c : cases) {
    const crm::legacy::SummaryEntries entries = crm::legacy::summary_entries(c.balances);
    EXPECT_EQ(crm::legacy::summary_label_text(entries.debtor), QString::fromUtf8(c.debtor)) << c.name;
    EXPECT_EQ(crm::legacy::summary_label_text(entries.creditor), QString::fromUtf8(c.creditor)) << c.name;
  }
}

}  // namespace
