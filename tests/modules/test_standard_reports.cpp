// The report types' matching and the rows and totals of the standard reports, worked out without
// a window; money totals in the display currency at the rates of one document.

#include "modules/reports/report_types.h"
#include "modules/reports/profit_loss_report.h"
#include "modules/reports/standard_reports.h"
#include "modules/reports/statement_report.h"

#include <gtest/gtest.h>

namespace {

using core::Decimal;
using core::db::FinancialTransaction;
using core::db::TaxApplication;
using reports::ReportKind;

// Lira prices as the shop's feed writes them: USD and EUR known, nothing else.
std::shared_ptr<const cash::RatesDocument> feed_rates() {
  // The prices are strings with a decimal comma, so "34,1250" is read as 34.125. The tests below
  // rely on both prices: an amount turns into lira at "Alış", and lira turn into another display
  // currency at the "Satış" of that currency.
  return std::make_shared<const cash::RatesDocument>(cash::RatesDocument::parse(
      R"({"USD": {"Alış": "34,1250", "Satış": "34,2010"}, "EUR": {"Alış": "37,0540", "Satış": "37,1830"}})"));
}
const reports::DisplayRates& lira() {
  static const reports::DisplayRates rates(feed_rates(), QStringLiteral("TRY"));
  return rates;
}

// Keys are plain ASCII but the texts hold Turkish letters, hence Latin-1 for the one and UTF-8 for
// the other. A key left out stays missing, which is how a test reaches the fallback texts.
core::SafeLangDict report_language(std::initializer_list<std::pair<const char*, const char*>> texts) {
  core::SafeLangDict lang;
  for (const auto& [key, text] : texts) lang.insert(QString::fromLatin1(key), QString::fromUtf8(text));
  return lang;
}

TEST(ReportTypes, EntriesAndTheReportEachNames) {
  const core::SafeLangDict lang = report_language({{"profit_loss_report", "Kâr / Zarar"},
                                            {"cash_flow_report", "Nakit Akış"},
                                            {"product_stock_report", "Altın Stok"},
                                            {"scrap_stock_report", "Hurda Stok"},
                                            {"ziynet_stock_report", "Ziynet Stok"},
                                            {"customer_statement_report", "Ekstre"},
                                            {"rep_gen_service", "Hizmetler"}});
  const QStringList entries = reports::report_type_entries(lang);
  ASSERT_EQ(entries.size(), 14);
  struct Case {
    int position;
    ReportKind kind;
    const char* stock_type;
  };
  // One case for each of the 14 positions. The three stock reports share a kind and are told apart
  // by stock_type alone, so matching the kind is not enough to choose the right one.
  const Case cases[] = {
      {0, ReportKind::None, ""},       {1, ReportKind::ProfitLoss, ""},         {2, ReportKind::CashFlow, ""},
      {3, ReportKind::General, ""},    {4, ReportKind::None, ""},               {5, ReportKind::Stock, "Product"},
      {6, ReportKind::Stock, "Scrap"}, {7, ReportKind::Stock, "Ziynet"},        {8, ReportKind::None, ""},
      {9, ReportKind::CustomerStatement, ""}, {10, ReportKind::None, ""},       {11, ReportKind::Service, ""},
      {12, ReportKind::None, ""},      {13, ReportKind::Tax, ""},
  };
  for (const Case& c : cases) {
    const reports::ReportChoice choice = reports::match_report_type(lang, entries[c.position]);
    EXPECT_EQ(choice.kind, c.kind) << entries[c.position].toStdString();
    EXPECT_EQ(choice.stock_type, QString::fromLatin1(c.stock_type)) << c.position;
    // Among the entries, a heading is exactly one that names no report. Outside the list that does
    // not hold, as the two texts below are neither entry nor heading.
    EXPECT_EQ(reports::is_report_heading(lang, entries[c.position]), c.kind == ReportKind::None) << c.position;
  }
  // Text that is not an entry is no heading, whatever it looks like.
  EXPECT_FALSE(reports::is_report_heading(lang, QStringLiteral("--- RAPORLAR ---")));
  EXPECT_FALSE(reports::is_report_heading(lang, QStringLiteral("Kâr / Zarar: Yıl.Sonu")));
  EXPECT_EQ(entries[0], QStringLiteral("--- FINANCIAL REPORTS ---"));
  // The language above has no text for this entry or for the tax report, yet neither shows a key:
  // these two have a fixed text to fall back on.
  EXPECT_EQ(entries[3], QStringLiteral("Genel Rapor"));
  EXPECT_EQ(entries[12], QStringLiteral("--- DİĞER ---"));
  EXPECT_EQ(entries[13], QStringLiteral("Tax Report"));
  // The fixed service name also names the service report; near misses name nothing.
  EXPECT_EQ(reports::match_report_type(lang, QStringLiteral("Genel Hizmet Raporu")).kind, ReportKind::Service);
  EXPECT_EQ(reports::match_report_type(lang, QStringLiteral("nakit akış")).kind, ReportKind::None);
  EXPECT_EQ(reports::match_report_type(lang, QStringLiteral("Nakit Akış ")).kind, ReportKind::None);
  EXPECT_EQ(reports::match_report_type(lang, QString()).kind, ReportKind::None);
}

// An empty language gives two kinds of entry. The cash flow report shows its key, the service
// report a fixed English text, and both must still match, since the list's text is what the
// matcher gets.
TEST(ReportTypes, MissingTextsShowTheirKeysAndStillMatch) {
  const core::SafeLangDict lang;
  const QStringList entries = reports::report_type_entries(lang);
  EXPECT_EQ(entries[2], QStringLiteral("cash_flow_report"));
  EXPECT_EQ(reports::match_report_type(lang, QStringLiteral("cash_flow_report")).kind, ReportKind::CashFlow);
  EXPECT_EQ(entries[11], QStringLiteral("General Service Report"));
  EXPECT_EQ(reports::match_report_type(lang, entries[11]).kind, ReportKind::Service);
}

TEST(ReportTypes, CoincidingTextsGoToTheEarlierReport) {
  // Cash flow and tax under one text: cash flow is tested first.
  const core::SafeLangDict lang = report_language({{"cash_flow_report", "Rapor"}, {"rep_tax_report", "Rapor"},
                                            {"scrap_stock_report", "Stok"}, {"ziynet_stock_report", "Stok"}});
  EXPECT_EQ(reports::match_report_type(lang, QStringLiteral("Rapor")).kind, ReportKind::CashFlow);
  // Scrap stands before Ziynet in the list (positions 6 and 7), yet Ziynet wins here: the order in
  // which the matcher tests is its own and not that of the entries. Reordering its tests changes
  // which report a shared text opens.
  EXPECT_EQ(reports::match_report_type(lang, QStringLiteral("Stok")).stock_type, QStringLiteral("Ziynet"));
}

// Keeps the three amounts consistent: a tax_total of 180 gives a grand_total of 1180 on the fixed
// subtotal of 1000. The currency is lira unless a test overwrites it.
TaxApplication tax(const QString& created_at, double tax_total, const QString& source = QStringLiteral("sales")) {
  return TaxApplication{.source_table = source,
                        .source_id = QStringLiteral("s"),
                        .subtotal = 1000,
                        .tax_total = tax_total,
                        .grand_total = 1000 + tax_total,
                        .currency = QStringLiteral("TRY"),
                        .created_at = created_at};
}

TEST(TaxReport, KeepsTheWholeLastDayAndReadsBothStampForms) {
  struct Case {
    const char* created_at;
    const char* shown;  // nullptr: left out
  };
  // Seconds are cut and not rounded, so 23:59:59 on 31 March shows 23:59 and stays in the period.
  // A date alone counts as midnight. A stamp with a zone (Z or +03:00) is left out, as are blank,
  // day-first and impossible ones such as month 13.
  const Case cases[] = {
      {"2025-03-01 00:00:00", "2025-03-01 00:00"},
      {"2025-02-28 23:59:59", nullptr},
      {"2025-03-31 23:59:00", "2025-03-31 23:59"},
      {"2025-03-31 23:59:30", "2025-03-31 23:59"},
      {"2025-03-31 23:59:59", "2025-03-31 23:59"},
      {"2025-04-01 00:00:00", nullptr},
      {"2025-03-15T14:30:05.123456", "2025-03-15 14:30"},
      {"2025-03-15T09:05", "2025-03-15 09:05"},
      {"2025-03-16", "2025-03-16 00:00"},
      {"", nullptr},
      {"   ", nullptr},
      {"15.03.2025 10:00", nullptr},
      {"2025-13-01 10:00:00", nullptr},
      {"bozuk", nullptr},
      {"2025-03-15T10:00:00Z", nullptr},
      {"2025-03-15T10:00:00+03:00", nullptr},
  };
  for (const Case& c : cases) {
    const reports::TaxReport report =
        reports::build_tax_report({tax(QString::fromLatin1(c.created_at), 180)}, QDate(2025, 3, 1), QDate(2025, 3, 31));
    if (!c.shown) {
      EXPECT_TRUE(report.rows.empty()) << c.created_at;
      EXPECT_EQ(report.total_tax, Decimal(0)) << c.created_at;
      continue;
    }
    ASSERT_EQ(report.rows.size(), 1u) << c.created_at;
    EXPECT_EQ(report.rows[0].date_text, QString::fromLatin1(c.shown));
    EXPECT_EQ(report.total_tax, Decimal(180));
  }
}

TEST(TaxReport, SumsTaxesOfAnyCurrencyInOrder) {
  std::vector<TaxApplication> applications{tax("2025-03-02 10:00:00", 0.1, "sales"),
                                           tax("2025-03-01 10:00:00", 0.2, "invoices"),
                                           tax("", 1000, "sales"), tax("2025-03-03 10:00:00", 20.7, "sales")};
  // The total takes no notice of currency: the 0.2 here is dollars and is added to the lira
  // figures as it stands.
  applications[1].currency = QStringLiteral("USD");
  const reports::TaxReport report = reports::build_tax_report(applications, QDate(2025, 3, 1), QDate(2025, 3, 31));
  ASSERT_EQ(report.rows.size(), 3u);
  EXPECT_EQ(report.rows[0].source_table, QStringLiteral("sales"));
  EXPECT_EQ(report.rows[1].source_table, QStringLiteral("invoices"));
  EXPECT_EQ(report.rows[1].date_text, QStringLiteral("2025-03-01 10:00"));
  // Added exactly: 0.1 + 0.2 + 20.7 is 21, not a float's neighbour of it.
  EXPECT_EQ(report.total_tax.to_string(), QStringLiteral("21.0"));
  // A start after the end keeps nothing.
  EXPECT_TRUE(reports::build_tax_report(applications, QDate(2025, 3, 31), QDate(2025, 3, 1)).rows.empty());
}

// original_amount and base_amount start out equal, so a test that must tell which of the two a
// report reads has to overwrite base_amount itself.
FinancialTransaction movement(const QString& date, const QString& type, double amount, const QString& currency,
                              const QString& description, const QString& created_at) {
  return FinancialTransaction{.transaction_date = date,
                              .transaction_type = type,
                              .original_amount = amount,
                              .currency = currency,
                              .base_amount = amount,
                              .description = description,
                              .created_at = created_at};
}

QStringList descriptions(const reports::CashFlowReport& report) {
  QStringList out;
  for (const FinancialTransaction& t : report.rows) out << t.description;
  return out;
}

TEST(CashFlowReport, OrderByDayThenStampStableWithUndatedFirst) {
  // The day leads and the stamp only breaks ties within it: "a" was recorded on 5 March but
  // belongs to 1 March, so it precedes the rows of 2 March. "31.02.2025" is no date and sorts with
  // the undated, where its earlier stamp puts it first. "2.3.2025" is the same day as
  // "02.03.2025", so b-short falls at 10:00 between 09:00 and 12:00. b-tie-1 and b-tie-2 are equal
  // in both and keep their input order.
  std::vector<FinancialTransaction> gathered{
      movement("02.03.2025", "Income", 1, "TRY", "b-late", "2025-03-02 18:00:00"),
      movement("02.03.2025", "Income", 1, "TRY", "b-early", "2025-03-02 09:00:00"),
      movement("01.03.2025", "Expense", 1, "TRY", "a", "2025-03-05 09:00:00"),
      movement("", "Income", 1, "TRY", "undated", "2025-03-09 09:00:00"),
      movement("02.03.2025", "Income", 1, "TRY", "b-tie-1", "2025-03-02 12:00:00"),
      movement("10.03.2025", "Income", 1, "TRY", "c", ""),
      movement("02.03.2025", "Income", 1, "TRY", "b-tie-2", "2025-03-02 12:00:00"),
      movement("31.02.2025", "Income", 1, "TRY", "unreadable", "2025-03-01 00:00:00"),
      movement("2.3.2025", "Income", 1, "TRY", "b-short", "2025-03-02 10:00:00"),
  };
  const reports::CashFlowReport report = reports::build_cash_flow_report(gathered, lira());
  EXPECT_EQ(descriptions(report), (QStringList{"unreadable", "undated", "a", "b-early", "b-short", "b-tie-1", "b-tie-2",
                                              "b-late", "c"}));
}

TEST(CashFlowReport, OnlyExactIncomeIsIncomeAndOtherCurrenciesAreConvertedAtTheLiveRate) {
  struct Case {
    const char* type;
    bool income;
  };
  // What is not literally "Income" lands on the expense side, lower-case "income" and an empty
  // type among them.
  const Case cases[] = {{"Income", true}, {"Expense", false}, {"income", false}, {"", false}, {"Transfer", false}};
  for (const Case& c : cases)
    EXPECT_EQ(reports::is_cash_flow_income(movement("01.03.2025", c.type, 1, "TRY", "x", "")), c.income) << c.type;

  // 100 USD at the feed's buying price 34.125 is 3,412.50 TRY; 0.2 EUR at 37.054 is 7.4108.
  const reports::CashFlowReport report = reports::build_cash_flow_report(
      {movement("01.03.2025", "Income", 100, "USD", "dolar", ""), movement("01.03.2025", "Expense", 1000, "TRY", "kira", ""),
       movement("01.03.2025", "Transfer", 0.1, " ", "x", ""), movement("01.03.2025", "", 0.2, "EUR", "y", "")},
      lira());
  EXPECT_EQ(report.total_income.amount, Decimal::from_string(QStringLiteral("3412.5")));
  EXPECT_TRUE(report.total_income.converted);
  // 1000 + 0.1 + 7.4108: the Transfer and the movement without a type count as expenses, and the
  // blank currency " " is taken as lira with no rate applied.
  EXPECT_EQ(report.total_expense.amount, Decimal::from_string(QStringLiteral("1007.5108")));
  EXPECT_EQ(report.net().amount, Decimal::from_string(QStringLiteral("2404.9892")));
  EXPECT_EQ(report.net().text(QStringLiteral("TRY")), QStringLiteral("2,404.99 TRY"));

  const reports::CashFlowReport empty = reports::build_cash_flow_report(std::vector<FinancialTransaction>{}, lira());
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_FALSE(empty.net().is_negative());
  EXPECT_FALSE(empty.net().converted);
  EXPECT_EQ(empty.net().text(QStringLiteral("TRY")), QStringLiteral("0 TRY"));
}

TEST(ReportMoney, ACurrencyWithoutARateIsTotalledApartNeverAddedAsIfEqual) {
  struct Case {
    const char* name;
    std::shared_ptr<const cash::RatesDocument> rates;
    const char* display;
    const char* income;
    const char* expense;
    const char* net;
  };
  // The display currency comes first, even at zero, then each currency that has no rate with its
  // own sum. Without a document even dollars stay apart. The net subtracts unrounded amounts: in
  // EUR it is 2412.5 / 37.183 = 64.8818, written 64.88, where the two rounded texts would give
  // 91.78 - 26.89 = 64.89.
  const Case cases[] = {
      {"GBP unknown to the feed", feed_rates(), "TRY", "3,412.50 TRY | 50 GBP", "1,000 TRY", "2,412.50 TRY | 50 GBP"},
      {"no rates at all", nullptr, "TRY", "0 TRY | 50 GBP | 100 USD", "1,000 TRY", "-1,000 TRY | 50 GBP | 100 USD"},
      // Through lira: 100 x 34.125 / 37.183 USD in EUR, 1000 / 37.183 TRY in EUR.
      {"display in EUR", feed_rates(), "EUR", "91.78 EUR | 50 GBP", "26.89 EUR", "64.88 EUR | 50 GBP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const reports::DisplayRates rates(c.rates, QString::fromLatin1(c.display));
    const reports::CashFlowReport report = reports::build_cash_flow_report(
        {movement("01.03.2025", "Income", 100, "USD", "dolar", ""), movement("01.03.2025", "Income", 50, "GBP", "sterlin", ""),
         movement("01.03.2025", "Expense", 1000, "TRY", "kira", "")},
        rates);
    const QString code = QString::fromLatin1(c.display);
    EXPECT_EQ(report.total_income.text(code), QString::fromUtf8(c.income));
    EXPECT_EQ(report.total_expense.text(code), QString::fromUtf8(c.expense));
    EXPECT_EQ(report.net().text(code), QString::fromUtf8(c.net));
  }
  reports::MoneyTotal plain;
  plain.add(Decimal(5), QStringLiteral("TRY"), lira());
  EXPECT_EQ(reports::titled_with_rate(QStringLiteral("Net"), {&plain}, QStringLiteral("güncel kurla TRY")),
            QStringLiteral("Net"));
  reports::MoneyTotal dollars;
  // Five dollars need a rate, which marks this total as converted. One converted total in the list
  // is enough for the title to name the rate; with only lira the title stays bare.
  dollars.add(Decimal(5), QStringLiteral("USD"), lira());
  EXPECT_EQ(reports::titled_with_rate(QStringLiteral("Net"), {&plain, &dollars}, QStringLiteral("güncel kurla TRY")),
            QStringLiteral("Net (güncel kurla TRY)"));
}

// ---- profit and loss ----

core::db::CustomerHistoryEvent history_event(const char* id, const char* event_type, std::optional<QString> related) {
  core::db::CustomerHistoryEvent event;
  event.id = QString::fromUtf8(id);
  event.event_type = QString::fromUtf8(event_type);
  event.related_id = std::move(related);
  return event;
}

// related is the id of a history event, not of a sale; the event is what leads on to the sale.
FinancialTransaction income(double amount, std::optional<QString> related) {
  FinancialTransaction t = movement("01.03.2025", "Income", amount, "TRY", "x", "");
  t.related_id = std::move(related);
  return t;
}

core::db::Sale sale(const char* id, const char* date, double total, const char* products) {
  return core::db::Sale{QString::fromUtf8(date), QStringLiteral("Ali"), nlohmann::ordered_json::parse(products), total,
                        QStringLiteral("TRY"), QString(), QString::fromUtf8(id)};
}

TEST(ProfitLossReport, LinkRuleRecognisesIncomesThatPayForASale) {
  // Ids, event types and related ids carry stray spaces here and still have to match, so they are
  // compared trimmed. The event whose id is only spaces must not enter the index: filed under an
  // empty id, its POS type could make an income with an empty related id look linked.
  const reports::HistoryEventIndex index = reports::index_history_events({
      history_event(" e-pos ", "Product Satis (POS) ", QStringLiteral("sale-out")),
      history_event("e-period", "Tahsilat", QStringLiteral(" sale-in ")),
      history_event("e-out", "Tahsilat", QStringLiteral("sale-out")),
      history_event("e-none", "Tahsilat", std::nullopt),
      history_event("e-dup", "Tahsilat", QStringLiteral("sale-out")),
      history_event("e-dup", "Tahsilat", QStringLiteral("sale-in")),  // the later one wins
      history_event("  ", "Ziynet Satis (POS)", std::nullopt),
  });
  const QSet<QString> period_sales{QStringLiteral("sale-in")};
  struct Case {
    std::optional<QString> related;
    bool linked;
  };
  // An income is linked in two ways: its event is a point-of-sale one, whatever the sale's date,
  // or the event points to a sale in period_sales. "e-dup" tells which duplicate the index kept,
  // since the first points to sale-out and would give false.
  const Case cases[] = {
      {QStringLiteral("e-pos"), true},      // a point-of-sale sale, dated outside the period
      {QStringLiteral(" e-period "), true},  // points to a sale of the period
      {QStringLiteral("e-out"), false},     // points to a sale outside the period
      {std::nullopt, false},                // no event
      {QStringLiteral(""), false},
      {QStringLiteral("e-none"), false},    // an event that points nowhere
      {QStringLiteral("missing"), false},   // not in the index
      {QStringLiteral("e-dup"), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reports::is_sale_linked_income_transaction(income(1, c.related), index, period_sales), c.linked)
        << c.related.value_or(QStringLiteral("<none>")).toStdString();
  EXPECT_FALSE(index.contains(QString()));
  EXPECT_FALSE(reports::is_sale_linked_income_transaction(income(1, QStringLiteral("e-pos")), {}, period_sales));
}

TEST(ProfitLossReport, CostMarginAndSalesThatCannotBePlaced) {
  // A cost_price_base that is present wins even at zero; purchase_price_base is used only where
  // the first key is missing. Numbers stored as strings count (1.5 x 10 = 15), and a line without
  // a quantity costs nothing.
  EXPECT_EQ(reports::sold_line_cost(nlohmann::ordered_json::parse(R"({"quantity": 1, "cost_price_base": 0, "purchase_price_base": 500})")),
            Decimal(0));
  EXPECT_EQ(reports::sold_line_cost(nlohmann::ordered_json::parse(R"({"quantity": 2, "purchase_price_base": 500})")), Decimal(1000));
  EXPECT_EQ(reports::sold_line_cost(nlohmann::ordered_json::parse(R"({"quantity": "1.5", "cost_price_base": "10"})")), Decimal(15));
  EXPECT_EQ(reports::sold_line_cost(nlohmann::ordered_json::parse(R"({"cost_price_base": 10})")), Decimal(0));

  // Sales a, c and e can be placed in March. f has a readable date and is merely outside the
  // period, so it is not among the undated. c sold for 0, where a margin has no divisor, and must
  // give 0.0.
  const std::vector<core::db::Sale> sales = {
      sale("a", "01.03.2025", 100, R"([{"quantity": 2, "purchase_price_base": 60}])"),
      sale("b", "2025-03-10", 999, "[]"),
      sale("c", "1.3.2025", 0, "[]"),
      sale("d", "", 5, "[]"),
      sale("e", "31.03.2025", 80, R"([{"quantity": 1, "cost_price_base": 60}])"),
      sale("f", "01.04.2025", 7, "[]"),
      sale("g", "10.03.2025 12:00", 3, "[]"),
  };
  const reports::ProfitLossReport report =
      reports::build_profit_loss_report(sales, {}, {}, QDate(2025, 3, 1), QDate(2025, 3, 31), lira());
  ASSERT_EQ(report.rows.size(), 3u);
  EXPECT_EQ(report.rows[0].margin_text(), QStringLiteral("%-20.0"));
  EXPECT_EQ(report.rows[1].margin_text(), QStringLiteral("%0.0"));
  EXPECT_EQ(report.rows[2].margin_text(), QStringLiteral("%25.0"));
  EXPECT_EQ(report.undated_sales, 3);  // "2025-03-10", "" and one with a time
  // Revenue is 100 + 0 + 80 and the cost 120 + 0 + 60, so the gross profit is exactly zero. The
  // sales that cannot be placed add to neither.
  EXPECT_EQ(report.total_revenue.amount, Decimal(180));
  EXPECT_EQ(report.gross_profit().amount, Decimal(0));

  // Only day, month and a four-digit year in digits and dots are read. Signs, a trailing space and
  // a three-digit day are refused, though a lenient number parser would take them; leading zeros
  // may be left out.
  for (const char* text : {"2025-03-10", "31.02.2025", "1.3.25", "01.03.2025 ", "+1.3.2025", "01.03.+025", "001.03.2025"})
    EXPECT_FALSE(reports::read_display_day(QString::fromUtf8(text))) << text;
  EXPECT_EQ(reports::read_display_day(QStringLiteral("1.3.2025")), QDate(2025, 3, 1));
}

TEST(ProfitLossReport, ALinePricedPerGramCostsItsGramsAtItsCostPerGram) {
  struct Case {
    const char* name;
    const char* line;
    const char* cost;
  };
  // With is_product_mode true the cost is grams times price: 12.3 x 2845.5285 = 35000.00055, kept
  // exact, where the quantity of 1 would give one gram's cost for the whole piece. With it false
  // or missing the quantity counts, so 2 x 100 is 200 although the line weighs 7.5 grams.
  const Case cases[] = {
      {"weighed piece", R"({"quantity": 1, "quantity_gr": 12.3, "is_product_mode": true, "cost_price_base": 2845.5285})",
       "35000.00055"},
      {"scrap by the gram", R"({"quantity": 12.5, "quantity_gr": 12.5, "is_product_mode": true, "cost_price_base": 2000})",
       "25000"},
      {"coins by the piece", R"({"quantity": 3, "quantity_gr": 3, "is_product_mode": false, "cost_price_base": 4100})",
       "12300"},
      {"per piece without the flag", R"({"quantity": 2, "quantity_gr": 7.5, "purchase_price_base": 100})", "200"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reports::sold_line_cost(nlohmann::ordered_json::parse(c.line)), Decimal::from_string(QString::fromLatin1(c.cost)))
        << c.name;
}

// A USD sale, a EUR expense, a counter income whose stored base is in euros: every figure in lira
// from the movement's own amount and currency.
TEST(ProfitLossReport, MixedCurrenciesAreTotalledInTheDisplayCurrency) {
  const std::vector<core::db::Sale> sales = {
      sale("s-try", "02.03.2025", 40000, R"([{"quantity": 1, "quantity_gr": 12.3, "is_product_mode": true, "cost_price_base": 2845.5285}])"),
      core::db::Sale{QStringLiteral("03.03.2025"), QStringLiteral("Tourist"),
                     nlohmann::ordered_json::parse(R"([{"quantity": 1, "cost_price_base": 3000}])"), 100,
                     QStringLiteral("USD"), QString(), QStringLiteral("s-usd")},
  };
  FinancialTransaction repair = income(500, std::nullopt);
  repair.base_amount = 13.45;  // the euro figure an older counter posting stored
  FinancialTransaction rent = movement("03.03.2025", "Expense", 20, "EUR", "kira", "");
  rent.base_amount = 20;
  FinancialTransaction dollars = income(500, std::nullopt);
  dollars.currency = QStringLiteral("USD");
  const reports::ProfitLossReport report = reports::build_profit_loss_report(
      sales, {}, {repair, rent, dollars, movement("03.03.2025", "Expense", 750, "TRY", "masraf", "")}, QDate(2025, 3, 1),
      QDate(2025, 3, 31), lira());
  ASSERT_EQ(report.rows.size(), 2u);
  // The exact cost is 35000.00055; it is rounded here for the comparison only. The margin,
  // 4999.99945 / 40000, is a hair under 12.5 percent and is rounded in the text.
  EXPECT_EQ(report.rows[0].cost.quantize(2), Decimal(35000));
  EXPECT_EQ(report.rows[0].margin_text(), QStringLiteral("%12.5"));
  // The row carries the display currency because its amount is already converted, 100 x 34.125,
  // although the sale was in dollars.
  EXPECT_EQ(report.rows[1].currency, QStringLiteral("TRY"));
  EXPECT_EQ(report.rows[1].sale_amount, Decimal::from_string(QStringLiteral("3412.5")));
  // 40,000 + 3,412.50 + 500 + 500 x 34.125
  EXPECT_EQ(report.total_revenue.amount, Decimal::from_string(QStringLiteral("60975")));
  // 35000 + 3000: the cost price of the dollar sale is taken as lira already and gets no rate,
  // unlike its sale amount.
  EXPECT_EQ(report.total_cogs.quantize(2), Decimal(38000));
  // 750 + 20 x 37.054
  EXPECT_EQ(report.total_expenses.amount, Decimal::from_string(QStringLiteral("1491.08")));
  // 60975 - 38000.00055 - 1491.08 is 21483.91945, which the text rounds to two places.
  EXPECT_EQ(report.net_profit().text(QStringLiteral("TRY")), QStringLiteral("21,483.92 TRY"));
  EXPECT_TRUE(report.net_profit().converted);
}

// ---- statement, stock and service ----

TEST(StatementReport, BalanceAndTotalTextsKeepTheDeadBandAndCodePointOrder) {
  reports::KeyedAmounts amounts;
  amounts[QStringLiteral("TRY")] = Decimal::from_string(QStringLiteral("1500"));
  amounts[QStringLiteral("Karma")] = Decimal::from_string(QStringLiteral("12.5"));
  amounts[QStringLiteral("GBP")] = Decimal::from_string(QStringLiteral("0.0005"));
  amounts[QStringLiteral("EUR")] = Decimal::from_string(QStringLiteral("-20"));
  amounts[QStringLiteral("Çeyrek")] = Decimal::from_string(QStringLiteral("2"));
  // Balance and total leave out different things. The balance drops the 0.0005 as good as zero but
  // keeps the -20. The total drops the negative and keeps the 0.0005, though it shows as 0.00. Ç
  // is U+00C7, past the ASCII letters, so Çeyrek comes after TRY and not near C.
  EXPECT_EQ(reports::statement_balance_text(amounts), QStringLiteral("-20 EUR | 12.50 Karma | 1,500 TRY | 2 Çeyrek"));
  EXPECT_EQ(reports::statement_total_text(amounts), QStringLiteral("0.00 GBP | 12.50 Karma | 1,500 TRY | 2 Çeyrek"));
  EXPECT_EQ(reports::statement_balance_text({}), QStringLiteral("0"));
  // In UTF-16 the emoji starts with the surrogate D83D, which is below FFFD, so comparing code
  // units would put it first. By code point U+1F600 is the larger.
  EXPECT_LT(reports::compare_code_points(QStringLiteral("\uFFFD"), QString::fromUcs4(U"\U0001F600")), 0);
  EXPECT_LT(reports::compare_code_points(QStringLiteral("Z"), QStringLiteral("a")), 0);
}

TEST(ServiceReport, PeriodBothDaysIncludedNewestFirstStable) {
  auto job = [](const char* start, const char* customer, const char* status, double fee) {
    core::db::ServiceJob j{QStringLiteral("def"), QString::fromUtf8(customer), QString(), QString::fromUtf8(status), fee,
                           QStringLiteral("TRY")};
    j.start_date = QString::fromUtf8(start);
    return j;
  };
  // The fees are powers of two, so the total tells which jobs were counted: 11 can only be 1 + 2 +
  // 8, the three inside the period. The undated job and the one dated 2025-03-15 fall out because
  // neither has a day in the display form.
  const reports::ServiceReport report = reports::build_service_report(
      {job("01.03.2025", "first", "Hazır", 1), job("31.03.2025", "last-1", "Teslim Edildi", 2),
       job("01.04.2025", "next", "Alindi", 4), job("31.03.2025", "last-2", "teslim edildi", 8),
       job("", "none", "Alindi", 16), job("2025-03-15", "iso", "Alindi", 32)},
      QDate(2025, 3, 1), QDate(2025, 3, 31), lira());
  QStringList customers;
  for (const auto& j : report.jobs) customers << j.customer_name;
  EXPECT_EQ(customers, (QStringList{"last-1", "last-2", "first"}));
  // Only the exact status text counts; "teslim edildi" in lower case does not.
  EXPECT_EQ(report.delivered, 1);
  EXPECT_EQ(report.total_fee.amount, Decimal(11));
}

}  // namespace
