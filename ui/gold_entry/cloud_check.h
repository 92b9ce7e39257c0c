#pragma once

// The gold dialogs' reachability check before the phone scanner opens, off the GUI thread.

#include <QString>

#include <functional>

class QObject;

namespace stock {

// The object name of a check still out, so a second press waits for the first.
inline const QString kCloudCheckName = QStringLiteral("cloud_check");

// Runs `cloud_service_reachable` on a worker and calls `then` with its answer on `owner`'s thread.
// Nothing happens while a check of `owner` is still out, and nothing once `owner` is gone.
void check_cloud_then(QObject* owner, std::function<void(bool reachable)> then);

}  // namespace stock
