// The window's side of the stock status screen: it is made with the window, gold goes to the
// window's gold batch dialog, its lists follow the depots screen's stock refresh, and the
// window's stock status members and the page's builder hand on to it, so every caller of the
// window finds them where they were.

#include "ui/window/main_window.h"

#include "ui/depots/depots_screen.h"
#include "ui/stock_status/stock_status_screen.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_stock_status_screen() {
  stock_status_screen = new StockStatusScreen(*this, *this, stock_widgets, this);
  connect(stock_status_screen, &StockStatusScreen::gold_batch_requested, this,
          &ZivazezEdovaRaz::_open_gold_batch_dialog);
  // The stock page's one refresh by table is the depots screen's; the lists come after its depot choices.
  connect(depots_screen, &DepotsScreen::stock_refreshed, stock_status_screen,
          &StockStatusScreen::_refresh_stock_status_lists);
}

QWidget* InterfaceBuilder::create_stock_status_subtab(const QString& stock_type) {
  return main_app.stock_status_screen->build_page(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_update_generic_stock_list(const QString& stock_type, int page) {
  stock_status_screen->_update_generic_stock_list(stock_type, page);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_update_sold_barcodes_table() { stock_status_screen->_update_sold_barcodes_table(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_update_stock_movement_table(const QString& stock_type) {
  stock_status_screen->_update_stock_movement_table(stock_type);
}

void ZivazezEdovaRaz::_refresh_stock_status_lists() { stock_status_screen->_refresh_stock_status_lists(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_update_stock_item_price(const QString& stock_type) {
  stock_status_screen->_update_stock_item_price(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_delete_stock_item(const QString& stock_type) {
  stock_status_screen->_delete_stock_item(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_manual_stock_action(const QString& stock_type, const QString& mode) {
  stock_status_screen->_manual_stock_action(stock_type, mode);
}

void ZivazezEdovaRaz::_update_stock_button_states(const QString& stock_type) {
  stock_status_screen->_update_stock_button_states(stock_type);
}
