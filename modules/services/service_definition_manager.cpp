/*
 * Maps service types to and from their rows, where the two lists of a type live in JSON columns.
 * Constructing the manager first looks after the stages column, since the later mapping writes to
 * it. Writing renames the list fields to their columns; reading parses them back and fills in
 * default stages.
 */
#include "modules/services/service_definition_manager.h"

#include "core/logging.h"
#include "modules/services/service_store_reads.h"

namespace services {

using core::db::ColumnMap;
using core::db::ServiceDefinition;

ServiceDefinitionManager::ServiceDefinitionManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("service_definitions")) {
  _migrate_stages_json();
}

void ServiceDefinitionManager::_migrate_stages_json() {
  const QString table = QStringLiteral("service_definitions");
  try {
    // Makes the migration repeatable: once the column exists, later constructions stop here.
    if (db.has_column(table, QStringLiteral("stages_json"))) return;
    qCInfo(lc_config).noquote() << "Service Definitions tablosuna 'stages_json' kolonu ekleniyor (Migration).";
    db.get_connection([](core::Connection& connection) {
      std::unique_ptr<core::Cursor> cursor = connection.cursor();
      cursor->execute(QStringLiteral("ALTER TABLE service_definitions ADD COLUMN stages_json LONGTEXT NULL"));
      cursor->close();
      connection.commit();
    });
    // A column list cached before the ALTER lacks stages_json, so it is dropped and the next
    // lookup reads the table again.
    db.invalidate_table_columns_cache(table);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Migration error for stages_json: ") + QString::fromUtf8(e.what());
  }
}

std::optional<ColumnMap> ServiceDefinitionManager::_custom_map_to_sql(const ServiceDefinition& item,
                                                                      ColumnMap& sql_data) {
  (void)item;
  const std::pair<const char*, const char*> renames[] = {{"custom_columns", "custom_columns_json"},
                                                         {"stages", "stages_json"}};
  for (const auto& [field, column] : renames) {
    const QString name = QString::fromLatin1(field);
    // A field missing from the map adds no column, so a map with only stages does not write an
    // empty custom_columns_json.
    if (!sql_data.contains(name)) continue;
    const QStringList values = sql_data.value(name).toStringList();
    sql_data.remove(name);
    sql_data.insert(QString::fromLatin1(column), values);
  }
  return sql_data;
}

std::optional<ServiceDefinition> ServiceDefinitionManager::_custom_map_from_sql(const core::Row& row) {
  const QStringList columns = text_list(json_column(row, "custom_columns_json"));
  // A stored [] or null, or text that is no JSON list, counts as no choice made.
  QStringList stages = text_list(json_column(row, "stages_json"));
  // The defaults go into the record in memory only; the row itself is not changed here.
  if (stages.isEmpty()) stages = core::db::default_service_stages();
  ServiceDefinition record{
      .name = text_or(row, "name"),
      .custom_columns = columns,
      .stages = stages,
      .id = text_or(row, "id"),
      .profile_id = text_or(row, "profile_id"),
  };
  // Made only when needed: a fresh id costs a random draw per row.
  if (record.id.isEmpty()) record.id = core::db::new_record_id();
  return record;
}

}  // namespace services
