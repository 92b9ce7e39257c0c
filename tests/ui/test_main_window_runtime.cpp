// The window's runtime services on a fixture profile with the cloud stand-in on loopback: the sync
// worker's start and the offline notice, the refresh after pulled changes, the conflict notices,
// the automatic backup, and the window's end (shutdown, close, logout).

#include "ui/window/main_window.h"

#include "cloud_standin/standin_server.h"
#include "core/account/tenant_manager.h"
#include "core/backup/auto_backup_jobs.h"
#include "core/backup/backup_service.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "core/sync/sync_worker.h"
#include "modules/devices/cloud_call.h"
#include "support/event_loop.h"
#include "support/log_watch.h"
#include "support/screenshot.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/standin_session.h"
#include "support/timer_mark.h"
#include "support/window_fixture.h"
#include "support/window_settled.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/widgets/qt_prompts.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_widgets.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"
#include "ui/window/sync_refresh_watch.h"
#include "ui/window/ui_builder.h"
#include "tests/ui/reports/report_tab_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using json = nlohmann::ordered_json;
using testsupport::PromptCall;
using testsupport::ScriptedPrompts;

// Tests tell the offline notice apart by this title, because other boxes, such as the settings
// tab's device list warning, can be recorded in the same run.
const QString kOfflineTitle = QStringLiteral("Cevrimdisi Calisma");
// Counted with a "WARNING - " prefix where the line must appear, and bare where it must be absent
// at whatever level it might be logged.
const QString kOfflineWarning = QStringLiteral("Bulut oturumu kullanilamiyor veya internet yok.");
const QString kBelowZero = QStringLiteral(
    "DİKKAT: Stok sıfırın altına düştü: Yarım (Vitrin deposu) stoğu şu an -1. Kasaların satışları birlikte stoktan "
    "fazlasını düştü; satışlar korundu. Lütfen bu stoğu sayın.");
// Holds a single line break of its own. A box separates two notices by an empty line, so the break
// inside one notice does not read as the start of another.
const QString kPushConflict = QStringLiteral(
    "DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\nÇakışmayan alanlar korundu ve yeniden gönderilecek: name");
const std::string kPullPath = "/api/sync/pull/index.php";

// Counts over every call recorded since the fixture made its prompts, not since the last check. A
// test that loops therefore compares against a count taken before the step.
int calls_titled(const ScriptedPrompts& prompts, const QString& title) {
  int n = 0;
  for (const PromptCall& call : prompts.calls()) n += call.title == title ? 1 : 0;
  return n;
}

class Runtime : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    core::TenantManager().clear_account_record();
    standin.start();
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
    prompts = std::make_unique<ScriptedPrompts>();
  }

  void TearDown() override {
    // Every worker and backup thread ends before the database goes.
    win.reset();
    // The backup threads are not ended by destroying the window, so they are joined separately
    // before the base class takes the database down.
    core::backup_service::join_auto_backup_threads();
    set_window_runtime_services_enabled(false);
    core::TenantManager().clear_account_record();
    prompts.reset();
    standin.stop();
    WindowTest::TearDown();
  }

  void sign_in() { testsupport::sign_in_to_standin(standin, core::TenantManager()); }
  // The next pull reply: these events, and nothing more to come.
  void queue_pull(const json& events) {
    // One call feeds one pull. With "more_events" false the worker has no reason to ask again, so
    // a test that pulls three times queues three replies.
    const json body{{"status", "ok"}, {"events", events}, {"profile_missing", false}, {"more_events", false}};
    standin.queue_reply(kPullPath,
                        cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}}, body.dump(), {}});
  }

  // A window with its runtime services on, as the program opens it.
  void open_live() {
    // The switch has to be on before the window opens, since the probe, the sync worker and the
    // backup timer are set going by the opening.
    set_window_runtime_services_enabled(true);
    win = open_window();
  }

  int probes() const { return static_cast<int>(standin.received("/").size()); }
  // The start's probe runs on a worker; true once its answer has been handled.
  bool probe_answered() const {
    // Waiting this way keeps the event loop turning, which the answer needs in order to be
    // delivered. A probe that was never made also ends in false, after 60 seconds, and does not
    // pass as answered.
    return QTest::qWaitFor(
        [this] {
          // Looked up again on each turn by object name, so the wait may begin before the probe
          // object exists.
          const auto* probe = win->findChild<devices::CloudCall*>(QStringLiteral("reachability_probe"));
          return probe && !probe->busy();
        },
        60000);
  }

  cloud_standin::CloudStandin standin{cloud_standin::StandinSettings{}};
  std::unique_ptr<ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
};

// ---- sync worker start and offline notice ----

