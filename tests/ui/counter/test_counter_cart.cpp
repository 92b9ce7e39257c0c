// Counter carts: currency and cost base, the tax snapshot, adding lines with every refusal, the cart
// table and removing rows.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <gtest/gtest.h>

#include <memory>

#include "core/config.h"
#include "core/errors.h"
#include "counter_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "ui/window/ui_builder.h"

namespace {

using countertest::coin_line;
using countertest::CounterTest;
using countertest::edited;
using countertest::fill_gold_dialog;
using Json = sales::Json;

using countertest::kVitrin;

// Returns the member names in the order the object holds them. The lists compared with it below
// are not alphabetical, so the checks rely on sales::Json keeping insertion order. An empty object
// gives an empty list.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> out;
  for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
  return out;
}

class CounterCart : public CounterTest {
 protected:
  // Looks the definition up in the manager of the given stock type, so a name defined under
  // another type is not found. Callers that need the id dereference the result and must therefore
  // name a definition the fixture has added.
  std::optional<core::db::ProductDefinition> definition(const QString& type, const QString& name) {
    return testsupport::part<AppServices>(*win)._get_definition_manager(type)->find_by_attribute(
        QStringLiteral("product_name"), name);
  }
  // Takes product, depot, quantity and price from the page's widgets, so fill() or direct typing
  // has to come first. For the "Product" type the call also opens a modal dialog, whose handler
  // must be in place beforehand.
  void add(const QString& type, const QString& dir) { testsupport::part<CounterScreen>(*win)._add_to_cart(type, dir); }
};

TEST_F(CounterCart, CartCurrencyAndConversion) {
  sales::Cart cart;
  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._get_cart_currency(&cart), QStringLiteral("TRY"));
  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._get_cart_currency(nullptr), QStringLiteral("TRY"));
  // A blank currency does not decide the cart's currency: the first line is passed over and the
  // second gives "USD", trimmed. An empty cart and a null cart both gave TRY above.
  cart.push_back(coin_line("A", 1, 1, ""));
  cart.push_back(coin_line("B", 1, 1, " USD "));
  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._get_cart_currency(&cart), QStringLiteral("USD"));

  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._convert_amount_between_currencies(5.5, "USD", "USD"), 5.5);
  // Two blank codes count as the same currency, so the amount comes back unchanged without a rate
  // being asked for.
  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._convert_amount_between_currencies(5.5, "", " "), 5.5);
  // The document's rates are in TRY per unit: 10 EUR × 35.5 = 355 TRY, and 64 TRY / 32 = 2 USD.
  EXPECT_DOUBLE_EQ(testsupport::part<CounterScreen>(*win)._convert_amount_between_currencies(10, "EUR", "TRY"), 355.0);
  EXPECT_DOUBLE_EQ(testsupport::part<CounterScreen>(*win)._convert_amount_between_currencies(64, "TRY", "USD"), 2.0);
  // The document lists GBP with a price of 0 and has no CHF at all. Both must be refused alike, as
  // a zero taken for a rate would turn the amount into nothing.
  for (const char* code : {"GBP", "CHF"}) {
    try {
      testsupport::part<CounterScreen>(*win)._convert_amount_between_currencies(1, QString::fromLatin1(code), "TRY");
      ADD_FAILURE() << code << " converted without a rate";
    } catch (const core::ValidationError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Kur bulunamadı: ") + code + QStringLiteral(" -> TRY"));
    }
  }
}

