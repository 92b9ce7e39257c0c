#pragma once

// The shop's repair records (table repair_records): who brought which piece, what is wrong, the
// estimated fee and the state of the repair. Soft-deleted like every record the screens delete.

#include "core/records/base_manager.h"
#include "core/records/records_people.h"

#include <optional>

namespace repair {

class RepairManager : public core::db::BaseManager<core::db::RepairRecord> {
 public:
  explicit RepairManager(core::db::DataManager& data_manager);

  // The table has no person_id column: the link stays in memory.
  std::optional<core::db::ColumnMap> _custom_map_to_sql(const core::db::RepairRecord& item,
                                                        core::db::ColumnMap& sql_data) override;
  // The generic mapping's result, field by field without its per-row map: the list reads every
  // record of the profile at each refresh.
  std::optional<core::db::RepairRecord> _custom_map_from_sql(const core::Row& row) override;
};

}  // namespace repair
