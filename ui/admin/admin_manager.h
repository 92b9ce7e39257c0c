#pragma once

// The administration actions behind the settings tab: staff accounts, manual backups and
// restores, the shop logo and the save of the whole tab. One per window, a child of it; the
// profile it serves is fixed when it is made (a profile switch builds a new window).

#include <QObject>
#include <QString>

#include <memory>

class AppServices;
class QWidget;
class WindowRequests;
struct AdminWidgets;
struct DevicesWidgets;
struct SettingsWidgets;
struct ThemesWidgets;

namespace core {
class BaseDBAdapter;
namespace auth {
class AuthRepository;
}
namespace db {
class SettingsManager;
}
}  // namespace core

class AdminManager : public QObject {
  Q_OBJECT

 public:
  // The widget structs are the settings tab's fields it reads; `parent` is the window.
  AdminManager(AppServices& main_app, WindowRequests& requests, AdminWidgets& admin_widgets,
               SettingsWidgets& settings_widgets, DevicesWidgets& devices_widgets, ThemesWidgets& themes_widgets,
               QObject* parent);
  ~AdminManager() override;

  AppServices& main_app;
  WindowRequests& requests;
  AdminWidgets& admin_widgets;
  SettingsWidgets& settings_widgets;
  DevicesWidgets& devices_widgets;
  ThemesWidgets& themes_widgets;
  core::db::SettingsManager& settings_manager;
  core::BaseDBAdapter& db;
  const QString profile_id;
  std::unique_ptr<core::auth::AuthRepository> auth_repo;

  // Whether the profile (this one when empty) has its password on with a hash stored.
  bool has_admin_password(const QString& profile_id = QString());
  // The warning that staff need a profile password first; its first button opens the password field.
  void _show_staff_creation_blocked_dialog();

  // The staff section's buttons.
  void _add_employee();
  void _edit_employee();
  void _delete_employee();

  // The backup section's and the logo's buttons (admin_backup_actions.cpp).
  void _export_current_profile();
  void _backup_manual_download();
  void _restore_backup_from_file();
  void _select_and_update_logo();
  void _restore_backup_logo();

  // The settings tab's save (ui/settings/admin_settings_save.cpp, beside the fields it reads):
  // every field of the tab stored in order, the profile password, then the running window updated
  // unless the language changed. Nothing is caught: a failing step ends it with the earlier ones
  // stored.
  void _save_and_apply_settings();
  // The save button: the save, with a failure logged and shown in a "Hata" box.
  void _on_save_settings_clicked();

  // "<name without blanks, lower-cased>", with "_" and four hex digits when a live user holds it.
  QString _username_for(const QString& name);

 signals:
  // The first button of the staff warning: the profile password field is to be shown.
  void security_settings_requested();
  // The shop logo file was replaced or restored.
  void logo_replaced();
  // The save's steps the window applies itself: the stored tab position, the counter pages after
  // a has-rate change, the customer pages after a view change, the stored theme, and the full
  // refresh that shows the saved display currency (after a save that keeps the language).
  void tab_position_stored();
  void counter_pages_outdated();
  void customer_pages_outdated();
  void theme_stored();
  void displays_outdated();
  // The whole save has ended: the staff guard follows the profile password.
  void settings_saved();

 private:
  void _refresh_staff();
  // The window: the parent of this one's boxes and dialogs.
  QWidget* window() const;
};
