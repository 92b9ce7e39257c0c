#pragma once

// The one way a posting changes an existing stock row: its quantities move by what the posting
// did (a difference, never a figure read earlier), its other columns take the posting's values,
// and the row's UPDATE event carries the row before and after, so what travels is that
// difference. A repricing's merge moves the merged rows' quantities into the kept row the same
// way, and marks each merged row with the row its quantity went to, so that a change of it that
// another installation booked meanwhile lands there too.

#include "core/decimal.h"
#include "core/records/change_capture.h"

#include <QString>

namespace core::db {

struct StockRowChange {
  Decimal quantity;
  Decimal grams;
  // Other columns: "column = %s" each, with its value in `values`, in order.
  QStringList sets;
  Params values;
};

// The SET terms that move a row's quantities by `quantity` and `grams`; a column moved by zero is
// not written, so a null stays null.
void quantity_shifts(const Decimal& quantity, const Decimal& grams, QStringList& sets, Params& values);

// Writes `change` to the profile's row on `cursor` and queues its UPDATE event with `meta`;
// false when the row is not there or nothing changed (no event then).
bool write_stock_row_change(BaseDBAdapter& db, Cursor& cursor, const QString& profile_id, const QString& row_id,
                            const StockRowChange& change, const OrderedRow& meta);
// The same for a row written here before its change could be (a pulled version landed already
// marked merged, since as it came it would hold its position's place twice): the event's row
// before takes `as_held` over, the columns as the cloud holds them, so the change travels whole.
bool write_stock_row_change(BaseDBAdapter& db, Cursor& cursor, const QString& profile_id, const QString& row_id,
                            const StockRowChange& change, const OrderedRow& meta, const OrderedRow& as_held);

// The barcode of a row merged into `keeper_id`, unique to the row under the stock index.
QString merged_stock_barcode(const QString& row_id, const QString& keeper_id);
// The row a merged row's quantity went to; empty for a row that was not merged away.
QString merged_stock_keeper(const QString& barcode);

}  // namespace core::db
