// The theme row of the settings tab: choosing, creating, editing and deleting themes.

#include "ui/themes/themes_screen.h"

#include "core/records/settings_manager.h"
#include "modules/prompts.h"
#include "modules/themes/custom_theme_manager.h"
#include "modules/themes/theme_style.h"
#include "ui/widgets/user_action.h"
#include "ui/themes/create_theme_dialog.h"
#include "ui/themes/themes_widgets.h"
#include "ui/context/app_services.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>

namespace {

// Marks the combo's last row through its item data. The theme names are added without data, so a
// theme that happened to be called CREATE_NEW would still be treated as an ordinary theme.
const QString kCreateNew = QStringLiteral("CREATE_NEW");
const QString kThemeWriteFailed = QStringLiteral("Tema ayarı kaydedilemedi.");

QString default_theme() { return QString::fromLatin1(themes::DEFAULT_THEME_NAME); }

}  // namespace

// Rebuilds the row from the current theme store and then selects the theme named in the settings.
// Callers that have just saved or deleted a theme rely on the _rebuild_all_themes call here to
// make the list match. A combo that is not built or already destroyed ends the method before
// anything is read or written.
void ThemesScreen::_populate_theme_combo() {
  QPointer<QComboBox>& theme_combo = themes_widgets.theme_combo;
  if (!theme_combo) return;
  theme_combo->clear();
  _rebuild_all_themes();
  QStringList names = app.all_themes.keys();
  // Code point order, not the locale's: capitals first, Ç and Ş after every plain letter.
  std::sort(names.begin(), names.end());
  theme_combo->addItems(names);
  // The separator takes a row of its own. With three themes the names are rows 0 to 2, the
  // separator is row 3 and the create entry row 4.
  theme_combo->insertSeparator(static_cast<int>(names.size()));
  theme_combo->addItem(QStringLiteral("--- ") + app.lang[QStringLiteral("create_new_theme")] + QStringLiteral(" ---"),
                       kCreateNew);
  QString current = app.settings_manager->get_setting(QStringLiteral("theme_name"), default_theme()).toString();
  // The stored name may belong to a theme that no longer exists. The fallback is written back as
  // well, so the setting and the combo agree.
  if (!app.all_themes.contains(current)) {
    current = default_theme();
    app.settings_manager->set_setting(QStringLiteral("theme_name"), current);
  }
  theme_combo->setCurrentText(current);
}

void ThemesScreen::_on_theme_selected(int index) {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_on_theme_selected"), kThemeWriteFailed, [this, index] {
    if (!themes_widgets.theme_combo) return;
    if (themes_widgets.theme_combo->itemData(index).toString() == kCreateNew) {
      _show_create_theme_dialog();
      // The dialog ran its own event loop, so the guarded pointer is checked again. The selection
      // must leave the create row: after a cancel the setting still holds the old theme, after a
      // creation it already holds the new one.
      if (themes_widgets.theme_combo)
        themes_widgets.theme_combo->setCurrentText(
            app.settings_manager->get_setting(QStringLiteral("theme_name"), default_theme()).toString());
      return;
    }
    const QString picked = themes_widgets.theme_combo->currentText().trimmed();
    if (picked.isEmpty() || !app.all_themes.contains(picked)) return;
    QString active = app.settings_manager->get_setting(QStringLiteral("theme_name"), default_theme()).toString();
    if (active.isEmpty()) active = default_theme();
    // Picking the theme that is already active writes nothing and restyles nothing. The buttons
    // are still refreshed below.
    if (picked != active) {
      app.settings_manager->set_setting(QStringLiteral("theme_name"), picked);
      apply_theme();
    }
    _update_theme_buttons_state();
  });
}

void ThemesScreen::_show_create_theme_dialog() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_show_create_theme_dialog"), kThemeWriteFailed, [this] {
    ui::themes::CreateThemeDialog dialog(app.lang, app.dialog_parent());
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<ui::themes::ThemeResult> result = dialog.get_theme_data();
    if (!result) return;
    // The store comes first, because the profile's mirror and the rebuilt combo are both made from
    // it. Only after the rebuild does the list contain the new name for setCurrentText to find.
    custom_theme_manager.save_theme(result->name, result->theme);
    _save_custom_themes_setting();
    _populate_theme_combo();
    if (themes_widgets.theme_combo) themes_widgets.theme_combo->setCurrentText(result->name);
    app.settings_manager->set_setting(QStringLiteral("theme_name"), result->name);
    apply_theme();
    prompts::information(app.dialog_parent(), app.lang[QStringLiteral("success")],
                         core::fill_placeholders(app.lang[QStringLiteral("theme_saved")],
                                                 {{QStringLiteral("name"), result->name}}));
  });
}

void ThemesScreen::_edit_selected_theme() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_edit_selected_theme"), kThemeWriteFailed, [this] {
    if (!themes_widgets.theme_combo) return;
    const QString edited = themes_widgets.theme_combo->currentText();
    const core::ColourMap* stored = custom_theme_manager.get_themes().find(edited);
    // Built-in themes are not in the custom store, so the lookup gives null and no editor opens.
    if (!stored) return;
    ui::themes::CreateThemeDialog dialog(app.lang, app.dialog_parent(), edited, *stored);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<ui::themes::ThemeResult> result = dialog.get_theme_data();
    if (!result) return;
    // A rename is a delete plus a save. Turning "Blue" into "Navy" without this step would leave
    // both in the store; with the name unchanged nothing is deleted.
    if (result->name != edited) custom_theme_manager.delete_theme(edited);
    custom_theme_manager.save_theme(result->name, result->theme);
    _rebuild_all_themes();
    _save_custom_themes_setting();
    _populate_theme_combo();
    if (themes_widgets.theme_combo) themes_widgets.theme_combo->setCurrentText(result->name);
    app.settings_manager->set_setting(QStringLiteral("theme_name"), result->name);
    apply_theme();
  });
}

void ThemesScreen::_delete_selected_theme() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_delete_selected_theme"), kThemeWriteFailed, [this] {
    if (!app._ensure_delete_permission()) return;
    if (!themes_widgets.theme_combo) return;
    const QString name = themes_widgets.theme_combo->currentText();
    if (!custom_theme_manager.get_themes().contains(name)) return;
    if (!app._show_confirm_dialog(app.lang[QStringLiteral("delete_theme")],
                                  core::fill_placeholders(app.lang[QStringLiteral("confirm_delete_theme")],
                                                          {{QStringLiteral("name"), name}})))
      return;
    custom_theme_manager.delete_theme(name);
    _rebuild_all_themes();
    _save_custom_themes_setting();
    _populate_theme_combo();
    // Deleting leads back to the default theme, whichever theme was active before. The setting is
    // written before apply_theme, which takes no argument and works from the profile.
    app.settings_manager->set_setting(QStringLiteral("theme_name"), default_theme());
    apply_theme();
  });
}

void ThemesScreen::_update_theme_buttons_state() {
  const QPointer<QComboBox>& theme_combo = themes_widgets.theme_combo;
  // False for a built-in theme, for the create row and for a missing combo, so both buttons are
  // enabled only for a theme found in the custom store.
  const bool custom = theme_combo && custom_theme_manager.get_themes().contains(theme_combo->currentText());
  if (themes_widgets.edit_theme_btn) themes_widgets.edit_theme_btn->setEnabled(custom);
  if (themes_widgets.delete_theme_btn) themes_widgets.delete_theme_btn->setEnabled(custom);
}
