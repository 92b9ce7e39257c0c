#pragma once

// Timing a step the way a user action runs it: from the event loop, with the loop's stalls noted.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace benchshop {

// A step run from the event loop as a user action would run, and the loop turned until
// `finished(now, step_end)` says so or `limit_ns` passes (times in ns from the start). A
// zero-interval timer notes every return to the loop, so the widest gap is the longest stall.
struct LoopRun {
  qint64 step_ns = -1;      // the step's own time
  qint64 finished_ns = -1;  // when `finished` first said so; -1 when it never did
  qint64 longest_stall_ns = 0;
};

inline LoopRun run_from_event_loop(const std::function<void()>& step,
                                   const std::function<bool(qint64 now, qint64 step_end)>& finished,
                                   qint64 limit_ns = 600'000'000'000LL) {
  LoopRun run;
  QElapsedTimer clock;
  clock.start();
  qint64 last_turn = 0, step_end = -1;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    run.longest_stall_ns = std::max(run.longest_stall_ns, now - last_turn);
    last_turn = now;
    if (step_end >= 0 && run.finished_ns < 0 && finished(now, step_end)) run.finished_ns = now;
  });
  ticker.start();
  QTimer::singleShot(0, [&] {
    const qint64 begin = clock.nsecsElapsed();
    step();
    step_end = clock.nsecsElapsed();
    run.step_ns = step_end - begin;
  });
  while (run.finished_ns < 0 && clock.nsecsElapsed() < limit_ns) QCoreApplication::processEvents();
  return run;
}

}  // namespace benchshop
