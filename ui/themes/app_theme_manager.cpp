/*
 * Turns a theme name into a style sheet or Qt style and puts it on the application. With a profile
 * open, AppThemeManager reads the name from the settings, resolves it in app.all_themes and sets
 * the sheet on both the window and the application, so the catalogue has to be filled beforehand.
 * Before that, apply_startup_theme works without AppServices, building its own catalogue from the
 * theme store. Style names come through a replaceable provider shared by the whole process.
 */
#include "ui/themes/app_theme_manager.h"

#include "core/config.h"
#include "core/logging.h"
#include "core/records/settings_manager.h"
#include "modules/themes/custom_theme_manager.h"
#include "modules/themes/theme_style.h"
#include "ui/context/app_services.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace ui::themes {
namespace {

// A function-local static is built on first use, so the provider can be set during static
// initialisation too. The reference lets the setter replace it in place.
std::function<QStringList()>& style_keys_provider() {
  static std::function<QStringList()> provider;
  return provider;
}

QString check_image_path() { return QDir(core::RESOURCES_DIR()).filePath(QStringLiteral("check.png")); }

}  // namespace

QStringList style_keys() {
  const auto& provider = style_keys_provider();
  return provider ? provider() : QStyleFactory::keys();
}

void set_style_keys_provider(std::function<QStringList()> provider) { style_keys_provider() = std::move(provider); }

// The factory gives null for a name it does not know, and the current style then stays. On success
// the application takes ownership of the new style.
bool set_application_style(const QString& name) {
  QStyle* style = QStyleFactory::create(name);
  if (!style) return false;
  QApplication::setStyle(style);
  return true;
}

// Being a child of the window, the manager is deleted with it.
AppThemeManager::AppThemeManager(AppServices& app_in) : QObject(app_in.dialog_parent()), app(app_in) {}

QString AppThemeManager::generate_stylesheet_from_theme() const {
  const QString name =
      app.settings_manager->get_setting(QStringLiteral("theme_name"), QString::fromLatin1(::themes::DEFAULT_THEME_NAME))
          .toString();
  return ::themes::generate_stylesheet(::themes::resolve_theme(app.all_themes, name), check_image_path());
}

void AppThemeManager::apply_theme() {
  // The sheet is generated before either setter runs: a throw here leaves both old sheets in
  // place.
  const QString sheet = generate_stylesheet_from_theme();
  app.dialog_parent()->setStyleSheet(sheet);
  qApp->setStyleSheet(sheet);
}

void AppThemeManager::apply_theme_or_default() {
  try {
    apply_theme();
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("Theme apply failed: ") + QString::fromUtf8(error.what());
    // The fallback is taken from the built-in themes, not from app.all_themes, where a damaged
    // record may be the very cause of the failure.
    const QString sheet = ::themes::generate_stylesheet(
        core::APP_THEMES().value(QString::fromLatin1(::themes::DEFAULT_THEME_NAME)), check_image_path());
    app.dialog_parent()->setStyleSheet(sheet);
    qApp->setStyleSheet(sheet);
  }
}

void apply_startup_theme(QApplication& app_instance) {
  const QString theme_name = ::themes::startup_theme_name(core::get_app_data_directory());
  const ::themes::CustomThemeManager store;
  const ::themes::ThemeMap catalogue = ::themes::merged_catalogue(store.get_themes());
  const QString default_name = QString::fromLatin1(::themes::STARTUP_DEFAULT_THEME_NAME);
  // If the default name is missing, the first built-in theme stands in, which requires APP_THEMES
  // to hold at least one.
  const core::ColourMap default_record = core::APP_THEMES().contains(default_name)
                                             ? core::APP_THEMES().value(default_name)
                                             : core::APP_THEMES().begin()->second;
  // A theme in the catalogue wins over a Qt style of the same name. For a pure style name the
  // function ends here, without Fusion or a sheet.
  if (!catalogue.contains(theme_name) && style_keys().contains(theme_name)) {
    set_application_style(theme_name);
    return;
  }
  // A name that is neither theme nor style ends up with the default record.
  const core::ColourMap record = catalogue.contains(theme_name) ? catalogue.value(theme_name) : default_record;
  const QString sheet = ::themes::generate_startup_stylesheet(record);
  set_application_style(QStringLiteral("Fusion"));
  app_instance.setStyleSheet(sheet);
}

}  // namespace ui::themes
