#include "modules/crm/statement/entry_changes.h"

#include "core/clock.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "core/stored_json.h"
#include "core/text_case.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/history_description.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/statement/reverse_depot.h"
#include "modules/crm/statement/statement_rows.h"
#include "modules/crm/value_readers.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace crm {

using core::db::CustomerHistoryEvent;
using namespace quick;

namespace {

const char* const kDeleteSource = "CRMManager._acc_excel_delete_transaction";
const QString kTransferWord = QStringLiteral("VİRMAN");
const QString kSentType = QStringLiteral("VİRMAN (GÖNDERİLEN)");
const QString kReceivedType = QStringLiteral("VİRMAN (ALINAN)");
const QString kSentPrefix = QStringLiteral("VİRMAN ÇIKIŞ -> ");
const QString kReceivedPrefix = QStringLiteral("VİRMAN GİRİŞ <- ");

bool contains_any(const QString& text, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (text.contains(QString::fromUtf8(word))) return true;
  return false;
}

// One stock change that undoes a line: its quantity put back at `price`, or taken out again.
struct StockUndo {
  stock::StockManager* manager = nullptr;
  QString product;
  double quantity = 0.0;
  QString depot;
  bool put_back = false;
  double price = 0.0;
};

// The depot's average cost of the product: the price stock comes back at.
double average_cost(stock::StockManager& manager, const QString& product, const QString& depot) {
  const std::optional<core::db::StockItem> totals = manager.get_stock_by_type_and_depot(product, depot);
  return totals ? totals->purchase_price_base : 0.0;
}

// Read before the transaction opens: the depot choice and the average cost look at committed stock.
StockUndo plan_stock_undo(stock::StockManager& manager, stock::DepotManager& depot_manager, const QString& product,
                          double quantity, const QString& preferred_depot, bool took_out) {
  StockUndo undo{.manager = &manager,
                 .product = product,
                 .quantity = quantity,
                 .depot = _resolve_event_reverse_depot(depot_manager, manager, product, quantity, preferred_depot, took_out),
                 .put_back = took_out,
                 .price = 0.0};
  if (took_out) undo.price = average_cost(manager, product, undo.depot);
  return undo;
}

void apply_stock_undo(const StockUndo& undo, core::Cursor& cursor) {
  if (undo.put_back)
    undo.manager->add_or_update_stock(undo.product, undo.quantity, undo.price, undo.depot, &cursor);
  else
    stock::remove_stock_or_raise(*undo.manager, undo.product, undo.quantity, undo.depot, cursor);
}

core::db::OrderedRow delete_meta() {
  return core::db::OrderedRow{{QStringLiteral("source"), QString::fromLatin1(kDeleteSource)}};
}

// The sale a line made as its pieces' sale movements name it: by the line's id, and for sales
// stored before movements named their line, by the time to the minute (empty when the line's date
// does not read) and the buyer.
struct LineSale {
  QString line_id;
  QString moment;
  QString person;
};

LineSale line_sale(const CustomerHistoryEvent& event) {
  const std::optional<QDateTime> at = stock::BarcodeHistoryManager::_parse_event_datetime(event.event_date);
  return {event.id, at ? at->toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString(), event.person_full_name.trimmed()};
}

// Whether a piece's history row shows it still gone with the line's sale: sold, and that sale its
// latest movement, so it was neither bought back nor sold again since. The line's sale is the sale
// movement naming the line. A piece whose latest sale names another line is held by that sale.
// Sales that name no line are told by their time: of several at the line's time (a sale, a
// buy-back and a resale in one minute), the latest to its buyer, else (the person renamed since)
// the latest at that time; a line whose date does not read leaves the flag to decide alone.
bool left_with_line(const core::Row& row, const LineSale& sale) {
  using stock::BarcodeHistoryManager;
  if (_safe_to_float(row.value(QStringLiteral("is_sold")), 0.0) == 0.0) return false;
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
      if (sale.moment.isEmpty() || json_member_text(movement, "date").trimmed() != sale.moment) continue;
      at_moment = i;
      if (json_member_text(movement, "target").trimmed() == sale.person) to_buyer = i;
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
  return sold && sold->toString(QStringLiteral("dd.MM.yyyy HH:mm")) == sale.moment;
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

void mark_unsold(const QuickEntryServices& services, const QString& profile_id, const QString& id,
                 core::Cursor& cursor) {
  core::BaseDBAdapter& db = services.data_manager->db;
  const auto before = core::db::fetch_row_snapshot_by_id(db, QStringLiteral("barcode_history"), id, profile_id, &cursor);
  cursor.execute(QStringLiteral("UPDATE barcode_history SET is_sold = 0 WHERE id = %s AND profile_id = %s"),
                 {id, profile_id});
  const auto after = core::db::fetch_row_snapshot_by_id(db, QStringLiteral("barcode_history"), id, profile_id, &cursor);
  core::db::queue_row_sync_event(db, QStringLiteral("barcode_history"), profile_id,
                                 QString::fromLatin1(core::db::SYNC_ACTION_UPDATE), id, before, after, &cursor,
                                 QString(), delete_meta());
}

// The line's sale is forgotten by the piece's history, as if it never stood: its sale movement,
// the latest, leaves the list, the piece is unsold, and the sell fields go back to the sale before
// it (empty when none). So the day's sold list and the movement list read what the stock holds. A
// list that does not read keeps itself; only the flag changes.
void forget_sale(const QuickEntryServices& services, const QString& profile_id, const QString& id,
                 core::Cursor& cursor) {
  cursor.execute(QStringLiteral("SELECT movements_json FROM barcode_history WHERE id = %s AND profile_id = %s"),
                 {id, profile_id});
  const core::Rows found = cursor.fetchall();
  std::optional<Json> movements;
  if (!found.isEmpty())
    movements = core::stored_json::read(found.front().value(QStringLiteral("movements_json")).toString());
  if (!movements || !movements->is_array() || movements->empty() ||
      !stock::BarcodeHistoryManager::_is_sell_movement(movements->back())) {
    mark_unsold(services, profile_id, id, cursor);
    return;
  }
  movements->erase(movements->end() - 1);
  const Json* earlier = nullptr;
  for (const Json& movement : *movements)
    if (stock::BarcodeHistoryManager::_is_sell_movement(movement)) earlier = &movement;
  QVariant sell_date, sell_to, sell_method;
  double sell_price = 0.0;
  if (earlier) {
    const QString sold_at = json_member_text(*earlier, "date").trimmed();
    if (const auto at = stock::BarcodeHistoryManager::_parse_event_datetime(sold_at)) sell_date = *at;
    QString buyer = json_member_text(*earlier, "target").trimmed();
    if (buyer.isEmpty()) buyer = json_member_text(*earlier, "to").trimmed();
    sell_to = buyer;
    sell_method = json_member_text(*earlier, "method").trimmed();
    sell_price = json_member_number(*earlier, "price");
  }
  core::BaseDBAdapter& db = services.data_manager->db;
  const QString table = QStringLiteral("barcode_history");
  const auto before = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cursor);
  cursor.execute(QStringLiteral("UPDATE barcode_history SET is_sold = 0, movements_json = %s, sell_date = %s, "
                                "sell_to = %s, sell_price = %s, sell_method = %s WHERE id = %s AND profile_id = %s"),
                 {QString::fromStdString(core::json::dumps_compact(*movements)), sell_date, sell_to, sell_price,
                  sell_method, id, profile_id});
  const auto after = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cursor);
  core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_UPDATE), id, before,
                                 after, &cursor, QString(), delete_meta());
}

