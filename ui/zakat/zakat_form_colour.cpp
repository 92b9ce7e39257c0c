/*
 * Reads the theme name afresh on every call, with "Green Harmony" when none is stored; widgets
 * already styled keep their old colour until they are styled again.
 */
#include "ui/zakat/zakat_form_colour.h"

#include "core/records/settings_manager.h"
#include "ui/context/app_services.h"

namespace zakat_ui {

QString form_text_colour(AppServices& app) {
  const QString theme_name =
      app.settings_manager->get_setting(QStringLiteral("theme_name"), QStringLiteral("Green Harmony")).toString();
  const core::ColourMap* theme = app.all_themes.find(theme_name);
  const QString* colour = theme ? theme->find(QStringLiteral("text_dark")) : nullptr;
  return colour ? *colour : QStringLiteral("#111111");
}

}  // namespace zakat_ui