TEST_F(CounterCart, NormalisingRewritesEveryLineAndStopsAtTheFirstFailure) {
  sales::Cart empty;
  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._normalize_cart_to_display_currency(&empty), QStringLiteral("TRY"));

  // The qualified call is needed: inside its own initialiser the name cart already means the new
  // reference, which hides the fixture's method.
  sales::Cart& cart = this->cart("Ziynet", "Sale");
  cart.push_back(coin_line("Çeyrek", 3, 100.0, "EUR"));
  // 99 pieces and 2.5 g are far apart on purpose of the check: at 320 TRY the grams give 800,
  // while the pieces would give 31680.
  cart.push_back(edited(coin_line("Hurda", 99, 10.0, "USD"), {{"is_product_mode", true}, {"quantity_gr", 2.5}}));
  cart.push_back(coin_line("Sterlin", 1, 5.0, "GBP"));
  cart.push_back(coin_line("Yarım", 2, 1.0, "EUR"));
  const Json untouched = cart[3].json();
  // Lines are converted one after another with no way back. The first two stay in TRY when the GBP
  // line throws, that line keeps its currency, and the EUR line after it is not touched, although
  // a rate for it exists.
  EXPECT_THROW(testsupport::part<CounterScreen>(*win)._normalize_cart_to_display_currency(&cart),
               core::ValidationError);
  EXPECT_EQ(cart[0].json().at("unit_price").get<double>(), 3550.0);
  EXPECT_EQ(cart[0].json().at("subtotal").get<double>(), 10650.0);
  EXPECT_EQ(cart[0].json().at("currency"), "TRY");
  EXPECT_EQ(cart[1].json().at("unit_price").get<double>(), 320.0);
  EXPECT_EQ(cart[1].json().at("subtotal").get<double>(), 800.0) << "priced on its grams";
  EXPECT_EQ(cart[2].json().at("currency"), "GBP");
  EXPECT_EQ(cart[3].json(), untouched);
  // Index 5 is where the currency stood before the conversion, so the value was set in place and
  // not removed and added at the end.
  EXPECT_EQ(keys_of(cart[0].json())[5], "currency") << "members keep their places";

  // One normalisation asks for each pair once.
  sales::Cart many;
  // Eight lines need only two lookups, one for EUR and one for USD. The repeats are answered from
  // the rate book, and the TRY line is already in the display currency.
  for (int i = 0; i < 5; ++i) many.push_back(coin_line("E", 1, 1, "EUR"));
  many.push_back(coin_line("U", 1, 1, "USD"));
  many.push_back(coin_line("U", 1, 1, "USD"));
  many.push_back(coin_line("T", 1, 1, "TRY"));
  sales::RateBook rates(*testsupport::part<AppServices>(*win).currency_manager);
  EXPECT_EQ(sales::normalize_cart(many, testsupport::part<AppServices>(*win).display_currency, rates),
            QStringLiteral("TRY"));
  EXPECT_EQ(rates.lookups(), 2);
}

TEST_F(CounterCart, CostBaseOfASoldLine) {
  // B1 has a cost of its own, B2 has a cost but no quantity left, and B3 is in stock without a
  // cost. Through its zero weight B2 adds nothing to the depot average, so its 999 must not show
  // up in any result.
  add_stock("Product", "Bilezik", 1, 5, 1800, kVitrin, "B1");
  add_stock("Product", "Bilezik", 0, 0, 999, kVitrin, "B2");
  add_stock("Product", "Bilezik", 1, 4, 0, kVitrin, "B3");
  stock::StockManager* stock = testsupport::part<AppServices>(*win).stock_manager;
  const auto def = definition("Product", "Bilezik");
  struct Case {
    const char* barcode;
    const char* depot;
    double expected;
  };
  // The depot average weighs 1800 on 5 g and 0 on 4 g: 1000 per gram.
  const Case cases[] = {{"B1", "Vitrin", 1800}, {" B1 ", "Vitrin", 1800}, {"B2", "Vitrin", 1000},
                        {"B3", "Vitrin", 1500}, {"", "Vitrin", 1000},     {"B1", "Yok", 1500}};
  // A piece in stock gives its own cost, also when the barcode has blanks around it. The used-up
  // B2 and an empty barcode fall back to the depot average of 1000. B3 is found but has no cost,
  // so it takes the definition's 1500 and not the average. In the depot "Yok" there is neither the
  // piece nor an average, and the definition decides again.
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(testsupport::part<CounterScreen>(*win)._resolve_pos_line_cost_base(
                         stock, def, "Bilezik", QString::fromLatin1(c.depot), QString::fromLatin1(c.barcode)),
                     c.expected)
        << c.barcode << " in " << c.depot;
  // Without a stock manager the definition's purchase price is used; without stock and definition
  // the cost is 0 and not an error.
  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._resolve_pos_line_cost_base(nullptr, def, "Bilezik", kVitrin, "B1"),
            1500.0);
  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._resolve_pos_line_cost_base(stock, std::nullopt, "Yok", kVitrin),
            0.0);
  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._get_default_purchase_price_base(std::nullopt), 0.0);
}

