#pragma once

// Links a phone's browser to the cloud account: the service's pairing code as a QR Code and a
// PIN, and a poll every 2 seconds until the service reports the code used or expired. Every
// request runs on the devices' worker pool; a tick while the last poll still runs is skipped.

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <optional>

class QCloseEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace core {
class TenantManager;
}
namespace devices {
class CloudCall;
struct CallOutcome;
}  // namespace devices

class DevicePairingDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 2000;

  explicit DevicePairingDialog(core::TenantManager* tenant_manager, QWidget* parent = nullptr);

  // Rejected at once, without showing, when asking for the code has already failed.
  int exec() override;
  // Stops the poll and drops any answer still to come before the dialog ends, however it ends.
  void done(int result) override;

  // Asks for the code; the dialog shows it, or ends with a box, when the answer arrives.
  void generate_qr();
  // One poll, unless the last one is still running.
  void check_status();

  core::TenantManager* tenant_manager;
  std::optional<QString> api_token;
  QString base_url;
  QString pairing_token;
  std::optional<QPixmap> _qr_pixmap;
  QTimer* poll_timer = nullptr;
  devices::CloudCall* create_call = nullptr;
  devices::CloudCall* poll_call = nullptr;

  QLabel* info_label = nullptr;
  QLabel* qr_label = nullptr;
  QLabel* pin_label = nullptr;
  QPushButton* cancel_btn = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void _show_code(const devices::CallOutcome& outcome);
  void _read_status(const devices::CallOutcome& outcome);
  void _end_while_building();
  bool ended_while_building_ = false;
};