// Every one of the four tables holding a row with the id loses it for good.
void delete_related_rows(const QuickEntryServices& services, const QString& profile_id, const QString& related_id,
                         core::Cursor& cursor) {
  static const char* const kTables[] = {"financial_transactions", "debt_records", "sales", "repair_records"};
  core::BaseDBAdapter& db = services.data_manager->db;
  std::optional<core::db::OrderedRow> before[std::size(kTables)];
  for (std::size_t i = 0; i < std::size(kTables); ++i)
    before[i] = core::db::fetch_row_snapshot_by_id(db, QString::fromLatin1(kTables[i]), related_id, profile_id, &cursor);
  for (std::size_t i = 0; i < std::size(kTables); ++i) {
    const QString table = QString::fromLatin1(kTables[i]);
    cursor.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = %s AND profile_id = %s"),
                   {related_id, profile_id});
    if (cursor.rowcount() > 0) {
      core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_DELETE),
                                     related_id, before[i], std::nullopt, &cursor, QString(), delete_meta());
    }
  }
}

stock::StockManager& delete_stock_manager(const QuickEntryServices& services, const QString& mode,
                                          const QString& type_text) {
  const QString mode_upper = core::unicode_upper(mode);
  if (mode_upper.contains(QLatin1String("ZIYNET")) || type_text.contains(QStringLiteral("ZİYNET")))
    return need(services.ziynet_stock_manager, "ziynet_stock_manager");
  if (mode_upper.contains(QLatin1String("SCRAP")) || type_text.contains(QLatin1String("HURDA")))
    return need(services.scrap_stock_manager, "scrap_stock_manager");
  return need(services.stock_manager, "stock_manager");
}

// ---- a counter line ----

// A line of the counter, sold or bought with its cart; its record lists the cart's lines, while its
// product is only the cart's summary ("Bilezik, Yüzük").
bool is_counter_record(const QString& mode) { return mode.contains(QLatin1String("(POS)")); }
bool is_counter_sale(const QString& mode) { return is_counter_record(mode) && mode.contains(QLatin1String("Sale")); }

// One sold piece, put back as its own barcoded row.
struct PieceUndo {
  QString product;
  QString barcode;
  double grams = 0.0;
  QString depot;
  double price = 0.0;
  // The sale's stock log row for the piece; it goes when the piece comes back.
  QString log_row;
};

// The pieces a line sold, to put back when its sale still holds them.
struct PiecesBack {
  stock::StockManager* manager = nullptr;
  std::vector<PieceUndo> pieces;
  LineSale sale;
};

// Decided under the lock, since a piece may have been bought back or sold again since the plan:
// each piece still gone with the line comes back as its own row and its history forgets the sale;
// a piece without history comes back too. Gives the stock log rows of the pieces put back.
QStringList put_pieces_back(const QuickEntryServices& services, const PiecesBack& back, const QString& profile_id,
                            core::Cursor& cursor) {
  QStringList log_rows;
  for (const PieceUndo& piece : back.pieces) {
    const SoldPiece sold = lock_sold_piece(profile_id, piece.barcode, back.sale, cursor);
    if (sold.history_id && !sold.left_with_line) continue;
    // The piece comes back under the same id on every till that takes the line back.
    const QString row_id = back.sale.line_id.isEmpty()
                               ? QString()
                               : core::uuid_of_name(QStringList{QStringLiteral("restored piece"), profile_id,
                                                                back.sale.line_id, piece.barcode}
                                                        .join(QChar(0x1f)));
    stock::add_piece_or_raise(*back.manager, piece.product, piece.grams, piece.barcode, piece.depot, piece.price,
                              cursor, row_id);
    if (sold.history_id) forget_sale(services, profile_id, *sold.history_id, cursor);
    if (!piece.log_row.isEmpty()) log_rows << piece.log_row;
  }
  return log_rows;
}

