#pragma once

// A clock standing still at a given local time (movable by the test). Installed for its lifetime.

#include "core/clock.h"

namespace testsupport {

class FixedClock {
 public:
  explicit FixedClock(const QDateTime& at) : previous_(core::install_clock([this] { return at_; })), at_(at) {}
  ~FixedClock() { core::install_clock(previous_); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
  void set(const QDateTime& at) { at_ = at; }

 private:
  core::Clock previous_;
  QDateTime at_;
};

}  // namespace testsupport
