/*
 * Takes bought pieces out of stock again, one by one on the caller's cursor: it locks the history
 * row, finds the line's purchase in the movement list, locks and deletes the stock row, then
 * updates the history and adds a log row. A piece is checked before its own writes, but earlier
 * pieces are already written when a later one throws, so the caller's transaction has to roll back
 * for a refusal to cover the whole line. Movements are referred to by their index in the list,
 * which is why entries are appended and none removed.
 */
#include "modules/stock/piece_purchase_undo.h"

#include "core/errors.h"
#include "core/json_writer.h"
#include "core/stored_json.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/piece_undo_history.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"

#include <QDateTime>

#include <optional>
#include <set>

namespace stock {

using Json = nlohmann::ordered_json;

namespace {

const QString kPurchaseUndone = QStringLiteral("Alış İptali");

// `why` is UTF-8 source text; read as Latin-1, letters such as ş and ı would come out garbled.
QString refusal(const QString& barcode, const char* why) {
  return QStringLiteral("Alış geri alınamadı: ") + barcode + QStringLiteral(" barkodlu parça ") + QString::fromUtf8(why);
}

// Where the line's purchase stands in a piece's movement list.
struct BuyInHistory {
  // Both indices count in the full movement list, undone entries included, so they can be used on
  // it directly.
  std::optional<std::size_t> own;
  // The standing entry before the line's, whose date the buy date goes back to.
  std::optional<std::size_t> earlier;
  // A standing entry after the line's: the piece was bought again by another deal.
  bool bought_again = false;
};

// With purchases at 0, 2 and 5, of which 2 is undone, the standing ones are 0 and 5. A line named
// by entry 5 gets own = 5, earlier = 0 and may be undone; a line named by entry 0 gets own = 0 and
// bought_again, because 5 follows it.
BuyInHistory find_line_buy(const Json& movements, const QString& line_id) {
  std::set<std::size_t> undone;
  // Needs a pass of its own: an undo stands later in the list than the purchase it points to.
  for (const Json& movement : movements)
    if (const auto index = BarcodeHistoryManager::_undone_buy(movement)) undone.insert(*index);
  std::vector<std::size_t> standing;
  for (std::size_t i = 0; i < movements.size(); ++i)
    if (BarcodeHistoryManager::_is_buy_movement(movements[i]) && !undone.contains(i)) standing.push_back(i);
  std::optional<std::size_t> at;
  // There is no break, so the last entry naming the line wins. An empty line id is kept out
  // because it would match the entries that name no line.
  for (std::size_t k = 0; k < standing.size(); ++k)
    if (!line_id.isEmpty() && BarcodeHistoryManager::_sale_record(movements[standing[k]]) == line_id) at = k;
  if (!at && !standing.empty() && BarcodeHistoryManager::_sale_record(movements[standing.back()]).isEmpty())
    at = standing.size() - 1;
  BuyInHistory found;
  if (!at) {
    // The latest entry is another line's: the piece is that deal's now.
    found.bought_again = !standing.empty();
    // Without a standing purchase the flag stays false, and the caller goes by the stock row
    // alone.
    return found;
  }
  found.own = standing[*at];
  if (*at > 0) found.earlier = standing[*at - 1];
  found.bought_again = *at + 1 < standing.size();
  return found;
}

// The live stock row holding exactly the code, locked, with its depot's name; none when the
// piece is not in stock.
std::optional<std::pair<core::Row, QString>> lock_stock_row(StockManager& manager, const QString& profile_id,
                                                            const QString& barcode, core::Cursor& cursor) {
  cursor.execute(QStringLiteral("SELECT * FROM stock_items WHERE profile_id = %s AND stock_type = %s AND "
                                "is_deleted = 0 AND quantity > 0 AND unique_barcode = %s ORDER BY id FOR UPDATE"),
                 {profile_id, manager._stock_type_value(), barcode});
  // The server may also return a code that differs only in case, so the exact code is compared
  // again before a row is chosen.
  for (const core::Row& row : cursor.fetchall())
    if (row.value(QStringLiteral("unique_barcode")).toString() == barcode)
      return std::pair{row, manager._depot_name_for(row.value(QStringLiteral("depot_id")).toString(), profile_id)};
  return std::nullopt;
}

}  // namespace

void take_pieces_out(core::BaseDBAdapter& db, const QString& profile_id, const PiecesOut& out,
                     StockMovementManager& log, const QString& user, const core::db::OrderedRow& meta,
                     core::Cursor& cursor) {
  // The manager is touched only when there are pieces, so an empty list with a null manager does
  // nothing.
  if (!out.pieces.empty()) out.manager->_ensure_write_allowed(QString::fromUtf8(core::db::DELETE_REFUSAL));
  for (const PieceBought& piece : out.pieces) {
    const std::optional<core::Row> history = lock_history_row(profile_id, piece.barcode, cursor);
    std::optional<Json> movements;
    BuyInHistory buy;
    if (history) {
      movements = core::stored_json::read(history->value(QStringLiteral("movements_json")).toString());
      if (movements && movements->is_array()) buy = find_line_buy(*movements, out.line_id);
    }
    if (buy.bought_again) throw core::ValidationError(refusal(piece.barcode, "bu alıştan sonra yeniden alınmış."));
    const auto stocked = lock_stock_row(*out.manager, profile_id, piece.barcode, cursor);
    if (!stocked)
      throw core::ValidationError(refusal(piece.barcode, "artık stokta değil (satılmış ya da stoktan çıkmış)."));
    const auto& [row, depot] = *stocked;
    core::db::delete_row_with_event(db, QStringLiteral("stock_items"), profile_id, row.value(QStringLiteral("id")).toString(),
                                    cursor, meta);

    if (history) {
      const QString id = history->value(QStringLiteral("id")).toString();
      if (buy.own) {
        Json list = *movements;
        // Date, weight and price start as stored and are replaced one by one where the earlier
        // entry tells them; an earlier date that does not parse leaves the stored buy date.
        QVariant buy_date = history->value(QStringLiteral("buy_date"));
        // The card is the piece as the entry before left it, where that entry tells it.
        QVariant grams = history->value(QStringLiteral("gram"));
        QVariant price = history->value(QStringLiteral("buy_price"));
        if (buy.earlier) {
          const Json& earlier = list[*buy.earlier];
          if (const auto at = BarcodeHistoryManager::_parse_event_datetime(
                  BarcodeHistoryManager::_movement_text(earlier, "date").trimmed()))
            buy_date = *at;
          if (const auto told = BarcodeHistoryManager::_movement_grams(earlier)) grams = *told;
          if (const auto told = BarcodeHistoryManager::_movement_cost(earlier)) price = *told;
        }
        // The new entry carries the index of the purchase it undoes, by which find_line_buy later
        // leaves that purchase out of the standing ones.
        list.push_back(BarcodeHistoryManager::_buy_undone_movement(list[*buy.own], *buy.own, depot));
        update_history_row(db, profile_id, id,
                           QStringLiteral("UPDATE barcode_history SET is_sold = 1, buy_date = %s, gram = %s, "
                                          "buy_price = %s, movements_json = %s WHERE id = %s AND profile_id = %s"),
                           {buy_date, grams, price, QString::fromStdString(core::json::dumps_compact(list)), id,
                            profile_id},
                           meta, cursor);
      } else {
        // No entry to tell undone (a list that does not read stays as it is): only the flag follows the stock.
        update_history_row(db, profile_id, id,
                           QStringLiteral("UPDATE barcode_history SET is_sold = 1 WHERE id = %s AND profile_id = %s"),
                           {id, profile_id}, meta, cursor);
      }
    }
    // Stands outside the history branch, so a piece without a history row is logged too.
    log.add_log(out.manager->_stock_type_value(), piece.product, kPurchaseUndone, 1.0, depot, out.person,
                piece.barcode, user, &cursor);
  }
}

}  // namespace stock
