#include "support/window_settled.h"

#include "modules/devices/cloud_call.h"
#include "ui/window/main_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStatusBar>
#include <QStringList>
#include <QTest>

namespace testsupport {

bool wait_for_window_settled(ZivazezEdovaRaz& window, int timeout_ms) {
  const QPointer<QListWidget> list = window.device_list_widget;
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
  window.statusBar()->clearMessage();
  return came;
}

}  // namespace testsupport
