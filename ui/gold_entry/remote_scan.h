#pragma once

// The phone scanner is opened through one factory, so the gold dialogs share one way of opening it
// and tests can put a scripted scanner in its place.

#include "ui/widgets/remote_scan_dialog.h"

#include <functional>
#include <memory>

namespace stock {

using RemoteScannerFactory = std::function<std::unique_ptr<RemoteScanDialog>(QWidget* parent)>;

// The program's scanner: the remote barcode scanner dialog (ui/devices).
std::unique_ptr<RemoteScanDialog> make_remote_barcode_scanner(QWidget* parent);

// One GET of the cloud service's base address, 2 seconds at most, on the caller's thread. Any
// answer, whatever its status, counts as reachable; a failure is logged and gives false.
bool cloud_service_reachable();

}  // namespace stock
