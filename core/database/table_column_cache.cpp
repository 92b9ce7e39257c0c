#include "core/database/table_column_cache.h"

namespace core {

std::set<QString> TableColumnCache::get(const QString& table_name, const FetchAll& fetch_all,
                                        const OnFailure& on_failure) {
  if (table_name.isEmpty()) return {};
  {
    const std::lock_guard lock(mutex_);
    const auto it = columns_.find(table_name);
    if (it != columns_.end()) return it->second;
  }
  std::set<QString> columns;
  try {
    const Rows rows = fetch_all(QStringLiteral("SELECT COLUMN_NAME\n"
                                               "FROM INFORMATION_SCHEMA.COLUMNS\n"
                                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %s"),
                                {table_name});
    for (const Row& row : rows) {
      const QString name = row.value(QStringLiteral("COLUMN_NAME")).toString();
      if (!name.isEmpty()) columns.insert(name);
    }
  } catch (const std::exception& error) {
    on_failure(table_name, error);
    // Not cached: a passing failure must not make a table look column-less until invalidated
    // (soft deletes would lose their flag check, deleted rows would come back).
    return {};
  }
  const std::lock_guard lock(mutex_);
  columns_[table_name] = columns;
  return columns;
}

void TableColumnCache::invalidate(const QString& table_name) {
  const std::lock_guard lock(mutex_);
  if (table_name.isEmpty())
    columns_.clear();
  else
    columns_.erase(table_name);
}

}  // namespace core
