#include "core/release_later.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

// Says on which thread it was destroyed.
struct Tracked {
  explicit Tracked(std::promise<std::thread::id>* freed_in) : freed(freed_in) {}
  ~Tracked() { freed->set_value(std::this_thread::get_id()); }
  std::promise<std::thread::id>* freed;
};

}  // namespace

// Results stay while anyone holds them, and go on another thread as soon as the last holder lets go.
TEST(ReleaseLater, LastHolderHandsTheResultsToAThreadThatFreesThemAtOnce) {
  std::promise<std::thread::id> freed;
  std::future<std::thread::id> freed_on = freed.get_future();
  std::shared_ptr<const Tracked> shown = core::released_later(std::make_shared<const Tracked>(&freed));
  std::shared_ptr<const Tracked> also_shown = shown;
  shown.reset();
  EXPECT_EQ(freed_on.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  also_shown.reset();
  ASSERT_EQ(freed_on.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(freed_on.get(), std::this_thread::get_id());
}
