// The automatic daily backup of the open profile: at most one bundle a UTC day.

#include "core/backup/backup_service.h"

#include "core/clock.h"

#include <QDir>

namespace core::backup_service {

bool maybe_run_auto_backup(BaseDBAdapter& db, const QString& profile_id) {
  const QString id = profile_id.trimmed();
  if (id.isEmpty()) return false;
  const QString prefix = core::now().toUTC().toString(QStringLiteral("yyyyMMdd_"));
  const QString pattern = prefix + QStringLiteral("*_") + _sanitize_slug(id) + QStringLiteral("_auto") +
                          QLatin1String(BACKUP_EXTENSION);
  // Whatever holds today's name counts, a damaged file or a folder too: one try a day.
  const QDir folder(backup_storage_dir());
  const QStringList found = folder.entryList(
      {pattern}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot | QDir::CaseSensitive);
  if (!found.isEmpty()) return false;
  return create_backup_bundle(db, {id}, QStringLiteral("auto")).ok;
}

}  // namespace core::backup_service
