#pragma once

// Jobs taken in under a service type: fee, dates, current stage and the type's column values.

#include "core/records/base_manager.h"
#include "core/records/records_people.h"

#include <QString>

#include <optional>

namespace services {

class ServiceJobManager : public core::db::BaseManager<core::db::ServiceJob> {
 public:
  explicit ServiceJobManager(core::db::DataManager& data_manager);

  // dynamic_data goes to dynamic_data_json; a missing or empty map is stored as {}.
  std::optional<core::db::ColumnMap> _custom_map_to_sql(const core::db::ServiceJob& item,
                                                        core::db::ColumnMap& sql_data) override;
  // Never fails: a NULL or unreadable fee reads 0.0, NULL dates "", damaged JSON an empty map.
  std::optional<core::db::ServiceJob> _custom_map_from_sql(const core::Row& row) override;

  // The jobs of one service type, in get_all's profile scope (every profile in the boss view).
  RecordList get_by_def_id(const QString& def_id);
  // One job by id in the same scope; find_by_id would look only at the open profile.
  std::optional<core::db::ServiceJob> get_in_scope(const QString& job_id);
  // Ids of the open profile's jobs of one type, read locked on the caller's transaction.
  QStringList _lock_job_ids_of_definition(const QString& def_id, core::Cursor& cursor);
};

}  // namespace services
