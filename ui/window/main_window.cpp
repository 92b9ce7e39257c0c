// Construction of the main window, its timers and its shutdown.

#include "ui/window/main_window.h"

#include "core/auth/auth_repository.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "modules/documents/document_service.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/account/tenant_manager.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/rates_refresh.h"
#include "modules/container.h"
#include "modules/reports/excel_report_generator.h"
#include "ui/startup/app_environment.h"
#include "ui/startup/termination_signals.h"
#include "ui/customers/crm_manager.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/money/finance_manager.h"
#include "ui/tools/utility_manager.h"
#include "ui/counter/transaction_worker.h"
#include "ui/dashboard/dashboard_worker.h"
#include "ui/window/startup_reminders_worker.h"
#include "ui/reports/report_manager.h"
#include "ui/services/service_tab_widget.h"
#include "ui/widgets/shortcuts.h"
#include "ui/themes/app_theme_manager.h"
#include "modules/themes/custom_theme_manager.h"
#include "modules/zakat/zakat_calculator.h"
#include "ui/admin/admin_manager.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/widgets/counter_page.h"
#include "ui/window/close_requests.h"
#include "ui/context/refresh_bus.h"
#include "ui/window/ui_builder.h"
#include "modules/prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <exception>

namespace {

// Held inside a function so that it exists at its first use, whatever the order in which static
// objects are made. It starts as true.
std::atomic<bool>& runtime_services_flag() {
  static std::atomic<bool> enabled{true};
  return enabled;
}

// The user record of a window opened without one. The exact role text "admin" makes
// filter_accessible_accounts return every account, and the 'name' key is one the constructor
// insists on.
QVariantMap builtin_admin() {
  return QVariantMap{{QStringLiteral("role"), QStringLiteral("admin")},
                     {QStringLiteral("name"), QStringLiteral("Admin")},
                     {QStringLiteral("permissions"), QStringLiteral("ALL")}};
}

// How long shutdown waits for a worker before it says so in the log; it then keeps waiting: a
// worker is never terminated, since a thread killed inside a query or a posting may leave a
// connection or a half-written sale behind. Each ends on its own (a stop request, or its queries'
// and requests' own time-outs).
constexpr unsigned long kWorkerWaitMs = 5000;

// Returns at once for a null worker or one that is not running. Otherwise the calling thread
// blocks, first for up to 5 seconds and then without limit, and its event loop does not run
// meanwhile; a worker must therefore not need an answer from that thread in order to finish.
void wait_for_worker(QThread* worker, const char* name) {
  if (!worker || !worker->isRunning()) return;
  if (!worker->wait(kWorkerWaitMs)) {
    qCWarning(lc_config, "%s did not stop in time. Waiting for it to finish.", name);
    worker->wait();
  }
}

}  // namespace

void set_window_runtime_services_enabled(bool enabled) { runtime_services_flag() = enabled; }
bool window_runtime_services_enabled() { return runtime_services_flag(); }

