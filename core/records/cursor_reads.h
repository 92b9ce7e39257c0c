#pragma once

// Reads that run inside the caller's transaction when it has one: on its cursor the query sees
// the transaction's own writes and its locks, without one the adapter takes a pooled connection.

#include "core/database/db_adapters.h"

#include <optional>

namespace core::db {

inline std::optional<Row> fetch_one_on(BaseDBAdapter& db, Cursor* cursor, const QString& sql,
                                       const Params& params = {}) {
  if (!cursor) return db.fetch_one(sql, params);
  cursor->execute(sql, params);
  return cursor->fetchone();
}

inline Rows fetch_all_on(BaseDBAdapter& db, Cursor* cursor, const QString& sql, const Params& params = {}) {
  if (!cursor) return db.fetch_all(sql, params);
  cursor->execute(sql, params);
  return cursor->fetchall();
}

}  // namespace core::db
