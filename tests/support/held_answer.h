#pragma once

// An answer a loopback server holds until the test lets it go: a step that comes back while it is
// held did not wait for it, however slowly a loaded machine ran the step. So that a step that does
// wait fails instead of hanging the run, the answer goes at the latest after `limit`, far beyond
// any step's time; `let_go_by_limit` then says so.

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace testsupport {

class HeldAnswer {
 public:
  explicit HeldAnswer(std::chrono::seconds limit = std::chrono::seconds(120))
      : until_(promise_.get_future().share()), watchdog_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!cv_.wait_for(lock, limit, [this] { return let_go_; })) {
            by_limit_ = true;
            let_go_locked();
          }
        }) {}
  ~HeldAnswer() {
    let_go();
    watchdog_.join();
  }
  HeldAnswer(const HeldAnswer&) = delete;
  HeldAnswer& operator=(const HeldAnswer&) = delete;

  // For cloud_standin::CannedReply::until.
  std::shared_future<void> until() const { return until_; }
  void let_go() {
    {
      const std::lock_guard lock(mutex_);
      let_go_locked();
    }
    cv_.notify_all();
  }
  bool let_go_by_limit() const {
    const std::lock_guard lock(mutex_);
    return by_limit_;
  }

 private:
  void let_go_locked() {
    if (let_go_) return;
    let_go_ = true;
    promise_.set_value();
  }

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool let_go_ = false;
  bool by_limit_ = false;
  std::promise<void> promise_;
  std::shared_future<void> until_;
  std::thread watchdog_;
};

}  // namespace testsupport