// The order of the steps follows what each one needs: the settings manager takes the data manager,
// the language comes from the settings, the report writers take the loaded `lang`, and the screens
// come after the managers. Check what a step reads before moving it up.
ZivazezEdovaRaz::ZivazezEdovaRaz(const QString& profile_file_path_in, const QString& profile_name_in,
                                 const std::optional<QVariantMap>& user_data, core::db::DataManager* data_manager_in,
                                 core::db::SettingsManager* settings_manager_in,
                                 core::TenantManager* tenant_manager_in, bool is_boss_mode_in,
                                 StartupSplash* startup_splash)
    : QMainWindow(nullptr) {
  set_dialog_parent(this);
  setStyleSheet(QStringLiteral("QMainWindow { background-color: #2d2d2d; color: white; }"));

  profile_file_path = profile_file_path_in;
  profile_name = profile_name_in;
  is_boss_mode = is_boss_mode_in;
  // An empty record counts as no user at all, just like a missing one.
  current_user = (user_data && !user_data->isEmpty()) ? *user_data : builtin_admin();

  // Here and for the data and settings managers below, an object passed in is only pointed to,
  // while one made here is also held by an own_ member that deletes it with the window. The rest
  // of the code uses the plain pointer and need not know which case applies.
  if (tenant_manager_in) {
    tenant_manager = tenant_manager_in;
  } else {
    own_tenant_manager_ = std::make_unique<core::TenantManager>();
    tenant_manager = own_tenant_manager_.get();
  }
  if (data_manager_in) {
    data_manager = data_manager_in;
  } else {
    own_data_manager_ = std::make_unique<core::db::DataManager>(profile_file_path);
    data_manager = own_data_manager_.get();
  }
  own_currency_manager_ = std::make_unique<cash::CurrencyManager>();
  currency_manager = own_currency_manager_.get();
  if (settings_manager_in) {
    settings_manager = settings_manager_in;
  } else {
    own_settings_manager_ = std::make_unique<core::db::SettingsManager>(*data_manager);
    settings_manager = own_settings_manager_.get();
  }
  own_document_service_ = std::make_unique<documents::DocumentService>(*data_manager, *settings_manager, this);
  document_service = own_document_service_.get();

  custom_theme_manager = std::make_unique<themes::CustomThemeManager>();
  theme_manager = new ui::themes::AppThemeManager(*this);
  _create_themes_screen();
  _load_profile_custom_themes();

  // The profile's own language wins, then the global one, then "TR". Trimming makes a blank value
  // count as missing: a profile value of two spaces with a global "EN" gives "EN".
  QString code = settings_manager->get_setting(QStringLiteral("language"), QString()).toString().trimmed();
  if (code.isEmpty()) {
    code = core::get_global_setting(QStringLiteral("language"), QStringLiteral("TR")).toString().trimmed();
    if (code.isEmpty()) code = QStringLiteral("TR");
  }
  current_lang_code = code;
  // Written back as the global setting, so a profile opened later without a language of its own
  // starts in this one.
  core::set_global_setting(QStringLiteral("language"), current_lang_code);
  lang = core::load_language(current_lang_code);
  ui::apply_qt_translation(current_lang_code);

  display_currency = settings_manager->get_setting(QStringLiteral("display_currency"), QStringLiteral("TRY")).toString();
  base_currency = QString(core::BASE_CURRENCY);

  _rebuild_all_themes();

  // Nothing in this constructor's own body clears the flag, so a close that comes while the window
  // is being built is kept past the constructor's end.
  _startup_phase = true;
  _startup_splash = startup_splash;
  // Until the start-up load has ended, under a busy overlay, and while any modal window is up (a
  // box that work has put up included), the exit question waits.
  close_requests_ = new CloseRequests(*this, [this] {
    return _startup_phase || _loading_depth > 0 || QApplication::activeModalWidget() || _find_visible_loading_dialog();
  });
  // Closing the splash goes through the window's closeEvent, so it meets the same busy test and
  // the same question as a close of the window itself.
  if (startup_splash) connect(startup_splash, &PassiveDialog::close_requested, this, &QWidget::close);

  _initialize_managers();
  // Before the screens, which watch it from their constructors, and before the pages: any area
  // refresh their building calls already reaches the bus.
  refresh_bus = new RefreshBus(this);
  _create_dashboard_screen();
  admin_manager = new AdminManager(*this, *this, *this, *this, *this, *this, this);

  report_manager = std::make_unique<reports::ReportManager>(*this, *this, *this);
  crm_manager = std::make_unique<crm::CRMManager>(
      *this, *this, *this, crm::CRMOtherScreens{*this, *this, *this, *this, stock_widgets, tabs});
  connect(crm_manager.get(), &crm::CRMManager::person_list_refilled, this, &ZivazezEdovaRaz::_table_refilled);
  // One read of the names serves every service tab. The tabs are looked up when the signal
  // arrives, so those created after this line are found as well.
  connect(crm_manager.get(), &crm::CRMManager::person_names_read, this, [this](const QStringList& names) {
    for (ServiceTabWidget* services : findChildren<ServiceTabWidget*>()) services->set_customer_names(names);
  });
  finance_manager = std::make_unique<cash::FinanceManager>(*this, *this, *this);
  utility_manager = std::make_unique<utils::UtilityManager>(*this, *this);

  // Only the key has to exist; an empty name passes. Since the throw leaves a constructor,
  // ~ZivazezEdovaRaz does not run, and only the members and base classes built so far are
  // destroyed.
  if (!current_user.contains(QStringLiteral("name")))
    throw core::ValidationError(std::string("Kullanıcı kaydında 'name' yok."));
  setWindowTitle(lang[QStringLiteral("app_title")] + QStringLiteral(" - [") + profile_name + QStringLiteral("] - ") +
                 current_user.value(QStringLiteral("name")).toString());
  setGeometry(100, 100, 1600, 950);
  // On a smaller screen (1024 x 768 at a shop counter) the window starts on it whole, also where
  // no window manager maximises it.
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && !screen->availableGeometry().contains(geometry()))
    setGeometry(screen->availableGeometry());
  setFont(QFont(QStringLiteral("Segoe UI"), 10));
  theme_manager->apply_theme_or_default();

  _create_counter_screen();
  _create_gold_batch_screen();
  _create_labels_screen();
  _create_stock_bundle_screen();
  _create_money_screen();
  _create_taxes_screen();
  _create_depots_screen();
  _create_definitions_screen();
  _create_stock_status_screen();
  _create_repairs_screen();
  _create_services_screen();
  _create_tools_screen();
  _create_transfer_screen();
  _create_devices_screen();
  _create_admin_screen();
  _create_settings_screen();
  // Each stock type gets an empty record, so a lookup by type finds a map. insert() replaces what
  // is already under a key, so a record filled before this point would be lost.
  for (const QString& type : counter::registry_stock_types()) stock_widgets.insert(type, QVariantMap());

  shortcut_manager = std::make_unique<ShortcutManager>(&lc_config);

  _create_ui();

  connect(this, &ZivazezEdovaRaz::data_changed, this, &ZivazezEdovaRaz::_on_data_changed);
  connect(this, &ZivazezEdovaRaz::transaction_complete, this, &ZivazezEdovaRaz::_on_transaction_complete);

  _create_shortcuts();

  // The state starts out as idle. The busy test of close_requests_ reads _loading_depth, and
  // shutdown loops until it is 0.
  _loading_dialog = nullptr;
  _loading_depth = 0;
  _loading_owns_dialog = false;
  _dashboard_worker = nullptr;
  _tx_worker = nullptr;
  _dashboard_refresh_pending = false;
  _is_logging_out = false;
  _is_switching_profile = false;
  _sync_worker = nullptr;
  _sync_deferred_notice_shown = false;
  _pending_profile_switch = QVariant();
  _profile_switch_splash = nullptr;

  qCInfo(lc_config).noquote() << QStringLiteral("Uygulama başlatıldı. Kullanıcı: ") +
                                     current_user.value(QStringLiteral("name")).toString() +
                                     QStringLiteral(", Profil: ") + profile_name;

  // The four timers are children of the window and are deleted with it, but they must stop earlier
  // than that: _shutdown_runtime_services lists them by name, so a new timer has to be added there
  // too.
  datetime_timer = new QTimer(this);
  connect(datetime_timer, &QTimer::timeout, dashboard_screen, &DashboardScreen::_update_dashboard_datetime);
  datetime_timer->start(1000);

  rates_refresh = new cash::RatesRefresh(this);
  rates_timer = new QTimer(this);
  connect(rates_timer, &QTimer::timeout, this, &ZivazezEdovaRaz::_fetch_rates_in_background);
  // 1,800,000 ms is 30 minutes, and a timer first fires after a full interval, so this one brings
  // no rates during the first half hour.
  rates_timer->start(1800000);

  dashboard_data_timer = new QTimer(this);
  connect(dashboard_data_timer, &QTimer::timeout, dashboard_screen, &DashboardScreen::_refresh_dashboard_widgets);
  dashboard_data_timer->start(15000);

  conflict_check_timer = new QTimer(this);
  connect(conflict_check_timer, &QTimer::timeout, this, &ZivazezEdovaRaz::_check_conflict_logs);
  conflict_check_timer->start(15000);

  // The clock timer first fires a second from now; this call fills in the date and time until
  // then.
  dashboard_screen->_update_dashboard_datetime();
}

