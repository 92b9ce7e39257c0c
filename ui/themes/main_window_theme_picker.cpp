// The theme row of the settings tab: choosing, creating, editing and deleting themes.

#include "core/records/settings_manager.h"
#include "modules/prompts.h"
#include "modules/themes/custom_theme_manager.h"
#include "modules/themes/theme_style.h"
#include "ui/definitions/definition_pages.h"
#include "ui/window/main_window.h"
#include "ui/themes/create_theme_dialog.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>

namespace {

// Marks the "create new" entry through its item data, so recognising it does not depend on the
// translated text.
const QString kCreateNew = QStringLiteral("CREATE_NEW");
const QString kThemeWriteFailed = QStringLiteral("Tema ayarı kaydedilemedi.");

QString default_theme() { return QString::fromLatin1(themes::DEFAULT_THEME_NAME); }

}  // namespace

// Refills the combo from a freshly rebuilt catalogue and selects the stored theme. Clearing,
// adding and selecting can emit index signals; a caller that does not want them has to block them,
// as _reload_theme_state_from_settings does.
void ZivazezEdovaRaz::_populate_theme_combo() {
  if (!theme_combo) return;
  theme_combo->clear();
  _rebuild_all_themes();
  QStringList names = all_themes.keys();
  // Code point order, not the locale's: capitals first, Ç and Ş after every plain letter.
  std::sort(names.begin(), names.end());
  theme_combo->addItems(names);
  // With five names at 0 to 4, the separator lands at 5 and the "create new" entry at 6.
  theme_combo->insertSeparator(static_cast<int>(names.size()));
  theme_combo->addItem(QStringLiteral("--- ") + lang[QStringLiteral("create_new_theme")] + QStringLiteral(" ---"),
                       kCreateNew);
  QString current = settings_manager->get_setting(QStringLiteral("theme_name"), default_theme()).toString();
  // A stored name outside the catalogue, such as that of a deleted theme, is replaced in the
  // settings as well, so that combo and setting agree.
  if (!all_themes.contains(current)) {
    current = default_theme();
    settings_manager->set_setting(QStringLiteral("theme_name"), current);
  }
  theme_combo->setCurrentText(current);
}

void ZivazezEdovaRaz::_on_theme_selected(int index) {
  definitions::run_action(this, QStringLiteral("_on_theme_selected"), kThemeWriteFailed, [this, index] {
    if (!theme_combo) return;
    // The test comes before any use of the text, because this entry is an action and not a theme.
    if (theme_combo->itemData(index).toString() == kCreateNew) {
      _show_create_theme_dialog();
      // Puts the selection back on the stored theme; after a cancelled dialog the combo would
      // otherwise stay on the "create new" entry. The pointer is tested again because the dialog
      // ran its own event loop.
      if (theme_combo)
        theme_combo->setCurrentText(
            settings_manager->get_setting(QStringLiteral("theme_name"), default_theme()).toString());
      return;
    }
    const QString picked = theme_combo->currentText().trimmed();
    // Drops entries that name no theme, such as the separator with its empty text.
    if (picked.isEmpty() || !all_themes.contains(picked)) return;
    QString active = settings_manager->get_setting(QStringLiteral("theme_name"), default_theme()).toString();
    if (active.isEmpty()) active = default_theme();
    // Choosing the active theme again writes and repaints nothing. This also ends the chain when
    // code selects a theme that is already stored.
    if (picked != active) {
      settings_manager->set_setting(QStringLiteral("theme_name"), picked);
      apply_theme();
    }
    _update_theme_buttons_state();
  });
}

void ZivazezEdovaRaz::_show_create_theme_dialog() {
  definitions::run_action(this, QStringLiteral("_show_create_theme_dialog"), kThemeWriteFailed, [this] {
    ui::themes::CreateThemeDialog dialog(lang, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<ui::themes::ThemeResult> result = dialog.get_theme_data();
    if (!result) return;
    // The order matters: the store first, because _populate_theme_combo builds its list from it,
    // then the selection, which needs the new entry to exist. The setting is written before
    // apply_theme, which reads the name from there.
    custom_theme_manager->save_theme(result->name, result->theme);
    _save_custom_themes_setting();
    _populate_theme_combo();
    if (theme_combo) theme_combo->setCurrentText(result->name);
    settings_manager->set_setting(QStringLiteral("theme_name"), result->name);
    apply_theme();
    prompts::information(this, lang[QStringLiteral("success")],
                         core::fill_placeholders(lang[QStringLiteral("theme_saved")],
                                                 {{QStringLiteral("name"), result->name}}));
  });
}

void ZivazezEdovaRaz::_edit_selected_theme() {
  definitions::run_action(this, QStringLiteral("_edit_selected_theme"), kThemeWriteFailed, [this] {
    if (!theme_combo) return;
    const QString edited = theme_combo->currentText();
    // Only custom themes are found here, so a built-in one cannot be edited. The pointer is used
    // just to fill the dialog, before the store is changed below.
    const core::ColourMap* stored = custom_theme_manager->get_themes().find(edited);
    if (!stored) return;
    ui::themes::CreateThemeDialog dialog(lang, this, edited, *stored);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<ui::themes::ThemeResult> result = dialog.get_theme_data();
    if (!result) return;
    // A rename is a delete and a save: from "Ocean" to "Sea", keeping this step out would leave
    // both in the store. With an unchanged name the save alone is enough.
    if (result->name != edited) custom_theme_manager->delete_theme(edited);
    custom_theme_manager->save_theme(result->name, result->theme);
    _rebuild_all_themes();
    _save_custom_themes_setting();
    _populate_theme_combo();
    if (theme_combo) theme_combo->setCurrentText(result->name);
    settings_manager->set_setting(QStringLiteral("theme_name"), result->name);
    apply_theme();
  });
}

void ZivazezEdovaRaz::_delete_selected_theme() {
  definitions::run_action(this, QStringLiteral("_delete_selected_theme"), kThemeWriteFailed, [this] {
    // Permission comes first, then the check that the theme is a custom one, then the question to
    // the user; nothing is changed until all three have passed.
    if (!_ensure_delete_permission()) return;
    if (!theme_combo) return;
    const QString name = theme_combo->currentText();
    if (!custom_theme_manager->get_themes().contains(name)) return;
    if (!_show_confirm_dialog(lang[QStringLiteral("delete_theme")],
                              core::fill_placeholders(lang[QStringLiteral("confirm_delete_theme")],
                                                      {{QStringLiteral("name"), name}})))
      return;
    custom_theme_manager->delete_theme(name);
    _rebuild_all_themes();
    _save_custom_themes_setting();
    _populate_theme_combo();
    // The profile goes back to the default theme, and the setting has to be written before
    // apply_theme reads it.
    settings_manager->set_setting(QStringLiteral("theme_name"), default_theme());
    apply_theme();
  });
}

// Edit and delete are enabled just for custom themes, the same condition their handlers check
// again. Without a combo both are disabled, and a button that does not exist is skipped.
void ZivazezEdovaRaz::_update_theme_buttons_state() {
  const bool custom = theme_combo && custom_theme_manager->get_themes().contains(theme_combo->currentText());
  if (edit_theme_btn) edit_theme_btn->setEnabled(custom);
  if (delete_theme_btn) delete_theme_btn->setEnabled(custom);
}