TEST_F(CounterCart, TaxSnapshotOfACart) {
  const QVariantMap widgets = record("Ziynet", "Sale");
  auto* box = widget<QCheckBox>("Ziynet", "Sale", "apply_taxes_checkbox");
  widget<QComboBox>("Ziynet", "Sale", "person_combo")->setEditText(QStringLiteral("  Ayşe  "));
  // Works on a copy of the page's record, so the taxes chosen for one snapshot do not stay on the
  // page for the next one.
  const auto with_taxes = [this](const QVariantList& taxes) {
    QVariantMap w = record("Ziynet", "Sale");
    w.insert("selected_taxes", taxes);
    return w;
  };
  const QVariantList kdv = {QVariantMap{{"id", "t1"}, {"name", "KDV"}, {"rate", 20}, {"type", "percent"}}};

  sales::Cart& cart = this->cart("Ziynet", "Sale");
  // An empty cart still gives a full snapshot of version 2 with zero totals; the version is what
  // tells it from the reduced one further down.
  Json empty = testsupport::part<CounterScreen>(*win)._build_pos_tax_snapshot("Ziynet", "Sale", &cart, widgets);
  EXPECT_EQ(empty["version"], 2);
  EXPECT_EQ(empty["grand_total"].get<double>(), 0.0);

  cart.push_back(coin_line("Çeyrek", 2, 617.28, "TRY"));
  cart.push_back(coin_line("Gram", 1, 10.01, "TRY"));
  box->setChecked(false);
  // Taxes are selected, but the box is off, and the box decides: no tax is added. The customer's
  // name is taken from the combo box without its blanks.
  Json unticked =
      testsupport::part<CounterScreen>(*win)._build_pos_tax_snapshot("Ziynet", "Sale", &cart, with_taxes(kdv));
  EXPECT_EQ(unticked["tax_total"].get<double>(), 0.0);
  EXPECT_EQ(unticked["note"], "Ziynet Satış");
  EXPECT_EQ(unticked["customer_name"], "Ayşe");
  box->setChecked(true);
  // The cart and the widgets are those of the sale page, and only the direction argument says
  // "Purchase". The note follows the argument, as "Alış" shows.
  Json ticked =
      testsupport::part<CounterScreen>(*win)._build_pos_tax_snapshot("Ziynet", "Purchase", &cart, with_taxes(kdv));
  // The lines sum to 1234.56 + 10.01 = 1244.57. The taxes are 246.91 and 2.00 after rounding,
  // which makes 1493.48; the tolerance is too small for an unrounded 1493.484.
  EXPECT_NEAR(ticked["grand_total"].get<double>(), 1493.48, 1e-9) << "20% of 1234.56 and of 10.01";
  EXPECT_EQ(ticked["note"], "Ziynet Alış");

  testsupport::LogLines log;
  // A rate given as the text "1,5" makes the tax calculation fail. The error is logged, and a
  // reduced snapshot of version 1 takes its place, without tax and with the subtotal as grand
  // total.
  const QVariantList broken = {QVariantMap{{"id", "t2"}, {"name", "Harç"}, {"rate", "1,5"}, {"type", "percent"}}};
  Json reduced =
      testsupport::part<CounterScreen>(*win)._build_pos_tax_snapshot("Ziynet", "Sale", &cart, with_taxes(broken));
  // Compares names and order together, so the reduced snapshot keeps a fixed shape with its tax
  // members present.
  EXPECT_EQ(keys_of(reduced), (std::vector<std::string>{"version", "apply_taxes", "currency", "customer_name", "note",
                                                        "subtotal", "tax_total", "grand_total",
                                                        "applied_taxes_summary", "taxes", "fixed_items", "lines"}));
  EXPECT_EQ(reduced["version"], 1);
  EXPECT_EQ(reduced["apply_taxes"], false);
  EXPECT_EQ(reduced["currency"], "TRY");
  EXPECT_DOUBLE_EQ(reduced["subtotal"].get<double>(), 1244.57);
  EXPECT_DOUBLE_EQ(reduced["grand_total"].get<double>(), 1244.57);
  EXPECT_EQ(log.count_containing("core.config - ERROR - Vergi hesaplama hatası (_build_pos_tax_snapshot): "), 1);

  // A line without a rate is logged and left as it is; the snapshot still comes.
  cart.push_back(coin_line("Sterlin", 1, 5.0, "GBP"));
  box->setChecked(false);
  Json partial = testsupport::part<CounterScreen>(*win)._build_pos_tax_snapshot("Ziynet", "Sale", &cart, widgets);
  // Version 2 shows that a failed currency conversion does not lead to the reduced snapshot,
  // unlike a failed tax calculation.
  EXPECT_EQ(partial["version"], 2);
  EXPECT_EQ(log.count_containing(
                "core.config - ERROR - Sepet para birimi normalize edilemedi: Kur bulunamadı: GBP -> TRY"),
            1);
}

