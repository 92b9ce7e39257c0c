#pragma once

// The counter-values of one ledger line (cash, or gold given or taken against its product), as a
// read-only table of amount, type, weight and karat.

#include <QDialog>
#include <QString>

class QTableWidget;

namespace crm {

class BedelDetailsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BedelDetailsDialog(const QString& description_json, QWidget* parent = nullptr);

  QTableWidget* table = nullptr;

  void _parse_and_fill(const QString& json_str);
  // One row: "-", the message, "-", "-".
  void _show_empty(const QString& message);
};

}  // namespace crm
