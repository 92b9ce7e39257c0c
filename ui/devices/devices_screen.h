#pragma once

// The settings tab's linked devices list (filled by LinkedDeviceList) and the openers of the
// pairing, linked devices and label printer discovery dialogs. The object is a child of the window
// and works on the window's device widgets; the window's device members forward to it.

#include <QObject>

class AppServices;
struct DevicesWidgets;

namespace devices {
struct DeviceApiContext;
}

class DevicesScreen : public QObject {
  Q_OBJECT

 public:
  DevicesScreen(AppServices& app, DevicesWidgets& devices_widgets, QObject* parent);

  AppServices& app;
  DevicesWidgets& devices_widgets;

  // Raises devices::DeviceApiError when the account has no usable API token.
  devices::DeviceApiContext _device_api_context();
  // The user's own refresh of the settings page's device list.
  void _refresh_device_management_view();
  void _on_device_list_selection_changed(int row);
  void _delete_selected_linked_device();
  void _open_device_pairing_dialog();
  // The linked devices dialog; no control calls it.
  void _open_device_management_dialog();
  void _open_thermal_printer_discovery_dialog();
};