TEST_F(CounterCart, AddRefusalsLeaveTheCartAndTheEntries) {
  struct Case {
    const char* type;
    const char* dir;
    const char* product;
    const char* depot;
    const char* quantity;
    const char* price;
    const char* currency;
    const char* title;  // empty: nothing is shown
    const char* text;
  };
  // A blank product is passed over silently; the others each show one box. "22 Ayar Hurda" is
  // unknown on the Ziynet page because it is defined under Scrap only. Whole pieces are required
  // for Ziynet and Product, while scrap goes by weight and takes 10.5. The GBP case is a purchase,
  // so no stock limit applies and the missing rate is what stops it.
  const Case cases[] = {
      {"Scrap", "Sale", "  ", "Vitrin", "1", "1", "TRY", "", ""},
      {"Scrap", "Sale", "22 Ayar Hurda", "", "1", "1", "TRY", "Uyarı", "no_depot_selected"},
      {"Ziynet", "Sale", "22 Ayar Hurda", "Vitrin", "1", "1", "TRY", "Uyarı", "Tanım bulunamadı: '22 Ayar Hurda'"},
      {"Product", "Sale", "Bilezik", "Vitrin", "2.5", "0", "TRY", "Hata",
       "'Adet' alanı küsurat almaz: \"2.5\". Tam sayı yazınız, örneğin 2500."},
      {"Ziynet", "Purchase", "Çeyrek", "Vitrin", "2.5", "1", "TRY", "Hata",
       "'Adet' alanı küsurat almaz: \"2.5\". Tam sayı yazınız, örneğin 2500."},
      {"Ziynet", "Purchase", "Çeyrek", "Vitrin", ",5", "1", "TRY", "Hata",
       "'Adet' alanı küsurat almaz: \",5\". Tam sayı yazınız, örneğin 2500."},
      {"Ziynet", "Sale", "Çeyrek", "Vitrin", "3", "1", "TRY", "Yetersiz Stok", "Yetersiz Stok!\nMevcut: 2.0\nistenen: 3"},
      {"Scrap", "Sale", "22 Ayar Hurda", "Vitrin", "10.5", "1", "TRY", "Yetersiz Stok",
       "Yetersiz Stok!\nMevcut: 10.00\nistenen: 10.50"},
      {"Scrap", "Purchase", "22 Ayar Hurda", "Vitrin", "1", "100", "GBP", "Kur Dönüşüm Hatası",
       "Fiyat dönüştürülemedi:\nKur bulunamadı: GBP -> TRY"},
  };
  // These amounts set the limits the cases run into: 3 coins against 2, and 10.5 g against 10 g.
  // More stock would let both lines into the cart.
  add_stock("Ziynet", "Çeyrek", 2, 2, 4000, kVitrin);
  add_stock("Scrap", "22 Ayar Hurda", 10, 10, 2000, kVitrin);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.text);
    // The boxes of all cases pile up in one list, so each case compares with the count before it.
    // A refusal must show exactly one box more.
    const int before = static_cast<int>(prompts().calls().size());
    fill(c.type, c.dir, QString::fromUtf8(c.product), QString::fromUtf8(c.depot), c.quantity, c.price, c.currency);
    add(c.type, c.dir);
    EXPECT_TRUE(cart(c.type, c.dir).empty());
    if (*c.title == '\0') {
      EXPECT_EQ(static_cast<int>(prompts().calls().size()), before);
      continue;
    }
    ASSERT_EQ(static_cast<int>(prompts().calls().size()), before + 1);
    EXPECT_EQ(last_prompt_title(), QString::fromUtf8(c.title));
    EXPECT_EQ(last_prompt_text(), QString::fromUtf8(c.text));
    // The typed quantity must survive the refusal, so that it can be corrected instead of typed
    // again.
    EXPECT_EQ(widget<QLineEdit>(c.type, c.dir, "quantity_entry")->text(), QString::fromLatin1(c.quantity));
  }
}