TEST_F(Runtime, TheBossViewMakesNoRequestAndStartsNoWorker) {
  sign_in();
  // Opened with the services off and switched on only afterwards. Whatever is logged or requested
  // below then comes from the one explicit start, not from the opening.
  win = open_window();
  set_window_runtime_services_enabled(true);
  // One profile is enough here: it is the aggregate manager itself, not the number of profiles in
  // it, that makes the window read-only.
  core::db::AggregateDataManager boss(db(), {profile_id}, {{profile_id, "Merkez"}});
  core::db::DataManager* own = win->data_manager;
  win->data_manager = &boss;
  testsupport::LogLines log;
  win->_start_sync_worker();
  // The window outlives this test body, while the aggregate manager is a local. The window's own
  // manager has to be back before the local ends.
  win->data_manager = own;
  EXPECT_EQ(log.count_containing("INFO - Salt-okunur mod aktif. Sync worker baslatilmadi."), 1);
  // A probe is made before its request goes out: none was made, so nothing can follow.
  EXPECT_EQ(win->findChild<devices::CloudCall*>(QStringLiteral("reachability_probe")), nullptr);
  EXPECT_EQ(log.count_containing(kOfflineWarning), 0);
  EXPECT_EQ(probes(), 0);
  EXPECT_TRUE(win->_sync_worker.isNull());
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(Runtime, AnUnreachableServiceWarnsOnceShowsTheNoticeOnceAndStillStartsTheWorker) {
  sign_in();
  // Stopped after signing in, so a token is stored and being out of reach is the only cause of the
  // notice. The case without a token has its own test below.
  standin.stop();
  testsupport::LogLines log;
  // The status line as the notice goes up (the rates refresh writes its own text later).
  QString status_at_notice;
  // Started as the probe's answer is handled, before the notice's own 600 ms timer: the thread's
  // timers come due in order, so this one has fired by then however slowly the loop turns.
  testsupport::TimerMark before_notice;
  // The callback runs as the warning is logged, which is the moment the probe's answer is handled.
  testsupport::LogWatch answered(kOfflineWarning, [&before_notice] {
    // The warning is logged twice in this test, and only the first one may start the mark. With
    // the mark due at 500 ms and the notice at 600 ms, a notice shown at once would find the mark
    // not yet passed.
    if (!before_notice.started()) before_notice.start(500);
  });
  bool marker_fired_at_notice = false;
  // Runs while the prompt is being made, so it sees the status line and the mark as they stand at
  // that moment and not as they are when the test reads them.
  prompts->on_call = [&](const PromptCall& call) {
    if (call.title != kOfflineTitle) return;
    status_at_notice = testsupport::shown_texts(*win).last();
    marker_fired_at_notice = before_notice.passed();
  };
  open_live();
  // Checked before the probe's answer is awaited: the worker's start does not depend on whether
  // the service can be reached.
  ASSERT_FALSE(win->_sync_worker.isNull());
  EXPECT_TRUE(win->_sync_worker->isRunning());
  ASSERT_TRUE(probe_answered());
  EXPECT_EQ(log.count_containing("WARNING - " + kOfflineWarning), 1);
  // The device list of the settings tab warns too, the service being out of reach.
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls_titled(*prompts, kOfflineTitle) > 0; }, 60000));
  EXPECT_TRUE(marker_fired_at_notice) << "the notice waits 600 ms";
  // The first box with the right title is searched for, because the device list's warning may be
  // recorded before or after it.
  PromptCall notice;
  for (const PromptCall& call : prompts->calls()) {
    if (call.title == kOfflineTitle) {
      notice = call;
      break;
    }
  }
  EXPECT_EQ(notice.icon, prompts::Icon::Information);
  EXPECT_EQ(notice.title, kOfflineTitle);
  EXPECT_EQ(notice.parent, win.get());
  EXPECT_TRUE(notice.text.startsWith("Internet baglantisi veya bulut oturumu su anda kullanilamiyor."));
  EXPECT_EQ(status_at_notice, notice.text);
  // The callback holds references to locals of this test, so it is taken away once they have been
  // read and cannot run during TearDown.
  prompts->on_call = nullptr;
  EXPECT_TRUE(win->_sync_deferred_notice_shown);

  // A second start while the worker runs: no second worker; the notice is not shown again.
  QThread* first = win->_sync_worker.data();
  // This repeats the probe but keeps the thread. The pointer comparison below shows that the
  // running worker was not replaced by another one.
  win->_start_sync_worker();
  EXPECT_EQ(win->_sync_worker.data(), first);
  // A direct call with the flag already set opens nothing, which the count of one at the end
  // confirms.
  win->_show_sync_deferred_notice();
  // The second start's probe answers out of reach again; its notice timer has run by the marker.
  ASSERT_TRUE(probe_answered());
  // 700 ms outlasts the notice's 600 ms timer, so a second notice would have been recorded by now.
  ASSERT_TRUE(testsupport::wait_past_timers(700));
  // The log and the box follow different rules: each of the two probes logs its warning, while the
  // notice is shown once for the window.
  EXPECT_EQ(log.count_containing("WARNING - " + kOfflineWarning), 2);
  EXPECT_EQ(calls_titled(*prompts, kOfflineTitle), 1);
  // Workers are children of the window, so a second one would be found here even if the window's
  // pointer still named the first.
  EXPECT_EQ(win->findChildren<core::SyncWorker*>().size(), 1);
}

TEST_F(Runtime, WithoutATokenTheProbeGoesOutBareAndTheNoticeShows) {
  testsupport::LogLines log;
  open_live();
  ASSERT_TRUE(probe_answered());
  // Asserted, not just expected, because front() on the next line needs at least one recorded
  // request.
  ASSERT_EQ(probes(), 1);
  EXPECT_TRUE(standin.received("/").front().header("Authorization").empty());
  EXPECT_EQ(log.count_containing("WARNING - " + kOfflineWarning), 1);
  ASSERT_FALSE(win->_sync_worker.isNull());
  EXPECT_TRUE(win->_sync_worker->isRunning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls_titled(*prompts, kOfflineTitle) == 1; }, 60000));
}

TEST_F(Runtime, AnErrorStatusCountsAsReachableAndWithATokenNoNoticeShows) {
  sign_in();
  // A 404 is still an answer, and any answer means that the network and the service are there.
  // Only the lack of one, or of a token, brings the notice.
  standin.queue_reply("/", cloud_standin::CannedReply{404, {}, "{}"});
  testsupport::LogLines log;
  open_live();
  ASSERT_TRUE(probe_answered());
  EXPECT_EQ(probes(), 1);
  // An out-of-reach answer's notice would have come by now: its 600 ms timer was due first.
  ASSERT_TRUE(testsupport::wait_past_timers(700));
  EXPECT_EQ(log.count_containing(kOfflineWarning), 0);
  EXPECT_EQ(calls_titled(*prompts, kOfflineTitle), 0);
  EXPECT_FALSE(win->_sync_deferred_notice_shown);
  ASSERT_FALSE(win->_sync_worker.isNull());
  EXPECT_TRUE(win->_sync_worker->isRunning());
}

TEST_F(Runtime, ASlowServiceHoldsNothingAndItsTimeOutStillBringsTheNotice) {
  sign_in();
  open_live();
  // The probe made by the opening is finished first. The held reply queued below then goes to the
  // probe of the next start.
  ASSERT_TRUE(probe_answered());
  ASSERT_EQ(probes(), 1);
  // Held past the probe's wait: the service counts as out of reach.
  testsupport::HeldAnswer answer;
  standin.queue_reply("/", cloud_standin::CannedReply{200, {}, "{}", std::chrono::milliseconds(0), answer.until()});
  // Opened after the first probe was answered, so the single warning counted below can only belong
  // to the held one.
  testsupport::LogLines log;
  // Two starts in a row, with no turn of the event loop between them, so the first start's probe
  // is still out when the second one looks.
  win->_start_sync_worker();
  win->_start_sync_worker();
  // Neither start waited for the probe: it has neither its answer nor its time-out yet.
  EXPECT_FALSE(answer.let_go_by_limit());
  EXPECT_EQ(log.count_containing(kOfflineWarning), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls_titled(*prompts, kOfflineTitle) == 1; }, 60000));
  EXPECT_EQ(log.count_containing("WARNING - " + kOfflineWarning), 1);
  // The second start found the first probe still out and asked nothing more.
  EXPECT_EQ(probes(), 2);
}

