#include "ui/depots/depot_content_model.h"

#include "core/logging.h"

#include <algorithm>

DepotContentModel::DepotContentModel(const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(headers) {}

void DepotContentModel::set_rows(std::vector<stock::DepotContentRow> rows, const core::SafeLangDict& lang,
                                 MoneyText money_text) {
  beginResetModel();
  rows_ = std::move(rows);
  lang_ = lang;
  money_text_ = std::move(money_text);
  loaded_ = std::min(entry_count(), kBatch);
  endResetModel();
}

void DepotContentModel::clear() {
  beginResetModel();
  rows_.clear();
  loaded_ = 0;
  endResetModel();
}

QString DepotContentModel::cell_text(int row, int column) const {
  if (row < 0 || row >= entry_count()) return QString();
  const stock::DepotContentRow& r = row_at(row);
  switch (column) {
    case 0: return r.type;
    case 1: return r.name;
    case 2: return stock::depot_content_detail_text(r);
    case 3: return stock::depot_content_quantity_text(r, lang_);
    case 4: return money_text_ ? money_text_(r.value) : QString();
    default: return QString();
  }
}

int DepotContentModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : loaded_; }

int DepotContentModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant DepotContentModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= loaded_) return QVariant();
  try {
    if (role == Qt::DisplayRole) return cell_text(index.row(), index.column());
    if (role == Qt::UserRole && index.column() == 0) return row_at(index.row()).to_map();
  } catch (const std::exception& e) {
    // One bad row never blanks the table; its cell stays empty.
    qCCritical(lc_config).noquote() << QStringLiteral("Depo içerik satırı hatası: ") + QString::fromUtf8(e.what());
  }
  return QVariant();
}

QVariant DepotContentModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Horizontal) return headers_.value(section);
  return section + 1;
}

bool DepotContentModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && loaded_ < entry_count();
}

void DepotContentModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  const int next = std::min(entry_count(), loaded_ + kBatch);
  beginInsertRows(QModelIndex(), loaded_, next - 1);
  loaded_ = next;
  endInsertRows();
}
