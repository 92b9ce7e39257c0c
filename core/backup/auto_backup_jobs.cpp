#include "core/backup/auto_backup_jobs.h"

#include "core/backup/backup_service.h"
#include "core/logging.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace core::backup_service {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::thread> threads;

  ~Registry() { join_all(); }

  void join_all() {
    std::vector<std::thread> running;
    {
      const std::lock_guard lock(mutex);
      running.swap(threads);
    }
    for (std::thread& thread : running)
      if (thread.joinable()) thread.join();
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

void run_job(BaseDBAdapter& db, const QString& profile_id) {
  try {
    maybe_run_auto_backup(db, profile_id);
  } catch (const std::exception& e) {
    qCWarning(lc_config, "Auto backup failed: %s", e.what());
  } catch (...) {
    qCWarning(lc_config, "Auto backup failed: %s", "unknown error");
  }
}

}  // namespace

void start_auto_backup_thread(BaseDBAdapter& db, const QString& profile_id) {
  Registry& r = registry();
  std::thread thread([&db, profile_id] { run_job(db, profile_id); });
  const std::lock_guard lock(r.mutex);
  r.threads.push_back(std::move(thread));
}

void join_auto_backup_threads() { registry().join_all(); }

}  // namespace core::backup_service
