// The counter posting's context read from its JSON object: every key into its typed value, the
// missing and malformed keys the posting refuses, and the values it reads loosely.

#include "core/errors.h"
#include "modules/sales/pos_context.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using sales::Json;

Json full_context() {
  return Json{{"cart", Json::array({Json{{"type", "Çeyrek"}, {"quantity", 2}, {"unit_price", 4500.0}}, 7})},
              {"person_name", "Ayşe Kaya"},
              {"stock_type", "Ziynet"},
              {"is_sale", true},
              {"payment_breakdown", Json::array({Json{{"method_type", "cash"}, {"amount", 9000.0}}})},
              {"products_sold_data", Json::array({Json{{"quantity", 2}, {"type", "Çeyrek"}}})},
              {"display_currency", "TRY"},
              {"tax_snapshot", Json{{"version", 2}, {"grand_total", 9000.0}}},
              {"details_json", Json::array({Json{{"urun", "Çeyrek"}, {"barkod", ""}}})}};
}

// The refusal's text, or nothing when the context is read.
std::optional<QString> refusal(const Json& context) {
  try {
    sales::pos_context_from_json(context);
    return std::nullopt;
  } catch (const core::ValidationError& e) {
    return QString::fromUtf8(e.what());
  }
}

TEST(PosContextJson, EveryKeyLandsInItsValueWithLinesKeptAsGiven) {
  const Json given = full_context();
  const sales::PosContext c = sales::pos_context_from_json(given);
  EXPECT_EQ(sales::cart_json(c.cart), given["cart"]);
  EXPECT_EQ(sales::cart_json(c.cart).dump(), given["cart"].dump()) << "member order and absent members stay";
  EXPECT_EQ(c.person_name, QStringLiteral("Ayşe Kaya"));
  EXPECT_EQ(c.stock_type, QStringLiteral("Ziynet"));
  EXPECT_TRUE(c.is_sale);
  EXPECT_EQ(c.payment_breakdown, given["payment_breakdown"]);
  EXPECT_EQ(sales::cart_json(c.products_sold_data).dump(), given["products_sold_data"].dump());
  EXPECT_EQ(c.display_currency, QStringLiteral("TRY"));
  EXPECT_EQ(c.tax_snapshot, given["tax_snapshot"]);
  EXPECT_EQ(c.details_json, given["details_json"]);
}

TEST(PosContextJson, MissingAndMalformedKeysAreRefusedInReadingOrder) {
  const struct {
    const char* what;
    Json context;
    const char* text;
  } cases[] = {
      {"no object", Json::array(), "'cart'"},
      {"null", Json(), "'cart'"},
      {"text", Json("cart"), "'cart'"},
      {"cart not a list", Json{{"cart", Json::object()}}, "'cart' bir liste olmalı."},
      {"cart null", Json{{"cart", nullptr}}, "'cart' bir liste olmalı."},
      {"cart only", Json{{"cart", Json::array()}}, "'person_name'"},
      {"parts a text", Json{{"cart", Json::array()}, {"person_name", ""}, {"stock_type", ""}, {"is_sale", true},
                            {"payment_breakdown", "nakit"}},
       "'payment_breakdown' bir liste olmalı."},
      {"lines a number", Json{{"cart", Json::array()}, {"person_name", ""}, {"stock_type", ""}, {"is_sale", true},
                              {"payment_breakdown", Json::array()}, {"products_sold_data", 3}},
       "'products_sold_data' bir liste olmalı."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.context), QString::fromUtf8(c.text)) << c.what;

  for (const char* key : {"cart", "person_name", "stock_type", "is_sale", "payment_breakdown", "products_sold_data",
                          "display_currency"}) {
    Json context = full_context();
    context.erase(key);
    EXPECT_EQ(refusal(context), QLatin1Char('\'') + QString::fromLatin1(key) + QLatin1Char('\'')) << key;
  }
  for (const char* key : {"tax_snapshot", "details_json"}) {
    Json context = full_context();
    context.erase(key);
    EXPECT_EQ(refusal(context), std::nullopt) << key;
  }
}

TEST(PosContextJson, TextsAndTheDirectionReadAnyValue) {
  const struct {
    Json value;
    const char* text;
    bool truth;
  } cases[] = {
      {"Ayşe", "Ayşe", true},   {"", "", false},        {nullptr, "", false},     {0, "0", false},
      {5, "5", true},           {2.5, "2.5", true},     {true, "true", true},     {false, "false", false},
      {"0", "0", true},         {Json::array(), "[]", false}, {Json::array({0}), "[0]", true},
      {Json::object(), "{}", false}, {Json{{"a", 1}}, "{\"a\": 1}", true},
  };
  for (const auto& c : cases) {
    Json context = full_context();
    context["person_name"] = c.value;
    context["stock_type"] = c.value;
    context["display_currency"] = c.value;
    context["is_sale"] = c.value;
    const sales::PosContext read = sales::pos_context_from_json(context);
    EXPECT_EQ(read.person_name, QString::fromUtf8(c.text)) << c.value.dump();
    EXPECT_EQ(read.stock_type, QString::fromUtf8(c.text)) << c.value.dump();
    EXPECT_EQ(read.display_currency, QString::fromUtf8(c.text)) << c.value.dump();
    EXPECT_EQ(read.is_sale, c.truth) << c.value.dump();
  }
}

TEST(PosContextJson, AnEmptyOrFalseSnapshotAndDetailsThatAreNoListCountAsNone) {
  const struct {
    Json value;
    Json snapshot;
    Json details;
  } cases[] = {
      {nullptr, Json::object(), Json::array()},
      {false, Json::object(), Json::array()},
      {0, Json::object(), Json::array()},
      {"", Json::object(), Json::array()},
      {Json::object(), Json::object(), Json::array()},
      {Json::array(), Json::object(), Json::array()},
      {Json{{"version", 1}}, Json{{"version", 1}}, Json::array()},
      {Json::array({1}), Json::array({1}), Json::array({1})},
      {"x", "x", Json::array()},
      {3, 3, Json::array()},
  };
  for (const auto& c : cases) {
    Json context = full_context();
    context["tax_snapshot"] = c.value;
    context["details_json"] = c.value;
    const sales::PosContext read = sales::pos_context_from_json(context);
    EXPECT_EQ(read.tax_snapshot, c.snapshot) << c.value.dump();
    EXPECT_EQ(read.details_json, c.details) << c.value.dump();
  }
}

}  // namespace
