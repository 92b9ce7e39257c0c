// The window's side of the stock bundle screen: it is made with the window, and its transfer page's
// requests are answered by the depots screen.

#include "ui/window/main_window.h"

#include "ui/widgets/user_action.h"
#include "ui/depots/depots_screen.h"
#include "ui/stock/stock_bundle_screen.h"

void ZivazezEdovaRaz::_create_stock_bundle_screen() {
  stock_bundle_screen = new StockBundleScreen(*this, stock_widgets, this);
  connect(stock_bundle_screen, &StockBundleScreen::transfer_source_changed, this, [this](const QString& stock_type) {
    definitions::run_action(this, QStringLiteral("_update_transfer_product_combo"), definitions::kReadFailed,
                            [this, stock_type] { depots_screen->_update_transfer_product_combo(stock_type); });
  });
  connect(stock_bundle_screen, &StockBundleScreen::transfer_requested, this,
          [this](const QString& stock_type) { depots_screen->_execute_stock_transfer(stock_type); });
}
