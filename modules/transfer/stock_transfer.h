#pragma once

// A quantity of plain stock taken out of a depot of the open profile and put into a depot of
// another profile, in one transaction: the target never receives what the source did not give,
// and the source keeps its stock when the target cannot take it.

#include "core/decimal.h"

#include <QString>

#include <optional>

namespace core::db {
class DataManager;
}
namespace stock {
class StockManager;
}

namespace transfer {

// The typed amount ("," read as ".") when it is a number above 0 and not above `available`.
std::optional<core::Decimal> read_stock_amount(const QString& typed, double available);

struct StockMove {
  QString item_type;
  double quantity = 0.0;
  QString source_depot;
  double unit_cost = 0.0;
  QString target_depot;
};

// Removes first in, first out at the source ("Stok düşümü yapılamadı: product / depot / qty"
// when nothing could be removed) and adds at the target's depot with the unit cost; any failure
// raises and rolls both back.
void move_stock_to_profile(stock::StockManager& source, core::db::DataManager& target, const StockMove& move);

}  // namespace transfer
