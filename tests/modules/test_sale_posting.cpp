#include "core/errors.h"
#include "modules/tax/tax_engine.h"
#include "support/query_lines.h"
#include "test_sale_posting_fixture.h"

#include <QDate>

using saletest::cash_part;
using saletest::card_part;
using saletest::credit_part;
using saletest::Json;
using saletest::PosDb;

namespace {

std::string text(const QVariant& v) { return v.toString().toStdString(); }

class SalePosting : public PosDb {
 protected:
  // Five "Yüzük" at 750 and two barcoded "Bilezik" pieces in the central depot; the definition of
  // the gold taken in trade.
  void stock_the_shop() {
    stock_mgr->add_or_update_stock(QStringLiteral("Yüzük"), 5, 750, QStringLiteral("Merkez"));
    put_piece(QStringLiteral("Bilezik"), QStringLiteral("B-100"), 10.5, 2000);
    put_piece(QStringLiteral("Bilezik"), QStringLiteral("B-101"), 11.0, 2100);
    core::db::ProductDefinition trade{.product_name = QStringLiteral("Takas Bilezik")};
    trade.default_purchase_price = 1400;
    products->add_item(trade);
  }

  Json sale_snapshot() {
    tax::TaxEngine engine(*dm);
    return engine.compute_snapshot(
        Json::array({Json{{"name", "Yüzük"}, {"qty", 2}, {"unit_price", 1000}},
                     Json{{"name", "Bilezik"}, {"qty", 2}, {"unit_price", 2500}}}),
        QStringLiteral("TRY"), Json::array({Json{{"id", "kdv"}, {"name", "KDV"}, {"rate", 20}, {"type", "percent"}}}),
        QStringLiteral("Ayşe Yılmaz"));
  }

  Json sale_context() {
    const Json lines = Json::array(
        {Json{{"type", "Yüzük"}, {"quantity", 2}, {"unit_price", 1000}, {"subtotal", 2000}, {"currency", "TRY"},
              {"depot_name", "Merkez"}},
         Json{{"type", "Bilezik"},
              {"quantity", 2},
              {"unit_price", 2500},
              {"subtotal", 5000},
              {"currency", "TRY"},
              {"depot_name", "Merkez"},
              {"unique_barcode", Json::array({"B-100", " B-101 "})}}});
    Json trade{{"method_type", "product"},
               {"account_id", "Takas Bilezik"},
               {"account_name", "Takas Bilezik"},
               {"amount", 1},
               {"total_val", 1500},
               {"amount_base", 1500},
               {"currency", "TRY"},
               {"depot_name", ""},
               {"gold_details", Json::array({Json{{"barcode", "T-1"}, {"gram", 3.5}, {"karat", "22"}}})}};
    return Json{{"cart", lines},
                {"person_name", "Ayşe Yılmaz"},
                {"stock_type", "Product"},
                {"is_sale", true},
                {"payment_breakdown",
                 Json::array({cash_part(cash_id, 3000), card_part(card_id, 2500), trade, credit_part(1400)})},
                {"products_sold_data", lines},
                {"display_currency", "TRY"},
                {"tax_snapshot", sale_snapshot()},
                {"details_json", Json::array({Json{{"barkod", "B-100"},
                                                   {"birim_fiyat", 2600},
                                                   {"gram", 10.5},
                                                   {"saflik", "22 Ayar"},
                                                   {"para_birimi", "TRY"}}})}};
  }

