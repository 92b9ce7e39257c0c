// The main window for the start-up's profile loop.

#include "ui/startup/main_window_factory.h"

#include "ui/startup/app_startup.h"
#include "ui/themes/app_theme_manager.h"
#include "ui/window/main_window.h"

#include <QPointer>

namespace {

// The main window as the profile loop drives it.
class MainWindowAdapter : public ui::startup::ProfileWindow {
 public:
  explicit MainWindowAdapter(const ui::startup::WindowArguments& arguments) {
    window_ = new ZivazezEdovaRaz(arguments.profile_file_path, arguments.profile_name, arguments.user_data,
                                  arguments.data_manager, arguments.settings_manager, arguments.tenant_manager,
                                  arguments.is_boss_mode, arguments.startup_splash.data());
  }
  // Released at once, not later: the window points at the turn's data and settings managers, which
  // end with the turn, so it must not outlive them. Its event loop has ended, so nothing of it runs.
  ~MainWindowAdapter() override { delete window_.data(); }
  QWidget* widget() override { return window_; }
  void apply_theme() override {
    if (window_ && window_->theme_manager) window_->theme_manager->apply_theme_or_default();
  }
  QVariant pending_profile_switch() const override {
    return window_ ? window_->_pending_profile_switch : QVariant();
  }
  void close_profile_switch_splash() override {
    if (window_) window_->_close_profile_switch_splash();
  }

 private:
  QPointer<ZivazezEdovaRaz> window_;
};

}  // namespace

std::unique_ptr<ui::startup::ProfileWindow> make_main_window(const ui::startup::WindowArguments& arguments) {
  return std::make_unique<MainWindowAdapter>(arguments);
}
