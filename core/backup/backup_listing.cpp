// The bundles of the backups folder as the settings tab lists them, newest first.

#include "core/backup/backup_service.h"

#include "core/account/tenant_manager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace core::backup_service {
namespace {

// bytes / 1024 to two places, halves to the even neighbour, computed exactly: 128 gives 0.12.
double kilobytes(qint64 bytes) {
  const qint64 scaled = bytes * 25;  // bytes * 100 / 1024 = bytes * 25 / 256
  qint64 hundredths = scaled / 256;
  const qint64 rest = scaled % 256;
  if (rest > 128 || (rest == 128 && hundredths % 2 != 0)) ++hundredths;
  return static_cast<double>(hundredths) / 100.0;
}

// Profile names and count from the verified manifest; a value of the wrong kind stops there, with
// what was already taken kept.
void read_manifest_into(BackupListEntry& entry) {
  const Json manifest = _read_backup_bundle(entry.file_path).manifest;
  const auto profiles_it = manifest.find("profiles");
  const Json profiles = profiles_it == manifest.end() ? Json::array() : *profiles_it;

  const auto count_it = manifest.find("profile_count");
  qint64 count = count_it == manifest.end() || _json_is_empty(*count_it) ? 0 : _json_int(*count_it);
  if (count == 0) {
    if (!profiles.is_array()) return;
    count = static_cast<qint64>(profiles.size());
  }
  entry.profile_count = std::max<qint64>(count, 1);

  if (!profiles.is_array()) return;
  QStringList names;
  for (const Json& item : profiles) {
    if (!item.is_object()) continue;
    const auto pick = [&](const char* key) {
      const auto it = item.find(key);
      return it == item.end() || _json_is_empty(*it) ? QString() : _json_text(*it).trimmed();
    };
    QString name = pick("profile_name");
    if (name.isEmpty()) name = pick("profile_id");
    if (!name.isEmpty()) names << name;
  }
  if (!names.isEmpty()) entry.profile_names = names.join(QStringLiteral(", "));
}

BackupListEntry describe(const QString& path) {
  BackupListEntry entry;
  const QFileInfo info(path);
  entry.file_path = path;
  entry.file_name = info.fileName();

  const QString stem = entry.file_name.chopped(static_cast<qsizetype>(qstrlen(BACKUP_EXTENSION)));
  const QStringList parts = stem.split(QLatin1Char('_'));
  const QString last = parts.last();
  entry.backup_type = last == QLatin1String("auto") ? last : QStringLiteral("manual");
  QString slug;
  if (parts.size() >= 4)
    slug = parts.mid(2, parts.size() - 3).join(QLatin1Char('_'));
  else if (parts.size() == 3)
    slug = parts.at(2);
  entry.profile_names = slug.isEmpty() ? QStringLiteral("-") : slug;
  entry.profile_count = 1;

  try {
    read_manifest_into(entry);
  } catch (const std::exception&) {
    // A damaged, foreign or vanished file is listed with what its name tells.
  }

  const QFileInfo fresh(path);
  entry.file_size_bytes = fresh.exists() ? fresh.size() : 0;
  entry.file_size_kb = kilobytes(entry.file_size_bytes);
  const QDateTime modified = fresh.exists() ? fresh.lastModified() : QDateTime();
  entry.created_at = modified.isValid() ? modified.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                        : QStringLiteral("-");
  return entry;
}

}  // namespace

QList<BackupListEntry> list_all_backups(int limit) {
  if (limit == 0) limit = 30;
  limit = std::max(limit, 1);
  const QDir folder(backup_storage_dir());
  const QStringList names = folder.entryList({QStringLiteral("*") + QLatin1String(BACKUP_EXTENSION)},
                                             QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
  struct Candidate {
    QString path;
    QDateTime modified;  // invalid when the file went away after the scan
  };
  QList<Candidate> candidates;
  candidates.reserve(names.size());
  for (const QString& name : names) {
    const QString path = folder.filePath(name);
    const QFileInfo info(path);
    candidates.append({path, info.exists() ? info.lastModified() : QDateTime()});
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.modified.isValid() != b.modified.isValid()) return a.modified.isValid();
    return a.modified > b.modified;
  });
  if (candidates.size() > limit) candidates.resize(limit);

  QList<BackupListEntry> rows;
  rows.reserve(candidates.size());
  for (const Candidate& candidate : candidates) rows.append(describe(candidate.path));
  return rows;
}

}  // namespace core::backup_service