TEST_F(Runtime, AWindowClosedWhileProbingTakesNoLateAnswer) {
  // No account is signed in here, so even this 200 would log the warning if the answer were
  // handled. That is what makes the empty log below meaningful.
  standin.queue_reply("/", cloud_standin::CannedReply{200, {}, "{}", std::chrono::milliseconds(1000)});
  testsupport::LogLines log;
  open_live();
  win.reset();
  // Longer than the reply's delay of 1000 ms, so the answer falls due within this wait, after the
  // window is gone.
  QTest::qWait(1500);
  EXPECT_EQ(log.count_containing(kOfflineWarning), 0);
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(Runtime, ScreenOfTheOfflineNotice) {
  win = open_window();
  ASSERT_TRUE(testsupport::wait_for_window_settled(*win));
  QtPrompts qt;
  // install() returns the prompts it replaces. They are put back before `qt` leaves scope, or
  // later prompts would go to an object that has ended.
  prompts::Prompts* scripted = prompts::install(&qt);
  QString title;
  // Arranged before the notice is raised, because the message box runs its own event loop and the
  // call does not return until somebody closes it.
  testsupport::on_next_modal([&](QWidget* modal) {
    title = modal->windowTitle();
    testsupport::save_screenshot(modal, "offline-notice.png");
    // The click is what ends the box's loop. Without it the test would hang in the call below.
    static_cast<QMessageBox*>(modal)->buttons().first()->click();
  });
  win->_show_sync_deferred_notice();
  prompts::install(scripted);
  EXPECT_EQ(title, kOfflineTitle);
}

// ---- refresh after pulled changes ----

// Records the refresh calls of the real handler; the step named `failing` throws.
class RefreshSteps {
 public:
  // The watcher is one shared slot, not one per window, so only one recorder may be alive at a
  // time. It is handed this object's address, hence the reset in the destructor and the ban on
  // copying.
  explicit RefreshSteps(ZivazezEdovaRaz& window) : window_(window) {
    sync_refresh::set_watcher([this](const QString& step) {
      // Read before the step is appended, as an empty list is what marks the first step. It shows
      // which status text was up before any screen was refreshed.
      if (steps.isEmpty()) status_at_first_step = testsupport::shown_texts(window_).last();
      steps << step;
      // Thrown after the step is recorded, so a failing step still appears in the list. The
      // exception stands for a refresh that fails inside the handler.
      if (step == failing) throw std::runtime_error("screen was never built");
    });
  }
  ~RefreshSteps() { sync_refresh::set_watcher(nullptr); }
  RefreshSteps(const RefreshSteps&) = delete;
  RefreshSteps& operator=(const RefreshSteps&) = delete;

  QStringList steps;
  QString status_at_first_step;
  QString failing;

 private:
  ZivazezEdovaRaz& window_;
};

// An invalid QVariant leaves its key out altogether. event(QVariant()) is thus an event with no
// "table_name", not one whose table name is empty.
QVariantMap event(const QVariant& table, const QVariant& payload = QVariant()) {
  QVariantMap e{{"id", 1}, {"profile_id", "p"}, {"action_type", "UPDATE"}, {"record_id", "r"}};
  if (table.isValid()) e.insert("table_name", table);
  if (payload.isValid()) e.insert("payload_json", payload);
  return e;
}

// Only the key varies between the cases, since it is the key that decides whether a setting
// belongs to the theme.
QVariantMap setting_row(const QString& key) { return {{"setting_key", key}, {"setting_value", "x"}}; }

TEST_F(Runtime, PulledChangesRefreshTheScreensOfTheirTables) {
  // The lists below are the expected calls of each group, in order. A batch runs a group once
  // however many of its tables it names, and the groups keep their own order whatever the order of
  // the events.
  const QStringList crm{"_refresh_crm_ui", "crm_manager._update_new_accounts_tab_view"};
  const QStringList stock{"_refresh_stock_ops_ui", "update_product_comboboxes", "_refresh_category_list",
                          "reload_related_combos"};
  // "reload_related_combos" is in both the stock and the money list, so a batch touching both runs
  // it twice. It is not merged into one call.
  const QStringList money{"_refresh_finance_ui", "reload_related_combos",
                          "finance_manager.update_cash_transaction_display",
                          "finance_manager.update_card_transaction_display"};
  const QStringList services{"_refresh_repairs_ui", "_refresh_services_ui"};
  // The last step in every case, even for an empty batch or one whose tables belong to no group.
  const QString dashboard = "_refresh_dashboard_if_visible";
  const QString theme_text = "Tema ayarları senkronize edildi.";
  struct Case {
    const char* name;
    QVariantList events;
    QStringList steps;
    bool theme;
  };
  // Two cases traced: "stock and money" expects 4 stock steps, the manager sync, 4 money steps and
  // the dashboard, 10 in all. "Every group once" names a service table first, yet its steps come
  // just before the dashboard, after 2 customer, 4 stock and 4 money steps, 13 in all. The manager
  // sync is left out there because no account changed, only a transaction.
  const std::vector<Case> cases{
      {"persons only", {event("persons")}, crm + QStringList{dashboard}, false},
      {"stock and money", {event("stock_items"), event("financial_accounts")},
       stock + QStringList{"container.sync_financial_managers"} + money + QStringList{dashboard}, false},
      {"every group once, in group order",
       {event("service_jobs"), event("financial_transactions"), event("debt_records"), event("depots"),
        event("customer_history_events")},
       crm + stock + money + services + QStringList{dashboard}, false},
      {"sales only", {event("sales"), event("scheduled_transactions")}, {dashboard}, false},
      {"a theme key in after", {event("app_settings", QVariantMap{{"after", setting_row("theme_name")}})}, {dashboard},
       true},
      {"a theme key in before only",
       {event("app_settings", QVariantMap{{"before", setting_row("custom_themes_json")}, {"after", QVariant()}})},
       {dashboard}, true},
      {"another setting",
       {event("app_settings", QVariantMap{{"after", setting_row("display_currency")}, {"before", setting_row("x")}})},
       {dashboard}, false},
      {"a payload that is no map", {event("app_settings", QString("{\"after\": {\"setting_key\": \"theme_name\"}}"))},
       {dashboard}, false},
      {"letter case counts", {event("Persons")}, {dashboard}, false},
      {"items that are no maps, and one without a table", {QVariant(5), QVariant("persons"), event(QVariant())},
       {dashboard}, false},
      {"an empty batch", {}, {dashboard}, false},
  };
  // One window serves all the cases, so the steps and the shown texts are cleared at the top of
  // each round.
  win = open_window();
  RefreshSteps w(*win);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.steps.clear();
    testsupport::shown_texts(*win).clear();
    testsupport::LogLines log;
    win->_on_sync_events_applied(c.events);
    // Compares whole lists, so an extra step, a repeated one or a changed order fails as well as
    // an absent one.
    EXPECT_EQ(w.steps, c.steps);
    // Checks both directions: the theme text is up before the first refresh when a theme key came,
    // and is not there otherwise.
    EXPECT_EQ(w.status_at_first_step == theme_text, c.theme);
    EXPECT_EQ(log.count_containing("Status message: " + theme_text), c.theme ? 1 : 0);
    // Malformed entries are passed over quietly. The string payload, for one, names a theme key in
    // its JSON text but is not parsed, so it gives neither a theme message nor an error.
    EXPECT_EQ(log.count_containing("ERROR"), 0) << log.lines().join('\n').toStdString();
  }
}

TEST_F(Runtime, AFailingRefreshDoesNotStopTheLaterOnes) {
  win = open_window();
  RefreshSteps w(*win);
  w.failing = "_refresh_crm_ui";
  testsupport::LogLines log;
  // The repair event comes first in the batch, but the customer group still runs first, so the
  // failing step has later steps of its own group and of another one behind it.
  win->_on_sync_events_applied({event("repair_records"), event("persons")});
  EXPECT_EQ(w.steps, (QStringList{"_refresh_crm_ui", "crm_manager._update_new_accounts_tab_view",
                                  "_refresh_repairs_ui", "_refresh_services_ui", "_refresh_dashboard_if_visible"}));
  EXPECT_EQ(log.count_containing("ERROR - UI refresh call failed (_refresh_crm_ui): screen was never built"), 1);
  // The failure is caught around the single step. Had it reached the handler's outer catch, the
  // remaining steps would have been skipped.
  EXPECT_EQ(log.count_containing("Sync event UI handler failed"), 0);
}

// ---- money accounts opened on another till ----

