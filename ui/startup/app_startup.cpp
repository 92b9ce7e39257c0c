/*
 * Takes the process from its first settings to its exit status. run_program prepares the
 * environment and the application, run_startup fills in the missing steps and listens for
 * termination signals, and Road does the rest: cloud sign-in, database, profile bootstrap, then a
 * loop that opens one window per chosen profile. The window's exit code decides whether the loop
 * goes round, ends, or ends with a restart. Once the loop has been entered, final_step runs
 * however it ends, and a new copy starts only after that.
 */
#include "ui/startup/app_startup.h"

#include "core/allocator_settings.h"
#include "core/auth/auth_repository.h"
#include "core/backup/auto_backup_jobs.h"
#include "core/config.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "core/database/db_adapters.h"
#include "core/database/db_factory.h"
#include "core/errors.h"
#include "core/http_client.h"
#include "core/logging.h"
#include "core/account/profile_sync.h"
#include "core/account/tenant_manager.h"
#include "modules/ai/ai_agent_worker.h"
#include "modules/labels/keyboard_automation.h"
#include "ui/startup/app_environment.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/startup/database_watch.h"
#include "ui/startup/login_dialog.h"
#include "ui/startup/termination_signals.h"
#include "ui/startup/main_window_factory.h"
#include "ui/startup/profile_dialog.h"
#include "ui/widgets/qt_prompts.h"
#include "ui/startup/tenant_login.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <clocale>
#include <csignal>
#include <iostream>

namespace ui::startup {

namespace {

// How the profile loop ended: the exit status, and whether a new copy of the program follows.
struct LoopEnd {
  int status = 0;
  bool restart = false;
};

QString error_text(const std::exception& error) { return QString::fromUtf8(error.what()); }

// A map or a list has no text form and so counts as empty here; callers that accept one must check
// the type first.
bool is_empty_value(const QVariant& value) { return value.isNull() || value.toString().isEmpty(); }

// Holds what outlives a single profile: the splash, the account, the adapter with its watch, and
// the choice carried into the next turn. What belongs to one profile lives in locals of
// profile_loop.
class Road {
 public:
  Road(QApplication& app, StartupSteps steps) : app_(app), steps_(std::move(steps)) {}
  ~Road() {
    // A window may have released the splash already; the QPointer is null then, and nothing is
    // deleted twice.
    if (splash_) delete splash_.data();
  }

  int run();

 private:
  // Does nothing once the splash is gone and swallows its errors, so a painting problem cannot
  // stop the start-up and callers need no check.
  void show_splash(const QString& message) {
    try {
      if (!splash_) return;
      splash_->set_message(message);
      splash_->show_now();
    } catch (...) {
    }
  }
  void hide_splash() {
    try {
      if (splash_) splash_->hide();
      // Handling the pending events takes the splash off the screen before the next dialog opens
      // or a long wait begins.
      QApplication::processEvents();
    } catch (...) {
    }
  }

  LoopEnd profile_loop();
  std::optional<QVariantMap> resolve_user_data(core::db::SettingsManager& sm, core::auth::AuthRepository& auth_repo);
  void sign_out();
  void restart_program();
  void final_step();

