/*
 * Builds everything a sale posting needs in a fresh test database and keeps it in one static Shop.
 * set_up_shop connects the adapter, puts the managers over a DataManager, adds the stock, and
 * wires the managers into a TransactionService. It ends by writing the JSON context of a
 * three-line sale paid partly in cash and partly by card. The service borrows plain pointers to
 * managers that the Shop owns, so tear_down_shop releases things from the service back to the
 * adapter and drops the database last.
 */
#pragma once

// The counter shop of the posting benchmarks: one profile with its depots, cash and card accounts,
// filler stock rows, three products in stock and a ready cart for "Ayşe Yılmaz".

#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/database/db_adapters.h"
#include "core/database/db_factory.h"
#include "core/ids.h"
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
#include "modules/tax/tax_engine.h"
#include "modules/tax/tax_managers.h"
#include "raw_session.h"
#include "support/test_database.h"

#include <QSet>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchshop {

using Json = nlohmann::ordered_json;

inline const QString kProfile = QStringLiteral("55555555-5555-4555-8555-555555555555");
// The two account ids appear in the account records, the transaction managers' keys, the service's
// manager maps and the payment parts. All of these must agree for a payment to reach its account.
inline const QString kCash = QStringLiteral("aaaaaaaa-1111-4111-8111-11111111111a");
inline const QString kCard = QStringLiteral("cccccccc-1111-4111-8111-11111111111c");

// Members are declared in order of dependence: adapter, DataManager, managers, service. C++
// destroys them in reverse, so even without tear_down_shop the service goes before the managers it
// points to.
struct Shop {
  QString database;
  std::shared_ptr<core::BaseDBAdapter> adapter;
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<stock::DepotManager> depots;
  std::unique_ptr<stock::StockManager> stock, ziynet_stock, scrap_stock;
  std::unique_ptr<stock::ProductDefinitionManager> products, ziynets, scraps;
  std::unique_ptr<crm::CustomerHistoryManager> history;
  std::unique_ptr<stock::BarcodeHistoryManager> barcodes;
  std::unique_ptr<stock::StockMovementManager> movements;
  std::unique_ptr<sales::SaleManager> sale_manager;
  std::unique_ptr<tax::TaxApplicationManager> tax_apps;
  std::unique_ptr<cash::FinancialTransactionManager> cash_tx, card_tx;
  std::unique_ptr<sales::TransactionService> service;
  Json context;

  // The statements of one warm posting and the ids that must stay as they are when replayed.
  std::vector<QByteArray> statement_log;
  QSet<QByteArray> fixed_ids;
};

// A static inside an inline function is one object for the whole program, built on the first call,
// so all callers share the same shop.
inline Shop& shop() {
  static Shop s;
  return s;
}

inline void fill_stock(core::BaseDBAdapter& db, const QString& depot_id, int stock_rows) {
  // Filler rows of other products so the removals look their rows up among a realistic ledger.
  const int batch = 1000;
  // One multi-row INSERT is sent per batch: 2500 rows go as 1000, 1000 and 500, and 0 rows send
  // nothing.
  for (int start = 0; start < stock_rows; start += batch) {
    QStringList values;
    core::Params params;
    for (int i = start; i < std::min(start + batch, stock_rows); ++i) {
      values << QStringLiteral("(%s, %s, %s, 'Product', %s, 1, %s, %s, %s)");
      // Seven values for the seven %s marks, in the same order. Row 1234 becomes "Ürün 234" with
      // 34 / 4.0 = 8.5 grams, price 100 + 334 = 434 and barcode "F-001234". Dividing by 4.0 keeps
      // the quarter grams.
      params << core::new_uuid() << kProfile << depot_id << QStringLiteral("Ürün %1").arg(i % 500)
             << (i % 40) / 4.0 << 100 + i % 900 << QStringLiteral("F-%1").arg(i, 6, 10, QLatin1Char('0'));
    }
    db.execute_non_query(QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, "
                                        "quantity, quantity_gr, purchase_price_base, unique_barcode) VALUES ") +
                             values.join(QStringLiteral(", ")),
                         params);
  }
}