// One bought piece, taken out of the depot it is in.
struct PieceOut {
  QString barcode;
  QString depot;
};

// What deleting or editing a counter line reverses, whatever its cart. A sale: every sold line back
// as itself, the sale row and the money taken out. A purchase: every line it took in out again and
// the money paid back; goods no longer there refuse the whole change.
struct CounterUndo {
  stock::StockManager* manager = nullptr;
  PiecesBack pieces_back;
  std::vector<PieceOut> pieces_out;
  std::vector<StockUndo> quantities;
  QString sale_id;
  // The counter's money rows point at the line rather than the line at them.
  QString event_id;
  // The stock log rows of the lines whose goods move back: they go with the lines.
  QStringList log_rows;
};

// The sale's cart lines as stored with the sale: where each line left from and at what cost.
std::vector<Json> sold_cart_lines(const QuickEntryServices& services, const QString& sale_id) {
  if (sale_id.isEmpty() || !services.customer_history_manager) return {};
  const std::optional<core::Row> row = services.data_manager->db.fetch_one(
      QStringLiteral("SELECT products_json FROM sales WHERE id = %s AND profile_id = %s"),
      {sale_id, services.customer_history_manager->profile_id});
  if (!row) return {};
  const std::optional<Json> lines = core::stored_json::read(row->value(QStringLiteral("products_json")).toString());
  if (!lines || !lines->is_array()) return {};
  return {lines->begin(), lines->end()};
}

// The line's stored moment, to the second (its display text stops at the minute); the display
// text read when the row is not found.
std::optional<QDateTime> stored_moment(const QuickEntryServices& services, const CustomerHistoryEvent& event) {
  if (services.customer_history_manager) {
    const std::optional<core::Row> row = services.data_manager->db.fetch_one(
        QStringLiteral("SELECT event_date FROM customer_history_events WHERE id = %s AND profile_id = %s"),
        {event.id, services.customer_history_manager->profile_id});
    if (row && row->value(QStringLiteral("event_date")).toDateTime().isValid())
      return row->value(QStringLiteral("event_date")).toDateTime();
  }
  return stock::BarcodeHistoryManager::_parse_event_datetime(event.event_date);
}

// One row the counter posting wrote to the stock log for a cart line: the product, the quantity
// and the depot the line left or entered.
struct PostingLogRow {
  QString id;
  QString product;
  double quantity = 0.0;
  QString depot;
  bool taken = false;
};

// The stock type a counter record names ("Ziynet" of "ZiynetPurchase (POS)").
QString counter_stock_type(const QString& mode) {
  for (const char* kind : {"Sale", "Purchase"}) {
    const qsizetype at = mode.indexOf(QLatin1String(kind));
    if (at > 0) return mode.left(at);
  }
  return QString();
}

// The log rows of the line's posting, oldest first: of its stock type and kind, naming the line's
// person, written from the line's second on (the posting writes the line first, the log rows
// after it in the same transaction) and within ten minutes. Texts are compared exactly; the
// server's are blind to case.
std::vector<PostingLogRow> posting_log_rows(const QuickEntryServices& services, const CustomerHistoryEvent& event,
                                            const QString& stock_type, bool sale) {
  const std::optional<QDateTime> at = stored_moment(services, event);
  if (!at || stock_type.isEmpty() || !services.customer_history_manager) return {};
  const QDateTime from(at->date(), QTime(at->time().hour(), at->time().minute(), at->time().second()));
  const QString operation = sale ? QStringLiteral("Satis") : QStringLiteral("Alis");
  const QString note = sale ? QStringLiteral("Satis Fisi") : QStringLiteral("Alis Fisi");
  const QString person_column = sale ? QStringLiteral("destination") : QStringLiteral("source");
  const QString depot_column = sale ? QStringLiteral("source") : QStringLiteral("destination");
  const QString person = event.person_full_name;
  const core::Rows rows = services.data_manager->db.fetch_all(
      QStringLiteral("SELECT id, item_type, product_name, operation_type, description, quantity, ") + person_column +
          QStringLiteral(" AS person, ") + depot_column +
          QStringLiteral(" AS depot FROM stock_movements WHERE profile_id = %s AND item_type = %s AND "
                         "operation_type = %s AND description = %s AND ") +
          person_column + QStringLiteral(" = %s AND `date` >= %s AND `date` < %s ORDER BY `date`, id"),
      {services.customer_history_manager->profile_id, stock_type, operation, note, person, from,
       from.addSecs(600)});
  std::vector<PostingLogRow> out;
  for (const core::Row& row : rows) {
    if (row.value(QStringLiteral("item_type")).toString() != stock_type ||
        row.value(QStringLiteral("operation_type")).toString() != operation ||
        row.value(QStringLiteral("description")).toString() != note ||
        row.value(QStringLiteral("person")).toString() != person)
      continue;
    out.push_back(PostingLogRow{.id = row.value(QStringLiteral("id")).toString(),
                                .product = row.value(QStringLiteral("product_name")).toString(),
                                .quantity = _safe_to_float(row.value(QStringLiteral("quantity")), 0.0),
                                .depot = row.value(QStringLiteral("depot")).toString()});
  }
  return out;
}

// The log row of one cart line: the first not yet taken of its product, one of its quantity
// before any other.
PostingLogRow* take_log_row(std::vector<PostingLogRow>& rows, const QString& product, double quantity) {
  PostingLogRow* any = nullptr;
  for (PostingLogRow& row : rows) {
    if (row.taken || row.product != product) continue;
    if (std::abs(row.quantity - quantity) < 1e-6) {
      any = &row;
      break;
    }
    if (!any) any = &row;
  }
  if (any) any->taken = true;
  return any;
}

