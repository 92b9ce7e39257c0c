#pragma once

#include "core/records/base_manager.h"
#include "core/records/records_stock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace stock {

// The stock movement log: append only.
class StockMovementManager : public core::db::BaseManager<core::db::StockMovement> {
 public:
  explicit StockMovementManager(core::db::DataManager& data_manager);

  // One log row; on a caller's cursor it commits or rolls back with the caller's stock change.
  // A row that cannot be written raises, so the posting around it fails too.
  void add_log(const QString& item_type, const QString& product_name, const QString& op_type, double qty,
               const QString& source, const QString& dest, const QString& desc,
               const QString& user = QStringLiteral("Admin"), core::Cursor* cursor = nullptr);

  // The log rows of one stock type, and with `depot` only those leaving or entering it, in
  // `get_all`'s order. The server compares without case and trailing blanks, so this is a
  // superset of the exact matches, which the caller still picks out.
  RecordList get_for_type(const QString& item_type, const std::optional<QString>& depot);
  // The rows get_all would give dated from `start` to `end`, both inclusive.
  RecordList get_all_in_period(const QDateTime& start, const QDateTime& end);
};

}  // namespace stock
