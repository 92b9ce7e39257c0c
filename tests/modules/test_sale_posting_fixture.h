/*
 * Builds the shop that posting tests run against and gives them ways to inspect the outcome. SetUp
 * creates the managers on one shared data manager and seeds two accounts and two persons;
 * make_service then passes raw pointers to those managers into a TransactionService. A test fills
 * stock, posts a cart paid with the Json part builders, and reads the same database back through
 * the query helpers. TearDown releases the service before the managers, and the managers before
 * the base fixture.
 */
#pragma once

// A shop with every manager a counter posting reaches, on a fresh database.

#include "core/records/data_manager.h"
#include "core/records/records_stock.h"
#include "core/json_writer.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/sales/sale_manager.h"
#include "modules/sales/transaction_service.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/tax/tax_managers.h"
#include "test_profile_db.h"

#include <QMap>
#include <gtest/gtest.h>

#include <memory>

namespace saletest {

using Json = nlohmann::ordered_json;

// These names become the keys of counts(), so a table added here is covered by each comparison of
// two snapshots.
inline const QStringList& posting_tables() {
  static const QStringList tables{
      QStringLiteral("customer_history_events"), QStringLiteral("financial_transactions"),
      QStringLiteral("stock_items"),             QStringLiteral("barcode_history"),
      QStringLiteral("stock_movements"),         QStringLiteral("sales"),
      QStringLiteral("tax_applications"),        QStringLiteral("local_sync_queue")};
  return tables;
}

// GoogleTest builds a new object for each test, so no manager or service carries over from one
// test to the next.
class PosDb : public managertest::ProfileDb {
 protected:
  PosDb() : ProfileDb(QStringLiteral("44444444-4444-4444-8444-444444444444"), QStringLiteral("Kuyumcu")) {}
  void SetUp() override {
    // Has to run first: the managers below are built from *dm, which the base class provides.
    ProfileDb::SetUp();
    depots = std::make_unique<stock::DepotManager>(*dm);
    // The three stock managers share one data manager and differ in the type string, the value
    // stock_qty matches against stock_items.stock_type.
    stock_mgr = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Product"));
    ziynet_stock = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Ziynet"));
    scrap_stock = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Scrap"));
    products = std::make_unique<stock::ProductDefinitionManager>(*dm, QStringLiteral("Product"));
    ziynets = std::make_unique<stock::ProductDefinitionManager>(*dm, QStringLiteral("Ziynet"));
    scraps = std::make_unique<stock::ProductDefinitionManager>(*dm, QStringLiteral("Scrap"));
    history = std::make_unique<crm::CustomerHistoryManager>(*dm);
    barcodes = std::make_unique<stock::BarcodeHistoryManager>(*dm);
    movements = std::make_unique<stock::StockMovementManager>(*dm);
    sale_mgr = std::make_unique<sales::SaleManager>(*dm);
    tax_apps = std::make_unique<tax::TaxApplicationManager>(*dm);

    // Needed just for the two inserts, so these end with SetUp. The ids are set explicitly because
    // the transaction managers' names below and the map keys in all_managers are made from the
    // same values.
    cash::CashAccountManager cash_accounts(*dm);
    cash::CardAccountManager card_accounts(*dm);
    cash_accounts.add_item(core::db::CashAccount{.name = QStringLiteral("Ana Kasa"), .id = cash_id});
    card_accounts.add_item(core::db::CardAccount{.name = QStringLiteral("Ziraat Kart"), .id = card_id});
    cash_tx = std::make_unique<cash::FinancialTransactionManager>(*dm, QStringLiteral("cash_transactions_") + cash_id);
    card_tx = std::make_unique<cash::FinancialTransactionManager>(*dm, QStringLiteral("card_transactions_") + card_id);
    // Plain SQL ties both persons to the profile through pid. The first name is the one
    // SaleKinds::context sends as person_name.
    db().execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s)"),
                           {customer_id, pid, QStringLiteral("Ayşe Yılmaz")});
    db().execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s)"),
                           {supplier_id, pid, QStringLiteral("Kuyumcu Mehmet")});
  }

  void TearDown() override {
    // The service was given raw pointers to the managers, so it goes first. Without these resets
    // the managers would live until the fixture object is destroyed, which happens after TearDown
    // and so after the base has been torn down.
    service.reset();
    cash_tx.reset();
    card_tx.reset();
    tax_apps.reset();
    sale_mgr.reset();
    movements.reset();
    barcodes.reset();
    history.reset();
    scraps.reset();
    ziynets.reset();
    products.reset();
    scrap_stock.reset();
    ziynet_stock.reset();
    stock_mgr.reset();
    depots.reset();
    ProfileDb::TearDown();
  }

  // The pointers are borrowed from the unique_ptr members and are valid until TearDown. The struct
  // is returned by value, so a test can change a field and pass its own variant to make_service.
  sales::PosManagers all_managers() {
    sales::PosManagers m;
    m.stock_manager = stock_mgr.get();
    m.product_manager = products.get();
    m.ziynet_stock_manager = ziynet_stock.get();
    m.ziynet_manager = ziynets.get();
    m.scrap_stock_manager = scrap_stock.get();
    m.scrap_manager = scraps.get();
    m.customer_history_manager = history.get();
    // Keyed by account id, the same value cash_part and card_part put in account_id.
    m.cash_managers = sales::TransactionManagers{{cash_id, cash_tx.get()}};
    m.card_managers = sales::TransactionManagers{{card_id, card_tx.get()}};
    m.barcode_history_manager = barcodes.get();
    m.stock_movement_manager = movements.get();
    m.sale_manager = sale_mgr.get();
    m.tax_application_manager = tax_apps.get();
    return m;
  }

  // Each call replaces the held service, so a reference from an earlier call dangles afterwards.
  sales::TransactionService& make_service(const sales::PosManagers& m) {
    service = std::make_unique<sales::TransactionService>(*dm, m, nullptr,
                                                          QVariantMap{{QStringLiteral("name"), QStringLiteral("Kasiyer Ali")}});
    return *service;
  }
  sales::TransactionService& make_service() { return make_service(all_managers()); }

  // A barcoded piece in stock with its history card, as a gold entry leaves it.
  void put_piece(const QString& product, const QString& barcode, double grams, double cost,
                 const QString& depot = QStringLiteral("Merkez")) {
    // Quantity is 1 whatever the weight, and the grams go to quantity_gr: two pieces of 5 g and 8
    // g raise stock_qty by 2, not by 13. The same cost goes to the stock row and the history card,
    // so the two agree.
    core::db::StockItem item{.item_type = product, .quantity = 1.0, .depot_name = depot};
    item.unique_barcode = barcode;
    item.quantity_gr = grams;
    item.purchase_price_base = cost;
    stock_mgr->add_item(item);
    barcodes->register_buy(barcode, product, grams, QStringLiteral("22"), QStringLiteral("Toptancı"), cost,
                           QStringLiteral("Alış"));
  }

  // Take one map before and one after a posting; equal maps mean that no listed table gained or
  // lost rows overall. Updates in place don't show.
  QMap<QString, qint64> counts() {
    QMap<QString, qint64> out;
    for (const QString& t : posting_tables()) out.insert(t, managertest::count(db(), t));
    return out;
  }

  qint64 last_event_id() {
    // COALESCE turns the NULL that MAX gives on an empty queue into 0, so the result can be used
    // as a starting mark for events_after even before anything is queued.
    const auto row = db().fetch_one(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS m FROM local_sync_queue"));
    return row ? row->value(QStringLiteral("m")).toLongLong() : 0;
  }

  // "table ACTION" of the events queued after `after_id`, in queue order.
  QStringList events_after(qint64 after_id) {
    QStringList out;
    // The comparison is strict, so the marked event itself is left out: with a mark of 7 the list
    // starts at the first id above 7.
    for (const core::Row& row : db().fetch_all(
             QStringLiteral("SELECT table_name, action_type FROM local_sync_queue WHERE id > %s ORDER BY id"),
             {after_id})) {
      out << row.value(QStringLiteral("table_name")).toString() + QLatin1Char(' ') +
                 row.value(QStringLiteral("action_type")).toString();
    }
    return out;
  }

  double stock_qty(const QString& product, const QString& stock_type = QStringLiteral("Product")) {
    // Sums over all depots and skips deleted rows. No matching row gives 0, while -1 means the
    // query returned no row at all, so a failed read can't pass for empty stock.
    const auto row = db().fetch_one(
        QStringLiteral("SELECT COALESCE(SUM(quantity), 0) AS q FROM stock_items WHERE item_type_name = %s "
                       "AND stock_type = %s AND is_deleted = 0"),
        {product, stock_type});
    return row ? row->value(QStringLiteral("q")).value<core::Decimal>().to_double() : -1.0;
  }

  static double dec(const QVariant& v) { return v.value<core::Decimal>().to_double(); }

  // One "a|b|c" line per row, the columns in the order given: amounts as plain numbers, dates ISO.
  QStringList lines(const QString& sql, const QStringList& columns, const core::Params& params = {}) {
    // Rows come in the order the SQL yields, so a test that compares several lines needs an ORDER
    // BY.
    QStringList out;
    for (const core::Row& r : db().fetch_all(sql, params)) {
      QStringList cells;
      for (const QString& column : columns) {
        const QVariant v = r.value(column);
        // QString::number keeps six significant digits by default: 1250.5 stays "1250.5", but
        // 1234567 becomes "1.23457e+06", and expected text must match that.
        if (v.metaType() == QMetaType::fromType<core::Decimal>()) cells << QString::number(dec(v));
        else if (v.typeId() == QMetaType::QDateTime) cells << v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
        else if (v.typeId() == QMetaType::QDate) cells << v.toDate().toString(Qt::ISODate);
        else cells << v.toString();
      }
      out << cells.join(QLatin1Char('|'));
    }
    return out;
  }

  const QString cash_id = QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a");
  const QString card_id = QStringLiteral("cccccccc-0000-4000-8000-00000000000c");
  const QString customer_id = QStringLiteral("bbbbbbbb-0000-4000-8000-0000000000b1");
  const QString supplier_id = QStringLiteral("bbbbbbbb-0000-4000-8000-0000000000b2");

  std::unique_ptr<stock::DepotManager> depots;
  std::unique_ptr<stock::StockManager> stock_mgr, ziynet_stock, scrap_stock;
  std::unique_ptr<stock::ProductDefinitionManager> products, ziynets, scraps;
  std::unique_ptr<crm::CustomerHistoryManager> history;
  std::unique_ptr<stock::BarcodeHistoryManager> barcodes;
  std::unique_ptr<stock::StockMovementManager> movements;
  std::unique_ptr<sales::SaleManager> sale_mgr;
  std::unique_ptr<tax::TaxApplicationManager> tax_apps;
  std::unique_ptr<cash::FinancialTransactionManager> cash_tx, card_tx;
  std::unique_ptr<sales::TransactionService> service;
};

// No conversion takes place: the four amount fields get the same figure, which fits a TRY payment.
// A test in another currency has to overwrite them.
inline Json cash_part(const QString& account, double amount, const char* name = "Ana Kasa") {
  return Json{{"method_type", "cash"}, {"account_id", account.toStdString()}, {"account_name", name},
              {"amount", amount},      {"total_val", amount},                 {"amount_base", amount},
              {"base_amount", amount}, {"currency", "TRY"}};
}
// Starts from a cash part and overwrites method_type; ordered_json keeps that key in its first
// position.
inline Json card_part(const QString& account, double amount, const char* name = "Ziraat Kart") {
  Json p = cash_part(account, amount, name);
  p["method_type"] = "card";
  return p;
}
// Names no account, since neither account map in all_managers has an entry for credit.
inline Json credit_part(double amount) { return Json{{"method_type", "On Credit"}, {"amount_base", amount}}; }

}  // namespace saletest
