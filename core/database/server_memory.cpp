#include "core/database/server_memory.h"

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

qint64 data_folder_bytes(const QString& data_dir) {
  qint64 total = 0;
  QDirIterator it(data_dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QString name = it.fileName();
    if (name.startsWith(QLatin1String("ib_logfile")) || name.startsWith(QLatin1String("ibtmp"))) continue;
    total += it.fileInfo().size();
  }
  return total;
}

qint64 physical_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  qint64 bytes = pages > 0 && page_size > 0 ? static_cast<qint64>(pages) * page_size : 0;
  QFile limit(QStringLiteral("/sys/fs/cgroup/memory.max"));
  if (limit.open(QIODevice::ReadOnly)) {
    bool ok = false;
    const qint64 cgroup = limit.read(32).trimmed().toLongLong(&ok);  // "max" when unlimited
    if (ok && cgroup > 0 && (bytes == 0 || cgroup < bytes)) bytes = cgroup;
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
