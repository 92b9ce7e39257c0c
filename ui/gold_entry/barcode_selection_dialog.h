#pragma once

// A plain pick list of stock rows ("item - depot (quantity)"); the current row is the choice.

#include "core/records/records_stock.h"

#include <QDialog>

#include <optional>
#include <vector>

class QListWidget;

namespace stock {

class BarcodeSelectionDialog : public QDialog {
 public:
  explicit BarcodeSelectionDialog(std::vector<core::db::StockItem> items, QWidget* parent = nullptr);

  std::vector<core::db::StockItem> items;
  QListWidget* list = nullptr;

  std::optional<core::db::StockItem> get_selected_item() const;
};

}  // namespace stock
