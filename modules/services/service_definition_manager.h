#pragma once

// Service types: their own extra columns and ordered stages, stored as JSON text.

#include "core/records/base_manager.h"
#include "core/records/records_people.h"

#include <optional>

namespace services {

class ServiceDefinitionManager : public core::db::BaseManager<core::db::ServiceDefinition> {
 public:
  // Adds stages_json to service_definitions when the table lacks it; a failure is logged and the
  // manager is still usable for reads.
  explicit ServiceDefinitionManager(core::db::DataManager& data_manager);

  // custom_columns and stages go to their "_json" columns; an empty list is stored as [].
  std::optional<core::db::ColumnMap> _custom_map_to_sql(const core::db::ServiceDefinition& item,
                                                        core::db::ColumnMap& sql_data) override;
  // Never fails: unreadable columns give none, unreadable or empty stages the default stages.
  std::optional<core::db::ServiceDefinition> _custom_map_from_sql(const core::Row& row) override;

 private:
  void _migrate_stages_json();
};

}  // namespace services
