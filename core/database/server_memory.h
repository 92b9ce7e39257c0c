#pragma once

// How much memory and redo log the program's own server gets (Linux), chosen at each start from
// what the shop holds and what the machine has.

#include <QString>
#include <QStringList>

namespace core {

struct ServerMemoryPlan {
  qint64 buffer_pool_bytes = 0;
  qint64 log_file_bytes = 0;
  bool operator==(const ServerMemoryPlan&) const = default;
};

inline constexpr qint64 kMiB = 1024 * 1024;
// The server's own defaults: what a machine we know nothing about keeps.
inline constexpr qint64 kDefaultBufferPool = 128 * kMiB;
inline constexpr qint64 kDefaultLogFile = 96 * kMiB;
inline constexpr qint64 kLargestLogFile = 1024 * kMiB;

// The pool holds the data and its indexes with a quarter more to grow into, plus 256 MiB of
// working room; never under the server's 128 MiB default, never over 40 % of the machine's
// memory (that cap wins on a small machine). Multiples of 8 MiB. The redo log is half the pool,
// 96 MiB to 1 GiB, and at most an eighth of the free disk. `physical_bytes` <= 0: unknown, the
// server's defaults; `free_disk_bytes` < 0: unknown.
ServerMemoryPlan plan_server_memory(qint64 data_bytes, qint64 physical_bytes, qint64 free_disk_bytes);

// The server's arguments for `plan`.
QStringList server_memory_arguments(const ServerMemoryPlan& plan);

// Bytes of the tables and their indexes under `data_dir`: each table's own files only. The system
// tablespace (where the server keeps undo while a transaction runs, and never gives the room back),
// undo tablespaces, the redo log, temporary space and a table's copy while it is rebuilt
// ("#sql-...") are left out: none of them is the shop's data.
qint64 table_data_bytes(const QString& data_dir);

// Memory this process may use: the machine's, or its control group's limit when lower; 0 unknown.
qint64 physical_memory_bytes();

// The lowest memory limit of the control group that `self_cgroup` (the text of /proc/self/cgroup)
// names and of every group above it, under `root` (where the cgroup file system is mounted): a
// version 2 group's memory.max, or a version 1 memory group's memory.limit_in_bytes. 0 for none.
qint64 cgroup_memory_limit(const QByteArray& self_cgroup, const QString& root);

// Free bytes on the disk that holds `path`; -1 unknown.
qint64 free_disk_bytes(const QString& path);

}  // namespace core