  Json purchase_context() {
    const Json lines = Json::array(
        {Json{{"type", "Kolye"}, {"quantity", 2}, {"unit_price", 1000}, {"subtotal", 2000}, {"currency", "TRY"},
              {"depot_name", "Merkez"}, {"karat", "14"}, {"unique_barcode", Json::array({"K-1", "K-2"})}},
         Json{{"type", "Yüzük"}, {"quantity", 3}, {"unit_price", 800}, {"subtotal", 2400}, {"currency", "TRY"},
              {"depot_name", "Merkez"}}});
    Json trade{{"method_type", "product"},
               {"account_id", "Takas Bilezik"},
               {"account_name", "Takas Bilezik"},
               {"amount", 1},
               {"total_val", 1500},
               {"amount_base", 1500},
               {"unit_price", 1500},
               {"depot_name", "Merkez"},
               {"gold_details", Json::array({Json{{"barcode", "T-1"}, {"gram", 3.5}, {"karat", "22"}}})}};
    return Json{{"cart", lines},
                {"person_name", "Kuyumcu Mehmet"},
                {"stock_type", "Product"},
                {"is_sale", false},
                {"payment_breakdown", Json::array({cash_part(cash_id, 2000), trade})},
                {"products_sold_data", lines},
                {"display_currency", "TRY"},
                {"details_json",
                 Json::array({Json{{"barkod", "K-1"}, {"birim_fiyat", 900}, {"gram", 3.2}},
                              Json{{"barkod", "K-2"}, {"birim_fiyat", "1.100,00"}, {"gram", "4,1"}, {"saflik", "18"}}})}};
  }
};

TEST_F(SalePosting, SaleThenPurchaseWriteExactlyTheirRows) {
  stock_the_shop();
  const qint64 before_sale = last_event_id();
  const Json result = make_service().process_pos_transaction(sale_context());
  const QString sale_id = QString::fromStdString(result["sale_id"].get<std::string>());
  const QString app_id = QString::fromStdString(result["tax_application_id"].get<std::string>());
  EXPECT_EQ(result["generated_barcodes"], Json::array());
  EXPECT_EQ(result.size(), 3u);

  // The ledger line: what was left on credit becomes the customer's debt.
  const core::Rows events = db().fetch_all(QStringLiteral("SELECT * FROM customer_history_events"));
  ASSERT_EQ(events.size(), 1);
  const core::Row& ev = events[0];
  const QString event_id = ev.value(QStringLiteral("id")).toString();
  EXPECT_EQ(ev.value(QStringLiteral("person_full_name")).toString(), QStringLiteral("Ayşe Yılmaz"));
  EXPECT_EQ(ev.value(QStringLiteral("event_type")).toString(), QStringLiteral("Product Satis (POS)"));
  EXPECT_EQ(dec(ev.value(QStringLiteral("debt_original"))), 1400.0);
  EXPECT_EQ(dec(ev.value(QStringLiteral("credit_original"))), 0.0);
  EXPECT_EQ(dec(ev.value(QStringLiteral("transaction_amount"))), 1400.0);
  EXPECT_EQ(ev.value(QStringLiteral("currency")).toString(), QStringLiteral("TRY"));
  EXPECT_EQ(ev.value(QStringLiteral("related_id")).toString(), sale_id);
  EXPECT_EQ(ev.value(QStringLiteral("event_date")).toDate(), QDate::currentDate());
  const std::string description =
            R"j({"main_desc": "Yüzük, Bilezik (Satis) - Ayşe Yılmaz", "mode": "ProductSale (POS)", )j"
            R"j("main_product": "Yüzük, Bilezik", "main_qty": 4.0, "main_depot": "Merkez", )j"
            R"j("details_json": [{"barkod": "B-100", "birim_fiyat": 2600, "gram": 10.5, "saflik": "22 Ayar", "para_birimi": "TRY"}], )j"
            R"j("exchange_items": [)j"
            R"j({"amount": 3000.0, "type": "TRY", "method": "cash", "currency": "TRY", "total_val": 3000.0, "amount_base": 3000.0}, )j"
            R"j({"amount": 2500.0, "type": "TRY", "method": "card", "currency": "TRY", "total_val": 2500.0, "amount_base": 2500.0}, )j"
            R"j({"amount": 1.0, "type": "Takas Bilezik", "method": "product", "currency": "Takas Bilezik", "total_val": 1500, )j"
            R"j("amount_base": 1500.0, "gold_details": [{"barcode": "T-1", "gram": 3.5, "karat": "22"}], "gram": 3.5, "karats": ["22"]}], )j"
            R"j("tax_snapshot": {"currency": "TRY", "subtotal": 7000.0, "tax_total": 1400.0, "grand_total": 8400.0, )j"
            R"j("tax_profile_id": "", "apply_taxes": true}})j";
  EXPECT_EQ(text(ev.value(QStringLiteral("description"))), description);

  // One income per cash or card part, tied to the ledger line and the person.
  const core::Rows money = db().fetch_all(QStringLiteral("SELECT * FROM financial_transactions ORDER BY amount DESC"));
  ASSERT_EQ(money.size(), 2);
  const QString accounts[] = {cash_id, card_id};
  const double amounts[] = {3000.0, 2500.0};
  for (int i = 0; i < 2; ++i) {
    const core::Row& tx = money[i];
    EXPECT_EQ(tx.value(QStringLiteral("account_id")).toString(), accounts[i]);
    EXPECT_EQ(tx.value(QStringLiteral("transaction_type")).toString(), QStringLiteral("Income"));
    EXPECT_EQ(dec(tx.value(QStringLiteral("amount"))), amounts[i]);
    EXPECT_EQ(dec(tx.value(QStringLiteral("base_amount"))), amounts[i]);
    EXPECT_EQ(tx.value(QStringLiteral("currency")).toString(), QStringLiteral("TRY"));
    EXPECT_EQ(tx.value(QStringLiteral("transaction_date")).toDate(), QDate::currentDate());
    EXPECT_EQ(tx.value(QStringLiteral("description")).toString(), QStringLiteral("Yüzük, Bilezik (Satis) - Ayşe Yılmaz"));
    EXPECT_EQ(tx.value(QStringLiteral("related_record_id")).toString(), event_id);
    EXPECT_EQ(tx.value(QStringLiteral("related_person_id")).toString(), customer_id);
  }

  // Stock: two rings gone first in first out, both bracelets gone, the traded-in piece added at what
  // was credited for it, 1500 over its 3.5 g (the empty depot of the trade part means the central
  // depot).
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 3.0);
  EXPECT_EQ(stock_qty(QStringLiteral("Bilezik")), 0.0);
  const auto trade_row = db().fetch_one(QStringLiteral(
      "SELECT s.*, d.name AS depot FROM stock_items s JOIN depots d ON d.id = s.depot_id WHERE s.unique_barcode = 'T-1'"));
  ASSERT_TRUE(trade_row);
  EXPECT_EQ(trade_row->value(QStringLiteral("item_type_name")).toString(), QStringLiteral("Takas Bilezik"));
  EXPECT_EQ(trade_row->value(QStringLiteral("depot")).toString(), QStringLiteral("Merkez"));
  EXPECT_EQ(trade_row->value(QStringLiteral("stock_type")).toString(), QStringLiteral("Product"));
  EXPECT_EQ(dec(trade_row->value(QStringLiteral("quantity"))), 1.0);
  EXPECT_EQ(dec(trade_row->value(QStringLiteral("quantity_gr"))), 3.5);
  EXPECT_EQ(dec(trade_row->value(QStringLiteral("purchase_price_base"))), 428.5714);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_items")), 2);