  QApplication& app_;
  StartupSteps steps_;
  QPointer<StartupSplash> splash_;
  std::unique_ptr<core::TenantManager> tenant_manager_;
  core::SafeLangDict global_lang_;
  std::shared_ptr<core::BaseDBAdapter> db_;
  std::unique_ptr<DatabaseWatch> database_watch_;
  // Set when a window asks for another profile, and used up by the next turn of the loop.
  std::optional<QVariantMap> pending_profile_selection_;
};

// Returns the exit status. A refused cloud sign-in gives 0 and a failed database connection gives
// 1, both before the loop and final_step; after that the status comes from the loop.
int Road::run() {
  splash_ = new StartupSplash(QStringLiteral("Program baslatiliyor..."));
  show_splash(QStringLiteral("Program baslatiliyor..."));

  tenant_manager_ = std::make_unique<core::TenantManager>();
  global_lang_ = core::load_language(core::get_global_setting(QStringLiteral("language"), QStringLiteral("TR")).toString());

  if (tenant_manager_->load_account_record().empty()) {
    hide_splash();
    // The termination flag is tested even after an accepted sign-in, so a signal that arrived
    // during the dialog still ends the program here, before the adapter is fetched.
    if (!steps_.cloud_sign_in(*tenant_manager_, global_lang_) || termination_requested()) return 0;
  }

#ifdef Q_OS_MACOS
  qCInfo(lc_config).noquote() << "macOS detected, Local-First mode: starting local MySQL...";
  {
    QProcess brew;
    brew.start(QStringLiteral("brew"), {QStringLiteral("services"), QStringLiteral("start"), QStringLiteral("mysql")});
    if (!brew.waitForStarted()) {
      qCCritical(lc_config).noquote() << "MySQL startup command failed: " + brew.errorString();
    } else {
      // Waits without a time limit for brew to end. That does not yet mean the server accepts
      // connections, hence the further five seconds. A command that fails does not end the
      // start-up; the connection attempt below decides.
      brew.waitForFinished(-1);
      QThread::sleep(5);
    }
  }
#endif

  db_ = steps_.database();
  show_splash(QStringLiteral("Veritabani baglantisi kuruluyor..."));
  qCInfo(lc_config).noquote() << "Veritabanı bağlantısı başlatılıyor...";
  try {
    // The server may take seconds to start; the splash stays painted meanwhile.
    run_while_painting([this] { db_->connect(); });
  } catch (const std::exception& error) {
    // The adapter has already stopped any server it started for this attempt.
    const QString message = QStringLiteral("Kritik Hata: Veritabanı başlatılamadı!\n\nDetay: ") + error_text(error);
    core::write_log("core.config", core::LogLevel::Critical, message);
    hide_splash();
    QMessageBox::critical(nullptr, QStringLiteral("Başlatma Hatası"), message);
    return 1;
  }
  // Created only after the connection has succeeded, and dropped in final_step before the adapter
  // is closed.
  database_watch_ = std::make_unique<DatabaseWatch>(db_);

  // Neither a missing token nor a failed bootstrap stops the program: both are logged, and the
  // profile choice goes on with what the database holds.
  if (!tenant_manager_->get_api_token()) {
    qCWarning(lc_config).noquote()
        << "Cloud session is unavailable. App will continue in offline mode and sync will be deferred.";
  } else {
    try {
      // Downloads may take a while; the splash stays painted meanwhile.
      run_while_painting([this] { steps_.profile_bootstrap(*db_, *tenant_manager_); });
    } catch (const std::exception& error) {
      qCWarning(lc_config).noquote() << "Profile bootstrap skipped: " + error_text(error);
    }
  }

  LoopEnd end;
  // An error that leaves the loop becomes status 1 without a restart. It is caught here so that
  // final_step still runs and closes the database.
  try {
    end = profile_loop();
  } catch (const std::exception& error) {
    const QString message = QStringLiteral("Beklenmeyen bir hata oluştu ve program kapatılıyor:\n") + error_text(error);
    qCCritical(lc_config).noquote() << message;
    hide_splash();
    QMessageBox::critical(nullptr, QStringLiteral("Kritik Hata"), message);
    end = LoopEnd{1, false};
  }
  final_step();
  // The new copy starts only now: this process has closed its database and stopped its server,
  // so the new copy's server does not find the data folder still in use.
  if (end.restart) restart_program();
  return end.status;
}

// One turn is one profile: choice, data manager, sign-in, window, exit code. The managers are
// built anew on each turn, so nothing of the previous profile carries over except a pending
// selection.
LoopEnd Road::profile_loop() {
  while (true) {
    if (termination_requested()) return LoopEnd{0, false};
    // Profile choice.
    ProfileChoice choice;
    // A window that asked for a certain profile has already made the choice, so the dialog is
    // skipped. The request is cleared at once: should that profile fail to open, the next turn
    // shows the dialog instead of trying it again.
    if (pending_profile_selection_) {
      choice.id = pending_profile_selection_->value(QStringLiteral("id"));
      choice.name = pending_profile_selection_->value(QStringLiteral("name"));
      pending_profile_selection_.reset();
    } else {
      hide_splash();
      const auto chosen = steps_.choose_profile(global_lang_, *db_);
      if (!chosen) return LoopEnd{0, false};
      choice = *chosen;
      // An empty name brings the dialog back. The map test comes first because the boss view's
      // name is a map, which is_empty_value would call empty.
      if (choice.name.typeId() != QMetaType::QVariantMap && is_empty_value(choice.name)) continue;
    }
    show_splash(QStringLiteral("Profil bilgileri yukleniyor..."));

    // Opening the profile.
    std::unique_ptr<core::db::DataManager> dm;
    QString profile_name;
    bool is_boss_mode = false;
    QVariantMap user_data;
    try {
      // The type of the id selects the mode. A list such as ("3", "7") with the names {"3":
      // "North", "7": "South"} opens both profiles together as the boss view; a single id opens
      // one profile, by its name.
      if (choice.id.typeId() == QMetaType::QStringList || choice.id.typeId() == QMetaType::QVariantList) {
        QMap<QString, QString> names;
        const QVariantMap name_map = choice.name.toMap();
        for (auto it = name_map.cbegin(); it != name_map.cend(); ++it) names.insert(it.key(), it.value().toString());
        dm = std::make_unique<core::db::AggregateDataManager>(*db_, choice.id.toStringList(), names);
        profile_name = QString::fromUtf8(BOSS_VIEW_PROFILE_NAME);
        user_data = boss_user_data();
        is_boss_mode = true;
      } else {
        profile_name = choice.name.toString();
        dm = std::make_unique<core::db::DataManager>(*db_, profile_name);
      }
    } catch (const core::ValidationError& error) {
      qCWarning(lc_config).noquote() << "Seçilen profil yüklenemedi: " + error_text(error);
      hide_splash();
      QMessageBox::warning(nullptr, QStringLiteral("Profil Bulunamadı"), error_text(error));
      continue;
    }
    // Declared after dm and therefore destroyed before it at the end of the turn.
    core::db::SettingsManager sm(*dm);

    // Sign-in.
    if (!is_boss_mode) {
      core::auth::AuthRepository auth_repo(dm->db, dm->profile_id);
      const auto resolved = resolve_user_data(sm, auth_repo);
      // Cancelling the user sign-in ends the program with 0; it does not return to the profile
      // choice.
      if (!resolved) return LoopEnd{0, false};
      user_data = *resolved;
    }

    // Window.
    WindowArguments arguments;
    arguments.profile_file_path = profile_name;
    arguments.profile_name = profile_name;
    arguments.user_data = user_data;
    // These are borrowed pointers. dm and sm belong to this turn, so the window must be gone
    // before the turn ends.
    arguments.data_manager = dm.get();
    arguments.settings_manager = &sm;
    arguments.tenant_manager = tenant_manager_.get();
    arguments.is_boss_mode = is_boss_mode;
    arguments.startup_splash = splash_;
    std::unique_ptr<ProfileWindow> window = steps_.window_factory(arguments);
    window->apply_theme();
    show_splash(QStringLiteral("Arayuz hazirlaniyor..."));
    // An exit request made while no event loop runs has no effect on a loop started later. Without
    // this test, a signal received during sign-in or while the window was being built would leave
    // the program waiting in a new loop.
    const int exit_code = termination_requested() ? 0 : window->exec_window();
    QVariant next_profile_selection;
    try {
      // Must be read while the window still exists, since the window is destroyed a few lines
      // below.
      next_profile_selection = window->pending_profile_switch();
    } catch (...) {
    }
    try {
      window->close_profile_switch_splash();
    } catch (...) {
    }
    try {
      window.reset();
    } catch (...) {
    }

    // Code 2 returns to the profile dialog. Code 5 opens the profile the window named, or the
    // dialog when it named none. Code 4 signs out and asks for a new copy. Anything else becomes
    // the exit status, so 0 is a normal end. The continue statements act on the enclosing while
    // loop.
    switch (exit_code) {
      case 2:
        continue;
      case 5:
        if (next_profile_selection.typeId() == QMetaType::QVariantMap)
          pending_profile_selection_ = next_profile_selection.toMap();
        continue;
      case 4:
        sign_out();
        return LoopEnd{0, true};
      default:
        return LoopEnd{exit_code, false};
    }
  }
}

// Gives the user record for one profile. When the repository returns a bootstrap user, that user
// becomes the session's admin and no dialog opens; otherwise the sign-in dialog decides, and an
// empty result means it was cancelled.
std::optional<QVariantMap> Road::resolve_user_data(core::db::SettingsManager& sm, core::auth::AuthRepository& auth_repo) {
  if (const auto admin = auth_repo.get_passwordless_bootstrap_user())
    return passwordless_admin_user_data(admin->value(QStringLiteral("username")), admin->value(QStringLiteral("full_name")));
  // Loaded afresh on each sign-in, so a language changed in an earlier window applies here, while
  // global_lang_ keeps the texts read at start.
  const core::SafeLangDict lang =
      core::load_language(core::get_global_setting(QStringLiteral("language"), QStringLiteral("TR")).toString());
  hide_splash();
  auto signed_in = steps_.user_sign_in(sm, lang);
  if (!signed_in) return std::nullopt;
  show_splash(QStringLiteral("Kullanici bilgileri yukleniyor..."));
  return signed_in;
}

// The remote session is closed first, while the account record still exists. Each step that may
// raise has its own catch, so an unreachable service does not keep the local record from being
// cleared.
void Road::sign_out() {
  try {
    steps_.desktop_sign_out(*tenant_manager_);
  } catch (const std::exception& error) {
    qCWarning(lc_config).noquote() << "Ana kullanıcı çıkışında uzak masaüstü oturumu kapatılamadı: " + error_text(error);
  }
  // The new copy starts at the cloud sign-in.
  try {
    tenant_manager_->clear_account_record();
  } catch (const std::exception& error) {
    qCWarning(lc_config).noquote() << "Hesap kaydı silinemedi: " + error_text(error);
  }
  // Workers and backup threads must have ended before the adapter is reset, because they may still
  // be reading through it.
  ai::AIAgentWorker::wait_for_running_workers();
  core::backup_service::join_auto_backup_threads();
  try {
    core::_reset_database_adapter_for_tests();
  } catch (const std::exception& error) {
    qCWarning(lc_config).noquote() << "DB adapter reset yapılamadı: " + error_text(error);
  }
}

// A failed start is turned into an exception so that one handler logs both kinds of failure. The
// exit status stays what the loop returned.
void Road::restart_program() {
  try {
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = QCoreApplication::applicationFilePath();
    // The new copy's own argument list is then the old one, its first element (the program) included.
    if (!steps_.start_process(program, arguments.mid(1), QDir::currentPath()))
      throw core::RidodaError(QStringLiteral("yeni süreç başlatılamadı"));
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << "Uygulama yeniden başlatılamadı: " + error_text(error);
  }
}

// The order matters: whatever still uses the database ends first, then the watch, then the
// connection. A failing close is only logged and leaves the exit status alone.
void Road::final_step() {
  hide_splash();
  // A label print's delayed Ctrl+P ends within seconds; the program waits for it.
  labels::join_keystroke_threads();
  // An assistant question still running reads the database until its worker has ended.
  ai::AIAgentWorker::wait_for_running_workers();
  // A bundle still being written reads the database until it is done.
  core::backup_service::join_auto_backup_threads();
  qCInfo(lc_config).noquote() << CLOSING_LOG_LINE;
  // A server stopped on purpose is not one to bring back.
  database_watch_.reset();
  try {
    if (db_) db_->close();
  } catch (const std::exception& error) {
    qCWarning(lc_config).noquote() << "Veritabanı kapatılamadı: " + error_text(error);
  }
}

}  // namespace

// Blocks until something calls QApplication::exit or quit, and returns that code, which
// profile_loop then interprets. A termination signal makes it 0.
int ProfileWindow::exec_window() {
  widget()->showMaximized();
  return QApplication::exec();
}

// Carries the same keys as the other two user records, so a window can read them all alike. The
// invalid variants are what optional_list gives for a missing list.
QVariantMap boss_user_data() {
  return {{QStringLiteral("username"), QStringLiteral("boss")},
          {QStringLiteral("role"), QStringLiteral("admin")},
          {QStringLiteral("name"), QStringLiteral("Kurucu / Patron")},
          {QStringLiteral("permissions"), QStringLiteral("ALL")},
          {QStringLiteral("allowed_depots"), QVariant()},
          {QStringLiteral("allowed_cash_accounts"), QVariant()},
          {QStringLiteral("allowed_card_accounts"), QVariant()}};
}

// Blank values are filled in step by step. ("ali", "") gives the user name "ali" and the name
// "ali"; ("", "") gives "admin" and "Yönetici"; ("", "Ali") gives "admin" and "Ali".
QVariantMap passwordless_admin_user_data(const QVariant& username, const QVariant& full_name) {
  const QString user = is_empty_value(username) ? QString() : username.toString();
  QString name = is_empty_value(full_name) ? user : full_name.toString();
  if (name.isEmpty()) name = QStringLiteral("Yönetici");
  return {{QStringLiteral("username"), user.isEmpty() ? QStringLiteral("admin") : user},
          {QStringLiteral("role"), QStringLiteral("admin")},
          {QStringLiteral("name"), name},
          {QStringLiteral("permissions"), QStringLiteral("ALL")},
          {QStringLiteral("allowed_depots"), QVariant()},
          {QStringLiteral("allowed_cash_accounts"), QVariant()},
          {QStringLiteral("allowed_card_accounts"), QVariant()}};
}

std::unique_ptr<ProfileWindow> default_window_factory(const WindowArguments& arguments) {
  return make_main_window(arguments);
}

std::optional<ProfileChoice> default_choose_profile(const core::SafeLangDict& lang, core::BaseDBAdapter& db) {
  ProfileManagerDialog dialog(lang, db);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ProfileChoice{dialog.selected_profile_id, dialog.selected_profile_name};
}

namespace {

// Keeps a missing list apart from an empty one: the first becomes an invalid variant, the second a
// valid variant holding no entries.
QVariant optional_list(const std::optional<QStringList>& list) { return list ? QVariant(*list) : QVariant(); }

std::optional<QVariantMap> default_user_sign_in(core::db::SettingsManager& sm, const core::SafeLangDict& lang) {
  UserLoginDialog dialog(sm, lang);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return QVariantMap{{QStringLiteral("username"), dialog.selected_username.value_or(QString())},
                     {QStringLiteral("role"), dialog.selected_user_role.value_or(QString())},
                     {QStringLiteral("name"), dialog.selected_user_name.value_or(QString())},
                     {QStringLiteral("permissions"), dialog.selected_user_permissions},
                     {QStringLiteral("allowed_depots"), optional_list(dialog.selected_allowed_depots)},
                     {QStringLiteral("allowed_cash_accounts"), optional_list(dialog.selected_allowed_cash)},
                     {QStringLiteral("allowed_card_accounts"), optional_list(dialog.selected_allowed_card)}};
}

// Replaces only the steps left empty. It must run before Road is built, since Road calls its steps
// unchecked and an empty std::function throws when called.
void fill_defaults(StartupSteps& steps) {
  if (!steps.database) steps.database = [] { return core::get_database_adapter_shared(); };
  if (!steps.cloud_sign_in)
    steps.cloud_sign_in = [](core::TenantManager& tenant_manager, const core::SafeLangDict& lang) {
      TenantLoginDialog dialog(&tenant_manager, lang);
      return dialog.exec() == QDialog::Accepted;
    };
  if (!steps.profile_bootstrap)
    steps.profile_bootstrap = [](core::BaseDBAdapter& db, core::TenantManager& tenant_manager) {
      core::ProfileBootstrapService(db, &tenant_manager).run_if_needed();
    };
  if (!steps.choose_profile) steps.choose_profile = default_choose_profile;
  if (!steps.user_sign_in) steps.user_sign_in = default_user_sign_in;
  if (!steps.window_factory) steps.window_factory = default_window_factory;
  if (!steps.desktop_sign_out)
    steps.desktop_sign_out = [](core::TenantManager& tenant_manager) { tenant_manager.logout_current_desktop_session(); };
  if (!steps.start_process)
    steps.start_process = [](const QString& program, const QStringList& arguments, const QString& folder) {
      return QProcess::startDetached(program, arguments, folder);
    };
}

}  // namespace

// Qt reads these variables while the application object is being built, so setting them later
// would have no effect.
void prepare_process() {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "1");
  qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
  ensure_runtime_folder();
}

