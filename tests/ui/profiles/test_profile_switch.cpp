// Moving from the open profile to another one: the names offered to the transfer pages, the switch
// list, the direct switch with its splash and exit code, and the end of the window when another
// installation deletes the open profile.

#include "ui/window/main_window.h"

#include "cloud_standin/standin_server.h"
#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/records/data_manager.h"
#include "support/event_loop.h"
#include "support/screenshot.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/standin_session.h"
#include "support/window_fixture.h"
#include "ui/widgets/busy_dialog.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedPrompts;

class ProfileSwitch : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    prompts = std::make_unique<ScriptedPrompts>();
    win = open_window();
  }
  // The window goes down first, while the prompts and the base fixture still exist. The services
  // switch and the account record are reset here and not in the cloud test, because a failed
  // ASSERT leaves a test body early but still runs TearDown.
  void TearDown() override {
    win.reset();
    set_window_runtime_services_enabled(false);
    core::TenantManager().clear_account_record();
    prompts.reset();
    WindowTest::TearDown();
  }

  // The flags are QVariants so that an invalid QVariant() can store NULL, a third state beside 0
  // and 1. The row is created by add_profile first and its flags are overwritten afterwards.
  QString add_profile_row(const QString& name, const QVariant& is_active, const QVariant& is_deleted) {
    const QString id = add_profile(name);
    db().execute_non_query("UPDATE profiles SET is_active = %s, is_deleted = %s WHERE id = %s",
                           {is_active, is_deleted, id});
    return id;
  }

  // Each call gives the window a new list and lets it do the filling. An earlier list stays a
  // child of the window until the window is destroyed, so its item pointers must not be mixed with
  // the new ones.
  QListWidget* list() {
    win->profile_switch_list = new QListWidget(win.get());
    win->_populate_profile_switch_list();
    return win->profile_switch_list;
  }

  // Declared before win: members are destroyed in reverse order, so the window goes before the
  // prompts even without TearDown.
  std::unique_ptr<ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
};

TEST_F(ProfileSwitch, OtherProfileNamesAreTheActiveOnesByNameWithoutTheOpenOne) {
  EXPECT_TRUE(win->_get_other_profile_names().isEmpty());
  // Written as B, A, C so that the sorted result cannot come from the insert order. Of the six
  // rows three drop out: one inactive, one deleted, one with a blank name.
  add_profile_row("B", 1, 0);
  add_profile_row("A", 1, QVariant());  // no deletion flag counts as not deleted
  add_profile_row("C", 1, 0);
  add_profile_row("Kapalı", 0, 0);
  add_profile_row("Silinmiş", 1, 1);
  add_profile_row("  ", 1, 0);
  EXPECT_EQ(win->_get_other_profile_names(), (QStringList{"A", "B", "C"}));
}

TEST_F(ProfileSwitch, AFailedQueryGivesNoProfilesAndOneLogLine) {
  add_profile_row("A", 1, 0);
  // Renaming the table makes the queries fail while keeping the rows. The name is restored before
  // the checks, so later database work finds the table again.
  db().execute_non_query("RENAME TABLE profiles TO profiles_away");
  testsupport::LogLines log;
  const QStringList names = win->_get_other_profile_names();
  const QList<QVariantMap> profiles = win->_get_available_profiles();
  db().execute_non_query("RENAME TABLE profiles_away TO profiles");
  EXPECT_TRUE(names.isEmpty());
  EXPECT_TRUE(profiles.isEmpty());
  // The two texts differ before the colon, so neither count can pick up the other's line: two
  // calls, one line of each kind.
  EXPECT_EQ(log.count_containing("ERROR - Profil listesi DB'den alınamadı: "), 1);
  EXPECT_EQ(log.count_containing("ERROR - Profil listesi alınamadı: "), 1);
}

