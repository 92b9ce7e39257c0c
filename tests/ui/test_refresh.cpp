// The window's refresh layer on a fixture profile: change signals, guarded calls, the loading
// overlay, the start-up load with its label repair, the fillers and the button states.

#include "ui/window/main_window.h"

#include "core/records/records_money.h"
#include "core/records/records_stock.h"
#include "core/records/settings_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/stock/category_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "support/window_fixture.h"
#include "support/window_settled.h"
#include "ui/customers/crm_manager.h"
#include "ui/widgets/busy_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using testsupport::WindowTest;

// Counts the dashboard refreshes that reach the window.
class CountingWindow : public ZivazezEdovaRaz {
 public:
  using ZivazezEdovaRaz::ZivazezEdovaRaz;
  // Start-up may raise this count as well, so a test sets it back to 0 once the window has settled
  // and again before each step whose refreshes it wants to count from nothing.
  int dashboard_refreshes = 0;
  // Counts before handing on to the base method, so a call is counted even when the base then
  // finds nothing to redraw. The number says how often a refresh was asked for, not how often the
  // cards changed.
  void _refresh_dashboard_if_visible() override {
    ++dashboard_refreshes;
    ZivazezEdovaRaz::_refresh_dashboard_if_visible();
  }
};

// Waits in two stages: first until the start-up load clears _startup_phase, then past the short
// timers the load leaves behind. Both waits turn the event loop, without which the load could not
// go on. The ASSERT macros leave only this function, so after a timeout the calling test is marked
// failed but still runs its remaining lines.
void settle(ZivazezEdovaRaz& w) {
  ASSERT_TRUE(QTest::qWaitFor([&w] { return !w._startup_phase; }, 60000));
  ASSERT_TRUE(testsupport::wait_past_timers(120));
}

class Refresh : public WindowTest {
 protected:
  // Hands over the window after its start-up work, so what a test logs, counts or measures next
  // comes from its own calls. The caller owns the result; ending its scope ends that window, which
  // the label repair tests use to act out one start after another.
  testsupport::OwnedWindow settled_window() {
    auto w = open_window();
    settle(*w);
    return w;
  }
};

// ---- change signals ----

struct DefForm {
  // The three widgets are children of the window passed to register_def_form, so these pointers
  // hold only as long as that window does and nobody deletes through them.
  QTableWidget* table;
  QPushButton* update_btn;
  QPushButton* delete_btn;
};

DefForm register_def_form(ZivazezEdovaRaz& w, const QString& type) {
  DefForm form{new QTableWidget(2, 1, &w), new QPushButton(&w), new QPushButton(&w)};
  form.table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
  form.table->selectRow(0);
  form.update_btn->setEnabled(false);
  form.delete_btn->setEnabled(false);
  QVariantMap def_form{{"table", AppServices::registry_value(form.table)},
                       {"update_btn", AppServices::registry_value(form.update_btn)},
                       {"delete_btn", AppServices::registry_value(form.delete_btn)}};
  // Replaces only the def_form entry of this type and keeps the type's other keys. The window
  // looks its widgets up in this registry, so from here on its reloads reach the test's table and
  // buttons.
  w.stock_widgets[type].insert(QStringLiteral("def_form"), def_form);
  return form;
}

