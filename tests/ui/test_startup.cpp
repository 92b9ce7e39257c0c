/*
 * Runs the whole start-up through run_startup() against a test database with two profiles, and
 * judges it by its exit status, its log and the windows it asked for. StartupRoad::steps()
 * replaces the interactive steps with counters and scripted answers: choices feeds the profile
 * dialog, and turns tells each ScriptedWindow how to end the event loop. A test fills these
 * queues, overrides the steps it is about, then makes the blocking call. Timers and modal scripts
 * that act during the run must therefore be in place beforehand. Two further tests cover the
 * administrator's user record and the process locale without the fixture.
 */
#include "ui/startup/app_startup.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/auth/auth_repository.h"
#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "support/scoped_locale.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "support/window_parts.h"
#include "test_startup_modal.h"
#include "ui/window/runtime_services.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <clocale>
#include <thread>

using namespace ui::startup;
using startuptest::ConfigLog;
using startuptest::ModalScript;

namespace {

// The cast checks nothing at run time, so a QApplication must already exist when a test calls
// this.
QApplication& application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// What the window of one turn does: the code it ends the event loop with and the switch it leaves.
struct Turn {
  int code = 0;
  // A real switch is a map with an id and a name, as pending() builds. It is a QVariant so that a
  // test can also leave a value of the wrong type.
  QVariant pending;
};

// A stand-in main window: once shown it releases the start-up splash, as the real window does at
// the end of its start-up, and ends the event loop with its code.
class ScriptedWindow : public ProfileWindow {
 public:
  ScriptedWindow(Turn turn, QPointer<StartupSplash> splash) : turn_(std::move(turn)), splash_(splash) {
    // The widget has no parent and is held through a QPointer, which turns null if something else
    // deletes it first. The destructor relies on that.
    widget_ = new QWidget();
  }
  ~ScriptedWindow() override {
    if (widget_) widget_->deleteLater();
  }
  QWidget* widget() override { return widget_; }
  int exec_window() override {
    // The code and the splash pointer are copied so that the timer's lambda doesn't reach back
    // into this window.
    const int code = turn_.code;
    QPointer<StartupSplash> splash = splash_;
    // QCoreApplication::exit() has no effect before the loop runs, so it is queued here and takes
    // effect once exec_window() has entered the loop.
    QTimer::singleShot(0, [code, splash] {
      if (splash) {
        splash->close();
        splash->deleteLater();
      }
      QCoreApplication::exit(code);
    });
    return ProfileWindow::exec_window();  // the program's own: show maximised, run the loop
  }
  QVariant pending_profile_switch() const override { return turn_.pending; }

