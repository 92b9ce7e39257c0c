#pragma once

// One new unit price for a whole stock group: every live row of one stock type, product and
// depot. Barcoded rows each take the price; the rows without a barcode become one row holding
// their total quantity and grams: the one of the smallest id, which every installation holding the
// same rows picks alike (never by a stamp, which each installation gives its own way).

#include "core/errors.h"

#include <QString>

namespace stock {

class StockManager;

// The group's first plain row has no id to keep the totals on; nothing was written.
class MissingKeeperError : public core::ValidationError {
 public:
  using core::ValidationError::ValidationError;
};

// Runs in one transaction with the group's rows locked, one UPDATE event per changed row with
// its snapshots and `source` in the meta. The number of rows changed (0 for an empty group).
// Raises the boss view's refusal before anything opens, and any database failure after rolling
// back the whole group.
int reprice_stock_group(StockManager& manager, const QString& stock_type, const QString& item_type_name,
                        const QString& depot_id, double new_price, const QString& source);

}  // namespace stock
