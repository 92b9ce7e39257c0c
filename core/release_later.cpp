/*
 * Passes shared pointers to one background thread, so that a costly destructor need not run on the
 * caller's thread. The thread starts with the first pointer and is joined when the static instance
 * is destroyed.
 */
#include "core/release_later.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace core {
namespace {

class Releaser {
 public:
  ~Releaser() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void add(std::shared_ptr<const void> held) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(held));
      // Checked under the lock, so two first callers cannot both start a thread.
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // An empty queue here means stopping; pointers still queued at that point are released
      // first.
      if (queue_.empty()) return;
      std::deque<std::shared_ptr<const void>> batch;
      batch.swap(queue_);
      // Destructors run unlocked, so they neither block add nor deadlock by calling release_later.
      lock.unlock();
      batch.clear();
#if defined(__GLIBC__)
      // Freed chunks of a worker's arena stay resident until trimmed.
      malloc_trim(0);
#endif
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<const void>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

Releaser& releaser() {
  static Releaser instance;
  return instance;
}

}  // namespace

void release_later(std::shared_ptr<const void> held) {
  if (held) releaser().add(std::move(held));
}

}  // namespace core
