/*
 * Waits that turn the event loop until a window reaches a known state. Each polls a condition
 * through QTest::qWaitFor, read from the window's widgets, its status bar, the log or a timer
 * mark, and returns false when the time runs out first. The lambdas write to locals of the waiting
 * function, so a hook on the window has to end before that function returns.
 */
#include "support/window_settled.h"

#include "modules/devices/cloud_call.h"
#include "support/log_watch.h"
#include "support/shown_texts.h"
#include "support/timer_mark.h"
#include "ui/window/main_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTimer>


namespace testsupport {

bool wait_for_window_settled(ZivazezEdovaRaz& window, int timeout_ms) {
  const QPointer<QListWidget> list = window.device_list_widget;
  // The wait runs events that may delete the window; the pointer is then null, and a window that
  // is gone counts as settled.
  const QPointer<ZivazezEdovaRaz> alive(&window);
  return QTest::qWaitFor(
      [&list, &alive] {
        if (!alive) return true;
        // The fill either lists something or disables the list.
        if (list && list->count() == 0 && list->isEnabled()) return false;
        for (const devices::CloudCall* call : alive->findChildren<devices::CloudCall*>())
          if (call->busy()) return false;
        return true;
      },
      timeout_ms);
}

bool wait_for_start_up_texts(ZivazezEdovaRaz& window, int timeout_ms) {
  QStringList shown;
  // This connection has no context object, so without the disconnect below a later message would
  // write to a list that is gone.
  const QMetaObject::Connection seen = QObject::connect(
      window.statusBar(), &QStatusBar::messageChanged, [&shown](const QString& message) { shown << message; });
  const QString no_reminders = window.lang[QStringLiteral("no_reminders")];
  const QPointer<QLabel> stamp = window.rates_last_updated_label;
  const bool came = QTest::qWaitFor(
      [&] {
        return !window._startup_phase && shown.contains(no_reminders) && (!stamp || !stamp->text().isEmpty());
      },
      timeout_ms);
  QObject::disconnect(seen);
  shown_texts(window).clear();
  return came;
}

bool show_main_page(ZivazezEdovaRaz& window, QWidget* page, int timeout_ms) {
  // Setting the current page again changes no tab, so no refresh would follow to be counted.
  if (window.tabs->currentWidget() == page) return true;
  int refreshes = 0;
  const LogWatch counted(QStringLiteral("Updating all application displays"), [&refreshes] { ++refreshes; });
  window.tabs->setCurrentWidget(page);
  // Checked between events only: a refresh under way holds this loop until it is done.
  return QTest::qWaitFor([&refreshes] { return refreshes > 0; }, timeout_ms);
}

bool wait_past_timers(int ms, int timeout_ms) {
  const TimerMark mark(ms);
  return QTest::qWaitFor([&mark] { return mark.passed(); }, timeout_ms);
}

}  // namespace testsupport
