// The settings tab creates the device widgets; each may be missing.

#include "ui/devices/devices_screen.h"

#include "core/account/tenant_manager.h"
#include "modules/devices/devices_api.h"
#include "modules/devices/printer_discovery_worker.h"
#include "modules/prompts.h"
#include "ui/devices/device_management_dialog.h"
#include "ui/devices/device_pairing_dialog.h"
#include "ui/devices/devices_widgets.h"
#include "ui/devices/linked_device_list.h"
#include "ui/devices/thermal_printer_discovery_dialog.h"
#include "ui/context/app_services.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

DevicesScreen::DevicesScreen(AppServices& app_in, DevicesWidgets& devices_widgets_in, QObject* parent)
    : QObject(parent), app(app_in), devices_widgets(devices_widgets_in) {}

devices::DeviceApiContext DevicesScreen::_device_api_context() {
  return devices::device_api_context(core::TenantManager());
}

void DevicesScreen::_refresh_device_management_view() {
  if (devices_widgets.device_list_widget) LinkedDeviceList::of(*this, *devices_widgets.device_list_widget).refresh(true);
}

void DevicesScreen::_on_device_list_selection_changed(int row) {
  if (devices_widgets.device_delete_btn) devices_widgets.device_delete_btn->setEnabled(row >= 0);
}

void DevicesScreen::_delete_selected_linked_device() {
  QListWidget* list = devices_widgets.device_list_widget;
  if (!list) return;
  const QListWidgetItem* item = list->currentItem();
  if (!item) return;
  const qint64 device_id = item->data(Qt::UserRole).toLongLong();
  if (device_id <= 0) return;
  if (!prompts::confirm(app.dialog_parent(), QStringLiteral("Cihazı Sil"),
                        QStringLiteral("Seçili bağlı telefonu silmek istiyor musunuz?"), QStringLiteral("Evet"),
                        QStringLiteral("Hayır")))
    return;
  LinkedDeviceList::of(*this, *list).remove(device_id);
}

void DevicesScreen::_open_device_pairing_dialog() {
  core::TenantManager tenant;
  DevicePairingDialog dialog(&tenant, app.dialog_parent());
  if (dialog.exec() != QDialog::Accepted) return;
  prompts::information(app.dialog_parent(), QStringLiteral("Başarılı"),
                       QStringLiteral("Telefon başarıyla sisteme bağlandı!\nWeb tarayıcınızda otomatik giriş yapıldı."));
  _refresh_device_management_view();
}

void DevicesScreen::_open_device_management_dialog() {
  core::TenantManager tenant;
  DeviceManagementDialog dialog(&tenant, app.dialog_parent());
  dialog.exec();
}

void DevicesScreen::_open_thermal_printer_discovery_dialog() {
  ThermalPrinterDiscoveryDialog dialog(app.dialog_parent(), devices_widgets.printer_discovery_network
                                                                ? *devices_widgets.printer_discovery_network
                                                                : devices::DiscoveryNetwork{});
  if (dialog.exec() != QDialog::Accepted) return;
  const QString address = dialog.selected_printer_ip.trimmed();
  if (address.isEmpty() || !devices_widgets.printer_name_entry) return;
  devices_widgets.printer_name_entry->setText(address);
  prompts::information(app.dialog_parent(), QStringLiteral("Yazici Secildi"),
                       QStringLiteral("Bulunan termal yazici IP'si alana yazildi:\n") + address);
}
