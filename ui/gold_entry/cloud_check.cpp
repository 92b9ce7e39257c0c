/*
 * Runs the reachability check as a named child of the owner; the name marks a check that is still
 * out.
 */
#include "ui/gold_entry/cloud_check.h"

#include "modules/devices/cloud_call.h"
#include "ui/gold_entry/remote_scan.h"

namespace stock {

void check_cloud_then(QObject* owner, std::function<void(bool reachable)> then) {
  if (owner->findChild<devices::CloudCall*>(kCloudCheckName, Qt::FindDirectChildrenOnly)) return;
  auto* call = new devices::CloudCall(owner);
  call->setObjectName(kCloudCheckName);
  QObject::connect(call, &devices::CloudCall::finished, owner,
                   [call, then = std::move(then)](const devices::CallOutcome& outcome) {
                     // Free for the next press before `then`, which may open a modal scanner.
                     call->setObjectName(QString());
                     // Deleted later because the call is still emitting the signal that runs this
                     // lambda.
                     call->deleteLater();
                     // The reply is read only after ok; a failed call counts as unreachable.
                     then(outcome.ok && outcome.reply.get<bool>());
                   });
  call->start([](const devices::Abandoned&) { return devices::Json(cloud_service_reachable()); });
}

}  // namespace stock
