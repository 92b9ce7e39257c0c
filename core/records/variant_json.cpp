/*
 * Turns a QVariant tree into JSON by recursion, passing the chosen form down to nested values.
 * Nulls, held JSON and decimals are settled first, then a switch writes the types JSON has a kind
 * for. What remains goes to the form's own ending: general_leaf, SyncJSONEncoder::default_ or the
 * QVariant text.
 */
#include "core/records/variant_json.h"

#include "core/decimal.h"
#include "core/json_writer.h"
#include "core/records/record.h"
#include "core/records/sync_support.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace core::json {
namespace {

std::string iso_datetime(const QDateTime& dt) {
  const QTime t = dt.time();
  // Date and time are written as the value holds them, with no conversion to another zone.
  QString text = dt.date().toString(Qt::ISODate) + QLatin1Char('T') + t.toString(QStringLiteral("HH:mm:ss"));
  if (t.msec() != 0) text += QStringLiteral(".%1").arg(t.msec() * 1000, 6, 10, QLatin1Char('0'));
  return text.toStdString();
}

[[noreturn]] void raise_not_serializable(const QVariant& value) {
  throw EncodingError(std::string("Object of type ") + value.metaType().name() + " is not JSON serializable");
}

ordered_json general_leaf(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::QByteArray:
      return value.toByteArray().toStdString();
    case QMetaType::QDate:
      return value.toDate().toString(Qt::ISODate).toStdString();
    case QMetaType::QDateTime:
      return iso_datetime(value.toDateTime());
    default:
      raise_not_serializable(value);
  }
}

}  // namespace

ordered_json from_variant(const QVariant& value) { return from_variant(value, VariantForm::General); }

ordered_json from_variant(const QVariant& value, VariantForm form) {
  // Tested before the types, so a null date or decimal becomes JSON null and does not reach the
  // leaf writers.
  if (!value.isValid() || value.isNull()) {
    // A null QString is still text, except as a record's value.
    if (value.metaType().id() == QMetaType::QString && form != VariantForm::Record) return std::string();
    return nullptr;
  }
  if (value.metaType() == QMetaType::fromType<ordered_json>()) {
    if (form == VariantForm::General) raise_not_serializable(value);
    return *static_cast<const ordered_json*>(value.constData());
  }
  const int type = value.metaType().id();
  // The sync form skips this line; its decimals match no case below and end in default_, which may
  // use an exponent.
  if (type == qMetaTypeId<Decimal>() && form != VariantForm::Sync) return value.value<Decimal>().to_std_string();
  switch (type) {
    case QMetaType::QVariantMap: {
      ordered_json obj = ordered_json::object();
      const QVariantMap map = value.toMap();
      // QVariantMap iterates in key order and ordered_json keeps insertion order, so equal maps
      // give the same member order.
      for (auto it = map.cbegin(); it != map.cend(); ++it) obj[it.key().toStdString()] = from_variant(it.value(), form);
      return obj;
    }
    case QMetaType::QVariantHash: {
      // Leaves the switch for the QVariant text at the end of the function.
      if (form == VariantForm::Record) break;
      ordered_json obj = ordered_json::object();
      const QVariantHash map = value.toHash();
      // A QHash has no defined iteration order, so the member order here may differ between runs.
      for (auto it = map.cbegin(); it != map.cend(); ++it) obj[it.key().toStdString()] = from_variant(it.value(), form);
      return obj;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      ordered_json arr = ordered_json::array();
      for (const QVariant& item : value.toList()) arr.push_back(from_variant(item, form));
      return arr;
    }
    case QMetaType::QString:
      return value.toString().toStdString();
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      // The record form writes char types as text; the other forms fall through and write a
      // number, 65 for 'A'.
      if (form == VariantForm::Record) break;
      [[fallthrough]];
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      // Kept unsigned, since values from 2^63 up would turn negative as int64.
      return static_cast<std::uint64_t>(value.toULongLong());
    default:
      break;
  }
  switch (form) {
    case VariantForm::General:
      return general_leaf(value);
    case VariantForm::Sync:
      return db::SyncJSONEncoder::default_(value).toStdString();
    case VariantForm::Record:
      break;
  }
  return value.toString().toStdString();
}

}  // namespace core::json
