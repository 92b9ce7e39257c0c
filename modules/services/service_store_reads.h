#pragma once

// Lenient readers of service rows: a stored value that cannot be read gives the field's fallback
// instead of failing the row.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

namespace services {

// The row's text, or `fallback` when the column is missing, NULL or empty.
QString text_or(const QVariantMap& row, const char* column, const QString& fallback = QString());
// A JSON column: parsed text, or nothing when missing, NULL, empty or not JSON.
std::optional<nlohmann::ordered_json> json_column(const QVariantMap& row, const char* column);
// The texts of a JSON array (other element kinds in their JSON form); anything else gives none.
QStringList text_list(const std::optional<nlohmann::ordered_json>& value);
// NULL gives the default; decimals, integers and doubles by value; text through number parsing.
double to_float(const QVariant& val, double default_value = 0.0);
// Dates and date-times as "DD.MM.YYYY", NULL or empty as "", anything else as its text.
QString fmt_date(const QVariant& val);

}  // namespace services