  // Barcode history: both bracelets sold, each at its detail price or the line's unit price.
  struct Card {
    const char* barcode;
    int sold;
    double price;
    const char* method;
  };
  for (const Card& c : {Card{"B-100", 1, 2600.0, "POS Satis"}, Card{"B-101", 1, 2500.0, "POS Satis"},
                        Card{"T-1", 0, 428.5714, "POS Takas Tahsilat"}}) {
    const auto card = db().fetch_one(QStringLiteral("SELECT * FROM barcode_history WHERE barcode = %s"),
                                     {QString::fromLatin1(c.barcode)});
    ASSERT_TRUE(card) << c.barcode;
    EXPECT_EQ(card->value(QStringLiteral("is_sold")).toLongLong(), c.sold) << c.barcode;
    if (c.sold) {
      EXPECT_EQ(dec(card->value(QStringLiteral("sell_price"))), c.price) << c.barcode;
      EXPECT_EQ(card->value(QStringLiteral("sell_method")).toString(), QString::fromUtf8(c.method));
      EXPECT_EQ(card->value(QStringLiteral("sell_to")).toString(), QStringLiteral("Ayşe Yılmaz"));
    } else {
      EXPECT_EQ(dec(card->value(QStringLiteral("buy_price"))), c.price);
      EXPECT_EQ(card->value(QStringLiteral("buy_method")).toString(), QString::fromUtf8(c.method));
      EXPECT_EQ(card->value(QStringLiteral("buy_from")).toString(), QStringLiteral("Ayşe Yılmaz"));
      EXPECT_EQ(dec(card->value(QStringLiteral("gram"))), 3.5);
      EXPECT_EQ(card->value(QStringLiteral("karat")).toString(), QStringLiteral("22"));
    }
  }

