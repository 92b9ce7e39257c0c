// Payment parts without widgets: applied amounts, the breakdown, detail texts and fine gold.

#include "modules/sales/payment_parts.h"

#include "core/records/records_stock.h"

#include <gtest/gtest.h>

#include <cmath>

using sales::Json;

namespace {

sales::PaymentPart shared(Json part) { return std::make_shared<Json>(std::move(part)); }

stock::GoldPieceDetails piece(double gram, double milyem) {
  stock::GoldPieceDetails details;
  details.gram = gram;
  details.milyem = milyem;
  return details;
}

TEST(PaymentParts, AppliedAmountFollowsKeyPresence) {
  struct Case {
    Json part;
    double expected;
  };
  const Case cases[] = {
      {Json{{"amount_base", 0}, {"total_val", 50}}, 0.0},
      {Json{{"total_val", "12.5"}}, 12.5},
      {Json::object(), 0.0},
      {Json{{"amount", 7}}, 7.0},
      {Json{{"amount_base", nullptr}, {"amount", 7}}, 0.0},
      {Json{{"amount_base", ""}, {"total_val", 3}}, 0.0},
      {Json{{"amount_base", "on iki"}}, 0.0},
      {Json{{"amount_base", " 12.5 "}}, 12.5},
      {Json{{"amount_base", Json::array({1})}}, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(sales::payment_applied_amount(c.part), c.expected) << c.part.dump();
}

TEST(PaymentParts, BreakdownSharesRecordsAndAddsCreditAboveTolerance) {
  sales::PaymentParts payments{shared(sales::cash_part({.method_type = "cash",
                                                        .account_id = "k1",
                                                        .account_name = "Nakit - Ana Kasa",
                                                        .amount = 600,
                                                        .currency = "TRY",
                                                        .amount_base = 600,
                                                        .base_amount = 600}))};
  EXPECT_EQ(sales::payment_breakdown(payments, 1000, false).size(), 1u) << "no credit part without the box";

  sales::PaymentParts breakdown = sales::payment_breakdown(payments, 1000, true);
  ASSERT_EQ(breakdown.size(), 2u);
  EXPECT_EQ(breakdown[1]->dump(), R"({"method_type":"On Credit","amount_base":400.0})");
  breakdown.push_back(shared(Json::object()));
  EXPECT_EQ(payments.size(), 1u) << "appending to the breakdown leaves the parts alone";
  (*breakdown[0])["amount"] = 1;
  EXPECT_EQ((*payments[0])["amount"], 1) << "a record changed in the breakdown is the dialog's record";

  EXPECT_EQ(sales::payment_breakdown(payments, 600.001, true).size(), 1u) << "0.001 unpaid is no credit";
  EXPECT_EQ(sales::payment_breakdown(payments, 600.0011, true).size(), 2u);
  EXPECT_EQ(sales::payment_breakdown({}, 1000, true).size(), 1u);

  EXPECT_EQ(payments[0]->dump(),
            R"({"method_type":"cash","account_id":"k1","account_name":"Nakit - Ana Kasa","amount":1,)"
            R"("original_amount":600.0,"currency":"TRY","total_val":600.0,"amount_base":600.0,"base_amount":600.0,)"
            R"("display_detail":"-"})");
  EXPECT_EQ(sales::breakdown_json(breakdown).size(), 3u);
}

TEST(PaymentParts, RemainingNeverBelowZeroAndZeroWithCredit) {
  const sales::PaymentParts paid{shared(Json{{"amount_base", 1050}})};
  EXPECT_EQ(sales::remaining_to_pay(1000, paid, false), 0.0);
  EXPECT_EQ(sales::remaining_to_pay(1000, {}, false), 1000.0);
  EXPECT_EQ(sales::remaining_to_pay(1000, {}, true), 0.0);
}

TEST(PaymentParts, ProductPartKeysAndDetailText) {
  const Json part = sales::product_part({.product_name = "Bilezik",
                                         .quantity = 2,
                                         .total = 1500,
                                         .unit_price = 750,
                                         .display_currency = "TRY",
                                         .depot_name = "Merkez",
                                         .gold_details = {piece(5.5, 916), piece(7.25, 916)},
                                         .stock_direction = "in"});
  QStringList keys;
  for (const auto& item : part.items()) keys << QString::fromStdString(item.key());
  EXPECT_EQ(keys.join(QLatin1Char(',')),
            QStringLiteral("method_type,account_id,account_name,amount,quantity,product_name,unit_price,currency,"
                           "total_val,amount_base,base_amount,depot_name,display_detail,gold_details,stock_direction"));
  EXPECT_EQ(part["display_detail"], "Merkez (1500.00) | 12.750 gr");
  EXPECT_EQ(part["account_name"], "ürün: Bilezik");
  EXPECT_EQ(part["gold_details"][1]["gram"], 7.25);
  EXPECT_EQ(sales::product_detail_text("Vitrin", 0, Json::array()), QStringLiteral("Vitrin (0.00)"));
  EXPECT_EQ(sales::product_detail_text("Vitrin", 10, Json::array({Json{{"gram", ""}}, Json::object()})),
            QStringLiteral("Vitrin (10.00) | 0.000 gr"));
}

TEST(PaymentParts, FineGoldOfATradedPart) {
  core::db::ProductDefinition bracelet;
  bracelet.purchase_milyem = 916;
  bracelet.sale_milyem = 0.585;
  core::db::ProductDefinition coin = bracelet;
  coin.default_weight_gr = 7.2;
  core::db::ProductDefinition weightless = bracelet;
  core::db::ProductDefinition no_milyem;
  no_milyem.purchase_milyem = 0;

  Json pieces = Json{{"quantity", 3},
                     {"gold_details", Json::array({Json{{"gram", 2.0}, {"milyem", 585}},
                                                   Json{{"gram", "3"}, {"milyem", "585"}},
                                                   Json{{"gram", 5.0}, {"milyem", 0.585}}})}};
  const Json coins{{"quantity", 2}};
  struct Case {
    const char* name;
    Json part;
    const core::db::ProductDefinition* definition;
    sales::DefinitionKind kind;
    bool outgoing;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"pieces at their milyem", pieces, &bracelet, sales::DefinitionKind::Product, false,
       2 * (0.585 / 0.995) + 3 * (0.585 / 0.995) + 5 * (0.585 / 0.995)},
      {"coins by weight", coins, &coin, sales::DefinitionKind::Ziynet, false, 14.4 * (0.916 / 0.995)},
      {"coin without weight", coins, &weightless, sales::DefinitionKind::Ziynet, false, std::nullopt},
      {"quantity as grams", coins, &bracelet, sales::DefinitionKind::Scrap, true, 2 * (0.585 / 0.995)},
      {"no milyem", coins, &no_milyem, sales::DefinitionKind::Product, false, 0.0},
      {"piece without milyem takes the definition's", Json{{"gold_details", Json::array({Json{{"gram", 10}}})}},
       &bracelet, sales::DefinitionKind::Product, false, 10 * (0.916 / 0.995)},
  };
  for (const Case& c : cases) {
    const std::optional<double> has = sales::part_has_grams(c.part, *c.definition, c.kind, c.outgoing);
    ASSERT_EQ(has.has_value(), c.expected.has_value()) << c.name;
    if (has) {
      EXPECT_NEAR(*has, *c.expected, 1e-12) << c.name;
    }
  }
  EXPECT_NEAR(*sales::part_has_grams(pieces, bracelet, sales::DefinitionKind::Product, false), 5.87940, 5e-6);
  EXPECT_NEAR(*sales::part_has_grams(coins, coin, sales::DefinitionKind::Ziynet, false), 13.25668, 5e-6);
}

TEST(PaymentParts, RewriteAsHasKeepsValueAndPlace) {
  Json part = sales::product_part({.product_name = "Bilezik",
                                   .quantity = 3,
                                   .total = 6000,
                                   .unit_price = 2000,
                                   .display_currency = "TRY",
                                   .depot_name = "Merkez",
                                   .gold_details = {piece(2.0, 585)},
                                   .stock_direction = "in"});
  const std::string keys_before = [&] {
    std::string k;
    for (const auto& item : part.items()) k += item.key() + ",";
    return k;
  }();
  sales::rewrite_as_has(part, 4.0);
  std::string keys_after;
  for (const auto& item : part.items()) keys_after += item.key() + ",";
  EXPECT_EQ(keys_after, keys_before);
  EXPECT_EQ(part["account_id"], "Has");
  EXPECT_EQ(part["product_name"], "Has");
  EXPECT_EQ(part["account_name"], "Ürün: Has");
  EXPECT_EQ(part["quantity"], 4.0);
  EXPECT_EQ(part["amount"], 4.0);
  EXPECT_EQ(part["unit_price"], 1500.0);
  EXPECT_TRUE(part["gold_details"].empty());
  EXPECT_EQ(part["amount_base"], 6000.0);
  EXPECT_EQ(part["display_detail"], "Merkez (6000.00) | 2.000 gr");

  sales::rewrite_as_has(part, 0.0);
  EXPECT_EQ(part["unit_price"], 1500.0) << "no fine grams leave the unit price";
  EXPECT_EQ(part["quantity"], 0.0);
}

}  // namespace
