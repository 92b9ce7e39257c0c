#include "modules/services/service_job_manager.h"

#include "core/records/cursor_reads.h"
#include "modules/services/service_store_reads.h"

namespace services {

using core::db::ColumnMap;
using core::db::ServiceJob;

ServiceJobManager::ServiceJobManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("service_jobs")) {}

std::optional<ColumnMap> ServiceJobManager::_custom_map_to_sql(const ServiceJob& item, ColumnMap& sql_data) {
  (void)item;
  const QString field = QStringLiteral("dynamic_data");
  if (!sql_data.contains(field)) return sql_data;
  nlohmann::ordered_json values = core::db::variant_to_json(sql_data.value(field));
  if (!values.is_object()) values = nlohmann::ordered_json::object();
  sql_data.remove(field);
  sql_data.insert(QStringLiteral("dynamic_data_json"), QVariant::fromValue(values));
  return sql_data;
}

std::optional<ServiceJob> ServiceJobManager::_custom_map_from_sql(const core::Row& row) {
  nlohmann::ordered_json dynamic_data = json_column(row, "dynamic_data_json").value_or(nlohmann::ordered_json());
  if (!dynamic_data.is_object()) dynamic_data = nlohmann::ordered_json::object();
  ServiceJob record{
      .service_def_id = text_or(row, "service_def_id"),
      .customer_name = text_or(row, "customer_name"),
      .description = text_or(row, "description"),
      .status = text_or(row, "status"),
      .fee = to_float(row.value(QStringLiteral("fee"))),
      .currency = text_or(row, "currency"),
      .dynamic_data = std::move(dynamic_data),
      .start_date = fmt_date(row.value(QStringLiteral("start_date"))),
      .delivery_date = fmt_date(row.value(QStringLiteral("delivery_date"))),
      .id = text_or(row, "id"),
      .profile_id = text_or(row, "profile_id"),
  };
  // Made only when needed: a fresh id costs a random draw per row.
  if (record.id.isEmpty()) record.id = core::db::new_record_id();
  return record;
}

// The server compares ids without regard to case or trailing blanks; the store's rule is exact
// text equality, so what the WHERE lets through is checked once more here.
ServiceJobManager::RecordList ServiceJobManager::get_by_def_id(const QString& def_id) {
  RecordList out;
  for (ServiceJob& job : _records_from_rows(_query_all(QStringLiteral("service_def_id = %s"), {def_id})))
    if (job.service_def_id == def_id) out.push_back(std::move(job));
  return out;
}

std::optional<ServiceJob> ServiceJobManager::get_in_scope(const QString& job_id) {
  for (ServiceJob& job : _records_from_rows(_query_all(QStringLiteral("id = %s"), {job_id})))
    if (job.id == job_id) return std::move(job);
  return std::nullopt;
}

// Every row the foreign key's cascade would take with the definition, compared as the server does.
QStringList ServiceJobManager::_lock_job_ids_of_definition(const QString& def_id, core::Cursor& cursor) {
  QStringList ids;
  const core::Rows rows = core::db::fetch_all_on(
      db, &cursor,
      QStringLiteral("SELECT id FROM service_jobs WHERE profile_id = %s AND service_def_id = %s FOR UPDATE"),
      {profile_id, def_id});
  for (const core::Row& row : rows) ids << row.value(QStringLiteral("id")).toString();
  return ids;
}

}  // namespace services
