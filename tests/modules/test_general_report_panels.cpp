// The general report's account balances, its accounts panel state, its depot holdings and the
// cells of its activity table, without a window.

#include "modules/reports/general_report_balances.h"
#include "modules/reports/general_report_depot.h"
#include "modules/reports/general_report_table.h"

#include <gtest/gtest.h>

using namespace reports::general;
using core::db::CustomerHistoryEvent;
using core::db::StockItem;

namespace {

// Id, person and date keep their defaults, so a line built here serves the balance and side
// functions but not the panel, which needs all three. Passing std::nullopt gives a line with no
// currency, which the tables treat as a case of its own beside a blank text.
CustomerHistoryEvent line(const QString& description, const std::optional<QString>& currency = QStringLiteral("TRY"),
                          double debt = 0, double credit = 0) {
  CustomerHistoryEvent e;
  e.description = description;
  e.currency = currency;
  e.debt_original = debt;
  e.credit_original = credit;
  return e;
}

// A structured line of `mode` with these items (a JSON array text, or anything else as written).
CustomerHistoryEvent structured(const QString& mode, const QString& items, const std::optional<QString>& currency = QStringLiteral("TRY"),
                                double debt = 0, double credit = 0) {
  // `items` goes in unquoted, so a caller can hand over an array, a quoted text or a bare object
  // and reach the reader's shape checks. The two-argument arg() fills both places in one pass, so
  // a percent sign inside `items` is not taken for a place marker.
  return line(QStringLiteral(R"({"mode": "%1", "exchange_items": %2})").arg(mode, items), currency, debt, credit);
}

// Entries come out in the map's own order and not in the order they were booked: the payable
// exchange books USD first but prints "TRY=3500; USD=-100". New expected strings must follow that
// order.
QString dump(const BalanceMap& balances) {
  QStringList parts;
  for (const auto& [key, value] : balances) parts << key + QLatin1Char('=') + QString::number(value);
  return parts.join(QStringLiteral("; "));
}

TEST(GeneralReportBalances, BalanceKeys) {
  struct Case {
    Json item;
    const char* expected;
  };
  // Gram and karat join the key for gold and for an item whose type is missing, null or blank; a
  // currency ignores them, so USD with 3 grams stays "USD". A type that is neither text nor null
  // gives an empty key even when grams are there. Whole grams print bare (10 gr), others with two
  // decimals (10.50 gr), and unreadable or infinite grams are left out.
  const Case cases[] = {
      {Json{{"type", "Altın"}, {"gram", 10.5}, {"karat", "22"}}, "Altın (10.50 gr 22)"},
      {Json{{"type", "Altın"}, {"gram", 10}}, "Altın (10 gr)"},
      {Json{{"type", "Altın"}, {"karat", 22}}, "Altın (22)"},
      {Json{{"type", ""}, {"gram", "5"}}, "(5 gr)"},
      {Json{{"gram", 5}}, "(5 gr)"},
      {Json{{"type", "USD"}, {"gram", 3}, {"karat", "22"}}, "USD"},
      {Json{{"type", " TRY "}}, "TRY"},
      {Json{{"type", " Has "}, {"gram", "abc"}, {"karat", " "}}, "Has"},
      {Json{{"type", "Has"}, {"gram", "inf"}}, "Has"},
      {Json{{"type", 5}, {"gram", 5}}, ""},
      {Json{{"type", Json::array({"TRY"})}}, ""},
      {Json{{"type", nullptr}, {"karat", "14"}}, "(14)"},
      {Json::object(), ""},
      {Json("TRY"), ""},
  };
  for (const Case& c : cases) {
    // The item's own JSON labels a failure. The EXPECT below does not stop the loop, so one run
    // shows every row that differs.
    SCOPED_TRACE(c.item.dump());
    EXPECT_EQ(build_account_balance_key(c.item), QString::fromUtf8(c.expected));
  }
}

TEST(GeneralReportBalances, ApplyingLines) {
  // The order of the two items matters. ExchangePayable books the first as minus and the second as
  // plus, giving USD=-100 and TRY=3500; ExchangeReceivable turns both signs round.
  const QString usd_then_try = QStringLiteral(R"([{"type": "USD", "amount": 100}, {"type": "TRY", "amount": 3500}])");
  // The balance counts the amount, not the weight: 3 pieces of 10 grams are booked as 3 under
  // "Altın (10 gr 22)", with the grams only naming the key.
  const QString gold = QStringLiteral(R"([{"type": "Altın", "amount": 3, "gram": 10, "karat": "22"}])");
  struct Case {
    const char* name;
    CustomerHistoryEvent event;
    BalanceMap before;
    const char* expected;
  };
  // A plain line books debt minus credit, 100 - 40 = 60, under its trimmed currency. A POS line
  // with a real currency does the same and ignores its items (200 - 50 = 150 EUR); under Karma or
  // without a currency it books the items instead. In an exchange the sign follows the position in
  // the list, so an unusable first item does not hand its sign on to the second. Text that opens
  // with a brace counts as structured even when it cannot be parsed, and its debt and credit are
  // then not booked.
  const Case cases[] = {
      {"plain TRY", line("Elden", QStringLiteral("TRY"), 100, 40), {}, "TRY=60"},
      {"adds to what is there", line("Elden", QStringLiteral("TRY"), 100, 40), {{"TRY", 10}, {"USD", 1}}, "TRY=70; USD=1"},
      {"plain Karma", line("Karışık", QStringLiteral("Karma"), 100, 0), {}, ""},
      {"plain blank currency", line("Elden", QStringLiteral("  "), 100, 0), {}, ""},
      {"plain no currency", line("Elden", std::nullopt, 100, 0), {}, ""},
      {"plain trimmed, case kept", line("Elden", QStringLiteral(" usd "), 5, 0), {}, "usd=5"},
      {"ProductOut", structured("ProductOut", gold), {}, "Altın (10 gr 22)=3"},
      {"ProductIn", structured("ProductIn", gold), {}, "Altın (10 gr 22)=-3"},
      {"ExchangePayable", structured("ExchangePayable", usd_then_try), {}, "TRY=3500; USD=-100"},
      {"ExchangeReceivable", structured("ExchangeReceivable", usd_then_try), {}, "TRY=-3500; USD=100"},
      {"payable, first amount 0", structured("ExchangePayable", R"([{"type": "USD", "amount": 0}, {"type": "TRY", "amount": 3500}])"),
       {}, "TRY=3500"},
      {"receivable, first no object",
       structured("ExchangeReceivable", R"(["USD", {"type": "TRY", "amount": 3500}])"), {}, "TRY=-3500"},
      {"payable, first type no text",
       structured("ExchangePayable", R"([{"type": 7, "amount": 9}, {"type": "TRY", "amount": 3500}])"), {}, "TRY=3500"},
      {"exchange alone", structured("Exchange", usd_then_try), {}, ""},
      {"POS in EUR", structured("Sale (POS)", R"([{"type": "TRY", "amount": 100}])", QStringLiteral("EUR"), 200, 50), {},
       "EUR=150"},
      {"POS currency as stored", structured("Sale (POS)", "[]", QStringLiteral(" EUR"), 20, 0), {}, " EUR=20"},
      {"POS in Karma", structured("Sale (POS)", R"([{"type": "TRY", "amount": 100}, {"type": "USD", "amount": 20}])",
                                  QStringLiteral("Karma"), 999, 0),
       {}, "TRY=100; USD=20"},
      {"POS without currency", structured("Purchase (POS)", R"([{"type": "TRY", "amount": 100}])", std::nullopt, 50, 0), {},
       "TRY=-100"},
      {"negative and zero amounts", structured("ProductOut", R"([{"type": "TRY", "amount": -5}, {"type": "USD", "amount": 0}])"),
       {}, ""},
      {"items not a list", structured("ProductOut", R"({"type": "TRY", "amount": 5})"), {}, ""},
      {"items a text", structured("ProductOut", R"("TRY 5")"), {}, ""},
      {"amounts not finite", structured("ProductOut", R"([{"type": "TRY", "amount": "inf"}, {"type": "USD", "amount": "nan"}, {"type": "EUR", "amount": 1e999}])"),
       {}, ""},
      {"amount with a comma", structured("ProductOut", R"([{"type": "TRY", "amount": "2,5"}])"), {}, "TRY=2.5"},
      {"broken JSON is structured", line("{kırık", QStringLiteral("TRY"), 100, 0), {}, ""},
      {"empty object is structured", line(" {} ", QStringLiteral("TRY"), 100, 0), {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The function changes the map it is given, so each case works on a copy and the constant
    // table keeps its starting state.
    BalanceMap balances = c.before;
    apply_event_to_balance_state(c.event, balances);
    // Entries left at 0 are allowed; they are not part of the answer.
    BalanceMap shown;
    // The filter compares with exact zero and has no tolerance. A small remainder would stay in
    // the answer and fail the case.
    for (const auto& [key, value] : balances)
      if (value != 0) shown[key] = value;
    EXPECT_EQ(dump(shown), QString::fromUtf8(c.expected));
  }
}

TEST(GeneralReportBalances, DirectionOfOtherModes) {
  struct Case {
    const char* mode;
    double direction;
  };
  // In this table the sign is plus for names that end in "Out" or hold "Sale", and minus for the
  // others, the empty mode included. The end decides when both words occur: OutPaidIn is -1 and
  // InPaidOut is 1.
  const Case cases[] = {
      {"CashPaidOut", 1},  {"CashPaidIn", -1}, {"ZiynetOut", 1},    {"ZiynetIn", -1},      {"ProductSale", 1},
      {"Sale", 1},         {"Purchase", -1},   {"VirmanPayable", -1}, {"", -1},            {"OutPaidIn", -1},
      {"InPaidOut", 1},    {"ScrapOut", 1},    {"ScrapIn", -1},     {"VirmanReceivable", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    BalanceMap balances;
    apply_event_to_balance_state(structured(QString::fromUtf8(c.mode), R"([{"type": "TRY", "amount": 10}])"), balances);
    // operator[] adds a missing key with 0, so a mode that booked nothing shows up here as 0
    // against 10 or -10 and does not slip through.
    EXPECT_DOUBLE_EQ(balances[QStringLiteral("TRY")], 10 * c.direction);
  }
}

TEST(GeneralReportBalances, Summaries) {
  struct Case {
    BalanceMap balances;
    const char* expected;
  };
  // Currencies print whole amounts bare and others with two decimals; other keys get three
  // decimals throughout. Amounts of up to 0.001 either way are dropped, the limit itself included,
  // and when nothing is left the text is "0". The order is by character code, which puts "Zeta"
  // before the lower-case "altın".
  const Case cases[] = {
      {{{"TRY", 1500}, {"USD", -20.5}, {"Altın (10 gr 22)", 2}, {"EUR", 0.0005}},
       "2.000 Altın (10 gr 22) | 1,500 TRY | -20.50 USD"},
      {{}, "0"},
      {{{"TRY", 0.001}, {"USD", -0.001}, {"EUR", 0.0004}}, "0"},
      {{{"altın", 1}, {"Zeta", 2.5}, {"GBP", 12.5}}, "12.50 GBP | 2.500 Zeta | 1.000 altın"},
      {{{"TRY", 1234567.891}}, "1,234,567.89 TRY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(format_balance_summary(c.balances), QString::fromUtf8(c.expected));
  }
}

TEST(GeneralReportBalances, LineSides) {
  const QString cash = QStringLiteral(R"([{"type": "TRY", "amount": 100, "method": "cash"}])");
  struct Case {
    const char* name;
    CustomerHistoryEvent event;
    const char* debt;
    const char* credit;
  };
  // The mode puts the items of a structured line on one side: paid in and payable go to debt, the
  // POS sale and receivable to credit. A mode in neither group shows its own debt and credit, and
  // so does broken JSON, although the same broken line books nothing in the balances. Karma
  // amounts are shown here too, while the balances skip them. A zero side is an empty text.
  const Case cases[] = {
      {"plain", line("Elden", QStringLiteral("TRY"), 100, 40), "100 TRY", "40 TRY"},
      {"plain Karma", line("Karışık", QStringLiteral("Karma"), 100.5, 0), "100.50 Karma", ""},
      {"plain without currency", line("Elden", QStringLiteral(" "), 100, 40), "", ""},
      {"POS sale paid in cash", structured("Sale (POS)", cash, QStringLiteral("TRY"), 100, 100), "", "100 TRY Nakit"},
      {"paid in", structured("ProductPaidIn", cash), "100 TRY Nakit", ""},
      {"exchange payable", structured("ExchangePayable", cash), "100 TRY Nakit", ""},
      {"exchange receivable", structured("ExchangeReceivable", cash), "", "100 TRY Nakit"},
      {"neither list: as plain", structured("VirmanReceivable", cash, QStringLiteral(" USD "), 5, 2), "5 USD", "2 USD"},
      {"broken JSON: as plain", line("{kırık", QStringLiteral("TRY"), 100, 0), "100 TRY", ""},
      {"items not a list", structured("ProductOut", R"({"type": "TRY"})"), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pair comes back as debt first and credit second. Both are plain texts, so a swap would
    // still compile and only these two checks would catch it.
    const auto [debt, credit] = format_account_event_sides(c.event);
    EXPECT_EQ(debt, QString::fromUtf8(c.debt));
    EXPECT_EQ(credit, QString::fromUtf8(c.credit));
  }
}

// ---- the accounts panel ----

CustomerHistoryEvent dated(const QString& id, const QString& person, const QString& date, double debt, double credit,
                           const QString& currency = QStringLiteral("TRY")) {
  // Every dated line is a plain one, so its effect on the balance is simply debt minus credit. The
  // date stays raw text because reading it is part of what the panel is tested for.
  CustomerHistoryEvent e = line(QStringLiteral("Elden"), currency, debt, credit);
  e.id = id;
  e.person_full_name = person;
  e.event_date = date;
  return e;
}

// Reducing the rows to their ids lets one comparison check both which lines were chosen and the
// order they are shown in.
QStringList ids_of(const AccountsPanelState& state) {
  QStringList ids;
  for (const AccountLedgerRow& row : state.rows) ids << row.event_id;
  return ids;
}

const QDateTime kStart(QDate(2025, 3, 1), QTime(0, 0));
// The end stands for a whole day although its time is 00:00: e3 at 23:59 on that day is inside the
// period, and e4 one minute later is out.
const QDateTime kEnd(QDate(2025, 3, 31), QTime(0, 0));

TEST(GeneralReportAccounts, PeriodLimitsAndTotals) {
  // The eight lines cover each way a date can fall: before, on both edges, after, missing and
  // unreadable. Only the first of these still counts in the totals, because a balance carries
  // everything up to the end day.
  const std::vector<CustomerHistoryEvent> ledger = {
      dated("e1", "Ali", "15.02.2025 10:00", 100, 0),         // before the period: in the totals only
      dated("e2", "Veli", "01.03.2025 00:00", 50, 0),         // the first moment
      dated("e3", "Veli", "31.03.2025 23:59", 0, 20),         // the last minute
      dated("e4", "Veli", "01.04.2025 00:00", 1000, 0),       // after the last day: nowhere
      dated("e5", "Ayşe", "", 70, 0),                         // no date: nowhere
      dated("e6", "Ayşe", "dün", 70, 0),                      // unreadable: nowhere
      dated("e7", "Zeynep", "10.03.2025 09:00", 0, 40, "USD"),
      dated("e8", "Zeynep", "10.03.2025 09:30", 0.0004, 0),   // inside the dead band
  };
  const AccountsPanelState all = build_accounts_panel(ledger, kStart, kEnd, std::nullopt);
  // Rows run newest first, so e8 at 09:30 stands above e7 at 09:00 although the ledger lists them
  // the other way round.
  EXPECT_EQ(ids_of(all), (QStringList{"e3", "e8", "e7", "e2"}));
  EXPECT_EQ(format_balance_summary(all.debtor_totals), "130 TRY");  // Ali 100, Veli 30; not Zeynep's dead band
  // Creditor totals are given without the minus sign: Zeynep's balance is -40 USD and the total
  // reads "40 USD".
  EXPECT_EQ(format_balance_summary(all.creditor_totals), "40 USD");
  // A row carries the running balance of its own person after that line. For e3 that is Veli's 50
  // - 20 = 30, with nothing of Ali's 100 in it.
  EXPECT_EQ(format_balance_summary(all.rows[0].balance), "30 TRY");
  EXPECT_EQ(all.rows[0].moment, QDateTime(QDate(2025, 3, 31), QTime(23, 59)));

  // Start after end: no rows, the totals as of the end day.
  const AccountsPanelState reversed =
      build_accounts_panel(ledger, QDateTime(QDate(2025, 4, 2), QTime(0, 0)), QDateTime(QDate(2025, 2, 28), QTime(0, 0)),
                           std::nullopt);
  // Only e1 of 15 February lies on or before the end day of 28 February, so Ali's 100 TRY is the
  // whole total while the row list stays empty.
  EXPECT_TRUE(reversed.rows.empty());
  EXPECT_EQ(format_balance_summary(reversed.debtor_totals), "100 TRY");
  EXPECT_EQ(format_balance_summary(reversed.creditor_totals), "0");

  // One person, matched on the trimmed name, letter case counting.
  std::vector<CustomerHistoryEvent> with_blanks = ledger;
  // Both extra lines go at the end of the list although they are dated before e3, so the expected
  // order also shows that rows are sorted by moment. The padded name joins Veli's balance, 50 + 5
  // - 20 = 35, and the capital one stays a different person.
  with_blanks.push_back(dated("e9", " Veli ", "05.03.2025 12:00", 5, 0));
  with_blanks.push_back(dated("e10", "VELİ", "05.03.2025 12:00", 5, 0));
  const AccountsPanelState veli = build_accounts_panel(with_blanks, kStart, kEnd, QStringLiteral("Veli"));
  EXPECT_EQ(ids_of(veli), (QStringList{"e3", "e9", "e2"}));
  EXPECT_EQ(format_balance_summary(veli.debtor_totals), "35 TRY");

  // The filter wants the full name and not its beginning. While a name is still being typed the
  // panel is empty and both totals read "0".
  const AccountsPanelState half_typed = build_accounts_panel(ledger, kStart, kEnd, QStringLiteral("Ve"));
  EXPECT_TRUE(half_typed.rows.empty());
  EXPECT_EQ(format_balance_summary(half_typed.debtor_totals), "0");
  EXPECT_EQ(format_balance_summary(half_typed.creditor_totals), "0");
}

TEST(GeneralReportAccounts, DebtorAndCreditorSidesOfOnePerson) {
  // Ali owes in one currency and is owed in another. The sides are split for each currency of a
  // person, so he appears in both totals and nothing is netted across currencies.
  const std::vector<CustomerHistoryEvent> ledger = {
      dated("a1", "Ali", "05.03.2025 10:00", 100, 0),
      dated("a2", "Ali", "06.03.2025 10:00", 0, 40, "USD"),
      dated("b1", "Veli", "06.03.2025 10:00", 50, 0),
  };
  const AccountsPanelState ali = build_accounts_panel(ledger, kStart, kEnd, QStringLiteral("Ali"));
  EXPECT_EQ(format_balance_summary(ali.debtor_totals), "100 TRY");
  EXPECT_EQ(format_balance_summary(ali.creditor_totals), "40 USD");
  // The newest row is a2, a USD line, but its balance still shows the 100 TRY left by a1: a row
  // carries the person's whole balance and not only the currency it moved.
  EXPECT_EQ(format_balance_summary(ali.rows[0].balance), "100 TRY | -40 USD");

  const AccountsPanelState all = build_accounts_panel(ledger, kStart, kEnd, std::nullopt);
  EXPECT_EQ(format_balance_summary(all.debtor_totals), "150 TRY");
}

TEST(GeneralReportAccounts, LinesOfOneMomentAreAppliedInTheOrderWritten) {
  // Handed over as the reads give them, in the order written (b before a), whatever their ids:
  // applied so, and shown newest first with the later line above the balance it left.
  const std::vector<CustomerHistoryEvent> ledger = {
      dated("b", "Ali", "05.03.2025 10:00", 0, 30),
      dated("a", "Ali", "05.03.2025 10:00", 100, 0),
      dated("c", "Ali", "04.03.2025 10:00", 1, 0),
  };
  const AccountsPanelState state = build_accounts_panel(ledger, kStart, kEnd, QStringLiteral("Ali"));
  EXPECT_EQ(ids_of(state), (QStringList{"a", "b", "c"}));
  // Applied oldest first: c leaves 1, b takes 30 and leaves -29, a adds 100 and leaves 71. If the
  // two lines of 10:00 changed places, the middle balance would be 101 while the final one stayed
  // the same, so the row checks below matter as well.
  EXPECT_EQ(format_balance_summary(state.rows[0].balance), "71 TRY");
  EXPECT_EQ(format_balance_summary(state.rows[1].balance), "-29 TRY");
  EXPECT_EQ(format_balance_summary(state.rows[2].balance), "1 TRY");
}

TEST(GeneralReportAccounts, BrokenItemsLeaveThePanelWhole) {
  std::vector<CustomerHistoryEvent> ledger = {dated("a", "Ali", "05.03.2025 10:00", 10, 0)};
  // Three kinds of bad list: a text, an array of non-objects with an item whose type is an object,
  // and a single object where a list belongs. Each must pass through without throwing.
  for (const char* items : {R"("x")", R"([1, "a", null, {"type": {"x": 1}, "amount": 5}])", R"({"type": "TRY"})"}) {
    CustomerHistoryEvent broken = structured("ProductOut", QString::fromUtf8(items));
    // The items text becomes part of the id so that the three lines have ids of their own.
    broken.id = QStringLiteral("z") + QString::fromUtf8(items);
    broken.person_full_name = QStringLiteral("Ali");
    broken.event_date = QStringLiteral("06.03.2025 10:00");
    ledger.push_back(broken);
  }
  const AccountsPanelState state = build_accounts_panel(ledger, kStart, kEnd, std::nullopt);
  // A line with unusable items still gets its row, 1 + 3 = 4. It only leaves the balance alone, so
  // the total below stays at the first line's 10 TRY.
  EXPECT_EQ(state.rows.size(), 4u);
  EXPECT_EQ(format_balance_summary(state.debtor_totals), "10 TRY");
}

// ---- depot holdings ----

StockItem stock(const QString& name, double quantity, const QString& depot, const QString& barcode = QString(),
                double cost = 0, double grams = 0) {
  // Cost is the price of one unit. With grams left at 0 the holding is valued by quantity, and the
  // Künye below, with 5.5 grams at 10, gives 55.
  StockItem item{.item_type = name, .quantity = quantity, .depot_name = depot};
  item.unique_barcode = barcode;
  item.purchase_price_base = cost;
  item.quantity_gr = grams;
  return item;
}

TEST(GeneralReportDepot, RowsOfOneDepot) {
  // Depot names are compared after trimming but with letter case counting: " Merkez " is taken and
  // "merkez" is not. A quantity of 0 or less drops the item, as with Kolye here and Hurda 14
  // below.
  const std::vector<StockItem> gold = {stock(" Bilezik ", 2.7, "Merkez", "", 100),
                                       stock("Yüzük", 1, "merkez", "Y1", 50),
                                       stock("Kolye", 0, "Merkez", "K1", 10),
                                       stock("Künye", 1, " Merkez ", " G1 ", 10, 5.5)};
  const std::vector<StockItem> scrap = {stock("Hurda 22", 12.3456, "Merkez", "", 2), stock("Hurda 14", -1, "Merkez")};
  const std::vector<StockItem> coins = {stock("Çeyrek", 3, "Merkez", "  C1  ", 1000), stock("Yarım", 1, "Vitrin", "", 1)};
  const DepotHoldings holdings = collect_depot_holdings(gold, scrap, coins, QStringLiteral("Merkez"));
  struct Row {
    const char* type;
    const char* name;
    const char* detail;
    const char* quantity;
    const char* value;
  };
  // Rows follow the order of the three lists. Without a barcode the detail is a fixed word, and
  // with one it is the trimmed barcode. Values use the full quantity and not the shown one: 2.7
  // pieces show as 2 but give 270, and 12.3456 grams show as 12.346 but give 24.6912.
  const Row expected[] = {
      {"Altın", "Bilezik", "(Adet)", "2 Adet", "270.0"},
      {"Altın", "Künye", "G1", "1 Adet", "55.0"},  // valued by its grams
      {"Hurda", "Hurda 22", "(Yığın)", "12.346 gr", "24.6912"},
      {"Ziynet", "Çeyrek", "C1", "3 Adet", "3000"},
  };
  // This has to be an ASSERT: the loop indexes `expected` by the number of holdings, and a surplus
  // row would read past the end of the array.
  ASSERT_EQ(holdings.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < holdings.rows.size(); ++i) {
    SCOPED_TRACE(i);
    const DepotHolding& h = holdings.rows[i];
    EXPECT_EQ(h.type, QString::fromUtf8(expected[i].type));
    EXPECT_EQ(h.name, QString::fromUtf8(expected[i].name));
    EXPECT_EQ(h.detail, QString::fromUtf8(expected[i].detail));
    EXPECT_EQ(h.quantity_text, QString::fromUtf8(expected[i].quantity));
    EXPECT_EQ(h.value, core::Decimal::from_string(QString::fromUtf8(expected[i].value)));
  }
  // 270 + 55 + 24.6912 + 3000 = 3349.6912. Comparing decimals keeps all four places exact, where
  // sums of doubles could differ in the last digits.
  EXPECT_EQ(holdings.total, core::Decimal::from_string(QStringLiteral("3349.6912")));
  EXPECT_TRUE(collect_depot_holdings(gold, scrap, coins, QStringLiteral("Depo")).rows.empty());
}

// ---- activity table cells ----

TEST(GeneralReportTable, CellsOfEachRowKind) {
  // The full row is the base for the variants below. Each copy changes one field more, so a
  // different cell can be traced to that field.
  GeneralReportRow event;
  event.date_text = "10.03.2025 14:20";
  event.source = "Cari";
  event.person_name = "Ayşe";
  event.person_account = "Ayşe";
  event.transaction = "Tahsilat";
  event.product_detail = "Bilezik";
  event.payment_detail = "100 TRY";
  event.remaining_text = " Borç ";
  event.remaining_tooltip = "Borç: 100 TRY";
  event.remaining_detail = "Borç detayı\n\n100 TRY\n";
  event.depot = "Merkez";
  event.action_kind = "detail";
  event.raw_json = R"({"mode": "CashIn"})";
  event.record_type = kCustomerEvent;
  struct Case {
    const char* name;
    GeneralReportRow row;
    int column;
    const char* text;
    const char* tooltip;
    CellAction action;
  };
  // The tooltip of the remaining cell falls back in steps: the detail, then the tooltip text, then
  // the label. A detail of blanks counts as empty, and `no_tips` is copied from this row so that
  // both earlier steps are gone.
  GeneralReportRow no_detail = event;
  no_detail.remaining_detail = "  ";
  GeneralReportRow no_tips = no_detail;
  no_tips.remaining_tooltip = "";
  // Only the name is cleared; person_account still reads "Ayşe". The link therefore depends on
  // person_name, and without it the cell keeps its label as plain text.
  GeneralReportRow no_person = event;
  no_person.person_name = "";
  GeneralReportRow no_label = event;
  no_label.remaining_text = " ";
  GeneralReportRow detail_without_json = event;
  detail_without_json.raw_json = "";
  // This row still has its JSON text, so the case shows that action_kind chooses the button.
  GeneralReportRow barcodes = event;
  barcodes.action_kind = "barcodes";
  GeneralReportRow money;
  money.date_text = "10.03.2025";
  money.source = "Finans";
  money.person_account = "Kasa";
  money.transaction = "Gider";
  money.record_type = kFinancialTransaction;
  // Columns 6 and 8 show "-" when they have nothing to offer, while an empty product in column 4
  // stays empty. Cell texts in column 6 are trimmed, and the blank line inside the detail is kept.
  const Case cases[] = {
      {"date", event, 0, "10.03.2025 14:20", "10.03.2025 14:20", CellAction::None},
      {"source", event, 1, "Cari", "Cari", CellAction::None},
      {"payment", event, 5, "100 TRY", "100 TRY", CellAction::None},
      {"depot", event, 7, "Merkez", "Merkez", CellAction::None},
      {"link with detail", event, 6, "Borç", "Borç detayı\n\n100 TRY", CellAction::Remaining},
      {"link, tooltip text", no_detail, 6, "Borç", "Borç: 100 TRY", CellAction::Remaining},
      {"link, label as tooltip", no_tips, 6, "Borç", "Borç", CellAction::Remaining},
      {"no person: plain", no_person, 6, "Borç", "Borç", CellAction::None},
      {"no label", no_label, 6, "-", "-", CellAction::None},
      {"detail button", event, 8, "Detay", "Detay", CellAction::Detail},
      {"detail without JSON", detail_without_json, 8, "-", "-", CellAction::None},
      {"barcodes button", barcodes, 8, "Barkodları Görüntüle", "Barkodları Görüntüle", CellAction::Barcodes},
      {"money remaining", money, 6, "-", "-", CellAction::None},
      {"money action", money, 8, "-", "-", CellAction::None},
      {"money product", money, 4, "", "", CellAction::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GeneralTableCell cell = general_report_table_cell(c.row, c.column);
    EXPECT_EQ(cell.text, QString::fromUtf8(c.text));
    EXPECT_EQ(cell.tooltip, QString::fromUtf8(c.tooltip));
    EXPECT_EQ(cell.action, c.action);
  }
  EXPECT_EQ(remaining_detail_of(event), "Borç detayı\n\n100 TRY");
  EXPECT_TRUE(barcode_entries_of(barcodes).isEmpty());
  // Before this line the row says "barcodes" but has no payload, which must read as an empty list.
  // The entries then come back in the order stored, B2 before B1, unsorted.
  barcodes.action_payload = QStringList{"B2", "B1"};
  EXPECT_EQ(barcode_entries_of(barcodes), (QStringList{"B2", "B1"}));
}

}  // namespace
