// The open profile's neighbours: names offered as transfer targets and the switch list's entries.

#include <exception>

#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/records/settings_manager.h"
#include "ui/window/main_window.h"

namespace {

// Filled into the query's WHERE clause. A NULL `is_deleted` counts as not deleted.
const QString kActiveProfilesCondition = QStringLiteral("is_active = 1 AND COALESCE(is_deleted, 0) = 0");

}  // namespace

QStringList ZivazezEdovaRaz::_get_other_profile_names() {
  const QString current = profile_name.trimmed();
  core::Rows rows;
  try {
    // Tested before its `db` is used in the query below.
    if (!settings_manager) throw core::RidodaError(QStringLiteral("settings manager missing"));
    rows = settings_manager->db.fetch_all(
        QStringLiteral("SELECT name FROM profiles WHERE %1 ORDER BY name ASC").arg(kActiveProfilesCondition), {});
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Profil listesi DB'den alınamadı: ") + QString::fromUtf8(e.what());
    // Callers get the same empty list for a failed read as for a lone profile; only the log tells
    // them apart.
    return {};
  }
  QStringList names;
  for (const core::Row& row : rows) {
    const QString name = row.value(QStringLiteral("name")).toString().trimmed();
    // Both names are trimmed, so stray spaces cannot let the open profile through as its own
    // target.
    if (name.isEmpty() || name == current) continue;
    names.append(name);
  }
  return names;
}
