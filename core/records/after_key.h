#pragma once

// Keyset paging of lists read newest first: the condition for the rows after a page's last row.

#include "core/database/db_adapters.h"
#include "core/records/row_columns.h"

#include <QString>
#include <QVariant>

namespace core::db {

// Appends the rows after `key` in descending `column` order with NULLs last: a real value below
// the key's, any NULL, or the same value and `rest` (the condition on the next column). Kept as
// plain ranges the index can seek.
inline void add_after_descending(QString& sql, core::Params& params, const QString& column, const QVariant& key,
                                 const QString& rest) {
  if (is_null_cell(key)) {
    sql += QStringLiteral("(%1 IS NULL AND %2)").arg(column, rest);
    return;
  }
  sql += QStringLiteral("(%1 < %s OR %1 IS NULL OR (%1 = %s AND %2))").arg(column, rest);
  params << key << key;
}

}  // namespace core::db
