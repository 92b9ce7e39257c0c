#pragma once

// A linked phone as the barcode scanner of the desktop: the user picks one of the account's web
// devices, the service asks the phone for a scan, and the dialog polls every 1.5 seconds until
// the phone reports the code or the scan is cancelled. Every request runs on the devices' worker
// pool; a tick while the last poll still runs is skipped.

#include "ui/widgets/remote_scan_dialog.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class QCloseEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace core {
class TenantManager;
}
namespace devices {
class CloudCall;
struct CallOutcome;
}  // namespace devices

class RemoteBarcodeScannerDialog : public stock::RemoteScanDialog {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 1500;

  explicit RemoteBarcodeScannerDialog(QWidget* parent = nullptr);
  ~RemoteBarcodeScannerDialog() override;

  // Each asks the service and handles its answer when it arrives.
  void fetch_devices();
  void send_scan_request();
  // One poll, unless the last one is still running.
  void poll_result();
  // Stops the poll and drops any answer still to come before the dialog ends, however it ends.
  void done(int result) override;

  std::unique_ptr<core::TenantManager> tenant;
  std::optional<QString> api_token;
  // As the service gave it; null until a request was accepted.
  nlohmann::ordered_json request_id;

  QVBoxLayout* layout = nullptr;
  QLabel* info_label = nullptr;
  QListWidget* device_list = nullptr;
  QPushButton* cancel_btn = nullptr;
  QPushButton* send_btn = nullptr;
  QTimer* poll_timer = nullptr;
  devices::CloudCall* list_call = nullptr;
  devices::CloudCall* request_call = nullptr;
  devices::CloudCall* poll_call = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void _show_devices(const devices::CallOutcome& outcome);
  void _read_request(const devices::CallOutcome& outcome);
  void _read_poll(const devices::CallOutcome& outcome);
};
