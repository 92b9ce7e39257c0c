// The zakat calculator on a real profile: purity and coin weight rules, the shop report over
// seeded stock, balances and debts, the zakat year on a fixed clock, the guest calculation, and
// the refusal to give a verdict without prices.

#include "support/fixed_clock.h"
#include "zakat_fixture.h"

#include "core/config.h"
#include "core/ids.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>

namespace zakattest {
namespace {

using zakat::ZakatCalculator;

// Pins the zakat arithmetic at two levels: the plain tests call the calculator's static rules
// directly, and the fixture tests open a profile, fill it with stock, balances and debts and
// compare the result with worked amounts. Weight times purity gives fine grams, and these times
// the gram price give the value. Unless a test sets its own rates, the expected amounts rest on
// 3,000 for gold, 40 for silver, 30 for the dollar and 35 for the euro. Own rates are set before
// open(). The nisab is 85 g of fine gold and the zakat due 2.5 percent of the net value.
TEST(ZakatRules, PurityFactorOfKaratAndCategory) {
  // A small number is a karat, with or without "Ayar" or "K"; three digits are thousandths, so 916
  // gives 0.916, and a fraction such as 0.585 is taken as it is. 24 karat and "has" give 0.995,
  // not 1. Text without a number falls back to 22 karat, 0.916. Under a silver category, however
  // it is spelled, 925, 900 and 800 are thousandths, while 999 and even 22 count as pure. The
  // category decides only where it is silver: 925 under gold is still 0.925.
  struct Case {
    QVariant karat;
    QString category;
    double purity;
  } cases[] = {
      {QStringLiteral("22 Ayar"), QStringLiteral("Altın"), 0.916},
      {QStringLiteral("22K"), QString(), 0.916},
      {QStringLiteral(" 18 ayar "), QString(), 0.75},
      {QStringLiteral("24"), QString(), 0.995},
      {QStringLiteral("916"), QString(), 0.916},
      {875, QString(), 0.875},
      {0.585, QString(), 0.585},
      {QString(), QString(), 0.916},
      {QStringLiteral("Hurda"), QString(), 0.916},
      {QStringLiteral("has"), QString(), 0.995},
      {QStringLiteral("HAS"), QStringLiteral("Altın"), 0.995},
      {QStringLiteral("925"), QStringLiteral("Gümüş"), 0.925},
      {QStringLiteral("900"), QStringLiteral("Gümüş Takı"), 0.9},
      {QStringLiteral("800"), QStringLiteral("gumus"), 0.8},
      {QStringLiteral("999"), QStringLiteral("Gümüş"), 1.0},
      {QStringLiteral("22"), QStringLiteral("GUMUS"), 1.0},
      {QStringLiteral("925"), QStringLiteral("Altın"), 0.925},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ZakatCalculator::_get_purity_factor(c.karat, c.category), c.purity)
        << c.karat.toString().toStdString() << " / " << c.category.toStdString();
}

TEST(ZakatRules, CoinWeightByName) {
  // The weight comes from the name alone, in grams a piece, and an unknown name weighs 0. In
  // capitals ÇEYREK is found and YARIM is not; the shop report below expects a YARIM row without
  // weight for that reason.
  const std::pair<const char*, double> cases[] = {
      {"Çeyrek Altın", 1.75}, {"Yarım Altın", 3.5}, {"YARIM", 0.0},   {"Tam Altın", 7.0},
      {"Ata Lira", 7.2},      {"Gremse", 0.0},      {"ÇEYREK", 1.75},
  };
  for (const auto& [name, weight] : cases)
    EXPECT_DOUBLE_EQ(ZakatCalculator::coin_weight_by_name(QString::fromUtf8(name)), weight) << name;
  // These texts end up in the karat column of coin rows, as in "22 (x7.0g)". A whole weight keeps
  // one decimal, but zero for a coin is written as a bare 0.
  EXPECT_EQ(ZakatCalculator::unit_weight_text(7.0, true), "7.0");
  EXPECT_EQ(ZakatCalculator::unit_weight_text(1.75, true), "1.75");
  EXPECT_EQ(ZakatCalculator::unit_weight_text(0.0, true), "0");
  EXPECT_EQ(ZakatCalculator::unit_weight_text(5.0, false), "5.0");
}

TEST(ZakatRules, ZakatYearOnTheClock) {
  // The days are counted from this clock, so the expected texts do not depend on the day the test
  // runs.
  testsupport::FixedClock clock(QDateTime(QDate(2025, 6, 15), QTime(10, 30)));
  const QDate today(2025, 6, 15);
  const auto text = [](const QDate& d) { return std::optional<QString>(d.toString(QStringLiteral("dd.MM.yyyy"))); };
  // The year has 354 days and the rest is 354 less the days gone by: 353 days ago leaves 1, 354
  // days ago completes it, and a start tomorrow gives 355. Single digits are accepted, so 5.6.2025
  // lies ten days back and leaves 344. A day that does not exist, a two-digit year and a trailing
  // blank are errors, while an empty or absent date is just a dash.
  const std::pair<std::optional<QString>, QString> cases[] = {
      {text(today), QStringLiteral("354 gün kaldı")},
      {text(today.addDays(-353)), QStringLiteral("1 gün kaldı")},
      {text(today.addDays(-354)), QStringLiteral("Yıl Doldu (Farz)")},
      {text(today.addDays(-355)), QStringLiteral("Yıl Doldu (Farz)")},
      {text(today.addDays(1)), QStringLiteral("355 gün kaldı")},
      {QStringLiteral("5.6.2025"), QStringLiteral("344 gün kaldı")},
      {QStringLiteral("31.02.2025"), QStringLiteral("Tarih Hatalı")},
      {QStringLiteral("15.06.25"), QStringLiteral("Tarih Hatalı")},
      {QStringLiteral("15.06.2025 "), QStringLiteral("Tarih Hatalı")},
      {QString(), QStringLiteral("-")},
      {std::nullopt, QStringLiteral("-")},
  };
  for (const auto& [date, status] : cases)
    EXPECT_EQ(ZakatCalculator::hawl_status_of(date), status) << date.value_or("<none>").toStdString();
}

TEST_F(ZakatTest, ShopReportValuesStockMoneyAndDebts) {
  open();
  define(testsupport::part<AppServices>(*win).product_manager, QStringLiteral("Bilezik"), QStringLiteral("Altın"),
         QStringLiteral("22 Ayar"));
  define(testsupport::part<AppServices>(*win).product_manager, QStringLiteral("Gümüş Kolye"), QStringLiteral("Gümüş"),
         QStringLiteral("925"));
  // The definition's own 7.5 g goes before the 7.2 g known for the name, so two coins weigh 15 g.
  define(testsupport::part<AppServices>(*win).ziynet_manager, QStringLiteral("Ata Lira"), QStringLiteral("Altın"),
         QStringLiteral("22"), 7.5);
  add_stock(QStringLiteral("Product"), QStringLiteral("Bilezik"), 1, 10);
  add_stock(QStringLiteral("Product"), QStringLiteral("Gümüş Kolye"), 1, 100);
  add_stock(QStringLiteral("Product"), QStringLiteral("Tanımsız Yüzük"), 2);  // no weight: 2 counts as grams
  // No quantity is left, so the row must be missing from the report in spite of its 50 g.
  add_stock(QStringLiteral("Product"), QStringLiteral("Satılmış"), 0, 50);
  // The weight uses the full quantity, 2.5 times 1.75 or 4.375 g, while the name shows the whole
  // pieces only: "(2 Adet)".
  add_stock(QStringLiteral("Ziynet"), QStringLiteral("Çeyrek Altın"), 2.5);
  add_stock(QStringLiteral("Ziynet"), QStringLiteral("Tam Altın"), 1);
  add_stock(QStringLiteral("Ziynet"), QStringLiteral("YARIM"), 3);
  add_stock(QStringLiteral("Ziynet"), QStringLiteral("Ata Lira"), 2);
  // For scrap the quantity itself is the weight, 5 g, valued at the 22 karat default.
  add_stock(QStringLiteral("Scrap"), QStringLiteral("Kırık Zincir"), 5);
  add_balance(1000, QStringLiteral("TRY"));
  add_balance(100, QStringLiteral("USD"));
  add_balance(0.01, QStringLiteral("EUR"));
  add_balance(-5, QStringLiteral("GBP"));
  // Neither this settled debt nor the product debt of amount zero after it gives a row.
  add_debt(QStringLiteral("Receivable"), QStringLiteral("Ödenmiş Ali"), QStringLiteral("Cash"), 500, 500,
           QStringLiteral("TRY"), true);
  add_debt(QStringLiteral("Receivable"), QStringLiteral("Ürün Veli"), QStringLiteral("Product"), 0, 0,
           QStringLiteral("TRY"));
  // Overpaid by 50: the row stays and lowers the cash, 100 less 150 being -50.
  add_debt(QStringLiteral("Receivable"), QStringLiteral("Fazla Ayşe"), QStringLiteral("Cash"), 100, 150,
           QStringLiteral("TRY"));
  add_debt(QStringLiteral("Receivable"), QStringLiteral("Dolar Can"), QStringLiteral("Cash"), 10, 0,
           QStringLiteral("USD"));
  add_debt(QStringLiteral("Payable"), QStringLiteral("Euro Toptan"), QStringLiteral("Cash"), 20, 0,
           QStringLiteral("EUR"));

  const zakat::ZakatReport report = calc().calculate_report();

  std::map<QString, zakat::ZakatDetailRow> rows;
  for (const auto& row : report.details) rows[row.name] = row;
  // The eleven rows expected below and two of cash. The list is counted and not the map, which
  // keeps a single row for each name.
  ASSERT_EQ(report.details.size(), 13u);
  // Money rows have no grams, only a value, and what the shop owes is negative: 20 euros at 35 are
  // -700.
  struct Expected {
    const char* name;
    const char* group;
    const char* karat;
    double gross;
    double pure;
    double value;
  } expected[] = {
      {"Bilezik", "Altın", "22 Ayar (916)", 10, 9.16, 9.16 * 3000},
      {"Gümüş Kolye", "Gümüş", "925 (925)", 100, 92.5, 92.5 * 40},
      {"Tanımsız Yüzük", "Altın", "22 (916)", 2, 1.832, 1.832 * 3000},
      {"Çeyrek Altın (2 Adet)", "Ziynet", "22 (x1.75g)", 4.375, 4.375 * 0.916, 4.375 * 0.916 * 3000},
      {"Tam Altın (1 Adet)", "Ziynet", "22 (x7.0g)", 7, 7 * 0.916, 7 * 0.916 * 3000},
      {"YARIM (3 Adet)", "Ziynet", "22 (x0g)", 0, 0, 0},
      {"Ata Lira (2 Adet)", "Ziynet", "22 (x7.5g)", 15, 15 * 0.916, 15 * 0.916 * 3000},
      {"Kırık Zincir", "Hurda", "Hurda", 5, 5 * 0.916, 5 * 0.916 * 3000},
      {"Fazla Ayşe", "Alacak", "-", 0, 0, -50},
      {"Dolar Can", "Alacak", "-", 0, 0, 300},
      {"Euro Toptan", "Borç", "-", 0, 0, -700},
  };
  for (const Expected& e : expected) {
    const QString name = QString::fromUtf8(e.name);
    ASSERT_TRUE(rows.count(name)) << e.name;
    const auto& row = rows.at(name);
    EXPECT_EQ(row.group, QString::fromUtf8(e.group)) << e.name;
    EXPECT_EQ(row.karat, QString::fromUtf8(e.karat)) << e.name;
    EXPECT_NEAR(row.gross, e.gross, 1e-9) << e.name;
    EXPECT_NEAR(row.pure, e.pure, 1e-9) << e.name;
    EXPECT_NEAR(row.value, e.value, 1e-6) << e.name;
  }
  // The cash account shows the lira and the converted dollars; the 0.01 euro and the -5 pounds are out.
  QStringList money;
  for (const auto& row : report.details)
    if (row.group == QLatin1String("Nakit")) money << row.karat + QLatin1Char('=') + QString::number(row.value);
  // The cash rows are picked by group and compared with their order, the lira before the dollars.
  EXPECT_EQ(money, QStringList({"TRY=1000", "USD=3000"}));

  // About 39.73 g: the two gold products, then the coins and the scrap, all at 0.916. The coin
  // without weight adds nothing.
  const double gold = 9.16 + 1.832 + (4.375 + 7 + 15 + 5) * 0.916;
  EXPECT_NEAR(report.total_gold_pure_gr, gold, 1e-9);
  EXPECT_NEAR(report.total_silver_pure_gr, 92.5, 1e-9);
  // Receivables count as cash, the overpaid one included, which makes 4,250. Payables are kept
  // apart as a positive sum and taken off only in the net value.
  EXPECT_NEAR(report.total_cash, 1000 + 3000 - 50 + 300, 1e-9);
  EXPECT_NEAR(report.total_debts, 700, 1e-9);
  const double net = gold * 3000 + 92.5 * 40 + 4250 - 700;
  EXPECT_NEAR(report.net_asset_value, net, 1e-6);
  // About 126,000 against a nisab of 255,000.
  EXPECT_FALSE(report.is_reached);
  EXPECT_EQ(report.zakat_due, 0.0);
  EXPECT_EQ(report.currency, "TRY");
  EXPECT_EQ(report.hawl_status, "-");
}

// Each product row is valued with the definition the definition manager finds for its name: the
// names compared as the server compares them, deleted definitions left out, of two live ones the
// one the manager answers with, the category under its own name or the gold one.
TEST_F(ZakatTest, StockRowsTakeTheDefinitionTheManagerFinds) {
  open();
  stock::ProductDefinitionManager& products = *testsupport::part<AppServices>(*win).product_manager;
  // Written with SQL, which fixes the ids and allows a deleted definition, two live ones of the
  // same name and a category id that belongs to no category.
  const QString silver = core::new_uuid();
  db().execute_non_query(QStringLiteral("INSERT INTO categories (id, profile_id, name) VALUES (%s, %s, 'Gümüş')"),
                         {silver, profile_id});
  struct Definition {
    const char* id;
    const char* name;
    QVariant category_id;
    const char* karat;
    int deleted;
  };
  // Kolye exists twice, as silver 925 and as 14 karat without a category. Künye points to no
  // category and therefore counts as gold. Halhal has no karat at all, which is stored as NULL.
  const Definition definitions[] = {
      {"10000000-0000-4000-8000-000000000001", "Bilezik", QVariant(), "22", 0},
      {"20000000-0000-4000-8000-000000000002", "Kolye", silver, "925", 0},
      {"30000000-0000-4000-8000-000000000003", "Kolye", QVariant(), "14", 0},
      {"40000000-0000-4000-8000-000000000004", "Yüzük", QVariant(), "18", 1},
      {"50000000-0000-4000-8000-000000000005", "Künye", QStringLiteral("no-such-category"), "21", 0},
      {"60000000-0000-4000-8000-000000000006", "Halhal", QVariant(), nullptr, 0},
  };
  for (const Definition& d : definitions)
    db().execute_non_query(
        QStringLiteral("INSERT INTO product_definitions (id, profile_id, stock_type, name, category_id, karat_purity, "
                       "is_deleted) VALUES (%s, %s, 'Product', %s, %s, %s, %s)"),
        {QString::fromLatin1(d.id), profile_id, QString::fromUtf8(d.name), d.category_id,
         d.karat ? QVariant(QString::fromLatin1(d.karat)) : QVariant(), d.deleted});
  const char* names[] = {"Bilezik", "bilezik", "Kolye", "Yüzük", "Künye", "Halhal", "Tanımsız"};
  for (const char* name : names) add_stock(QStringLiteral("Product"), QString::fromUtf8(name), 1, 10);

  const zakat::ZakatReport report = calc().calculate_report();
  // One row for each stock item. The second Kolye definition must not double the stock row, as
  // joining the tables by name would do.
  ASSERT_EQ(report.details.size(), std::size(names));
  for (const zakat::ZakatDetailRow& row : report.details) {
    SCOPED_TRACE(row.name.toStdString());
    // The expectation is worked out from the manager's own answer, with gold and 22 karat where it
    // finds none, so report and manager have to agree on each name.
    const auto definition = products.find_by_attribute(QStringLiteral("product_name"), row.name);
    const QString category = definition ? definition->category : QStringLiteral("Altın");
    const QString karat = definition ? definition->karat_purity : QStringLiteral("22");
    const double purity = ZakatCalculator::_get_purity_factor(karat, category);
    EXPECT_EQ(row.group, category == QStringLiteral("Gümüş") ? "Gümüş" : "Altın");
    // Rounded and not cut off, so that a product a hair under 916 still prints as 916.
    EXPECT_EQ(row.karat, karat + " (" + QString::number(qRound(purity * 1000)) + ")");
    EXPECT_NEAR(row.pure, 10 * purity, 1e-9);
  }
  // What the manager answers, spelled out.
  std::map<QString, QString> karats;
  // The loop above would also pass if manager and report were wrong in the same way, so the
  // answers are fixed here as text.
  for (const zakat::ZakatDetailRow& row : report.details) karats[row.name] = row.group + " " + row.karat;
  EXPECT_EQ(karats["bilezik"], "Altın 22 (916)");
  EXPECT_EQ(karats["Kolye"], "Gümüş 925 (925)");
  // The only Yüzük definition is deleted, so its 18 karat must not show and the default 22 takes
  // its place.
  EXPECT_EQ(karats["Yüzük"], "Altın 22 (916)");
  EXPECT_EQ(karats["Künye"], "Altın 21 (875)");
  // The two blanks are meant: the karat between them is empty. The purity still falls back to
  // 0.916.
  EXPECT_EQ(karats["Halhal"], "Altın  (916)");
}

TEST_F(ZakatTest, NisabIsReachedFromEqualityOn) {
  open();
  // 85 g of fine gold at 3,000 is 255,000.
  add_balance(254999.99, QStringLiteral("TRY"));
  // One hundredth under the limit: not reached, and no share of zakat is due.
  zakat::ZakatReport below = calc().calculate_report();
  EXPECT_FALSE(below.is_reached);
  EXPECT_EQ(below.zakat_due, 0.0);
  // The new balance adds to the first, and the same calculator has to see it, so the report reads
  // the balances again on each call.
  add_balance(0.01, QStringLiteral("TRY"));
  zakat::ZakatReport equal = calc().calculate_report();
  EXPECT_DOUBLE_EQ(equal.net_asset_value, 255000.0);
  EXPECT_TRUE(equal.is_reached);
  // 2.5 percent of 255,000.
  EXPECT_DOUBLE_EQ(equal.zakat_due, 6375.0);
}

TEST_F(ZakatTest, GuestCalculationValuesDeclaredItems) {
  open();
  ZakatCalculator& calculator = calc();
  // The values are variants because an amount may come as a number or as text.
  const auto item = [](const QVariant& type, const QVariant& detail, const QVariant& amount) {
    return QVariant(QVariantMap{{"type", type}, {"detail", detail}, {"amount", amount}});
  };
  // 10 g of 22 karat are 10 x 0.916 x 3,000 = 27,480, and 100 g of 925 silver are 100 x 0.925 x 40
  // = 3,700. An empty gold detail counts as 24 karat here, unlike the 22 karat the purity rule
  // gives for an empty karat. Types are recognised in spite of capitals and blanks, and an unknown
  // one is taken as money in the currency of its detail. An amount that is unreadable, zero or
  // negative drops its item without an exception.
  struct Case {
    const char* what;
    QVariantList items;
    double gold, silver, cash;
  } cases[] = {
      {"22 karat gold", {item("gold", "22", 10)}, 27480.0, 0, 0},
      {"925 silver", {item("silver", "925", 100)}, 0, 3700.0, 0},
      {"upper-case type with a blank", {item(QStringLiteral("Altın "), "24", 1)}, 0.995 * 3000, 0, 0},
      {"Turkish silver word", {item(QStringLiteral("Gümüş"), "925", 100)}, 0, 3700.0, 0},
      {"empty gold detail counts as 24", {item("altin", "", 1)}, 0.995 * 3000, 0, 0},
      {"dollars", {item("cash", "USD", 10)}, 0, 0, 300},
      {"unknown type is money", {item("bono", "TRY", 10)}, 0, 0, 10},
      {"text amount", {item("cash", "TRY", " 12.5 ")}, 0, 0, 12.5},
      {"unreadable amount skipped", {item("gold", "22", "abc")}, 0, 0, 0},
      {"zero and negative skipped", {item("gold", "22", 0), item("cash", "TRY", -5)}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    zakat::GuestZakatResult r;
    // The direct amounts are all zero, so whatever comes out stems from the items.
    EXPECT_NO_THROW(r = calculator.calculate_guest_zakat(0, 0, 0, "TRY", 0, "TRY", c.items)) << c.what;
    EXPECT_NEAR(r.val_gold, c.gold, 1e-9) << c.what;
    EXPECT_NEAR(r.val_silver, c.silver, 1e-9) << c.what;
    EXPECT_NEAR(r.val_cash, c.cash, 1e-9) << c.what;
  }

  const zakat::GuestZakatResult plain = calculator.calculate_guest_zakat(10);
  EXPECT_DOUBLE_EQ(plain.val_gold, 30000.0);  // without items the grams count as fine
  EXPECT_DOUBLE_EQ(plain.nisap_val, 255000.0);

  const zakat::GuestZakatResult due = calculator.calculate_guest_zakat(0, 0, 300000.0);
  EXPECT_TRUE(due.is_reached);
  EXPECT_DOUBLE_EQ(due.zakat_due, 7500.0);
  // The limit is inclusive here as in the shop report.
  const zakat::GuestZakatResult equal = calculator.calculate_guest_zakat(0, 0, 255000.0);
  EXPECT_TRUE(equal.is_reached);

  // 10 euros of debt are 350 against 100 in cash. The net value goes below zero and is not cut off
  // there, but the zakat due stays at zero.
  const zakat::GuestZakatResult in_debt = calculator.calculate_guest_zakat(0, 0, 100, "TRY", 10, "EUR");
  EXPECT_DOUBLE_EQ(in_debt.val_debt, 350.0);
  EXPECT_DOUBLE_EQ(in_debt.net_assets, -250.0);
  EXPECT_FALSE(in_debt.is_reached);
  EXPECT_EQ(in_debt.zakat_due, 0.0);
}

TEST_F(ZakatTest, NoVerdictWithoutPrices) {
  // Each case lacks a price its own data needs. The second has a euro rate for its payable, so
  // only the gold price can be missing; the third and fourth have gold, so it is the silver held
  // or the euro owed that stops the report.
  struct Case {
    const char* what;
    nlohmann::ordered_json rates;
    bool silver_stock;
  } cases[] = {
      {"no document", nlohmann::ordered_json::object(), false},
      {"no gold price", {{"USD", {{"Alış", 30.0}}}, {"EUR", {{"Alış", 35.0}}}, {"gumus", {{"Alış", 40.0}}}}, false},
      {"silver held without a silver price",
       {{"USD", {{"Alış", 30.0}}}, {"EUR", {{"Alış", 35.0}}}, {"gram-altin", {{"Alış", 3000.0}}}}, true},
      {"euro payable without a euro rate", {{"USD", {{"Alış", 30.0}}}, {"gram-altin", {{"Alış", 3000.0}}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the window opens, so that it starts with the rates of this case.
    set_rates(c.rates);
    open();
    if (c.silver_stock) {
      define(testsupport::part<AppServices>(*win).product_manager, QStringLiteral("Gümüş Kolye"),
             QStringLiteral("Gümüş"), QStringLiteral("925"));
      add_stock(QStringLiteral("Product"), QStringLiteral("Gümüş Kolye"), 1, 100);
    } else {
      add_debt(QStringLiteral("Payable"), QStringLiteral("Euro Toptan"), QStringLiteral("Cash"), 20, 0,
               QStringLiteral("EUR"));
    }
    // The report is refused as a whole; there is no partial total that leaves out what could not
    // be priced.
    EXPECT_THROW(calc().calculate_report(), zakat::RatesUnavailableError);
    // The window is closed before its data is cleared, and the next case opens a new one.
    win.reset();
    // Silver left over from the third case would make the fourth throw for want of a silver price,
    // whatever became of its euro debt.
    db().execute_non_query(QStringLiteral("DELETE FROM stock_items"));
    db().execute_non_query(QStringLiteral("DELETE FROM debt_records"));
    // Otherwise prices cached in this case could reach the next one and fill the gap it is about.
    QFile::remove(core::get_app_data_directory() + QStringLiteral("/rates_cache.json"));
  }
}

TEST_F(ZakatTest, GuestRefusesWithoutNeededRates) {
  // Only the dollar and gold have a price; the euro, the pound and silver have none.
  set_rates({{"USD", {{"Alış", 30.0}}}, {"gram-altin", {{"Alış", 3000.0}}}});
  open();
  ZakatCalculator& calculator = calc();
  // Each call needs one missing price: a debt in euros, 5 g of silver, then an item in pounds.
  EXPECT_THROW(calculator.calculate_guest_zakat(0, 0, 0, "TRY", 10, "EUR"), zakat::RatesUnavailableError);
  EXPECT_THROW(calculator.calculate_guest_zakat(0, 5), zakat::RatesUnavailableError);
  EXPECT_THROW(calculator.calculate_guest_zakat(0, 0, 0, "TRY", 0, "TRY",
                                          QVariantList{QVariantMap{{"type", "cash"}, {"detail", "GBP"}, {"amount", 1}}}),
               zakat::RatesUnavailableError);
  // What needs no missing price still has a verdict.
  EXPECT_DOUBLE_EQ(calculator.calculate_guest_zakat(0, 0, 10, "USD").val_cash, 300.0);
}

}  // namespace
}  // namespace zakattest
