/*
 * Drives the login dialog against a test database and checks who is listed, which passwords are
 * accepted and what rights come back. Tests on the shared fixture start from a fresh profile,
 * shape its users and passwords through the repository or plain SQL, and then build the dialog. A
 * submit helper types and clicks while a timer-driven closer dismisses the message box that may
 * block inside the click. The theme tests share one custom theme file in the application data
 * directory, so it has to be removed after use.
 */
#include "ui/startup/login_dialog.h"

#include "core/auth/auth_repository.h"
#include "core/config.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "core/ids.h"
#include "core/test_manager_helpers.h"
#include "support/test_database.h"
#include "test_startup_modal.h"
#include "support/window_settled.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using core::auth::AuthRepository;

namespace {

// Closes the next message box from a single-shot timer, keeping its title and text. The poller
// stops when the closer goes away, so a box that never came leaves nothing behind.
class BoxCloser {
 public:
  // Polling starts here, so the closer has to exist before the click that may open a box. Each
  // pending timer holds its own reference to the state, so one that fires after the closer is gone
  // still reads valid memory.
  BoxCloser() : state_(std::make_shared<State>()) { poll(state_); }
  ~BoxCloser() { state_->done = true; }
  bool seen() const { return state_->seen; }
  QString title() const { return state_->title; }
  QString text() const { return state_->text; }

 private:
  struct State {
    QString title;
    QString text;
    bool seen = false;
    bool done = false;
    int tries = 0;
  };
  static void poll(std::shared_ptr<State> state) {
    QTimer::singleShot(10, [state] {
      if (state->done || state->seen) return;
      // A modal widget that is not a message box, such as a login dialog run by exec(), casts to
      // null and counts as a miss.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        // Gives up on the 300th miss: 300 polls of 10 ms make about three seconds.
        if (++state->tries < 300) poll(state);
        return;
      }
      // Title and text are copied before close(), because the box may be destroyed once it is
      // closed.
      state->title = box->windowTitle();
      state->text = box->text();
      state->seen = true;
      box->close();
    });
  }
  std::shared_ptr<State> state_;
};

class LoginDialogDb : public testsupport::DatabaseTest {
 protected:
  // The profile row goes in first, because the managers are opened on its name and the repository
  // on its id.
  void SetUp() override {
    DatabaseTest::SetUp();
    pid = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, 'Merkez')"), {pid});
    dm = std::make_unique<core::db::DataManager>(db(), QStringLiteral("Merkez"));
    sm = std::make_unique<core::db::SettingsManager>(*dm);
    repo = std::make_unique<AuthRepository>(db(), pid);
  }
  // Releases in reverse order of creation: the settings manager was built on the data manager, and
  // all of them on the database that the base class takes down last. Removing the theme file keeps
  // one test's colours out of the next.
  void TearDown() override {
    QFile::remove(themes_path());
    repo.reset();
    sm.reset();
    dm.reset();
    DatabaseTest::TearDown();
  }
  static QString themes_path() {
    return QDir(core::get_app_data_directory()).filePath(QStringLiteral("custom_themes.json"));
  }
  // Takes the first active user, so it names the administrator only while no other active user can
  // come before it. The callers use it when the administrator is the sole active user.
  QString admin_id() { return repo->_get_active_users().front().value("id").toString(); }
  // Writes the row directly instead of through create_staff(), which lets tests store duplicate
  // user names, blank names and further administrators. The password is still hashed by the
  // repository so that the dialog's check can match it.
  QString add_user(const QString& username, const QString& full_name, const QString& role, const QString& password) {
    const QString id = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO users (id, profile_id, username, full_name, password_hash, role) "
                                          "VALUES (%s, %s, %s, %s, %s, %s)"),
                           {id, pid, username, full_name, repo->hash_password(password), role});
    return id;
  }
  // Uses show() and not exec(), so control returns to the test at once and result() can be read
  // after each step.
  std::unique_ptr<UserLoginDialog> dialog(const core::SafeLangDict& lang = {}) {
    auto d = std::make_unique<UserLoginDialog>(*sm, lang);
    d->show();
    return d;
  }
  // Types the password and presses Login; returns the box that came up (empty text when none).
  QString submit(UserLoginDialog& d, const QString& password) {
    d.pass_edit->setText(password);
    // Created before the click: a box that blocks inside the click runs its own event loop, and
    // that loop fires the closer's timers.
    BoxCloser closer;
    QTest::mouseClick(d.login_button, Qt::LeftButton);
    // A box that comes later than the click comes with the timers due meanwhile.
    if (!closer.seen()) {
      EXPECT_TRUE(testsupport::wait_past_timers(50));
    }
    if (closer.seen()) {
      EXPECT_EQ(closer.title(), QStringLiteral("Hata"));
    }
    return closer.text();
  }
  // Lists the rows as the user sees them. A separator carries no user data, which is how it is
  // told from a user row, and it comes out as "---".
  QStringList entries(const UserLoginDialog& d) {
    QStringList out;
    for (int i = 0; i < d.user_combo->count(); ++i)
      out << (d.user_combo->itemData(i).isValid() ? d.user_combo->itemText(i) : QStringLiteral("---"));
    return out;
  }

  QString pid;
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<core::db::SettingsManager> sm;
  std::unique_ptr<AuthRepository> repo;
};

}  // namespace

