/*
 * The view learns of rows in steps. loaded_ is the count it has been told about and entry_count()
 * the count held, and rowCount reports loaded_. As the view scrolls, canFetchMore compares the two
 * and fetchMore raises loaded_.
 */
#include "ui/widgets/batched_table_model.h"

#include <algorithm>

BatchedTableModel::BatchedTableModel(const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(headers) {}

void BatchedTableModel::restart_batches() { loaded_ = std::min(entry_count(), kBatch); }

int BatchedTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : loaded_; }

int BatchedTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant BatchedTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Horizontal) return headers_.value(section);
  return section + 1;
}

bool BatchedTableModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && loaded_ < entry_count();
}

void BatchedTableModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // With 1200 entries loaded_ goes 500, 1000, 1200. beginInsertRows takes an inclusive last row,
  // hence next - 1.
  const int next = std::min(entry_count(), loaded_ + kBatch);
  beginInsertRows(QModelIndex(), loaded_, next - 1);
  loaded_ = next;
  endInsertRows();
}
