// The window's side of the stock bundle screen: it is made with the window, its transfer page's
// requests are answered by the depots' handlers on the window, and the bundle's functions hand on
// to it.

#include "ui/window/main_window.h"

#include "ui/definitions/definition_pages.h"
#include "ui/stock/stock_bundle.h"
#include "ui/stock/stock_bundle_screen.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_stock_bundle_screen() {
  stock_bundle_screen = new StockBundleScreen(*this, stock_widgets, this);
  connect(stock_bundle_screen, &StockBundleScreen::transfer_source_changed, this, [this](const QString& stock_type) {
    definitions::run_action(this, QStringLiteral("_update_transfer_product_combo"), definitions::kReadFailed,
                            [this, stock_type] { stock_bundle::_update_transfer_product_combo(*this, stock_type); });
  });
  connect(stock_bundle_screen, &StockBundleScreen::transfer_requested, this,
          [this](const QString& stock_type) { stock_bundle::_execute_stock_transfer(*this, stock_type); });
}

QWidget* stock_bundle::create_generic_stock_tab(InterfaceBuilder& builder, const QString& stock_type) {
  return builder.main_app.stock_bundle_screen->create_generic_stock_tab(builder, stock_type);
}

QWidget* stock_bundle::create_stock_transfer_subtab(InterfaceBuilder& builder, const QString& stock_type) {
  return builder.main_app.stock_bundle_screen->create_stock_transfer_subtab(stock_type);
}

QWidget* stock_bundle::create_stock_report_subtab(InterfaceBuilder& builder, const QString& stock_type) {
  return builder.main_app.stock_bundle_screen->create_stock_report_subtab(stock_type);
}

void stock_bundle::_generate_stock_report_text(ZivazezEdovaRaz& window, const QString& stock_type) {
  window.stock_bundle_screen->_generate_stock_report_text(stock_type);
}
