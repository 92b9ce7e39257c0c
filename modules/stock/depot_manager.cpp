#include "modules/stock/depot_manager.h"

#include "core/records/cursor_reads.h"
#include "modules/stock/builtin_defaults.h"

#include <algorithm>

namespace stock {

QStringList sorted_by_code_point(QStringList names) {
  // QString's operator< compares UTF-16 units, which orders every name of the shop's alphabets
  // by code point: plain capitals, then small letters, then the Turkish marked letters.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });
  return names;
}

DepotManager::DepotManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("depots")) {
  ensure_builtin_row(*this, QStringLiteral("default_depot_name"), QStringLiteral("Merkez"),
                     core::get_default_depot_name());
}

QStringList DepotManager::get_depot_names() {
  QStringList names;
  for (const core::db::Depot& depot : get_all()) names << depot.name;
  return sorted_by_code_point(names);
}

std::optional<QString> DepotManager::get_id_by_name(const QString& name, core::Cursor* cursor) {
  const std::optional<core::Row> row = core::db::fetch_one_on(
      db, cursor, QStringLiteral("SELECT id FROM depots WHERE name=%s AND profile_id=%s AND is_deleted=0 LIMIT 1"),
      {name, profile_id});
  if (!row) return std::nullopt;
  return row->value(QStringLiteral("id")).toString();
}

}  // namespace stock
