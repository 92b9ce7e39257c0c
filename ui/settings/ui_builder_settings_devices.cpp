// The Device Management page of the settings tab: barcode and has-rate switches, the label
// printer's language and address, phone pairing and the list of linked devices.

#include "core/records/settings_manager.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/admin_widgets.h"
#include "ui/devices/devices_screen.h"
#include "ui/devices/devices_widgets.h"
#include "ui/devices/linked_device_list.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_widgets.h"
#include "ui/context/app_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace settings_tab {

// Builds the page from top to bottom and keeps pointers to its main controls in the widget structs
// of the settings, admin and devices screens, through which they can be reached later. Stored
// settings give the controls their first state. Of the inputs, only the has-rate switch reacts to
// a change here; the barcode box, printer language and printer name are not connected to anything
// on this page. Scanning, pairing and the list buttons are passed on to DevicesScreen, and the
// device list is first filled by a timer shortly after the page is built.
QWidget* build_device_page(SettingsScreen& screen) {
  const AppServices& w = screen.app;
  DevicesScreen& devices = screen.devices_screen;
  DevicesWidgets& fields = devices.devices_widgets;
  auto* device_tab = new QWidget;
  auto* device_layout = new QVBoxLayout(device_tab);

  auto* barcode_group = new QGroupBox(as_label(page_text(w, "barcode_and_printer", "Barcode & Printer")));
  auto* barcode_layout = new QFormLayout(barcode_group);

  auto* barcode = new QCheckBox(page_text(w, "i_use_barcode_system", "I use a barcode system"));
  screen.settings_widgets.use_barcode_checkbox = barcode;
  // The fallback is true here, while the has-rate switch below falls back to false.
  barcode->setChecked(is_on(w.settings_manager->get_setting(QStringLiteral("use_barcode_system"), true)));
  barcode_layout->addRow(QStringLiteral("Barkod Kullanımı:"), barcode);

  auto* has_calc = new QCheckBox(QStringLiteral("Alış/Satışlarda fiyatı Has Kur üzerinden hesapla"));
  screen.admin_screen.admin_widgets.use_has_calc_checkbox = has_calc;
  has_calc->setChecked(is_on(w.settings_manager->get_setting(QStringLiteral("use_has_calculation"), false)));
  // Connected after the initial state, so building stores nothing.
  QObject::connect(has_calc, &QCheckBox::toggled, &screen, &SettingsScreen::_on_has_calc_toggled);
  barcode_layout->addRow(QStringLiteral("Fiyat Hesaplama:"), has_calc);

  auto* printer_type = new QComboBox;
  fields.printer_type_combo = printer_type;
  // ZPL comes first, so the combo starts on it when no stored value is applied.
  printer_type->addItems({QStringLiteral("ZPL"), QStringLiteral("TSPL")});
  const QVariant stored_type = w.settings_manager->get_setting(QStringLiteral("printer_type"), QStringLiteral("ZPL"));
  // Only an exact text match changes the choice. A stored TSPL selects the second item, while tspl
  // in lower case or a number leaves ZPL selected.
  if (stored_type.typeId() == QMetaType::QString &&
      (stored_type.toString() == QLatin1String("ZPL") || stored_type.toString() == QLatin1String("TSPL")))
    printer_type->setCurrentText(stored_type.toString());
  barcode_layout->addRow(page_text(w, "thermal_printer_lang", "Thermal Printer Lang:"), printer_type);

  auto* printer_name = new QLineEdit;
  fields.printer_name_entry = printer_name;
  printer_name->setPlaceholderText(QStringLiteral("Yazıcı Adı veya IP (örn: Etiket-200 / 192.168.1.50)"));
  const QVariant stored_name = w.settings_manager->get_setting(QStringLiteral("printer_name"), QString());
  // The value has to pass is_on before it is turned into text; otherwise the field stays empty and
  // shows its placeholder.
  printer_name->setText(is_on(stored_name) ? value_text(stored_name) : QString());
  auto* printer_row = new QHBoxLayout;
  // The stretch factor of 1 gives the spare width to the name field, so the scan button keeps its
  // natural size.
  printer_row->addWidget(printer_name, 1);
  auto* scan = new QPushButton(QStringLiteral("Agi Tara"));
  scan->setToolTip(QStringLiteral("Yerel agda 9100 portu acik termal yazicilari bulur."));
  fields.printer_scan_btn = scan;
  QObject::connect(scan, &QPushButton::clicked, &devices, &DevicesScreen::_open_thermal_printer_discovery_dialog);
  printer_row->addWidget(scan);
  barcode_layout->addRow(page_text(w, "printer_name_ip", "Printer Name / IP:"), printer_row);
  device_layout->addWidget(barcode_group);

  auto* pair_btn = new QPushButton(page_text(w, "pair_new_web_device", "📷 Pair New Web Device (QR Code)"));
  pair_btn->setObjectName(QStringLiteral("primaryButton"));
  pair_btn->setMinimumHeight(50);
  pair_btn->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; margin-top: 10px;"));
  QObject::connect(pair_btn, &QPushButton::clicked, &devices, &DevicesScreen::_open_device_pairing_dialog);
  // The button is also kept in DevicesWidgets, where DevicesScreen can reach it, for instance
  // while handling its click.
  fields.pair_new_device_btn = pair_btn;
  device_layout->addWidget(pair_btn);

  auto* list_group = new QGroupBox(page_text(w, "active_devices", "Active Devices"));
  auto* list_layout = new QVBoxLayout(list_group);
  // The list is also the context object of the timer below: if it is destroyed before the 50 ms
  // are over, the first fill is dropped and does not run on a dead widget. The devices screen is
  // captured by reference and has to outlive the list.
  auto* device_list = new QListWidget;
  device_list->setMinimumHeight(170);
  fields.device_list_widget = device_list;
  list_layout->addWidget(device_list);
  auto* list_btn_row = new QHBoxLayout;
  auto* refresh = new QPushButton(page_text(w, "refresh_list", "Refresh List"));
  auto* remove = new QPushButton(page_text(w, "delete_selected_device", "Delete Selected Device"));
  fields.device_refresh_btn = refresh;
  fields.device_delete_btn = remove;
  remove->setObjectName(QStringLiteral("dangerButton"));
  // Nothing is selected in the new list, so there is nothing to delete yet. The row-change
  // connection below tells DevicesScreen when that changes.
  remove->setEnabled(false);
  list_btn_row->addWidget(refresh);
  list_btn_row->addStretch();
  list_btn_row->addWidget(remove);
  list_layout->addLayout(list_btn_row);
  device_layout->addWidget(list_group);

  // The list and both button pointers are already stored at this point, so the DevicesScreen
  // handlers can find them from the first signal on.
  QObject::connect(refresh, &QPushButton::clicked, &devices, &DevicesScreen::_refresh_device_management_view);
  QObject::connect(remove, &QPushButton::clicked, &devices, &DevicesScreen::_delete_selected_linked_device);
  // Connected before the timed first fill, so any change of the current row during that fill
  // already reaches DevicesScreen.
  QObject::connect(device_list, &QListWidget::currentRowChanged, &devices,
                   &DevicesScreen::_on_device_list_selection_changed);
  // The page's own first fill: no box over a window that just opened.
  QTimer::singleShot(50, device_list,
                     [&devices, device_list] { LinkedDeviceList::of(devices, *device_list).refresh(false); });

  device_layout->addWidget(new QLabel(page_text(
      w, "device_list_info", "Active web, computer, and phone devices are listed here. You can select and delete them.")));
  // Keeps the groups packed at the top when the page is taller than its content.
  device_layout->addStretch();
  return device_tab;
}

}  // namespace settings_tab
