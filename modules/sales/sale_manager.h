#pragma once

// The sales table: one row per counter sale. The record's `products_sold` and `payment_method`
// are the columns products_json and payment_method_summary; `person_id` has no column.

#include "core/records/base_manager.h"
#include "core/records/records_money.h"

#include <QDateTime>

namespace sales {

class SaleManager : public core::db::BaseManager<core::db::Sale> {
 public:
  explicit SaleManager(core::db::DataManager& data_manager);

  std::optional<core::db::ColumnMap> _custom_map_to_sql(const core::db::Sale& item,
                                                        core::db::ColumnMap& sql_data) override;
  // Never fails on content: bad JSON, a non-numeric total and missing values read as safe defaults.
  std::optional<core::db::Sale> _custom_map_from_sql(const core::Row& row) override;
  // The rows get_all would give dated from `start` to `end`, both inclusive; a day's sales in the
  // order they were written.
  RecordList get_all_in_period(const QDateTime& start, const QDateTime& end);
};

}  // namespace sales
