#pragma once

// The web devices linked to the cloud account, with removal of one. Nothing is kept locally: the
// list is the service's answer of the last load. Both requests run on the devices' worker pool.

#include <QDialog>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class QListWidget;
class QPushButton;

namespace core {
class TenantManager;
}
namespace devices {
class CloudCall;
struct CallOutcome;
}  // namespace devices

class DeviceManagementDialog : public QDialog {
  Q_OBJECT

 public:
  explicit DeviceManagementDialog(core::TenantManager* tenant_manager, QWidget* parent = nullptr);

  // Each asks the service and handles its answer when it arrives; a load asked while one runs is
  // dropped, as is a removal while one runs.
  void load_devices();
  void delete_selected_device();
  void _on_row_changed(int row);
  QMap<QString, QString> _auth_headers() const;

  core::TenantManager* tenant_manager;
  std::optional<QString> api_token;
  QString base_url;
  nlohmann::ordered_json devices = nlohmann::ordered_json::array();

  QListWidget* list_widget = nullptr;
  QPushButton* refresh_btn = nullptr;
  QPushButton* delete_btn = nullptr;
  devices::CloudCall* list_call = nullptr;
  devices::CloudCall* remove_call = nullptr;

 private:
  void _show_devices(const devices::CallOutcome& outcome);
  void _show_removal(const devices::CallOutcome& outcome);
};
