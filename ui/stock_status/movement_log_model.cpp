#include "ui/stock_status/movement_log_model.h"

#include "core/config.h"

#include <algorithm>

MovementLogModel::MovementLogModel(const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(headers) {}

void MovementLogModel::set_entries(std::vector<stock::MovementLogEntry> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  loaded_ = std::min(static_cast<int>(entries_.size()), kBatch);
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

int MovementLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : loaded_; }

int MovementLogModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant MovementLogModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= loaded_) return QVariant();
  return cell_text(index.row(), index.column());
}

QVariant MovementLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Horizontal) return headers_.value(section);
  return section + 1;
}

bool MovementLogModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && loaded_ < entry_count();
}

void MovementLogModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  const int next = std::min(entry_count(), loaded_ + kBatch);
  beginInsertRows(QModelIndex(), loaded_, next - 1);
  loaded_ = next;
  endInsertRows();
}
