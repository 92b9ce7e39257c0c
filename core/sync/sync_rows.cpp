// The row helpers of the sync writers, free of the database: the pull reply reader names lines
// with them too.

#include "core/sync/sync_rows.h"

#include "core/json_writer.h"

namespace core::sync_rows {

QString text_of(const Json& value) { return core::json::value_text(value); }

QString member_text(const Json& row, const char* key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  return it == row.end() ? QString() : text_of(*it);
}

bool is_filled_object(const Json& value) { return value.is_object() && !value.empty(); }

QVariant bound(const Json& value) {
  if (value.is_object() || value.is_array()) return QString::fromStdString(core::json::dumps_compact(value));
  return core::json::to_variant(value);
}

}  // namespace core::sync_rows