// `stock_rows` filler rows; each product stocked for `postings` sales.
inline void set_up_shop(int stock_rows, int postings) {
  // Call tear_down_shop before setting up again, since this overwrites the members of the one
  // shared Shop.
  Shop& s = shop();
  s.database = testsupport::unique_database_name();
  s.adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), s.database);
  s.adapter->connect();
  core::reset_database_adapter(s.adapter);
  core::BaseDBAdapter& db = *s.adapter;
  // The profile is inserted by hand so that its id is kProfile, which the raw inserts also use.
  // The DataManager is then opened with the same name, "Bench".
  db.execute_non_query(QStringLiteral("INSERT INTO profiles (id, name, is_deleted) VALUES (%s, 'Bench', 0)"), {kProfile});
  s.dm = std::make_unique<core::db::DataManager>(db, QStringLiteral("Bench"));
  core::db::DataManager& dm = *s.dm;
  s.depots = std::make_unique<stock::DepotManager>(dm);
  s.stock = std::make_unique<stock::StockManager>(dm, QStringLiteral("Product"));
  s.ziynet_stock = std::make_unique<stock::StockManager>(dm, QStringLiteral("Ziynet"));
  s.scrap_stock = std::make_unique<stock::StockManager>(dm, QStringLiteral("Scrap"));
  s.products = std::make_unique<stock::ProductDefinitionManager>(dm, QStringLiteral("Product"));
  s.ziynets = std::make_unique<stock::ProductDefinitionManager>(dm, QStringLiteral("Ziynet"));
  s.scraps = std::make_unique<stock::ProductDefinitionManager>(dm, QStringLiteral("Scrap"));
  s.history = std::make_unique<crm::CustomerHistoryManager>(dm);
  s.barcodes = std::make_unique<stock::BarcodeHistoryManager>(dm);
  s.movements = std::make_unique<stock::StockMovementManager>(dm);
  s.sale_manager = std::make_unique<sales::SaleManager>(dm);
  s.tax_apps = std::make_unique<tax::TaxApplicationManager>(dm);
  // These account managers are temporaries that only add the two accounts; the Shop keeps the
  // transaction managers made below from the same ids.
  cash::CashAccountManager(dm).add_item(core::db::CashAccount{.name = QStringLiteral("Ana Kasa"), .id = kCash});
  cash::CardAccountManager(dm).add_item(core::db::CardAccount{.name = QStringLiteral("Kart"), .id = kCard});
  s.cash_tx = std::make_unique<cash::FinancialTransactionManager>(dm, QStringLiteral("cash_transactions_") + kCash);
  s.card_tx = std::make_unique<cash::FinancialTransactionManager>(dm, QStringLiteral("card_transactions_") + kCard);
  // The name must match the one in the tax snapshot and in the context's person_name.
  db.execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, 'Ayşe Yılmaz')"),
                       {core::new_uuid(), kProfile});

  // The depot is looked up by name, not created here. If it were not found, the filler rows would
  // get an empty depot id.
  const QString depot_id = s.depots->get_id_by_name(QStringLiteral("Merkez")).value_or(QString());
  fill_stock(db, depot_id, stock_rows);
  const char* names[] = {"Yüzük", "Kolye", "Küpe"};
  for (const char* name : names) {
    // A posting sells one of each product, so ten times the postings leaves plenty: 200 postings
    // take 200 pieces out of 2000.
    s.stock->add_or_update_stock(QString::fromUtf8(name), 10 * postings, 500, QStringLiteral("Merkez"));
  }

  // Only plain pointers are handed over here. The unique_ptrs in the Shop stay the owners, so none
  // of them may be reset or replaced while the service is in use.
  sales::PosManagers m;
  m.stock_manager = s.stock.get();
  m.product_manager = s.products.get();
  m.ziynet_stock_manager = s.ziynet_stock.get();
  m.ziynet_manager = s.ziynets.get();
  m.scrap_stock_manager = s.scrap_stock.get();
  m.scrap_manager = s.scraps.get();
  m.customer_history_manager = s.history.get();
  m.cash_managers = sales::TransactionManagers{{kCash, s.cash_tx.get()}};
  m.card_managers = sales::TransactionManagers{{kCard, s.card_tx.get()}};
  m.barcode_history_manager = s.barcodes.get();
  m.stock_movement_manager = s.movements.get();
  m.sale_manager = s.sale_manager.get();
  m.tax_application_manager = s.tax_apps.get();
  s.service = std::make_unique<sales::TransactionService>(dm, m, nullptr,
                                                          QVariantMap{{QStringLiteral("name"), QStringLiteral("Kasiyer")}});

  Json lines = Json::array();
  Json items = Json::array();
  const double prices[] = {1000, 2500, 750};
  // Each product goes into two lists with different keys: `lines` for the cart and `items` for the
  // tax engine. The quantity is 1, so the subtotal equals the unit price; a change to one quantity
  // has to be made in both lists and in the subtotal.
  for (int i = 0; i < 3; ++i) {
    lines.push_back(Json{{"type", names[i]}, {"quantity", 1}, {"unit_price", prices[i]}, {"subtotal", prices[i]},
                         {"currency", "TRY"}, {"depot_name", "Merkez"}});
    items.push_back(Json{{"name", names[i]}, {"qty", 1}, {"unit_price", prices[i]}});
  }
  const Json snapshot = tax::TaxEngine(dm).compute_snapshot(
      items, QStringLiteral("TRY"), Json::array({Json{{"id", "kdv"}, {"name", "KDV"}, {"rate", 20}, {"type", "percent"}}}),
      QStringLiteral("Ayşe Yılmaz"));
  // Taken from the snapshot rather than worked out here, so the payments below add up to whatever
  // total the tax engine arrives at.
  const double grand = snapshot["grand_total"].get<double>();
  // One amount fills all four amount fields, which fits because the sale, the payment and the
  // display currency are all TRY.
  auto part = [](const char* method, const QString& account, double amount) {
    return Json{{"method_type", method}, {"account_id", account.toStdString()}, {"account_name", method},
                {"amount", amount},      {"total_val", amount},                 {"amount_base", amount},
                {"base_amount", amount}, {"currency", "TRY"}};
  };
  // Cash pays a fixed 2000 and the card the remainder, so the parts always sum to the total: a
  // total of 5100 would put 3100 on the card. The same lines serve as the cart and as the sold
  // products.
  s.context = Json{{"cart", lines},
                   {"person_name", "Ayşe Yılmaz"},
                   {"stock_type", "Product"},
                   {"is_sale", true},
                   {"payment_breakdown", Json::array({part("cash", kCash, 2000), part("card", kCard, grand - 2000)})},
                   {"products_sold_data", lines},
                   {"display_currency", "TRY"},
                   {"tax_snapshot", snapshot}};
}

// The order matters: the service points to the managers, the managers were built on the
// DataManager, and that on the adapter. Resetting an empty unique_ptr does nothing, so members
// that were never filled do no harm. The context, statement_log and fixed_ids are left as they
// are.
inline void tear_down_shop() {
  Shop& s = shop();
  s.service.reset();
  s.cash_tx.reset();
  s.card_tx.reset();
  s.tax_apps.reset();
  s.sale_manager.reset();
  s.movements.reset();
  s.barcodes.reset();
  s.history.reset();
  s.scraps.reset();
  s.ziynets.reset();
  s.products.reset();
  s.scrap_stock.reset();
  s.ziynet_stock.reset();
  s.stock.reset();
  s.depots.reset();
  s.dm.reset();
  core::_reset_database_adapter_for_tests();
  // The connection is closed before its database is dropped, and both steps are skipped when there
  // is no adapter or no name.
  if (s.adapter) s.adapter->close();
  s.adapter.reset();
  if (!s.database.isEmpty()) testsupport::drop_database(s.database);
}

}  // namespace benchshop
