/*
 * Runs one thread that sleeps for the interval, asks the adapter to check its server and emits a
 * signal after a restart or a failed one.
 */
#include "core/database/server_supervisor.h"

#include "core/database/db_adapters.h"

#include <chrono>

namespace core {

ServerSupervisor::ServerSupervisor(std::shared_ptr<MariaDBAdapter> adapter, int interval_ms, QObject* parent)
    : QObject(parent), adapter_(std::move(adapter)), interval_ms_(interval_ms) {
  thread_ = std::thread([this] { watch(); });
}

ServerSupervisor::~ServerSupervisor() {
  {
    // Setting the flag under the mutex keeps the wake-up from falling between the watcher's test
    // and its sleep.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ServerSupervisor::watch() {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, std::chrono::milliseconds(interval_ms_), [this] { return stopping_; })) {
    // Released during the check so the destructor can set the flag meanwhile; its join still waits
    // for the check.
    lock.unlock();
    MariaDBAdapter::ServerCheck outcome = MariaDBAdapter::ServerCheck::Running;
    try {
      outcome = adapter_->check_server();
    } catch (...) {
      // check_server reports through its outcome; nothing may end the watching thread.
    }
    if (outcome == MariaDBAdapter::ServerCheck::Restarted) emit server_restarted();
    if (outcome == MariaDBAdapter::ServerCheck::RestartFailed) emit server_lost();
    lock.lock();
  }
}

}  // namespace core
