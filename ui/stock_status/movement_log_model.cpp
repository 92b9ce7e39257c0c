/*
 * Keeps the movements read so far and answers the view's cell requests from them; append_rows adds
 * each page at the end, so a row number is also the index into the store.
 */
#include "ui/stock_status/movement_log_model.h"

#include "core/config.h"

MovementLogModel::MovementLogModel(const QStringList& headers, QObject* parent)
    : PagedTableModel(headers, QStringLiteral("Stok hareketlerinin devamı okunamadı: "), parent) {}

void MovementLogModel::append_rows(LogPage page) {
  entries_.reserve(entries_.size() + page.rows.size());
  for (core::db::StockMovement& movement : page.rows) {
    // The date is parsed before the movement is moved into the entry, because its strings may be
    // empty after the move.
    std::optional<QDateTime> when = stock::_parse_log_datetime(movement.date);
    entries_.push_back({std::move(movement), std::move(when)});
  }
}

QVariant MovementLogModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= loaded()) return QVariant();
  const stock::MovementLogEntry& entry = entries_[static_cast<size_t>(index.row())];
  const core::db::StockMovement& m = entry.movement;
  switch (index.column()) {
    case 0: return entry.date_text();
    case 1: return m.product_name;
    case 2: return m.operation_type;
    case 3: return core::format_number(m.quantity, 3);
    case 4: return m.source;
    case 5: return m.destination;
    case 6: return m.user;
    default: return QVariant();
  }
}
