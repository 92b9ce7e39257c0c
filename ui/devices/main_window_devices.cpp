// The settings tab's linked devices list (filled by LinkedDeviceList) and the openers of the
// pairing, linked devices and label printer discovery dialogs. The settings tab creates the
// widgets; each may be missing.

#include "ui/window/main_window.h"

#include "core/account/tenant_manager.h"
#include "modules/devices/devices_api.h"
#include "modules/devices/printer_discovery_worker.h"
#include "modules/prompts.h"
#include "ui/devices/device_management_dialog.h"
#include "ui/devices/device_pairing_dialog.h"
#include "ui/devices/linked_device_list.h"
#include "ui/devices/thermal_printer_discovery_dialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

devices::DeviceApiContext ZivazezEdovaRaz::_device_api_context() {
  return devices::device_api_context(core::TenantManager());
}

void ZivazezEdovaRaz::_refresh_device_management_view() {
  if (device_list_widget) LinkedDeviceList::of(*this, *device_list_widget).refresh(true);
}

void ZivazezEdovaRaz::_on_device_list_selection_changed(int row) {
  if (device_delete_btn) device_delete_btn->setEnabled(row >= 0);
}

void ZivazezEdovaRaz::_delete_selected_linked_device() {
  if (!device_list_widget) return;
  const QListWidgetItem* item = device_list_widget->currentItem();
  if (!item) return;
  const qint64 device_id = item->data(Qt::UserRole).toLongLong();
  if (device_id <= 0) return;
  if (!prompts::confirm(this, QStringLiteral("Cihazı Sil"), QStringLiteral("Seçili bağlı telefonu silmek istiyor musunuz?"),
                        QStringLiteral("Evet"), QStringLiteral("Hayır")))
    return;
  LinkedDeviceList::of(*this, *device_list_widget).remove(device_id);
}

void ZivazezEdovaRaz::_open_device_pairing_dialog() {
  core::TenantManager tenant;
  DevicePairingDialog dialog(&tenant, this);
  if (dialog.exec() != QDialog::Accepted) return;
  prompts::information(this, QStringLiteral("Başarılı"),
                       QStringLiteral("Telefon başarıyla sisteme bağlandı!\nWeb tarayıcınızda otomatik giriş yapıldı."));
  _refresh_device_management_view();
}

void ZivazezEdovaRaz::_open_device_management_dialog() {
  core::TenantManager tenant;
  DeviceManagementDialog dialog(&tenant, this);
  dialog.exec();
}

void ZivazezEdovaRaz::_open_thermal_printer_discovery_dialog() {
  ThermalPrinterDiscoveryDialog dialog(this, printer_discovery_network ? *printer_discovery_network
                                                                       : devices::DiscoveryNetwork{});
  if (dialog.exec() != QDialog::Accepted) return;
  const QString address = dialog.selected_printer_ip.trimmed();
  if (address.isEmpty() || !printer_name_entry) return;
  printer_name_entry->setText(address);
  prompts::information(this, QStringLiteral("Yazici Secildi"),
                       QStringLiteral("Bulunan termal yazici IP'si alana yazildi:\n") + address);
}