json pulled_add(qint64 id, const char* table, const QString& record, const QString& profile, json row) {
  // The row is taken by value, so adding the two ids does not touch the caller's object.
  row["id"] = record.toStdString();
  row["profile_id"] = profile.toStdString();
  // A fresh "transaction_uuid" is made on each call. An event built twice with the same arguments
  // keeps its id and record but differs in that field.
  return json{{"id", id},
              {"table_name", table},
              {"action_type", "ADD"},
              {"record_id", record.toStdString()},
              {"transaction_uuid", core::new_uuid().toStdString()},
              {"payload_json", json{{"profile_id", profile.toStdString()}, {"before", nullptr}, {"after", row}}}};
}

json pulled_movement(qint64 id, const QString& record, const QString& account, const QString& profile,
                     const char* amount, const char* currency, const char* description) {
  // Amounts travel as decimal strings. The base amount repeats the amount whatever the currency,
  // so no exchange rate enters the expected figures.
  return pulled_add(id, "financial_transactions", record, profile,
                    json{{"account_id", account.toStdString()},
                         {"transaction_date", "2025-03-15"},
                         {"transaction_type", "Income"},
                         {"amount", amount},
                         {"currency", currency},
                         {"base_amount", amount},
                         {"description", description},
                         {"is_deleted", 0},
                         {"created_at", "2025-03-15 10:00:00"}});
}

QStringList summary_texts(QWidget* summary) {
  QStringList out;
  // A summary that was not built gives an empty list, and the caller's check then fails with a
  // readable message, not a crash.
  if (summary)
    for (const QLabel* label : summary->findChildren<QLabel*>()) out << label->text();
  return out;
}

// A card and a cash account opened on the other till, with their movements, reach every money
// screen of this one with the pull that brought them; one the other till deleted leaves them.
TEST_F(Runtime, AccountsPulledWithTheirMovementsShowOnEveryMoneyScreenWithoutARestart) {
  sign_in();
  // Opened with the services off, so no worker of the window competes with the one made below for
  // the queued replies.
  win = open_window();
  ASSERT_TRUE(testsupport::wait_for_window_settled(*win));
  const QString card = core::new_uuid(), cash = core::new_uuid(), on_card = core::new_uuid(),
                in_cash = core::new_uuid();
  // The accounts come before the movements that name them in "account_id", as they would have been
  // created on the other till.
  queue_pull(json::array(
      {pulled_add(1, "financial_accounts", card, profile_id, json{{"name", "Ziraat POS"}, {"type", "card"}}),
       pulled_add(2, "financial_accounts", cash, profile_id, json{{"name", "Vitrin Kasası"}, {"type", "cash"}}),
       pulled_movement(3, on_card, card, profile_id, "1250.5000", "TRY", "Kartla bilezik satışı"),
       pulled_movement(4, in_cash, cash, profile_id, "300.0000", "USD", "Döviz girişi")}));
  core::SyncWorker worker(db(), profile_id, nullptr, 1, 8);
  // The direct connection runs the window's handler inside the pull, on this thread. When
  // pull_from_vps() returns, the screens have been refreshed and can be read at once.
  QObject::connect(&worker, &core::SyncWorker::events_applied, win.get(), &ZivazezEdovaRaz::_on_sync_events_applied,
                   Qt::DirectConnection);
  // Called directly, without starting the worker's thread, so the test decides exactly when each
  // pull takes place.
  worker.pull_from_vps();
  ASSERT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM financial_transactions WHERE id IN (%s, %s)", {on_card, in_cash})
                ->value("n")
                .toInt(),
            2);

  // The dashboard: both cards with their balances, both movements among the newest.
  InterfaceBuilder& dashboard = *win->dashboard_ui_helper;
  dashboard.update_dashboard_data();
  // Asserted because the lines below follow the stored pointer; value() on an absent key would
  // hand them a null one.
  ASSERT_TRUE(dashboard.dashboard_widgets.contains("card_" + card));
  ASSERT_TRUE(dashboard.dashboard_widgets.contains("cash_" + cash));
  // The stored "1250.5000" is shown grouped and with two decimals, while the whole amount
  // "300.0000" on the next line loses its decimals and reads "300 USD".
  EXPECT_EQ(dashboard.dashboard_widgets.value("card_" + card)->findChild<QLabel*>("val")->text(), "1,250.50 TRY");
  EXPECT_EQ(dashboard.dashboard_widgets.value("cash_" + cash)->findChild<QLabel*>("val")->text(), "300 USD");
  QStringList recent;
  for (int r = 0; r < dashboard.dash_trans_table->rowCount(); ++r)
    recent << dashboard.dash_trans_table->item(r, 3)->text();
  EXPECT_TRUE(recent.contains("Kartla bilezik satışı")) << recent.join(" / ").toStdString();
  EXPECT_TRUE(recent.contains("Döviz girişi")) << recent.join(" / ").toStdString();

  // The account pages: each account is listed, and picking it shows its movement and balance.
  MoneyWidgets& money = testsupport::part<MoneyWidgets>(*win);
  const struct {
    QComboBox* selector;
    QTableView* table;
    // Points at the window's own pointer rather than at the widget, so a summary rebuilt while the
    // page updates is read in its new form.
    QPointer<QWidget>* summary;
    QString account, movement, balance;
  } pages[] = {{money.card_account_selector_combo, money.card_transaction_table, &money.card_summary_widget, card,
                on_card, "1,250.50"},
               {money.cash_account_selector_combo, money.cash_transaction_table, &money.cash_summary_widget, cash,
                in_cash, "300"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.account.toStdString());
    ASSERT_TRUE(page.selector && page.table);
    // findData() gives -1 for an account that is not listed, which the assertion below turns into
    // a failure before an entry is picked.
    const int entry = page.selector->findData(page.account);
    ASSERT_GE(entry, 0);
    page.selector->setCurrentIndex(entry);
    // Called outright, because setCurrentIndex() signals no change when the entry was already the
    // current one.
    page.account == card ? win->finance_manager->update_card_transaction_display()
                         : win->finance_manager->update_cash_transaction_display();
    // The table is given time to fill. The row is matched by the movement's id held in the user
    // role of column 1, so one leftover row of another account would not pass.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const QAbstractItemModel* model = page.table->model();
          return model && model->rowCount() == 1 && model->index(0, 1).data(Qt::UserRole).toString() == page.movement;
        },
        60000));
    const QStringList summary = summary_texts(*page.summary);
    EXPECT_TRUE(summary.contains(page.balance)) << summary.join("|").toStdString();
  }

  // The cash flow of the month holds both movements.
  ReportsWidgets& report = testsupport::part<ReportsWidgets>(*win);
  // The range covers the whole of March 2025, and both movements are dated the 15th.
  report.report_start_date_entry->setDate(QDate(2025, 3, 1));
  report.report_end_date_entry->setDate(QDate(2025, 3, 31));
  report.report_type_combo->setCurrentIndex(reporttest::kCashFlow);
  reports::ReportTableModel& flow = testsupport::part<reports::ReportManager>(*win)._report_table_model();
  QStringList described;
  for (int r = 0; r < flow.rowCount(); ++r) described << flow.data(flow.index(r, 3)).toString();
  EXPECT_TRUE(described.contains("Kartla bilezik satışı")) << described.join(" / ").toStdString();
  EXPECT_TRUE(described.contains("Döviz girişi")) << described.join(" / ").toStdString();

  // The other till deletes the cash account: it leaves the dashboard and the managers.
  json removed = pulled_add(5, "financial_accounts", cash, profile_id,
                            json{{"name", "Vitrin Kasası"}, {"type", "cash"}, {"is_deleted", 1}});
  // A deletion arrives as an update whose row carries "is_deleted" 1, so the helper's "ADD" is
  // replaced.
  removed["action_type"] = "UPDATE";
  queue_pull(json::array({removed}));
  worker.pull_from_vps();
  // The managers were already brought up to date by the handler during the pull, and the card
  // account, which this event does not name, has to stay.
  EXPECT_FALSE(win->cash_managers->contains(cash));
  EXPECT_TRUE(win->card_managers->contains(card));
  dashboard.update_dashboard_data();
  EXPECT_FALSE(dashboard.dashboard_widgets.contains("cash_" + cash));
}

