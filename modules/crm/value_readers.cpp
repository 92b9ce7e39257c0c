/*
 * Reads numbers from loosely typed values; both _safe_to_float forms share read_number and differ
 * only in what unreadable input gives.
 */
#include "modules/crm/value_readers.h"

#include "core/records/record.h"
#include "core/decimal_mark.h"
#include "modules/crm/text_rules.h"

#include <QRegularExpression>

#include <cmath>

namespace crm {
namespace {

bool is_plain_number(const QVariant& value) {
  const int id = value.typeId();
  return id == QMetaType::Bool || id == QMetaType::Double || id == QMetaType::Float || core::db::is_integer_type(id);
}

std::optional<double> read_number(const QVariant& value) {
  // Numeric types must skip the text path: value_text turns 0 and false into "", which would read
  // as unreadable and give the default instead of 0.
  if (is_plain_number(value)) return value.toDouble();
  const QString text = core::with_dot_decimal_mark(value_text(value).trimmed());
  if (text.isEmpty()) return std::nullopt;
  static const QRegularExpression number_form(
      QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
  if (!number_form.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double result = text.toDouble(&ok);
  // An overflowing exponent must not slip into money arithmetic as infinity.
  if (!ok || !std::isfinite(result)) return std::nullopt;
  return result;
}

}  // namespace

double _safe_to_float(const QVariant& value, double default_value) {
  return read_number(value).value_or(default_value);
}

std::optional<double> _safe_to_float(const QVariant& value, std::nullopt_t) {
  return read_number(value);
}

QString _normalize_text(const QVariant& value) { return value_text(value); }

}  // namespace crm
