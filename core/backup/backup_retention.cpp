// Retention: the backups folder keeps the newest bundles of each base name and kind.

#include "core/backup/backup_service.h"

#include "core/logging.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace core::backup_service {

QStringList _list_backups_for(const QString& base_name, const QString& backup_type) {
  const QDir folder(backup_storage_dir());
  // Names start with their UTC stamp, so name order is time order.
  QStringList names = folder.entryList(
      {QStringLiteral("*_") + base_name + QLatin1Char('_') + backup_type + QLatin1String(BACKUP_EXTENSION)},
      QDir::Files | QDir::CaseSensitive);
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return b < a; });
  QStringList paths;
  paths.reserve(names.size());
  for (const QString& name : names) paths << folder.filePath(name);
  return paths;
}

int trim_backup_retention(const QString& base_name, const QString& backup_type, int keep,
                          const FileRemover& remove_file) {
  if (keep == 0) keep = 30;
  keep = std::max(keep, 1);
  const QStringList group = _list_backups_for(base_name, backup_type);
  int deleted = 0;
  for (qsizetype i = keep; i < group.size(); ++i) {
    const QString& path = group.at(i);
    const bool removed = remove_file ? remove_file(path) : QFile::remove(path);
    if (removed)
      ++deleted;
    else
      qCWarning(lc_config).noquote() << QStringLiteral("Backup retention delete failed: %1").arg(path);
  }
  return deleted;
}

}  // namespace core::backup_service
