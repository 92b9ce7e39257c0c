// Debtor and creditor lines over a run of ledger lines.

#include "modules/crm/statement/statement_balance.h"
#include "test_statement_events.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using statementtest::event;
using statementtest::Line;

// One run of ledger lines with the two lists it must give. The lists are compared whole, so the
// wording of an entry, the order of entries and a surplus entry all matter.
struct Case {
  const char* name;
  // The lines are counted together: 5 USD of debt on one line and 5 USD of credit on the next
  // leave nothing on either side.
  std::vector<Line> lines;
  // Entries stand in the order in which their currency or item was first met. USD 1, TRY, EUR 3,
  // GBP, USD 1 gives "2 USD" before "3 EUR", the second USD line adding to the first entry.
  QStringList debtor;
  // Amounts here carry no minus sign: a debt of 40 against a credit of 100 is written "60 TRY" in
  // this list.
  QStringList creditor;
};

// A line without a readable record counts debt minus credit under its currency: 100 - 40 puts "60
// TRY" on the debtor side, and a negative result goes to the creditor side. A difference of
// exactly 0.001 still counts as settled, while 0.0011 is listed and printed as 0.001. Plain lines
// in "Karma", or with a missing or empty currency, add nothing. A record with usable
// counter-values is counted by those items instead of by its columns, except for the transfer and
// POS modes.
TEST(StatementBalance, Lines) {
  // In a payable exchange the first item goes to the creditor side and later items to the debtor
  // side, so this gives "50 TRY" as credit and "2 X (5 gr)" as debt. The 99 Karma on the same line
  // must not show up. The two adjacent literals are joined into one JSON text.
  const char* payable = R"({"mode": "ExchangePayable", "exchange_items": [{"amount": 50, "type": "TRY"}, )"
                        R"({"amount": 2, "type": "X", "gram": 5}]})";
  // The same items with the sides swapped: the first item becomes debt and the later one credit.
  // The side therefore depends on both the mode and the item's position in the list.
  const char* receivable = R"({"mode": "ExchangeReceivable", "exchange_items": [{"amount": 50, "type": "TRY"}, )"
                           R"({"amount": 2, "type": "X", "gram": 5}]})";
  // Fields a case leaves out keep the defaults of Line: an empty description, no currency, zero
  // amounts. The POS case needs the R"j( form because its text contains )" after POS, which would
  // end a plain raw string early. In the directions case the modes ending in Out and "Sale" count
  // as debt, while those ending in In, "Purchase", an unknown mode and a missing mode count as
  // credit. Text amounts may use a decimal comma, so "1,5" becomes "1.5 Has", whereas "abc" and
  // "1e999" drop just their own item.
  const std::vector<Case> cases = {
      {"empty", {}, {}, {}},
      {"plain debt", {{.currency = "TRY", .debt = 100, .credit = 40}}, {"60 TRY"}, {}},
      {"plain credit", {{.currency = "TRY", .debt = 40, .credit = 100}}, {}, {"60 TRY"}},
      {"cancelled out", {{.currency = "USD", .debt = 5}, {.currency = "USD", .credit = 5}}, {}, {}},
      {"dead band edge", {{.currency = "TRY", .debt = 0.001}, {.currency = "EUR", .credit = 0.001}}, {}, {}},
      {"just past the band", {{.currency = "TRY", .debt = 0.0011}, {.currency = "EUR", .credit = 0.0011}},
       {"0.001 TRY"}, {"0.001 EUR"}},
      {"Karma plain", {{.description = "karışık", .currency = "Karma", .debt = 10}}, {}, {}},
      {"no currency", {{.description = "x", .debt = 10}, {.currency = "", .debt = 10}}, {}, {}},
      {"broken JSON counts plainly", {{.description = "{bozuk", .currency = "EUR", .debt = 10}}, {"10 EUR"}, {}},
      {"a list text is no record", {{.description = R"([{"mode": "ProductOut"}])", .currency = "TRY", .debt = 7}},
       {"7 TRY"}, {}},
      // Like a transfer of money, whose plain line counts by its columns.
      {"transfer record counts its own columns",
       {{.description = R"({"mode": "VirmanPayable", "asset_type": "Bilezik", "amount": 2, "gram": 5, "karat": "22"})",
         .currency = "Bilezik", .debt = 2}},
       {"2 Bilezik"}, {}},
      {"exchange payable", {{.description = payable, .currency = "Karma", .debt = 99}}, {"2 X (5 gr)"}, {"50 TRY"}},
      {"exchange receivable", {{.description = receivable, .currency = "Karma"}}, {"50 TRY"}, {"2 X (5 gr)"}},
      // A skipped first item keeps position 0, so the next one counts as a later item.
      {"skipped first item",
       {{.description = R"({"mode": "ExchangePayable", "exchange_items": [{"amount": 0, "type": "TRY"}, )"
                        R"({"amount": 3, "type": "USD"}]})"}},
       {"3 USD"}, {}},
      {"non-object first item",
       {{.description = R"({"mode": "ExchangeReceivable", "exchange_items": ["TRY", {"amount": 3, "type": "USD"}]})"}},
       {}, {"3 USD"}},
      {"exchange without a side", {{.description = R"({"mode": "Exchange", "exchange_items": [{"amount": 3, "type": "USD"}]})"}},
       {}, {}},
      {"POS counts plainly",
       {{.description = R"j({"mode": "ProductSale (POS)", "exchange_items": [{"amount": 900, "type": "EUR"}]})j",
         .currency = "TRY", .debt = 250, .credit = 100}},
       {"150 TRY"}, {}},
      {"directions",
       {{.description = R"({"mode": "ProductOut", "exchange_items": [{"amount": 1, "type": "A"}]})"},
        {.description = R"({"mode": "ProductIn", "exchange_items": [{"amount": 2, "type": "B"}]})"},
        {.description = R"({"mode": "CashPaidOut", "exchange_items": [{"amount": 3, "type": "C"}]})"},
        {.description = R"({"mode": "CashPaidIn", "exchange_items": [{"amount": 4, "type": "D"}]})"},
        {.description = R"({"mode": "Sale", "exchange_items": [{"amount": 5, "type": "E"}]})"},
        {.description = R"({"mode": "Purchase", "exchange_items": [{"amount": 6, "type": "F"}]})"},
        {.description = R"({"mode": "Başka", "exchange_items": [{"amount": 7, "type": "G"}]})"},
        {.description = R"({"exchange_items": [{"amount": 8, "type": "H"}]})"}},
       {"1 A", "3 C", "5 E"}, {"2 B", "4 D", "6 F", "7 G", "8 H"}},
      // Goods on account without counter-values: the line's own columns in its own currency.
      {"goods sold on account", {{.description = R"({"mode": "ProductOut"})", .currency = "TRY", .debt = 5600}},
       {"5,600 TRY"}, {}},
      {"goods bought on account",
       {{.description = R"({"mode": "ProductIn", "exchange_items": []})", .currency = "TRY", .credit = 55000}},
       {}, {"55,000 TRY"}},
      {"items of no amount count as none",
       {{.description = R"({"mode": "ZiynetOut", "exchange_items": [{"amount": 0, "type": "USD"}]})",
         .currency = "USD", .debt = 40}},
       {"40 USD"}, {}},
      {"fine gold kept on account", {{.description = R"({"mode": "ScrapIn"})", .currency = "HAS ALTIN", .credit = 9.16}},
       {}, {"9.16 HAS ALTIN"}},
      {"a record without currency still counts nothing", {{.description = R"({"mode": "ProductOut"})", .debt = 5}},
       {}, {}},
      // With counter-values the items alone count, as the line's columns would count it twice.
      {"items win over the line's columns",
       {{.description = R"({"mode": "ProductPaidOut", "exchange_items": [{"amount": 300, "type": "USD"}]})",
         .currency = "USD", .debt = 300}},
       {"300 USD"}, {}},
      {"key forms",
       {{.description = R"({"mode": "ProductOut", "exchange_items": [{"amount": 1, "type": "X", "gram": 12.5, "karat": "22"}, )"
                        R"({"amount": 1, "type": "X", "gram": 10}, {"amount": 1, "type": "X", "gram": 0, "karat": ""}, )"
                        R"({"amount": 1, "type": "USD", "gram": 3, "karat": "22"}, {"amount": 1, "type": "Y", "karat": 22.0}, )"
                        R"({"amount": 1, "type": "Z", "gram": "1234"}]})"}},
       {"1 X (12.50 gr 22)", "1 X (10 gr)", "1 X", "1 USD", "1 Y (22.0)", "1 Z (1,234 gr)"}, {}},
      {"malformed items are skipped",
       {{.description = R"({"mode": "ProductOut", "exchange_items": [7, null, {"amount": 2, "type": 5}, )"
                        R"({"amount": "abc", "type": "Has"}, {"amount": "1e999", "type": "Has"}, {"amount": "1,5", "type": "Has"}]})"},
        {.description = R"({"mode": "ProductOut", "exchange_items": {"amount": 2, "type": "Has"}})"},
        {.description = R"({"mode": "ProductOut", "exchange_items": "Has"})"},
        // Unreadable (an infinite number): counted by the plain rule.
        {.description = R"({"mode": "ProductOut", "exchange_items": [{"amount": 1e999, "type": "Has"}]})",
         .currency = "TRY", .debt = 4}},
       {"1.5 Has", "4 TRY"}, {}},
      {"first-met order",
       {{.currency = "USD", .debt = 1}, {.currency = "TRY", .credit = 2}, {.currency = "EUR", .debt = 3},
        {.currency = "GBP", .credit = 4}, {.currency = "USD", .debt = 1}},
       {"2 USD", "3 EUR"}, {"2 TRY", "4 GBP"}},
      {"amount text", {{.currency = "TRY", .debt = 1234.5}, {.currency = "USD", .debt = 1000}, {.currency = "EUR", .debt = 2.0004}},
       {"1,234.5 TRY", "1,000 USD", "2 EUR"}, {}},
  };
  for (const auto& c : cases) {
    // Built anew for each case, as lines left from the previous case would be added into this
    // one's balance.
    std::vector<core::db::CustomerHistoryEvent> events;
    // Turns the UTF-8 literals into an event and sets the currency only if the case names one,
    // which keeps a missing currency distinct from an empty one.
    for (const auto& line : c.lines) events.push_back(event(line));
    // The first list returned is the debtor side and the second the creditor side. The names are
    // bound by position, so swapping them here would compile and mix up the sides.
    const auto [debtor, creditor] = crm::_calculate_excel_account_balance_lines(events);
    // EXPECT lets the creditor list and the remaining cases still run after a mismatch; the case
    // name tells which run failed.
    EXPECT_EQ(debtor, c.debtor) << c.name;
    EXPECT_EQ(creditor, c.creditor) << c.name;
  }
}

// Amounts are written with commas between thousands, a decimal point and at most three decimals,
// without trailing zeros. So 2.0004 becomes "2", 0.0011 becomes "0.001" and 1234.5 keeps its
// single decimal.
TEST(StatementBalance, AmountText) {
  const std::pair<double, const char*> cases[] = {
      {1234.5, "1,234.5"}, {1000, "1,000"}, {0.25, "0.25"}, {2.0004, "2"}, {0.0011, "0.001"}, {1234567.891, "1,234,567.891"},
  };
  // These cases have no name, so the value itself is printed on a mismatch.
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(crm::_format_excel_account_balance_amount(value), QString::fromUtf8(expected)) << value;
}

}  // namespace
