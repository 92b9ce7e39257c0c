/*
 * Tests adding, editing, deleting and guarding staff through the manager's actions and the
 * screen's refresh and guard. The staff editor is a real modal dialog, filled by a function set up
 * beforehand, while questions and notices go to the scripted prompts. Results are read from the
 * users table and the staff list. Adding staff needs a profile password, so the tests that add
 * someone call set_password() first.
 */
#include "admin_fixture.h"

#include "support/screenshot.h"
#include "support/window_parts.h"
#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/admin_widgets.h"
#include "ui/settings/settings_widgets.h"
#include "ui/startup/staff_editor_dialog.h"
#include "ui/window/shell_widgets.h"

#include <QMainWindow>
#include <QRegularExpression>

#include <gtest/gtest.h>

using admintest::AdminTest;
using testsupport::PromptCall;

namespace {

// The notice, the tooltips of the blocked widgets and the dialog in the screenshot test must all
// carry exactly this text.
const QString kBlockedText = QStringLiteral(
    "This profile has no admin password set.\nYou must set a profile password before adding staff.");

// Types into the staff editor that opens next and presses OK.
void fill_next_editor(const QString& name, const QString& password) {
  // Name and password are captured by value, because the function runs after fill_next_editor has
  // returned. Call it before the action that opens the editor.
  testsupport::on_next_modal([name, password](QWidget* modal) {
    auto* editor = qobject_cast<EmployeeEditorDialog*>(modal);
    ASSERT_NE(editor, nullptr);
    editor->name_edit->setText(name);
    editor->pass_edit->setText(password);
    // Accepting ends the editor's modal loop; without it the action that opened the editor would
    // not return.
    editor->accept();
  });
}

}  // namespace

TEST_F(AdminTest, AddingStaffWithoutAProfilePasswordShowsTheNoticeAndItsButtonOpensThePasswordField) {
  open();
  add_settings_widgets();
  // A widget in a hidden window cannot take the keyboard focus, which is checked below.
  testsupport::part<QMainWindow>(*win).show();
  // Starts on the first tab, so that a change to the settings page can be seen.
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(0);
  // The answer is an index into the notice's options: 0 is "Open Profile Security Settings", 1 is
  // "OK".
  prompts->answer(0);
  testsupport::part<AdminManager>(*win)._add_employee();

  ASSERT_EQ(prompts->calls().size(), 1);
  const PromptCall& notice = prompts->calls()[0];
  EXPECT_EQ(notice.icon, prompts::Icon::Warning);
  EXPECT_EQ(notice.title, "Blocked");
  EXPECT_EQ(notice.text, kBlockedText);
  EXPECT_EQ(notice.options, (QStringList{"Open Profile Security Settings", "OK"}));
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentWidget(),
            testsupport::part<SettingsWidgets>(*win).settings_category_widget.data());
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).settings_tabs_widget->currentWidget(),
            testsupport::part<AdminWidgets>(*win).security_settings_tab.data());
  // Focus depends on window activation, which arrives through the event loop, so it is waited for
  // instead of read once.
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return testsupport::part<AdminWidgets>(*win).password_edit->hasFocus(); }, 60000));
  EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE role = 'employee'"), 0);

  // "OK" only closes the notice.
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(0);
  prompts->answer(1);
  testsupport::part<AdminManager>(*win)._add_employee();
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentIndex(), 0);
}

