#pragma once

// A bundle value as a literal of raw SQL text, for the floors that send a restore's INSERTs raw.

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

}  // namespace benchshop
