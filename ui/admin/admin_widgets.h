#pragma once

// The staff list and the security page of the settings tab, which the administration actions read.
// The window inherits it: each member keeps its name on the window, and a page that is not built
// leaves its widgets null.

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

struct AdminWidgets {
  QPointer<QListWidget> emp_list;
  // The settings tab's widgets these read; null until that tab is built. `staff_list` is
  // `emp_list` under the name the staff guard uses.
  QPointer<QListWidget> staff_list;
  QPointer<QPushButton> add_staff_btn, edit_staff_btn, del_staff_btn;
  QPointer<QWidget> security_settings_tab;
  QPointer<QLineEdit> password_edit, profile_name_display;
  QPointer<QLabel> logo_preview_label;
  QPointer<QCheckBox> use_has_calc_checkbox;
};
