/*
 * Checks how the tax engine turns cart lines and a tax selection into a JSON snapshot, and how
 * that snapshot becomes a TaxApplication record. The first tests pin the two helpers for reading
 * and rounding numbers, since the amounts expected later depend on them. The rest call
 * compute_snapshot with small carts and check rounding, the split between fixed and percent taxes,
 * defaults and refused input. Some compare the serialized text, because key order and number form
 * are part of the result. The last test feeds a snapshot into the payload builder.
 */
#include "core/records/data_manager.h"
#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/tax/tax_engine.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using core::Decimal;
using tax::Json;

namespace {

// The engine touches no database; an adapter that never connects is enough for its data manager.
class TaxEngineTest : public ::testing::Test {
 protected:
  // Declaration order matters: the data manager is built from the adapter and the engine from the
  // data manager, so each must be declared after the one it uses.
  core::MySQLAdapter adapter{QVariantMap{}, QStringLiteral("unused")};
  core::db::DataManager dm{adapter, std::nullopt};
  tax::TaxEngine engine{dm};

  // `rate` is Json rather than a double so that a test can also pass text such as "12,5".
  static Json percent(const char* id, const char* name, const Json& rate) {
    return Json{{"id", id}, {"name", name}, {"rate", rate}, {"type", "percent"}};
  }
  static Json fixed(const char* id, const char* name, const Json& rate) {
    return Json{{"id", id}, {"name", name}, {"rate", rate}, {"type", "fixed"}};
  }
  static Json item(const char* name, const Json& qty, const Json& price) {
    return Json{{"name", name}, {"qty", qty}, {"unit_price", price}};
  }
  // Compares as text, which also shows whether a whole number is written as 5.0 or 5; comparing
  // Json values would treat the two as equal.
  static std::string bytes(const Json& j) { return core::json::dumps_compact(j); }
};

TEST_F(TaxEngineTest, DecimalReaderTable) {
  struct Case {
    Json input;
    const char* expected;
  };
  // A double is read by its short decimal form, so 1.005 gives exactly 1.005 and not the slightly
  // smaller binary value. A comma works as the decimal mark, but "1.234,56" holds both marks and
  // is refused. NaN, infinity, booleans, null, arrays and empty text are refused too.
  const Case cases[] = {
      {Json(0.1), "0.1"},          {Json(2.35), "2.35"},       {Json(1.005), "1.005"},
      {Json(7), "7"},              {Json("1,5"), "1.5"},       {Json(" 12.50 "), "12.50"},
      {Json("-3e2"), "-3E+2"},     {Json("1.234,56"), "9"},    {Json("abc"), "9"},
      {Json(), "9"},               {Json("nan"), "9"},         {Json("inf"), "9"},
      {Json(true), "9"},           {Json::array(), "9"},       {Json(""), "9"},
  };
  for (const Case& c : cases) {
    // The fallback is 9 so that a refused input can't be mistaken for a value that was read as
    // zero.
    const Decimal got = tax::_to_decimal(c.input, Decimal(9));
    EXPECT_EQ(got, Decimal::from_string(QString::fromLatin1(c.expected))) << c.input.dump();
  }
  // Without a second argument the fallback is zero.
  EXPECT_EQ(tax::_to_decimal(Json(std::numeric_limits<double>::infinity())), Decimal(0));
  // Compared as text because the point is the trailing zero: a Decimal passes through with its
  // scale intact.
  EXPECT_EQ(tax::_to_decimal(Decimal::from_string(QStringLiteral("1.230"))).to_string(), QStringLiteral("1.230"));
}

TEST_F(TaxEngineTest, MoneyRoundsTiesAwayFromZero) {
  // Half-to-even rounding would give 2.34 here.
  EXPECT_EQ(tax::_money(Decimal::from_string(QStringLiteral("2.345"))), Decimal::from_string(QStringLiteral("2.35")));
  // The negative tie tells "away from zero" from "towards plus infinity", which would give -2.34.
  EXPECT_EQ(tax::_money(Decimal::from_string(QStringLiteral("-2.345"))), Decimal::from_string(QStringLiteral("-2.35")));
  EXPECT_EQ(tax::_money(Decimal::from_string(QStringLiteral("0.999"))), Decimal::from_string(QStringLiteral("1.00")));
}

TEST_F(TaxEngineTest, LineSubtotalsTable) {
  struct Case {
    Json qty;
    Json price;
    double line_subtotal;
    double unit_price;
  };
  // In the third row 3 x 0.333 = 0.999 rounds to 1.00; multiplying the displayed 0.33 would give
  // 0.99. Unreadable numbers count as zero and don't throw.
  const Case cases[] = {
      {Json("1,5"), Json(10), 15.0, 10.0},     // comma as decimal mark
      {Json("1.234,5"), Json(10), 0.0, 10.0},  // thousands separators are not read
      {Json(3), Json(0.333), 1.0, 0.33},       // priced from the unrounded unit price
      {Json(1.005), Json(1), 1.01, 1.0},       // the double reads as 1.005, the tie rounds up
      {Json("x"), Json("y"), 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const Json snap = engine.compute_snapshot(Json::array({item("a", c.qty, c.price)}), QStringLiteral("TRY"),
                                              Json::array());
    const Json& line = snap["lines"][0];
    EXPECT_EQ(line["line_subtotal"].get<double>(), c.line_subtotal) << c.qty.dump();
    EXPECT_EQ(line["unit_price"].get<double>(), c.unit_price) << c.qty.dump();
    // With a single line, the cart subtotal has to equal that line's.
    EXPECT_EQ(snap["subtotal"].get<double>(), c.line_subtotal);
  }
}

TEST_F(TaxEngineTest, FixedTaxOnAnEmptyCart) {
  // A fixed tax belongs to the cart and not to a line, so it is charged even with no lines: 0 + 5
  // = 5.
  const Json snap = engine.compute_snapshot(Json::array(), QStringLiteral("TRY"),
                                            Json::array({fixed("f1", "Harç", 5)}));
  EXPECT_TRUE(snap["lines"].empty());
  EXPECT_EQ(snap["subtotal"].get<double>(), 0.0);
  EXPECT_EQ(snap["tax_total"].get<double>(), 5.0);
  EXPECT_EQ(snap["grand_total"].get<double>(), 5.0);
  EXPECT_EQ(bytes(snap["fixed_items"]), R"([{"tax_id": "f1", "amount": 5.0}])");
  EXPECT_EQ(bytes(snap["taxes"]), R"([{"tax_id": "f1", "name": "Harç", "type": "fixed", "rate": 5.0, "amount": 5.0}])");
  // Having a tax selected is what turns this on; the cart may be empty.
  EXPECT_TRUE(snap["apply_taxes"].get<bool>());
}

TEST_F(TaxEngineTest, TaxesSwitchedOffChargeNothing) {
  // The two empty strings are the customer name and the note; the final false switches taxes off
  // even though two are selected. What remains is 2 x 10 + 1 x 5 = 25.
  const Json snap = engine.compute_snapshot(Json::array({item("a", 2, 10), item("b", 1, 5)}), QStringLiteral("TRY"),
                                            Json::array({percent("p1", "KDV", 20), fixed("f1", "Harç", 3)}),
                                            QString(), QString(), false);
  EXPECT_FALSE(snap["apply_taxes"].get<bool>());
  EXPECT_EQ(snap["applied_taxes_summary"], "");
  EXPECT_TRUE(snap["taxes"].empty());
  EXPECT_TRUE(snap["fixed_items"].empty());
  ASSERT_EQ(snap["lines"].size(), 2u);
  for (const Json& line : snap["lines"]) {
    EXPECT_EQ(line["line_tax_total"].get<double>(), 0.0);
    EXPECT_EQ(line["line_total"], line["line_subtotal"]);
    EXPECT_TRUE(line["tax_items"].empty());
  }
  EXPECT_EQ(snap["grand_total"].get<double>(), 25.0);
}

TEST_F(TaxEngineTest, EmptyOrAbsentSelectionIsNotApplied) {
  // The apply argument keeps its default, so it is the missing selection alone that turns
  // apply_taxes off. A null selection is accepted like an empty list.
  for (const Json& selection : {Json::array(), Json()}) {
    const Json snap = engine.compute_snapshot(Json::array({item("a", 1, 1)}), QStringLiteral("TRY"), selection);
    EXPECT_FALSE(snap["apply_taxes"].get<bool>());
    EXPECT_EQ(snap["applied_taxes_summary"], "");
  }
}

TEST_F(TaxEngineTest, PercentTaxIsSummedPerLineNotOnTheSubtotal) {
  // Each line's tax is 0.10 x 25% = 0.025, rounded to 0.03, and two of them make 0.06. Taxing the
  // 0.20 subtotal would give 0.05, and the line amounts would no longer add up to the total.
  const Json snap = engine.compute_snapshot(Json::array({item("a", 1, 0.10), item("b", 1, 0.10)}),
                                            QStringLiteral("TRY"), Json::array({percent("p", "Pay", 25)}));
  EXPECT_EQ(snap["tax_total"].get<double>(), 0.06);
  EXPECT_EQ(snap["grand_total"].get<double>(), 0.26);
  EXPECT_EQ(snap["taxes"][0]["amount"].get<double>(), 0.06);
  EXPECT_EQ(bytes(snap["lines"][0]["tax_items"]), R"([{"tax_id": "p", "amount": 0.03}])");
}

TEST_F(TaxEngineTest, ZeroPercentTaxHasAnEntryButNoLineItems) {
  const Json snap = engine.compute_snapshot(Json::array({item("a", 1, 100)}), QStringLiteral("TRY"),
                                            Json::array({percent("z", "Sıfır", 0), percent("k", "KDV", 1)}));
  // The zero-rate tax stays in the breakdown so the selection remains visible, but the line lists
  // just the tax that charged something: 1% of 100.
  ASSERT_EQ(snap["taxes"].size(), 2u);
  EXPECT_EQ(bytes(snap["taxes"][0]), R"({"tax_id": "z", "name": "Sıfır", "type": "percent", "rate": 0.0, "amount": 0.0})");
  EXPECT_EQ(bytes(snap["lines"][0]["tax_items"]), R"([{"tax_id": "k", "amount": 1.0}])");
}

TEST_F(TaxEngineTest, TypeDecidesFixedOrPercent) {
  struct Case {
    Json type;
    bool fixed;
  };
  // Case is ignored but blanks are not trimmed, so " fixed" falls through to percent, as does a
  // missing type. The same rate of 10 then charges 10.0 as a fixed amount or 5.0 as a percentage
  // of 50, which makes a wrong choice visible in the total.
  const Case cases[] = {{Json("FIXED"), true}, {Json("fixed"), true}, {Json(" fixed"), false},
                        {Json("percent"), false}, {Json(), false}};
  for (const Case& c : cases) {
    Json t{{"id", "t"}, {"name", "T"}, {"rate", 10}};
    // The null case leaves the key out altogether instead of storing a null.
    if (!c.type.is_null()) t["type"] = c.type;
    const Json snap = engine.compute_snapshot(Json::array({item("a", 1, 50)}), QStringLiteral("TRY"), Json::array({t}));
    EXPECT_EQ(snap["taxes"][0]["type"], c.fixed ? "fixed" : "percent") << c.type.dump();
    EXPECT_EQ(snap["fixed_items"].size(), c.fixed ? 1u : 0u);
    EXPECT_EQ(snap["tax_total"].get<double>(), c.fixed ? 10.0 : 5.0);
  }
}

TEST_F(TaxEngineTest, FixedAmountIsRoundedButItsRateKept) {
  const Json snap = engine.compute_snapshot(Json::array(), QStringLiteral("TRY"), Json::array({fixed("f", "F", 12.345)}));
  EXPECT_EQ(snap["fixed_items"][0]["amount"].get<double>(), 12.35);
  // The breakdown keeps the rate as it was entered, so rate and amount of a fixed tax can differ:
  // 12.345 against 12.35.
  EXPECT_EQ(snap["taxes"][0]["rate"].get<double>(), 12.345);
  EXPECT_EQ(snap["taxes"][0]["amount"].get<double>(), 12.35);
}

TEST_F(TaxEngineTest, CurrencyIsTrimmedButNotUpperCased) {
  EXPECT_EQ(engine.compute_snapshot(Json::array(), QStringLiteral("  usd "), Json::array())["currency"], "usd");
  // A blank currency and an absent one both fall back to TRY.
  EXPECT_EQ(engine.compute_snapshot(Json::array(), QStringLiteral("   "), Json::array())["currency"], "TRY");
  EXPECT_EQ(engine.compute_snapshot(Json::array(), std::nullopt, Json::array())["currency"], "TRY");
}

TEST_F(TaxEngineTest, NonMapInputsStopTheComputation) {
  // A malformed entry is refused rather than skipped, which would leave it out of the totals
  // unnoticed.
  EXPECT_THROW(engine.compute_snapshot(Json::array({1}), QStringLiteral("TRY"), Json::array()), core::ValidationError);
  EXPECT_THROW(engine.compute_snapshot(Json::array(), QStringLiteral("TRY"), Json::array({"KDV"})),
               core::ValidationError);
  EXPECT_THROW(engine.compute_snapshot(Json("x"), QStringLiteral("TRY"), Json::array()), core::ValidationError);
  // A text rate with a comma reads for the lines but not for the breakdown's plain number.
  EXPECT_THROW(engine.compute_snapshot(Json::array({item("a", 1, 1)}), QStringLiteral("TRY"),
                                       Json::array({percent("p", "P", "12,5")})),
               core::ValidationError);
}

TEST_F(TaxEngineTest, CallerInputsAreLeftUnchanged) {
  // The name carries blanks on purpose: the snapshot trims names, so trimming in place would show
  // up as a changed input.
  const Json items = Json::array({item(" a ", 1, 1)});
  const Json taxes = Json::array({percent("p", "P", 10)});
  const Json items_copy = items;
  const Json taxes_copy = taxes;
  (void)engine.compute_snapshot(items, QStringLiteral("TRY"), taxes);
  EXPECT_EQ(items, items_copy);
  EXPECT_EQ(taxes, taxes_copy);
}

// The stored form, written by hand: key order, shortest doubles with a fraction, Turkish raw.
TEST_F(TaxEngineTest, SnapshotBytes) {
  // 2 x 150.5 = 301.0 and 20% of it is 60.2. The fixed 12.345 rounds to 12.35, giving 72.55 in tax
  // and 373.55 in all. The line total is 361.2, since the fixed tax is not spread over lines.
  const Json snap = engine.compute_snapshot(
      Json::array({item(" Yüzük Çiçek ", 2, 150.5)}), QStringLiteral("TRY"),
      Json::array({percent("t-kdv", "KDV", 20), fixed("t-dmg", "Damga Vergisi", 12.345)}),
      QStringLiteral(" Ayşe Şahin "), QStringLiteral(" not "));
  // Two orders are at work: the summary keeps the order of the selection, KDV first, while the
  // taxes list puts the fixed tax ahead of the percent one. Names, customer and note come out
  // trimmed.
  const std::string expected =
      R"({"version": 2, "apply_taxes": true, "currency": "TRY", "customer_name": "Ayşe Şahin", "note": "not", )"
      R"("subtotal": 301.0, "tax_total": 72.55, "grand_total": 373.55, "applied_taxes_summary": "KDV, Damga Vergisi", )"
      R"("taxes": [{"tax_id": "t-dmg", "name": "Damga Vergisi", "type": "fixed", "rate": 12.345, "amount": 12.35}, )"
      R"({"tax_id": "t-kdv", "name": "KDV", "type": "percent", "rate": 20.0, "amount": 60.2}], )"
      R"("fixed_items": [{"tax_id": "t-dmg", "amount": 12.35}], )"
      R"("lines": [{"name": "Yüzük Çiçek", "qty": 2.0, "unit_price": 150.5, "line_subtotal": 301.0, )"
      R"("line_tax_total": 60.2, "line_total": 361.2, "tax_items": [{"tax_id": "t-kdv", "amount": 60.2}]}]})";
  EXPECT_EQ(bytes(snap), expected);
}

TEST_F(TaxEngineTest, NamelessTaxGivesNullNameAndEmptySummaryPart) {
  const Json snap = engine.compute_snapshot(Json::array(), QStringLiteral("TRY"),
                                            Json::array({Json{{"id", "x"}, {"rate", 1}, {"type", "fixed"}},
                                                         fixed("y", "Y", 2)}));
  // A missing name stays null in the breakdown but joins the summary as empty text, hence the
  // leading comma.
  EXPECT_TRUE(snap["taxes"][0]["name"].is_null());
  EXPECT_EQ(snap["applied_taxes_summary"], ", Y");
}

TEST_F(TaxEngineTest, ApplicationPayload) {
  const Json snap = engine.compute_snapshot(Json::array({item("a", 1, 100)}), QStringLiteral("EUR"),
                                            Json::array({percent("p", "KDV", 18)}));
  // Currency and totals are taken from the snapshot, here 100 plus 18%, while the profile comes
  // from the engine's data manager.
  const core::db::TaxApplication app =
      engine.create_tax_application_payload(QStringLiteral("sales"), QStringLiteral("s-1"), snap, QStringLiteral("ta-1"));
  EXPECT_EQ(app.id, QStringLiteral("ta-1"));
  EXPECT_EQ(app.source_table, QStringLiteral("sales"));
  EXPECT_EQ(app.source_id, QStringLiteral("s-1"));
  EXPECT_EQ(app.currency, QStringLiteral("EUR"));
  EXPECT_EQ(app.subtotal, 100.0);
  EXPECT_EQ(app.tax_total, 18.0);
  EXPECT_EQ(app.grand_total, 118.0);
  EXPECT_EQ(app.snapshot_json, snap);
  EXPECT_EQ(app.profile_id, dm.profile_id);

  // An empty snapshot is accepted: the currency falls back to TRY and the totals to zero. An empty
  // id asks for a generated one, checked by its length since its value can't be known in advance.
  const core::db::TaxApplication bare =
      engine.create_tax_application_payload(QStringLiteral("customer_history"), QStringLiteral("e-1"), Json::object(),
                                            QString());
  EXPECT_EQ(bare.id.size(), 36);
  EXPECT_EQ(bare.currency, QStringLiteral("TRY"));
  EXPECT_EQ(bare.subtotal, 0.0);
  EXPECT_EQ(bare.tax_total, 0.0);
  EXPECT_EQ(bare.grand_total, 0.0);
}

}  // namespace