std::optional<core::db::StockItem> live_piece(stock::StockManager& manager, const QString& barcode) {
  for (const core::db::StockItem& row : manager.get_by_barcodes({barcode}))
    if (row.unique_barcode == barcode && row.quantity > 0) return row;
  return std::nullopt;
}

// Read before the transaction opens, like the other undo plans. The record's detail rows follow
// the cart line by line (a piece, or goods counted or weighed: `miktar` is what moved), so the
// sale's line at the same place gives the depot and the cost. Each line's row of the posting's
// stock log names the depot it left or entered too: a purchase has no other, and a line without
// one (the log row gone) falls back to the record's depot. Only products move as pieces; the
// posting books barcoded scrap by its grams.
CounterUndo plan_counter_undo(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                              const CustomerHistoryEvent& event, const HistoryDescription& record,
                              const QString& type_text) {
  const QString mode = record.mode();
  const bool sale = is_counter_sale(mode);
  const bool pieces = mode.startsWith(QLatin1String("Product"));
  const bool weighed = mode.startsWith(QLatin1String("Scrap"));
  CounterUndo undo;
  undo.manager = &delete_stock_manager(services, mode, type_text);
  undo.pieces_back = PiecesBack{.manager = undo.manager, .pieces = {}, .sale = line_sale(event)};
  undo.sale_id = event.related_id.value_or(QString());
  undo.event_id = event.id;
  const std::vector<Json> cart = sale ? sold_cart_lines(services, undo.sale_id) : std::vector<Json>();
  std::vector<PostingLogRow> log = posting_log_rows(services, event, counter_stock_type(mode), sale);
  const QList<Json> details = record.details_json();
  for (qsizetype i = 0; i < details.size(); ++i) {
    const Json& detail = details[i];
    const QString product = json_member_text(detail, "urun").trimmed();
    if (product.isEmpty()) continue;
    const QString barcode = pieces ? json_member_text(detail, "barkod").trimmed() : QString();
    double quantity = json_member_number(detail, "miktar");
    if (weighed && json_member_number(detail, "gram") > 0) quantity = json_member_number(detail, "gram");
    const std::size_t at = static_cast<std::size_t>(i);
    const Json* line = at < cart.size() && cart[at].is_object() && json_member_text(cart[at], "type") == product
                           ? &cart[at]
                           : nullptr;
    const PostingLogRow* logged = take_log_row(log, product, barcode.isEmpty() ? quantity : 1.0);
    QString preferred = record.main_depot();
    if (line)
      preferred = json_member_text(*line, "depot_name");
    else if (logged)
      preferred = logged->depot;
    const auto moves_back = [&] {
      if (logged) undo.log_rows << logged->id;
    };
    if (barcode.isEmpty()) {
      if (!(quantity > 0)) continue;
      undo.quantities.push_back(plan_stock_undo(*undo.manager, depot_manager, product, quantity, preferred, sale));
      moves_back();
      continue;
    }
    const std::optional<core::db::StockItem> in_stock = live_piece(*undo.manager, barcode);
    if (!sale) {
      // A piece gone since cannot leave again: the removal below refuses it by its code.
      undo.pieces_out.push_back(PieceOut{.barcode = barcode, .depot = in_stock ? in_stock->depot_name : preferred});
      moves_back();
      continue;
    }
    // A piece back in stock already is never stocked twice.
    if (in_stock) continue;
    PieceUndo piece{.product = product,
                    .barcode = barcode,
                    .grams = json_member_number(detail, "gram"),
                    .depot = _resolve_event_reverse_depot(depot_manager, *undo.manager, product, 1.0, preferred, true),
                    .price = 0.0,
                    .log_row = logged ? logged->id : QString()};
    if (!(piece.grams > 0)) piece.grams = quantity;
    piece.price = line && line->contains("cost_price_base") ? json_member_number(*line, "cost_price_base")
                                                             : average_cost(*undo.manager, product, piece.depot);
    undo.pieces_back.pieces.push_back(piece);
  }
  return undo;
}

// The stock log rows of the lines undone go with them, each with its change event.
void delete_log_rows(const QuickEntryServices& services, const QString& profile_id, const QStringList& ids,
                     core::Cursor& cursor) {
  core::BaseDBAdapter& db = services.data_manager->db;
  const QString table = QStringLiteral("stock_movements");
  for (const QString& id : ids) {
    const auto before = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cursor);
    cursor.execute(QStringLiteral("DELETE FROM stock_movements WHERE id = %s AND profile_id = %s"), {id, profile_id});
    if (cursor.rowcount() > 0) {
      core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_DELETE), id,
                                     before, std::nullopt, &cursor, QString(), delete_meta());
    }
  }
}

void delete_counter_money_rows(const QuickEntryServices& services, const QString& profile_id,
                               const QString& event_id, core::Cursor& cursor) {
  core::BaseDBAdapter& db = services.data_manager->db;
  const QString table = QStringLiteral("financial_transactions");
  cursor.execute(QStringLiteral("SELECT id FROM financial_transactions WHERE related_record_id = %s AND profile_id = %s "
                                "ORDER BY id FOR UPDATE"),
                 {event_id, profile_id});
  for (const core::Row& row : cursor.fetchall()) {
    const QString id = row.value(QStringLiteral("id")).toString();
    const auto before = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cursor);
    cursor.execute(QStringLiteral("DELETE FROM financial_transactions WHERE id = %s AND profile_id = %s"),
                   {id, profile_id});
    if (cursor.rowcount() > 0) {
      core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_DELETE), id,
                                     before, std::nullopt, &cursor, QString(), delete_meta());
    }
  }
}