// A weight of two readings typed key by key: the refusal names the field as the page shows it and
// writes each reading so that it reads one way; nothing reaches the cart.
// The page built with the shipped Turkish texts, as a shop sees it.
class CounterShippedTexts : public CounterCart {
 protected:
  // Runs before the window is made, because the pages take their texts while they are built. The
  // old file is removed first, since QFile::copy does not overwrite an existing file and would
  // return false.
  void before_window_opens() override {
    QDir().mkpath(core::LANG_DIR());
    const QString shipped = core::LANG_DIR() + QStringLiteral("/TR.json");
    QFile::remove(shipped);
    ASSERT_TRUE(QFile::copy(QStringLiteral(RIDODA_SOURCE_DIR "/lang/TR.json"), shipped));
  }
};

TEST_F(CounterShippedTexts, AWeightOfTwoReadingsIsToldByTheFieldsLabel) {
  add_stock("Scrap", "22 Ayar Hurda", 20, 20, 2000, kVitrin);
  fill("Scrap", "Sale", "22 Ayar Hurda", kVitrin, "", "100");
  auto* quantity = widget<QLineEdit>("Scrap", "Sale", "quantity_entry");
  quantity->clear();
  // Key clicks pass through the field's own input handling, as typing does; setText would go past
  // a validator and could hold text nobody can type.
  QTest::keyClicks(quantity, QStringLiteral("12,345"));
  const int before = static_cast<int>(prompts().calls().size());
  add("Scrap", "Sale");
  EXPECT_TRUE(cart("Scrap", "Sale").empty());
  ASSERT_EQ(static_cast<int>(prompts().calls().size()), before + 1);
  // The label is found through the form layout that pairs it with the field, so the test compares
  // the message with the label really shown: "Miktar:" on the page, 'Miktar' without the colon in
  // the text.
  const auto* form = qobject_cast<QFormLayout*>(quantity->parentWidget()->layout());
  ASSERT_NE(form, nullptr);
  const auto* label = qobject_cast<QLabel*>(form->labelForField(quantity));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Miktar:");
  EXPECT_EQ(last_prompt_text(),
            "'Miktar' alanına yazılan \"12,345\" iki türlü okunabilir: 12345 ya da 12 virgül 345. Binlik ayırıcı "
            "koymadan yazınız, örneğin 2500 ya da 2500,5.");
  // The text stays exactly as typed; a reading chosen silently would have changed the weight a
  // thousandfold.
  EXPECT_EQ(quantity->text(), "12,345");
}

