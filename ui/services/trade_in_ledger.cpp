#include "ui/services/trade_in_ledger.h"

#include "ui/window/main_window.h"

services::TradeInLedger trade_in_ledger(const ZivazezEdovaRaz& window) {
  return {.stock_manager = *window.stock_manager,
          .barcode_history_manager = *window.barcode_history_manager,
          .product_manager = *window.product_manager,
          .currency_manager = window.currency_manager};
}
