/*
 * Serves customer events to a Qt view, building a row's texts through a callback when a cell first
 * needs them and keeping them from then on. Colours come from a second callback that is run at
 * each request and not kept. Replacing the events also empties the kept texts, so the two vectors
 * always have one slot per row.
 */
#include "ui/customers/statement_table_model.h"

#include "ui/reports/report_table_model.h"

#include <utility>

namespace crm {

StatementTableModel::StatementTableModel(QStringList headers, RowTexts texts, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)), texts_(std::move(texts)) {}

void StatementTableModel::set_events(std::vector<core::db::CustomerHistoryEvent> events) {
  beginResetModel();
  events_ = std::move(events);
  texts_cache_.assign(events_.size(), std::nullopt);
  endResetModel();
}

// Only the colour roles are announced, and kept texts stay valid. Without rows there is no index
// to name, so nothing is emitted.
void StatementTableModel::set_row_looks(RowLooks looks) {
  looks_ = std::move(looks);
  if (!events_.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

int StatementTableModel::detail_column() const { return headers_.size() > 5 ? static_cast<int>(headers_.size()) - 1 : -1; }

// The table is flat: a valid parent is a cell, and cells have no children.
int StatementTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(events_.size());
}

int StatementTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

// The reference points into the cache, so it holds only until the next set_events. The row must be
// in range, as neither vector checks it.
const StatementRowTexts& StatementTableModel::texts_of(int row) const {
  std::optional<StatementRowTexts>& cached = texts_cache_[static_cast<std::size_t>(row)];
  if (!cached) cached = texts_(events_[static_cast<std::size_t>(row)]);
  return *cached;
}

QVariant StatementTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const int row = index.row();
  const int column = index.column();
  if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
    if (!looks_) return {};
    // Runs once per colour role, so a cell asked for both calls it twice; keep the callback cheap.
    const RowLook look = looks_(row);
    const QBrush& brush = role == Qt::BackgroundRole ? look.background : look.foreground;
    return brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush);
  }
  // Answered before any texts are needed, so reading ids builds no row.
  if (role == Qt::UserRole && column == 0) return events_[static_cast<std::size_t>(row)].id;
  const bool detail = column == detail_column();
  // With seven headers the detail column is 6 and column 5 stays blank.
  if (column >= 5 && !detail) return {};
  if (role == reports::ReportTableModel::LookRole)
    return detail && texts_of(row).has_details ? static_cast<int>(reports::CellLook::Button) : QVariant();
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const StatementRowTexts& texts = texts_of(row);
  switch (column) {
    case 0: return texts.title;
    case 1: return texts.date;
    case 2: return texts.description;
    case 3: return texts.type;
    case 4: return texts.amount;
    default:
      // A button's caption shows no tooltip, as the button widget had none.
      if (texts.has_details) return role == Qt::DisplayRole ? QVariant(QStringLiteral("Detay")) : QVariant();
      return QStringLiteral("-");
  }
}

QVariant StatementTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
    return headers_[section];
  // Row headers end up here, where Qt numbers them from 1.
  return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace crm