 private:
  Turn turn_;
  QPointer<StartupSplash> splash_;
  QPointer<QWidget> widget_;
};

// A record of what the window factory was given, copied at that moment so it can be checked after
// the run. The splash is reduced to a flag because it is deleted soon after. The factory fills
// this by position, so the order of the fields matters.
struct WindowSeen {
  QString profile_name;
  QString profile_file_path;
  QVariantMap user_data;
  bool is_boss_mode = false;
  bool had_splash = false;
  QString data_manager_profile_id;
};

QVariantMap pending(const QString& id, const QString& name) {
  return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

}  // namespace

// The profiles "Merkez" and "Şube" exist before each run and no account is stored. A test that
// wants a cloud session calls store_account() first.
class StartupRoad : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // The account record decides whether the cloud sign-in is shown, so one left over from
    // elsewhere would change the path of the run. It is cleared before and after each test.
    core::TenantManager().clear_account_record();
    core::ProfileSyncService service(db());
    a_id = service.create_local_profile(QStringLiteral("Merkez")).value("id").toString();
    b_id = service.create_local_profile(QStringLiteral("Şube")).value("id").toString();
  }
  void TearDown() override {
    core::TenantManager().clear_account_record();
    DatabaseTest::TearDown();
  }

  // Steps that never show a dialog of their own; each test replaces what it drives.
  StartupSteps steps() {
    // The lambdas capture the fixture, so the returned steps are usable only while the test object
    // lives.
    StartupSteps s;
    s.database = [this] {
      ++database_requests;
      return db_shared();
    };
    s.cloud_sign_in = [this](core::TenantManager&, const core::SafeLangDict&) {
      ++cloud_sign_ins;
      return true;
    };
    s.profile_bootstrap = [this](core::BaseDBAdapter&, core::TenantManager&) { ++bootstraps; };
    s.choose_profile = [this](const core::SafeLangDict&, core::BaseDBAdapter&) -> std::optional<ProfileChoice> {
      ++profile_dialogs;
      // An empty queue acts as a cancelled dialog, which ends the program. A test whose last
      // window sends the run back to the dialog needs no extra entry, but that call is still
      // counted.
      if (choices.empty()) return std::nullopt;
      ProfileChoice next = choices.front();
      choices.pop_front();
      return next;
    };
    s.user_sign_in = [this](core::db::SettingsManager&, const core::SafeLangDict&) -> std::optional<QVariantMap> {
      ++user_sign_ins;
      // Declines by default, so a run that reaches the sign-in without a test providing a user
      // ends before a window opens.
      return std::nullopt;
    };
    s.window_factory = [this](const WindowArguments& arguments) -> std::unique_ptr<ProfileWindow> {
      windows.push_back({arguments.profile_name, arguments.profile_file_path, arguments.user_data,
                         arguments.is_boss_mode, !arguments.startup_splash.isNull(),
                         arguments.data_manager ? arguments.data_manager->profile_id : QString()});
      // An unscripted window fails the test but still gets a turn with code 0, so the run ends
      // instead of waiting in the event loop.
      EXPECT_FALSE(turns.empty()) << "a window nobody scripted";
      Turn turn = turns.empty() ? Turn{0, {}} : turns.front();
      if (!turns.empty()) turns.pop_front();
      return std::make_unique<ScriptedWindow>(turn, arguments.startup_splash);
    };
    s.desktop_sign_out = [this](core::TenantManager&) { order << QStringLiteral("sign_out"); };
    // Nothing is launched. The step records the state at this moment, because the order matters:
    // after the run the database is closed in any case, and a check made then couldn't tell
    // whether the restart had waited for it.
    s.start_process = [this](const QString& program, const QStringList& arguments, const QString& folder) {
      order << QStringLiteral("start_process");
      restarted_with = {program, arguments.join('|'), folder};
      db_connected_at_restart = db().is_connected();
      closing_logged_at_restart = log.count(QString::fromUtf8(CLOSING_LOG_LINE)) == 1;
      // Read through a new TenantManager, so the check sees the stored record and not what an
      // existing object remembers.
      account_empty_at_restart = core::TenantManager().load_account_record().empty();
      return true;
    };
    return s;
  }
  // Any name other than "Merkez" gets the id of "Şube", so this suits those two names only.
  ProfileChoice one(const QString& name) { return {name == "Merkez" ? a_id : b_id, name}; }
  QStringList window_names() const {
    QStringList out;
    for (const auto& w : windows) out << w.profile_name;
    return out;
  }
  // With this record in place the run skips the cloud sign-in and goes on to the profile
  // bootstrap.
  void store_account(const QString& token) {
    core::TenantManager().save_account_record(core::AccountRecord(
        nlohmann::ordered_json{{"customer_username", "demo"}, {"api_token", token.toStdString()}}));
  }

  QString a_id, b_id;
  ConfigLog log;
  // Both queues are used up from the front, one entry for each dialog or window. Entries that
  // remain after a run mean that fewer were opened than planned.
  std::deque<ProfileChoice> choices;
  std::deque<Turn> turns;
  std::vector<WindowSeen> windows;
  int database_requests = 0, cloud_sign_ins = 0, bootstraps = 0, profile_dialogs = 0, user_sign_ins = 0;
  QStringList order;
  QStringList restarted_with;
  // Each flag starts at the opposite of what the restart test expects, so the test can't pass if
  // start_process was never called.
  bool db_connected_at_restart = true, closing_logged_at_restart = false, account_empty_at_restart = false;
};

