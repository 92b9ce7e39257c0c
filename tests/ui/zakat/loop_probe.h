#pragma once

// The window's thread as its user feels it: the longest stretch between two turns of its event
// loop, less the time the thread stood ready for a processor it did not get. A loaded machine
// delays every thread; only what the thread itself spent (working or waiting on something) is
// the program's.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace zakattest {

class LoopProbe {
 public:
  LoopProbe() : last_(now()) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const Moment moment = now();
      longest_ns_ = std::max(longest_ns_, own_time_ns(last_, moment));
      last_ = moment;
      ++turns_;
    });
    timer_.start();
  }

  // The stretch still open since the last turn included.
  double longest_ms() const { return static_cast<double>(std::max(longest_ns_, own_time_ns(last_, now()))) / 1e6; }
  int turns() const { return turns_; }

 private:
  struct Moment {
    long long wall_ns = 0;
    long long ready_ns = 0;
  };

  static long long own_time_ns(const Moment& from, const Moment& to) {
    return (to.wall_ns - from.wall_ns) - (to.ready_ns - from.ready_ns);
  }

  // The second figure of the thread's schedstat is its time ready on a run queue; without the
  // file the wall clock alone counts.
  static Moment now() {
    Moment moment;
    moment.wall_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (stats.open(QIODevice::ReadOnly)) {
      const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
      bool ok = false;
      const long long ready = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
      if (ok) moment.ready_ns = ready;
    }
    return moment;
  }

  QTimer timer_;
  Moment last_;
  long long longest_ns_ = 0;
  int turns_ = 0;
};

}  // namespace zakattest