// rates_refresh is created just before the timer that calls this, so the pointer is set by the
// first tick.
void ZivazezEdovaRaz::_fetch_rates_in_background() { rates_refresh->start(*currency_manager); }

ZivazezEdovaRaz::~ZivazezEdovaRaz() {
  // closeEvent may have done this already, but a window deleted without being closed gets here
  // with its workers still running.
  _shutdown_runtime_services();
  // The controllers read the container's managers: they go first.
  crm_manager.reset();
  // Reset by hand because members are otherwise destroyed only after this body, in the reverse
  // order of their declaration.
  finance_manager.reset();
  ui_builder.reset();
}

// Builds the service container and copies its managers into the context members as plain pointers.
// The container keeps ownership of those taken with get(), so they are valid only while
// `container` lives. Screens that use the managers must be created after this call.
void ZivazezEdovaRaz::_initialize_managers() {
  container = std::make_unique<container::ServiceContainer>(profile_file_path, data_manager, settings_manager,
                                                            currency_manager);
  container::ServiceContainer& c = *container;
  // These three are read back from the container, so the window and the container's services work
  // on the same objects.
  data_manager = c.data_manager;
  settings_manager = c.settings_manager;
  currency_manager = c.currency_manager;
  auth_repo = c.auth_repo.get();
  person_manager = c.person_manager.get();
  product_manager = c.product_manager.get();
  stock_manager = c.stock_manager.get();
  scrap_manager = c.scrap_manager.get();
  scrap_stock_manager = c.scrap_stock_manager.get();
  ziynet_manager = c.ziynet_manager.get();
  ziynet_stock_manager = c.ziynet_stock_manager.get();
  debt_manager = c.debt_manager.get();
  repair_manager = c.repair_manager.get();
  sale_manager = c.sale_manager.get();
  calendar_manager = c.calendar_manager;
  customer_history_manager = c.customer_history_manager.get();
  depot_manager = c.depot_manager.get();
  scheduled_transaction_manager = c.scheduled_transaction_manager.get();
  stock_movement_manager = c.stock_movement_manager.get();
  barcode_history_manager = c.barcode_history_manager.get();
  category_manager = c.category_manager.get();
  tax_definition_manager = c.tax_definition_manager.get();
  tax_application_manager = c.tax_application_manager.get();
  tax_engine = c.tax_engine.get();
  cash_account_manager = c.cash_account_manager.get();
  card_account_manager = c.card_account_manager.get();
  // Addresses of the container's maps and not copies: an account's manager added to a map later is
  // seen here too.
  cash_managers = &c.cash_managers;
  card_managers = &c.card_managers;
  transaction_service = c.transaction_service.get();

  transaction_service->current_user = current_user;

  // Both writers are given `lang`, so the language has to be loaded before this method runs.
  pdf_report_generator = std::make_unique<reports::PdfReportGenerator>(currency_manager, settings_manager, lang);
  excel_report_generator = std::make_unique<reports::ExcelReportGenerator>(currency_manager, settings_manager, lang);

  zakat_calculator = new zakat::ZakatCalculator(
      zakat::ZakatManagers{currency_manager, stock_manager, ziynet_stock_manager, scrap_stock_manager, product_manager,
                           ziynet_manager, scrap_manager},
      [this] {
        // Read anew at each call. The display currency can change while the window is open, and
        // values handed over once at construction would go stale.
        return zakat::WindowState{display_currency, cash_account_manager, card_account_manager,
                                  cash_managers, card_managers, debt_manager};
      },
      this);
  qCInfo(lc_config).noquote() << "ServiceContainer entegrasyonu tamamlandı.";
}