TEST_F(ProfileSwitch, TheListShowsTheActiveProfilesInOrderAndMarksTheOpenOne) {
  const QString b = add_profile_row("B", 1, 0);
  const QString a = add_profile_row("A", 1, QVariant());
  // An is_active of 2 does not count as active, so the list holds three rows: A, B and the open
  // profile.
  add_profile_row("Kapalı", 2, 0);
  struct Case {
    const char* name;
    bool by_id;
  };
  for (const Case c : {Case{"by id", true}, Case{"by name, without a profile id", false}}) {
    SCOPED_TRACE(c.name);
    const QString own_id = win->data_manager->profile_id;
    // With the id blank, the open profile can be recognised by its name alone. The id is put back
    // straight after filling, before the checks and the next round.
    if (!c.by_id) win->data_manager->profile_id.clear();
    QListWidget* shown = list();
    win->data_manager->profile_id = own_id;
    ASSERT_EQ(shown->count(), 3);
    EXPECT_EQ(shown->item(0)->text(), "A");
    EXPECT_EQ(shown->item(1)->text(), "B");
    EXPECT_EQ(shown->item(2)->text(), "Merkez (Aktif)");
    EXPECT_EQ(shown->item(2)->foreground().color(), QColor("#2E7D32"));
    EXPECT_EQ(shown->item(2)->data(Qt::UserRole + 1), QVariant(true));
    for (int row : {0, 1}) {
      // The other rows carry no mark at all, not a false one, so a reader of this role has to
      // accept an invalid QVariant.
      EXPECT_FALSE(shown->item(row)->data(Qt::UserRole + 1).isValid());
      EXPECT_EQ(shown->item(row)->foreground().style(), Qt::NoBrush);
    }
    EXPECT_EQ(shown->item(0)->data(Qt::UserRole).toMap(), (QVariantMap{{"id", a}, {"name", "A"}}));
    EXPECT_EQ(shown->item(1)->data(Qt::UserRole).toMap(), (QVariantMap{{"id", b}, {"name", "B"}}));
    EXPECT_EQ(shown->item(2)->data(Qt::UserRole).toMap(), (QVariantMap{{"id", profile_id}, {"name", "Merkez"}}));
  }
}

