#pragma once

// Backup writes and restores run off the GUI thread behind the loading overlay, whose bar shows
// the rows done of the rows in all; the window keeps painting meanwhile.

#include "core/backup/backup_service.h"

#include <QString>

#include <functional>

class AppServices;
class WindowRequests;

// Runs `work` on a thread of its own and waits for it with the overlay up. `work` gets the
// progress callback to hand to the backup service and must not touch widgets; what it throws is
// thrown here.
void run_backup_work(AppServices& app, WindowRequests& requests, const QString& message,
                     const std::function<void(const core::backup_service::BackupProgress& progress)>& work);