void settle_process_locale() {
  // With a Turkish numeric locale the C functions would write 12.5 as "12,5" and stop reading
  // "12.5" at the dot.
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_TIME, "tr_TR.UTF-8");
}

int run_startup(QApplication& app, StartupSteps steps) {
  fill_defaults(steps);
  apply_qt_translation(core::get_active_language_code());
  // Clears a request left by an earlier run in the same process, which would otherwise end this
  // one at its first check.
  set_termination_requested(false);
  // Remembered because the signal handler turns the setting off; it is put back once the road has
  // ended.
  const bool quit_on_last_window = QApplication::quitOnLastWindowClosed();
  // A termination signal closes every window (the main window without its question) and ends the
  // running event loops with 0; the road then opens nothing more and takes its usual way out.
  // The windows closed here must not post a quit of their own: delivered after the loops have
  // ended, it would end every loop the process starts later at once.
  const TerminationSignals termination([](int signal_number) {
    qCInfo(lc_config).noquote() << QStringLiteral("Sonlandırma sinyali alındı (%1); program kapatılıyor.")
                                       .arg(signal_number == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
    // Set before the windows close, so that code running as they close already sees the request.
    set_termination_requested(true);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::closeAllWindows();
    QApplication::exit(0);
  });
  // Built after the signal listener and so destroyed before it; signals are still handled while
  // the road is being taken down.
  Road road(app, std::move(steps));
  const int status = road.run();
  QApplication::setQuitOnLastWindowClosed(quit_on_last_window);
  return status;
}

// The order is fixed: the environment is prepared before QApplication reads it, and the locale is
// settled after QApplication has changed it. An exception that gets this far gives status 1.
int run_program(int argc, char** argv) {
  core::settle_allocator();
  try {
    core::http_client::configure_ssl_for_platform();
    core::initialize_config();
    prepare_process();
    QApplication app(argc, argv);
    settle_process_locale();
    QApplication::setStyle(QStringLiteral("Fusion"));
    install_qt_prompts();
    return run_startup(app);
  } catch (const std::exception& error) {
    // Before the profile loop nothing is shown: the error goes to standard error.
    std::cerr << error.what() << std::endl;
    return 1;
  }
}

}  // namespace ui::startup