// ---- conflict notices ----

class Conflicts : public Runtime {
 protected:
  void SetUp() override {
    Runtime::SetUp();
    win = open_window();
    ASSERT_TRUE(testsupport::wait_for_window_settled(*win));
    // Switched on after the opening, so the opening itself starts no sync worker, while the checks
    // called by the tests still run with the services on.
    set_window_runtime_services_enabled(true);
  }
  void add_conflict(const QString& message, const QString& created_at = QString()) {
    // Without a time given, the column is left to the database. Tests where the order by time
    // matters pass their own.
    if (created_at.isEmpty())
      db().execute_non_query("INSERT INTO conflict_logs (message) VALUES (%s)", {message});
    else
      db().execute_non_query("INSERT INTO conflict_logs (message, created_at) VALUES (%s, %s)", {message, created_at});
  }
  // Lists rows in the order they were inserted, which can differ from the order in the box, since
  // that one goes by time.
  QStringList unread() {
    QStringList out;
    for (const auto& row : db().fetch_all("SELECT message FROM conflict_logs WHERE is_read = 0 ORDER BY id"))
      out << row.value("message").toString();
    return out;
  }
  int boxes() const { return calls_titled(*prompts, QStringLiteral("Senkronizasyon Çakışması")); }
};

TEST_F(Conflicts, NoUnreadRowsShowNothingAndLogNothing) {
  add_conflict("eski");
  // The table keeps one row, already read, so the silence below comes from skipping read rows and
  // not from an empty table.
  db().execute_non_query("UPDATE conflict_logs SET is_read = 1");
  testsupport::LogLines log;
  win->_check_conflict_logs();
  EXPECT_EQ(boxes(), 0);
  // The check is also run by a timer, so a line logged on each idle check would pile up.
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(Conflicts, ThreeRowsGiveOneBoxWithEachOldestFirstAndAreAllMarkedRead) {
  // Inserted as b, a, c but dated so that a is the oldest. Only sorting by time gives the expected
  // a, b, c.
  add_conflict("b", "2026-01-02 10:00:00");
  add_conflict("a", "2026-01-01 10:00:00");
  add_conflict("c", "2026-01-03 10:00:00");
  win->_check_conflict_logs();
  ASSERT_EQ(boxes(), 1);
  const PromptCall& box = prompts->calls().last();
  EXPECT_EQ(box.icon, prompts::Icon::Critical);
  EXPECT_EQ(box.text, "a\n\nb\n\nc");
  EXPECT_EQ(box.parent, win.get());
  EXPECT_TRUE(unread().isEmpty());
  // The first check marked the rows as read, so a second one finds nothing to show and the count
  // stays at one.
  win->_check_conflict_logs();
  EXPECT_EQ(boxes(), 1);
}

TEST_F(Conflicts, WhileTheBoxIsOpenNoSecondBoxOpensAndANewRowStaysUnread) {
  add_conflict("ilk");
  add_conflict("ikinci");
  // -1 means that the callback has not finished yet. Once the count is stored, the guard below
  // stops later calls from adding another row.
  int nested_boxes = -1;
  prompts->on_call = [&](const PromptCall&) {
    if (nested_boxes >= 0) return;
    add_conflict("kutu açıkken");
    // Timer ticks while the box runs its own event loop, and a direct call, open nothing.
    win->conflict_check_timer->setInterval(10);
    int ticks = 0;
    const QMetaObject::Connection counted =
        QObject::connect(win->conflict_check_timer, &QTimer::timeout, [&ticks] { ++ticks; });
    EXPECT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 3; }, 60000));
    // Disconnected before `ticks` goes out of scope, as the timer lives on and would otherwise
    // write to a dead local.
    QObject::disconnect(counted);
    win->_check_conflict_logs();
    nested_boxes = boxes();
  };
  win->_check_conflict_logs();
  EXPECT_EQ(nested_boxes, 1);
  // Only the rows that were in the box are marked as read. Marking every unread row would lose
  // this one, which nobody has seen.
  EXPECT_EQ(unread(), QStringList{"kutu açıkken"});
  EXPECT_FALSE(win->_conflict_box_open);
  prompts->on_call = nullptr;
  // The timer still runs every 10 ms. It is stopped so that the second box can only come from the
  // direct call below.
  win->conflict_check_timer->stop();
  win->_check_conflict_logs();
  EXPECT_EQ(boxes(), 2);
  EXPECT_TRUE(unread().isEmpty());
}

TEST_F(Conflicts, AFailingUpdateLeavesTheRowsUnreadForTheNextCheck) {
  add_conflict("a");
  add_conflict("b");
  // The table goes away while the box is up: the rows have been read by then, and it is the update
  // marking them as read that fails.
  prompts->on_call = [&](const PromptCall&) {
    db().execute_non_query("RENAME TABLE conflict_logs TO conflict_logs_away");
  };
  testsupport::LogLines log;
  win->_check_conflict_logs();
  // Put back before unread() reads it, and so that TearDown finds the table under its usual name.
  db().execute_non_query("RENAME TABLE conflict_logs_away TO conflict_logs");
  EXPECT_EQ(log.count_containing("ERROR - Conflict log check failed: "), 1);
  EXPECT_EQ(unread(), (QStringList{"a", "b"}));
  prompts->on_call = nullptr;
  win->_check_conflict_logs();
  // The same two notices are shown again. A notice seen twice is accepted here, but one lost is
  // not.
  EXPECT_EQ(boxes(), 2);
  EXPECT_TRUE(unread().isEmpty());
}

TEST_F(Conflicts, AFailingQueryShowsNoBox) {
  // Here the table is gone before the check begins, so the first query fails and there is nothing
  // to put in a box.
  db().execute_non_query("RENAME TABLE conflict_logs TO conflict_logs_away");
  testsupport::LogLines log;
  win->_check_conflict_logs();
  db().execute_non_query("RENAME TABLE conflict_logs_away TO conflict_logs");
  EXPECT_EQ(log.count_containing("ERROR - Conflict log check failed: "), 1);
  EXPECT_EQ(boxes(), 0);
}

