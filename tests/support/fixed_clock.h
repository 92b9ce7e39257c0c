#pragma once

// A clock standing still at a given local time (movable by the test). Installed for its lifetime.
// The time lives in shared storage: a clock put back out of order stays valid, never dangling.

#include "core/clock.h"

#include <memory>

namespace testsupport {

class FixedClock {
 public:
  explicit FixedClock(const QDateTime& at)
      : at_(std::make_shared<QDateTime>(at)), previous_(core::install_clock([at = at_] { return *at; })) {}
  ~FixedClock() { core::install_clock(previous_); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
  void set(const QDateTime& at) { *at_ = at; }

 private:
  std::shared_ptr<QDateTime> at_;
  core::Clock previous_;
};

}  // namespace testsupport
