#pragma once

// The depots page: its selector, content and the general transfer. The window inherits it: each
// member keeps its name on the window, and a page that is not built leaves its widgets null.

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

struct DepotsWidgets {
  // A view over a lazy model: a depot may hold 100,000 rows (ui/depots/depot_content_model).
  QPointer<QTableView> depot_content_table;
  QPointer<QComboBox> depot_selector_combo;
  QPointer<QPushButton> edit_depot_btn, delete_depot_btn;
  QPointer<QLabel> depot_total_value_label;
  QPointer<QComboBox> depot_trans_dest_combo, depot_trans_type_combo, depot_trans_product_combo;
  QPointer<QLineEdit> depot_trans_qty_entry;
};