void ZivazezEdovaRaz::_shutdown_runtime_services() {
  // Every step runs again on a second call: a worker started after the first one is still stopped.
  runtime_services_stopped_ = true;
  // The timers stop before the workers are waited for, since a later tick could start fresh work.
  // The overlay and worker steps below each have a try of their own, so an exception in one does
  // not keep the next from running.
  for (QTimer* timer : {datetime_timer, rates_timer, dashboard_data_timer, conflict_check_timer})
    if (timer) timer->stop();
  // A rates fetch of any worker (a sale's lookup among them) is given up, so no worker waited for
  // below waits on the network.
  if (currency_manager) currency_manager->abandon_fetches();
  // Overlays can be nested, so one call may not be enough; the loop ends when _hide_loading has
  // brought the depth to 0, or when it throws.
  try {
    while (_loading_depth > 0) _hide_loading();
  } catch (...) {
  }
  try {
    if (_dashboard_worker && _dashboard_worker->isRunning()) {
      // The request comes before the wait; the other way round, the wait would last until the
      // worker ended by itself.
      _dashboard_worker->stop();
      wait_for_worker(_dashboard_worker.data(), "Dashboard worker");
    }
  } catch (...) {
  }
  // Only workers parented directly to the window are found here. One created under another parent
  // would be neither stopped nor waited for.
  try {
    // Stopped first, so that their reads are all ended before any is waited for.
    const QList<StartupRemindersWorker*> reminders = findChildren<StartupRemindersWorker*>(Qt::FindDirectChildrenOnly);
    for (StartupRemindersWorker* worker : reminders) worker->stop();
    for (StartupRemindersWorker* worker : reminders) wait_for_worker(worker, "Start-up reminders worker");
  } catch (...) {
  }
  // A sale being posted is not asked to stop: it is waited for until it commits.
  try {
    wait_for_worker(_tx_worker.data(), "Transaction worker");
  } catch (...) {
  }
  try {
    if (_sync_worker && _sync_worker->isRunning()) {
      // This only sets a flag that the thread's own code has to check, so the wait below lasts
      // until it does or until its work is done.
      _sync_worker->requestInterruption();
      wait_for_worker(_sync_worker.data(), "Sync worker");
    }
  } catch (...) {
  }
}

