#pragma once

// The profile rename, the shop logo, the staff list and the staff guard of the settings tab. The
// object is a child of the window and works on the window's admin widgets; the window's members
// of the same names forward to it. What it needs of the rest of the window it asks for by signal.

#include <QObject>
#include <QString>

class AdminManager;
class AppServices;
class QPixmap;
struct AdminWidgets;

class AdminScreen : public QObject {
  Q_OBJECT

 public:
  AdminScreen(AppServices& app, AdminWidgets& admin_widgets, AdminManager& admin_manager, QObject* parent);

  AppServices& app;
  AdminWidgets& admin_widgets;
  AdminManager& admin_manager;

  void _change_profile_name();
  void _update_app_logo();
  void _refresh_employee_list();
  // The staff buttons and list on only while the profile has its password; true when they are.
  bool _apply_staff_creation_guard(bool show_dialog = false);

 signals:
  // The profile was renamed: the window's title reads `title` now.
  void profile_renamed(const QString& title);
  // The logo file read anew, for the dashboard's logo.
  void logo_loaded(const QPixmap& image);
};