void apply_counter_undo(const QuickEntryServices& services, const CounterUndo& undo, const QString& profile_id,
                        core::Cursor& cursor) {
  const QStringList log_rows = undo.log_rows + put_pieces_back(services, undo.pieces_back, profile_id, cursor);
  for (const PieceOut& piece : undo.pieces_out)
    stock::remove_barcodes_or_raise(*undo.manager, {piece.barcode}, piece.depot, cursor);
  for (const StockUndo& quantity : undo.quantities) apply_stock_undo(quantity, cursor);
  delete_log_rows(services, profile_id, log_rows, cursor);
  if (!undo.sale_id.isEmpty()) delete_related_rows(services, profile_id, undo.sale_id, cursor);
  delete_counter_money_rows(services, profile_id, undo.event_id, cursor);
}

// Read before the transaction opens, like the other plans. A line that sold pieces by their codes
// took no plain quantity out, so only the pieces come back: each as its own row with the grams its
// card holds, into the line's depot (or where the product is), at the depot's average cost of the
// product, or the card's purchase price when the depot holds none. A piece in stock now stays.
PiecesBack plan_pieces_back(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                            stock::StockManager& manager, const CustomerHistoryEvent& event, const QString& product,
                            const QStringList& barcodes, const QString& preferred_depot) {
  PiecesBack back{.manager = &manager, .pieces = {}, .sale = line_sale(event)};
  stock::BarcodeHistoryManager& history = need(services.barcode_history_manager, "barcode_history_manager");
  const QString depot = _resolve_event_reverse_depot(depot_manager, manager, product, 1.0, preferred_depot, true);
  QSet<QString> seen;
  for (const QString& code : barcodes) {
    const QString barcode = code.trimmed();
    if (barcode.isEmpty() || seen.contains(barcode)) continue;
    seen.insert(barcode);
    if (live_piece(manager, barcode)) continue;
    PieceUndo piece{.product = product, .barcode = barcode, .grams = 0.0, .depot = depot, .price = 0.0, .log_row = {}};
    const std::optional<core::db::BarcodeHistory> card = history.get_history(barcode);
    if (card) piece.grams = card->gram;
    piece.price = average_cost(manager, product, depot);
    if (!(piece.price > 0) && card) piece.price = card->buy_price;
    back.pieces.push_back(piece);
  }
  return back;
}

struct DeleteReversal {
  std::optional<StockUndo> stock;
  std::optional<PiecesBack> pieces;
  std::optional<CounterUndo> counter;
  QString related_id;
};

DeleteReversal plan_delete_reversal(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                    const CustomerHistoryEvent& event, const QString& type_text) {
  const HistoryDescription record = HistoryDescription::read(event.description);
  QString product = record.main_product();
  if (product.isEmpty()) product = event.currency.value_or(QString());
  const double quantity = record.main_qty();
  const QString mode = record.mode();
  DeleteReversal plan;
  if (is_counter_record(mode)) {
    plan.counter = plan_counter_undo(services, depot_manager, event, record, type_text);
    return plan;
  }
  plan.related_id = event.related_id.value_or(QString());
  if (!product.isEmpty() && quantity > 0) {
    stock::StockManager& manager = delete_stock_manager(services, mode, type_text);
    const bool took_out = mode.contains(QLatin1String("Out")) || mode.contains(QLatin1String("Sale")) ||
                          type_text.contains(QStringLiteral("ÇIKIŞ")) || type_text.contains(QStringLiteral("SATIŞ"));
    const QStringList barcodes = took_out ? record.barcodes() : QStringList();
    if (!barcodes.isEmpty())
      plan.pieces = plan_pieces_back(services, depot_manager, manager, event, product, barcodes, record.main_depot());
    else
      plan.stock = plan_stock_undo(manager, depot_manager, product, quantity, record.main_depot(), took_out);
  }
  return plan;
}

// ---- replacing ----

// What the edit undoes before it writes the new line.
struct EditReversal {
  std::optional<StockUndo> stock;
  // A line that sold pieces by their codes: they come back as themselves.
  std::optional<PiecesBack> pieces;
  // A counter line: undone as its delete undoes it.
  std::optional<CounterUndo> counter;
  // An older money line: its money row and debt record, and the money rows that name the line.
  std::optional<CustomerHistoryEvent> money_line;
};

EditReversal plan_edit_reversal(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                const CustomerHistoryEvent& old_event, const QString& type_text) {
  EditReversal plan;
  if (old_event.description.trimmed().startsWith(QLatin1Char('{'))) {
    // A record that does not parse names nothing to undo.
    const HistoryDescription record = HistoryDescription::read(old_event.description);
    if (!record.is_json() || !record.has("main_product")) return plan;
    const QString product = record.main_product();
    const double quantity = record.main_qty();
    const QString mode = record.mode();
    if (is_counter_record(mode)) {
      plan.counter = plan_counter_undo(services, depot_manager, old_event, record, type_text);
      return plan;
    }
    const bool took_out = mode.contains(QLatin1String("Out"));
    if (!took_out && !mode.contains(QLatin1String("In"))) return plan;
    // Nothing to move: an empty product or quantity would only fail or write a nameless row.
    if (product.isEmpty() || !(quantity > 0)) return plan;
    stock::StockManager& manager = entry_stock_manager(services, mode);
    const QStringList barcodes = took_out ? record.barcodes() : QStringList();
    if (!barcodes.isEmpty())
      plan.pieces = plan_pieces_back(services, depot_manager, manager, old_event, product, barcodes, record.main_depot());
    else
      plan.stock = plan_stock_undo(manager, depot_manager, product, quantity, record.main_depot(), took_out);
    return plan;
  }
  if (contains_any(type_text, {"URUN", "ÜRÜN", "ALTIN"})) {
    const QString product = old_event.currency.value_or(QString());
    const double quantity = old_event.debt_original + old_event.credit_original;
    const qsizetype separator = old_event.description.indexOf(QStringLiteral(" - "));
    const QString depot = separator >= 0 ? old_event.description.left(separator) : QStringLiteral("Merkez");
    stock::StockManager* manager = nullptr;
    if (type_text.contains(QLatin1String("HURDA")))
      manager = &need(services.scrap_stock_manager, "scrap_stock_manager");
    else if (type_text.contains(QStringLiteral("ZİYNET")))
      manager = &need(services.ziynet_stock_manager, "ziynet_stock_manager");
    else
      manager = &need(services.stock_manager, "stock_manager");
    std::optional<bool> took_out;
    if (contains_any(type_text, {"GIRIS", "GİRİŞ", "ALIŞ"}))
      took_out = false;
    else if (contains_any(type_text, {"CIKIS", "ÇIKIŞ", "SATIŞ"}))
      took_out = true;
    if (!took_out || product.isEmpty() || !(quantity > 0)) return plan;
    StockUndo undo{.manager = manager, .product = product, .quantity = quantity, .depot = depot, .put_back = *took_out,
                   .price = 0.0};
    if (*took_out) undo.price = average_cost(*manager, product, depot);
    plan.stock = undo;
    return plan;
  }
  plan.money_line = old_event;
  return plan;
}