TEST_F(CounterCart, ScrapAndCoinLines) {
  add_stock("Ziynet", "Çeyrek", 5, 5, 4000, kVitrin);
  fill("Ziynet", "Sale", "Çeyrek", kVitrin, "3", "100", "EUR");
  widget<QLineEdit>("Ziynet", "Sale", "total_price_entry")->setText("300");
  add("Ziynet", "Sale");
  ASSERT_EQ(cart("Ziynet", "Sale").size(), 1u);
  const Json& coin = cart("Ziynet", "Sale")[0].json();
  EXPECT_EQ(keys_of(coin), (std::vector<std::string>{"product_id", "type", "quantity", "quantity_gr", "unit_price",
                                                     "currency", "subtotal", "depot_name", "is_product_mode",
                                                     "line_count", "cost_price_base"}));
  EXPECT_EQ(coin.at("quantity"), 3);
  EXPECT_TRUE(coin.at("quantity").is_number_integer());
  // The price was typed as 100 EUR and is stored in TRY: 100 × 35.5 = 3550 per coin, and three
  // coins make 10650.
  EXPECT_EQ(coin.at("unit_price").get<double>(), 3550.0);
  EXPECT_EQ(coin.at("subtotal").get<double>(), 10650.0);
  EXPECT_EQ(coin.at("currency"), "TRY");
  EXPECT_EQ(coin.at("is_product_mode"), false);
  EXPECT_EQ(coin.at("line_count"), 3);
  EXPECT_EQ(coin.at("cost_price_base").get<double>(), 4000.0);
  // A coin line has no barcode member at all, not an empty one, so code reading the line has to
  // test for its presence.
  EXPECT_FALSE(coin.contains("unique_barcode"));
  EXPECT_EQ(status_text(), QStringLiteral("Eklendi: 3 adet Çeyrek"));
  EXPECT_EQ(widget<QComboBox>("Ziynet", "Sale", "product_combo")->currentText(), QString());
  EXPECT_EQ(widget<QLineEdit>("Ziynet", "Sale", "quantity_entry")->text(), QStringLiteral("1"));
  EXPECT_EQ(widget<QLineEdit>("Ziynet", "Sale", "price_entry")->text(), QString());
  // Adding clears product and price and sets the quantity back to 1, but the total entry keeps its
  // text here. The "Product" page does clear it, as the next test shows.
  EXPECT_EQ(widget<QLineEdit>("Ziynet", "Sale", "total_price_entry")->text(), QStringLiteral("300"));
  EXPECT_EQ(widget<QLabel>("Ziynet", "Sale", "total_amount_label")->text(), QStringLiteral("10,650 TRY"));

  // The comma is read as a decimal sign, giving 2.5 g, and a price of 0 is accepted for a
  // purchase. The same entries are added twice to show that equal lines stay apart.
  fill("Scrap", "Purchase", "22 Ayar Hurda", kVitrin, "2,5", "0");
  add("Scrap", "Purchase");
  fill("Scrap", "Purchase", "22 Ayar Hurda", kVitrin, "2,5", "0");
  add("Scrap", "Purchase");
  ASSERT_EQ(cart("Scrap", "Purchase").size(), 2u) << "lines are never merged";
  // The reference is taken after both adds, because a cart that grows may move its lines.
  const Json& scrap = cart("Scrap", "Purchase")[0].json();
  EXPECT_EQ(scrap.at("quantity").get<double>(), 2.5);
  EXPECT_EQ(scrap.at("is_product_mode"), true);
  EXPECT_EQ(scrap.at("line_count"), 1);
  EXPECT_EQ(scrap.at("subtotal").get<double>(), 0.0);
  EXPECT_EQ(scrap.at("cost_price_base").get<double>(), 0.0);
  EXPECT_EQ(status_text(), QStringLiteral("Eklendi: 2.500 gr 22 Ayar Hurda"));
}

TEST_F(CounterCart, ProductAddMakesOneLinePerPiece) {
  fill("Product", "Purchase", "Bilezik", kVitrin, "3", "2000");
  widget<QLineEdit>("Product", "Purchase", "total_price_entry")->setText("5");
  // The handler has to be set before add(), which opens the dialog and does not return until it is
  // closed. One barcode and one weight per piece are needed for the quantity of 3.
  fill_gold_dialog({"P1", "P2", "P3"}, {"5,5", "6", "4"});
  add("Product", "Purchase");
  const sales::Cart& lines = cart("Product", "Purchase");
  ASSERT_EQ(lines.size(), 3u) << last_prompt_text().toStdString();
  EXPECT_EQ(keys_of(lines[0].json()),
            (std::vector<std::string>{"product_id", "type", "quantity", "quantity_gr", "unique_barcode", "unit_price",
                                      "currency", "subtotal", "depot_name", "is_product_mode", "karat", "milyem",
                                      "has_gram", "cost_price_base"}));
  EXPECT_EQ(lines[0].json().at("quantity").get<double>(), 1.0);
  EXPECT_EQ(lines[0].json().at("unique_barcode"), Json::array({"P1"}));
  EXPECT_EQ(lines[1].json().at("unique_barcode"), Json::array({"P2"}));
  EXPECT_EQ(lines[0].json().at("quantity_gr").get<double>(), 5.5);
  EXPECT_EQ(lines[0].json().at("unit_price").get<double>(), 2000.0);
  // The price is per gram: 5.5 g × 2000 = 11000, although the line counts as one piece.
  EXPECT_EQ(lines[0].json().at("subtotal").get<double>(), 11000.0);
  EXPECT_EQ(lines[0].json().at("currency"), "TRY");
  EXPECT_EQ(lines[0].json().at("karat"), "22");
  EXPECT_EQ(lines[0].json().at("cost_price_base").get<double>(), 0.0);
  EXPECT_EQ(lines[0].json().at("product_id"), definition("Product", "Bilezik")->id.toStdString());
  EXPECT_EQ(status_text(), QStringLiteral("3 adet Bilezik detaylarıyla eklendi."));
  EXPECT_EQ(widget<QLineEdit>("Product", "Purchase", "total_price_entry")->text(), QString());
  EXPECT_EQ(widget<QLineEdit>("Product", "Purchase", "price_entry")->text(), QString());

  // A cancelled dialog adds nothing and keeps the entries.
  fill("Product", "Purchase", "Bilezik", kVitrin, "2", "2000");
  // The quantity of 2 must still be in the entry after the cancel, and the cart must keep the
  // three lines from before.
  testsupport::on_next_modal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  add("Product", "Purchase");
  EXPECT_EQ(cart("Product", "Purchase").size(), 3u);
  EXPECT_EQ(widget<QLineEdit>("Product", "Purchase", "quantity_entry")->text(), QStringLiteral("2"));
}

