// The window's side of the admin screen and the administration actions: the screen is made with
// the window, the steps of a save that the window applies itself are answered here, and the
// window's admin members hand on to the screen, so every caller finds them where it did.

#include "ui/window/main_window.h"

#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_screen.h"

#include <QLabel>
#include <QPixmap>

void ZivazezEdovaRaz::_create_admin_screen() {
  admin_screen = new AdminScreen(*this, *this, *admin_manager, this);
  connect(admin_screen, &AdminScreen::profile_renamed, this, &QWidget::setWindowTitle);
  connect(admin_screen, &AdminScreen::logo_loaded, this, [this](const QPixmap& image) {
    if (dashboard_logo_label)
      dashboard_logo_label->setPixmap(image.isNull() ? image
                                                     : image.scaled(dashboard_logo_label->size(), Qt::KeepAspectRatio,
                                                                    Qt::SmoothTransformation));
  });
  connect(admin_manager, &AdminManager::security_settings_requested, this,
          &ZivazezEdovaRaz::_open_profile_security_settings);
  connect(admin_manager, &AdminManager::logo_replaced, this, &ZivazezEdovaRaz::_update_app_logo);
  connect(admin_manager, &AdminManager::tab_position_stored, this, &ZivazezEdovaRaz::_apply_tab_position);
  connect(admin_manager, &AdminManager::counter_pages_outdated, this, &ZivazezEdovaRaz::rebuild_shopping_category_tab);
  connect(admin_manager, &AdminManager::customer_pages_outdated, this, &ZivazezEdovaRaz::rebuild_customer_category_tab);
  connect(admin_manager, &AdminManager::theme_stored, this, &ZivazezEdovaRaz::apply_theme);
  connect(admin_manager, &AdminManager::displays_outdated, this, [this] { update_all_displays(false); });
  connect(admin_manager, &AdminManager::settings_saved, this, [this] { _apply_staff_creation_guard(false); });
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_change_profile_name() { admin_screen->_change_profile_name(); }

void ZivazezEdovaRaz::_update_app_logo() { admin_screen->_update_app_logo(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_refresh_employee_list() { admin_screen->_refresh_employee_list(); }

bool ZivazezEdovaRaz::_apply_staff_creation_guard(bool show_dialog) {
  return admin_screen->_apply_staff_creation_guard(show_dialog);
}
