/*
 * Reads loosely typed values into decimals and writes decimals as display text. Input that cannot
 * be read falls back to a default instead of raising, and both formatters round first and swap the
 * point for a comma last.
 */
#include "modules/documents/document_format.h"

#include <cmath>

namespace documents {
namespace {

core::Decimal parse_or(const QString& text, const core::Decimal& default_value) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return default_value;
  return core::Decimal::parse_rounded(trimmed).value_or(default_value);
}

}  // namespace

core::Decimal _to_decimal(const QVariant& value, const core::Decimal& default_value) {
  if (!value.isValid() || value.isNull()) return default_value;
  const int type = value.typeId();
  if (type == qMetaTypeId<core::Decimal>()) return value.value<core::Decimal>();
  switch (type) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
      return core::Decimal(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
      // Goes through text because the upper half of the unsigned 64-bit range does not fit the
      // signed constructor argument used above.
      return core::Decimal::parse(QString::number(value.toULongLong())).value_or(default_value);
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      // NaN and infinity have no decimal form, so they give the default.
      return std::isfinite(number) ? core::Decimal::from_double(number) : default_value;
    }
    case QMetaType::QString:
      return parse_or(value.toString().replace(QLatin1Char(','), QLatin1Char('.')), default_value);
    default:
      return value.canConvert<QString>() ? parse_or(value.toString(), default_value) : default_value;
  }
}

core::Decimal _money(const core::Decimal& value) { return value.quantize(2, core::Rounding::HalfUp); }

QString _fmt_money(const core::Decimal& value) {
  return _money(value).to_string().replace(QLatin1Char('.'), QLatin1Char(','));
}

QString _fmt_qty(const core::Decimal& value) {
  QString text = value.quantize(3, core::Rounding::HalfUp).to_string();
  // Zeros are cut only after a point: 3.000 becomes "3." and then "3", while a text "100" without
  // a point would otherwise shrink to "1".
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace documents
