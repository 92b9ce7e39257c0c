#include "modules/stock/piece_sale_undo.h"

#include "core/json_writer.h"
#include "core/stored_json.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_posting_steps.h"

#include <QDateTime>

#include <optional>

namespace stock {

using Json = nlohmann::ordered_json;

namespace {

const QString kMinuteFormat = QStringLiteral("dd.MM.yyyy HH:mm");

QString text_of(const Json& movement, const char* key) {
  return BarcodeHistoryManager::_movement_text(movement, key).trimmed();
}

// Whether a piece's history row shows it still gone with the line's sale: sold, and that sale its
// latest movement, so it was neither bought back nor sold again since. The line's sale is the sale
// movement naming the line. A piece whose latest sale names another line is held by that sale.
// Sales that name no line are told by their time: of several at the line's time (a sale, a
// buy-back and a resale in one minute), the latest to its buyer, else (the person renamed since)
// the latest at that time; a line whose date does not read leaves the flag to decide alone.
bool left_with_line(const core::Row& row, const LineSale& sale) {
  if (row_double(row, "is_sold") == 0.0) return false;
  const std::optional<Json> movements = core::stored_json::read(row.value(QStringLiteral("movements_json")).toString());
  if (movements && movements->is_array() && !movements->empty()) {
    std::optional<std::size_t> named, at_moment, to_buyer;
    std::optional<std::size_t> last_sale;
    for (std::size_t i = 0; i < movements->size(); ++i) {
      const Json& movement = (*movements)[i];
      if (!BarcodeHistoryManager::_is_sell_movement(movement)) continue;
      last_sale = i;
      const QString record = BarcodeHistoryManager::_sale_record(movement);
      if (!record.isEmpty()) {
        if (record == sale.line_id) named = i;
        continue;
      }
      if (sale.moment.isEmpty() || text_of(movement, "date") != sale.moment) continue;
      at_moment = i;
      if (text_of(movement, "target") == sale.person) to_buyer = i;
    }
    const std::size_t last = movements->size() - 1;
    if (named) return *named == last;
    if (last_sale && !BarcodeHistoryManager::_sale_record((*movements)[*last_sale]).isEmpty()) return false;
    if (sale.moment.isEmpty()) return true;
    const std::optional<std::size_t> own = to_buyer ? to_buyer : at_moment;
    return own && *own == last;
  }
  if (sale.moment.isEmpty()) return true;
  const std::optional<QDateTime> sold =
      BarcodeHistoryManager::_parse_event_datetime(row.value(QStringLiteral("sell_date")));
  return sold && sold->toString(kMinuteFormat) == sale.moment;
}

// The barcode history row of a piece, locked on the cursor.
struct SoldPiece {
  std::optional<QString> history_id;  // none when the piece has no history
  bool left_with_line = false;
};

SoldPiece lock_sold_piece(const QString& profile_id, const QString& barcode, const LineSale& sale,
                          core::Cursor& cursor) {
  cursor.execute(QStringLiteral("SELECT id, barcode, is_sold, sell_date, movements_json FROM barcode_history "
                                "WHERE profile_id = %s AND barcode = %s FOR UPDATE"),
                 {profile_id, barcode});
  // The server compares codes blind to case; the piece is the one with exactly this code.
  for (const core::Row& row : cursor.fetchall()) {
    if (row.value(QStringLiteral("barcode")).toString() != barcode) continue;
    return SoldPiece{.history_id = row.value(QStringLiteral("id")).toString(),
                     .left_with_line = left_with_line(row, sale)};
  }
  return {};
}

void mark_unsold(core::BaseDBAdapter& db, const QString& profile_id, const QString& id,
                 const core::db::OrderedRow& meta, core::Cursor& cursor) {
  const auto before = core::db::fetch_row_snapshot_by_id(db, QStringLiteral("barcode_history"), id, profile_id, &cursor);
  cursor.execute(QStringLiteral("UPDATE barcode_history SET is_sold = 0 WHERE id = %s AND profile_id = %s"),
                 {id, profile_id});
  const auto after = core::db::fetch_row_snapshot_by_id(db, QStringLiteral("barcode_history"), id, profile_id, &cursor);
  core::db::queue_row_sync_event(db, QStringLiteral("barcode_history"), profile_id,
                                 QString::fromLatin1(core::db::SYNC_ACTION_UPDATE), id, before, after, &cursor,
                                 QString(), meta);
}

// The line's sale is forgotten by the piece's history, as if it never stood: its sale movement,
// the latest, leaves the list, the piece is unsold, and the sell fields go back to the sale before
// it (empty when none). So the day's sold list and the movement list read what the stock holds. A
// list that does not read keeps itself; only the flag changes.
void forget_sale(core::BaseDBAdapter& db, const QString& profile_id, const QString& id,
                 const core::db::OrderedRow& meta, core::Cursor& cursor) {
  cursor.execute(QStringLiteral("SELECT movements_json FROM barcode_history WHERE id = %s AND profile_id = %s"),
                 {id, profile_id});
  const core::Rows found = cursor.fetchall();
  std::optional<Json> movements;
  if (!found.isEmpty())
    movements = core::stored_json::read(found.front().value(QStringLiteral("movements_json")).toString());
  if (!movements || !movements->is_array() || movements->empty() ||
      !BarcodeHistoryManager::_is_sell_movement(movements->back())) {
    mark_unsold(db, profile_id, id, meta, cursor);
    return;
  }
  movements->erase(movements->end() - 1);
  const Json* earlier = nullptr;
  for (const Json& movement : *movements)
    if (BarcodeHistoryManager::_is_sell_movement(movement)) earlier = &movement;
  QVariant sell_date, sell_to, sell_method;
  double sell_price = 0.0;
  if (earlier) {
    if (const auto at = BarcodeHistoryManager::_parse_event_datetime(text_of(*earlier, "date"))) sell_date = *at;
    QString buyer = text_of(*earlier, "target");
    if (buyer.isEmpty()) buyer = text_of(*earlier, "to");
    sell_to = buyer;
    sell_method = text_of(*earlier, "method");
    sell_price = strict_number(text_of(*earlier, "price")).value_or(0.0);
  }
  const QString table = QStringLiteral("barcode_history");
  const auto before = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cursor);
  cursor.execute(QStringLiteral("UPDATE barcode_history SET is_sold = 0, movements_json = %s, sell_date = %s, "
                                "sell_to = %s, sell_price = %s, sell_method = %s WHERE id = %s AND profile_id = %s"),
                 {QString::fromStdString(core::json::dumps_compact(*movements)), sell_date, sell_to, sell_price,
                  sell_method, id, profile_id});
  const auto after = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cursor);
  core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_UPDATE), id, before,
                                 after, &cursor, QString(), meta);
}

}  // namespace

LineSale line_sale(const QString& line_id, const QVariant& line_date, const QString& person) {
  const std::optional<QDateTime> at = BarcodeHistoryManager::_parse_event_datetime(line_date);
  return {line_id, at ? at->toString(kMinuteFormat) : QString(), person.trimmed()};
}

QStringList put_pieces_back(core::BaseDBAdapter& db, const QString& profile_id, const PiecesBack& back,
                            const core::db::OrderedRow& meta, core::Cursor& cursor) {
  QStringList log_rows;
  for (const PieceUndo& piece : back.pieces) {
    const SoldPiece sold = lock_sold_piece(profile_id, piece.barcode, back.sale, cursor);
    if (sold.history_id && !sold.left_with_line) continue;
    add_piece_or_raise(*back.manager, piece.product, piece.grams, piece.barcode, piece.depot, piece.price, cursor);
    if (sold.history_id) forget_sale(db, profile_id, *sold.history_id, meta, cursor);
    if (!piece.log_row.isEmpty()) log_rows << piece.log_row;
  }
  return log_rows;
}

}  // namespace stock
