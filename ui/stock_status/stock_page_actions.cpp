// The actions of the stock list's buttons. Repricing, deletion and manual entry and exit come with
// the stock page actions; until then the buttons do nothing.

#include "ui/window/main_window.h"

void ZivazezEdovaRaz::_update_stock_item_price(const QString& stock_type) { (void)stock_type; }

void ZivazezEdovaRaz::_delete_stock_item(const QString& stock_type) { (void)stock_type; }

void ZivazezEdovaRaz::_manual_stock_action(const QString& stock_type, const QString& mode) {
  (void)stock_type;
  (void)mode;
}
