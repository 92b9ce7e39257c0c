// The window's side of the data transfer screen: it is made with the window, it reads the other
// profiles' names through the window, and the window's transfer members hand on to it, so every
// caller of the window finds them where they were.

#include "ui/window/main_window.h"

#include "ui/profiles/transfer_screen.h"

void ZivazezEdovaRaz::_create_transfer_screen() {
  transfer_screen = new TransferScreen(*this, *this, *this, stock_widgets, this);
  transfer_screen->other_profile_names = [this] { return _get_other_profile_names(); };
}

void ZivazezEdovaRaz::_populate_transfer_tab_combos() { transfer_screen->_populate_transfer_tab_combos(); }

void ZivazezEdovaRaz::_on_transfer_target_profile_changed() { transfer_screen->_on_transfer_target_profile_changed(); }

void ZivazezEdovaRaz::_execute_data_transfer() { transfer_screen->_execute_data_transfer(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_transfer_stock_to_profile(const QString& stock_type) {
  transfer_screen->_transfer_stock_to_profile(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_copy_definitions_to_profile(const QString& stock_type) {
  transfer_screen->_copy_definitions_to_profile(stock_type);
}
