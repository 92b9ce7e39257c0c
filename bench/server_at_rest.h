#pragma once

// A bulk-seeded shop's server brought to rest before anything is measured: the old row versions
// the load left are purged, the pages it left dirty are written out and the memory follower has
// stopped growing the pool. Without it a measured run shares the disk and the cores with purge
// and page flushing, and two runs of the same case differ by several times.

#include "raw_session.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <vector>

namespace benchshop {

inline qint64 status_value(RawSession& raw, const char* name) {
  const std::vector<QByteArray> value = raw.column(
      QByteArray("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = '") + name + "'");
  return value.empty() ? 0 : value.front().toLongLong();
}

// The undo records purge still has to go through; -1 when the server does not say.
inline qint64 history_list_length(RawSession& raw) {
  const std::vector<QByteArray> metric =
      raw.column("SELECT COUNT FROM information_schema.INNODB_METRICS WHERE NAME = 'trx_rseg_history_len'");
  if (!metric.empty()) return metric.front().toLongLong();
  const std::vector<QByteArray> status = raw.column(
      "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'INNODB_HISTORY_LIST_LENGTH'");
  return status.empty() ? -1 : status.front().toLongLong();
}

// Waits (at most ten minutes) until purge is done, fewer than 100 pages are dirty and the pool
// has kept its size for five seconds since: the memory follower looks once a second and may still
// grow the pool for the files the flush extended. The flush is hurried for the wait and the
// server's own settings put back after it.
inline void wait_until_at_rest(RawSession& raw) {
  const QByteArray dirty_pct = raw.column("SELECT @@GLOBAL.innodb_max_dirty_pages_pct").front();
  const QByteArray io = raw.column("SELECT @@GLOBAL.innodb_io_capacity").front();
  const QByteArray io_max = raw.column("SELECT @@GLOBAL.innodb_io_capacity_max").front();
  raw.run("SET GLOBAL innodb_io_capacity_max = 100000");
  raw.run("SET GLOBAL innodb_io_capacity = 100000");
  raw.run("SET GLOBAL innodb_max_dirty_pages_pct = 0");
  QElapsedTimer waited;
  waited.start();
  QByteArray pool = raw.column("SELECT @@GLOBAL.innodb_buffer_pool_size").front();
  qint64 at_rest_since = -1;
  qint64 history = 0, dirty = 0;
  while (waited.elapsed() < 600000) {
    QThread::msleep(500);
    const QByteArray now = raw.column("SELECT @@GLOBAL.innodb_buffer_pool_size").front();
    history = history_list_length(raw);
    dirty = status_value(raw, "INNODB_BUFFER_POOL_PAGES_DIRTY");
    const bool resting = now == pool && history <= 0 && dirty < 100;
    pool = now;
    if (!resting) {
      at_rest_since = -1;
      continue;
    }
    if (at_rest_since < 0) at_rest_since = waited.elapsed();
    if (waited.elapsed() - at_rest_since > 5000) break;
  }
  raw.run("SET GLOBAL innodb_max_dirty_pages_pct = " + dirty_pct);
  raw.run("SET GLOBAL innodb_io_capacity = " + io);
  raw.run("SET GLOBAL innodb_io_capacity_max = " + io_max);
  std::fprintf(stderr, "server at rest after %.1f s (history list %lld, %lld dirty pages, pool %s)\n",
               waited.elapsed() / 1000.0, static_cast<long long>(history), static_cast<long long>(dirty),
               pool.constData());
}

}  // namespace benchshop
