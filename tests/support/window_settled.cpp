#include "support/window_settled.h"

#include "ui/window/main_window.h"

#include <QListWidget>
#include <QPointer>
#include <QTest>

namespace testsupport {

bool wait_for_window_settled(ZivazezEdovaRaz& window, int timeout_ms) {
  const QPointer<QListWidget> list = window.device_list_widget;
  if (!list) return true;
  // The fill either lists something or disables the list.
  return QTest::qWaitFor([&list] { return !list || list->count() > 0 || !list->isEnabled(); }, timeout_ms);
}

}  // namespace testsupport