// The user name is the full name without blanks, in lower case: "Ali Veli" gives aliveli. When
// that is taken, an underscore and four hex digits follow. "IŞIK" gives işik, where Turkish rules
// would give a dotless first letter.
TEST_F(AdminTest, AddedStaffGetTheirUserNameFromTheNameAndAreListed) {
  open();
  add_settings_widgets();
  set_password();
  struct Case {
    QString name;
    QString username_pattern;
  };
  // The second "Ali Veli" clashes with the first; "IŞIK" lower-cases by the default mapping.
  const QList<Case> cases = {{"Ali Veli", "^aliveli$"}, {"Ali Veli", "^aliveli_[0-9a-f]{4}$"}, {"IŞIK", "^işik$"}};
  for (const Case& c : cases) {
    fill_next_editor(c.name, "1234");
    testsupport::part<AdminManager>(*win)._add_employee();
    // Picks the row just added. Two rows may share a created_at; the descending user name then
    // puts the longer aliveli_ name before aliveli, so the second case still reads the second row.
    const auto row = db().fetch_one(
        "SELECT username, role FROM users WHERE full_name = %s AND is_deleted = 0 ORDER BY created_at DESC, username DESC LIMIT 1",
        {c.name});
    ASSERT_TRUE(row) << c.name.toStdString();
    EXPECT_TRUE(QRegularExpression(c.username_pattern).match(row->value("username").toString()).hasMatch())
        << row->value("username").toString().toStdString();
    EXPECT_EQ(row->value("role").toString(), "employee");
    ASSERT_FALSE(prompts->calls().isEmpty());
    EXPECT_EQ(prompts->calls().last().title, "Basarili");
    EXPECT_EQ(prompts->calls().last().text, "Calisan eklendi.");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE full_name = 'Ali Veli' AND is_deleted = 0"), 2);
  // Each added person has to be queued for sync. The check is a lower bound, so other queued rows
  // of the users table do not fail it.
  EXPECT_GE(count("SELECT COUNT(*) FROM local_sync_queue WHERE table_name = 'users' AND action_type = 'ADD'"), 3);
  // The list follows: the administrator and the three staff members.
  EXPECT_EQ(testsupport::part<AdminWidgets>(*win).emp_list->count(), 4);
}

TEST_F(AdminTest, StaffNeedANameAndAPassword) {
  open();
  add_settings_widgets();
  set_password();
  // A name of blanks only counts as empty. The password is set, so the refusal comes from the
  // input and not from the staff guard.
  for (const auto& [name, password] : QList<QPair<QString, QString>>{{"", "1234"}, {"   ", "1234"}, {"Ayşe", ""}}) {
    fill_next_editor(name, password);
    testsupport::part<AdminManager>(*win)._add_employee();
    ASSERT_FALSE(prompts->calls().isEmpty());
    EXPECT_EQ(prompts->calls().last().icon, prompts::Icon::Warning);
    EXPECT_EQ(prompts->calls().last().title, "Hata");
    EXPECT_EQ(prompts->calls().last().text, "Isim ve Sifre zorunludur.");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE role = 'employee'"), 0);
}

TEST_F(AdminTest, EditingKeepsThePasswordUnlessOneIsTypedAndDeletingRefusesTheAdministrator) {
  open();
  add_settings_widgets();
  set_password();
  fill_next_editor("Veli", "1234");
  testsupport::part<AdminManager>(*win)._add_employee();
  const QString id = db().fetch_one("SELECT id FROM users WHERE full_name = 'Veli'")->value("id").toString();
  const QString first_hash = db().fetch_one("SELECT password_hash FROM users WHERE id = %s", {id})->value("password_hash").toString();
  // Finds the row by the user id stored under Qt::UserRole. It searches anew on every call, so it
  // still works after an action has refilled the list.
  const auto select = [this](const QString& user_id) {
    for (int i = 0; i < testsupport::part<AdminWidgets>(*win).emp_list->count(); ++i)
      if (testsupport::part<AdminWidgets>(*win).emp_list->item(i)->data(Qt::UserRole).toString() == user_id)
        testsupport::part<AdminWidgets>(*win).emp_list->setCurrentRow(i);
  };

  select(id);
  // An empty password means "keep the old one" when editing, whereas adding refuses it.
  fill_next_editor("Veli Can", "");
  testsupport::part<AdminManager>(*win)._edit_employee();
  auto row = db().fetch_one("SELECT full_name, password_hash FROM users WHERE id = %s", {id});
  EXPECT_EQ(row->value("full_name").toString(), "Veli Can");
  EXPECT_EQ(row->value("password_hash").toString(), first_hash);
  EXPECT_EQ(prompts->calls().last().text, "Calisan guncellendi.");

  select(id);
  fill_next_editor("Veli Can", "yeni");
  testsupport::part<AdminManager>(*win)._edit_employee();
  row = db().fetch_one("SELECT password_hash FROM users WHERE id = %s", {id});
  EXPECT_NE(row->value("password_hash").toString(), first_hash);
  // A changed hash alone could be the hash of anything; this shows that it belongs to the password
  // typed.
  EXPECT_TRUE(auth()._verify_pbkdf2_hash("yeni", row->value("password_hash").toString()));

  // The administrator: asked, then refused.
  const QString admin_id = db().fetch_one("SELECT id FROM users WHERE role = 'admin' AND is_deleted = 0")->value("id").toString();
  select(admin_id);
  // The question is answered with yes, so it is the action itself that protects the
  // administrator's row.
  prompts->answer(0);
  testsupport::part<AdminManager>(*win)._delete_employee();
  EXPECT_EQ(prompts->calls().last().text, "Admin hesabi silinemez.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE id = %s AND is_deleted = 0", {admin_id}), 1);

  // No answer "yes": nothing deleted; then deleted.
  select(id);
  // Index 1 declines the question and 0 agrees to it.
  prompts->answer(1);
  testsupport::part<AdminManager>(*win)._delete_employee();
  EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE id = %s AND is_deleted = 0", {id}), 1);
  select(id);
  prompts->answer(0);
  testsupport::part<AdminManager>(*win)._delete_employee();
  // Deletion is judged by is_deleted: the row must no longer count as live, whether or not it
  // stays in the table.
  EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE id = %s AND is_deleted = 0", {id}), 0);
  EXPECT_EQ(prompts->calls().last().text, "Calisan silindi.");
  EXPECT_EQ(testsupport::part<AdminWidgets>(*win).emp_list->count(), 1);

  // Nothing selected: no question at all.
  testsupport::part<AdminWidgets>(*win).emp_list->setCurrentRow(-1);
  const auto asked = prompts->calls().size();
  testsupport::part<AdminManager>(*win)._delete_employee();
  EXPECT_EQ(prompts->calls().size(), asked);
}

TEST_F(AdminTest, TheStaffListShowsTheBuiltInAdministratorAsManager) {
  open();
  add_settings_widgets();
  testsupport::part<AdminScreen>(*win)._refresh_employee_list();
  ASSERT_EQ(testsupport::part<AdminWidgets>(*win).emp_list->count(), 1);
  EXPECT_EQ(testsupport::part<AdminWidgets>(*win).emp_list->item(0)->text(), "Manager (admin)");
  // The id has to be stored with the row, since the visible text does not identify the user.
  EXPECT_FALSE(testsupport::part<AdminWidgets>(*win).emp_list->item(0)->data(Qt::UserRole).toString().isEmpty());
}

// The guard returns whether staff may be added and sets the widgets to match. Its argument only
// decides whether a refusal also shows the notice.
TEST_F(AdminTest, TheStaffGuardFollowsTheProfilePasswordForAnAdministratorOnly) {
  open();
  add_settings_widgets();
  const QList<QWidget*> widgets = {testsupport::part<AdminWidgets>(*win).add_staff_btn.data(),
                                   testsupport::part<AdminWidgets>(*win).staff_list.data(),
                                   testsupport::part<AdminWidgets>(*win).edit_staff_btn.data(),
                                   testsupport::part<AdminWidgets>(*win).del_staff_btn.data()};

  // No password: all four blocked with the tooltip; the notice only when asked for.
  EXPECT_FALSE(testsupport::part<AdminScreen>(*win)._apply_staff_creation_guard(false));
  for (QWidget* w : widgets) {
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(w->toolTip(), kBlockedText);
  }
  EXPECT_TRUE(prompts->calls().isEmpty());
  prompts->answer(1);
  EXPECT_FALSE(testsupport::part<AdminScreen>(*win)._apply_staff_creation_guard(true));
  EXPECT_EQ(prompts->calls().size(), 1);

  // The same guard has to undo its own block: with a password set, it enables the widgets again
  // and clears their tooltips.
  set_password();
  EXPECT_TRUE(testsupport::part<AdminScreen>(*win)._apply_staff_creation_guard(true));
  for (QWidget* w : widgets) {
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->toolTip().isEmpty());
  }
  // Still the one notice from before: asking for a notice shows none when adding is allowed.
  EXPECT_EQ(prompts->calls().size(), 1);
}