// Marked deleted by the manager of the account holding it, with its change event.
bool delete_money_row(const QuickEntryServices& services, const QString& id, core::Cursor& cursor) {
  for (const TransactionManagers* managers : {&services.cash_managers, &services.card_managers})
    for (cash::FinancialTransactionManager* manager : *managers)
      if (manager && manager->delete_item(id, &cursor)) return true;
  return false;
}

// The live money rows that name the line, locked: a repair payment's line names the repair, and
// its money row names the line. A repair payment stored before its row named it is found by what
// the delivery wrote: the income of its amount and currency on its day, described after the
// customer, naming nothing.
QStringList money_rows_naming(const QuickEntryServices& services, const CustomerHistoryEvent& line,
                              core::Cursor& cursor) {
  const QString& profile_id = need(services.customer_history_manager, "customer_history_manager").profile_id;
  cursor.execute(QStringLiteral("SELECT id FROM financial_transactions WHERE related_record_id = %s AND "
                                "profile_id = %s AND COALESCE(is_deleted, 0) = 0 ORDER BY id FOR UPDATE"),
                 {line.id, profile_id});
  QStringList ids;
  for (const core::Row& row : cursor.fetchall()) ids << row.value(QStringLiteral("id")).toString();
  if (!ids.isEmpty() || entry_type_text(line.event_type) != QLatin1String("TAMIR TAHSILATI")) return ids;
  const std::optional<QDateTime> at = stored_moment(services, line);
  if (!at || !(line.credit_original > 0)) return ids;
  const QString description = QStringLiteral("Tamir Tahsilatı - ") + line.person_full_name;
  cursor.execute(QStringLiteral("SELECT id, description FROM financial_transactions WHERE profile_id = %s AND "
                                "related_record_id IS NULL AND COALESCE(is_deleted, 0) = 0 AND transaction_type = "
                                "'Income' AND description = %s AND amount = %s AND currency = %s AND "
                                "transaction_date = %s ORDER BY id FOR UPDATE"),
                 {profile_id, description, line.credit_original, line.currency.value_or(QString()),
                  at->date().toString(Qt::ISODate)});
  // The server compares text blind to case.
  for (const core::Row& row : cursor.fetchall())
    if (row.value(QStringLiteral("description")).toString() == description)
      return {row.value(QStringLiteral("id")).toString()};
  return ids;
}

void undo_money_line(const QuickEntryServices& services, const CustomerHistoryEvent& line, core::Cursor& cursor) {
  const QString related_id = line.related_id.value_or(QString());
  if (!related_id.isEmpty()) {
    delete_money_row(services, related_id, cursor);
    need(services.debt_manager, "debt_manager").delete_item(related_id, &cursor);
  }
  for (const QString& id : money_rows_naming(services, line, cursor)) delete_money_row(services, id, cursor);
}

struct EditKinds {
  stock::StockManager* stock = nullptr;
  stock::ProductDefinitionManager* definitions = nullptr;
};

// The new product line's stock and definitions follow the old line's type.
EditKinds edit_kinds(const QuickEntryServices& services, const QString& type_text) {
  if (type_text.contains(QLatin1String("HURDA")) || type_text.contains(QLatin1String("SCRAP")))
    return {&need(services.scrap_stock_manager, "scrap_stock_manager"), &need(services.scrap_manager, "scrap_manager")};
  if (type_text.contains(QStringLiteral("ZİYNET")) || type_text.contains(QLatin1String("ZIYNET")))
    return {&need(services.ziynet_stock_manager, "ziynet_stock_manager"),
            &need(services.ziynet_manager, "ziynet_manager")};
  return {&need(services.stock_manager, "stock_manager"), &need(services.product_manager, "product_manager")};
}

}  // namespace

QString entry_type_text(const QString& event_type) { return core::unicode_upper(_normalize_text(event_type)); }

EntryDeletePath entry_delete_path(const CustomerHistoryEvent& event, bool affect_cash) {
  if (entry_type_text(event.event_type).contains(kTransferWord)) return EntryDeletePath::Transfer;
  return affect_cash ? EntryDeletePath::Reversal : EntryDeletePath::ListOnly;
}

