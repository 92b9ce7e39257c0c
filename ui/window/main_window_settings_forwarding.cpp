// The window's side of the settings screen: it is made with the window, the page's requests are
// answered by the window's theme, profile switching, log-out and data transfer members, and the
// builder's settings members hand on to it, so every caller finds them where it did.

#include "ui/window/main_window.h"

#include "ui/settings/settings_pages.h"
#include "ui/profiles/transfer_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/themes/themes_screen.h"
#include "ui/window/ui_builder.h"

#include <QTabWidget>

// Makes the settings screen and routes its signals to the window, the themes screen and the
// transfer screen, which do the real work. The admin manager, admin screen and devices screen are
// dereferenced for the constructor, and the themes and transfer screens are signal receivers, so
// this must run after all five exist. The interface builder's members look the screen up through
// main_app when called, so they work only once this has run.
void ZivazezEdovaRaz::_create_settings_screen() {
  settings_screen =
      new SettingsScreen(*this, *this, *this, *this, *this, *admin_manager, *admin_screen, *devices_screen, this);
  connect(settings_screen, &SettingsScreen::sub_tab_changed, this, &ZivazezEdovaRaz::_on_settings_tabs_changed);
  connect(settings_screen, &SettingsScreen::theme_row_made, themes_screen, &ThemesScreen::_populate_theme_combo);
  connect(settings_screen, &SettingsScreen::theme_text_changed, themes_screen,
          &ThemesScreen::_update_theme_buttons_state);
  connect(settings_screen, &SettingsScreen::theme_chosen, themes_screen, &ThemesScreen::_on_theme_selected);
  connect(settings_screen, &SettingsScreen::theme_edit_clicked, themes_screen, &ThemesScreen::_edit_selected_theme);
  connect(settings_screen, &SettingsScreen::theme_delete_clicked, themes_screen, &ThemesScreen::_delete_selected_theme);
  connect(settings_screen, &SettingsScreen::profile_switch_list_made, this,
          &ZivazezEdovaRaz::_populate_profile_switch_list);
  connect(settings_screen, &SettingsScreen::profile_switch_clicked, this,
          &ZivazezEdovaRaz::_on_profile_switch_item_clicked);
  connect(settings_screen, &SettingsScreen::logout_clicked, this, &ZivazezEdovaRaz::_logout_current_user);
  connect(settings_screen, &SettingsScreen::transfer_started, transfer_screen, &TransferScreen::_execute_data_transfer);
  connect(settings_screen, &SettingsScreen::transfer_target_changed, transfer_screen,
          &TransferScreen::_on_transfer_target_profile_changed);
  connect(settings_screen, &SettingsScreen::counter_pages_outdated, this,
          &ZivazezEdovaRaz::rebuild_shopping_category_tab);
  // The lambda supplies the fixed argument false. Naming the window as context ends the connection
  // when the window is destroyed.
  connect(settings_screen, &SettingsScreen::displays_outdated, this, [this] { update_all_displays(false); });
}

// The settings category has no wrapper: _create_ui puts the page from create_settings_tab straight
// into the main tabs.
QWidget* InterfaceBuilder::build_settings_category() { return create_settings_tab(); }

QWidget* InterfaceBuilder::create_settings_tab() { return main_app.settings_screen->build_page(*this); }

QWidget* InterfaceBuilder::create_data_transfer_tab() { return main_app.settings_screen->build_data_transfer_page(); }

// The closure keeps its own copy of the path, since the caller's string may be gone when it is
// called. The builder is held by plain pointer, so the closure must not be called after the
// builder is destroyed.
std::function<void()> InterfaceBuilder::_make_download(const QString& fp) {
  return [this, fp] { _download(fp); };
}

std::function<void()> InterfaceBuilder::_make_restore(const QString& fp) {
  return [this, fp] { _restore(fp); };
}

void InterfaceBuilder::_download(const QString& fp) { main_app.settings_screen->_download(fp); }

void InterfaceBuilder::_restore(const QString& fp) { main_app.settings_screen->_restore(fp); }

QWidget* InterfaceBuilder::_make_quota_widget(const QString& label_text, int used, int limit) {
  return main_app.settings_screen->_make_quota_widget(label_text, used, limit);
}

void InterfaceBuilder::_on_has_calc_toggled(bool checked) { main_app.settings_screen->_on_has_calc_toggled(checked); }
