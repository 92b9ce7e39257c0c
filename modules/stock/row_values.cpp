/*
 * Turns nullable database values into plain text and doubles for the stock managers. The row
 * readers look a column up by its Latin-1 name and fold NULL into an empty string or 0, while
 * strict_number keeps "no number" apart from zero by returning nothing.
 */
#include "modules/stock/row_values.h"

#include "core/records/record.h"
#include "core/decimal.h"

#include <QDateTime>

#include <cmath>

namespace stock {

QString row_text(const core::Row& row, const char* column) {
  const QVariant v = row.value(QString::fromLatin1(column));
  return v.isNull() ? QString() : v.toString();
}

QString row_stamp_text(const core::Row& row, const char* column) {
  return core::db::stamp_text(row.value(QString::fromLatin1(column)));
}

double row_double(const core::Row& row, const char* column) {
  const QVariant v = row.value(QString::fromLatin1(column));
  if (v.isNull()) return 0.0;
  double out = 0.0;
  core::db::variant_to_value(v, out, column);
  return out;
}

namespace {

std::optional<double> number_of(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  // Decimal is tested first because it is no built-in metatype: the switch below has no case for
  // it and would send it through text parsing.
  if (value.metaType() == QMetaType::fromType<core::Decimal>()) return value.value<core::Decimal>().to_double();
  switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    // A bool counts as a number, so true reads as 1.0.
    case QMetaType::Bool:
      return value.toDouble();
    default:
      break;
  }
  const std::optional<core::Decimal> parsed = core::Decimal::parse(value.toString().trimmed());
  if (!parsed) return std::nullopt;
  return parsed->to_double();
}

}  // namespace

std::optional<double> strict_number(const QVariant& value) {
  const std::optional<double> number = number_of(value);
  // Typed text such as "1e400" would read as an infinity, which no amount may be.
  if (number && !std::isfinite(*number)) return std::nullopt;
  return number;
}

}  // namespace stock
