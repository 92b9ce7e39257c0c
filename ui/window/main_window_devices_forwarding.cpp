// The window's side of the devices screen: it is made with the window, and the window's device
// members hand on to it, so every caller of the window finds them where they were.

#include "ui/window/main_window.h"

#include "modules/devices/devices_api.h"
#include "ui/devices/devices_screen.h"

void ZivazezEdovaRaz::_create_devices_screen() { devices_screen = new DevicesScreen(*this, *this, this); }

// Kept: a documented entry point, no caller yet.
devices::DeviceApiContext ZivazezEdovaRaz::_device_api_context() { return devices_screen->_device_api_context(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_refresh_device_management_view() { devices_screen->_refresh_device_management_view(); }

void ZivazezEdovaRaz::_on_device_list_selection_changed(int row) {
  devices_screen->_on_device_list_selection_changed(row);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_delete_selected_linked_device() { devices_screen->_delete_selected_linked_device(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_open_device_pairing_dialog() { devices_screen->_open_device_pairing_dialog(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_open_device_management_dialog() { devices_screen->_open_device_management_dialog(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_open_thermal_printer_discovery_dialog() {
  devices_screen->_open_thermal_printer_discovery_dialog();
}