TEST_F(Refresh, ProductDefinitionChangesReloadOnlyTheirTypeOrAllThree) {
  struct Case {
    const char* name;
    QVariantMap payload;
    // Expected result by position; it has to follow the order in which the loop below registers
    // the forms, since both are read with the same index.
    std::vector<bool> reloaded;  // Product, Scrap, Ziynet
  };
  // A type narrows the reload to its own form: "Scrap" gives false, true, false. A type that is
  // missing or not one of the three widens it to every form instead of dropping the signal, so a
  // vague message costs extra work but leaves no stale table.
  const std::vector<Case> cases{
      {"scrap", {{"action", "after_update"}, {"stock_type", "Scrap"}}, {false, true, false}},
      {"ziynet", {{"stock_type", "Ziynet"}}, {false, false, true}},
      {"no payload", {}, {true, true, true}},
      {"no stock type", {{"action", "after_insert"}}, {true, true, true}},
      {"unknown type", {{"stock_type", "Gümüş"}}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own window, because a form that was reloaded in one case no longer holds
    // the placeholder the next case looks for.
    auto w = settled_window();
    std::vector<DefForm> forms;
    for (const char* type : {"Product", "Scrap", "Ziynet"}) forms.push_back(register_def_form(*w, type));
    testsupport::LogLines log;
    w->_emit_data_changed(QStringLiteral("product_definitions"), c.payload);
    for (std::size_t i = 0; i < 3; ++i) {
      // A reloaded table holds the stored definitions instead of its placeholder row, and the
      // reload drops the selection, so its buttons end disabled like the untouched ones.
      const QTableWidgetItem* first = forms[i].table->item(0, 0);
      // Any one of three signs is enough. An empty store leaves 0 rows, so the count gives it
      // away; two stored definitions leave the count at 2, but then the first text is no longer
      // "x". The null check has to come before text() is read.
      const bool reloaded = forms[i].table->rowCount() != 2 || !first || first->text() != QStringLiteral("x");
      EXPECT_EQ(reloaded, c.reloaded[i]) << i;
      EXPECT_FALSE(forms[i].update_btn->isEnabled()) << i;
    }
    EXPECT_EQ(log.count_containing("ERROR"), 0);
  }
}

TEST_F(Refresh, OtherDataChangedKeysChangeNothingAndLogNothing) {
  auto w = settled_window();
  const DefForm form = register_def_form(*w, "Product");
  testsupport::LogLines log;
  // The payload names a stock type on purpose: it is the key "persons" that decides, so the
  // Product form must stay as it was. Its row is selected, so an update button still disabled
  // shows that the button states were not recomputed either.
  w->_emit_data_changed(QStringLiteral("persons"), {{"stock_type", "Product"}});
  EXPECT_FALSE(form.update_btn->isEnabled());
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(Refresh, DispatchRefreshesTheDashboardOnTheNextTurnOnlyOnTheHomeTab) {
  // Built directly instead of through the fixture's helper, because the window has to be of the
  // counting subclass for the virtual call to land in the counter.
  auto w = std::make_unique<CountingWindow>(QStringLiteral("Merkez"), QStringLiteral("Merkez"));
  settle(*w);

  QStringList sources;
  QObject::connect(w.get(), &ZivazezEdovaRaz::transaction_complete,
                   [&sources](const QString& source, const QVariantMap& payload) {
                     // Marks a signal that carried data, so the comparison further down checks
                     // both the source name and that the payload was empty.
                     sources << source + (payload.isEmpty() ? "" : "+payload");
                   });

  w->dashboard_refreshes = 0;
  w->dispatch_transaction_complete();
  EXPECT_EQ(w->dashboard_refreshes, 0);  // not inside the emitting call
  QApplication::processEvents();
  EXPECT_EQ(w->dashboard_refreshes, 1);

  // Takes the same deferred path as the dispatch above: the count stays at 1 inside the call and
  // reaches 2 only after the event loop has turned.
  w->refresh_dashboard_cards();
  EXPECT_EQ(w->dashboard_refreshes, 1);
  QApplication::processEvents();
  EXPECT_EQ(w->dashboard_refreshes, 2);
  // A dispatch without arguments reports itself as "unknown", while refresh_dashboard_cards passes
  // its own name. Neither entry ends in "+payload", so both signals came with an empty map.
  EXPECT_EQ(sources, QStringList({"unknown", "refresh_dashboard_cards"}));

  // Another main tab: nothing is scheduled.
  w->tabs->setCurrentIndex(2);
  ASSERT_TRUE(testsupport::wait_past_timers(150));  // the tab change's own full refresh
  w->dashboard_refreshes = 0;
  w->refresh_dashboard_cards();
  // Waits on timers here instead of handling pending events once, so a refresh scheduled with a
  // short delay would be counted too.
  ASSERT_TRUE(testsupport::wait_past_timers(50));
  EXPECT_EQ(w->dashboard_refreshes, 0);
}

// Walks _safe_ui_call through its outcomes in one log: a destroyed widget leaves no line, another
// exception leaves one ERROR line and goes no further, and a call that succeeds passes its
// arguments on and logs nothing.
TEST_F(Refresh, SafeUiCallDropsDestroyedWidgetsAndLogsOtherFailuresOnce) {
  auto w = settled_window();
  testsupport::LogLines log;

  auto* gone = new QPushButton;
  QPointer<QPushButton> guard(gone);
  delete gone;
  // The QPointer became null when the button was deleted, so the lambda throws the error that
  // stands for a widget already gone. Only this type is dropped silently; the database error below
  // has to show up in the log.
  w->_safe_ui_call(QStringLiteral("update_cash_transaction_display"), [&guard] {
    if (!guard) throw ZivazezEdovaRaz::WidgetDestroyedError(QStringLiteral("wrapped C/C++ object has been deleted"));
  });
  EXPECT_TRUE(log.lines().isEmpty());

  w->_safe_ui_call(QStringLiteral("update_cash_transaction_display"),
                   [] { throw core::DatabaseError(QStringLiteral("bağlantı koptu")); });
  EXPECT_EQ(log.lines().size(), 1);
  // The line carries the name given as the first argument and the text of the exception, which is
  // what tells a reader of the log which refresh failed and why.
  EXPECT_EQ(log.count_containing("ERROR - UI refresh call failed (update_cash_transaction_display): bağlantı koptu"), 1);

  // Arguments pass unchanged; member functions work with their object.
  QString seen;
  w->_safe_ui_call(QStringLiteral("join"), [&seen](const QString& a, int b) { seen = a + QString::number(b); },
                   QStringLiteral("x"), 7);
  EXPECT_EQ(seen, "x7");
  QTableWidget table(0, 1);
  // A member function is given as pointer, object, then arguments, so this amounts to
  // table.setRowCount(3).
  w->_safe_ui_call(QStringLiteral("setRowCount"), &QTableWidget::setRowCount, &table, 3);
  EXPECT_EQ(table.rowCount(), 3);

  // A null widget is accepted without a log line: the count below is still the 1 left by the
  // database error.
  w->_safe_repaint(nullptr);
  EXPECT_EQ(log.lines().size(), 1);
}

// ---- loading overlay and splash ----

QList<LoadingDialog*> visible_dialogs(ZivazezEdovaRaz& w) {
  // Filters on visibility because a closed dialog stays a child of the window until its deferred
  // deletion has run, and other dialogs may exist without ever having been shown. The pointers are
  // good for immediate checks only; a turn of the event loop may delete what they point to.
  QList<LoadingDialog*> out;
  for (LoadingDialog* d : w.findChildren<LoadingDialog*>())
    if (d->isVisible()) out << d;
  return out;
}

// Follows the nesting depth through 1, 2, 1 and 0. Only the step from 0 to 1 opens a dialog and
// only the step back to 0 closes it; the steps between reuse the one on screen.
TEST_F(Refresh, NestedShowsOpenOneDialogAndOnlyTheOutermostHideClosesIt) {
  auto w = settled_window();
  w->_show_loading(QStringLiteral("Birinci"));
  ASSERT_EQ(visible_dialogs(*w).size(), 1);
  LoadingDialog* dialog = visible_dialogs(*w).first();
  EXPECT_EQ(dialog->message_label->text(), "Birinci");
  EXPECT_TRUE(w->_loading_owns_dialog);

  w->_show_loading(QStringLiteral("İkinci"));
  EXPECT_EQ(visible_dialogs(*w).size(), 1);
  EXPECT_EQ(dialog->message_label->text(), "İkinci");
  EXPECT_EQ(w->_loading_depth, 2);

  w->_hide_loading();
  EXPECT_TRUE(dialog->isVisible());
  // The inner hide does not bring back the outer message: the text stays at the last one shown
  // until somebody sets another.
  EXPECT_EQ(dialog->message_label->text(), "İkinci");

  // The dialog is deleted on a later turn of the event loop, not inside _hide_loading, so a
  // guarded pointer watches it. The raw pointer above must not be used once the last hide has been
  // called.
  QPointer<LoadingDialog> watched(dialog);
  w->_hide_loading();
  EXPECT_EQ(w->_loading_depth, 0);
  EXPECT_TRUE(w->_loading_dialog.isNull());
  EXPECT_FALSE(w->_loading_owns_dialog);
  EXPECT_TRUE(visible_dialogs(*w).isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&watched] { return watched.isNull(); }, 60000));

  // Hides without shows, and a depth gone below zero, settle at zero.
  w->_hide_loading();
  EXPECT_EQ(w->_loading_depth, 0);
  // Forces a count that has gone wrong. The hide has to bring -2 to 0 and not to -3, because
  // otherwise the next show would not count as the outermost one; the show below then reaches
  // exactly 1 and opens its dialog with the default text.
  w->_loading_depth = -2;
  w->_hide_loading();
  EXPECT_EQ(w->_loading_depth, 0);
  w->_show_loading();
  EXPECT_EQ(w->_loading_depth, 1);
  EXPECT_EQ(visible_dialogs(*w).first()->message_label->text(), "Veriler okunuyor...");
  w->_hide_loading();
}

