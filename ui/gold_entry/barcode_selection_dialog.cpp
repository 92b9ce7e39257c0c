/*
 * Shows stock rows as lines of text and returns a copy of the one that is current. Lines are added
 * in the order of items, so a list row is also an index into items.
 */
#include "ui/gold_entry/barcode_selection_dialog.h"

#include "modules/stock/stock_rules.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace stock {

BarcodeSelectionDialog::BarcodeSelectionDialog(std::vector<core::db::StockItem> items, QWidget* parent)
    : QDialog(parent), items(std::move(items)) {
  setWindowTitle(QStringLiteral("Ürün Seçimi"));
  auto* layout = new QVBoxLayout(this);
  list = new QListWidget(this);
  // The member is named through this because the parameter of the same name hides it and has
  // already been moved from.
  for (const core::db::StockItem& item : this->items) {
    list->addItem(item.item_type + QStringLiteral(" - ") + item.depot_name + QStringLiteral(" (") +
                  shortest_double_text(item.quantity) + QLatin1Char(')'));
  }
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// currentRow() is -1 while no row is current, which gives nullopt.
std::optional<core::db::StockItem> BarcodeSelectionDialog::get_selected_item() const {
  const int row = list->currentRow();
  if (row < 0 || row >= static_cast<int>(items.size())) return std::nullopt;
  return items[static_cast<std::size_t>(row)];
}

}  // namespace stock
