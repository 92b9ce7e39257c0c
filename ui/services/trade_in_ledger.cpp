#include "ui/services/trade_in_ledger.h"

#include "ui/context/app_services.h"

services::TradeInLedger trade_in_ledger(const AppServices& context) {
  return {.stock_manager = *context.stock_manager,
          .barcode_history_manager = *context.barcode_history_manager,
          .product_manager = *context.product_manager,
          .stock_movement_manager = *context.stock_movement_manager,
          .currency_manager = context.currency_manager,
          .user_name = context.current_user.value(QStringLiteral("name")).toString()};
}
