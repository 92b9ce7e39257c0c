#pragma once

// The linked devices and the label printer rows of the settings tab. The window inherits it: each
// member keeps its name on the window, and a page that is not built leaves its widgets null.

#include <QPointer>

#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace devices {
struct DiscoveryNetwork;
}

struct DevicesWidgets {
  QPointer<QComboBox> printer_type_combo;
  QPointer<QPushButton> printer_scan_btn, pair_new_device_btn, device_refresh_btn;
  // Set by the settings tab.
  QPointer<QListWidget> device_list_widget;
  QPointer<QPushButton> device_delete_btn;
  QPointer<QLineEdit> printer_name_entry;
  // What the printer scan asks of the network; null: the label printer driver's own look-ups.
  std::shared_ptr<devices::DiscoveryNetwork> printer_discovery_network;
};
