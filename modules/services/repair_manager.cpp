/*
 * Maps repair records to and from their table rows for the base manager, which runs the queries.
 * Going out, it takes one entry from the prepared column map; coming back, it builds the record
 * straight from the row with the readers of service_store_reads.h, so a NULL column becomes an
 * empty text or zero instead of failing the read.
 */
#include "modules/services/repair_manager.h"

#include "modules/services/service_store_reads.h"

#include <QDateTime>

namespace repair {

RepairManager::RepairManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("repairs")) {}

std::optional<core::db::ColumnMap> RepairManager::_custom_map_to_sql(const core::db::RepairRecord& item,
                                                                     core::db::ColumnMap& sql_data) {
  (void)item;
  // Removing a key that is not there does nothing, so a map without the link passes unchanged.
  sql_data.remove(QStringLiteral("person_id"));
  return sql_data;
}

std::optional<core::db::RepairRecord> RepairManager::_custom_map_from_sql(const core::Row& row) {
  using services::fmt_date;
  using services::text_or;
  // Keeps the time of day, which the list needs to order records received on the same day;
  // fmt_date would cut it off.
  const QVariant created = row.value(QStringLiteral("created_at"));
  core::db::RepairRecord record{
      .customer_full_name = text_or(row, "customer_full_name"),
      .product_description = text_or(row, "product_description"),
      .complaint_request = text_or(row, "complaint_request"),
      .receipt_date = fmt_date(row.value(QStringLiteral("receipt_date"))),
      .estimated_fee = services::to_float(row.value(QStringLiteral("estimated_fee"))),
      .fee_currency = text_or(row, "fee_currency"),
      .status = text_or(row, "status"),
      .delivery_date = fmt_date(row.value(QStringLiteral("delivery_date"))),
      .notes = text_or(row, "notes"),
      .id = text_or(row, "id"),
      .created_at = created.metaType().id() == QMetaType::QDateTime
                        ? created.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        : text_or(row, "created_at"),
      .updated_at = format_date(QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at"))),
      .profile_id = text_or(row, "profile_id"),
  };
  // Made only when needed: a fresh id costs a random draw per row.
  if (record.id.isEmpty()) record.id = core::db::new_record_id();
  return record;
}

}  // namespace repair
