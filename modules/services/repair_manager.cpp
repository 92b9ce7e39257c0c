#include "modules/services/repair_manager.h"

namespace repair {

RepairManager::RepairManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("repairs")) {}

std::optional<core::db::ColumnMap> RepairManager::_custom_map_to_sql(const core::db::RepairRecord& item,
                                                                     core::db::ColumnMap& sql_data) {
  (void)item;
  sql_data.remove(QStringLiteral("person_id"));
  return sql_data;
}

}  // namespace repair