TEST_F(CounterCart, ProductSaleTakesTheCostOfEachPiece) {
  add_stock("Product", "Bilezik", 1, 5, 1800, kVitrin, "B1");
  add_stock("Product", "Bilezik", 1, 6, 0, kVitrin, "B2");
  fill("Product", "Sale", "Bilezik", kVitrin, "2", "0");
  // No weights are passed, so the handler types barcodes only and leaves the weight cells as the
  // dialog has them.
  fill_gold_dialog({"B1", "B2"}, {});
  add("Product", "Sale");
  const sales::Cart& lines = cart("Product", "Sale");
  ASSERT_EQ(lines.size(), 2u) << last_prompt_text().toStdString();
  EXPECT_EQ(lines[0].json().at("cost_price_base").get<double>(), 1800.0);
  // The depot average would be (1800 × 5 + 0 × 6) / 11, about 818. Expecting 1500 shows that a
  // known piece without a cost skips the average and goes straight to the definition.
  EXPECT_EQ(lines[1].json().at("cost_price_base").get<double>(), 1500.0)
      << "a piece without cost takes the definition's";
}

TEST_F(CounterCart, PiecePricedInTheDialogKeepsItsCurrencyUntilTheRedraw) {
  testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("use_has_calculation"), true);
  // The page is built again after the setting is switched on, as the live rate entry used below
  // belongs to that mode. The test owns this page and must keep it alive, because the lookups by
  // key reach its widgets.
  std::unique_ptr<QWidget> page(testsupport::part<InterfaceBuilder>(*win).create_pos_style_tab("Product", "Purchase"));
  fill("Product", "Purchase", "Bilezik", kVitrin, "2", "0");
  widget<QLineEdit>("Product", "Purchase", "live_rate_entry")->setText("2400");
  // The last argument switches the second row to USD, so the cart gets one line in each currency.
  fill_gold_dialog({"R1", "R2"}, {"5", "6"}, 1);
  add("Product", "Purchase");
  const sales::Cart& lines = cart("Product", "Purchase");
  ASSERT_EQ(lines.size(), 2u) << last_prompt_text().toStdString();
  auto* table = widget<QTableWidget>("Product", "Purchase", "cart_table");
  const double has_price = 6 * (0.916 / 0.995) * 2400;
  // The table was drawn before the total was worked out, and the total converts the cart's lines
  // to TRY. For that moment the row still reads USD while its line is already converted; the
  // redraw further down brings them together.
  EXPECT_EQ(table->item(1, 4)->text(), QStringLiteral("USD"));
  EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("TRY"));
  // The total already counted it in TRY, so the line is converted now.
  EXPECT_EQ(lines[1].json().at("currency"), "TRY");
  // 6 g × 0.916 / 0.995 × 2400 is about 13256.68 USD, which is then multiplied by 32. Half a cent
  // lost to rounding grows to 0.16 TRY, which the tolerance of 0.2 covers.
  EXPECT_NEAR(lines[1].json().at("subtotal").get<double>(), has_price * 32, 0.2)
      << "the dialog shows its price rounded";
  testsupport::part<CounterScreen>(*win)._update_cart_display("Product", "Purchase");
  EXPECT_EQ(table->item(1, 4)->text(), QStringLiteral("TRY"));
}

