/*
 * Gives the administration tests a window they can drive without a person. A test calls open(),
 * then add_settings_widgets() if its action reads or changes those widgets, then scripts answers
 * in prompts and calls the action through testsupport::part. The helpers after open() dereference
 * win, so they need an open window.
 */
#pragma once

// A signed-in window with scripted prompts and the settings widgets the administration actions
// read, made here as the settings tab would lay them out.

#include "core/auth/auth_repository.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_widgets.h"
#include "ui/context/app_services.h"
#include "ui/settings/settings_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace admintest {

class AdminTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    prompts = std::make_unique<testsupport::ScriptedPrompts>();
  }
  void TearDown() override {
    // The window goes while the scripted prompts still stand, so they outlive whatever its
    // destruction runs; the base fixture goes last.
    win.reset();
    prompts.reset();
    WindowTest::TearDown();
  }

  void open(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    // Returning before the start-up phase ends would let its work mix with what the test does.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  }

  // The staff section and the security page, as sub-tabs of a settings page in the main tabs.
  void add_settings_widgets() {
    auto* page = new QTabWidget;
    // Both pointers name one tab widget here: it is the page in the main tabs and also the holder
    // of the sub-tabs.
    testsupport::part<SettingsWidgets>(*win).settings_category_widget = page;
    testsupport::part<SettingsWidgets>(*win).settings_tabs_widget = page;
    testsupport::part<ShellWidgets>(*win).tabs->addTab(page, QStringLiteral("Ayarlar"));
    auto* staff = new QWidget;
    testsupport::part<SettingsWidgets>(*win).staff_settings_tab = staff;
    auto* list = new QListWidget(staff);
    // The two list pointers share one widget as well, so a change made through staff_list shows in
    // emp_list.
    testsupport::part<AdminWidgets>(*win).emp_list = list;
    testsupport::part<AdminWidgets>(*win).staff_list = list;
    testsupport::part<AdminWidgets>(*win).add_staff_btn = new QPushButton(QStringLiteral("Ekle"), staff);
    testsupport::part<AdminWidgets>(*win).edit_staff_btn = new QPushButton(QStringLiteral("Düzenle"), staff);
    testsupport::part<AdminWidgets>(*win).del_staff_btn = new QPushButton(QStringLiteral("Sil"), staff);
    page->addTab(staff, QStringLiteral("Personel"));
    auto* security = new QWidget;
    testsupport::part<AdminWidgets>(*win).security_settings_tab = security;
    testsupport::part<AdminWidgets>(*win).password_edit = new QLineEdit(security);
    page->addTab(security, QStringLiteral("Güvenlik"));
  }

  // The reference is into the window's own manager, so it must not be kept past win.
  core::auth::AuthRepository& auth() { return *testsupport::part<AdminManager>(*win).auth_repo; }
  void set_password() { auth().set_profile_password(QStringLiteral("gizli")); }

  qint64 count(const QString& sql, const core::Params& params = {}) {
    // The row is dereferenced unchecked: the query must give one, as SELECT COUNT(*) does even
    // when nothing matches.
    return db().fetch_one(sql, params)->first().toLongLong();
  }

  std::unique_ptr<testsupport::ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
};

}  // namespace admintest
