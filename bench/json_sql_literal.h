#pragma once

// Bundle rows as raw SQL text, for the floors that send a restore's INSERTs raw.

#include "core/ids.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace benchshop {

inline QByteArray json_sql_literal(const nlohmann::ordered_json& value) {
  if (value.is_null()) return "NULL";
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (!value.is_string()) return QByteArray::fromStdString(value.dump());
  QByteArray text = QByteArray::fromStdString(value.get<std::string>());
  text.replace('\\', "\\\\").replace('\'', "\\'");
  return "'" + text + "'";
}

// A bundle row's backquoted column names and its values, both comma-separated, as the restore
// writes it: a fresh id, the new profile's id, every other value as it stands.
struct SqlRow {
  QByteArray names;
  QByteArray values;
};
inline SqlRow json_sql_row(const nlohmann::ordered_json& row, const QByteArray& profile_id) {
  SqlRow out;
  for (const auto& [column, value] : row.items()) {
    if (!out.names.isEmpty()) {
      out.names += ", ";
      out.values += ", ";
    }
    out.names += "`" + QByteArray::fromStdString(column) + "`";
    if (column == "id")
      out.values += "'" + core::new_uuid().toUtf8() + "'";
    else if (column == "profile_id")
      out.values += "'" + profile_id + "'";
    else
      out.values += json_sql_literal(value);
  }
  return out;
}

}  // namespace benchshop
