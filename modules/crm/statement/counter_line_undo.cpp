#include "modules/crm/statement/counter_line_undo.h"

#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/stored_json.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/history_description.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/statement/reverse_depot.h"
#include "modules/crm/value_readers.h"
#include "modules/sales/cart_line.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"

#include <cmath>

namespace crm {

using core::db::CustomerHistoryEvent;
using namespace quick;

bool is_counter_record(const QString& mode) { return mode.contains(QLatin1String("(POS)")); }
bool is_counter_sale(const QString& mode) { return is_counter_record(mode) && mode.contains(QLatin1String("Sale")); }

namespace {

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

// One row the counter posting wrote to the stock log for a cart line: the product, the quantity
// and the depot the line left or entered.
struct PostingLogRow {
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
    out.push_back(PostingLogRow{.product = row.value(QStringLiteral("product_name")).toString(),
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

}  // namespace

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
  // The cart moved in the stock its mode names.
  undo.manager = &kind_stock_manager(services, line_stock_kind(definition_books(services), QString(), mode, type_text));
  undo.pieces_back = stock::PiecesBack{.manager = undo.manager,
                                       .pieces = {},
                                       .sale = stock::line_sale(event.id, event.event_date, event.person_full_name)};
  undo.pieces_out = stock::PiecesOut{
      .manager = undo.manager, .pieces = {}, .line_id = event.id, .person = event.person_full_name};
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
    if (barcode.isEmpty()) {
      if (!(quantity > 0)) continue;
      StockUndo back = plan_stock_undo(*undo.manager, depot_manager, product, quantity, preferred, sale);
      // Back at what it cost as it left, the rows the sale took from, where the line's cost is of
      // the unit put back; the depot's cost now only for a line that tells none.
      if (sale && line && std::abs(sales::quantity_basis(*line) - quantity) < 1e-6)
        if (const double cost = json_member_number(*line, "cost_price_base"); cost > 0) back.price = cost;
      undo.quantities.push_back(back);
      continue;
    }
    if (!sale) {
      // A piece gone since cannot leave again: its undo refuses it by its code.
      undo.pieces_out.pieces.push_back({.product = product, .barcode = barcode});
      continue;
    }
    const std::optional<core::db::StockItem> in_stock = live_piece(*undo.manager, barcode);
    stock::PieceUndo piece{.product = product,
                           .barcode = barcode,
                           .grams = json_member_number(detail, "gram"),
                           .depot = _resolve_event_reverse_depot(depot_manager, *undo.manager, product, 1.0,
                                                                 preferred, true),
                           .price = 0.0,
                           .in_stock = in_stock.has_value()};
    if (!(piece.grams > 0)) piece.grams = quantity;
    // The piece's own cost: its sale line's, else its card's; the other pieces' average only for a
    // piece known by neither.
    if (line) piece.price = json_member_number(*line, "cost_price_base");
    if (!(piece.price > 0))
      if (const auto card = need(services.barcode_history_manager, "barcode_history_manager").get_history(barcode))
        piece.price = card->buy_price;
    if (!(piece.price > 0)) piece.price = average_cost(*undo.manager, product, piece.depot);
    undo.pieces_back.pieces.push_back(piece);
  }
  return undo;
}

void apply_counter_undo(const QuickEntryServices& services, const CounterUndo& undo, const QString& profile_id,
                        core::Cursor& cursor) {
  stock::put_pieces_back(services.data_manager->db, profile_id, undo.pieces_back,
                         need(services.stock_movement_manager, "stock_movement_manager"), services.user_name,
                         undo_meta(), cursor);
  stock::take_pieces_out(services.data_manager->db, profile_id, undo.pieces_out,
                         need(services.stock_movement_manager, "stock_movement_manager"), services.user_name,
                         undo_meta(), cursor);
  for (const StockUndo& quantity : undo.quantities) {
    apply_stock_undo(quantity, cursor);
    log_stock_undo(services, quantity, undo.pieces_back.sale.person, cursor);
  }
  if (!undo.sale_id.isEmpty()) delete_related_rows(services, profile_id, undo.sale_id, cursor);
  delete_rows(services, profile_id, QStringLiteral("financial_transactions"),
              money_rows_naming_line(profile_id, undo.event_id, cursor), cursor);
}

}  // namespace crm
