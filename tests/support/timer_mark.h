#pragma once

// A mark in this thread's timer order. The thread's timers come due in order, so a program timer
// started after the mark for at least as long fires after it, however slowly a loaded machine
// turns the loop: "not before its 2 s" is checked as "the mark had fired", never on a clock.

#include <QTimer>

namespace testsupport {

class TimerMark {
 public:
  TimerMark() {
    timer_.setSingleShot(true);
    // Precise: a coarse timer may come up to 5% early, before one due just ahead of it.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { passed_ = true; });
  }
  explicit TimerMark(int ms) : TimerMark() { start(ms); }
  TimerMark(const TimerMark&) = delete;
  TimerMark& operator=(const TimerMark&) = delete;

  void start(int ms) {
    passed_ = false;
    timer_.start(ms);
  }
  bool started() const { return passed_ || timer_.isActive(); }
  bool passed() const { return passed_; }

 private:
  QTimer timer_;
  bool passed_ = false;
};

}  // namespace testsupport
