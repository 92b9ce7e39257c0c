// The window's side of the themes screen: it is made with the window's theme store and manager, a
// theme it applies restyles the dashboard, and the window's theme members hand on to it.

#include "ui/window/main_window.h"

#include "ui/themes/themes_screen.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_themes_screen() {
  themes_screen = new ThemesScreen(*this, *this, *custom_theme_manager, *theme_manager, this);
  connect(themes_screen, &ThemesScreen::theme_applied, this, [this] {
    if (dashboard_tab_widget && ui_builder) ui_builder->refresh_dashboard_theme(dashboard_tab_widget);
  });
}

void ZivazezEdovaRaz::apply_theme() { themes_screen->apply_theme(); }

// Kept: a documented entry point, no caller yet.
QString ZivazezEdovaRaz::_generate_stylesheet_from_theme() { return themes_screen->_generate_stylesheet_from_theme(); }

// Kept: a documented entry point, no caller yet.
core::OrderedMap<core::ColourMap> ZivazezEdovaRaz::_decode_custom_themes_setting() {
  return themes_screen->_decode_custom_themes_setting();
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_save_custom_themes_setting() { themes_screen->_save_custom_themes_setting(); }

void ZivazezEdovaRaz::_load_profile_custom_themes() { themes_screen->_load_profile_custom_themes(); }

void ZivazezEdovaRaz::_reload_theme_state_from_settings() { themes_screen->_reload_theme_state_from_settings(); }

void ZivazezEdovaRaz::_rebuild_all_themes() { themes_screen->_rebuild_all_themes(); }

void ZivazezEdovaRaz::_populate_theme_combo() { themes_screen->_populate_theme_combo(); }

void ZivazezEdovaRaz::_on_theme_selected(int index) { themes_screen->_on_theme_selected(index); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_show_create_theme_dialog() { themes_screen->_show_create_theme_dialog(); }

void ZivazezEdovaRaz::_edit_selected_theme() { themes_screen->_edit_selected_theme(); }

void ZivazezEdovaRaz::_delete_selected_theme() { themes_screen->_delete_selected_theme(); }

void ZivazezEdovaRaz::_update_theme_buttons_state() { themes_screen->_update_theme_buttons_state(); }
