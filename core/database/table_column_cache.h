#pragma once

#include "core/database/db_adapters.h"

#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace core {

// Column names per table from INFORMATION_SCHEMA, kept until invalidated. The lock is held only
// around the map, never while the server is asked; a failed lookup is never cached.
class TableColumnCache {
 public:
  using FetchAll = std::function<Rows(const QString& query, const Params& params)>;
  using OnFailure = std::function<void(const QString& table_name, const std::exception& error)>;

  std::set<QString> get(const QString& table_name, const FetchAll& fetch_all, const OnFailure& on_failure);
  // An empty name empties the whole cache.
  void invalidate(const QString& table_name);

 private:
  std::mutex mutex_;
  std::map<QString, std::set<QString>> columns_;
};

}  // namespace core