TEST_F(Refresh, ADialogOfAnotherFlowIsTakenOverAndLeftOpen) {
  auto w = settled_window();
  // Never shown, so it must not be picked: only a visible dialog is taken over. It also counts
  // among the two children checked below, which proves that no third dialog was created.
  auto* hidden = new LoadingDialog(QStringLiteral("gizli"), w.get());
  auto* theirs = new LoadingDialog(QStringLiteral("Satış işleniyor..."), w.get());
  theirs->show();

  // With a dialog already on screen the overlay borrows it: the message is replaced, but
  // _loading_owns_dialog stays false. That flag is why the hide below brings the depth down yet
  // leaves the dialog to the flow that opened it.
  w->_show_loading(QStringLiteral("Veriler okunuyor..."));
  EXPECT_EQ(w->_loading_dialog.data(), theirs);
  EXPECT_FALSE(w->_loading_owns_dialog);
  EXPECT_EQ(theirs->message_label->text(), "Veriler okunuyor...");
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_EQ(w->findChildren<LoadingDialog*>().size(), 2);
  w->_hide_loading();
  EXPECT_TRUE(theirs->isVisible());
  theirs->close();
}

TEST_F(Refresh, ThreeShowsNeedThreeHidesAndTheScopeHidesOnFailure) {
  auto w = settled_window();
  for (int i = 0; i < 3; ++i) w->_show_loading();
  for (int i = 0; i < 2; ++i) {
    w->_hide_loading();
    EXPECT_EQ(visible_dialogs(*w).size(), 1);
  }
  w->_hide_loading();
  EXPECT_TRUE(visible_dialogs(*w).isEmpty());

  try {
    // The scope shows the overlay when it is made and hides it when it is destroyed. The throw
    // destroys it before the catch block is entered, so the depth is 0 again without a call to
    // hide. It has to be a named variable, as a temporary would hide the overlay at the end of
    // this line.
    auto scope = w->_loading_scope(QStringLiteral("Kapsam"));
    EXPECT_EQ(w->_loading_depth, 1);
    throw std::runtime_error("iş yarıda kaldı");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(w->_loading_depth, 0);
  EXPECT_TRUE(visible_dialogs(*w).isEmpty());
}

TEST_F(Refresh, StartUpWithASplashNeverOpensTheOverlayAndClosesTheSplash) {
  auto* splash = new StartupSplash(QStringLiteral("Program baslatiliyor..."));
  // The window closes the splash and the splash is then destroyed, so the test may watch it only
  // through a guarded pointer.
  QPointer<StartupSplash> watched(splash);
  auto w = std::make_unique<ZivazezEdovaRaz>(QStringLiteral("Merkez"), QStringLiteral("Merkez"), std::nullopt, nullptr,
                                             nullptr, nullptr, false, splash);
  int overlays = 0;
  QTimer probe;
  // Adds up the overlays visible at each tick during the load; one overlay seen at a single tick
  // is enough to make the sum differ from 0. The timer is declared after the window and so is
  // destroyed before the window its lambda reads.
  QObject::connect(&probe, &QTimer::timeout, [&] { overlays += visible_dialogs(*w).size(); });
  probe.start(1);
  settle(*w);
  EXPECT_EQ(overlays, 0);
  EXPECT_EQ(w->_startup_splash, nullptr);
  EXPECT_EQ(w->_loading_depth, 0);
  EXPECT_TRUE(QTest::qWaitFor([&watched] { return watched.isNull(); }, 60000));
  // With the splash gone a message has nowhere to go, and false tells the caller so. The second
  // close below has to cope with _startup_splash already being null.
  EXPECT_FALSE(w->_set_startup_splash_message(QStringLiteral("geç")));
  w->_close_startup_splash();
}

TEST_F(Refresh, StartUpWithoutASplashCoversTheLoadWithTheOverlay) {
  auto w = open_window();
  QStringList messages;
  QTimer probe;
  // An interval of 0 fires on each turn of the event loop, so the probe gathers every distinct
  // text it meets while settle() waits. The check below asks only that the preparing message is
  // among them; other messages may come and go.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    for (LoadingDialog* d : visible_dialogs(*w))
      if (!messages.contains(d->message_label->text())) messages << d->message_label->text();
  });
  probe.start(0);
  settle(*w);
  EXPECT_TRUE(messages.contains(QStringLiteral("Başlangıç verileri hazırlanıyor..."))) << messages.join('|').toStdString();
  EXPECT_EQ(w->_loading_depth, 0);
  EXPECT_TRUE(visible_dialogs(*w).isEmpty());
}

// ---- start-up label repair ----

class HistoryRepair : public Refresh {
 protected:
  // Writes the row straight to the table, so an old label can be stored exactly as given. The
  // returned id is what type_of needs later to read the label back.
  QString add_event(const QString& type, double debt, double credit) {
    const QString id = core::db::new_record_id();
    db().execute_non_query(QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, "
                                          "event_date, event_type, debt_original, credit_original, currency) "
                                          "VALUES (%s, %s, 'Ayşe Yılmaz', NOW(), %s, %s, %s, 'TRY')"),
                           {id, profile_id, type, debt, credit});
    return id;
  }
  // Expects the row to exist: the result is dereferenced without a check, so pass only ids that
  // add_event returned and that have not been deleted since.
  QString type_of(const QString& id) {
    return db().fetch_one(QStringLiteral("SELECT event_type FROM customer_history_events WHERE id = %s"), {id})
        ->value("event_type")
        .toString();
  }
};