TEST_F(StartupRoad, ExitCodesDriveTheProfileLoop) {
  // 2 shows the dialog even with a switch left behind; 5 opens the switch without a dialog; 5 with a
  // switch that is no map shows the dialog; any other code ends the program with it.
  choices = {one("Merkez"), one("Merkez"), one("Şube")};
  turns = {{2, pending(b_id, "Şube")}, {5, pending(b_id, "Şube")}, {5, QStringLiteral("Şube")}, {7, {}}};
  // The first dialog gives Merkez, which ends with 2; the second gives Merkez again, which ends
  // with 5 and opens Şube directly. That ends with 5 and a plain text, so the third dialog follows
  // and gives Şube, which ends with 7. In all that is three dialogs and four windows.
  const int status = run_startup(application(), steps());

  EXPECT_EQ(status, 7);
  EXPECT_EQ(profile_dialogs, 3);
  EXPECT_EQ(window_names(), (QStringList{"Merkez", "Merkez", "Şube", "Şube"}));
  // The third window is the one opened by the switch without a dialog, so its data manager must
  // belong to the profile named in the switch.
  EXPECT_EQ(windows[2].data_manager_profile_id, b_id);
  EXPECT_TRUE(turns.empty());
  // The first window releases the splash; the later ones get none.
  EXPECT_TRUE(windows[0].had_splash);
  EXPECT_FALSE(windows[1].had_splash);
  // Every profile's only user is the passwordless administrator: no sign-in dialog.
  EXPECT_EQ(user_sign_ins, 0);
  EXPECT_EQ(windows[0].user_data.value("username").toString(), QStringLiteral("admin"));
  EXPECT_EQ(windows[0].user_data.value("name").toString(), QStringLiteral("Yönetici"));
  EXPECT_EQ(windows[0].user_data.value("permissions").toString(), QStringLiteral("ALL"));
  EXPECT_EQ(windows[0].user_data.keys().size(), 7);
  EXPECT_FALSE(windows[0].is_boss_mode);
  EXPECT_EQ(windows[0].profile_file_path, QStringLiteral("Merkez"));

  EXPECT_EQ(log.count(QString::fromUtf8(CLOSING_LOG_LINE)), 1);
  EXPECT_EQ(log.messages().constLast(), QString::fromUtf8(CLOSING_LOG_LINE));
  EXPECT_FALSE(db().is_connected());
  // None of these codes means a sign-out, so neither the remote sign-out nor a restart may have
  // run.
  EXPECT_TRUE(order.isEmpty());
}

TEST_F(StartupRoad, OrdinaryCloseEndsWithZero) {
  choices = {one("Merkez")};
  turns = {{0, {}}};
  EXPECT_EQ(run_startup(application(), steps()), 0);
  EXPECT_EQ(log.count(QString::fromUtf8(CLOSING_LOG_LINE)), 1);
}

// Code 4 is the sign-out: the remote session is ended, the stored account is cleared, and a new
// copy of the program is started as the very last step.
TEST_F(StartupRoad, SignOutRestartsOnlyAfterTheDatabaseIsClosed) {
  store_account(QStringLiteral("tok"));
  choices = {one("Merkez")};
  turns = {{4, {}}};
  StartupSteps s = steps();
  s.desktop_sign_out = [this](core::TenantManager&) {
    order << QStringLiteral("sign_out");
    // The remote sign-out fails on purpose, to show that this leaves a warning and doesn't hold up
    // the restart.
    throw core::RidodaError(QStringLiteral("sunucu yok"));
  };
  EXPECT_EQ(run_startup(application(), s), 0);

  EXPECT_EQ(order, (QStringList{"sign_out", "start_process"}));
  EXPECT_TRUE(log.any_starts_with(
      QStringLiteral("Ana kullanıcı çıkışında uzak masaüstü oturumu kapatılamadı: sunucu yok"), QtWarningMsg));
  // The new copy starts once this one has closed its database (and so stopped its server).
  EXPECT_FALSE(db_connected_at_restart);
  EXPECT_TRUE(closing_logged_at_restart);
  // The new copy starts at the cloud sign-in.
  EXPECT_TRUE(account_empty_at_restart);
  // The new copy gets the same program, folder and arguments. The list from Qt begins with the
  // program itself, so mid(1) leaves that out.
  EXPECT_EQ(restarted_with,
            (QStringList{QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1).join('|'),
                         QDir::currentPath()}));
  // The stored token stands for a session, so this run had no cloud sign-in and one bootstrap.
  EXPECT_EQ(cloud_sign_ins, 0);
  EXPECT_EQ(bootstraps, 1);
}

