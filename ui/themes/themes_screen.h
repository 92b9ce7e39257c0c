#pragma once

// Themes: applying the profile's theme, the profile's mirror of the custom themes and the theme
// row of the settings tab. The object is a child of the window; the window's theme members hand
// on to it.

#include "core/config.h"

#include <QObject>
#include <QString>

class AppServices;
struct ThemesWidgets;

namespace themes {
class CustomThemeManager;
}
namespace ui::themes {
class AppThemeManager;
}

class ThemesScreen : public QObject {
  Q_OBJECT

 public:
  ThemesScreen(AppServices& app, ThemesWidgets& themes_widgets, ::themes::CustomThemeManager& custom_theme_manager,
               ui::themes::AppThemeManager& theme_manager, QObject* parent);

  AppServices& app;
  ThemesWidgets& themes_widgets;
  // The window's custom theme store and theme manager.
  ::themes::CustomThemeManager& custom_theme_manager;
  ui::themes::AppThemeManager& theme_manager;

  // ---- applying and the profile's mirror (themes_screen.cpp) ----
  void apply_theme();
  QString _generate_stylesheet_from_theme();
  core::OrderedMap<core::ColourMap> _decode_custom_themes_setting();
  void _save_custom_themes_setting();
  void _load_profile_custom_themes();
  void _reload_theme_state_from_settings();
  // all_themes from the built-ins overlaid by the custom theme store.
  void _rebuild_all_themes();
  // ---- the settings tab's theme row (themes_screen_picker.cpp) ----
  void _populate_theme_combo();
  void _on_theme_selected(int index);
  void _show_create_theme_dialog();
  void _edit_selected_theme();
  void _delete_selected_theme();
  void _update_theme_buttons_state();

 signals:
  // A theme is on the window and the application; the dashboard restyles after it.
  void theme_applied();
};
