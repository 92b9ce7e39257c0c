#include "core/database/server_memory.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <unistd.h>

namespace core {
namespace {

constexpr qint64 kPoolStep = 8 * kMiB;
constexpr qint64 kWorkingRoom = 256 * kMiB;
// The server refuses a pool under 6 MiB with 16 KiB pages; a few pages more keep it usable.
constexpr qint64 kSmallestPool = 16 * kMiB;

qint64 round_up(qint64 value, qint64 step) { return (value + step - 1) / step * step; }
qint64 round_down(qint64 value, qint64 step) { return value / step * step; }

}  // namespace

ServerMemoryPlan plan_server_memory(qint64 data_bytes, qint64 physical_bytes, qint64 free_disk_bytes) {
  ServerMemoryPlan plan;
  if (physical_bytes <= 0) {
    plan.buffer_pool_bytes = kDefaultBufferPool;
  } else {
    const qint64 wanted = round_up(std::max<qint64>(data_bytes, 0) / 4 * 5 + kWorkingRoom, kPoolStep);
    const qint64 cap = std::max(round_down(physical_bytes / 5 * 2, kPoolStep), kSmallestPool);
    plan.buffer_pool_bytes = std::min(std::max(wanted, kDefaultBufferPool), cap);
  }
  qint64 log = std::min(round_down(plan.buffer_pool_bytes / 2, kMiB), kLargestLogFile);
  if (free_disk_bytes >= 0) log = std::min(log, round_down(free_disk_bytes / 8, kMiB));
  plan.log_file_bytes = std::max(log, kDefaultLogFile);
  return plan;
}

QStringList server_memory_arguments(const ServerMemoryPlan& plan) {
  return {QStringLiteral("--innodb-buffer-pool-size=%1M").arg(plan.buffer_pool_bytes / kMiB),
          QStringLiteral("--innodb-log-file-size=%1M").arg(plan.log_file_bytes / kMiB)};
}

qint64 table_data_bytes(const QString& data_dir) {
  // InnoDB's file-per-table tablespaces, and the Aria and MyISAM files of the system tables.
  static const QStringList kTableFiles = {QStringLiteral("*.ibd"), QStringLiteral("*.MAD"), QStringLiteral("*.MAI"),
                                          QStringLiteral("*.MYD"), QStringLiteral("*.MYI")};
  qint64 total = 0;
  QDirIterator it(data_dir, kTableFiles, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    if (it.fileName().startsWith(QLatin1String("#sql"))) continue;
    total += it.fileInfo().size();
  }
  return total;
}

namespace {

// The number a limit file holds; 0 for "max", an unreadable file or anything else.
qint64 limit_in(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  bool ok = false;
  const qint64 value = file.read(32).trimmed().toLongLong(&ok);
  return ok && value > 0 ? value : 0;
}

// The lowest limit named `file` in `group` and the folders above it up to `root`.
qint64 lowest_limit(const QString& root, const QString& group, const QString& file) {
  qint64 lowest = 0;
  QString folder = QDir::cleanPath(root + QLatin1Char('/') + group);
  const QString top = QDir::cleanPath(root);
  // A group named with ".." never leads above the mount.
  if (!folder.startsWith(top)) return 0;
  for (;;) {
    const qint64 limit = limit_in(folder + QLatin1Char('/') + file);
    if (limit > 0 && (lowest == 0 || limit < lowest)) lowest = limit;
    if (folder.size() <= top.size()) break;
    folder = QFileInfo(folder).path();
  }
  return lowest;
}

}  // namespace

qint64 cgroup_memory_limit(const QByteArray& self_cgroup, const QString& root) {
  qint64 lowest = 0;
  const auto take = [&](qint64 limit) {
    if (limit > 0 && (lowest == 0 || limit < lowest)) lowest = limit;
  };
  for (const QByteArray& line : self_cgroup.split('\n')) {
    // "<id>:<controllers>:<path>"; version 2 has id 0 and no controllers.
    const qsizetype first = line.indexOf(':');
    const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
    if (second < 0) continue;
    const QString path = QString::fromUtf8(line.mid(second + 1)).trimmed();
    if (!path.startsWith(QLatin1Char('/'))) continue;
    const QByteArray controllers = line.mid(first + 1, second - first - 1);
    if (line.left(first) == "0" && controllers.isEmpty())
      take(lowest_limit(root, path, QStringLiteral("memory.max")));
    else if (controllers.split(',').contains("memory"))
      take(lowest_limit(root + QStringLiteral("/memory"), path, QStringLiteral("memory.limit_in_bytes")));
  }
  return lowest;
}

qint64 physical_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  qint64 bytes = pages > 0 && page_size > 0 ? static_cast<qint64>(pages) * page_size : 0;
  QFile self(QStringLiteral("/proc/self/cgroup"));
  if (self.open(QIODevice::ReadOnly)) {
    // The program's own group and those above it; a limit set on any of them holds it.
    const qint64 cgroup = cgroup_memory_limit(self.read(64 * 1024), QStringLiteral("/sys/fs/cgroup"));
    if (cgroup > 0 && (bytes == 0 || cgroup < bytes)) bytes = cgroup;
  }
  return bytes;
}

qint64 free_disk_bytes(const QString& path) {
  QString existing = path;
  while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
    const QString parent = QFileInfo(existing).absolutePath();
    if (parent == existing) break;
    existing = parent;
  }
  const QStorageInfo storage(existing);
  return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

}  // namespace core
