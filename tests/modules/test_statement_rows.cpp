// The cell texts of a statement row and of the older history row.

#include "modules/crm/statement/statement_rows.h"
#include "test_statement_events.h"

#include <gtest/gtest.h>

namespace {

using statementtest::event;
using statementtest::Line;

// The finished texts of one row, used for both row builders. They are compared as displayed, so
// number grouping and decimals are part of the expectation.
struct Expected {
  const char* title;
  const char* date;
  const char* description;  // nullptr: the stored description
  // For paid stock this is the record's main product, with the event's currency standing in when
  // the product is missing or empty.
  const char* type;
  // The decimals follow the kind of value: under a currency a whole number has none and others
  // have two ("1,500", "1,500.50"), while products and Karma have three ("2.000").
  const char* amount;
  // The two builders decide this differently. The statement row sets it for a description that
  // starts with a brace after blanks, even if the JSON is broken; the older row needs a readable
  // record with a list of counter-values.
  bool details;
};

struct RowCase {
  const char* name;
  Line line;
  Expected want;
};

// The event is passed along with the row because a null description in the expectation refers to
// the text stored in it.
void expect_row(const crm::StatementRowTexts& row, const Expected& want, const core::db::CustomerHistoryEvent& e,
                const char* name) {
  EXPECT_EQ(row.title, QString::fromUtf8(want.title)) << name;
  EXPECT_EQ(row.date, QString::fromUtf8(want.date)) << name;
  // Without the null test the expected text would be an empty string, as fromUtf8 makes one from a
  // null pointer, and the broken JSON case would fail.
  EXPECT_EQ(row.description, want.description ? QString::fromUtf8(want.description) : e.description) << name;
  EXPECT_EQ(row.type, QString::fromUtf8(want.type)) << name;
  EXPECT_EQ(row.amount, QString::fromUtf8(want.amount)) << name;
  EXPECT_EQ(row.has_details, want.details) << name;
}

// The amount of a plain row is the transaction amount, then the debt, then the credit: with debt
// 75 and credit 250 it shows "75", and "0" if all are zero. ISO dates are rewritten as
// day.month.year and lose their time, while a date already in that form keeps it.
TEST(StatementRows, StatementRowTexts) {
  // The expected titles are the words of the shipped language file, so editing that file can break
  // these cases without any change in the row code.
  const core::SafeLangDict lang = statementtest::shipped_turkish();
  // Paid stock takes its amount from the record before the line: main_qty 2.0 gives "2.000"
  // although the line says 99. With main_qty 0 the total weight 12.5 gives "12.500", and with both
  // at zero the line's debt of 3 gives "3.000". The exchange and cash rows keep the line's own
  // amount, 12 and 40, even though the cash record has a main_qty of 5.
  const RowCase cases[] = {
      {"whole cash", {.description = "Peşinat", .currency = "TRY", .amount = 1500}, {"Nakit", "05.03.2024 10:15", "Peşinat", "TRY", "1,500", false}},
      {"cash with decimals", {.currency = "TRY", .amount = 1500.5}, {"Nakit", "05.03.2024 10:15", "", "TRY", "1,500.50", false}},
      {"credit fallback", {.currency = "USD", .credit = 250}, {"Nakit", "05.03.2024 10:15", "", "USD", "250", false}},
      {"debt fallback", {.currency = "USD", .debt = 75, .credit = 250}, {"Nakit", "05.03.2024 10:15", "", "USD", "75", false}},
      {"ISO date", {.currency = "TRY", .date = "2024-03-05T10:15:00"}, {"Nakit", "05.03.2024", "", "TRY", "0", false}},
      {"ISO day", {.currency = "TRY", .date = "2024-03-05"}, {"Nakit", "05.03.2024", "", "TRY", "0", false}},
      {"empty date", {.currency = "TRY", .date = ""}, {"Nakit", "", "", "TRY", "0", false}},
      {"paid stock",
       {.description = R"({"mode": "ProductPaidIn", "main_product": "22", "main_qty": 2.0, "main_total_gram": 10.5, )"
                       R"("exchange_items": [{"amount": 1500, "type": "TRY"}]})",
        .currency = "Karma", .amount = 99, .event_type = "Altın"},
       {"Bedelli Altın Girişi", "05.03.2024 10:15", "2 Adet (10.50 gr) 22 Ayar | Bedel: 1,500.000 TRY", "22", "2.000", true}},
      {"paid stock by weight",
       {.description = R"({"mode": "ScrapPaidOut", "main_product": "Hurda", "main_qty": 0, "main_total_gram": 12.5})",
        .currency = "TRY", .amount = 99},
       {"Bedelli Hurda Çıkışı", "05.03.2024 10:15", "(12.50 gr) Hurda", "Hurda", "12.500", true}},
      {"paid stock by debt",
       {.description = R"({"mode": "ZiynetPaidIn", "main_product": "Çeyrek", "main_qty": 0, "main_total_gram": 0})",
        .debt = 3},
       {"Bedelli Ziynet Girişi", "05.03.2024 10:15", "Çeyrek", "Çeyrek", "3.000", true}},
      {"paid stock without product",
       {.description = R"({"mode": "ProductPaidOut", "main_product": "", "main_qty": 4})", .currency = "USD"},
       {"Bedelli Altın Çıkışı", "05.03.2024 10:15", "4 Adet USD", "USD", "4", true}},
      {"exchange",
       {.description = R"({"mode": "ExchangePayable", "main_desc": "", "exchange_items": [{"type": "TRY", "amount": 100}]})",
        .currency = "Karma", .amount = 12, .event_type = "Çeviri"},
       {"Çeviri", "05.03.2024 10:15", "Karma | Bedel: 100.000 TRY", "Karma", "12.000", true}},
      {"cash counter-value",
       {.description = R"({"mode": "CashPaidIn", "main_product": "Bilezik", "main_qty": 5})", .currency = "EUR",
        .amount = 40},
       {"Nakit", "05.03.2024 10:15", "5.000 Bilezik", "EUR", "40", true}},
      // Without a product the event's currency is the label, so main_desc is not reached.
      {"blanks before the brace, no mode",
       {.description = R"(  {"main_desc": "not"})", .currency = "TRY", .amount = 7},
       {"Nakit", "05.03.2024 10:15", "TRY", "TRY", "7", true}},
      {"broken JSON",
       {.description = R"({"mode": "ProductPaidIn", "main_product": "22")", .currency = "TRY", .amount = 8},
       {"Nakit", "05.03.2024 10:15", nullptr, "TRY", "8", true}},
  };
  for (const auto& c : cases) {
    const auto e = event(c.line);
    // The same event goes to the builder and to the check, so an unchanged description is compared
    // with what the builder was given.
    expect_row(crm::statement_row_texts(lang, e), c.want, e, c.name);
  }
}

// Here the list of counter-values decides whether the record replaces the columns. Without one, a
// paid record with main_qty 2 still shows the line's own amount 5 and its empty currency; with
// one, the same product shows "22" and "2.000". The title and description come from the record in
// both cases.
TEST(StatementRows, OlderHistoryRowTexts) {
  const core::SafeLangDict lang = statementtest::shipped_turkish();
  // An exchange with a list keeps the line's amount 3 but shows the main product in place of
  // "Karma". If product and currency are both absent, the type becomes "Karma" and the description
  // begins directly with "Bedel:".
  const RowCase cases[] = {
      {"plain", {.description = "Peşinat", .currency = "TRY", .amount = 10}, {"Nakit", "05.03.2024 10:15", "Peşinat", "TRY", "10", false}},
      {"record without counter-values keeps the columns",
       {.description = R"({"mode": "ProductPaidIn", "main_product": "22", "main_qty": 2})", .currency = "", .amount = 5},
       {"Bedelli Altın Girişi", "05.03.2024 10:15", "2 Adet 22 Ayar", "", "5.000", false}},
      {"paid stock",
       {.description = R"({"mode": "ProductPaidIn", "main_product": "22", "main_qty": 2, "exchange_items": [{"type": "TRY", "amount": 5}]})",
        .currency = "TRY", .amount = 5},
       {"Bedelli Altın Girişi", "05.03.2024 10:15", "2 Adet 22 Ayar | Bedel: 5.000 TRY", "22", "2.000", true}},
      {"paid stock without product key",
       {.description = R"({"mode": "ScrapPaidIn", "main_qty": 2, "exchange_items": [{"type": "TRY", "amount": 5}]})",
        .currency = "USD"},
       {"Bedelli Hurda Girişi", "05.03.2024 10:15", "2.000 gr USD | Bedel: 5.000 TRY", "USD", "2", true}},
      {"Karma takes the product",
       {.description = R"({"mode": "ExchangePayable", "main_product": "Bilezik", "exchange_items": [{"type": "TRY", "amount": 5}]})",
        .currency = "Karma", .amount = 3},
       {"Nakit", "05.03.2024 10:15", "Bilezik | Bedel: 5.000 TRY", "Bilezik", "3.000", true}},
      {"Karma without product",
       {.description = R"({"mode": "ExchangePayable", "exchange_items": [{"type": "TRY", "amount": 5}]})", .currency = "",
        .amount = 3},
       {"Nakit", "05.03.2024 10:15", "Bedel: 5.000 TRY", "Karma", "3.000", true}},
      {"items not a list", {.description = R"({"mode": "ExchangePayable", "exchange_items": "TRY"})", .currency = "TRY", .amount = 3},
       {"Nakit", "05.03.2024 10:15", "TRY", "TRY", "3", false}},
  };
  for (const auto& c : cases) {
    const auto e = event(c.line);
    expect_row(crm::acc_history_row_texts(lang, e), c.want, e, c.name);
  }
}

// Balances too small to matter are dropped, and "0.00" is the text when none remain.
TEST(StatementRows, OlderHistoryBalanceText) {
  EXPECT_EQ(crm::acc_history_balance_text({}), "0.00");
  // Both entries fall within the dead band, 0.001 itself included, so the result equals that of an
  // empty balance.
  EXPECT_EQ(crm::acc_history_balance_text({{"TRY", 0.001}, {"USD", -0.0005}}), "0.00");
  // The expected order is Has (22), TRY, USD, not the order written here. A negative balance keeps
  // its sign, and the item that is no currency gets three decimals.
  EXPECT_EQ(crm::acc_history_balance_text({{"USD", -12.5}, {"TRY", 1500}, {"Has (22)", 2.25}}),
            QStringLiteral("2.250 Has (22) | 1,500 TRY | -12.50 USD"));
}

}  // namespace