TEST_F(ProfileSwitch, WithoutTheListNothingIsFilled) {
  win->profile_switch_list = nullptr;  // a window whose settings tab is not built
  testsupport::LogLines log;
  // A null list is a normal state here: filling returns without creating a widget or logging an
  // error.
  win->_populate_profile_switch_list();
  EXPECT_TRUE(win->profile_switch_list.isNull());
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ProfileSwitch, TheOpenProfileAndEmptyTargetsAreRefusedWithoutAWord) {
  add_profile_row("B", 1, 0);
  QListWidget* shown = list();
  win->show();
  win->_on_profile_switch_item_clicked(shown->item(1));  // Merkez (Aktif)
  win->_on_profile_switch_item_clicked(nullptr);
  // This item has text but no id and name map under Qt::UserRole, so the click finds no target in
  // it.
  auto* bare = new QListWidgetItem("Bilgisiz", shown);
  win->_on_profile_switch_item_clicked(bare);
  // The open profile's name is enough for a refusal, even with a foreign id. The next two calls
  // each lack one half of the target: an empty id, then a blank name.
  win->_switch_to_profile_direct("başka-id", "Merkez");
  win->_switch_to_profile_direct("", "B");
  win->_switch_to_profile_direct("x", "  ");
  EXPECT_FALSE(win->_pending_profile_switch.isValid());
  EXPECT_FALSE(win->_is_switching_profile);
  EXPECT_TRUE(win->isVisible());
  EXPECT_TRUE(win->conflict_check_timer->isActive());
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(ProfileSwitch, ADirectSwitchShowsTheSplashHidesTheWindowAndEndsTheLoopWithFive) {
  const QString target = add_profile_row("Şube", 1, 0);
  QListWidget* shown = list();
  win->show();
  QString splash_text;
  bool hidden_at_exit = false;
  const int code = testsupport::run_until_exit([&] {
    // "Merkez" sorts before "Şube", so row 1 is the target. The splash is read inside the
    // callback, right after the click; if there were none, splash_text would stay empty and fail
    // its check below instead of crashing.
    win->_on_profile_switch_item_clicked(shown->item(1));
    if (auto* splash = qobject_cast<StartupSplash*>(win->_profile_switch_splash.data())) {
      splash_text = splash->message_label->text();
      testsupport::save_screenshot(splash, "profile-switch-splash.png");
    }
    hidden_at_exit = !win->isVisible();
  });
  EXPECT_EQ(code, 5);
  EXPECT_EQ(splash_text, "'Şube' profili aciliyor...");
  EXPECT_TRUE(hidden_at_exit);
  // The pending switch holds the same id and name map that the clicked item carried.
  EXPECT_EQ(win->_pending_profile_switch.toMap(), (QVariantMap{{"id", target}, {"name", "Şube"}}));
  EXPECT_TRUE(win->_is_switching_profile);
  EXPECT_FALSE(win->conflict_check_timer->isActive());
  EXPECT_TRUE(prompts->calls().isEmpty());

  // The start-up loop closes the splash; a second close finds nothing.
  QPointer<QWidget> splash = win->_profile_switch_splash;
  ASSERT_FALSE(splash.isNull());
  win->_close_profile_switch_splash();
  EXPECT_TRUE(win->_profile_switch_splash.isNull());
  win->_close_profile_switch_splash();
  // The window drops its pointer at once, but the widget itself may be deleted later from the
  // event loop. The separate QPointer taken above follows the widget, hence the wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 60000));
}

TEST_F(ProfileSwitch, ClosingWithoutASplashDoesNothing) {
  win->_close_profile_switch_splash();
  win->_close_profile_switch_splash();
  EXPECT_TRUE(win->_profile_switch_splash.isNull());
}

TEST_F(ProfileSwitch, DeletionsOfOtherProfilesOnlyShowAStatusText) {
  struct Case {
    const char* name;
    QVariantMap payload;
    QString status;
  };
  // The name is trimmed, and the id stands in when there is no name. Without a usable id nothing
  // is shown, even when the name is that of the open profile.
  const std::vector<Case> cases{
      {"with a name", {{"profile_id", "p-2"}, {"profile_name", " Şube "}}, "Profil senkronizasyondan silindi: Şube"},
      {"without a name", {{"profile_id", "p-2"}}, "Profil senkronizasyondan silindi: p-2"},
      {"without an id", {{"profile_name", "Merkez"}}, ""},
      {"a blank id", {{"profile_id", "  "}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::shown_texts(*win).clear();
    win->_on_profile_deleted(c.payload);
    EXPECT_EQ(testsupport::shown_texts(*win).last(), c.status);
    EXPECT_TRUE(prompts->calls().isEmpty());
    EXPECT_TRUE(win->conflict_check_timer->isActive());
  }
}

TEST_F(ProfileSwitch, TheDeletionOfTheOpenProfileWarnsAndEndsTheLoopWithTwo) {
  struct Case {
    const char* name;
    QVariantMap payload;
    QString shown;
  };
  const std::vector<Case> cases{
      {"named", {{"profile_name", "Eski Ad"}}, "Eski Ad"},
      {"unnamed: the window's name", {}, "Merkez"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before left its window hidden with the timer stopped, so each case needs a new
    // one.
    win = open_window();
    win->show();
    QVariantMap payload = c.payload;
    // The blanks around the id check that it is trimmed before it is compared with the open
    // profile's id.
    payload.insert("profile_id", " " + profile_id + " ");
    // The answer is queued before the handler runs, because the warning is raised inside it.
    prompts->answer(0);
    const int code = testsupport::run_until_exit([&] { win->_on_profile_deleted(payload); });
    EXPECT_EQ(code, 2);
    ASSERT_FALSE(prompts->calls().isEmpty());
    EXPECT_EQ(prompts->calls().last().icon, prompts::Icon::Warning);
    EXPECT_EQ(prompts->calls().last().title, "Profil Silindi");
    EXPECT_EQ(prompts->calls().last().text,
              "'" + c.shown + "' profili uzak sistemden silindi. Profil seçim ekranına dönülecek.");
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(win->conflict_check_timer->isActive());
    // Unlike a direct switch, this way out names no next profile.
    EXPECT_FALSE(win->_pending_profile_switch.isValid());
  }
}

TEST_F(ProfileSwitch, TheRestartToTheProfileDialogAsksFirst) {
  // Answer 1 declines: the call returns outside any exit loop after one question. Answer 0 goes
  // ahead and ends the loop with 2.
  prompts->answer(1);
  win->_switch_profile();
  EXPECT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->calls().first().title, "switch_profile");
  prompts->answer(0);
  EXPECT_EQ(testsupport::run_until_exit([&] { win->_switch_profile(); }), 2);
}

// The worker's periodic reconciliation finds the open profile deleted at the cloud: it deletes it
// here and the window goes back to the profile dialog.
TEST_F(ProfileSwitch, ACloudTombstoneOfTheOpenProfileEndsTheWindowWithTwo) {
  cloud_standin::CloudStandin standin{cloud_standin::StandinSettings{}};
  standin.start();
  qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
  core::TenantManager account;
  testsupport::sign_in_to_standin(standin, account);
  // The profile must be in the cloud catalogue before it can be deleted there.
  standin.add_catalogue_profile(profile_id.toStdString(), "Merkez");
  core::ProfileSyncService(db(), &account).delete_remote_profile(profile_id, "Merkez");
  // The cloud deletion above leaves no trace here: only the cloud knows.
  ASSERT_EQ(db().fetch_all("SELECT id FROM profiles WHERE id = %s AND COALESCE(is_deleted, 0) = 0", {profile_id}).size(),
            1);

  // The services switch is set before the new window opens, and the window opens inside the loop,
  // so an exit requested during or after opening is caught.
  win.reset();
  set_window_runtime_services_enabled(true);
  prompts->answer(0);
  int code = -1;
  code = testsupport::run_until_exit([&] { win = open_window(); }, 30000);
  EXPECT_EQ(code, 2);
  bool warned = false;
  // Other boxes may be recorded too, so the whole list is searched for the warning.
  for (const auto& call : prompts->calls()) warned = warned || call.title == "Profil Silindi";
  EXPECT_TRUE(warned);
  EXPECT_TRUE(db().fetch_all("SELECT id FROM profiles WHERE id = %s AND COALESCE(is_deleted, 0) = 0", {profile_id})
                  .isEmpty());
  // The window goes before the server stops and before the local account object leaves scope.
  win.reset();
  standin.stop();
}

}  // namespace
