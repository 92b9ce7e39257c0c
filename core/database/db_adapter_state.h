/*
 * Holds the state the adapter sources share; separate mutexes guard the configuration, the pool
 * and the connect sequence.
 */
#pragma once

// Internal to the adapter sources.

#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "core/database/table_column_cache.h"

#include <atomic>
#include <map>

namespace core {

struct BaseDBAdapter::State {
  QVariantMap db_config;  // guarded by config_mutex
  mutable std::mutex config_mutex;
  QVariantMap runtime_options;
  std::optional<QString> driver_name;
  std::shared_ptr<detail::Pool> pool;  // guarded by pool_mutex
  std::mutex pool_mutex;
  std::atomic<bool> connected{false};
  // Recursive, since connect may call close, which locks it again.
  std::recursive_mutex connect_mutex;
  TableColumnCache table_columns;
  CommitProbe commit_probe;

  // The returned copy keeps the pool alive if close resets it meanwhile.
  std::shared_ptr<detail::Pool> current_pool() {
    const std::lock_guard lock(pool_mutex);
    return pool;
  }
};

}  // namespace core