// SetUp inserts a profile but no user, so the single administrator listed here was created by the
// objects built on that profile.
TEST_F(LoginDialogDb, FreshProfileAdminEntersWithoutPassword) {
  auto d = dialog();
  EXPECT_EQ(entries(*d), (QStringList{"Yönetici (Admin)"}));
  EXPECT_EQ(d->windowTitle(), QStringLiteral("User Login"));
  EXPECT_EQ(d->pass_edit->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(d->selected_user_role);
  // Before sign-in the depots are an empty list, meaning nothing is allowed. After an
  // administrator signs in the same field has no value at all, meaning no list applies.
  EXPECT_EQ(d->selected_allowed_depots, std::optional<QStringList>(QStringList()));

  EXPECT_EQ(submit(*d, QString()), QString());
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->selected_user_role, std::optional<QString>("admin"));
  EXPECT_EQ(d->selected_username, std::optional<QString>("admin"));
  EXPECT_EQ(d->selected_user_name, std::optional<QString>("Yönetici"));
  EXPECT_EQ(d->selected_user_permissions, QVariant(QStringLiteral("ALL")));
  EXPECT_FALSE(d->selected_allowed_depots);
  EXPECT_FALSE(d->selected_allowed_cash);
  EXPECT_FALSE(d->selected_allowed_card);
}

TEST_F(LoginDialogDb, ProfilePasswordRefusesEmptyAndWrongThenAccepts) {
  // Once the profile has a password, the administrator who could enter with an empty field in the
  // fresh profile is refused.
  repo->set_profile_password("kilit");
  core::SafeLangDict tr;
  tr.insert("role_admin", QStringLiteral("Yönetici"));
  tr.insert("user_login", QStringLiteral("Kullanıcı Girişi"));
  auto d = dialog(tr);
  // The row is the full name followed by the role text in brackets. Here the dictionary's
  // role_admin equals the name, hence the doubled word; without the dictionary it reads "Yönetici
  // (Admin)".
  EXPECT_EQ(entries(*d), (QStringList{"Yönetici (Yönetici)"}));
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Kullanıcı Girişi"));

  EXPECT_EQ(submit(*d, QString()), QStringLiteral("Sifre yanlis!"));
  EXPECT_TRUE(d->pass_edit->text().isEmpty());
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(submit(*d, QStringLiteral("yanlis")), QStringLiteral("Sifre yanlis!"));
  EXPECT_TRUE(d->pass_edit->text().isEmpty());
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->selected_user_permissions.isValid());

  EXPECT_EQ(submit(*d, QStringLiteral("kilit")), QString());
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->selected_user_permissions, QVariant(QStringLiteral("ALL")));
}