void ZivazezEdovaRaz::closeEvent(QCloseEvent* event) {
  // On these two paths the exit question is skipped: a logout has already been confirmed in
  // _logout_current_user, which sets its flag before it shuts anything down.
  if (_is_logging_out || _is_switching_profile) {
    _shutdown_runtime_services();
    qCInfo(lc_config).noquote() << QStringLiteral("Application runtime closed for login/profile switch.");
    event->accept();
    return;
  }
  // A termination signal ends the program without asking, whatever runs.
  if (!ui::startup::termination_requested() && !close_requests_->confirm([this] {
        // Runs only when confirm() finds the window free. While work is going on, confirm()
        // returns false without showing this box and keeps the close, so the event is ignored
        // below just as it is after a "no".
        return _show_confirm_dialog(lang[QStringLiteral("confirm_exit")], lang[QStringLiteral("are_you_sure_exit")]);
      })) {
    event->ignore();
    return;
  }
  // Done before the event is accepted, so the window does not close until a sale being posted has
  // ended.
  _shutdown_runtime_services();
  qCInfo(lc_config).noquote() << QStringLiteral("Application closing gracefully.");
  event->accept();
}

void ZivazezEdovaRaz::_logout_current_user() {
  if (!_show_confirm_dialog(QStringLiteral("Ana Kullanıcı Çıkışı"),
                            QStringLiteral("MySQL ana kullanıcı oturumundan çıkılsın mı?\n"
                                           "Uygulama yeniden açılacak ve ana giriş ekranı gelecektir.")))
    return;
  // The session is ended before anything local is stopped. If that fails, the method returns with
  // timers and workers untouched, and the user can go on working or try again.
  try {
    // Thrown inside the try so that a missing manager ends in the same warning box as a failed
    // logout call.
    if (!tenant_manager) throw core::RidodaError(QStringLiteral("Hesap yöneticisi yok."));
    tenant_manager->logout_current_desktop_session();
  } catch (const std::exception& e) {
    prompts::warning(this, QStringLiteral("Cikis Tamamlanamadi"),
                     QStringLiteral("Sunucuya masaustu cikisi bildirilemedi.\n\nDetay: ") + QString::fromUtf8(e.what()));
    return;
  }
  // Set before the shutdown, so a close event that arrives from here on is accepted without a
  // question.
  _is_logging_out = true;
  _shutdown_runtime_services();
  hide();
  // Asks the event loop to end; exec() then returns 4 to its caller. The loop ends only after
  // control has gone back to it, so this method still returns normally.
  QApplication::exit(4);
}

void ZivazezEdovaRaz::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }
