/*
 * Translates sales between the record form and the table's columns, and reads them back by period.
 * On the way in, record keys are renamed to column names and the one without a column is dropped.
 * On the way out, small tolerant readers turn each cell into a field, giving an empty text, an
 * empty array or 0.0 where the content can't be used. The file keeps no state of its own.
 */
#include "modules/sales/sale_manager.h"

#include "core/decimal.h"
#include "core/json_writer.h"
#include "core/stored_json.h"

#include <QDate>
#include <QDateTime>

namespace sales {

using core::db::ColumnMap;
using core::db::Sale;
using core::db::stamp_text;

namespace {

// Blank means null, an empty text or an empty container, also inside a JSON value. Numbers and
// booleans are not blank, so 0 and false count as content.
bool is_blank(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return true;
  const int id = v.metaType().id();
  if (id == QMetaType::QString || id == QMetaType::QByteArray) return v.toString().isEmpty();
  if (v.metaType() == QMetaType::fromType<nlohmann::ordered_json>()) {
    const auto& j = *static_cast<const nlohmann::ordered_json*>(v.constData());
    return j.is_null() || (j.is_structured() && j.empty()) || (j.is_string() && j.get<std::string>().empty());
  }
  if (id == QMetaType::QVariantList || id == QMetaType::QStringList) return v.toList().isEmpty();
  if (id == QMetaType::QVariantMap) return v.toMap().isEmpty();
  return false;
}

QString text_or_empty(const QVariant& v) { return is_blank(v) ? QString() : v.toString(); }

// Accepts decoded JSON, a variant list or stored JSON text. Blank, unreadable or empty content
// becomes an empty array, but a non-empty object or scalar is returned as it was decoded, so
// callers can't assume an array.
nlohmann::ordered_json products_from(const QVariant& value) {
  const nlohmann::ordered_json empty = nlohmann::ordered_json::array();
  if (is_blank(value)) return empty;
  try {
    nlohmann::ordered_json decoded;
    if (value.metaType() == QMetaType::fromType<nlohmann::ordered_json>()) {
      decoded = *static_cast<const nlohmann::ordered_json*>(value.constData());
    } else if (value.metaType().id() == QMetaType::QVariantList) {
      decoded = core::json::from_variant(value);
    } else {
      decoded = core::stored_json::read(value.toString()).value_or(empty);
    }
    if (decoded.is_null() || (decoded.is_structured() && decoded.empty())) return empty;
    return decoded;
  } catch (const std::exception&) {
    // An exception from decoding ends here, so one bad cell doesn't stop the other rows from being
    // mapped.
    return empty;
  }
}

double total_from(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return 0.0;
  if (value.metaType() == QMetaType::fromType<core::Decimal>()) return value.value<core::Decimal>().to_double();
  const int id = value.metaType().id();
  if (id == QMetaType::QString || id == QMetaType::QByteArray) {
    // Text goes through Decimal after trimming; whatever the parser rejects counts as 0.0.
    const std::optional<core::Decimal> parsed = core::Decimal::parse(value.toString().trimmed());
    return parsed ? parsed->to_double() : 0.0;
  }
  bool ok = false;
  const double d = value.toDouble(&ok);
  return ok ? d : 0.0;
}

// Real date values become day-first text, 5 March 2024 giving "05.03.2024"; a time of day is
// dropped. Text is passed on as it stands, without checking that it is a date.
QString fmt_date(const QVariant& value) {
  if (is_blank(value)) return QString();
  if (value.metaType().id() == QMetaType::QDate) return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
  if (value.metaType().id() == QMetaType::QDateTime) {
    return value.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
  }
  return value.toString();
}

}  // namespace

SaleManager::SaleManager(core::db::DataManager& data_manager) : BaseManager(data_manager, QStringLiteral("sales")) {}

// Edits the caller's map in place and returns a copy of it. Each rename happens only when the key
// is present, so a map holding just some fields gains no extra columns.
std::optional<ColumnMap> SaleManager::_custom_map_to_sql(const Sale& item, ColumnMap& sql_data) {
  (void)item;
  const QString products = QStringLiteral("products_sold");
  if (sql_data.contains(products)) {
    const QVariant value = sql_data.value(products);
    sql_data.remove(products);
    // Blank products are stored as an empty JSON array rather than as null.
    sql_data.insert(QStringLiteral("products_json"),
                    is_blank(value) ? QVariant::fromValue(nlohmann::ordered_json::array()) : value);
  }
  const QString method = QStringLiteral("payment_method");
  if (sql_data.contains(method)) {
    const QVariant value = sql_data.value(method);
    sql_data.remove(method);
    sql_data.insert(QStringLiteral("payment_method_summary"), text_or_empty(value));
  }
  sql_data.remove(QStringLiteral("person_id"));
  return sql_data;
}

std::optional<Sale> SaleManager::_custom_map_from_sql(const core::Row& row) {
  // A row with a blank id gets a newly made one below, so the record is never left without an id.
  const QString id = text_or_empty(row.value(QStringLiteral("id")));
  // Every field is given, so no default (a fresh id, two clock stamps) is computed only to be
  // overwritten: that was half of a row's mapping time.
  return Sale{
      .sale_date = fmt_date(row.value(QStringLiteral("sale_date"))),
      .customer_full_name = text_or_empty(row.value(QStringLiteral("customer_full_name"))),
      .products_sold = products_from(row.value(QStringLiteral("products_json"))),
      .total_amount = total_from(row.value(QStringLiteral("total_amount"))),
      .currency = text_or_empty(row.value(QStringLiteral("currency"))),
      .payment_method = text_or_empty(row.value(QStringLiteral("payment_method_summary"))),
      .id = id.isEmpty() ? core::db::new_record_id() : id,
      .created_at = stamp_text(row.value(QStringLiteral("created_at"))),
      .updated_at = stamp_text(row.value(QStringLiteral("updated_at"))),
      .profile_id = text_or_empty(row.value(QStringLiteral("profile_id"))),
      .person_id = QString(),
      ._branch_name = std::nullopt,
  };
}

SaleManager::RecordList SaleManager::get_all_in_period(const QDateTime& start, const QDateTime& end) {
  // entry_order decides only between rows with an equal sale_date.
  return _records_from_rows(_query_all(QStringLiteral("`sale_date` BETWEEN %s AND %s"), {start, end},
                                       QStringLiteral(" ORDER BY `sale_date`, entry_order")));
}

}  // namespace sales
