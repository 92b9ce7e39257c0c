// The window's side of the definitions screen: it is made with the window, and the window's
// definition members and the pages' builders hand on to it, so every caller of the window finds them where they were.

#include "ui/window/main_window.h"

#include "ui/definitions/definitions_screen.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_definitions_screen() {
  definitions_screen = new DefinitionsScreen(*this, *this, *this, stock_widgets, this);
}

QWidget* InterfaceBuilder::create_product_definitions_subtab(const QString& stock_type) {
  return main_app.definitions_screen->build_definitions_page(stock_type);
}

QWidget* InterfaceBuilder::create_category_manage_tab() { return main_app.definitions_screen->build_categories_page(); }

void ZivazezEdovaRaz::_update_generic_product_definition_list(const QString& stock_type) {
  definitions_screen->_update_generic_product_definition_list(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_product_definition_selected(const QString& stock_type) {
  definitions_screen->_product_definition_selected(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_clear_product_form(const QString& stock_type) {
  definitions_screen->_clear_product_form(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_add_product_definition(const QString& stock_type) {
  definitions_screen->_add_product_definition(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_update_product_definition(const QString& stock_type) {
  definitions_screen->_update_product_definition(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_delete_product_definition(const QString& stock_type) {
  definitions_screen->_delete_product_definition(stock_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_add_category() { definitions_screen->_add_category(); }

void ZivazezEdovaRaz::_refresh_category_list() { definitions_screen->_refresh_category_list(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_delete_category() { definitions_screen->_delete_category(); }

void ZivazezEdovaRaz::_update_product_def_button_states(const QString& stock_type) {
  definitions_screen->_update_product_def_button_states(stock_type);
}
