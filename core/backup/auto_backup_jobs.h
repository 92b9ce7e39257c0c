#pragma once

// The automatic daily backup runs on plain threads of its own, beside the GUI thread and the sync
// worker. They are kept here so the program can wait for a bundle still being written before it
// resets or closes the database.

#include "core/database/db_adapters.h"

#include <QString>

namespace core::backup_service {

// Starts `maybe_run_auto_backup(db, profile_id)` on a new thread; its failure is logged as the
// warning "Auto backup failed: <text>" and goes no further. The adapter must outlive the thread.
void start_auto_backup_thread(BaseDBAdapter& db, const QString& profile_id);
// Waits for every automatic backup thread started so far.
void join_auto_backup_threads();

}  // namespace core::backup_service
