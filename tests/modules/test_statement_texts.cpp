// The texts of a ledger line: product labels, titles per mode, and the one-line summary of a
// description record.

#include "modules/crm/statement/statement_texts.h"
#include "test_statement_events.h"

#include <gtest/gtest.h>

namespace {

using statementtest::event;
using statementtest::Line;

// "Ayar" is added only if the mode is one of the Product modes and the trimmed product consists of
// digits, where inner blanks are allowed: "1 4" gets it. A decimal comma or point is enough to
// prevent it, so "22,5" stays as it is.
TEST(StatementTexts, MainProductLabel) {
  struct Case {
    // A QVariant because the product may be text, a number or absent: the number 22 gives the same
    // label as the text "22", and an invalid value gives an empty label.
    QVariant product;
    const char* mode;
    const char* expected;
  };
  const Case cases[] = {
      {QStringLiteral("22"), "ProductPaidIn", "22 Ayar"},
      {QStringLiteral("1 4"), "ProductIn", "1 4 Ayar"},
      {QStringLiteral("  22 "), "ProductOut", "22 Ayar"},
      {QVariant(22), "ProductIn", "22 Ayar"},
      {QStringLiteral("22,5"), "ProductIn", "22,5"},
      {QStringLiteral("22.5"), "ProductIn", "22.5"},
      {QStringLiteral("Bilezik"), "ProductIn", "Bilezik"},
      {QStringLiteral("22"), "ZiynetIn", "22"},
      {QStringLiteral("22"), "ScrapOut", "22"},
      {QStringLiteral("22"), "CashIn", "22"},
      {QStringLiteral("22"), "", "22"},
      {QStringLiteral("   "), "ProductIn", ""},
      {QVariant(), "ProductIn", ""},
  };
  // There are no case names here, so product and mode together identify a mismatch.
  for (const auto& c : cases)
    EXPECT_EQ(crm::_format_main_product_label(c.product, QString::fromUtf8(c.mode)), QString::fromUtf8(c.expected))
        << c.product.toString().toStdString() << " / " << c.mode;
}

// The title is built from the goods and the direction in the mode: In and Purchase give "Alış",
// Out and Sale give "Satış", and the Paid modes have titles of their own. The " (POS)" ending does
// not change the result.
TEST(StatementTexts, TitlesPerModeWithTheShippedTurkishTexts) {
  const core::SafeLangDict lang = statementtest::shipped_turkish();
  struct Case {
    const char* description;
    const char* expected;
  };
  // A record is recognised by its opening brace, with blanks before it allowed. "Ödeme alındı
  // {ScrapOut}" has its brace further in and the text with the missing closing brace cannot be
  // read, so neither changes the title although both contain a known mode name.
  const Case cases[] = {
      {R"({"mode": "ProductIn"})", "Altın Alış"},
      {R"({"mode": "ProductOut"})", "Altın Satış"},
      {R"({"mode": "ProductPaidIn"})", "Bedelli Altın Girişi"},
      {R"({"mode": "ProductPaidOut"})", "Bedelli Altın Çıkışı"},
      {R"({"mode": "ZiynetIn"})", "Ziynet Alış"},
      {R"({"mode": "ZiynetOut"})", "Ziynet Satış"},
      {R"({"mode": "ZiynetPaidOut"})", "Bedelli Ziynet Çıkışı"},
      {R"({"mode": "ScrapOut"})", "Hurda Satış"},
      {R"({"mode": "ScrapPaidIn"})", "Bedelli Hurda Girişi"},
      {R"j({"mode": "ProductSale (POS)"})j", "Altın Satış"},
      {R"j({"mode": "ScrapPurchase (POS)"})j", "Hurda Alış"},
      {R"(   {"mode": "ScrapOut"})", "Hurda Satış"},
      // Cash, exchange and transfer modes, a record without mode, plain and broken texts keep
      // the stored title.
      {R"({"mode": "CashPaidIn"})", "Kayıtlı Başlık"},
      {R"({"mode": "ExchangePayable"})", "Kayıtlı Başlık"},
      {R"({"mode": "VirmanReceivable"})", "Kayıtlı Başlık"},
      {R"({"main_desc": "x"})", "Kayıtlı Başlık"},
      {R"({"mode": null})", "Kayıtlı Başlık"},
      {"Ödeme alındı {ScrapOut}", "Kayıtlı Başlık"},
      {R"({"mode": "ScrapOut")", "Kayıtlı Başlık"},
      {"", "Kayıtlı Başlık"},
  };
  for (const auto& c : cases) {
    // The stored title differs from all the titles the modes give, so finding it in the result
    // shows that the function fell back to it.
    const auto e = event({.description = c.description, .event_type = "Kayıtlı Başlık"});
    EXPECT_EQ(crm::_get_display_event_type(lang, e), QString::fromUtf8(c.expected)) << c.description;
  }
}

// The summary is put together from left to right: quantity, weight in brackets, product label,
// then "Bedel:" with the counter-values joined by " + ", and "Net Gram" for exchanges. Parts
// without a value are left out together with their separators.
TEST(StatementTexts, BedelliDescription) {
  struct Case {
    const char* description;
    // Stands in for a missing main product: a cash record with 12.5 and "USD" reads "12.500 USD".
    // Without a currency as well, main_desc is used, and after that the stored text.
    std::optional<const char*> currency;
    const char* expected;  // nullptr: the description itself
  };
  // A whole quantity of pieces has no decimals and no thousands comma ("1500 Adet"), others have
  // three; scrap is counted in "gr" with three decimals in any case. If main_total_gram is missing
  // or zero, the weight is summed from the details rows, 2 + 3 giving "(5 gr)", and failing that
  // from the counter-values. The USD item with gram 3 therefore gives "(3 gr)" but adds nothing to
  // Net Gram, where the 2 "usd" alone count. The backslashes in details_json belong to the JSON,
  // which holds a second JSON text inside a string.
  const Case cases[] = {
      // The two worked examples.
      {R"({"mode": "ProductPaidIn", "main_product": "22", "main_qty": 2.0, "main_total_gram": 10.5, )"
       R"("exchange_items": [{"amount": 1500, "type": "TRY"}, {"amount": 3.5, "type": "Has", "gram": 3.5, "karat": "24"}]})",
       std::nullopt, "2 Adet (10.50 gr) 22 Ayar | Bedel: 1,500.000 TRY + 3.500 Has (3.50 gr, 24)"},
      {R"({"mode": "ExchangeReceivable", "exchange_items": [{"amount": 1500, "type": "TRY"}, )"
       R"({"amount": 3.5, "type": "Has", "gram": 3.5, "karat": "24"}]})",
       "Karma", "(3.50 gr) Karma | Bedel: 1,500.000 TRY + 3.500 Has (3.50 gr, 24) | Net Gram: 3.500 gr"},
      // Quantity forms.
      {R"({"mode": "ZiynetIn", "main_product": "Çeyrek", "main_qty": 3})", std::nullopt, "3 Adet Çeyrek"},
      {R"({"mode": "ZiynetIn", "main_product": "Çeyrek", "main_qty": 2.5})", std::nullopt, "2.500 Adet Çeyrek"},
      {R"({"mode": "ZiynetIn", "main_product": "Çeyrek", "main_qty": 2.9999999999})", std::nullopt,
       "3.000 Adet Çeyrek"},
      {R"({"mode": "ProductIn", "main_product": "Bilezik", "main_qty": 1500})", std::nullopt, "1500 Adet Bilezik"},
      {R"({"mode": "ScrapIn", "main_product": "14 Hurda", "main_qty": 12.5})", std::nullopt, "12.500 gr 14 Hurda"},
      {R"({"mode": "CashIn", "main_qty": 12.5})", "USD", "12.500 USD"},
      {R"({"mode": "ProductIn", "main_product": "22", "main_qty": "1,5"})", std::nullopt, "1.500 Adet 22 Ayar"},
      // Weight fallbacks: details rows (text, list or one object), then the counter-values.
      {R"({"mode": "ProductIn", "main_product": "22", "main_qty": 1, "main_total_gram": 0, )"
       R"("details_json": "[{\"gram\": 2}, {\"gram\": 3}]"})",
       std::nullopt, "1 Adet (5 gr) 22 Ayar"},
      {R"({"mode": "ProductIn", "main_product": "22", "main_qty": 1, "details_json": [{"gram": "1,25"}, 7, {"gram": 1}]})",
       std::nullopt, "1 Adet (2.25 gr) 22 Ayar"},
      {R"({"mode": "ProductIn", "main_product": "22", "main_qty": 1, "details_json": {"gram": 4.25}})", std::nullopt,
       "1 Adet (4.25 gr) 22 Ayar"},
      {R"({"mode": "ProductIn", "main_product": "22", "main_qty": 1, "details_json": "[{bozuk"})", std::nullopt,
       "1 Adet 22 Ayar"},
      {R"({"mode": "ProductPaidOut", "main_product": "Bilezik", "main_qty": 1, "exchange_items": )"
       R"([{"amount": 2, "type": "Has", "gram": 2.5}, "x", {"amount": 1, "type": "Has", "gram": 0.5}]})",
       std::nullopt, "1 Adet (3 gr) Bilezik | Bedel: 2.000 Has (2.50 gr) + 1.000 Has (0.50 gr)"},
      // Counter-values left out: zero, negative, empty or non-text type, infinite amount.
      {R"({"mode": "ExchangePayable", "exchange_items": [{"amount": 0, "type": "Has"}, {"amount": -2, "type": "Has"}, )"
       R"({"amount": 5, "type": ""}, {"amount": 5, "type": 22}, {"amount": "1e999", "type": "Has"}, {"amount": 4, "type": "Has"}]})",
       "Karma", "Karma | Bedel: 4.000 Has | Net Gram: 4.000 gr"},
      // A number too large to be finite makes the whole record unreadable.
      {R"({"mode": "ExchangePayable", "exchange_items": [{"amount": 1e999, "type": "Has"}]})", "Karma", nullptr},
      // The currency test is exact: "usd" counts towards Net Gram, "USD" never does.
      {R"({"mode": "ExchangePayable", "exchange_items": [{"amount": 100, "type": "USD", "gram": 3, "karat": 22}, )"
       R"({"amount": 2, "type": "usd"}]})",
       "Karma", "(3 gr) Karma | Bedel: 100.000 USD (3 gr, 22) + 2.000 usd | Net Gram: 2.000 gr"},
      // No Net Gram without "Exchange" in the mode.
      {R"({"mode": "ScrapPaidIn", "main_product": "Hurda", "main_qty": 5, "exchange_items": [{"amount": 2, "type": "Has", "karat": 22.0}]})",
       std::nullopt, "5.000 gr Hurda | Bedel: 2.000 Has (22.0)"},
      // exchange_items that is no list counts as none.
      {R"({"mode": "ExchangePayable", "exchange_items": {"amount": 2, "type": "Has"}, "main_desc": "ters"})", std::nullopt,
       "ters"},
      // main_desc stands in for an empty main line; nothing at all gives the raw text.
      {R"({"mode": "VirmanPayable", "main_desc": "VİRMAN ÇIKIŞ -> Ali"})", std::nullopt, "VİRMAN ÇIKIŞ -> Ali"},
      {R"({"mode": "CashIn", "main_desc": ""})", std::nullopt, nullptr},
      // Plain and broken texts come back as stored, untrimmed.
      {"  Nakit ödeme ", "TRY", nullptr},
      {" {bozuk", "TRY", nullptr},
  };
  for (const auto& c : cases) {
    // The optional currency is handed on as it is, so a case without one gives an event whose
    // currency was not set.
    const auto e = event({.description = c.description, .currency = c.currency});
    // Taken from the event rather than from a trimmed copy, so "  Nakit ödeme " must come back
    // with its blanks.
    const QString expected = c.expected ? QString::fromUtf8(c.expected) : e.description;
    // The description is printed on a mismatch because the cases carry no names.
    EXPECT_EQ(crm::_build_bedelli_desc(e), expected) << c.description;
  }
}

}  // namespace
