#pragma once

// The window names each refresh call that a batch of pulled changes leads to, just before making
// it, so tests can follow the real handler. Nothing watches in the program.

#include <QString>

#include <functional>

namespace sync_refresh {

// Runs inside the named call's guard: what it throws counts as that call's failure. Empty: none.
void set_watcher(std::function<void(const QString& step)> watcher);
void notify(const QString& step);

}  // namespace sync_refresh