QString entry_delete_question(const CustomerHistoryEvent& event, bool affect_cash) {
  QString note;
  switch (entry_delete_path(event, affect_cash)) {
    case EntryDeletePath::Transfer:
      note = QStringLiteral("(DİKKAT: Bu bir VİRMAN işlemidir. Karşı taraftaki kayıt da silinecektir.)");
      break;
    case EntryDeletePath::Reversal:
      note = QStringLiteral("(DİKKAT: Stok ve Kasa bakiyeleri de geri alınacak!)");
      break;
    case EntryDeletePath::ListOnly:
      note = QStringLiteral("(NOT: Sadece listeden silinecek, bakiyeler etkilenmeyecek.)");
      break;
  }
  // The line as the statement shows it: a record is a summary there, and its stored text is for no
  // cashier to read.
  QString shown = statement_description_text(event);
  if (HistoryDescription::read(event.description).is_json() && shown == event.description)
    shown = _normalize_text(event.event_type);
  return QStringLiteral("'") + shown + QStringLiteral("' işlemini silmek istediğinize emin misiniz?\n\n") + note;
}

QString entry_delete_status(const EntryDeleteOutcome& outcome) {
  switch (outcome.path) {
    case EntryDeletePath::Transfer:
      return outcome.mirror_deleted ? QStringLiteral("Virman işlemi silindi.")
                                    : QStringLiteral("Virman işlemi silindi (karşı taraftaki kayıt bulunamadı).");
    case EntryDeletePath::Reversal:
      return QStringLiteral("İşlem geri alındı (Stok/Kasa iade edildi).");
    case EntryDeletePath::ListOnly:
      break;
  }
  return QStringLiteral("İşlem kaydı silindi.");
}

namespace {

// The other person of a transfer line: after the arrow of its summary, else its record's receiver
// for a line sent and its sender for a line received.
QString transfer_counterparty(const HistoryDescription& record, bool sent) {
  const QString main_desc = record.main_desc();
  QString other;
  if (main_desc.startsWith(kSentPrefix))
    other = main_desc.mid(kSentPrefix.size());
  else if (main_desc.startsWith(kReceivedPrefix))
    other = main_desc.mid(kReceivedPrefix.size());
  else
    other = sent ? record.target_person() : record.source_person();
  return other.trimmed();
}

// Read and locked on the delete's cursor.
std::optional<QString> find_mirror(const QuickEntryServices& services, const CustomerHistoryEvent& event,
                                   core::Cursor& cursor) {
  const QString type_text = entry_type_text(event.event_type);
  QString mirror_type;
  if (type_text.contains(QStringLiteral("GÖNDERİLEN")))
    mirror_type = kReceivedType;
  else if (type_text.contains(QLatin1String("ALINAN")))
    mirror_type = kSentType;
  else
    return std::nullopt;

  const bool sent = mirror_type == kReceivedType;
  const QString other = transfer_counterparty(HistoryDescription::read(event.description), sent);
  if (other.isEmpty()) return std::nullopt;
  const QString person = event.person_full_name.trimmed();

  CustomerHistoryManager& history = need(services.customer_history_manager, "customer_history_manager");
  // Date, amounts and asset are compared on the stored values; names, types and the asset's exact
  // spelling in C++, since the server compares text blind to case.
  const QString sql = QStringLiteral(
                          "SELECT m.id, m.person_full_name, m.event_type, m.description, m.currency, "
                          "e.currency AS own_currency "
                          "FROM customer_history_events e JOIN customer_history_events m "
                          "ON m.profile_id = e.profile_id AND m.event_date <=> e.event_date "
                          "AND m.debt_original = e.credit_original AND m.credit_original = e.debt_original "
                          "AND m.currency <=> e.currency AND m.id <> e.id "
                          "WHERE e.id = %s AND e.profile_id = %s AND m.person_full_name = %s FOR UPDATE");
  cursor.execute(sql, {event.id, history.profile_id, other});
  const core::Rows rows = cursor.fetchall();
  std::optional<QString> found;
  int matches = 0;
  for (const core::Row& row : rows) {
    if (row.value(QStringLiteral("person_full_name")).toString() != other) continue;
    if (entry_type_text(row.value(QStringLiteral("event_type")).toString()) != mirror_type) continue;
    if (row.value(QStringLiteral("currency")).toString() != row.value(QStringLiteral("own_currency")).toString())
      continue;
    // The mirror names this line's person as its other side: one person's transfers to two others
    // in one second each keep their own mirror.
    const QString named = transfer_counterparty(
        HistoryDescription::read(row.value(QStringLiteral("description")).toString()), !sent);
    if (!named.isEmpty() && named != person) continue;
    found = row.value(QStringLiteral("id")).toString();
    ++matches;
  }
  if (matches != 1) return std::nullopt;
  return found;
}

}  // namespace

EntryDeleteOutcome delete_statement_entry(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                          const CustomerHistoryEvent& event, bool affect_cash) {
  core::db::DataManager& data_manager = need(services.data_manager, "data_manager");
  CustomerHistoryManager& history = need(services.customer_history_manager, "customer_history_manager");
  EntryDeleteOutcome outcome{.path = entry_delete_path(event, affect_cash)};
  DeleteReversal reversal;
  if (outcome.path == EntryDeletePath::Reversal)
    reversal = plan_delete_reversal(services, depot_manager, event, entry_type_text(event.event_type));

  data_manager.db.transaction_scope([&](core::Cursor& cursor) {
    const QString& profile_id = history.profile_id;
    core::db::name_undo_operation(cursor, profile_id, event.id);
    outcome.mirror_deleted = false;
    if (outcome.path == EntryDeletePath::Transfer) {
      if (const std::optional<QString> mirror = find_mirror(services, event, cursor))
        outcome.mirror_deleted = history.delete_item(*mirror, &cursor);
    } else if (outcome.path == EntryDeletePath::Reversal) {
      if (reversal.stock) apply_stock_undo(*reversal.stock, cursor);
      if (reversal.pieces) put_pieces_back(services, *reversal.pieces, profile_id, cursor);
      if (reversal.counter) apply_counter_undo(services, *reversal.counter, profile_id, cursor);
      if (!reversal.related_id.isEmpty()) delete_related_rows(services, profile_id, reversal.related_id, cursor);
    }
    if (!history.delete_item(event.id, &cursor))
      qCWarning(lc_crm).noquote() << QStringLiteral("Silinecek kayıt bulunamadı: ") + event.id;
  });
  return outcome;
}

