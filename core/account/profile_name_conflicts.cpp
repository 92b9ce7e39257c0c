// Unique profile names across the local and the cloud catalogue: every member of a group of equal
// names (compared folded) gets "<base> <n>", written on each side that holds the profile.

#include "core/account/profile_sync_service.h"

#include "core/account/tenant_manager.h"
#include "core/logging.h"
#include "core/text_case.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace core {
namespace {

using Json = SnapshotJson;

// Both sides of one profile id; a side is absent when its catalogue lacks the id.
struct Sides {
  std::optional<Json> local;
  std::optional<Json> cloud;
};

QString name_of(const Json& row) {
  if (!row.is_object()) return {};
  const auto it = row.find("name");
  return it == row.end() ? QString() : _json_text(*it);
}

}  // namespace

QString _normalize_profile_name(const QString& name) { return unicode_casefold(name.simplified()); }

QString _normalize_profile_name(const SnapshotJson& name) { return _normalize_profile_name(_json_text(name)); }

bool ProfileSyncService::_resolve_cross_catalog_name_conflicts(const ProfileMap& local_profiles,
                                                               const ProfileMap& remote_profiles) {
  // Ids as UTF-8: byte order is code point order, the order names and ids are taken in.
  std::vector<std::string> order;
  std::map<std::string, Sides> combined;
  const auto enter = [&](const ProfileMap& catalogue, bool local) {
    if (!catalogue.is_object()) return;
    for (auto it = catalogue.begin(); it != catalogue.end(); ++it) {
      auto [slot, inserted] = combined.try_emplace(it.key());
      if (inserted) order.push_back(it.key());
      (local ? slot->second.local : slot->second.cloud) = it.value();
    }
  };
  enter(local_profiles, true);
  enter(remote_profiles, false);

  std::map<std::string, std::vector<std::string>> groups;
  std::map<std::string, Json> all_rows;
  for (const std::string& id : order) {
    const Sides& sides = combined.at(id);
    // The local name counts wherever the profile exists here, even when it is empty.
    const Json& row = sides.local ? *sides.local : *sides.cloud;
    all_rows.emplace(id, row);
    const QString normalized = _normalize_profile_name(name_of(row));
    if (!normalized.isEmpty()) groups[normalized.toStdString()].push_back(id);
  }

  bool had_errors = false;
  for (const auto& group : groups) {
    std::vector<std::string> uniq_ids = group.second;
    std::sort(uniq_ids.begin(), uniq_ids.end());
    uniq_ids.erase(std::unique(uniq_ids.begin(), uniq_ids.end()), uniq_ids.end());
    if (uniq_ids.size() < 2) continue;

    QString base_name = name_of(all_rows.at(uniq_ids.front())).trimmed();
    if (base_name.isEmpty()) base_name = QStringLiteral("Profile");

    // Names as they stood when the call began: renames of earlier groups do not count here.
    QSet<QString> occupied;
    for (const auto& [id, row] : all_rows)
      if (!std::binary_search(uniq_ids.begin(), uniq_ids.end(), id)) occupied.insert(_normalize_profile_name(name_of(row)));

    int next_index = 1;
    std::vector<std::pair<std::string, QString>> assignments;
    for (const std::string& id : uniq_ids) {
      for (;;) {
        const QString candidate = base_name + QLatin1Char(' ') + QString::number(next_index++);
        const QString folded = _normalize_profile_name(candidate);
        if (occupied.contains(folded)) continue;
        occupied.insert(folded);
        assignments.emplace_back(id, candidate);
        break;
      }
    }

    for (const auto& [id, new_name] : assignments) {
      const Sides& sides = combined.at(id);
      try {
        if (sides.local && !sides.local->empty() && name_of(*sides.local).trimmed() != new_name) {
          Json row = *sides.local;
          row["name"] = new_name.toStdString();
          row["updated_at"] = _utc_sql_now().toStdString();
          _upsert_local_profile(row);
        }
        if (sides.cloud && !sides.cloud->empty() && name_of(*sides.cloud).trimmed() != new_name) {
          Json row = *sides.cloud;
          row["name"] = new_name.toStdString();
          row["updated_at"] = _utc_sql_now().toStdString();
          _push_remote_profile_metadata(row);
        }
      } catch (const std::exception& error) {
        qCCritical(lc_config).noquote() << QStringLiteral("Profile name conflict reconcile failed for profile_id=%1: %2")
                                               .arg(QString::fromStdString(id), QString::fromUtf8(error.what()));
        had_errors = true;
      }
    }
  }
  return had_errors;
}

}  // namespace core
