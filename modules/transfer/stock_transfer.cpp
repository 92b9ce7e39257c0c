#include "modules/transfer/stock_transfer.h"

#include "core/records/data_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_posting_steps.h"

namespace transfer {

std::optional<core::Decimal> read_stock_amount(const QString& typed, double available) {
  const std::optional<core::Decimal> amount =
      core::Decimal::parse(QString(typed).replace(QLatin1Char(','), QLatin1Char('.')));
  if (!amount || amount->sign() <= 0) return std::nullopt;
  if (*amount > core::Decimal::from_double(available)) return std::nullopt;
  return amount;
}

void move_stock_to_profile(stock::StockManager& source, core::db::DataManager& target, const StockMove& move) {
  stock::StockManager target_stock(target, source._stock_type_value());
  source.db.transaction_scope([&](core::Cursor& cursor) {
    stock::remove_stock_or_raise(source, move.item_type, move.quantity, move.source_depot, cursor);
    target_stock.add_or_update_stock(move.item_type, move.quantity, move.unit_cost, move.target_depot, &cursor);
  });
}

}  // namespace transfer