TEST_F(LoginDialogDb, AdminMustAlsoPassProfilePassword) {
  repo->set_profile_password("kilit");
  auto d = dialog();
  // The administrator's own hash no longer follows the profile password.
  db().execute_non_query(QStringLiteral("UPDATE users SET password_hash = %s WHERE id = %s"),
                         {repo->hash_password("kendi"), admin_id()});
  // "kendi" matches the administrator's own hash but not the profile password "kilit", so a match
  // on the user's hash alone must not let an administrator in.
  EXPECT_EQ(submit(*d, QStringLiteral("kendi")), QStringLiteral("Sifre yanlis!"));
  EXPECT_TRUE(d->pass_edit->text().isEmpty());
  EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(LoginDialogDb, ListOrderAdminsSeparatorStaffByName) {
  repo->set_profile_password("kilit");
  add_user("zeynep", "Zeynep", "employee", "z");
  add_user("ahmet", "Ahmet", "employee", "a");
  add_user("AHMET ", "Ahmet İkinci", "employee", "a");  // same user name and role: dropped
  add_user("", "", "employee", "x");
  add_user("mudur", "Müdür", "admin", "kilit");
  auto d = dialog();
  // Five users are added to the one administrator, one is dropped as a duplicate after trimming
  // and ignoring case, and the separator makes six rows. The blank name sorts first among staff
  // and leaves only the role text.
  EXPECT_EQ(entries(*d), (QStringList{"Müdür (Admin)", "Yönetici (Admin)", "---", " (Staff)", "Ahmet (Staff)",
                                      "Zeynep (Staff)"}));
}

TEST_F(LoginDialogDb, OnlyStaffOrOnlyAdminsHaveNoSeparator) {
  repo->set_profile_password("kilit");
  add_user("mudur", "", "admin", "kilit");
  auto admins_only = dialog();
  // An empty full name is replaced by the user name. The lower-case "mudur" still comes before
  // "Yönetici", which a plain code point comparison would reverse, so case does not decide the
  // order.
  EXPECT_EQ(entries(*admins_only), (QStringList{"mudur (Admin)", "Yönetici (Admin)"}));

  db().execute_non_query(QStringLiteral("UPDATE users SET is_active = 0 WHERE role = 'admin'"));
  add_user("satis", "Satış", "employee", "s");
  // Not shown, because the list is already filled by the constructor.
  auto staff_only = std::make_unique<UserLoginDialog>(*sm, core::SafeLangDict());
  EXPECT_EQ(entries(*staff_only), (QStringList{"Satış (Staff)"}));
}

TEST_F(LoginDialogDb, StaffSignInHandsBackRights) {
  repo->set_profile_password("kilit");
  const QString id = repo->create_staff(QVariantMap{{"username", "ayse"},
                                                    {"name", "Ayşe"},
                                                    {"password_hash", repo->hash_password(" gizli ")},
                                                    {"permissions", QStringList{"perm_reports", "dashboard"}},
                                                    {"allowed_depots", QStringList{"d1", "d2"}},
                                                    {"allowed_card_accounts", QStringList{"k1"}}});
  auto d = dialog();
  // Rows carry the user's id as item data, so the choice does not depend on the row's position or
  // label.
  d->user_combo->setCurrentIndex(d->user_combo->findData(id));
  EXPECT_EQ(submit(*d, QStringLiteral("gizli")), QStringLiteral("Sifre yanlis!"));  // not trimmed

  // Enter in the password field runs the same check.
  d->pass_edit->setText(QStringLiteral(" gizli "));
  QTest::keyClick(d->pass_edit, Qt::Key_Return);
  ASSERT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->selected_user_role, std::optional<QString>("employee"));
  EXPECT_EQ(d->selected_username, std::optional<QString>("ayse"));
  EXPECT_EQ(d->selected_user_name, std::optional<QString>("Ayşe"));
  // Sorted before comparing, since the order of granted rights is not part of what is checked.
  QStringList perms = d->selected_user_permissions.toStringList();
  perms.sort();
  EXPECT_EQ(perms, (QStringList{"dashboard", "perm_reports"}));
  QStringList depots = d->selected_allowed_depots.value();
  depots.sort();
  EXPECT_EQ(depots, (QStringList{"d1", "d2"}));
  // No cash accounts were granted, so staff get an empty list. It must not be left without a
  // value, which is what an administrator gets and would mean no restriction.
  EXPECT_EQ(d->selected_allowed_cash, std::optional<QStringList>(QStringList()));
  EXPECT_EQ(d->selected_allowed_card, std::optional<QStringList>(QStringList{"k1"}));
}

