// The bundles of the backups folder as the settings tab lists them, newest first.

#include "core/backup/backup_service.h"

#include "core/backup/bundle_stream.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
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

// The compressed bytes the head of a bundle takes: the manifest's header and the first profile's
// names sit in its first few hundred bytes of text.
constexpr qint64 kHeadBytes = 64 * 1024;
constexpr std::size_t kHeadTextBudget = 1024 * 1024;

// Profile names and count from the head of the bundle; a bundle of several profiles shows the
// names that stand in its head.
void read_head_into(BackupListEntry& entry) {
  QFile file(entry.file_path);
  if (!QFileInfo(entry.file_path).isFile() || !file.open(QIODevice::ReadOnly)) return;
  const QByteArray head = file.read(kHeadBytes);
  const BundleFacts facts = scan_bundle_head(head, kHeadTextBudget);
  if (!facts.manifest_is_object) return;

  QStringList names;
  for (const SnapshotFacts& item : facts.profiles) {
    const QString name = item.entry_name.isEmpty() ? item.entry_id : item.entry_name;
    if (!name.isEmpty()) names << name;
  }
  const qint64 count = facts.profile_count > 0 ? facts.profile_count : static_cast<qint64>(facts.item_count);
  entry.profile_count = std::max<qint64>(count, 1);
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

  // A damaged, foreign or vanished file is listed with what its name tells.
  read_head_into(entry);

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
