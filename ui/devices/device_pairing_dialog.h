#pragma once

// Links a phone's browser to the cloud account: the service's pairing code as a QR Code and a
// PIN, and a poll every 2 seconds until the service reports the code used or expired.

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

class DevicePairingDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 2000;

  explicit DevicePairingDialog(core::TenantManager* tenant_manager, QWidget* parent = nullptr);

  // Rejected at once, without showing, when the code could not be had while building.
  int exec() override;
  // Stops the poll before the dialog ends, however it ends.
  void done(int result) override;

  void generate_qr();
  void check_status();

  core::TenantManager* tenant_manager;
  std::optional<QString> api_token;
  QString base_url;
  QString pairing_token;
  std::optional<QPixmap> _qr_pixmap;
  QTimer* poll_timer = nullptr;

  QLabel* info_label = nullptr;
  QLabel* qr_label = nullptr;
  QLabel* pin_label = nullptr;
  QPushButton* cancel_btn = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void _end_while_building();
  bool ended_while_building_ = false;
};
