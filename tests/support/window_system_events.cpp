#include "support/window_system_events.h"

#include <QWidget>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

namespace testsupport {

void queue_window_close(QWidget& window) {
  QWidget* top = window.window();
  top->winId();  // a window that was never shown gets its window-system window here
  QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(top->windowHandle());
}

void handle_window_system_events() { QWindowSystemInterface::flushWindowSystemEvents(); }

void press_window_close(QWidget& window) {
  queue_window_close(window);
  handle_window_system_events();
}

}  // namespace testsupport
