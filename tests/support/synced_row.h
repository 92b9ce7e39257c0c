#pragma once

// A row as two installations must agree on it, stamps included. Each installation numbers its own
// writes (the write orders that keep lines of one stamp in entry order), so those stay out.

#include "core/database/db_adapters.h"
#include "core/records/sync_support.h"

#include <QString>

namespace testsupport {

inline QString synced_row_text(core::Row row) {
  row.remove(QString::fromLatin1(core::db::ENTRY_ORDER_COLUMN));
  row.remove(QString::fromLatin1(core::db::SELL_ORDER_COLUMN));
  return core::db::SyncJSONEncoder::dumps_q(row);
}

}  // namespace testsupport
