/*
 * Gives the local time from a replaceable function kept behind a mutex, or the system time when
 * none is installed.
 */
#include "core/clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace core {
namespace {

QMutex& clock_mutex() {
  static QMutex mutex;
  return mutex;
}

Clock& installed_clock() {
  static Clock clock;
  return clock;
}

}  // namespace

QDateTime now() {
  Clock clock;
  {
    QMutexLocker lock(&clock_mutex());
    clock = installed_clock();
  }
  // Runs outside the lock, so a clock may itself call install_clock.
  return clock ? clock() : QDateTime::currentDateTime();
}

Clock install_clock(Clock clock) {
  QMutexLocker lock(&clock_mutex());
  Clock previous = std::move(installed_clock());
  installed_clock() = std::move(clock);
  return previous;
}

}  // namespace core
