/*
 * Converts debt_records rows to DebtRecord and back, and runs the list queries on that table.
 * Reading goes through _custom_map_from_sql, which flattens NULLs into empty texts and zeros
 * except for the product type. Writing goes through _custom_map_to_sql, which renames two columns
 * and looks up the person's id. The queries return records through _records_from_rows, with values
 * bound as parameters.
 */
#include "modules/crm/debt_manager.h"

#include "modules/crm/debt_dates.h"
#include "modules/crm/text_rules.h"

#include <QDateTime>

namespace crm {

using core::db::ColumnMap;
using core::db::DebtRecord;

namespace {

QString stored_text(const core::Row& row, const char* column) {
  return row.value(QString::fromLatin1(column)).toString();
}

// Keeps NULL apart from an empty text, unlike stored_text, where both come out as "".
std::optional<QString> stored_optional_text(const core::Row& row, const char* column) {
  const QVariant value = row.value(QString::fromLatin1(column));
  if (value.isNull()) return std::nullopt;
  return value.toString();
}

// Amounts and quantities: NULL, zero or empty read as 0.0.
double stored_real(const core::Row& row, const char* column) {
  const QVariant value = row.value(QString::fromLatin1(column));
  // Empty values leave before the conversion, so variant_to_value gets just values with content.
  if (is_empty_value(value)) return 0.0;
  double out = 0.0;
  core::db::variant_to_value(value, out, column);
  return out;
}

}  // namespace

DebtManager::DebtManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("debt_records")) {}

// Dates become display text here, so code that needs their order has to parse them again:
// "02.05.2024" sorts before "10.01.2024" as text. Any paid flag that is_empty_value does not call
// empty counts as paid, and a NULL flag reads as unpaid.
std::optional<DebtRecord> DebtManager::_custom_map_from_sql(const core::Row& row) {
  DebtRecord record{
      .record_type = stored_text(row, "record_type"),
      .person_full_name = stored_text(row, "person_full_name"),
      .transaction_date = fmt_date(row.value(QStringLiteral("transaction_date"))),
      .debt_type = stored_text(row, "debt_category"),
      .original_amount = stored_real(row, "original_amount"),
      .currency = stored_text(row, "currency"),
      .total_amount_base = stored_real(row, "total_amount_base"),
      .product_type = stored_optional_text(row, "product_name"),
      .product_quantity = stored_real(row, "product_quantity"),
      .description = stored_text(row, "description"),
      .status = stored_text(row, "status"),
      .paid_amount_base = stored_real(row, "paid_amount_base"),
      .paid_quantity = stored_real(row, "paid_quantity"),
      .id = stored_text(row, "id"),
      .due_date = fmt_date(row.value(QStringLiteral("due_date"))),
      .is_paid = !is_empty_value(row.value(QStringLiteral("is_paid"))),
      .payment_date = fmt_date(row.value(QStringLiteral("payment_date"))),
  };
  // The year-first form sorts by time when compared as text, and debts_newest_first relies on that
  // to break ties between debts of one day.
  const QVariant created_at = row.value(QStringLiteral("created_at"));
  record.created_at = created_at.typeId() == QMetaType::QDateTime
                          ? created_at.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : value_text(created_at);
  return record;
}

// Edits the caller's column map in place and returns it. The record's own field names are removed
// because the table stores these two values under debt_category and product_name.
std::optional<ColumnMap> DebtManager::_custom_map_to_sql(const DebtRecord& item, ColumnMap& sql_data) {
  sql_data.insert(QStringLiteral("debt_category"), item.debt_type);
  sql_data.remove(QStringLiteral("debt_type"));
  sql_data.insert(QStringLiteral("product_name"),
                  item.product_type ? QVariant(*item.product_type) : QVariant());
  sql_data.remove(QStringLiteral("product_type"));
  // The id follows the name at each write: a name found in this profile sets person_id, a name
  // without a person sets NULL. With an empty name the query is skipped and the map keeps whatever
  // person_id it had.
  if (!item.person_full_name.isEmpty()) {
    const std::optional<core::Row> person = db.fetch_one(
        QStringLiteral("SELECT id FROM persons WHERE full_name=%s AND profile_id=%s LIMIT 1"),
        {item.person_full_name, profile_id});
    sql_data.insert(QStringLiteral("person_id"),
                    person ? person->value(QStringLiteral("id")) : QVariant());
  }
  return sql_data;
}

// Debts of one transaction date follow in the order they were created. Settled debts are included,
// since the paid flag is not part of the condition.
DebtManager::RecordList DebtManager::get_debts_by_type(const QString& record_type) {
  return _records_from_rows(db.fetch_all(
      QStringLiteral("SELECT * FROM debt_records WHERE profile_id = %s AND record_type = %s "
                     "AND is_deleted = 0 ORDER BY transaction_date ASC, created_at ASC"),
      {profile_id, record_type}));
}

DebtManager::RecordList DebtManager::get_pending_debts_by_person(
    const QString& person_name, const std::optional<QString>& record_type) {
  // A soft-deleted debt is gone for the user: it is neither open nor a reason to keep a person.
  QString query = QStringLiteral(
      "SELECT * FROM debt_records WHERE profile_id = %s AND person_full_name = %s "
      "AND is_paid = 0 AND is_deleted = 0");
  core::Params params{profile_id, person_name};
  // An empty type adds no condition, just like an absent one. The text and its parameter are
  // appended together, so the placeholders keep matching the parameters in number and order.
  if (record_type && !record_type->isEmpty()) {
    query += QStringLiteral(" AND record_type = %s");
    params << *record_type;
  }
  query += QStringLiteral(" ORDER BY transaction_date ASC");
  return _records_from_rows(db.fetch_all(query, params));
}

// BETWEEN takes in both ends, so the same day given twice asks for that single day, and a first
// day after the last finds nothing. A debt with a NULL due date fails the comparison and is left
// out. Sorting by id after the due date keeps debts of one day in a fixed order.
DebtManager::RecordList DebtManager::get_unpaid_due_between(const QDate& first, const QDate& last) {
  // A NULL paid flag reads as unpaid, as the row mapping reads it.
  return _records_from_rows(_query_all(QStringLiteral("COALESCE(is_paid, 0) = 0 AND due_date BETWEEN %s AND %s"),
                                       {first.toString(Qt::ISODate), last.toString(Qt::ISODate)},
                                       QStringLiteral(" ORDER BY due_date, id")));
}

}  // namespace crm
