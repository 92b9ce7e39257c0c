#pragma once

#include "core/records/base_manager.h"
#include "core/records/records_stock.h"

#include <QStringList>

namespace stock {

// Product categories; building one makes sure the gold and silver categories exist.
class CategoryManager : public core::db::BaseManager<core::db::Category> {
 public:
  explicit CategoryManager(core::db::DataManager& data_manager);

  QStringList get_category_names();
};

}  // namespace stock