TEST_F(LoginDialogDb, OneEnterAfterAWrongPasswordIsOneCheck) {
  // The passwordless administrator would be signed in by a second check of the emptied field.
  struct Case {
    const char* name;
    bool staff;
    bool key_in_password_field;  // else in the user list, where Enter presses Login
  } cases[] = {
      {"staff, password field", true, true},
      {"staff, user list", true, false},
      {"passwordless admin, password field", false, true},
  };
  const QString staff_id = add_user(QStringLiteral("ali"), QStringLiteral("Ali"), QStringLiteral("employee"),
                                    QStringLiteral("dogru"));
  // The order of the cases matters: the last one deactivates the staff user, whom the first two
  // need in the list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.staff) {
      db().execute_non_query(QStringLiteral("UPDATE users SET is_active = 0 WHERE id = %s"), {staff_id});
      // Confirms the condition that makes this case meaningful: with an empty field this
      // administrator would be let in, so a second check would show up as an accepted dialog.
      ASSERT_TRUE(repo->can_passwordless_login(admin_id(), pid));
    }
    auto d = dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    if (c.staff) d->user_combo->setCurrentIndex(d->user_combo->findData(staff_id));
    d->pass_edit->setText(QStringLiteral("yanlis"));
    QWidget* target = c.key_in_password_field ? static_cast<QWidget*>(d->pass_edit) : d->user_combo;
    target->setFocus();
    // Must exist before the key press so that it catches the first box. It records each box it
    // sees, which lets the test tell one refusal from two.
    startuptest::ModalScript boxes;
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.seen().empty(); }, 60000));
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen().front().text, QStringLiteral("Sifre yanlis!"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->selected_username);
  }
}

TEST_F(LoginDialogDb, EmptyListAndCancel) {
  auto d = dialog();
  // With no row there is no current user, so the refusal must name the missing choice and not the
  // password.
  d->user_combo->clear();
  EXPECT_EQ(submit(*d, QString()), QStringLiteral("Kullanici secilmedi."));
  EXPECT_TRUE(d->isVisible());
  QTest::mouseClick(d->cancel_button, Qt::LeftButton);
  EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(LoginDialogDb, ExecEndsAcceptedThroughTheCheck) {
  UserLoginDialog d(*sm, core::SafeLangDict());
  // exec() blocks, so the click is queued beforehand and runs inside the dialog's own event loop,
  // when it is already the active modal widget.
  QTimer::singleShot(0, [&d] {
    EXPECT_EQ(QApplication::activeModalWidget(), &d);
    QTest::mouseClick(d.login_button, Qt::LeftButton);
  });
  // The dialog is the timer's context object, so the call is dropped if the dialog is destroyed
  // first.
  QTimer::singleShot(3000, &d, &QDialog::reject);  // never left open if the check failed
  EXPECT_EQ(d.exec(), QDialog::Accepted);
}

TEST(LoginDialogStyles, DerivedColours) {
  // A light background is darkened, a dark one lightened.
  const QString light = UserLoginDialog::_style_sheet_for(QVariantMap{{"background", "#F1F8E9"}});
  EXPECT_TRUE(light.startsWith(QStringLiteral("QDialog { background-color: ") + QColor("#F1F8E9").darker(170).name()))
      << light.toStdString();
  const QString dark = UserLoginDialog::_style_sheet_for(QVariantMap{{"background", "#202020"}});
  EXPECT_TRUE(dark.startsWith(QStringLiteral("QDialog { background-color: ") + QColor("#202020").lighter(115).name()));
  // The map holds only a background, so these two colours must come from the defaults.
  EXPECT_TRUE(dark.contains(QStringLiteral("QPushButton:pressed { background-color: #d32f2f; }")));
  EXPECT_TRUE(dark.contains(QStringLiteral("QPushButton#primaryButton { background-color: #285430;")));
}

TEST_F(LoginDialogDb, CustomThemeReplacesBuiltIn) {
  // The file has to be in place before the dialog is built. No theme name is stored, so the key in
  // the file replaces the default theme.
  QDir().mkpath(core::get_app_data_directory());
  QFile file(themes_path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"Green Harmony": {"primary": "#112233", "danger": "#445566"}})");
  file.close();
  auto d = dialog();
  EXPECT_TRUE(d->styleSheet().contains(QStringLiteral("QPushButton#primaryButton { background-color: #112233;")));
  EXPECT_TRUE(d->styleSheet().contains(QStringLiteral("QPushButton:pressed { background-color: #445566; }")));

  // An unknown theme name falls back to the built-in one.
  sm->set_setting("theme_name", QStringLiteral("Yok Böyle"));
  auto fallback = dialog();
  // The custom file is still there with #112233 under the default theme's name, so the fallback
  // must take the built-in colours and not the replacement.
  EXPECT_TRUE(fallback->styleSheet().contains(QStringLiteral("QPushButton#primaryButton { background-color: #285430;")));
}

