// The counter carts without a window: the six carts, line members, rate lookups and the untaxed
// subtotal.

#include "core/errors.h"
#include "modules/sales/pos_cart.h"

#include <gtest/gtest.h>

namespace {

using sales::Json;

TEST(PosCarts, SixCartsInTheirOrderEmptiedInPlace) {
  sales::PosCarts carts;
  EXPECT_EQ(carts.keys(), (QStringList{"Product_Sale", "Product_Purchase", "Scrap_Sale", "Scrap_Purchase",
                                       "Ziynet_Sale", "Ziynet_Purchase"}));
  sales::Cart* scrap = carts.find(sales::pos_key("Scrap", "Sale"));
  ASSERT_NE(scrap, nullptr);
  EXPECT_TRUE(scrap->empty());
  scrap->emplace_back(Json::object({{"type", "Hurda"}}));
  scrap->clear();
  EXPECT_EQ(&carts["Scrap_Sale"], scrap);
  EXPECT_EQ(carts.find("Gümüş_Sale"), nullptr);
  EXPECT_THROW(carts["Gümüş_Sale"], core::RidodaError);
}

TEST(PosCartLines, AbsentMembersTakeTheReadersDefault) {
  const Json line = {{"quantity", 0}, {"quantity_gr", ""}, {"unit_price", "12,5"}, {"currency", nullptr}};
  EXPECT_EQ(sales::line_number(line, "quantity", 1.0), 0.0) << "a 0 that is there stays 0";
  EXPECT_EQ(sales::line_number(line, "line_count", 1.0), 1.0);
  EXPECT_EQ(sales::line_number(line, "quantity_gr", 7.0), 0.0);
  EXPECT_EQ(sales::line_text(line, "currency"), QString());
  EXPECT_FALSE(sales::line_flag(line, "is_product_mode"));
  EXPECT_EQ(sales::quantity_basis(Json{{"is_product_mode", true}, {"quantity", 3}, {"quantity_gr", 2.5}}), 2.5);
  EXPECT_EQ(sales::quantity_basis(Json{{"quantity", 3}, {"quantity_gr", 2.5}}), 3.0);
}

TEST(PosCartLines, MadeLinesKeepTheirStoredShapeAndChangesKeepMemberOrder) {
  const sales::CartLine coins = sales::CartLine::goods({.product_id = "d1",
                                                        .type = "Çeyrek",
                                                        .quantity = 3,
                                                        .unit_price = 4500,
                                                        .currency = "TRY",
                                                        .subtotal = 13500,
                                                        .depot_name = "Vitrin",
                                                        .cost_price_base = 4000});
  EXPECT_EQ(coins.json().dump(),
            R"({"product_id":"d1","type":"Çeyrek","quantity":3,"quantity_gr":3.0,"unit_price":4500.0,)"
            R"("currency":"TRY","subtotal":13500.0,"depot_name":"Vitrin","is_product_mode":false,"line_count":3,)"
            R"("cost_price_base":4000.0})");
  const sales::CartLine scrap = sales::CartLine::goods({.product_id = "d2",
                                                        .type = "Hurda",
                                                        .by_weight = true,
                                                        .quantity = 2.5,
                                                        .unit_price = 0,
                                                        .currency = "TRY",
                                                        .subtotal = 0,
                                                        .depot_name = "Vitrin",
                                                        .cost_price_base = 0});
  EXPECT_EQ(scrap.json().at("quantity"), 2.5);
  EXPECT_EQ(scrap.json().at("line_count"), 1);
  EXPECT_EQ(scrap.quantity_basis(), 2.5);

  sales::CartLine piece = sales::CartLine::piece({.product_id = "d3",
                                                  .type = "Bilezik",
                                                  .grams = 5.5,
                                                  .barcode = "B1",
                                                  .unit_price = 0,
                                                  .currency = "TRY",
                                                  .subtotal = 0,
                                                  .depot_name = "Vitrin",
                                                  .karat = "22",
                                                  .milyem = 0.916,
                                                  .has_gram = 5.0,
                                                  .cost_price_base = 0});
  EXPECT_EQ(piece.first_barcode(), QStringLiteral("B1"));
  piece.set_barcodes({"B2", "B3"});
  piece.set_prices(10, 55, "USD");
  EXPECT_EQ(piece.json().dump(),
            R"({"product_id":"d3","type":"Bilezik","quantity":1.0,"quantity_gr":5.5,"unique_barcode":["B2","B3"],)"
            R"("unit_price":10.0,"currency":"USD","subtotal":55.0,"depot_name":"Vitrin","is_product_mode":true,)"
            R"("karat":"22","milyem":0.916,"has_gram":5.0,"cost_price_base":0.0})")
      << "members that are there are set in place";

  sales::CartLine bare;
  bare.set_prices(1, 2, "TRY");
  bare.set_barcodes({});
  EXPECT_EQ(bare.json().dump(), R"({"unit_price":1.0,"subtotal":2.0,"currency":"TRY","unique_barcode":[]})");
  EXPECT_EQ(bare.first_barcode(), std::nullopt);

  struct Given {
    Json barcodes;
    QStringList entered;
  };
  for (const Given& g : {Given{Json::array({" A ", nullptr, "", 7}), {"A", "7"}}, Given{" B ", {"B"}}, Given{7, {}},
                         Given{Json(), {}}}) {
    EXPECT_EQ(sales::CartLine(Json{{"unique_barcode", g.barcodes}}).entered_barcodes(), g.entered) << g.barcodes.dump();
  }
  const sales::CartLine not_an_object(Json::array({1}));
  EXPECT_FALSE(not_an_object.has(sales::CartLine::Member::type));
  EXPECT_TRUE(sales::CartLine(Json{{"type", nullptr}}).has(sales::CartLine::Member::type)) << "a null member is there";
  EXPECT_EQ(sales::cart_json({not_an_object}).dump(), "[[1]]") << "a line is stored as it was given";
}

TEST(PosCartRates, EachPairIsAskedOnceAndNoRateFails) {
  int asked = 0;
  sales::RateBook rates([&asked](const QString& from, const QString&) -> std::optional<double> {
    ++asked;
    if (from == QLatin1String("EUR")) return 35.5;
    if (from == QLatin1String("GBP")) return 0.0;
    return std::nullopt;
  });
  sales::Cart cart;
  for (int i = 0; i < 4; ++i) cart.emplace_back(Json{{"quantity", 3}, {"unit_price", 100.0}, {"currency", "EUR"}});
  cart.emplace_back(Json{{"quantity", 1}, {"unit_price", 7.0}});
  EXPECT_EQ(sales::normalize_cart(cart, " ", rates), QStringLiteral("TRY"));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(cart[3].json().at("subtotal").get<double>(), 10650.0);
  EXPECT_EQ(cart[4].json().at("currency"), "TRY");
  EXPECT_EQ(cart[4].json().at("subtotal").get<double>(), 7.0);

  for (const char* code : {"GBP", "CHF"}) {
    try {
      sales::convert_amount(1.0, QString::fromLatin1(code), "USD", "TRY", rates);
      ADD_FAILURE() << code;
    } catch (const core::ValidationError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Kur bulunamadı: ") + code + QStringLiteral(" -> USD"));
    }
  }
  EXPECT_EQ(sales::convert_amount(-4.0, "", "TRY", "TRY", rates), -4.0);
}

TEST(PosCartTaxes, ItemsAndUntaxedSubtotal) {
  const Json lines = {
      Json{{"type", "Çeyrek"}, {"quantity", 2}, {"unit_price", 617.28}},
      Json{{"type", "Hurda"}, {"is_product_mode", true}, {"quantity", 9}, {"quantity_gr", 1.0}, {"unit_price", 10.01}},
      Json{{"quantity", 1}}};
  const Json items = sales::tax_items(sales::cart_from_json(lines));
  EXPECT_EQ(items[0], (Json{{"name", "Çeyrek"}, {"qty", 2.0}, {"unit_price", 617.28}}));
  EXPECT_EQ(items[1]["qty"].get<double>(), 1.0);
  EXPECT_EQ(items[2], (Json{{"name", ""}, {"qty", 1.0}, {"unit_price", 0.0}}));
  EXPECT_DOUBLE_EQ(sales::untaxed_subtotal(items), 1244.57);
  EXPECT_EQ(sales::snapshot_note("Scrap", "Purchase"), QStringLiteral("Scrap Alış"));
  EXPECT_EQ(sales::snapshot_note("Product", "Sale"), QStringLiteral("Product Satış"));
}

}  // namespace