TEST_F(Conflicts, ScreenOfTheConflictBox) {
  add_conflict(kBelowZero);
  add_conflict(kPushConflict);
  ASSERT_TRUE(testsupport::wait_for_window_settled(*win));
  QtPrompts qt;
  prompts::Prompts* scripted = prompts::install(&qt);
  QString text;
  testsupport::on_next_modal([&](QWidget* modal) {
    // The text is taken from the real message box, since the scripted prompts are out of use at
    // this point and record nothing.
    text = static_cast<QMessageBox*>(modal)->text();
    testsupport::save_screenshot(modal, "sync-conflict-box.png");
    static_cast<QMessageBox*>(modal)->buttons().first()->click();
  });
  win->_check_conflict_logs();
  prompts::install(scripted);
  EXPECT_EQ(text, kBelowZero + "\n\n" + kPushConflict);
  EXPECT_TRUE(unread().isEmpty());
}

// Each kind of notice the sync worker stores, in the box as stored; only the database's own words
// that a refused write carried, and a failed local undo's raw error, give way to a sentence.
TEST_F(Conflicts, EachKindOfStoredNoticeShowsAsStored) {
  // Ends without the reason, so the stored and the shown text of the refused change share this
  // part and differ only in what follows it.
  const QString set_aside =
      "DİKKAT: Merkezden gelen bir değişiklik bu veritabanına yazılamadı ve atlandı (olay no: 5, stok kaydı, "
      "kayıt no: r1)";
  const QString unordered = "DİKKAT: Merkezden gelen bir kayıt değişiklik olarak okunamadı ve atlandı: 17";
  const struct {
    const char* name;
    QString stored;
    QString shown;
  } cases[] = {
      {"stock below zero", kBelowZero, kBelowZero},
      {"a refused push with the fields kept", kPushConflict, kPushConflict},
      {"an entry the pull could not order", unordered, unordered},
      {"a pulled change the database refused", set_aside + ": Veritabanı hatası: Column 'quantity' cannot be null",
       set_aside + ". Veritabanı bu değişikliği kabul etmedi."},
      {"a local undo that failed",
       "DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\nYerel geri alma hatası: 2013 (HY000): Lost connection",
       "DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\nBu kasadaki geri alma tamamlanamadı."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    add_conflict(c.stored);
    // Boxes from earlier rounds stay counted, so each round checks for exactly one more than
    // before.
    const int before = boxes();
    win->_check_conflict_logs();
    ASSERT_EQ(boxes(), before + 1);
    EXPECT_EQ(prompts->calls().last().text, c.shown) << prompts->calls().last().text.toStdString();
    EXPECT_TRUE(unread().isEmpty());
  }
  // An empty notice opens no box and is not shown again.
  add_conflict("");
  const int before = boxes();
  win->_check_conflict_logs();
  EXPECT_EQ(boxes(), before);
  // The empty row has to be marked as read although no box opened, or every later check would pick
  // it up again.
  EXPECT_TRUE(unread().isEmpty());
}

// A flood of notices comes a boxful at a time, each notice once, oldest first.
TEST_F(Conflicts, ManyNoticesComeEightToABox) {
  QStringList all;
  // Eleven notices make one full box of eight and a rest of three. The seconds are padded to two
  // digits, so times 10:00:01 to 10:00:11 sort in the order of the numbers.
  for (int i = 1; i <= 11; ++i) {
    all << QStringLiteral("bildirim %1").arg(i);
    add_conflict(all.last(), QStringLiteral("2026-01-01 10:00:%1").arg(i, 2, 10, QLatin1Char('0')));
  }
  win->_check_conflict_logs();
  ASSERT_EQ(boxes(), 1);
  // The closing sentence appears only while more notices wait. The second box, with the last
  // three, goes without it.
  EXPECT_EQ(prompts->calls().last().text,
            QStringList(all.mid(0, 8)).join("\n\n") + "\n\nDiğer bildirimler bir sonraki kutuda gösterilecek.");
  // Notices 9 to 11 stay unread until the box that shows them.
  EXPECT_EQ(unread(), all.mid(8));
  win->_check_conflict_logs();
  ASSERT_EQ(boxes(), 2);
  EXPECT_EQ(prompts->calls().last().text, QStringList(all.mid(8)).join("\n\n"));
  EXPECT_TRUE(unread().isEmpty());
}

// The notices the worker itself writes while pulling reach the box as it wrote them.
TEST_F(Conflicts, NoticesWrittenByAPullShowAsWritten) {
  sign_in();
  // The depot is taken from the fixture's data, because its name becomes part of the notice that
  // is compared below.
  const auto depot_row = db().fetch_one("SELECT id, name FROM depots WHERE profile_id = %s ORDER BY name LIMIT 1",
                                        {profile_id});
  ASSERT_TRUE(depot_row.has_value());
  const QString depot = depot_row->value("id").toString(), depot_name = depot_row->value("name").toString();
  const QString below = core::new_uuid(), unreadable = core::new_uuid();
  // The quantity is passed as JSON so that it can be null, which the database refuses, or a
  // decimal string.
  const auto stock_event = [&](qint64 id, const QString& row, const char* name, const json& quantity) {
    return pulled_add(id, "stock_items", row, profile_id,
                      json{{"depot_id", depot.toStdString()},
                           {"stock_type", "Ziynet"},
                           {"item_type_name", name},
                           {"purchase_price_base", "1000"},
                           {"unique_barcode", ""},
                           {"quantity", quantity}});
  };
  core::SyncWorker worker(db(), profile_id, nullptr, 1, 8);
  // The null count is refused by two passes and set aside by the third, which also lands the row
  // below zero.
  for (int pass = 1; pass <= 3; ++pass) {
    json events = json::array({stock_event(1, unreadable, "Tam", nullptr)});
    // Placed after the refused event in the same reply, so its landing shows that an event set
    // aside does not hold back those behind it.
    if (pass == 3) events.push_back(stock_event(2, below, "Yarım", "-1"));
    queue_pull(events);
    // A refused pass throws to the caller. The same event, with id 1, is queued again for each
    // pass, as it would be sent again while it is not acknowledged.
    if (pass < 3) EXPECT_THROW(worker.pull_from_vps(), std::exception);
    else EXPECT_NO_THROW(worker.pull_from_vps());
  }
  // Cast to text so that the value is compared exactly, with no rounding. The column keeps four
  // decimals, while the notice speaks of -1.
  EXPECT_EQ(db().fetch_one("SELECT CAST(quantity AS CHAR) AS q FROM stock_items WHERE id = %s", {below})
                ->value("q")
                .toString(),
            "-1.0000");
  EXPECT_FALSE(db().fetch_one("SELECT id FROM stock_items WHERE id = %s", {unreadable}).has_value());
  win->_check_conflict_logs();
  ASSERT_EQ(boxes(), 1);
  const QString text = prompts->calls().last().text;
  // Both notices share one box, in the order the pull wrote them. The first has lost the
  // database's own words and ends in the fixed sentence.
  EXPECT_EQ(text,
            "DİKKAT: Merkezden gelen bir değişiklik bu veritabanına yazılamadı ve atlandı (olay no: 1, stok kaydı, "
            "kayıt no: " + unreadable + "). Veritabanı bu değişikliği kabul etmedi.\n\n"
            "DİKKAT: Stok sıfırın altına düştü: Yarım (" + depot_name + " deposu) stoğu şu an -1. Kasaların "
            "satışları birlikte stoktan fazlasını düştü; satışlar korundu. Lütfen bu stoğu sayın.");
  EXPECT_FALSE(text.contains("Veritabanı hatası")) << text.toStdString();
  EXPECT_FALSE(text.contains("cannot be null")) << text.toStdString();
}

// ---- automatic backup ----

QStringList auto_bundles() {
  // Matches automatic bundles by their ending only, and a folder that does not exist gives an
  // empty list, not an error.
  return QDir(core::backup_service::backup_storage_dir()).entryList({"*_auto.ridoda"}, QDir::Files);
}

TEST_F(Runtime, TheAutomaticBackupRunsTwoSecondsAfterTheWindowOnAThreadOfItsOwn) {
  // Bundles left by earlier tests share this folder and are removed, so that the count at the end
  // starts from zero.
  for (const QString& name : auto_bundles()) QFile::remove(QDir(core::backup_service::backup_storage_dir()).filePath(name));
  // Started before the window: the backup's own two-second timer starts later.
  const testsupport::TimerMark before_backup(1800);
  open_live();
  ASSERT_TRUE(QTest::qWaitFor([] { return !auto_bundles().isEmpty(); }, 60000));
  // The mark of 1800 ms stays 200 ms below the backup's delay, so a bundle found before it passed
  // was written too early.
  EXPECT_TRUE(before_backup.passed()) << "the backup waits its two seconds";
  // A file may be listed before its thread is done, so the thread is joined before the count is
  // taken as final.
  core::backup_service::join_auto_backup_threads();
  EXPECT_EQ(auto_bundles().size(), 1);
}

TEST_F(Runtime, ABackupStillWritingIsWaitedForAfterItsWindowIsGone) {
  for (const QString& name : auto_bundles()) QFile::remove(QDir(core::backup_service::backup_storage_dir()).filePath(name));
  // Another session holds the profile's tables: the bundle cannot be read until it lets go.
  std::atomic<bool> locked{false};
  // Set just before the tables are let go: a join that did not wait for the backup returns while
  // it is still false, however late this thread is scheduled.
  std::atomic<bool> releasing{false};
  // The lock belongs to one database session, so locking and unlocking both go through the cursor
  // of this one scope.
  std::thread holder([&] {
    db().transaction_scope([&](core::Cursor& cursor) {
      cursor.execute("LOCK TABLES persons WRITE, profiles WRITE");
      locked = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      releasing = true;
      cursor.execute("UNLOCK TABLES");
    });
  });
  while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Started only after the tables are locked. Otherwise the backup could finish its reading first
  // and the join would have nothing to wait for.
  core::backup_service::start_auto_backup_thread(db(), profile_id);
  core::backup_service::join_auto_backup_threads();
  // Only expected, not asserted: leaving the test early with `holder` still running would end the
  // whole program.
  EXPECT_TRUE(releasing);
  holder.join();
  // The backup was delayed and not given up: its bundle is there once the lock is gone.
  EXPECT_EQ(auto_bundles().size(), 1);
}

TEST_F(Runtime, AFailedBackupIsOneWarningAndNothingShown) {
  // A plain file where the backups folder belongs: the bundle cannot be written.
  const QString folder = core::backup_service::backup_storage_dir();
  QDir(folder).removeRecursively();
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  testsupport::LogLines log;
  core::backup_service::start_auto_backup_thread(db(), profile_id);
  core::backup_service::join_auto_backup_threads();
  // Removed before the checks, so that the folder can be made again by the next backup.
  QFile::remove(folder);
  EXPECT_EQ(log.count_containing("WARNING - Auto backup failed: "), 1) << log.lines().join('\n').toStdString();
  EXPECT_TRUE(prompts->calls().isEmpty());
}

// ---- shutdown, close and logout ----

TEST_F(Runtime, ShutdownDrainsANestedBusyDialogAndASecondCallChangesNothing) {
  win = open_window();
  // The device page's first fill answers from a worker and logs its offline failure: it lands
  // before the log is read, however slow the machine.
  ASSERT_TRUE(testsupport::wait_for_window_settled(*win));
  // Nested loads share one dialog through a depth counter. Three are opened and none is closed, so
  // a shutdown that took off just one level would leave the depth at 2.
  for (int i = 0; i < 3; ++i) win->_show_loading();
  ASSERT_EQ(win->_loading_depth, 3);
  testsupport::LogLines log;
  win->_shutdown_runtime_services();
  EXPECT_EQ(win->_loading_depth, 0);
  EXPECT_TRUE(win->_loading_dialog.isNull());
  QApplication::processEvents();
  // The dialog object may still await deletion after one round of events, so either being gone or
  // being hidden is accepted.
  EXPECT_TRUE(win->findChildren<LoadingDialog*>().isEmpty() ||
              !win->findChildren<LoadingDialog*>().first()->isVisible());
  // A close can come after a shutdown that has already run, so repeating it must leave the depth
  // at 0 and not push it below.
  win->_shutdown_runtime_services();
  EXPECT_EQ(win->_loading_depth, 0);
  for (QTimer* t : {win->datetime_timer, win->rates_timer, win->dashboard_data_timer, win->conflict_check_timer})
    EXPECT_FALSE(t->isActive());
  EXPECT_EQ(log.count_containing("WARNING"), 0) << log.lines().size() << " lines: [" << log.lines().join("]\n[").toStdString() << "]";
}

// The start-up load follows the built pages by a timer, and its checks follow the load: either may
// come due while the window is being left (closed or switched away at once, or in the pulses of
// the busy dialog's drain). Then it does nothing: no busy window, no refresh, no question.
TEST_F(Runtime, StartUpWorkDueAfterTheShutdownBeganDoesNothing) {
  win = open_window();
  win->_shutdown_runtime_services();
  // Cleared after the shutdown, so that only what the late start-up work does is counted below.
  testsupport::shown_texts(*win).clear();
  testsupport::LogLines log;
  win->_load_initial_data();
  win->_run_startup_checks();
  // The start-up phase has to be over all the same, because a close waits for its end.
  EXPECT_FALSE(win->_startup_phase);
  EXPECT_EQ(win->_loading_depth, 0);
  EXPECT_TRUE(win->findChildren<LoadingDialog*>().isEmpty());
  EXPECT_TRUE(testsupport::shown_texts(*win).all().isEmpty()) << testsupport::shown_texts(*win).listed();
  EXPECT_TRUE(prompts->calls().isEmpty());
  EXPECT_TRUE(log.lines().isEmpty()) << "[" << log.lines().join("]\n[").toStdString() << "]";
}

TEST_F(Runtime, ASyncWorkerWaitingOnThePullEndsWithinItsWait) {
  sign_in();
  testsupport::HeldAnswer pull;
  standin.queue_reply("/api/sync/pull/index.php",
                      cloud_standin::CannedReply{200, {}, R"({"status":"ok","events":[]})",
                                                 std::chrono::milliseconds(0), pull.until()});
  open_live();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !standin.received("/api/sync/pull/index.php").empty(); }, 60000));
  testsupport::LogLines log;
  win->_shutdown_runtime_services();
  // Ended with the pull's answer still held: the worker did not wait for it.
  EXPECT_FALSE(pull.let_go_by_limit());
  EXPECT_FALSE(win->_sync_worker->isRunning());
  EXPECT_EQ(log.count_containing("did not stop in time"), 0);
}

