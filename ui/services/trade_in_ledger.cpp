#include "ui/services/trade_in_ledger.h"

#include "ui/context/app_services.h"

services::TradeInLedger trade_in_ledger(const AppServices& context) {
  return {.stock_manager = *context.stock_manager,
          .barcode_history_manager = *context.barcode_history_manager,
          .product_manager = *context.product_manager,
          .currency_manager = context.currency_manager};
}
