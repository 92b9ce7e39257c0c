#pragma once

// Threads that must finish before the program or a database goes away: each is kept joinable and
// joined by join_all or, at the latest, when the list itself is destroyed at exit.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

class JoinedThreads {
 public:
  JoinedThreads() = default;
  JoinedThreads(const JoinedThreads&) = delete;
  JoinedThreads& operator=(const JoinedThreads&) = delete;
  ~JoinedThreads();

  void start(std::function<void()> body);
  // Joins every thread started so far; threads started meanwhile wait for the next call.
  void join_all();

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

}  // namespace core