TEST_F(Runtime, AWorkerThatOverrunsItsWaitIsLoggedAndWaitedForNeverKilled) {
  win = open_window();
  // Stands in for a worker that pays no attention to a request to stop and simply runs to its end.
  class Stubborn : public QThread {
   protected:
    void run() override {
      // Chosen to outlast the shutdown's wait, so that the warning below is reached.
      msleep(5600);
      finished_work = true;
    }

   public:
    std::atomic<bool> finished_work{false};
  };
  Stubborn worker;
  win->_sync_worker = &worker;
  worker.start();
  testsupport::LogLines log;
  win->_shutdown_runtime_services();
  // The flag is set by the last statement of run(). It can only be true here if the shutdown
  // waited for the thread to finish; a killed thread would have left it false.
  EXPECT_TRUE(worker.finished_work);
  EXPECT_EQ(log.count_containing("WARNING - Sync worker did not stop in time. Waiting for it to finish."), 1);
  // The thread is a local of this test, so the window lets go of it before TearDown shuts the
  // window down again.
  win->_sync_worker = nullptr;
}

TEST_F(Runtime, CloseAsksUnlessASwitchOrLogoutIsLeavingTheWindow) {
  // A close during the start-up waits for its end: these windows have theirs behind them.
  const auto started = [](ZivazezEdovaRaz& w) { return QTest::qWaitFor([&w] { return !w._startup_phase; }, 60000); };
  win = open_window();
  win->show();
  ASSERT_TRUE(started(*win));
  // The scripted answer is the index of the button: 1 declines here and 0 agrees further down.
  prompts->answer(1);  // no
  win->close();
  ASSERT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->calls().first().title, "confirm_exit");
  EXPECT_TRUE(win->isVisible());
  // A declined close must leave the services running, so the shutdown may only begin after the
  // answer.
  EXPECT_TRUE(win->conflict_check_timer->isActive());

  testsupport::LogLines log;
  // With this flag set no question is asked, so the call count stays at 1, and the log line names
  // a switch and not an ordinary exit.
  win->_is_switching_profile = true;
  win->close();
  EXPECT_EQ(prompts->calls().size(), 1);
  EXPECT_FALSE(win->isVisible());
  EXPECT_FALSE(win->conflict_check_timer->isActive());
  EXPECT_EQ(log.count_containing("INFO - Application runtime closed for login/profile switch."), 1);

  // A new window is needed, since the first one has been shut down and its timers are stopped.
  auto other = open_window();
  other->show();
  ASSERT_TRUE(started(*other));
  prompts->answer(0);  // yes
  other->close();
  EXPECT_FALSE(other->isVisible());
  EXPECT_FALSE(other->datetime_timer->isActive());
  EXPECT_EQ(log.count_containing("INFO - Application closing gracefully."), 1);
}

