/*
 * Holds the depot rows in rows_ and turns them into text cell by cell as data() is asked. set_rows
 * and clear swap the rows inside a model reset and restart the base class's batches, so the view
 * never pairs old indexes with new rows. A held model is an empty one with a flag, which the next
 * set_rows or clear takes off.
 */
#include "ui/depots/depot_content_model.h"

#include "core/logging.h"

DepotContentModel::DepotContentModel(const QStringList& headers, QObject* parent)
    : BatchedTableModel(headers, parent) {}

void DepotContentModel::set_rows(std::vector<stock::DepotContentRow> rows, const core::SafeLangDict& lang,
                                 MoneyText money_text) {
  beginResetModel();
  rows_ = std::move(rows);
  lang_ = lang;
  money_text_ = std::move(money_text);
  held_ = false;
  restart_batches();
  endResetModel();
}

void DepotContentModel::clear() {
  beginResetModel();
  rows_.clear();
  held_ = false;
  restart_batches();
  endResetModel();
}

void DepotContentModel::hold_until_shown() {
  clear();
  // Set after clear(), which itself resets the flag.
  held_ = true;
}

QString DepotContentModel::cell_text(int row, int column) const {
  // row_at indexes without a check, so the range is tested here.
  if (row < 0 || row >= entry_count()) return QString();
  const stock::DepotContentRow& r = row_at(row);
  switch (column) {
    case 0: return r.type;
    case 1: return r.name;
    case 2: return stock::depot_content_detail_text(r);
    case 3: return stock::depot_content_quantity_text(r, lang_);
    // Calling an empty std::function throws, so without a formatter the cell stays blank.
    case 4: return money_text_ ? money_text_(r.value) : QString();
    default: return QString();
  }
}

QVariant DepotContentModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= loaded()) return QVariant();
  try {
    if (role == Qt::DisplayRole) return cell_text(index.row(), index.column());
    if (role == Qt::UserRole && index.column() == 0) return row_at(index.row()).to_map();
  } catch (const std::exception& e) {
    // One bad row never blanks the table; its cell stays empty.
    qCCritical(lc_config).noquote() << QStringLiteral("Depo içerik satırı hatası: ") + QString::fromUtf8(e.what());
  }
  return QVariant();
}