QString edited_entry_date(const QString& day_text, const QString& old_date) {
  const QDate day = QDate::fromString(day_text.trimmed(), QStringLiteral("d.M.yyyy"));
  if (!day.isValid()) return core::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  QTime time(0, 0);
  // A date alone carries no time to keep (the reader would give it the current one).
  if (old_date.contains(QLatin1Char(':')))
    if (const auto old = stock::BarcodeHistoryManager::_parse_event_datetime(old_date))
      time = QTime(old->time().hour(), old->time().minute(), old->time().second());
  return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

EntryEditOutcome edit_statement_entry(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                      const CustomerHistoryEvent& old_event, const QVariantMap& result,
                                      bool affect_cash) {
  core::db::DataManager& data_manager = need(services.data_manager, "data_manager");
  CustomerHistoryManager& history = need(services.customer_history_manager, "customer_history_manager");
  const QString type_text = entry_type_text(old_event.event_type);
  EditReversal reversal;
  if (affect_cash) reversal = plan_edit_reversal(services, depot_manager, old_event, type_text);

  const QString day_text = text_of(result.value(QStringLiteral("date")));
  const std::optional<QDateTime> old_at = stored_moment(services, old_event);
  const QString old_moment = old_at ? old_at->toString(Qt::ISODate) : QString();
  const QString description = text_of(result.value(QStringLiteral("description")));
  const bool incoming = old_event.credit_original > 0;
  const bool cash_line = text_of(result.value(QStringLiteral("type"))) == QLatin1String("Cash");

  EntryEditOutcome outcome;
  data_manager.db.transaction_scope([&](core::Cursor& cursor) {
    outcome = {};
    if (reversal.stock) apply_stock_undo(*reversal.stock, cursor);
    if (reversal.pieces) put_pieces_back(services, *reversal.pieces, history.profile_id, cursor);
    if (reversal.counter) apply_counter_undo(services, *reversal.counter, history.profile_id, cursor);
    if (reversal.money_line) undo_money_line(services, *reversal.money_line, cursor);

    if (!history.delete_item(old_event.id, &cursor))
      qCWarning(lc_crm).noquote() << QStringLiteral("Düzenlenecek kayıt bulunamadı: ") + old_event.id;

    CustomerHistoryEvent replacement{.person_full_name = old_event.person_full_name,
                                     .event_date = edited_entry_date(day_text, old_moment),
                                     .event_type = QString(),
                                     .description = QString()};
    if (cash_line) {
      const double amount = _safe_to_float(result.value(QStringLiteral("amount")), 0.0);
      const QString currency = text_of(result.value(QStringLiteral("currency")));
      cash::FinancialTransactionManager* manager = nullptr;
      if (const auto account = pair_of(result.value(QStringLiteral("account_data"))); affect_cash && account) {
        const TransactionManagers& managers =
            account->first == QLatin1String("cash") ? services.cash_managers : services.card_managers;
        manager = managers.value(account->second);
      }
      // No amount moves no money: an edit of a settled counter line leaves no empty row in the till.
      if (manager && amount > 0) {
        const core::db::FinancialTransaction row{
            .transaction_date = day_text,
            .transaction_type = incoming ? QStringLiteral("Income") : QStringLiteral("Expense"),
            .original_amount = amount,
            .currency = currency,
            .base_amount = to_base(services, amount, currency),
            .description = old_event.person_full_name + QStringLiteral(" - ") + description,
        };
        manager->add_item(row, &cursor);
        outcome.money_row_id = row.id;
      }
      replacement.event_type = QStringLiteral("DÜZENLENDİ (NAKİT)");
      replacement.credit_original = incoming ? amount : 0.0;
      replacement.debt_original = incoming ? 0.0 : amount;
      replacement.currency = currency;
      replacement.description = description;
      replacement.related_id = outcome.money_row_id;
    } else {
      const double quantity = _safe_to_float(result.value(QStringLiteral("quantity")), 0.0);
      const QString product = text_of(result.value(QStringLiteral("product")));
      const QString depot = text_of(result.value(QStringLiteral("depot")));
      // Nothing to move without a product and a quantity.
      if (affect_cash && !product.isEmpty() && quantity > 0) {
        const EditKinds kinds = edit_kinds(services, type_text);
        double price = 0.0;
        if (const auto definition = kinds.definitions->find_by_attribute(QStringLiteral("product_name"), product))
          price = to_base(services, definition->default_purchase_price, definition->purchase_currency);
        if (incoming)
          kinds.stock->add_or_update_stock(product, quantity, price, depot, &cursor);
        else
          stock::remove_stock_or_raise(*kinds.stock, product, quantity, depot, cursor);
      }
      replacement.event_type = incoming ? QStringLiteral("DÜZENLENDİ (GİRİŞ)") : QStringLiteral("DÜZENLENDİ (ÇIKIŞ)");
      replacement.credit_original = incoming ? quantity : 0.0;
      replacement.debt_original = incoming ? 0.0 : quantity;
      replacement.currency = product;
      replacement.description = depot + QStringLiteral(" - ") + description;
    }
    history.add_item(replacement, &cursor);
    outcome.new_event_id = replacement.id;
  });
  return outcome;
}

}  // namespace crm