TEST_F(StartupRoad, AFailedRestartIsLoggedAndStillEndsWithZero) {
  choices = {one("Merkez")};
  turns = {{4, {}}};
  StartupSteps s = steps();
  // A false return means that the new copy didn't start. The old one is already closing by then,
  // so the failure can only be logged and the status stays 0.
  s.start_process = [](const QString&, const QStringList&, const QString&) { return false; };
  EXPECT_EQ(run_startup(application(), s), 0);
  EXPECT_TRUE(log.any_starts_with(QStringLiteral("Uygulama yeniden başlatılamadı: "), QtCriticalMsg));
}

TEST_F(StartupRoad, DatabaseFailureShowsTheBoxAndEndsWithOneWithoutTheClosingLine) {
  QVariantMap config = testsupport::test_db_config();
  // The working settings are bent so that connecting must fail: a local port picked as free, and
  // no socket entries, which could otherwise lead to the running server by another way.
  config.insert(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
  config.insert(QStringLiteral("port"), testsupport::free_tcp_port());
  config.remove(QStringLiteral("unix_socket"));
  config.remove(QStringLiteral("socket"));
  auto broken = std::make_shared<core::MySQLAdapter>(config, QStringLiteral("yok"));
  StartupSteps s = steps();
  s.database = [broken] { return broken; };
  ModalScript modals;
  // The answer has to be scripted beforehand, because run_startup() blocks in the error box until
  // something closes it.
  modals.then(ModalScript::press());

  EXPECT_EQ(run_startup(application(), s), 1);
  ASSERT_EQ(modals.seen().size(), 1);
  EXPECT_EQ(modals.seen()[0].title, QStringLiteral("Başlatma Hatası"));
  EXPECT_TRUE(modals.seen()[0].text.startsWith(QStringLiteral("Kritik Hata: Veritabanı başlatılamadı!\n\nDetay: ")))
      << modals.seen()[0].text.toStdString();
  EXPECT_EQ(log.count(QString::fromUtf8(CLOSING_LOG_LINE)), 0);
  EXPECT_EQ(profile_dialogs, 0);
}

TEST_F(StartupRoad, CancelInTheProfileDialogEndsWithZeroAfterTheClosingLine) {
  StartupSteps s = steps();
  // Replaces the scripted step, so choices plays no part and the modal script has to close the
  // dialog.
  s.choose_profile = default_choose_profile;  // the real dialog
  ModalScript modals;
  modals.then(ModalScript::reject_it());

  EXPECT_EQ(run_startup(application(), s), 0);
  ASSERT_EQ(modals.seen().size(), 1);
  EXPECT_EQ(modals.seen()[0].class_name, QStringLiteral("ProfileManagerDialog"));
  EXPECT_TRUE(windows.empty());
  // Unlike a refused cloud sign-in, this cancel comes after the database was opened, so the run
  // goes through the closing step and its log line.
  EXPECT_EQ(log.messages().constLast(), QString::fromUtf8(CLOSING_LOG_LINE));
  EXPECT_TRUE(log.messages().contains(QStringLiteral("Veritabanı bağlantısı başlatılıyor...")));
  EXPECT_FALSE(db().is_connected());
}

TEST_F(StartupRoad, WithoutAnAccountRecordTheCloudSignInComesFirst) {
  StartupSteps s = steps();
  s.cloud_sign_in = [this](core::TenantManager&, const core::SafeLangDict&) {
    ++cloud_sign_ins;
    return false;
  };
  // Two runs share this test and its counters. The first is refused at the sign-in and ends before
  // the database is even requested, so it writes no closing line.
  EXPECT_EQ(run_startup(application(), s), 0);
  EXPECT_EQ(cloud_sign_ins, 1);
  EXPECT_EQ(database_requests, 0);
  EXPECT_EQ(log.count(QString::fromUtf8(CLOSING_LOG_LINE)), 0);

  // Accepted without a session: the program goes on offline and no bootstrap runs.
  choices.clear();
  // Uses fresh steps whose sign-in accepts but stores no account. The counter therefore reaches 2,
  // while bootstraps stays at 0. With no choices left, the profile dialog then counts as cancelled
  // and the run ends with 0.
  EXPECT_EQ(run_startup(application(), steps()), 0);
  EXPECT_EQ(cloud_sign_ins, 2);
  EXPECT_EQ(bootstraps, 0);
  EXPECT_EQ(log.count(QStringLiteral(
                "Cloud session is unavailable. App will continue in offline mode and sync will be deferred.")),
            1);
}

TEST_F(StartupRoad, WithASessionTheBootstrapRunsAndItsFailureOnlyWarns) {
  store_account(QStringLiteral("tok"));
  StartupSteps s = steps();
  s.profile_bootstrap = [this](core::BaseDBAdapter&, core::TenantManager&) {
    ++bootstraps;
    // A failing bootstrap costs a warning only: the dialog and the window still follow.
    throw core::RidodaError(QStringLiteral("bulut kapalı"));
  };
  choices = {one("Merkez")};
  turns = {{0, {}}};
  EXPECT_EQ(run_startup(application(), s), 0);
  EXPECT_EQ(cloud_sign_ins, 0);
  EXPECT_EQ(bootstraps, 1);
  EXPECT_EQ(log.count(QStringLiteral("Profile bootstrap skipped: bulut kapalı")), 1);
  EXPECT_EQ(window_names(), QStringList{"Merkez"});
  // A session did exist, so the failed bootstrap must not be reported as working offline.
  for (const QString& line : log.messages()) EXPECT_FALSE(line.contains(QStringLiteral("offline mode")));
}

TEST_F(StartupRoad, EmptyNameAsksAgainAndAMissingProfileShowsTheBoxThenTheDialog) {
  choices = {ProfileChoice{QString(), QString()}, one("Merkez")};
  // No profile has this id or name. The switch skips the dialog, so the missing profile is noticed
  // on loading, and the message names it by "Yok".
  turns = {{5, pending(QStringLiteral("x"), QStringLiteral("Yok"))}};
  ModalScript modals;
  modals.then(ModalScript::press());
  EXPECT_EQ(run_startup(application(), steps()), 0);
  EXPECT_EQ(profile_dialogs, 3);  // empty name, Merkez, then cancel after the missing profile
  ASSERT_EQ(modals.seen().size(), 1);
  EXPECT_EQ(modals.seen()[0].title, QStringLiteral("Profil Bulunamadı"));
  EXPECT_EQ(modals.seen()[0].text, QStringLiteral("Profile not found: Yok"));
  EXPECT_TRUE(log.any_starts_with(QStringLiteral("Seçilen profil yüklenemedi: Profile not found: Yok"), QtWarningMsg));
}

TEST_F(StartupRoad, BossViewOpensWithoutSignIn) {
  // The boss view is chosen through the types: a list of ids and a map from id to name take the
  // place of the single id and name that one() gives.
  choices = {ProfileChoice{QStringList{a_id, b_id}, QVariantMap{{a_id, "Merkez"}, {b_id, "Şube"}}}};
  turns = {{0, {}}};
  EXPECT_EQ(run_startup(application(), steps()), 0);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].profile_name, QStringLiteral("Patron Görünümü (Tüm Şubeler)"));
  EXPECT_EQ(windows[0].profile_file_path, QStringLiteral("Patron Görünümü (Tüm Şubeler)"));
  EXPECT_TRUE(windows[0].is_boss_mode);
  EXPECT_EQ(windows[0].user_data, boss_user_data());
  EXPECT_EQ(user_sign_ins, 0);
}

