// The window's side of the repair screen: it is made with the window, the repair tab's builder
// hands the page to it, and the window's repair members hand on to it, so every caller of the
// window finds them where they were.

#include "ui/window/main_window.h"

#include "ui/customers/crm_manager.h"
#include "ui/repairs/repairs_screen.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_repairs_screen() {
  repairs_screen = new RepairsScreen(*this, *this, *this, this);
  connect(repairs_screen, &RepairsScreen::person_added, this, [this] {
    if (crm_manager) crm_manager->update_person_comboboxes();
  });
}

QWidget* InterfaceBuilder::create_repair_tab() { return main_app.repairs_screen->build_page(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_add_repair_record() { repairs_screen->_add_repair_record(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_clear_repair_form() { repairs_screen->_clear_repair_form(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_repair_record_selected() { repairs_screen->_repair_record_selected(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_update_repair_status() { repairs_screen->_update_repair_status(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_delete_repair_record() { repairs_screen->_delete_repair_record(); }

void ZivazezEdovaRaz::update_repair_list_display() { repairs_screen->update_repair_list_display(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_deliver_and_collect_repair() { repairs_screen->_deliver_and_collect_repair(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_update_repair_button_states() { repairs_screen->_update_repair_button_states(); }
