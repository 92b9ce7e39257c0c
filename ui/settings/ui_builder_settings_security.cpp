// The Security page (profile name, export, profile password) and the Personnel page (staff list
// and its three buttons, which the staff guard switches on and off) of the settings tab.

#include "core/records/settings_manager.h"
#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/admin_widgets.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_widgets.h"
#include "ui/context/app_services.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace settings_tab {

// Builds two separate pages, each returned without a parent for the caller to place. Both keep
// their controls in the admin and settings widget structs and pass button clicks to AdminScreen or
// AdminManager. The security page shows the profile name and a password field, which is not
// connected to any handler here. The staff page fills its list while it is being built, so its
// list pointer has to be stored before the refresh call.
QWidget* build_security_page(SettingsScreen& screen) {
  const AppServices& w = screen.app;
  AdminWidgets& fields = screen.admin_screen.admin_widgets;
  auto* security_tab = new QWidget;
  auto* security_layout = new QVBoxLayout(security_tab);
  fields.security_settings_tab = security_tab;

  auto* profile_group = new QGroupBox(page_text(w, "profile_management", "Profile Management"));
  auto* profile_layout = new QFormLayout(profile_group);
  auto* profile_name_layout = new QHBoxLayout;
  auto* name_display = new QLineEdit(w.profile_name);
  // The field only displays the name; a change goes through the button beside it.
  name_display->setReadOnly(true);
  fields.profile_name_display = name_display;
  auto* change_profile_name_btn = new QPushButton(w._get_icon(QStringLiteral("SP_FileIcon")),
                                                  page_text(w, "change_profile_name", "Change Profile Name"));
  QObject::connect(change_profile_name_btn, &QPushButton::clicked, &screen.admin_screen,
                   &AdminScreen::_change_profile_name);
  profile_name_layout->addWidget(name_display);
  profile_name_layout->addWidget(change_profile_name_btn);
  profile_layout->addRow(page_text(w, "active_profile", "Active Profile:"), profile_name_layout);
  auto* export_profile_btn =
      new QPushButton(w._get_icon(QStringLiteral("SP_DialogSaveButton")), page_text(w, "export_profile", "Export Profile"));
  export_profile_btn->setToolTip(QStringLiteral("Mevcut profil dosyasını (.ridoda) bir klasöre yedekler/kopyalar."));
  QObject::connect(export_profile_btn, &QPushButton::clicked, &screen.admin_manager,
                   &AdminManager::_export_current_profile);
  // A row given as a single widget spans both columns of the form, so the button takes the full
  // width.
  profile_layout->addRow(export_profile_btn);

  auto* password_group = new QGroupBox(w.lang[QStringLiteral("password_settings")]);
  auto* password_layout = new QFormLayout(password_group);
  auto* password = new QLineEdit;
  // When a password is set, the mask below is ordinary field text: whoever reads this field gets
  // six asterisks back although the user has typed nothing.
  fields.password_edit = password;
  password->setEchoMode(QLineEdit::Password);
  // A placeholder shows only in an empty field, so this hint is visible while no password is set
  // and is hidden behind the mask otherwise.
  password->setPlaceholderText(QStringLiteral("Şifre belirlemek için yazın (Kaldırmak için silin)"));
  // The mask only says that a password is set; the field never holds the password itself.
  if (is_on(w.settings_manager->get_setting(QStringLiteral("password_enabled"), false)))
    password->setText(QStringLiteral("******"));
  password_layout->addRow(page_text(w, "profile_password", "Profile Password:"), password);

  security_layout->addWidget(profile_group);
  security_layout->addWidget(password_group);
  security_layout->addStretch();
  return security_tab;
}

// Builds the list first and the three buttons after it, then stores every pointer so that the
// buttons can be switched from outside this function.
QWidget* build_staff_page(SettingsScreen& screen) {
  const AppServices& w = screen.app;
  AdminWidgets& fields = screen.admin_screen.admin_widgets;
  auto* staff_tab = new QWidget;
  auto* staff_layout = new QVBoxLayout(staff_tab);
  screen.settings_widgets.staff_settings_tab = staff_tab;

  auto* emp_group = new QGroupBox(page_text(w, "staff_management", "Staff Management (Personnel)"));
  auto* emp_layout = new QVBoxLayout(emp_group);
  screen.settings_widgets.staff_group = emp_group;
  auto* emp_list = new QListWidget;
  // Stored before the refresh on the next line, which takes no list argument and so has to find
  // the widget through the screen.
  fields.emp_list = emp_list;
  screen.admin_screen._refresh_employee_list();
  emp_layout->addWidget(emp_list);

  auto* emp_btn_layout = new QHBoxLayout;
  // Creates one staff button with its text, icon and click handler, but does not place it; the
  // caller adds it to the row. A null object name leaves the button unnamed, as with Add and Edit,
  // while Delete is named dangerButton.
  const auto make = [&w, &screen](const char* key, const char* default_text, const char* icon, const char* object_name,
                         void (AdminManager::*handler)()) {
    auto* button = new QPushButton(page_text(w, key, default_text));
    button->setIcon(w._get_icon(QString::fromLatin1(icon)));
    // The guard's tooltip must show while the button is disabled.
    button->setAttribute(Qt::WA_AlwaysShowToolTips, true);
    if (object_name) button->setObjectName(QString::fromLatin1(object_name));
    QObject::connect(button, &QPushButton::clicked, &screen.admin_manager, handler);
    return button;
  };
  QPushButton* add_emp_btn = make("add_staff", "Add Staff", "SP_FileDialogNewFolder", nullptr, &AdminManager::_add_employee);
  QPushButton* edit_emp_btn = make("edit", "Edit", "SP_FileDialogDetailedView", nullptr, &AdminManager::_edit_employee);
  QPushButton* del_emp_btn = make("delete", "Delete", "SP_TrashIcon", "dangerButton", &AdminManager::_delete_employee);
  // These pointers give the staff guard access to the buttons. Nothing here disables them, so they
  // start enabled.
  fields.add_staff_btn = add_emp_btn;
  fields.edit_staff_btn = edit_emp_btn;
  fields.del_staff_btn = del_emp_btn;
  // The same widget as emp_list under a second name; if the list is ever replaced, both pointers
  // have to change together.
  fields.staff_list = emp_list;
  emp_btn_layout->addWidget(add_emp_btn);
  emp_btn_layout->addWidget(edit_emp_btn);
  emp_btn_layout->addWidget(del_emp_btn);
  // Until this call the row layout belongs to no widget. Adding it to the group's layout makes the
  // three buttons children of the group, which then owns them.
  emp_layout->addLayout(emp_btn_layout);
  staff_layout->addWidget(emp_group);
  staff_layout->addStretch();
  return staff_tab;
}

}  // namespace settings_tab