TEST_F(CounterCart, CartTableTextsAndRemoval) {
  sales::Json piece = sales::Json::object();
  piece["type"] = "Bilezik";
  piece["quantity"] = 1.0;
  piece["quantity_gr"] = 12.5;
  piece["unique_barcode"] = Json::array({"SYS-1A2B3C4D", "OTHER"});
  piece["unit_price"] = 200.0;
  piece["currency"] = "TRY";
  piece["subtotal"] = 2500.0;
  piece["is_product_mode"] = true;
  cart("Product", "Sale").emplace_back(piece);
  // The line was put into the cart directly and not through the add button, so the table has to be
  // redrawn by hand before it is read.
  testsupport::part<CounterScreen>(*win)._update_cart_display("Product", "Sale");
  auto* product_table = widget<QTableWidget>("Product", "Sale", "cart_table");
  // Of the two barcodes only the first is shown. Weights have three decimals, and whole amounts
  // have none.
  EXPECT_EQ(row_texts(product_table, 0),
            (QStringList{"[SYS-1A2B3C4D] Bilezik", "1", "12.500", "200", "TRY", "2,500 TRY"}));

  sales::Cart& scrap = cart("Scrap", "Sale");
  for (const char* name : {"Bir", "İki", "Üç"}) {
    // The null removes line_count. The table then shows the line as one piece, with the 12.5 in
    // the weight column; the subtotal is 12.5 × 2500.5 = 31256.25.
    scrap.push_back(edited(coin_line(name, 1, 2500.5, "TRY"), {{"line_count", nullptr},
                                                               {"quantity", 12.5},
                                                               {"quantity_gr", 12.5},
                                                               {"subtotal", 31256.25},
                                                               {"is_product_mode", true}}));
  }
  testsupport::part<CounterScreen>(*win)._update_cart_display("Scrap", "Sale");
  auto* table = widget<QTableWidget>("Scrap", "Sale", "cart_table");
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(row_texts(table, 0), (QStringList{"Bir", "1", "12.500", "2,500.50", "TRY", "31,256.25 TRY"}));

  cart("Ziynet", "Sale").push_back(edited(coin_line("Çeyrek", 3, 2500, "TRY"), {{"subtotal", 7500.0}}));
  testsupport::part<CounterScreen>(*win)._update_cart_display("Ziynet", "Sale");
  // Coin rows have five columns, without the weight column of the other two tables.
  EXPECT_EQ(row_texts(widget<QTableWidget>("Ziynet", "Sale", "cart_table"), 0),
            (QStringList{"Çeyrek", "3", "2,500", "TRY", "7,500 TRY"}));

  // Nothing selected: nothing happens.
  testsupport::part<AppServices>(*win)._show_status_message(QStringLiteral("-"));
  testsupport::part<CounterScreen>(*win)._remove_from_cart("Scrap_Sale");
  EXPECT_EQ(scrap.size(), 3u);
  // The dash was set just before as a marker: finding it again proves that removing with no
  // selection sent no message.
  EXPECT_EQ(status_text(), QStringLiteral("-"));

  // Adds single cells to the selection without clearing it, so that several cells of one row can
  // be selected at once.
  const auto select = [table](int row, int column) {
    table->selectionModel()->select(table->model()->index(row, column), QItemSelectionModel::Select);
  };
  select(0, 0);
  select(0, 2);
  select(2, 1);
  select(2, 5);
  testsupport::LogLines log;
  // Four selected cells lie in two rows, and each row must be removed once. The higher row goes
  // first: taking out row 0 before row 2 would shift "Üç" to index 1 and make the second removal
  // miss it.
  testsupport::part<CounterScreen>(*win)._remove_from_cart("Scrap_Sale");
  ASSERT_EQ(scrap.size(), 1u);
  EXPECT_EQ(scrap[0].json().at("type"), "İki");
  // The lines are removed within the same cart object. A cart replaced by a new one would leave
  // references such as scrap pointing at the old one.
  EXPECT_EQ(&scrap, &cart("Scrap", "Sale"));
  EXPECT_EQ(status_text(), QStringLiteral("Removed Bir from list."));
  const QStringList lines = log.lines().filter(QStringLiteral("Status message: Removed"));
  EXPECT_EQ(lines.size(), 2);
  // "Üç" is logged first and "Bir" last, which confirms the order from the bottom up and explains
  // why the status bar ends on "Bir".
  EXPECT_TRUE(lines.value(0).endsWith(QStringLiteral("Removed Üç from list.")));
  EXPECT_EQ(table->rowCount(), 1);
}

}  // namespace