  const core::Rows moves = db().fetch_all(QStringLiteral(
      "SELECT item_type, product_name, operation_type, quantity, source, destination, description, user "
      "FROM stock_movements WHERE operation_type = 'Satis' ORDER BY product_name DESC"));
  ASSERT_EQ(moves.size(), 2);
  // The traded-in piece comes in as a purchase does: from the person into the depot.
  EXPECT_EQ(testsupport::query_lines(db(), QStringLiteral("SELECT * FROM stock_movements WHERE operation_type <> 'Satis'"),
                                     {QStringLiteral("item_type"), QStringLiteral("product_name"),
                                      QStringLiteral("operation_type"), QStringLiteral("quantity"),
                                      QStringLiteral("source"), QStringLiteral("destination"),
                                      QStringLiteral("description"), QStringLiteral("user")}),
            QStringList{"Product|Takas Bilezik|Alis|1|Ayşe Yılmaz|Merkez|Takas Tahsilat|Kasiyer Ali"});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(moves[i].value(QStringLiteral("product_name")).toString(),
              i == 0 ? QStringLiteral("Yüzük") : QStringLiteral("Bilezik"));
    EXPECT_EQ(moves[i].value(QStringLiteral("item_type")).toString(), QStringLiteral("Product"));
    EXPECT_EQ(moves[i].value(QStringLiteral("operation_type")).toString(), QStringLiteral("Satis"));
    EXPECT_EQ(dec(moves[i].value(QStringLiteral("quantity"))), 2.0);
    EXPECT_EQ(moves[i].value(QStringLiteral("source")).toString(), QStringLiteral("Merkez"));
    EXPECT_EQ(moves[i].value(QStringLiteral("destination")).toString(), QStringLiteral("Ayşe Yılmaz"));
    EXPECT_EQ(moves[i].value(QStringLiteral("description")).toString(), QStringLiteral("Satis Fisi"));
    EXPECT_EQ(moves[i].value(QStringLiteral("user")).toString(), QStringLiteral("Kasiyer Ali"));
  }

  const core::Rows sale_rows = db().fetch_all(QStringLiteral("SELECT * FROM sales"));
  ASSERT_EQ(sale_rows.size(), 1);
  const core::Row& sale = sale_rows[0];
  EXPECT_EQ(sale.value(QStringLiteral("id")).toString(), sale_id);
  EXPECT_EQ(sale.value(QStringLiteral("customer_full_name")).toString(), QStringLiteral("Ayşe Yılmaz"));
  EXPECT_EQ(dec(sale.value(QStringLiteral("total_amount"))), 8400.0);
  EXPECT_EQ(sale.value(QStringLiteral("currency")).toString(), QStringLiteral("TRY"));
  EXPECT_EQ(sale.value(QStringLiteral("sale_date")).toDate(), QDate::currentDate());
  EXPECT_EQ(sale.value(QStringLiteral("payment_method_summary")).toString(),
            QStringLiteral("Ana Kasa, Ziraat Kart, Takas Bilezik, On Credit"));
  // The lines as given, each with the cost of what it took: two rings of the 750 row, the two
  // bracelets their own rows (10.5 g at 2000 and 11 g at 2100) shared by the line's count.
  Json stored_lines = sale_context()["products_sold_data"];
  stored_lines[0]["cost_price_base"] = 750.0;
  stored_lines[1]["cost_price_base"] = 22050.0;
  EXPECT_EQ(text(sale.value(QStringLiteral("products_json"))), core::json::dumps_compact(stored_lines));

  const core::Rows apps = db().fetch_all(QStringLiteral("SELECT * FROM tax_applications"));
  ASSERT_EQ(apps.size(), 1);
  const core::Row& app = apps[0];
  EXPECT_EQ(app.value(QStringLiteral("id")).toString(), app_id);
  EXPECT_EQ(app.value(QStringLiteral("source_table")).toString(), QStringLiteral("sales"));
  EXPECT_EQ(app.value(QStringLiteral("source_id")).toString(), sale_id);
  EXPECT_EQ(dec(app.value(QStringLiteral("subtotal"))), 7000.0);
  EXPECT_EQ(dec(app.value(QStringLiteral("tax_total"))), 1400.0);
  EXPECT_EQ(dec(app.value(QStringLiteral("grand_total"))), 8400.0);
  EXPECT_EQ(app.value(QStringLiteral("currency")).toString(), QStringLiteral("TRY"));
  const std::string stored_snapshot =
      R"({"version": 2, "apply_taxes": true, "currency": "TRY", "customer_name": "Ayşe Yılmaz", "note": "", )"
      R"("subtotal": 7000.0, "tax_total": 1400.0, "grand_total": 8400.0, "applied_taxes_summary": "KDV", )"
      R"("taxes": [{"tax_id": "kdv", "name": "KDV", "type": "percent", "rate": 20.0, "amount": 1400.0}], )"
      R"("fixed_items": [], "lines": [)"
      R"({"name": "Yüzük", "qty": 2.0, "unit_price": 1000.0, "line_subtotal": 2000.0, "line_tax_total": 400.0, )"
      R"("line_total": 2400.0, "tax_items": [{"tax_id": "kdv", "amount": 400.0}]}, )"
      R"({"name": "Bilezik", "qty": 2.0, "unit_price": 2500.0, "line_subtotal": 5000.0, "line_tax_total": 1000.0, )"
      R"("line_total": 6000.0, "tax_items": [{"tax_id": "kdv", "amount": 1000.0}]}], )"
      R"("source_table": "sales", "source_id": "SALE", "tax_application_id": "APP"})";
  QString expected = QString::fromStdString(stored_snapshot);
  expected.replace(QStringLiteral("SALE"), sale_id).replace(QStringLiteral("APP"), app_id);
  EXPECT_EQ(app.value(QStringLiteral("snapshot_json")).toString(), expected);

  EXPECT_EQ(events_after(before_sale),
            QStringList({QStringLiteral("customer_history_events ADD"), QStringLiteral("financial_transactions ADD"),
                         QStringLiteral("financial_transactions ADD"), QStringLiteral("stock_movements ADD"),
                         QStringLiteral("stock_items ADD"),
                         QStringLiteral("barcode_history ADD"), QStringLiteral("stock_items UPDATE"),
                         QStringLiteral("stock_movements ADD"), QStringLiteral("stock_items DELETE"),
                         QStringLiteral("stock_items DELETE"), QStringLiteral("barcode_history UPDATE"),
                         QStringLiteral("barcode_history UPDATE"), QStringLiteral("stock_movements ADD"),
                         QStringLiteral("sales ADD"), QStringLiteral("tax_applications ADD")}));

  // Each event names its row, and carries the row as committed.
  const core::Rows queued = db().fetch_all(
      QStringLiteral("SELECT table_name, record_id, payload_json FROM local_sync_queue WHERE id > %s AND "
                     "table_name IN ('customer_history_events', 'sales', 'tax_applications') ORDER BY id"),
      {before_sale});
  ASSERT_EQ(queued.size(), 3);
  const QString ids[] = {event_id, sale_id, app_id};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(queued[i].value(QStringLiteral("record_id")).toString(), ids[i]);
    const Json payload = core::json::parse(queued[i].value(QStringLiteral("payload_json")).toString().toStdString());
    EXPECT_EQ(payload["profile_id"], pid.toStdString());
    EXPECT_TRUE(payload["before"].is_null());
    EXPECT_EQ(payload["after"]["id"], ids[i].toStdString());
  }
  EXPECT_EQ(core::json::parse(queued[2].value(QStringLiteral("payload_json")).toString().toStdString())["after"]
                ["snapshot_json"],
            expected.toStdString());

  // The purchase: the supplier is paid partly in cash and partly with the piece just taken in.
  const qint64 before_purchase = last_event_id();
  const Json bought = make_service().process_pos_transaction(purchase_context());
  EXPECT_EQ(bought, Json({{"generated_barcodes", Json::array({"K-1", "K-2"})}}));

  const auto supplier_line = db().fetch_one(QStringLiteral(
      "SELECT * FROM customer_history_events WHERE person_full_name = %s"), {QStringLiteral("Kuyumcu Mehmet")});
  ASSERT_TRUE(supplier_line);
  EXPECT_EQ(supplier_line->value(QStringLiteral("event_type")).toString(), QStringLiteral("Product Alis (POS)"));
  EXPECT_EQ(dec(supplier_line->value(QStringLiteral("debt_original"))), 0.0);
  EXPECT_EQ(dec(supplier_line->value(QStringLiteral("credit_original"))), 900.0);
  EXPECT_EQ(dec(supplier_line->value(QStringLiteral("transaction_amount"))), 900.0);
  EXPECT_TRUE(supplier_line->value(QStringLiteral("related_id")).isNull());

  const auto expense = db().fetch_one(QStringLiteral(
      "SELECT * FROM financial_transactions WHERE transaction_type = 'Expense'"));
  ASSERT_TRUE(expense);
  EXPECT_EQ(dec(expense->value(QStringLiteral("amount"))), 2000.0);
  EXPECT_EQ(expense->value(QStringLiteral("related_record_id")).toString(),
            supplier_line->value(QStringLiteral("id")).toString());
  EXPECT_EQ(expense->value(QStringLiteral("related_person_id")).toString(), supplier_id);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("financial_transactions")), 3);

  EXPECT_FALSE(db().fetch_one(QStringLiteral("SELECT id FROM stock_items WHERE unique_barcode = 'T-1'")));
  struct Piece {
    const char* barcode;
    double grams;
    double cost;
    const char* karat;
  };
  for (const Piece& p : {Piece{"K-1", 3.2, 900.0, "14"}, Piece{"K-2", 4.1, 1100.0, "18"}}) {
    const auto row = db().fetch_one(QStringLiteral("SELECT * FROM stock_items WHERE unique_barcode = %s"),
                                    {QString::fromLatin1(p.barcode)});
    ASSERT_TRUE(row) << p.barcode;
    EXPECT_EQ(row->value(QStringLiteral("item_type_name")).toString(), QStringLiteral("Kolye"));
    EXPECT_EQ(dec(row->value(QStringLiteral("quantity"))), 1.0);
    EXPECT_EQ(dec(row->value(QStringLiteral("quantity_gr"))), p.grams);
    EXPECT_EQ(dec(row->value(QStringLiteral("purchase_price_base"))), p.cost);
    const auto card = db().fetch_one(QStringLiteral("SELECT * FROM barcode_history WHERE barcode = %s"),
                                     {QString::fromLatin1(p.barcode)});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->value(QStringLiteral("buy_method")).toString(), QStringLiteral("POS Alis"));
    EXPECT_EQ(card->value(QStringLiteral("buy_from")).toString(), QStringLiteral("Kuyumcu Mehmet"));
    EXPECT_EQ(dec(card->value(QStringLiteral("buy_price"))), p.cost);
    EXPECT_EQ(card->value(QStringLiteral("karat")).toString(), QString::fromLatin1(p.karat));
  }
  const auto t1 = db().fetch_one(QStringLiteral("SELECT * FROM barcode_history WHERE barcode = 'T-1'"));
  EXPECT_EQ(t1->value(QStringLiteral("is_sold")).toLongLong(), 1);
  EXPECT_EQ(t1->value(QStringLiteral("sell_method")).toString(), QStringLiteral("POS Takas Ödeme"));
  EXPECT_EQ(t1->value(QStringLiteral("sell_to")).toString(), QStringLiteral("Kuyumcu Mehmet"));
  EXPECT_EQ(dec(t1->value(QStringLiteral("sell_price"))), 1500.0);

  // Three rings at 800 join the three left at 750 in a row of their own price.
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 6.0);
  EXPECT_EQ(db().fetch_all(QStringLiteral("SELECT id FROM stock_items WHERE item_type_name = 'Yüzük'")).size(), 2);

  const core::Rows buys = db().fetch_all(QStringLiteral(
      "SELECT * FROM stock_movements WHERE operation_type = 'Alis' AND description = 'Alis Fisi' ORDER BY product_name"));
  ASSERT_EQ(buys.size(), 2);
  EXPECT_EQ(buys[0].value(QStringLiteral("product_name")).toString(), QStringLiteral("Kolye"));
  EXPECT_EQ(dec(buys[0].value(QStringLiteral("quantity"))), 2.0);
  EXPECT_EQ(dec(buys[1].value(QStringLiteral("quantity"))), 3.0);
  for (const core::Row& b : buys) {
    EXPECT_EQ(b.value(QStringLiteral("source")).toString(), QStringLiteral("Kuyumcu Mehmet"));
    EXPECT_EQ(b.value(QStringLiteral("destination")).toString(), QStringLiteral("Merkez"));
    EXPECT_EQ(b.value(QStringLiteral("description")).toString(), QStringLiteral("Alis Fisi"));
  }

  // The shop's own piece given in trade leaves as a sale does: from the depot to the supplier.
  EXPECT_EQ(testsupport::query_lines(db(), QStringLiteral("SELECT * FROM stock_movements WHERE description = 'Takas Ödeme'"),
                                     {QStringLiteral("item_type"), QStringLiteral("operation_type"),
                                      QStringLiteral("quantity"), QStringLiteral("destination")}),
            QStringList{"Product|Satis|1|Kuyumcu Mehmet"});

  // A purchase leaves neither a sale nor a tax application.
  EXPECT_EQ(managertest::count(db(), QStringLiteral("sales")), 1);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("tax_applications")), 1);
  EXPECT_EQ(events_after(before_purchase),
            QStringList({QStringLiteral("customer_history_events ADD"), QStringLiteral("financial_transactions ADD"),
                         QStringLiteral("stock_movements ADD"), QStringLiteral("stock_items DELETE"),
                         QStringLiteral("barcode_history UPDATE"),
                         QStringLiteral("stock_items ADD"), QStringLiteral("barcode_history ADD"),
                         QStringLiteral("stock_items ADD"), QStringLiteral("barcode_history ADD"),
                         QStringLiteral("stock_movements ADD"), QStringLiteral("stock_items ADD"),
                         QStringLiteral("stock_movements ADD")}));
}

}  // namespace
