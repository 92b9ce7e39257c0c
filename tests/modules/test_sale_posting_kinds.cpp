/*
 * Posts sales and purchases for the Product, Ziynet and Scrap stock types and checks how each one
 * changes stock, history and tax rows. Each test wraps one cart line and its payment in context(),
 * calls process_pos_transaction once, and then queries the tables. The is_sale flag sets the
 * direction: a sale takes the line out of stock seeded beforehand, a purchase adds it. The
 * expected figures show which unit a stock type is kept in, pieces or grams.
 */
#include "test_sale_posting_fixture.h"

using saletest::cash_part;
using saletest::Json;
using saletest::PosDb;

namespace {

class SaleKinds : public PosDb {
 protected:
  // The same lines go in as cart and as products_sold_data, so the two can't disagree. The default
  // details value is a null Json and leaves details_json out; an empty array isn't null and would
  // be sent.
  Json context(const char* stock_type, bool is_sale, const Json& lines, const Json& parts,
               const Json& details = Json()) {
    Json ctx{{"cart", lines},         {"person_name", "Ayşe Yılmaz"}, {"stock_type", stock_type},
             {"is_sale", is_sale},    {"payment_breakdown", parts},   {"products_sold_data", lines},
             {"display_currency", "TRY"}};
    if (!details.is_null()) ctx["details_json"] = details;
    return ctx;
  }
  core::Rows rows_of(const QString& product) {
    // Ascending quantity gives the tests a fixed order to index, a 4 g row before a 9 g one.
    // Unlike stock_qty, this reads every stock type and deleted rows too.
    return db().fetch_all(QStringLiteral("SELECT * FROM stock_items WHERE item_type_name = %s ORDER BY quantity"),
                          {product});
  }
};

// The context carries no tax data, so the stored snapshot has taxes off, empty tax lists, a tax
// total of 0 and a grand total equal to the subtotal.
TEST_F(SaleKinds, SaleWithoutSnapshotStoresTheVersionOneFallback) {
  stock_mgr->add_or_update_stock(QStringLiteral("Küpe"), 4, 300, QStringLiteral("Merkez"));
  // The subtotal is text with a dot for thousands and a comma for decimals; it equals the 1250.5
  // paid and expected below. The line names no depot, which the main_depot check relies on.
  const Json lines = Json::array({Json{{"type", "Küpe"}, {"quantity", 2}, {"subtotal", "1.250,50"}}});
  const Json result = make_service().process_pos_transaction(
      context("Product", true, lines, Json::array({cash_part(cash_id, 1250.5)})));
  const QString sale_id = QString::fromStdString(result["sale_id"].get<std::string>());
  const QString app_id = QString::fromStdString(result["tax_application_id"].get<std::string>());

  const auto app = db().fetch_one(QStringLiteral("SELECT * FROM tax_applications"));
  ASSERT_TRUE(app);
  // Compared as text, so key order, spacing and the form of numbers ("0.0", not "0") all count.
  // SALE and APP are placeholders, because the ids are known only after the posting.
  QString expected = QStringLiteral(
      R"j({"version": 1, "apply_taxes": false, "currency": "TRY", "customer_name": "Ayşe Yılmaz", "note": "", )j"
      R"j("subtotal": 1250.5, "tax_total": 0.0, "grand_total": 1250.5, "tax_profile_id": "", "taxes": [], )j"
      R"j("fixed_items": [], "lines": [], "source_table": "sales", "source_id": "SALE", "tax_application_id": "APP"})j");
  // The replacement is case-sensitive, so "sales" in source_table and "apply_taxes" stay as they
  // are.
  expected.replace(QStringLiteral("SALE"), sale_id).replace(QStringLiteral("APP"), app_id);
  EXPECT_EQ(app->value(QStringLiteral("snapshot_json")).toString(), expected);
  EXPECT_EQ(dec(app->value(QStringLiteral("subtotal"))), 1250.5);
  EXPECT_EQ(dec(app->value(QStringLiteral("tax_total"))), 0.0);
  EXPECT_EQ(dec(app->value(QStringLiteral("grand_total"))), 1250.5);
  // A line without depot takes the central one; the line's quantity is removed.
  EXPECT_EQ(stock_qty(QStringLiteral("Küpe")), 2.0);
  const auto event = db().fetch_one(QStringLiteral("SELECT description FROM customer_history_events"));
  const Json desc = core::json::parse(event->value(QStringLiteral("description")).toString().toStdString());
  EXPECT_FALSE(desc.contains("tax_snapshot"));
  EXPECT_EQ(desc["main_depot"], "Merkez");
}

// Scrap stock is kept in grams: the 40 seeded less the "12,5" of quantity_gr leaves 27.5. The
// line's quantity of 1 doesn't touch the stock figure and shows up in the movement row instead.
TEST_F(SaleKinds, ScrapSaleRemovesGramsAndLogsTheQuantity) {
  scrap_stock->add_or_update_stock(QStringLiteral("Hurda 22"), 40, 1500, QStringLiteral("Merkez"));
  const Json lines = Json::array({Json{{"type", "Hurda 22"}, {"quantity", 1}, {"quantity_gr", "12,5"},
                                      {"subtotal", 18000}, {"depot_name", "Merkez"}}});
  make_service().process_pos_transaction(context("Scrap", true, lines, Json::array({cash_part(cash_id, 18000)})));
  // The type must be given here, as the default "Product" would match no row and return 0.
  EXPECT_EQ(stock_qty(QStringLiteral("Hurda 22"), QStringLiteral("Scrap")), 27.5);
  const auto move = db().fetch_one(QStringLiteral("SELECT item_type, quantity, operation_type FROM stock_movements"));
  EXPECT_EQ(move->value(QStringLiteral("item_type")).toString(), QStringLiteral("Scrap"));
  EXPECT_EQ(dec(move->value(QStringLiteral("quantity"))), 1.0);
  const auto event = db().fetch_one(QStringLiteral("SELECT event_type FROM customer_history_events"));
  EXPECT_EQ(event->value(QStringLiteral("event_type")).toString(), QStringLiteral("Scrap Satis (POS)"));
}

// Five coins become one row with quantity 5, not five rows, and unit_price becomes its purchase
// price (5 x 4100 = 20500). The barcode is sent to show that it is ignored for this stock type.
TEST_F(SaleKinds, CoinPurchaseAddsItsQuantityAndReadsNoBarcodes) {
  const Json lines = Json::array({Json{{"type", "Çeyrek"}, {"quantity", 5}, {"unit_price", 4100},
                                      {"subtotal", 20500}, {"depot_name", "Merkez"},
                                      {"unique_barcode", Json::array({"Z-1"})}}});
  const Json result =
      make_service().process_pos_transaction(context("Ziynet", false, lines, Json::array({cash_part(cash_id, 20500)})));
  EXPECT_EQ(result["generated_barcodes"], Json::array());
  const core::Rows rows = rows_of(QStringLiteral("Çeyrek"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value(QStringLiteral("stock_type")).toString(), QStringLiteral("Ziynet"));
  EXPECT_EQ(dec(rows[0].value(QStringLiteral("quantity"))), 5.0);
  EXPECT_EQ(dec(rows[0].value(QStringLiteral("purchase_price_base"))), 4100.0);
  // Qt treats a null and an empty string as equal, so this accepts either in the column.
  EXPECT_EQ(rows[0].value(QStringLiteral("unique_barcode")).toString(), QString());
  EXPECT_EQ(managertest::count(db(), QStringLiteral("barcode_history")), 0);
}

// Two barcodes on one line lead to two stock rows, each holding its weight in quantity. A barcode
// serves here to find the detail row with the same barkod value and isn't stored itself.
TEST_F(SaleKinds, ScrapPurchaseAddsEachPieceByWeightWithoutBarcodes) {
  const Json lines = Json::array({Json{{"type", "Hurda 14"}, {"quantity", 2}, {"quantity_gr", 9}, {"unit_price", 900},
                                      {"subtotal", 8100}, {"depot_name", "Merkez"}, {"karat", "14"},
                                      {"unique_barcode", Json::array({"S-1", "S-2"})}}});
  const Json details = Json::array({Json{{"barkod", "S-1"}, {"gram", 4}, {"birim_fiyat", 950}}});
  const Json result = make_service().process_pos_transaction(
      context("Scrap", false, lines, Json::array({cash_part(cash_id, 8100)}), details));
  EXPECT_EQ(result["generated_barcodes"], Json::array());
  // S-1 from its detail row (4 g at 950); S-2 falls back to the line (9 g at 900).
  const core::Rows rows = rows_of(QStringLiteral("Hurda 14"));
  // Stops the test before rows[0] and rows[1] are read if the row count is wrong.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(dec(rows[0].value(QStringLiteral("quantity"))), 4.0);
  EXPECT_EQ(dec(rows[0].value(QStringLiteral("purchase_price_base"))), 950.0);
  EXPECT_EQ(dec(rows[1].value(QStringLiteral("quantity"))), 9.0);
  EXPECT_EQ(dec(rows[1].value(QStringLiteral("purchase_price_base"))), 900.0);
  for (const core::Row& r : rows) EXPECT_EQ(r.value(QStringLiteral("unique_barcode")).toString(), QString());
  EXPECT_EQ(managertest::count(db(), QStringLiteral("barcode_history")), 0);
  const auto move = db().fetch_one(QStringLiteral("SELECT quantity, source, destination FROM stock_movements"));
  // The movement logs the line's 2 pieces, not grams, and its source is the person who sold the
  // scrap.
  EXPECT_EQ(dec(move->value(QStringLiteral("quantity"))), 2.0);
  EXPECT_EQ(move->value(QStringLiteral("source")).toString(), QStringLiteral("Ayşe Yılmaz"));
}

// The cart is Ziynet, yet the goods handed over as payment leave the Product stock: 3 Bilezik less
// 2 leaves 1, while the bought Çeyrek is added under Ziynet.
TEST_F(SaleKinds, TradeGoodsAlwaysMoveOnTheProductStock) {
  stock_mgr->add_or_update_stock(QStringLiteral("Bilezik"), 3, 2000, QStringLiteral("Merkez"));
  const Json lines = Json::array({Json{{"type", "Çeyrek"}, {"quantity", 1}, {"unit_price", 4000},
                                      {"subtotal", 4000}, {"depot_name", "Merkez"}}});
  // For goods, account_id holds the product name and amount the number of pieces; amount_base is
  // their value, and its 4000 covers the whole subtotal.
  const Json goods{{"method_type", "product"}, {"account_id", "Bilezik"}, {"amount", 2}, {"amount_base", 4000}};
  make_service().process_pos_transaction(context("Ziynet", false, lines, Json::array({goods})));
  EXPECT_EQ(stock_qty(QStringLiteral("Bilezik")), 1.0);
  EXPECT_EQ(stock_qty(QStringLiteral("Çeyrek"), QStringLiteral("Ziynet")), 1.0);
  // Fully paid with goods: nothing left open, no money moved.
  const auto event = db().fetch_one(QStringLiteral("SELECT credit_original FROM customer_history_events"));
  EXPECT_EQ(dec(event->value(QStringLiteral("credit_original"))), 0.0);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("financial_transactions")), 0);
}

}  // namespace
