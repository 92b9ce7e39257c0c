#include "modules/stock/stock_movement_manager.h"

#include "core/logging.h"

#include <QDateTime>

namespace stock {

StockMovementManager::StockMovementManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("stock_movements")) {}

void StockMovementManager::add_log(const QString& item_type, const QString& product_name, const QString& op_type,
                                   double qty, const QString& source, const QString& dest, const QString& desc,
                                   const QString& user, core::Cursor* cursor) {
  try {
    const QDateTime now = QDateTime::currentDateTime();
    core::db::StockMovement movement{
        .date = core::db::iso_stamp(now, now.time().msec() * 1000),
        .item_type = item_type,
        .product_name = product_name,
        .operation_type = op_type,
        .quantity = qty,
        .source = source,
        .destination = dest,
        .description = desc,
        .user = user,
    };
    add_item(movement, cursor);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Stok hareketi loglanamadı: ") + QString::fromUtf8(e.what());
    throw;
  }
}

StockMovementManager::RecordList StockMovementManager::get_for_type(const QString& item_type,
                                                                   const std::optional<QString>& depot) {
  if (!depot) return _records_from_rows(_query_all(QStringLiteral("item_type = %s"), {item_type}));
  return _records_from_rows(
      _query_all(QStringLiteral("item_type = %s AND (source = %s OR destination = %s)"), {item_type, *depot, *depot}));
}

StockMovementManager::RecordList StockMovementManager::get_all_in_period(const QDateTime& start, const QDateTime& end) {
  return _records_from_rows(_query_all(QStringLiteral("`date` BETWEEN %s AND %s"), {start, end}));
}

}  // namespace stock
