#include "ui/stock_status/movement_log_model.h"

#include "core/config.h"

MovementLogModel::MovementLogModel(const QStringList& headers, QObject* parent)
    : BatchedTableModel(headers, parent) {}

void MovementLogModel::set_entries(std::vector<stock::MovementLogEntry> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  restart_batches();
  endResetModel();
}

QString MovementLogModel::cell_text(int row, int column) const {
  if (row < 0 || row >= entry_count()) return QString();
  const stock::MovementLogEntry& entry = entries_[static_cast<size_t>(row)];
  const core::db::StockMovement& m = entry.movement;
  switch (column) {
    case 0: return entry.date_text();
    case 1: return m.product_name;
    case 2: return m.operation_type;
    case 3: return core::format_number(m.quantity, 3);
    case 4: return m.source;
    case 5: return m.destination;
    case 6: return m.user;
    default: return QString();
  }
}

QVariant MovementLogModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= loaded()) return QVariant();
  return cell_text(index.row(), index.column());
}