// Traces the renaming rule by amounts. Credit 100 alone becomes the incoming label and debt 50
// alone the outgoing one; debt 10 with credit 20 becomes incoming. With both at 0 there is no
// direction to read, so the old label stays.
TEST_F(HistoryRepair, OldCashLabelsGetTheirDirectionOnce) {
  const QString in = add_event("NAKiT iŞLEMi", 0, 100);
  const QString out = add_event("NAKiT iŞLEMi", 50, 0);
  const QString both = add_event("NAKiT iŞLEMi", 10, 20);
  const QString neither = add_event("NAKiT iŞLEMi", 0, 0);
  // Spelled with the dotted capital letter, which makes it a different text from the old label.
  // The repair has to leave it alone although it looks much the same and has a credit of 100.
  const QString dotted = add_event("NAKİT İŞLEMİ", 0, 100);
  const QString other = add_event("SATIŞ", 0, 100);

  {
    testsupport::LogLines log;
    auto w = settled_window();
    EXPECT_EQ(log.count_containing("INFO - Eski 'NAKiT iŞLEMi' kayıtları otomatik olarak düzeltildi."), 1);
    // The mark that the repair has run is kept in the settings, so it outlives this window. The
    // second start below reads it and leaves an old label added in the meantime unchanged.
    EXPECT_EQ(w->settings_manager->get_setting("startup_history_fix_done_v1").toString(), "1");
  }
  EXPECT_EQ(type_of(in), "NAKiT GiRiŞi");
  EXPECT_EQ(type_of(out), "NAKiT çIKIŞI");
  EXPECT_EQ(type_of(both), "NAKiT GiRiŞi");
  EXPECT_EQ(type_of(neither), "NAKiT iŞLEMi");
  EXPECT_EQ(type_of(dotted), "NAKİT İŞLEMİ");
  EXPECT_EQ(type_of(other), "SATIŞ");

  // The next start does not repair again.
  const QString later = add_event("NAKiT iŞLEMi", 0, 5);
  {
    testsupport::LogLines log;
    auto w = settled_window();
    EXPECT_EQ(log.count_containing("otomatik olarak düzeltildi"), 0);
  }
  EXPECT_EQ(type_of(later), "NAKiT iŞLEMi");
}

TEST_F(HistoryRepair, AStoredValueOtherThanOneRunsItAndNoRenameWritesNoInfoLine) {
  const QString in = add_event("NAKiT iŞLEMi", 0, 100);
  {
    auto w = settled_window();
    // Overwrites the mark with a boolean. Only the text "1" counts as done, so the next start runs
    // the repair again and writes "1" back, as the check after it shows.
    w->settings_manager->set_setting("startup_history_fix_done_v1", true);
  }
  {
    auto w = settled_window();
    EXPECT_EQ(w->settings_manager->get_setting("startup_history_fix_done_v1").toString(), "1");
  }
  EXPECT_EQ(type_of(in), "NAKiT GiRiŞi");

  db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
  // With neither debt nor credit this row gives the repair nothing to rename. The run must then
  // stay silent in the log and still store its mark, or each later start would search again for
  // nothing.
  add_event("NAKiT iŞLEMi", 0, 0);
  {
    auto w = settled_window();
    w->settings_manager->set_setting("startup_history_fix_done_v1", "0");
  }
  testsupport::LogLines log;
  auto w = settled_window();
  EXPECT_EQ(log.count_containing("otomatik olarak düzeltildi"), 0);
  EXPECT_EQ(w->settings_manager->get_setting("startup_history_fix_done_v1").toString(), "1");
}

TEST_F(HistoryRepair, TheWindowKeepsPaintingWhileARenameWaitsForTheDatabase) {
  const QString in = add_event("NAKiT iŞLEMi", 0, 100);
  // Another session holds the line: the repair's rename waits until it lets go.
  std::atomic<bool> holding{false}, release{false};
  // Takes a row lock on a second thread and keeps its transaction open until release is set. The
  // flag holding is raised only after the locking SELECT has returned, and the test waits for it
  // before opening the window, so the repair is certain to meet the lock.
  std::thread holder([&] {
    db().transaction_scope([&](core::Cursor& cursor) {
      cursor.execute(QStringLiteral("SELECT id FROM customer_history_events WHERE id = %s FOR UPDATE"), {in});
      cursor.fetchall();
      holding = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  });
  // Runs on every way out of the test. It sets release before joining, since the holder would
  // otherwise sleep forever, and it joins because destroying a thread that can still be joined
  // ends the program.
  const auto let_go = qScopeGuard([&] {
    release = true;
    holder.join();
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  // Timers run inside the load's own wait: turns of the event loop seen while the rename waits on
  // the lock. A rename on the GUI thread would hold every turn until the wait ended.
  int turns_while_waiting = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    // Asks the server whether another session is running a statement that names both the table and
    // this row's id, which is the blocked rename. The session's own id has to be excluded, because
    // this query contains the same words and would find itself.
    const bool waiting = db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST "
                                                       "WHERE ID <> CONNECTION_ID() AND COMMAND = 'Query' "
                                                       "AND INFO LIKE %s"),
                                        {QStringLiteral("%customer_history_events%") + in + QLatin1Char('%')})
                             ->value("n")
                             .toInt() > 0;
    // Counts only the ticks that saw the rename waiting. The fifth such tick lets the lock go, so
    // the load can finish; ticks before or after the wait prove nothing and are left out.
    if (waiting && ++turns_while_waiting >= 5) release = true;
  });
  // Must be running before the window opens, so that its ticks can fall inside the wait of the
  // load.
  ticker.start(10);
  auto w = open_window();
  settle(*w);
  ticker.stop();
  EXPECT_GE(turns_while_waiting, 5);
  EXPECT_EQ(type_of(in), "NAKiT GiRiŞi");
  EXPECT_EQ(w->settings_manager->get_setting("startup_history_fix_done_v1").toString(), "1");
}

// ---- fillers ----

struct StockScreen {
  QComboBox* category;
  QComboBox* filter;
  QComboBox* sale;
  QComboBox* purchase;
};

// Puts four empty combo boxes into the registry under the keys the filler looks for. The boxes
// belong to the window. Only the sale and purchase boxes are editable, as they are product fields
// that can stand empty.
StockScreen register_stock_screen(ZivazezEdovaRaz& w, const QString& type) {
  StockScreen s{new QComboBox(&w), new QComboBox(&w), new QComboBox(&w), new QComboBox(&w)};
  s.sale->setEditable(true);
  s.purchase->setEditable(true);
  QVariantMap& entry = w.stock_widgets[type];
  entry.insert("def_form", QVariantMap{{"category", AppServices::registry_value(s.category)}});
  entry.insert("type_filter_combo", AppServices::registry_value(s.filter));
  entry.insert("Sale", QVariantMap{{"product_combo", AppServices::registry_value(s.sale)}});
  entry.insert("Purchase", QVariantMap{{"product_combo", AppServices::registry_value(s.purchase)}});
  return s;
}

