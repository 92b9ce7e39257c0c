#pragma once

// The program's road from start to a running main window, and the profile loop that reopens the
// window until the user leaves. main() only calls run_program; tests call run_startup with their
// own steps in place of the dialogs, the window and the restart.

#include "core/config.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QApplication;
class QWidget;
#include "ui/widgets/busy_dialog.h"

namespace core {
class BaseDBAdapter;
class TenantManager;
namespace db {
class DataManager;
class SettingsManager;
}  // namespace db
}  // namespace core

namespace ui::startup {

// The profile name the boss view's window carries.
inline constexpr const char* BOSS_VIEW_PROFILE_NAME = "Patron Görünümü (Tüm Şubeler)";
inline constexpr const char* CLOSING_LOG_LINE = "Program kapatılıyor, veritabanı durduruluyor...";

// What every main window is built with.
struct WindowArguments {
  QString profile_file_path;
  QString profile_name;
  // username, role, name, permissions, allowed_depots, allowed_cash_accounts, allowed_card_accounts.
  QVariantMap user_data;
  core::db::DataManager* data_manager = nullptr;
  core::db::SettingsManager* settings_manager = nullptr;
  core::TenantManager* tenant_manager = nullptr;
  bool is_boss_mode = false;
  // Null once the first window has released the start-up splash.
  QPointer<StartupSplash> startup_splash;
};

// One main window as the profile loop drives it. Destroying it schedules the widget's release.
class ProfileWindow {
 public:
  virtual ~ProfileWindow() = default;
  virtual QWidget* widget() = 0;
  virtual void apply_theme() {}
  // Shows the window maximised and runs the event loop; the code the window ended it with.
  virtual int exec_window();
  // The profile the window asked to open next ({"id", "name"}), or anything else for none.
  virtual QVariant pending_profile_switch() const { return QVariant(); }
  virtual void close_profile_switch_splash() {}
};

// A profile choice: one profile (id and name as text) or the boss view (a QStringList of ids and
// a QVariantMap id -> name).
struct ProfileChoice {
  QVariant id;
  QVariant name;
};

// The steps the road takes that a test may put its own in place of. Any left empty gets the
// program's own.
struct StartupSteps {
  // The process-wide adapter.
  std::function<std::shared_ptr<core::BaseDBAdapter>()> database;
  // The cloud account sign-in, shown when no account record is stored; true when accepted.
  std::function<bool(core::TenantManager&, const core::SafeLangDict&)> cloud_sign_in;
  // Runs once when an account session exists; may raise.
  std::function<void(core::BaseDBAdapter&, core::TenantManager&)> profile_bootstrap;
  // The profile dialog; nothing when it was not accepted.
  std::function<std::optional<ProfileChoice>(const core::SafeLangDict&, core::BaseDBAdapter&)> choose_profile;
  // The user sign-in dialog; the session user record, or nothing when cancelled.
  std::function<std::optional<QVariantMap>(core::db::SettingsManager&, const core::SafeLangDict&)> user_sign_in;
  std::function<std::unique_ptr<ProfileWindow>(const WindowArguments&)> window_factory;
  // Ends this computer's desktop session at the cloud service; may raise.
  std::function<void(core::TenantManager&)> desktop_sign_out;
  // Starts a new copy of the program without waiting for it; false when it could not be started.
  std::function<bool(const QString& program, const QStringList& arguments, const QString& working_folder)>
      start_process;
};

// Before the application object exists: the high-DPI environment.
void prepare_process();

// Right after the application object, which hands the C library the desktop's locale: the C
// library's numbers stay C, and its time names Turkish where the machine has the locale (elsewhere
// the desktop's stay, silently).
void settle_process_locale();

// Everything after the application object and its style exist. The result is the exit status.
int run_startup(QApplication& app, StartupSteps steps = {});

// The whole program: process settings, the application with the "Fusion" style, run_startup.
int run_program(int argc, char** argv);

// The session user records the loop builds itself.
QVariantMap boss_user_data();
QVariantMap passwordless_admin_user_data(const QVariant& username, const QVariant& full_name);

// The program's own steps.
std::unique_ptr<ProfileWindow> default_window_factory(const WindowArguments& arguments);
std::optional<ProfileChoice> default_choose_profile(const core::SafeLangDict& lang, core::BaseDBAdapter& db);

}  // namespace ui::startup
