#include "core/backup/auto_backup_jobs.h"

#include "core/backup/backup_service.h"
#include "core/joined_threads.h"
#include "core/logging.h"

#include <exception>

namespace core::backup_service {
namespace {

JoinedThreads& jobs() {
  static JoinedThreads instance;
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
  jobs().start([&db, profile_id] { run_job(db, profile_id); });
}

void join_auto_backup_threads() { jobs().join_all(); }

}  // namespace core::backup_service