// The profile has no password here, which would block an administrator. For an employee the guard
// returns true and touches neither the button nor its tooltip, even with the notice asked for.
TEST_F(AdminTest, TheStaffGuardLeavesAnEmployeesWidgetsAlone) {
  open(employee_user("Ayşe", {"tab_settings"}));
  add_settings_widgets();
  // Fixes the state before the call, so the check afterwards shows that the guard did not disable
  // the button.
  testsupport::part<AdminWidgets>(*win).add_staff_btn->setEnabled(true);
  EXPECT_TRUE(testsupport::part<AdminScreen>(*win)._apply_staff_creation_guard(true));
  EXPECT_TRUE(testsupport::part<AdminWidgets>(*win).add_staff_btn->isEnabled());
  EXPECT_TRUE(testsupport::part<AdminWidgets>(*win).add_staff_btn->toolTip().isEmpty());
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(AdminTest, StaffNoticeScreenshot) {
  open();
  add_settings_widgets();
  testsupport::part<QMainWindow>(*win).resize(1024, 768);
  testsupport::part<QMainWindow>(*win).show();
  // The notice as the program shows it, through the Qt prompts.
  prompts.reset();
  // The dialog runs a modal loop, so this has to be set up first, and closing the dialog lets the
  // call below return. The returned pointer gives the text of the dialog that was seen.
  auto seen = testsupport::on_next_modal([](QWidget* modal) {
    testsupport::save_screenshot(modal, "staff-blocked-notice.png");
    modal->close();
  });
  testsupport::part<AdminManager>(*win)._show_staff_creation_blocked_dialog();
  EXPECT_EQ(*seen, kBlockedText);
}
