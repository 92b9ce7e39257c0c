#pragma once

// The settings category page and its handlers: the pages are built through it, the per-file
// backup buttons, the quota bars and the has-rate switch are its own, and the staff, device and
// save buttons reach the admin and devices screens and the administration actions. The object is
// a child of the window and works on the window's settings widgets; the window's builder members
// of this page forward to it. What the page needs of the rest of the window (the theme row, the
// profile switch list, the log-out, the data transfer) it asks for by signal.

#include <QObject>
#include <QString>

class AdminManager;
class AdminScreen;
class AppServices;
class DevicesScreen;
class PageBuilder;
class QListWidgetItem;
class QTabWidget;
class QWidget;
class WindowRequests;
struct SettingsWidgets;
struct ThemesWidgets;
struct TransferWidgets;

class SettingsScreen : public QObject {
  Q_OBJECT

 public:
  SettingsScreen(AppServices& app, WindowRequests& requests, SettingsWidgets& settings_widgets,
                 ThemesWidgets& themes_widgets, TransferWidgets& transfer_widgets, AdminManager& admin_manager,
                 AdminScreen& admin_screen, DevicesScreen& devices_screen, QObject* parent);

  AppServices& app;
  WindowRequests& requests;
  SettingsWidgets& settings_widgets;
  ThemesWidgets& themes_widgets;
  TransferWidgets& transfer_widgets;
  AdminManager& admin_manager;
  AdminScreen& admin_screen;
  DevicesScreen& devices_screen;

  // The settings category page: ten sub-tabs and one save button, built one step at a time
  // through `builder`; every field lands on the window.
  QWidget* build_page(PageBuilder& builder);
  // The data transfer page; nullptr for a user whose role is not "admin".
  QWidget* build_data_transfer_page();

  // A backup file's Download and Restore buttons.
  void _download(const QString& fp);
  void _restore(const QString& fp);
  // Caption, "{used} / {limit} used" and an 8 px bar going green, orange, red as the quota fills.
  QWidget* _make_quota_widget(const QString& label_text, int used, int limit);
  // Stores the switch at once; a failed write puts the box back and keeps the stored value.
  void _on_has_calc_toggled(bool checked);

 signals:
  // The user chose another sub-tab (connected once every page is in).
  void sub_tab_changed(int index);
  // The theme row: made (to be filled), its text changed, a theme chosen, edit and delete.
  void theme_row_made();
  void theme_text_changed();
  void theme_chosen(int index);
  void theme_edit_clicked();
  void theme_delete_clicked();
  // The profile switch list: made (to be filled), a profile clicked.
  void profile_switch_list_made();
  void profile_switch_clicked(QListWidgetItem* item);
  void logout_clicked();
  // The data transfer page's start button and target profile choice.
  void transfer_started();
  void transfer_target_changed();
  // The counter pages lay the has-rate field out when they are built: they are to be rebuilt.
  void counter_pages_outdated();
  // The has rate changed: the window refreshes every page that shows it.
  void displays_outdated();
};
