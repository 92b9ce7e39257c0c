// The themes screen's handlers: applying a theme, the custom themes and the settings tab's theme row.

#include "ui/themes/themes_screen.h"

#include "core/logging.h"
#include "core/records/settings_manager.h"
#include "modules/themes/custom_theme_manager.h"
#include "modules/themes/theme_style.h"
#include "ui/themes/app_theme_manager.h"
#include "ui/themes/themes_widgets.h"
#include "ui/context/app_services.h"

#include <QApplication>
#include <QComboBox>

namespace {

const QString kCustomThemesKey = QStringLiteral("custom_themes_json");

}  // namespace

// The services, widgets and both managers are held by reference, so they must outlive this screen.
ThemesScreen::ThemesScreen(AppServices& app_in, ThemesWidgets& themes_widgets_in,
                           themes::CustomThemeManager& custom_theme_manager_in,
                           ui::themes::AppThemeManager& theme_manager_in, QObject* parent)
    : QObject(parent),
      app(app_in),
      themes_widgets(themes_widgets_in),
      custom_theme_manager(custom_theme_manager_in),
      theme_manager(theme_manager_in) {}

void ThemesScreen::apply_theme() {
  const QString name =
      app.settings_manager->get_setting(QStringLiteral("theme_name"), QString::fromLatin1(themes::DEFAULT_THEME_NAME))
          .toString();
  // Fusion is set first in every case, so a Qt style chosen earlier does not stay beneath a colour
  // theme.
  ui::themes::set_application_style(QStringLiteral("Fusion"));
  if (app.all_themes.contains(name)) {
    // The catalogue is asked before the style names. A name such as "Windows" that is no theme but
    // a known style clears the application sheet and sets that style; a name known to neither
    // leaves Fusion without an application sheet.
    theme_manager.apply_theme();
  } else if (ui::themes::style_keys().contains(name)) {
    qApp->setStyleSheet(QString());
    ui::themes::set_application_style(name);
  } else {
    qApp->setStyleSheet(QString());
  }
  // Sent after each of the three branches, but not when applying the theme throws.
  emit theme_applied();
}

QString ThemesScreen::_generate_stylesheet_from_theme() { return theme_manager.generate_stylesheet_from_theme(); }

// app.all_themes is a separate merged map, so it has to be rebuilt after each change to the custom
// themes; until then lookups see the old catalogue.
void ThemesScreen::_rebuild_all_themes() {
  app.all_themes = themes::merged_catalogue(custom_theme_manager.get_themes());
}

core::OrderedMap<core::ColourMap> ThemesScreen::_decode_custom_themes_setting() {
  return themes::decode_custom_themes(app.settings_manager->get_setting(kCustomThemesKey, QString()));
}

// A failed write is logged and not passed on, so callers carry on with the themes held in memory.
void ThemesScreen::_save_custom_themes_setting() {
  try {
    app.settings_manager->set_setting(kCustomThemesKey, themes::themes_to_variant(custom_theme_manager.get_themes()));
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("Custom theme setting save failed: ") +
                                           QString::fromUtf8(error.what());
  }
}

void ThemesScreen::_load_profile_custom_themes() {
  // The presence of the key decides, not its content: a profile whose stored set is empty still
  // replaces the themes in the file. With A in the profile and A and B in the file, B goes.
  const bool profile_has_themes = app.settings_manager->settings.contains(kCustomThemesKey);
  const themes::ThemeMap decoded = _decode_custom_themes_setting();
  // The profile wins whole: themes only in the file are dropped.
  if (profile_has_themes) {
    custom_theme_manager.custom_themes = decoded;
    custom_theme_manager._save_all_themes();
    return;
  }
  // A profile without the key takes over the themes of the file; with none there, no key is
  // written.
  if (custom_theme_manager.get_themes().size() > 0) _save_custom_themes_setting();
}

void ThemesScreen::_reload_theme_state_from_settings() {
  try {
    // If loading throws, the assignment does not happen, and the return below leaves settings,
    // themes and display as they were.
    app.settings_manager->settings = app.settings_manager->_load_settings();
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("Theme settings reload failed: ") +
                                           QString::fromUtf8(error.what());
    return;
  }
  // The custom themes are replaced before the catalogue is rebuilt from them, and the combo and
  // the style come last, as both read that catalogue.
  custom_theme_manager.custom_themes = _decode_custom_themes_setting();
  custom_theme_manager._save_all_themes();
  _rebuild_all_themes();
  QPointer<QComboBox>& theme_combo = themes_widgets.theme_combo;
  if (theme_combo) {
    // Refilling the combo must not look like a choice by the user. The previous state is
    // remembered and restored, so a block set by a caller survives.
    const bool was_blocked = theme_combo->blockSignals(true);
    try {
      _populate_theme_combo();
    } catch (...) {
      // Restored on the error path too, or the combo would stay silent for good.
      if (theme_combo) theme_combo->blockSignals(was_blocked);
      throw;
    }
    if (theme_combo) theme_combo->blockSignals(was_blocked);
  }
  apply_theme();
}
