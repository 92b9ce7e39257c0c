/*
 * Runs each body on its own thread and collects the handles under a mutex; join_all swaps them out
 * first, so a running body can still call start.
 */
#include "core/joined_threads.h"

#include <utility>

namespace core {

JoinedThreads::~JoinedThreads() { join_all(); }

void JoinedThreads::start(std::function<void()> body) {
  std::thread thread(std::move(body));
  const std::lock_guard lock(mutex_);
  threads_.push_back(std::move(thread));
}

void JoinedThreads::join_all() {
  std::vector<std::thread> running;
  {
    const std::lock_guard lock(mutex_);
    running.swap(threads_);
  }
  for (std::thread& thread : running)
    if (thread.joinable()) thread.join();
}

}  // namespace core
