// Stock quantities are counts that two installations change at once: a sale here and a sale there
// from one row both stand, and the row must end at what both leave. A local change of a row's
// quantity is therefore kept as what it changed (its delta); the cloud applies each delta once, on
// the row it holds, in its order, and a pulled version of the row is the cloud's count, which lands
// here with the deltas still queued on top.

#include "core/sync/sync_worker.h"

#include "core/decimal.h"
#include "core/json_writer.h"
#include "core/records/change_capture.h"
#include "core/records/stock_row_change.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

namespace core {
namespace {

using namespace sync_rows;

constexpr const char* kStockTable = "stock_items";
constexpr const char* kQuantityColumns[] = {"quantity", "quantity_gr"};

// A quantity as an image holds it (text of a decimal, a number or null); null counts as 0.
std::optional<Decimal> quantity_of(const Json& value) {
  if (value.is_null()) return Decimal(0);
  if (value.is_string()) return Decimal::parse(QString::fromStdString(value.get<std::string>()));
  if (value.is_number()) return Decimal::parse(core::json::value_text(value));
  return std::nullopt;
}

// What one change did to a row's quantities, after minus before.
struct StockDelta {
  Decimal quantity, grams;
  bool is_zero() const { return quantity.is_zero() && grams.is_zero(); }
  StockDelta& operator+=(const StockDelta& other) {
    quantity += other.quantity;
    grams += other.grams;
    return *this;
  }
};

// The delta of a change event of a stock row: an UPDATE or DELETE carrying both images. nullopt
// for other events, and for images whose quantities do not read as numbers.
std::optional<StockDelta> stock_delta(const QString& action, const Json& payload) {
  const QString normalized = unicode_upper(action).trimmed();
  if (normalized != QLatin1String(db::SYNC_ACTION_UPDATE) && normalized != QLatin1String(db::SYNC_ACTION_DELETE))
    return std::nullopt;
  if (!payload.is_object()) return std::nullopt;
  const auto before = payload.find("before"), after = payload.find("after");
  if (before == payload.end() || after == payload.end() || !is_filled_object(*before) || !is_filled_object(*after))
    return std::nullopt;
  StockDelta delta;
  for (const char* column : kQuantityColumns) {
    if (!before->contains(column) || !after->contains(column)) continue;
    const std::optional<Decimal> was = quantity_of(before->at(column)), is = quantity_of(after->at(column));
    if (!was || !is) return std::nullopt;
    (column == std::string_view("quantity") ? delta.quantity : delta.grams) = *is - *was;
  }
  return delta;
}

// A queued event of this installation.
struct QueuedChange {
  qint64 id = 0;
  QString transaction_uuid, table, action, record_id;
  Json payload;
};

QueuedChange queued_change(const Row& row, const SyncWorker& worker) {
  return QueuedChange{row.value(QStringLiteral("id")).toLongLong(),
                      row.value(QStringLiteral("transaction_uuid")).toString(),
                      row.value(QStringLiteral("table_name")).toString(),
                      row.value(QStringLiteral("action_type")).toString(),
                      row.value(QStringLiteral("record_id")).toString(),
                      worker._parse_payload(row.value(QStringLiteral("payload_json")))};
}

// The queued changes of some stock rows, oldest first, locked: a writer queueing another one waits.
std::vector<QueuedChange> queued_changes_of(Cursor& cursor, const QStringList& row_ids, const SyncWorker& worker) {
  QStringList marks;
  Params values{QString::fromLatin1(kStockTable)};
  for (const QString& id : row_ids) {
    marks << QStringLiteral("%s");
    values << id;
  }
  cursor.execute(QLatin1String(kSelectQueuedEvents) + QStringLiteral("WHERE table_name = %s AND record_id IN (") +
                     marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY id ASC FOR UPDATE"),
                 values);
  std::vector<QueuedChange> out;
  for (const Row& row : cursor.fetchall()) out.push_back(queued_change(row, worker));
  return out;
}

// What the queued changes of a stock row did together. A queued ADD counts what it brought: the
// pulled row is then the same position booked elsewhere, and the cloud adds this ADD to it.
StockDelta pending_delta(const std::vector<QueuedChange>& changes) {
  StockDelta pending;
  for (const QueuedChange& change : changes) {
    if (unicode_upper(change.action).trimmed() == QLatin1String(db::SYNC_ACTION_ADD)) {
      const auto after = change.payload.is_object() ? change.payload.find("after") : change.payload.end();
      if (after == change.payload.end() || !after->is_object()) continue;
      for (const char* column : kQuantityColumns) {
        if (!after->contains(column)) continue;
        const std::optional<Decimal> brought = quantity_of(after->at(column));
        if (brought) (column == std::string_view("quantity") ? pending.quantity : pending.grams) += *brought;
      }
    } else if (const auto delta = stock_delta(change.action, change.payload)) {
      pending += *delta;
    }
  }
  return pending;
}

// The stamp the last queued change of the row that moved its stamp left, which every installation
// takes once the cloud has it (a change within the stamp's second leaves the cloud's stamp as it
// is); null when none of them moved it.
QVariant last_stamp(const std::vector<QueuedChange>& changes, const QString& row_id) {
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    if (it->record_id != row_id || !it->payload.is_object()) continue;
    const auto after = it->payload.find("after");
    if (after == it->payload.end() || !after->is_object()) continue;
    const auto stamp = after->find(kStampColumn);
    if (stamp == after->end() || !stamp->is_string()) continue;
    const auto before = it->payload.find("before");
    const bool moved = before == it->payload.end() || !before->is_object() || !before->contains(kStampColumn) ||
                       before->at(kStampColumn) != *stamp;
    if (moved) return QString::fromStdString(stamp->get<std::string>());
  }
  return QVariant();
}

// Adds `delta` to the row's quantities and gives it `stamp`; a column the delta leaves alone is not
// written, so a null stays null, and without a stamp the row keeps its own.
void shift_quantities(Cursor& cursor, const QString& row_id, const StockDelta& delta, const QVariant& stamp) {
  QStringList sets;
  Params values;
  db::quantity_shifts(delta.quantity, delta.grams, sets, values);
  if (sets.isEmpty() && stamp.isNull()) return;
  if (stamp.isNull()) {
    sets << QLatin1String(kKeepStamp);
  } else {
    sets << QStringLiteral("`%1` = %s").arg(QLatin1String(kStampColumn));
    values << stamp;
  }
  values << row_id;
  cursor.execute(QStringLiteral("UPDATE `stock_items` SET ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE id = %s"),
                 values);
}

}  // namespace

void SyncWorker::_keep_pending_stock_changes(const QStringList& of_rows, const QString& onto, Cursor& cursor) {
  if (onto.isEmpty() || of_rows.isEmpty()) return;
  const std::vector<QueuedChange> changes = queued_changes_of(cursor, of_rows, *this);
  shift_quantities(cursor, onto, pending_delta(changes), last_stamp(changes, onto));
}

}  // namespace core
