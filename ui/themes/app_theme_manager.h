#pragma once

// Applying themes: the window's theme manager, the Qt style names a theme name may stand for, and
// the start-up theme of the dialogs shown before a profile is open.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class AppServices;
class QApplication;

namespace ui::themes {

// The Qt style names (QStyleFactory::keys by default). Tests put their own list in place, so the
// style branches run alike on every platform; an empty function restores the default.
QStringList style_keys();
void set_style_keys_provider(std::function<QStringList()> provider);

// Sets the style of that name when Qt can build it; false otherwise.
bool set_application_style(const QString& name);

class AppThemeManager : public QObject {
  Q_OBJECT

 public:
  explicit AppThemeManager(AppServices& app);

  AppServices& app;

  // The sheet of the theme named by the profile's theme_name; raises themes::ThemeError for a
  // theme without a required role.
  QString generate_stylesheet_from_theme() const;
  // Sets the sheet on the window and the application; on a failure nothing is set and it raises.
  void apply_theme();
  // apply_theme for opening a profile: a damaged theme is logged and "Green Harmony" applied, so it
  // never keeps the profile from opening.
  void apply_theme_or_default();
};

// Colours the application for the dialogs before sign-in: the last profile's theme from
// profiles.json and its config.json, else "Modern Dark Gold"; a Qt style name sets that style only.
void apply_startup_theme(QApplication& app_instance);

}  // namespace ui::themes