TEST_F(StartupRoad, AProfileWithAPasswordAsksAndCancelEndsWithZero) {
  // The password is set for Merkez alone. It ends the shortcut by which a passwordless
  // administrator gets in without the sign-in dialog.
  core::auth::AuthRepository(db(), a_id).set_profile_password(QStringLiteral("1234"));
  choices = {one("Merkez")};
  EXPECT_EQ(run_startup(application(), steps()), 0);
  EXPECT_EQ(user_sign_ins, 1);
  // The default sign-in step declines, so the run has to end before the window factory is called,
  // and still with status 0.
  EXPECT_TRUE(windows.empty());
  EXPECT_EQ(log.messages().constLast(), QString::fromUtf8(CLOSING_LOG_LINE));
}

TEST_F(StartupRoad, TheRealSignInDialogIsShownForAProfileWithAPassword) {
  core::auth::AuthRepository(db(), a_id).set_profile_password(QStringLiteral("1234"));
  choices = {one("Merkez")};
  StartupSteps s = steps();
  s.user_sign_in = nullptr;  // the program's own dialog
  ModalScript modals;
  modals.then(ModalScript::reject_it());
  EXPECT_EQ(run_startup(application(), s), 0);
  ASSERT_EQ(modals.seen().size(), 1);
  EXPECT_EQ(modals.seen()[0].class_name, QStringLiteral("UserLoginDialog"));
  EXPECT_TRUE(windows.empty());
}

