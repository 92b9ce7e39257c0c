/*
 * Builds a complete set of managers over one data manager and wires their addresses into a
 * transaction service. The managers are plain members, so the service works on objects that live
 * exactly as long as the till. Tests post through `service` and can look at the same managers
 * directly.
 */
#pragma once

// One till's own counter managers over a shop's data, as another cashier's program holds them:
// postings of several tills at once share only the database.

#include <memory>

#include "core/records/data_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/sales/sale_manager.h"
#include "modules/sales/transaction_service.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/tax/tax_managers.h"

namespace testsupport {

// Not copyable, and so not movable either: the addresses handed to the service are those of this
// object's own members.
struct PosTill {
  // `cash_id`: the cash account the till's cash parts go to.
  PosTill(core::db::DataManager& dm, const QString& cash_id)
      : stock(dm, QStringLiteral("Product")),
        ziynet(dm, QStringLiteral("Ziynet")),
        scrap(dm, QStringLiteral("Scrap")),
        products(dm, QStringLiteral("Product")),
        ziynets(dm, QStringLiteral("Ziynet")),
        scraps(dm, QStringLiteral("Scrap")),
        history(dm),
        barcodes(dm),
        movements(dm),
        sales_rows(dm),
        taxes(dm),
        cash(dm, QStringLiteral("cash_transactions_") + cash_id) {
    sales::PosManagers m;
    m.stock_manager = &stock;
    m.product_manager = &products;
    m.ziynet_stock_manager = &ziynet;
    m.ziynet_manager = &ziynets;
    m.scrap_stock_manager = &scrap;
    m.scrap_manager = &scraps;
    m.customer_history_manager = &history;
    // The one cash account is keyed by the same id that ends its manager's name: "1" gives the key
    // "1" and "cash_transactions_1". A cash part for another id finds no entry here.
    m.cash_managers = sales::TransactionManagers{{cash_id, &cash}};
    // Left empty: this till has no card accounts.
    m.card_managers = sales::TransactionManagers{};
    m.barcode_history_manager = &barcodes;
    m.stock_movement_manager = &movements;
    m.sale_manager = &sales_rows;
    m.tax_application_manager = &taxes;
    service = std::make_unique<sales::TransactionService>(dm, m, nullptr);
  }
  PosTill(const PosTill&) = delete;
  PosTill& operator=(const PosTill&) = delete;

  // Members are built in the order of declaration and destroyed in reverse, so keep the
  // initialiser list in this order.
  stock::StockManager stock, ziynet, scrap;
  stock::ProductDefinitionManager products, ziynets, scraps;
  crm::CustomerHistoryManager history;
  stock::BarcodeHistoryManager barcodes;
  stock::StockMovementManager movements;
  sales::SaleManager sales_rows;
  tax::TaxApplicationManager taxes;
  cash::FinancialTransactionManager cash;
  // Declared last so that it is destroyed first, while the managers it was given pointers to still
  // exist.
  std::unique_ptr<sales::TransactionService> service;
};

}  // namespace testsupport
