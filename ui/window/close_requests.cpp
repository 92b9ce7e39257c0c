#include "ui/window/close_requests.h"

#include "ui/widgets/busy_dialog.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

// Qt drops a window-system close to a window that a modal window covers before any event is made
// of it; only its private window-system interface lets the close be seen first.
#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace {

QWidget* widget_of(const QWindow* window) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == window) return top;
  return nullptr;
}

// A covered busy window passes the close on; a covered window that keeps closes takes it as its
// own close. Any other covered window is left to Qt, which drops the close as usual.
bool take_covered_close(QWindow* target) {
  if (!target || !QGuiApplicationPrivate::instance()->isWindowBlocked(target)) return false;
  QWidget* widget = widget_of(target);
  if (!widget) return false;
  if (auto* busy = qobject_cast<PassiveDialog*>(widget)) {
    busy->pass_close_on();
    return true;
  }
  if (!widget->findChild<CloseRequests*>(QString(), Qt::FindDirectChildrenOnly)) return false;
  widget->close();
  return true;
}

class CoveredCloses final : public QWindowSystemEventHandler {
 public:
  bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override {
    if (event->type == QWindowSystemInterfacePrivate::Close &&
        take_covered_close(static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event)->window)) {
      event->eventAccepted = false;
      return true;
    }
    return QWindowSystemEventHandler::sendEvent(event);
  }
};

CoveredCloses covered_closes;
int windows_keeping_closes = 0;

}  // namespace

CloseRequests::CloseRequests(QWidget& window, std::function<bool()> busy)
    : QObject(&window), window_(window), busy_(std::move(busy)) {
  ask_turn_.setSingleShot(true);
  ask_turn_.setInterval(0);
  connect(&ask_turn_, &QTimer::timeout, this, &CloseRequests::ask_kept);
  if (windows_keeping_closes++ == 0 && !QWindowSystemInterfacePrivate::eventHandler)
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&covered_closes);
}

CloseRequests::~CloseRequests() {
  disconnect(idle_watch_);
  if (--windows_keeping_closes == 0 && QWindowSystemInterfacePrivate::eventHandler == &covered_closes)
    QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(&covered_closes);
}

bool CloseRequests::confirm(const std::function<bool()>& ask) {
  if (asking_) return false;
  if (busy_()) {
    keep();
    return false;
  }
  pending_ = false;
  disconnect(idle_watch_);
  asking_ = true;
  const auto asked = qScopeGuard([this] { asking_ = false; });
  return ask();
}

void CloseRequests::keep() {
  pending_ = true;
  if (idle_watch_) return;
  // The dispatcher is about to wait only in a running event loop that has handled what came:
  // work that lets events through (processEvents) is still on the stack then, and a box's own
  // loop counts as busy.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
    idle_watch_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CloseRequests::on_idle);
}

void CloseRequests::on_idle() {
  // Asked from the next turn, not from inside the dispatcher's own signal.
  if (pending_ && !asking_ && !ask_turn_.isActive() && !busy_()) ask_turn_.start();
}

void CloseRequests::ask_kept() {
  if (!pending_ || asking_ || busy_()) return;
  // A window hidden meanwhile (a profile switch, a logout) has nothing left to ask.
  if (!window_.isVisible()) {
    pending_ = false;
    disconnect(idle_watch_);
    return;
  }
  window_.close();
}
