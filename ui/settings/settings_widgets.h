#pragma once

// The settings tab's general, shop and user pages. The window inherits it: each member keeps its
// name on the window, and a page that is not built leaves its widgets null.

#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;

struct SettingsWidgets {
  // The settings category page and its sub-tab bar while the window holds one; the sidebar's
  // settings button opens it.
  QPointer<QWidget> settings_category_widget;
  QPointer<QTabWidget> settings_tabs_widget;
  QPointer<QWidget> staff_settings_tab;
  QPointer<QListWidget> profile_switch_list;
  // The settings tab's fields (ui/settings); null until that tab is built (admins only).
  QPointer<QLineEdit> document_prefix_edit;
  QPointer<QLineEdit> shop_name_edit, shop_phone_edit, company_name_edit, tax_office_edit, tax_number_edit,
      company_phone_edit, company_email_edit;
  QPointer<QTextEdit> company_address_edit;
  QPointer<QComboBox> language_combo, display_currency_combo, tab_position_combo, customer_account_view_combo;
  QPointer<QGroupBox> staff_group;
  QPointer<QWidget> user_settings_tab;
  QPointer<QLineEdit> current_username_display, current_email_display, current_phone_display;
  QPointer<QPushButton> logout_user_btn;
  QPointer<QCheckBox> use_barcode_checkbox;
};