// Whatever the sign-in returns has to arrive at the window unchanged, with no fields filled in or
// dropped.
TEST_F(StartupRoad, ASignedInUserReachesTheWindow) {
  core::auth::AuthRepository(db(), a_id).set_profile_password(QStringLiteral("1234"));
  choices = {one("Merkez")};
  turns = {{0, {}}};
  const QVariantMap staff{{"username", "ali"},           {"role", "employee"},
                          {"name", "Ali"},                {"permissions", QStringList{"perm_x"}},
                          {"allowed_depots", QStringList{"d1"}}, {"allowed_cash_accounts", QStringList()},
                          {"allowed_card_accounts", QStringList()}};
  StartupSteps s = steps();
  s.user_sign_in = [&](core::db::SettingsManager& sm, const core::SafeLangDict&) -> std::optional<QVariantMap> {
    // The settings manager handed to the sign-in must already belong to the chosen profile.
    EXPECT_EQ(sm.profile_id, a_id);
    return staff;
  };
  EXPECT_EQ(run_startup(application(), s), 0);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].user_data, staff);
}

TEST_F(StartupRoad, AnUnexpectedErrorShowsKritikHataAndEndsWithOne) {
  choices = {one("Merkez")};
  StartupSteps s = steps();
  s.window_factory = [](const WindowArguments&) -> std::unique_ptr<ProfileWindow> {
    // Thrown after the profile has been loaded, so the database is open at this point. The run
    // must show the box and return 1, yet still close the connection and log the closing line,
    // which a failed database start doesn't do.
    throw core::RidodaError(QStringLiteral("pencere kurulamadı"));
  };
  ModalScript modals;
  modals.then(ModalScript::press());
  EXPECT_EQ(run_startup(application(), s), 1);
  ASSERT_EQ(modals.seen().size(), 1);
  EXPECT_EQ(modals.seen()[0].title, QStringLiteral("Kritik Hata"));
  EXPECT_EQ(modals.seen()[0].text,
            QStringLiteral("Beklenmeyen bir hata oluştu ve program kapatılıyor:\npencere kurulamadı"));
  EXPECT_EQ(log.messages().constLast(), QString::fromUtf8(CLOSING_LOG_LINE));
  EXPECT_FALSE(db().is_connected());
}

namespace {

// The test database behind a start that takes a while, as the local server's first start does.
// It notes where it ran and how far the GUI thread got meanwhile.
class SlowStartAdapter : public core::MySQLAdapter {
 public:
  // Both counters are held by reference, so they have to outlive the adapter. They are atomic
  // because the GUI thread raises them while connect() reads them on another thread.
  SlowStartAdapter(const QString& name, const std::atomic<int>& ticks, const std::atomic<int>& paints)
      : MySQLAdapter(testsupport::test_db_config(), name), ticks_(ticks), paints_(paints) {}
  void connect() override {
    thread = QThread::currentThread();
    // Ticks that came before this call don't count, so the start value is taken off later.
    const int ticks_before = ticks_.load();
    // Held until the GUI thread has turned ten times and painted the splash: a start that ran on
    // the GUI thread would hold it for the whole minute and see neither.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits until both conditions hold, or gives up at the limit, so a blocked GUI thread leads to
    // a failed check and not to an endless wait.
    while ((ticks_.load() - ticks_before < 10 || paints_.load() < 1) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ticks_during = ticks_.load() - ticks_before;
    paints_by_then = paints_.load();
    // The real connection is made only after the wait, so the splash has to be painted while there
    // is still no database.
    MySQLAdapter::connect();
  }
  // These plain fields are written during connect() and read by the test once run_startup() has
  // returned.
  QThread* thread = nullptr;
  int ticks_during = 0;
  int paints_by_then = 0;

 private:
  const std::atomic<int>& ticks_;
  const std::atomic<int>& paints_;
};

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(std::atomic<int>& paints) : paints_(paints) {}
  // Returning false lets the event go on to the widget, so counting doesn't stop it from painting.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    return false;
  }

