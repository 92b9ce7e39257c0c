#pragma once

// Results too big to free on the GUI thread without a stall (a year of report rows): their last
// holder hands them here, and a thread of this list's own lets them go at once and gives the
// freed pages back to the system, so a screen that replaces its results holds one set, not two.

#include <memory>

namespace core {

void release_later(std::shared_ptr<const void> held);

// The same results, whose last holder releases them through release_later.
template <class T>
std::shared_ptr<const T> released_later(std::shared_ptr<const T> results) {
  const T* shown = results.get();
  return std::shared_ptr<const T>(shown, [held = std::move(results)](const T*) mutable {
    release_later(std::move(held));
  });
}

}  // namespace core
