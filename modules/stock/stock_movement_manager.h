#pragma once

#include "core/records/base_manager.h"
#include "core/records/records_stock.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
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

  // What a stock page's movement log shows: the rows of one stock type as stored (case and
  // trailing blanks count), with `depot` only those leaving or entering it, with `day` only those
  // dated on that calendar day.
  struct LogFilter {
    QString item_type;
    std::optional<QString> depot;
    std::optional<QDate> day;
  };
  // The last row of a page: where the next one starts.
  struct LogKey {
    QVariant date;
    QString id;
  };
  struct LogPage {
    RecordList rows;
    std::optional<LogKey> next;  // set when more rows follow
  };
  // Up to `limit` rows of the log after `after` (the first page without one): newest first,
  // undated rows last, rows of one date by id, descending. Read through the type's date index, so
  // a page costs the same at any depth of ten years of log.
  LogPage get_log_page(const LogFilter& filter, const std::optional<LogKey>& after, int limit);
  // The rows get_all would give dated from `start` to `end`, both inclusive, by date and then
  // entry order.
  RecordList get_all_in_period(const QDateTime& start, const QDateTime& end);
};

}  // namespace stock