// Reads the visible texts only. The data behind an entry, which the type filter depends on, has to
// be checked separately.
QStringList items_of(QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

TEST_F(Refresh, ProductCombosFillFromTheProfileAndKeepTheChoice) {
  auto w = settled_window();
  for (const char* name : {"Yüzük", "Bilezik", "Kolye"})
    w->product_manager->add_item(core::db::ProductDefinition{.product_name = QString::fromUtf8(name)});
  // Inactive from the start, so it must be absent from every list below, just as the ring is once
  // it has been switched off.
  w->product_manager->add_item(core::db::ProductDefinition{.product_name = "Eski Model", .is_active = false});
  w->scrap_manager->add_item(core::db::ProductDefinition{.product_name = "Hurda 22", .stock_type = "Scrap"});
  w->category_manager->add_item(core::db::Category{.name = "Gümüş"});
  // The expected list is read from the manager after the insert, so categories the profile already
  // has are part of it and the test need not know them.
  const QStringList categories = w->category_manager->get_category_names();

  const StockScreen product = register_stock_screen(*w, "Product");
  const StockScreen scrap = register_stock_screen(*w, "Scrap");

  // The home tab: nothing unless forced.
  w->update_product_comboboxes();
  EXPECT_EQ(product.filter->count(), 0);

  int signals_seen = 0;
  QObject::connect(product.sale, &QComboBox::currentTextChanged, [&signals_seen] { ++signals_seen; });
  w->update_product_comboboxes(true);
  // Filling changes the text and the items, yet no signal may get out: a listener would take a
  // refill for a choice made by the user.
  EXPECT_EQ(signals_seen, 0);
  EXPECT_EQ(items_of(product.category), categories);
  // The names come back sorted, not in the order they were added. The leading entry stands for no
  // filter and carries no data, while the others carry their name, so code reading the filter can
  // tell the two apart without comparing translated text.
  EXPECT_EQ(items_of(product.filter), QStringList({"Tümü", "Bilezik", "Kolye", "Yüzük"}));
  EXPECT_FALSE(product.filter->itemData(0).isValid());
  EXPECT_EQ(product.filter->itemData(2).toString(), "Kolye");
  EXPECT_EQ(items_of(product.sale), QStringList({"", "Bilezik", "Kolye", "Yüzük"}));
  EXPECT_EQ(product.sale->currentText(), "");
  EXPECT_EQ(items_of(scrap.purchase), QStringList({"", "Hurda 22"}));

  // Choices that still exist survive; gone ones fall back.
  product.category->setCurrentIndex(product.category->findText("Gümüş"));
  // The filter's choice is set and checked through its data, the other boxes through their text,
  // matching how each one is filled.
  product.filter->setCurrentIndex(product.filter->findData("Kolye"));
  product.sale->setCurrentIndex(product.sale->findText("Yüzük"));
  product.purchase->setCurrentIndex(product.purchase->findText("Bilezik"));
  const auto yuzuk = w->product_manager->find_by_attribute("product_name", "Yüzük");
  ASSERT_TRUE(yuzuk.has_value());
  ASSERT_TRUE(w->product_manager->update_item(yuzuk->id, core::db::ColumnMap{{"is_active", false}}));
  // Leaves the home tab, so the unforced call below really fills; on the home tab it returned
  // without touching anything.
  w->tabs->setCurrentIndex(3);
  ASSERT_TRUE(testsupport::wait_past_timers(150));  // the tab change's own full refresh refills them too
  w->update_product_comboboxes();
  EXPECT_EQ(product.category->currentText(), "Gümüş");
  EXPECT_EQ(product.filter->currentData().toString(), "Kolye");
  // The chosen ring is no longer active, so this box falls back to its first entry, the blank one.
  // The other three choices still exist and are kept.
  EXPECT_EQ(product.sale->currentText(), "");
  EXPECT_EQ(product.purchase->currentText(), "Bilezik");

  // A window without its scrap definitions fills the scrap widgets from the product ones.
  w->scrap_manager = nullptr;
  w->update_product_comboboxes();
  EXPECT_EQ(items_of(scrap.sale), QStringList({"", "Bilezik", "Kolye"}));
  w->scrap_manager = w->product_manager;  // restored for the window's own teardown paths

  // A destroyed combo box is skipped.
  delete product.filter;
  w->update_product_comboboxes();
  EXPECT_EQ(items_of(product.sale), QStringList({"", "Bilezik", "Kolye"}));
}

// Selection is kept by text. With "B" chosen, {"C", "B"} still gives "B"; {"X", "Y"} has no "B",
// so the first entry "X" is taken; an empty list leaves no text at all.
TEST_F(Refresh, FillComboPreserveSelectionCases) {
  auto w = settled_window();
  struct Case {
    QStringList before;
    QString chosen;
    QStringList after;
    QString expected;
  };
  for (const Case& c : {Case{{"A", "B", "C"}, "B", {"C", "B"}, "B"}, Case{{"A", "B"}, "B", {"X", "Y"}, "X"},
                        Case{{"A"}, "A", {}, ""}}) {
    QComboBox combo;
    combo.addItems(c.before);
    combo.setCurrentText(c.chosen);
    w->_fill_combo_preserve_selection(&combo, c.after);
    EXPECT_EQ(items_of(&combo), c.after);
    EXPECT_EQ(combo.currentText(), c.expected);
  }
}

// The amount is in TRY, so the base amount equals the original one and no rate is needed. The id
// also goes into the description, which makes a row recognisable by its text.
core::db::FinancialTransaction tx(const QString& id, const QString& date, const QString& type, double amount,
                                  const QString& created) {
  core::db::FinancialTransaction t{.transaction_date = date, .transaction_type = type, .original_amount = amount,
                                   .currency = "TRY", .base_amount = amount, .description = "açıklama " + id};
  t.id = id;
  t.created_at = created;
  return t;
}

TEST_F(Refresh, TransactionListIsNewestFirstWithItsFiveColumns) {
  auto w = settled_window();
  cash::FinancialTransactionManager* manager = w->cash_managers->first();
  // Stored as the page finds them: "b" has no date, which sorts below every real one.
  const struct {
    const char *id, *date, *type;
    double amount;
    const char* created;
  } rows[] = {{"a", "2026-03-01", "Income", 1500, "2026-03-01 09:00:00"},
              {"b", nullptr, "Income", 1, "2026-03-09 09:00:00"},
              {"c", "2026-03-01", "Expense", 250.5, "2026-03-01 17:30:00"},
              {"d", "2026-03-15", "Transfer", 10, "2026-03-15 08:00:00"},
              {"e", "2026-02-28", "Income", 7, "2026-02-28 08:00:00"}};
  for (const auto& r : rows)
    db().execute_non_query(
        "INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, amount, "
        "currency, base_amount, description, created_at) VALUES (%s, %s, %s, %s, %s, %s, 'TRY', %s, %s, %s)",
        {r.id, w->data_manager->profile_id, *manager->account_id, r.date ? QVariant(r.date) : QVariant(), r.type,
         r.amount, r.amount, QStringLiteral("açıklama ") + r.id, r.created});
  QTableView table;
  w->update_transaction_list_display(&table, manager);
  const QAbstractItemModel* model = table.model();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->rowCount(), 5);
  ASSERT_EQ(model->columnCount(), 5);
  const auto cell = [model](int r, int c, int role = Qt::DisplayRole) { return model->index(r, c).data(role); };
  QStringList order;
  // The record id travels in the user role of the date column, so the order can be checked without
  // depending on any displayed text.
  for (int r = 0; r < 5; ++r) order << cell(r, 1, Qt::UserRole).toString();
  // Sorted by date, then by creation time, both newest first. "c" and "a" share 1 March, and 17:30
  // comes before 09:00. "b" has a later creation time than either but no date, so it still ends
  // last.
  EXPECT_EQ(order, QStringList({"d", "c", "a", "e", "b"}));

  // The exact set of flags matters: the tick box can be used, but the cell can be neither selected
  // nor edited.
  EXPECT_EQ(model->flags(model->index(1, 0)), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
  EXPECT_EQ(cell(1, 0, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(cell(1, 1).toString(), "01.03.2026");
  // The fixture's language file has no "income"/"expense": the stored type shows.
  EXPECT_EQ(cell(1, 2).toString(), "Expense");
  // A fraction is padded to two places, 250.5 to "250.50", while a whole amount gets none and a
  // comma groups the thousands, 1500 to "1,500".
  EXPECT_EQ(cell(1, 3).toString(), "250.50 TRY");
  EXPECT_EQ(cell(1, 3, Qt::ForegroundRole).value<QColor>(), QColor("red"));
  EXPECT_EQ(cell(0, 3, Qt::ForegroundRole).value<QColor>(), QColor("red"));  // any type but Income
  EXPECT_EQ(cell(2, 3).toString(), "1,500 TRY");
  EXPECT_EQ(cell(2, 3, Qt::ForegroundRole).value<QColor>(), QColor("green"));
  EXPECT_EQ(cell(2, 3, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(cell(2, 4).toString(), "açıklama a");

  cash::FinancialTransactionManager empty(*w->data_manager, QStringLiteral("cash_transactions_none"));
  w->update_transaction_list_display(&table, &empty);
  // Asks the view for its model again, because the second fill may have given it a new one and the
  // earlier pointer would then be out of date.
  EXPECT_EQ(table.model()->rowCount(), 0);
}

TEST_F(Refresh, TransactionListOfARealAccount) {
  auto w = settled_window();
  ASSERT_FALSE(w->cash_managers->isEmpty());
  cash::FinancialTransactionManager* manager = w->cash_managers->first();
  // Goes through the manager with day-first dates, unlike the rows written directly above. The
  // display has to give the same day-first form back and still put 5 January before 2 January.
  manager->add_item(tx(core::db::new_record_id(), "02.01.2026", "Income", 100, "2026-01-02 10:00:00"));
  manager->add_item(tx(core::db::new_record_id(), "05.01.2026", "Expense", 40, "2026-01-05 10:00:00"));
  QTableView table;
  w->update_transaction_list_display(&table, manager);
  ASSERT_EQ(table.model()->rowCount(), 2);
  EXPECT_EQ(table.model()->index(0, 1).data().toString(), "05.01.2026");
  EXPECT_EQ(table.model()->index(1, 2).data().toString(), "Income");
}

// ---- button states ----

TEST_F(Refresh, ButtonsFollowTheSelection) {
  auto w = settled_window();
  QTableWidget table(3, 7);
  // Every cell gets an item, because an updater may read the text of a cell and an empty position
  // yields a null pointer.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 7; ++c) table.setItem(r, c, new QTableWidgetItem(QStringLiteral("x")));
  QPushButton edit, del;
  w->_update_transaction_button_states(&edit, &del, &table);
  EXPECT_FALSE(edit.isEnabled());
  EXPECT_FALSE(del.isEnabled());
  table.setCurrentCell(1, 2);
  w->_update_transaction_button_states(&edit, &del, &table);
  EXPECT_TRUE(edit.isEnabled());
  EXPECT_TRUE(del.isEnabled());
  // Clears the selection but not the current cell, which stays at row 1. The button going dark
  // therefore shows that the state follows the selection and not the current row.
  table.clearSelection();
  w->_update_transaction_button_states(&edit, &del, &table);
  EXPECT_FALSE(edit.isEnabled());

  // Scheduled transactions: completion needs a pending row.
  w->scheduled_transactions_table = &table;
  QPushButton complete, st_edit, st_delete;
  w->st_complete_btn = &complete;
  w->st_edit_btn = &st_edit;
  w->st_delete_btn = &st_delete;
  // Column 6 holds the status, compared with the window's own translated word for pending. The
  // test takes the word from the same place, so it does not depend on the language in use.
  table.item(0, 6)->setText(w->lang["status_pending"]);
  table.item(1, 6)->setText("Tamamlandı");
  table.setCurrentCell(1, 0);
  w->_update_scheduled_transaction_button_states();
  EXPECT_TRUE(st_edit.isEnabled());
  EXPECT_TRUE(st_delete.isEnabled());
  EXPECT_FALSE(complete.isEnabled());
  table.setCurrentCell(0, 0);
  w->_update_scheduled_transaction_button_states();
  EXPECT_TRUE(complete.isEnabled());
  table.clearSelection();
  w->_update_scheduled_transaction_button_states();
  EXPECT_FALSE(complete.isEnabled());
  EXPECT_FALSE(st_edit.isEnabled());
  // The table is a local variable that dies before the window, so the window must not keep its
  // address.
  w->scheduled_transactions_table = nullptr;

  // One stock type's updater leaves the others alone.
  QTableWidget product_table(2, 1), scrap_table(2, 1);
  product_table.setItem(0, 0, new QTableWidgetItem("x"));
  product_table.selectRow(0);
  QPushButton p_del, p_price, s_del, s_price;
  // Starts enabled with no row selected, a state the Scrap updater would correct. As long as it
  // stays enabled, only the Product updater has run.
  s_del.setEnabled(true);
  s_price.setEnabled(true);
  w->stock_widgets["Product"] = {{"stock_table", AppServices::registry_value(&product_table)},
                                 {"delete_stock_btn", AppServices::registry_value(&p_del)},
                                 {"update_price_btn", AppServices::registry_value(&p_price)}};
  w->stock_widgets["Scrap"] = {{"stock_table", AppServices::registry_value(&scrap_table)},
                               {"delete_stock_btn", AppServices::registry_value(&s_del)},
                               {"update_price_btn", AppServices::registry_value(&s_price)}};
  p_del.setEnabled(false);
  w->_update_stock_button_states("Product");
  EXPECT_TRUE(p_del.isEnabled());
  EXPECT_TRUE(p_price.isEnabled());
  EXPECT_TRUE(s_del.isEnabled());
  w->_update_stock_button_states("Scrap");
  EXPECT_FALSE(s_del.isEnabled());
  EXPECT_FALSE(s_price.isEnabled());
  EXPECT_TRUE(p_del.isEnabled());
  // The registry still points to widgets local to this test; the entries are dropped before those
  // widgets go out of scope ahead of the window.
  w->stock_widgets["Product"].clear();
  w->stock_widgets["Scrap"].clear();
}

// ---- full refresh and rebuilds ----

TEST_F(Refresh, FullRefreshOpensAndClosesItsOverlayOnlyWhenAsked) {
  auto w = settled_window();
  testsupport::LogLines log;
  w->update_all_displays(false);
  EXPECT_EQ(w->_loading_depth, 0);
  EXPECT_TRUE(w->findChildren<LoadingDialog*>().isEmpty() || visible_dialogs(*w).isEmpty());
  w->_show_loading(QStringLiteral("dış"));
  // Without an argument the refresh opens its own overlay. Inside the outer one that takes the
  // depth from 1 to 2 and back to 1, so the outer dialog stays on screen until its own hide.
  w->update_all_displays();
  EXPECT_EQ(w->_loading_depth, 1);
  EXPECT_EQ(visible_dialogs(*w).size(), 1);
  w->_hide_loading();
  EXPECT_EQ(w->_loading_depth, 0);
  EXPECT_EQ(log.count_containing("INFO - Updating all application displays (Safe Mode)."), 2);
}

// A counter sale ends with a full refresh: the cash page's movements and its balance, a ten-year
// account's million rows, are read only while the money category is shown; another category
// leaves them to the refresh of its own tab change.
TEST_F(Refresh, FullRefreshReadsTheMoneyListsOnlyWhileTheMoneyCategoryIsShown) {
  auto w = settled_window();
  cash::FinancialTransactionManager* manager = w->cash_managers->first();
  // Picks the account that will receive the rows, since the page lists the movements of the chosen
  // account only.
  w->cash_account_selector_combo->setCurrentIndex(w->cash_account_selector_combo->findData(*manager->account_id));
  const struct {
    const char* shown;
    QPointer<QWidget> ZivazezEdovaRaz::*category;
    bool reads;
  } cases[] = {{"shopping", &ZivazezEdovaRaz::shopping_tab_widget, false},
               {"stock", &ZivazezEdovaRaz::stocks_tab_widget, false},
               {"money", &ZivazezEdovaRaz::finance_tab_widget, true}};
  // The table may have no model before its first fill; that counts as 0 rows.
  const auto rows_shown = [&w] {
    const QAbstractItemModel* model = w->cash_transaction_table->model();
    return model ? model->rowCount() : 0;
  };
  // Rows inserted so far. The money case comes last on purpose: the first two inserts are left
  // unread, and the third refresh has to show all 3 at once.
  int stored = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    {
      // Only the call below refreshes, not the tab change's own refresh.
      const QSignalBlocker quiet(w->tabs);
      w->tabs->setCurrentWidget((*w).*c.category);
    }
    ++stored;
    db().execute_non_query(
        "INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, amount, "
        "currency, base_amount, description, created_at) VALUES (%s, %s, %s, '2026-03-01', 'Income', 10, 'TRY', 10, "
        "'satış', '2026-03-01 10:00:00')",
        {core::db::new_record_id(), w->data_manager->profile_id, *manager->account_id});
    const int rows_before = rows_shown();
    // Held by a guarded pointer, because the refresh replaces the summary widget. A plain address
    // could be given out again to the new widget and make the two look the same.
    const QPointer<QWidget> summary = w->cash_summary_widget;
    w->update_all_displays(false);
    EXPECT_EQ(rows_shown(), c.reads ? stored : rows_before);
    EXPECT_EQ(w->cash_summary_widget.data() != summary.data(), c.reads);
  }
}

TEST_F(Refresh, RebuildingTheShoppingPageKeepsTheChosenCounter) {
  auto w = settled_window();
  auto* old_page = qobject_cast<QTabWidget*>(w->shopping_tab_widget.data());
  ASSERT_NE(old_page, nullptr);
  ASSERT_GE(old_page->count(), 3);
  // The place of the page in the main tabs is noted first, because the rebuild has to put the new
  // page at that same index and not at the end.
  const int page_index = w->tabs->indexOf(old_page);
  old_page->setCurrentIndex(2);
  w->tabs->setCurrentIndex(2);
  ASSERT_TRUE(testsupport::wait_past_timers(100));

  w->rebuild_shopping_category_tab();
  auto* new_page = qobject_cast<QTabWidget*>(w->shopping_tab_widget.data());
  ASSERT_NE(new_page, nullptr);
  EXPECT_NE(new_page, old_page);
  EXPECT_EQ(w->tabs->indexOf(new_page), page_index);
  EXPECT_EQ(w->tabs->tabText(page_index), "Alışveriş");
  EXPECT_EQ(new_page->currentIndex(), 2);
  EXPECT_EQ(w->tabs->currentIndex(), 2);
  EXPECT_FALSE(new_page->tabBar()->isHidden());

  // In the menu-bar layouts the page shows no tab bar of its own.
  w->settings_manager->set_setting("tab_position", "Üst 2");
  w->rebuild_shopping_category_tab();
  EXPECT_TRUE(qobject_cast<QTabWidget*>(w->shopping_tab_widget.data())->tabBar()->isHidden());

  // A page that is not in the main tabs is left alone.
  auto* stray = new QTabWidget(w.get());
  // Has the window as its parent but was never added to the main tabs, so it has no index to be
  // put back at. The rebuild must return before replacing anything.
  w->shopping_tab_widget = stray;
  w->rebuild_shopping_category_tab();
  EXPECT_EQ(w->shopping_tab_widget.data(), stray);
}


// ---- a partly built window ----

TEST_F(Refresh, EveryAreaRefreshReturnsOnAWindowMissingItsScreens) {
  auto w = settled_window();
  QTabWidget* tabs = w->tabs;
  // Moved out instead of destroyed, so the window sees no customer screen during the calls and
  // gets the same object back afterwards.
  std::unique_ptr<crm::CRMManager> crm = std::move(w->crm_manager);
  w->tabs = nullptr;
  w->services_tab_widget = nullptr;
  const auto widgets = w->stock_widgets;
  w->stock_widgets.clear();
  testsupport::LogLines log;

  w->refresh_current_account_table();
  w->refresh_cash_table();
  w->refresh_staff_table();
  w->refresh_definition_tables();
  w->reload_definition_tables();
  w->reload_related_combos();
  w->refresh_account_balances();
  w->refresh_dashboard_cards();
  w->_refresh_dashboard_if_visible();
  w->_refresh_repairs_ui();
  w->_refresh_services_ui(QStringLiteral("services"), QVariant());
  w->_refresh_stock_ops_ui();
  w->update_product_comboboxes();
  w->update_all_displays(false);
  w->rebuild_shopping_category_tab();
  w->rebuild_customer_category_tab();
  // Some refreshes only schedule their work. They have to run while the parts are still absent, or
  // their errors would come after the log check and against a window made whole again.
  QApplication::processEvents();
  EXPECT_EQ(log.count_containing("ERROR"), 0) << log.lines().join('\n').toStdString();

  w->tabs = tabs;
  w->crm_manager = std::move(crm);
  w->stock_widgets = widgets;
}

// ---- services page ----

class FakeServiceTab : public QWidget {
  Q_OBJECT

 public:
  FakeServiceTab(const QString& name, QStringList* calls, bool failing = false) : calls_(calls), failing_(failing) {
    setObjectName(name);
  }
  // Invokable, so the window can call it by name without knowing this class. Each call is noted
  // under the object name, which shows in the shared list whose turn it was.
  Q_INVOKABLE void _refresh_customers() { *calls_ << objectName() + ":customers"; }
  Q_INVOKABLE void _load_data() {
    *calls_ << objectName() + ":jobs";
    // Throws after the call has been noted, so a failing reload still shows in the list and the
    // order can be checked.
    if (failing_) throw std::runtime_error("iş listesi okunamadı");
  }

 private:
  QStringList* calls_;
  bool failing_;
};

class FakeServices : public QWidget {
  Q_OBJECT

 public:
  explicit FakeServices(QStringList* calls) : calls_(calls) {
    auto* inner = new QTabWidget(this);
    // The window finds the inner tabs by this object name, so it has to match the one the real
    // page uses.
    inner->setObjectName(QStringLiteral("tabs"));
    // The failing tab comes first, so the calls of the second one prove that an error in one type
    // does not stop the others.
    inner->addTab(new FakeServiceTab(QStringLiteral("tamir"), calls, true), QStringLiteral("Tamir"));
    inner->addTab(new FakeServiceTab(QStringLiteral("temizlik"), calls), QStringLiteral("Temizlik"));
  }
  Q_INVOKABLE void _refresh_tabs() { *calls_ << QStringLiteral("tabs"); }

 private:
  QStringList* calls_;
};

TEST_F(Refresh, ServicesRefreshRebuildsTypeTabsOrReloadsEachTypesJobs) {
  auto w = settled_window();
  QStringList calls;
  auto* page = new QTabWidget(w.get());
  page->addTab(new QWidget, QStringLiteral("Tamir Takibi"));
  page->addTab(new FakeServices(&calls), QStringLiteral("Hizmetler"));
  w->services_tab_widget = page;

  w->_refresh_services_ui(QStringLiteral("service_definitions"), QVariantMap());
  // A change to the definitions alters which tabs exist, so the tabs are rebuilt and no job list
  // is reloaded on its own.
  EXPECT_EQ(calls, QStringList({"tabs"}));

  calls.clear();
  testsupport::LogLines log;
  w->_refresh_services_ui(QStringLiteral("services"), QVariantMap());
  // For any other change each tab is taken in turn, customers before jobs. The error of the first
  // tab ends as one log line naming the method, and the second tab is still served.
  EXPECT_EQ(calls, QStringList({"tamir:customers", "tamir:jobs", "temizlik:customers", "temizlik:jobs"}));
  EXPECT_EQ(log.count_containing("ERROR - UI refresh call failed (_load_data): iş listesi okunamadı"), 1);

  // A page without the services widget: nothing to do.
  calls.clear();
  auto* bare = new QTabWidget(w.get());
  bare->addTab(new QWidget, QStringLiteral("Tamir Takibi"));
  w->services_tab_widget = bare;
  w->refresh_definition_tables();
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Refresh, RebuildingTheCustomerPagePutsTheChosenPersonBack) {
  auto w = settled_window();
  w->person_manager->add_item(core::db::Person{.full_name = QStringLiteral("Ali Kaya")});
  w->rebuild_customer_category_tab();
  auto* old_page = qobject_cast<QTabWidget*>(w->contacts_tab_widget.data());
  ASSERT_NE(old_page, nullptr);
  const int page_index = w->tabs->indexOf(old_page);
  QPointer<QComboBox> old_selector = w->acc_search_combo;
  ASSERT_TRUE(old_selector);
  // The blanks around the name are there to be trimmed: the new selector must show the name
  // without them.
  old_selector->setEditText(QStringLiteral("  Veli Demir "));

  // A name that is not listed comes back as the new selector's text.
  w->rebuild_customer_category_tab();
  EXPECT_NE(w->contacts_tab_widget.data(), old_page);
  EXPECT_EQ(w->tabs->indexOf(w->contacts_tab_widget.data()), page_index);
  EXPECT_EQ(w->tabs->tabText(page_index), "Müşteri işlemleri");
  ASSERT_TRUE(w->acc_search_combo);
  EXPECT_NE(w->acc_search_combo.data(), old_selector.data());
  EXPECT_EQ(w->acc_search_combo->currentText(), "Veli Demir");
  // A name that matches no entry is kept as typed text with no index, so no listed person is
  // chosen by mistake.
  EXPECT_EQ(w->acc_search_combo->currentIndex(), -1);

  // A listed one is chosen again.
  w->acc_search_combo->setEditText(QStringLiteral("Ali Kaya"));
  w->rebuild_customer_category_tab();
  EXPECT_EQ(w->acc_search_combo->currentIndex(), w->acc_search_combo->findText(QStringLiteral("Ali Kaya")));
  // Needed beside the comparison above: for a name not in the list, findText and the current index
  // would both be -1 and compare equal.
  EXPECT_GE(w->acc_search_combo->currentIndex(), 0);
  // The label follows the choice, so the rebuild has loaded the person's details and not just set
  // the text of the selector.
  EXPECT_EQ(w->lbl_ad_soyad->text(), "Ali Kaya");
}

}  // namespace

#include "test_refresh.moc"