 private:
  std::atomic<int>& paints_;
};

}  // namespace

TEST_F(StartupRoad, TheSplashIsPaintedAndTheGuiThreadRunsWhileTheDatabaseStarts) {
  // Declared first so that the counters are destroyed after the adapter and the filter that refer
  // to them.
  std::atomic<int> ticks{0}, paints{0};
  auto slow = std::make_shared<SlowStartAdapter>(database_name(), ticks, paints);
  PaintCounter counter(paints);
  QTimer tick;
  tick.setInterval(10);
  // The splash is created inside run_startup(), so the test can't reach it beforehand. Each tick
  // looks for it among the top-level widgets; installing the same filter again doesn't make it
  // count twice.
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* splash = qobject_cast<StartupSplash*>(top)) splash->installEventFilter(&counter);  // once per object
  });
  tick.start();
  // Starts as true so that the final check also proves that the profile step ran: only that step
  // can set it to false.
  bool splash_shown_at_profile_dialog = true;
  StartupSteps s = steps();
  s.database = [slow] { return slow; };
  s.choose_profile = [&](const core::SafeLangDict&, core::BaseDBAdapter&) -> std::optional<ProfileChoice> {
    splash_shown_at_profile_dialog = false;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<StartupSplash*>(top) && top->isVisible()) splash_shown_at_profile_dialog = true;
    return std::nullopt;
  };

  EXPECT_EQ(run_startup(application(), s), 0);
  // The connection must be made off the GUI thread, or neither ticks nor paints could happen
  // during the wait.
  EXPECT_NE(slow->thread, QThread::currentThread());
  EXPECT_GE(slow->ticks_during, 10);
  EXPECT_GE(slow->paints_by_then, 1);
  EXPECT_FALSE(splash_shown_at_profile_dialog);
}

// An empty username becomes "admin". An empty full name falls back to the username if there was
// one, otherwise to "Yönetici". So "patron" with no full name is shown as "patron", while two
// empty values give "admin" and "Yönetici". Null variants count as empty.
TEST(StartupUserRecords, PasswordlessAdministratorFallbacks) {
  struct Case {
    QVariant username, full_name;
    QString want_user, want_name;
  } cases[] = {
      {QString("patron"), QString("Ayşe"), "patron", "Ayşe"},
      {QString("patron"), QString(), "patron", "patron"},
      {QString(), QString(), "admin", "Yönetici"},
      {QVariant(), QVariant(), "admin", "Yönetici"},
      {QString(), QString("Ayşe"), "admin", "Ayşe"},
  };
  for (const auto& c : cases) {
    const QVariantMap record = passwordless_admin_user_data(c.username, c.full_name);
    EXPECT_EQ(record.value("username").toString(), c.want_user);
    EXPECT_EQ(record.value("name").toString(), c.want_name);
    EXPECT_EQ(record.value("role").toString(), QStringLiteral("admin"));
    EXPECT_EQ(record.value("permissions").toString(), QStringLiteral("ALL"));
    // value() gives a null variant for an absent key too, so this holds whether the entry is
    // missing or null.
    EXPECT_TRUE(record.value("allowed_depots").isNull());
  }
}

