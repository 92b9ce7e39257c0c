/*
 * Turns loosely typed column values into texts, JSON, numbers and dates for the row mappings of
 * the service and repair managers. The readers check for a missing value first, then for the
 * value's type, and answer unreadable input with a fallback.
 */
#include "modules/services/service_store_reads.h"

#include "core/decimal.h"
#include "core/json_writer.h"
#include "core/records/record.h"  // the JSON value's QVariant type
#include "core/stored_json.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace services {

QString text_or(const QVariantMap& row, const char* column, const QString& fallback) {
  const QVariant value = row.value(QString::fromLatin1(column));
  if (value.isNull()) return fallback;
  const QString text = value.toString();
  return text.isEmpty() ? fallback : text;
}

std::optional<nlohmann::ordered_json> json_column(const QVariantMap& row, const char* column) {
  const QVariant value = row.value(QString::fromLatin1(column));
  if (value.isNull()) return std::nullopt;
  if (value.metaType() == QMetaType::fromType<nlohmann::ordered_json>())
    return value.value<nlohmann::ordered_json>();
  // Bytes are used as they are, while other types go through their text, encoded as UTF-8.
  const QByteArray text = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
  if (text.isEmpty()) return std::nullopt;
  return core::stored_json::read(text);
}

QStringList text_list(const std::optional<nlohmann::ordered_json>& value) {
  QStringList out;
  if (!value || !value->is_array()) return out;
  for (const auto& item : *value) out << core::json::value_text(item);
  return out;
}

double to_float(const QVariant& val, double default_value) {
  if (val.isNull()) return default_value;
  // Decimal is a custom type, so it is unpacked before the generic conversion below.
  if (val.metaType() == QMetaType::fromType<core::Decimal>()) return val.value<core::Decimal>().to_double();
  bool ok = false;
  const double number =
      val.typeId() == QMetaType::QString ? val.toString().trimmed().toDouble(&ok) : val.toDouble(&ok);
  // Text such as "nan" or "inf" can parse as a number, so finiteness is checked too: " 12.5 "
  // gives 12.5, while "abc" and "nan" give the default.
  return ok && std::isfinite(number) ? number : default_value;
}

QString fmt_date(const QVariant& val) {
  if (val.isNull()) return QString();
  if (val.typeId() == QMetaType::QDate) return val.toDate().toString(QStringLiteral("dd.MM.yyyy"));
  if (val.typeId() == QMetaType::QDateTime) return val.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
  // Text passes as stored, without being parsed as a date.
  return val.toString();
}

}  // namespace services
