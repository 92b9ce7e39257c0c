#include "modules/stock/piece_sale_undo.h"

#include "core/ids.h"
#include "core/json_writer.h"
#include "core/stored_json.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/piece_undo_history.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <QDateTime>

#include <optional>
#include <set>

namespace stock {

using Json = nlohmann::ordered_json;

namespace {

const QString kMinuteFormat = QStringLiteral("dd.MM.yyyy HH:mm");
const QString kUndoneOperation = QStringLiteral("Satış İptali");

QString text_of(const Json& movement, const char* key) {
  return BarcodeHistoryManager::_movement_text(movement, key).trimmed();
}

// Where the line's sale stands in a piece's history row.
struct SaleInHistory {
  // The line's sale movement, when the list shows one that still stands.
  std::optional<std::size_t> index;
  // The piece is sold and gone with that sale: nothing but undone sales and purchases follow it.
  bool standing = false;
};

// The line's sale is the standing sale movement naming the line. Sales that name no line are told
// by their time: of several at the line's time (a sale, a buy-back and a resale in one minute),
// the latest to its buyer, else (the person renamed since) the latest at that time; a line whose
// date does not read takes the latest sale when that names no line. A record without a list that
// reads leaves the flag to decide alone, or the sell date's minute.
SaleInHistory find_line_sale(const core::Row& row, const std::optional<Json>& movements, const LineSale& sale) {
  const bool sold = row_double(row, "is_sold") != 0.0;
  if (!movements || !movements->is_array() || movements->empty()) {
    if (!sold) return {};
    if (sale.moment.isEmpty()) return {.index = std::nullopt, .standing = true};
    const std::optional<QDateTime> at =
        BarcodeHistoryManager::_parse_event_datetime(row.value(QStringLiteral("sell_date")));
    return {.index = std::nullopt, .standing = at && at->toString(kMinuteFormat) == sale.moment};
  }
  const std::set<std::size_t> undone = BarcodeHistoryManager::_undone_sales(*movements);
  std::optional<std::size_t> named, at_moment, to_buyer, last_sale;
  for (std::size_t i = 0; i < movements->size(); ++i) {
    const Json& movement = (*movements)[i];
    if (!BarcodeHistoryManager::_is_sell_movement(movement) || undone.contains(i)) continue;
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
  std::optional<std::size_t> own = named;
  if (!own && sale.moment.isEmpty() && last_sale &&
      BarcodeHistoryManager::_sale_record((*movements)[*last_sale]).isEmpty())
    own = last_sale;
  if (!own) own = to_buyer ? to_buyer : at_moment;
  if (!own) return {};
  // A purchase undone since gave the piece back to the buyer: it and its undo leave the sale standing.
  std::set<std::size_t> undone_buys;
  for (const Json& movement : *movements)
    if (const auto index = BarcodeHistoryManager::_undone_buy(movement)) undone_buys.insert(*index);
  bool standing = sold;
  for (std::size_t i = *own + 1; standing && i < movements->size(); ++i) {
    const Json& movement = (*movements)[i];
    standing = BarcodeHistoryManager::_undone_sale(movement) || BarcodeHistoryManager::_undone_buy(movement) ||
               (BarcodeHistoryManager::_is_buy_movement(movement) && undone_buys.contains(i));
  }
  return {.index = own, .standing = standing};
}

// The history gains the movement telling the sale at `index` undone; when the piece came back it
// is unsold. Its sell fields follow the latest sale that still stands, or are emptied.
void record_sale_undone(core::BaseDBAdapter& db, const QString& profile_id, const QString& id, Json movements,
                        std::size_t index, bool back, const core::db::OrderedRow& meta, core::Cursor& cursor) {
  movements.push_back(BarcodeHistoryManager::_sale_undone_movement(movements[index], index, back));
  const std::set<std::size_t> undone = BarcodeHistoryManager::_undone_sales(movements);
  const Json* latest = nullptr;
  for (std::size_t i = 0; i < movements.size(); ++i)
    if (BarcodeHistoryManager::_is_sell_movement(movements[i]) && !undone.contains(i)) latest = &movements[i];
  QVariant sell_date, sell_to, sell_method;
  double sell_price = 0.0;
  if (latest) {
    if (const auto at = BarcodeHistoryManager::_parse_event_datetime(text_of(*latest, "date"))) sell_date = *at;
    QString buyer = text_of(*latest, "target");
    if (buyer.isEmpty()) buyer = text_of(*latest, "to");
    sell_to = buyer;
    sell_method = text_of(*latest, "method");
    sell_price = strict_number(text_of(*latest, "price")).value_or(0.0);
  }
  update_history_row(db, profile_id, id,
                 QStringLiteral("UPDATE barcode_history SET is_sold = IF(%s, 0, is_sold), movements_json = %s, "
                                "sell_date = %s, sell_to = %s, sell_price = %s, sell_method = %s "
                                "WHERE id = %s AND profile_id = %s"),
                 {back ? 1 : 0, QString::fromStdString(core::json::dumps_compact(movements)), sell_date, sell_to,
                  sell_price, sell_method, id, profile_id},
                 meta, cursor);
}

}  // namespace

LineSale line_sale(const QString& line_id, const QVariant& line_date, const QString& person) {
  const std::optional<QDateTime> at = BarcodeHistoryManager::_parse_event_datetime(line_date);
  return {line_id, at ? at->toString(kMinuteFormat) : QString(), person.trimmed()};
}

void put_pieces_back(core::BaseDBAdapter& db, const QString& profile_id, const PiecesBack& back,
                     StockMovementManager& log, const QString& user, const core::db::OrderedRow& meta,
                     core::Cursor& cursor) {
  for (const PieceUndo& piece : back.pieces) {
    const std::optional<core::Row> history = lock_history_row(profile_id, piece.barcode, cursor);
    SaleInHistory sale{.index = std::nullopt, .standing = true};
    std::optional<Json> movements;
    if (history) {
      movements = core::stored_json::read(history->value(QStringLiteral("movements_json")).toString());
      sale = find_line_sale(*history, movements, back.sale);
    }
    if (!sale.standing && !sale.index) continue;
    if (sale.standing && !piece.in_stock) {
      // The piece comes back under the same id on every till that takes the line back.
      const QString row_id = back.sale.line_id.isEmpty()
                                 ? QString()
                                 : core::uuid_of_name(QStringList{QStringLiteral("restored piece"), profile_id,
                                                                  back.sale.line_id, piece.barcode}
                                                          .join(QChar(0x1f)));
      // As the sale took it: a piece bought back at another weight since its first entry, or
      // priced anew, is that piece.
      const Json* told = sale.index ? &(*movements)[*sale.index] : nullptr;
      const double grams = told ? BarcodeHistoryManager::_movement_grams(*told).value_or(piece.grams) : piece.grams;
      const double cost = told ? BarcodeHistoryManager::_movement_cost(*told).value_or(piece.price) : piece.price;
      add_piece_or_raise(*back.manager, piece.product, grams, piece.barcode, piece.depot, cost, cursor, row_id);
    }
    if (history) {
      const QString id = history->value(QStringLiteral("id")).toString();
      if (sale.index)
        record_sale_undone(db, profile_id, id, *movements, *sale.index, sale.standing, meta, cursor);
      else
        update_history_row(db, profile_id, id,
                       QStringLiteral("UPDATE barcode_history SET is_sold = 0 WHERE id = %s AND profile_id = %s"),
                       {id, profile_id}, meta, cursor);
    }
    const bool came_back = sale.standing && !piece.in_stock;
    log.add_log(back.manager->_stock_type_value(), piece.product, kUndoneOperation, came_back ? 1.0 : 0.0,
                back.sale.person, came_back ? piece.depot : QString(), piece.barcode, user, &cursor);
  }
}

}  // namespace stock