TEST_F(Runtime, LogoutEndsTheLoopWithFourWhenTheSessionIsGoneOrUnknown) {
  struct Case {
    const char* name;
    bool desktop_session;
  };
  for (const Case c : {Case{"no desktop session", false}, Case{"the service answers 401", true}}) {
    SCOPED_TRACE(c.name);
    // SetUp clears the record only once per test, so it is cleared again here for each case.
    core::TenantManager().clear_account_record();
    if (c.desktop_session)
      core::TenantManager().save_from_api(nlohmann::ordered_json{{"desktop_session_token", "ended-elsewhere"}});
    win = open_window();
    win->show();
    // The prompts keep their calls from the earlier case, so the question is counted from here.
    const int asked = calls_titled(*prompts, "Ana Kullanıcı Çıkışı");
    prompts->answer(0);
    // Runs the logout inside an event loop and hands back the code the loop ended with, which here
    // asks for the login screen.
    const int code = testsupport::run_until_exit([&] { win->_logout_current_user(); });
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(win->_is_logging_out);
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(win->conflict_check_timer->isActive());
    // Without an account the settings tab's device list also shows its warning meanwhile.
    ASSERT_EQ(calls_titled(*prompts, "Ana Kullanıcı Çıkışı"), asked + 1);
    for (const PromptCall& call : prompts->calls()) {
      if (call.title == "Ana Kullanıcı Çıkışı") {
        EXPECT_EQ(call.text, "MySQL ana kullanıcı oturumundan çıkılsın mı?\n"
                             "Uygulama yeniden açılacak ve ana giriş ekranı gelecektir.");
      }
    }
    // Without a token there is no session to end and no request is sent. The first case leaves the
    // count at 0, so the second reaches exactly 1.
    EXPECT_EQ(standin.received("/api/session/desktop_logout.php").size(), c.desktop_session ? 1u : 0u);
    win.reset();
  }
}

TEST_F(Runtime, AFailedSignOutIsShownAndTheWindowKeepsRunning) {
  struct Case {
    const char* name;
    bool reachable;
    QString detail;
  };
  const std::vector<Case> cases{
      {"an error status with a code", true, "Detay: SERVICE_DOWN"},
      {"no connection", false, "Detay: Sunucuya cikis istegi gonderilemedi: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a stored token the logout would end at once without asking the service, and there
    // would be no failure to show.
    core::TenantManager().save_from_api(nlohmann::ordered_json{{"desktop_session_token", "tok"}});
    if (c.reachable)
      standin.queue_reply("/api/session/desktop_logout.php",
                          cloud_standin::CannedReply{500, {}, R"({"status":"error","code":"SERVICE_DOWN"})"});
    else
      standin.stop();
    win = open_window();
    win->show();
    prompts->answer(0);
    win->_logout_current_user();
    // The confirmation question is recorded first, so the last call is the warning about the
    // failure.
    const PromptCall& box = prompts->calls().last();
    EXPECT_EQ(box.icon, prompts::Icon::Warning);
    EXPECT_EQ(box.title, "Cikis Tamamlanamadi");
    // Only the beginning is compared, since in the second case the network's own error text
    // follows the colon.
    EXPECT_TRUE(box.text.startsWith("Sunucuya masaustu cikisi bildirilemedi.\n\n" + c.detail)) << box.text.toStdString();
    // The flag has to be down again: while it is set, a close would leave without asking the user.
    EXPECT_FALSE(win->_is_logging_out);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(win->conflict_check_timer->isActive());
    win.reset();
  }
}

TEST_F(Runtime, ADeclinedLogoutDoesNothing) {
  // A token is stored so that the lack of a request below is due to the answer "no" and not to
  // there being no session.
  core::TenantManager().save_from_api(nlohmann::ordered_json{{"desktop_session_token", "tok"}});
  win = open_window();
  prompts->answer(1);
  win->_logout_current_user();
  EXPECT_EQ(prompts->calls().size(), 1);
  EXPECT_TRUE(standin.received("/api/session/desktop_logout.php").empty());
  EXPECT_FALSE(win->_is_logging_out);
}

}  // namespace
