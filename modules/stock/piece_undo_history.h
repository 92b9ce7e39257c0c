#pragma once

// The piece's history row as both undos of a line (a sale's, a purchase's) read and write it: on
// the caller's cursor, locked, each change with its change event carrying the caller's meta.

#include "core/database/db_adapters.h"
#include "core/records/change_capture.h"

#include <QString>

#include <optional>

namespace stock {

// The history row of exactly this code (the server compares codes blind to case), locked:
// `id`, `barcode`, `is_sold`, `sell_date`, `buy_date`, `gram`, `buy_price` and `movements_json`.
std::optional<core::Row> lock_history_row(const QString& profile_id, const QString& barcode, core::Cursor& cursor);

// Runs `sql` on the row `id` of barcode_history and queues its UPDATE event.
void update_history_row(core::BaseDBAdapter& db, const QString& profile_id, const QString& id, const QString& sql,
                        const core::Params& params, const core::db::OrderedRow& meta, core::Cursor& cursor);

}  // namespace stock