TEST_F(StartupRoad, TheProgramsOwnWindowOpensAndClosingItEndsWithZero) {
  // The switch is global to the process, so it is turned back on straight after the run, before
  // the checks.
  set_window_runtime_services_enabled(false);
  choices = {one("Merkez")};
  StartupSteps s = steps();
  s.window_factory = nullptr;  // the program's own main window
  // The close asks first; the answer is yes. Without an account the settings tab's device list
  // also says so in a box, which the other answer closes.
  testsupport::ScriptedPrompts prompts;
  prompts.answer(0);
  prompts.answer(0);
  QString title;
  QTimer closer;
  closer.setInterval(20);
  // The window appears somewhere inside the blocking call, so a repeating timer watches for it. It
  // is matched by class name and must be visible, so it isn't closed while still being built. The
  // title is read before the close.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->inherits("ZivazezEdovaRaz") && top->isVisible()) {
        title = top->windowTitle();
        top->close();
      }
  });
  closer.start();
  const int status = run_startup(application(), s);
  set_window_runtime_services_enabled(true);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(title.contains(QStringLiteral("Merkez"))) << title.toStdString();
  EXPECT_EQ(log.messages().constLast(), QString::fromUtf8(CLOSING_LOG_LINE));
  // Hidden isn't enough: no window of this class may remain among the top-level widgets after the
  // run.
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(top->inherits("ZivazezEdovaRaz"));
}

// SIGTERM sent to this process while the program's own window runs: the window closes through its
// shutdown without the exit question, the server is stopped, the program ends with 0, and the
// earlier handler is back afterwards.
TEST_F(StartupRoad, SigtermEndsTheProgramThroughItsShutdown) {
  set_window_runtime_services_enabled(false);
  choices = {one("Merkez")};
  StartupSteps s = steps();
  s.window_factory = nullptr;  // the program's own main window
  testsupport::ScriptedPrompts prompts;
  prompts.answer(0);  // the device list's warning without an account
  // Passing no new action only queries the current one, which is kept to compare with the state
  // after the run.
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  // The timer fires every 20 ms and can find the window still visible while it shuts down. The
  // flag limits the test to one signal, as a later one could arrive when the earlier handler is
  // already back.
  bool sent = false;
  QTimer sender;
  sender.setInterval(20);
  QObject::connect(&sender, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (!sent && top->inherits("ZivazezEdovaRaz") && top->isVisible()) {
        sent = true;
        ::kill(::getpid(), SIGTERM);
      }
  });
  sender.start();
  const int status = run_startup(application(), s);
  sender.stop();
  set_window_runtime_services_enabled(true);

  EXPECT_TRUE(sent);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(log.count(QStringLiteral("Sonlandırma sinyali alındı (SIGTERM); program kapatılıyor.")), 1);
  // This line and the closing line of the start-up are separate. Seeing both shows that the
  // window's shutdown ran as well as the closing of the database.
  EXPECT_EQ(log.count(QStringLiteral("Application closing gracefully.")), 1);
  EXPECT_EQ(log.messages().constLast(), QString::fromUtf8(CLOSING_LOG_LINE));
  EXPECT_FALSE(db().is_connected());
  for (const testsupport::PromptCall& call : prompts.calls()) EXPECT_NE(call.icon, prompts::Icon::Question) << "no exit question";
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(top->inherits("ZivazezEdovaRaz"));
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  // No quit is left behind: a loop started afterwards runs until it is ended.
  QEventLoop later;
  // Code 7 tells this exit apart from a leftover quit, which would end the loop with 0 before the
  // timer had its turn.
  QTimer::singleShot(0, &later, [&later] { later.exit(7); });
  EXPECT_EQ(later.exec(), 7);
}

// The application object hands the C library the desktop's locale; what the program sets right
// after it holds whatever the desktop was.
TEST(ProcessLocale, NumbersStayCAndTimeNamesTurkishWhateverTheDesktop) {
  // The two values test opposite directions: from "C" the time names have to be switched to
  // Turkish, and from the shop's locale the numbers have to be switched back to "C".
  for (const char* desktop : {"C", testsupport::kShopLocale}) {
    SCOPED_TRACE(desktop);
    const testsupport::ScopedLocale given(desktop);
    // Stops here if the locale couldn't be set, since the checks below would then describe some
    // other starting point.
    ASSERT_TRUE(given.taken());
    settle_process_locale();
    // With a null argument setlocale() only reports the current setting and changes nothing.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), testsupport::kShopLocale);
    // Nothing else of the desktop's changes.
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), desktop);
  }
}