TEST(LoginDialogThemes, CustomThemeFileForms) {
  const QString path = QDir(core::get_app_data_directory()).filePath(QStringLiteral("custom_themes.json"));
  QDir().mkpath(core::get_app_data_directory());
  // The file closes when the lambda returns, so the loader that runs next reads the complete
  // bytes.
  auto write = [&](const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  };
  {
    managertest::LogCapture log;
    QFile::remove(path);
    EXPECT_TRUE(core::auth::_load_custom_themes().isEmpty());
    write(R"([{"primary": "#000000"}])");
    EXPECT_TRUE(core::auth::_load_custom_themes().isEmpty());
    // A missing file and valid JSON that is not an object both give an empty map silently; only
    // text that cannot be parsed is logged. The count is taken before the broken file is written
    // to keep the two apart.
    EXPECT_EQ(log.count_containing(QStringLiteral("Custom theme file could not be read")), 0);
    write("{broken");
    EXPECT_TRUE(core::auth::_load_custom_themes().isEmpty());
    EXPECT_EQ(log.count_containing(QStringLiteral("Custom theme file could not be read: ")), 1);
  }
  write(R"({"Gece": {"background": "#101010"}})");
  EXPECT_EQ(core::auth::_load_custom_themes().value("Gece").toMap().value("background").toString(),
            QStringLiteral("#101010"));
  QFile::remove(path);
}

TEST_F(LoginDialogDb, DatabaseFailureKeepsDialogOpen) {
  auto d = dialog();
  // Dropped only after the dialog is built, so the user list is filled and the failure strikes the
  // password check itself.
  testsupport::drop_database(database_name());
  managertest::LogCapture log;
  d->pass_edit->setText(QStringLiteral("gizli"));
  BoxCloser closer;
  QTest::mouseClick(d->login_button, Qt::LeftButton);
  ASSERT_TRUE(closer.seen());
  EXPECT_EQ(closer.title(), QStringLiteral("Hata"));
  EXPECT_EQ(closer.text(), QString::fromUtf8(SIGN_IN_CHECK_FAILED));
  EXPECT_TRUE(d->isVisible());
  EXPECT_NE(d->result(), QDialog::Accepted);
  EXPECT_EQ(log.count_containing(QStringLiteral("Giris dogrulanamadi: ")), 1);
  // The typed password must not reach the log, not even as part of the database error.
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("gizli")));
}
