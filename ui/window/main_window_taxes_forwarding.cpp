// The window's side of the taxes screen: it is made with the window, and the window's taxes
// members hand on to it, so every caller of the window finds them where they were.

#include "ui/window/main_window.h"

#include "ui/taxes/taxes_screen.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_taxes_screen() { taxes_screen = new TaxesScreen(*this, *this, this); }

QWidget* InterfaceBuilder::create_taxes_tab() { return main_app.taxes_screen->build_page(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_refresh_taxes_ui() { taxes_screen->_refresh_taxes_ui(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_add_tax_definition() { taxes_screen->_add_tax_definition(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_edit_tax_definition() { taxes_screen->_edit_tax_definition(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_delete_tax_definition() { taxes_screen->_delete_tax_definition(); }
