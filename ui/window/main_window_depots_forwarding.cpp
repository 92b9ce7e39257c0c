// The window's side of the depots screen: it is made with the window, and the window's depot
// members, the depots page's builder and the stock bundles' transfer actions hand on to it, so
// every caller of the window finds them where they were.

#include "ui/window/main_window.h"

#include "ui/depots/depots_screen.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_depots_screen() {
  depots_screen = new DepotsScreen(*this, *this, *this, *this, stock_widgets, this);
  connect(depots_screen, &DepotsScreen::depots_maintained, this, [this] {
    if (!transfer_target_profile_combo) return;
    _safe_ui_call(QStringLiteral("_populate_transfer_tab_combos"), &ZivazezEdovaRaz::_populate_transfer_tab_combos,
                  this);
  });
}

QWidget* InterfaceBuilder::create_depots_tab() { return main_app.depots_screen->build_page(); }

void ZivazezEdovaRaz::update_depot_displays() { depots_screen->update_depot_displays(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_update_depot_manage_buttons() { depots_screen->_update_depot_manage_buttons(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_add_depot() { depots_screen->_add_depot(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_edit_depot() { depots_screen->_edit_depot(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_delete_depot() { depots_screen->_delete_depot(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::update_depot_content_display() { depots_screen->update_depot_content_display(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_update_depot_transfer_products_list() { depots_screen->_update_depot_transfer_products_list(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_execute_general_depot_transfer() { depots_screen->_execute_general_depot_transfer(); }
