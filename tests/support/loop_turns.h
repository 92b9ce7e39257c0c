#pragma once

// Turns of this thread's event loop, each noted by a zero-interval timer. A test that must see the
// window stay free while work is pending (a held-back reply, a feed that never answers) waits for
// turns while it is pending: how long the turns took is a loaded machine's, not the program's.

#include <QTest>
#include <QTimer>

namespace testsupport {

class LoopTurns {
 public:
  LoopTurns() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { ++turns_; });
    timer_.start();
  }
  int turns() const { return turns_; }
  // True once the loop has turned `more` times from now, `pending` holding at every turn; false
  // when it stopped holding first or the turns did not come within `timeout_ms`.
  template <class Pending>
  bool turn_while(int more, Pending pending, int timeout_ms = 60000) {
    const int until = turns_ + more;
    bool held = true;
    (void)QTest::qWaitFor(
        [&] {
          held = held && pending();
          return !held || turns_ >= until;
        },
        timeout_ms);
    return held && turns_ >= until;
  }

 private:
  QTimer timer_;
  int turns_ = 0;
};

}  // namespace testsupport
