#pragma once

// The repairs tab. The window inherits it: each member keeps its name on the window, and a page
// that is not built leaves its widgets null.

#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

struct RepairsWidgets {
  QPointer<QTableWidget> repair_table;
  QPointer<QPushButton> repair_change_status_btn, repair_deliver_collect_btn, repair_delete_btn;
  QPointer<QLineEdit> repair_product_description_entry, repair_estimated_fee_entry;
  QPointer<QTextEdit> repair_complaint_entry;
  QPointer<QComboBox> repair_fee_currency_combo, repair_status_combo;
  QPointer<QComboBox> repair_customer_combo, repair_filter_combo;
};
