#include "support/event_loop.h"

#include <QApplication>
#include <QTimer>

namespace testsupport {

int run_until_exit(const std::function<void()>& start, int timeout_ms) {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(-1); });
  guard.start(timeout_ms);
  QTimer::singleShot(0, qApp, start);
  // The application's own loop, not a local one: it clears the "quit now" state that exit leaves,
  // so later modal boxes still run.
  return QApplication::exec();
}

}  // namespace testsupport
