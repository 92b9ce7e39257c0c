// The stock side of a counter posting: goods of trade parts and the stock of every cart line, with
// barcode history and the movement log. Every call runs on the posting's cursor.

#include "core/config.h"
#include "core/records/records_stock.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "modules/calculations.h"
#include "modules/sales/payment_parts.h"
#include "modules/sales/transaction_service.h"
#include "modules/sales/transaction_service_internal.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace sales {

using namespace posting;

namespace {

QString qty_text(double qty) { return QString::fromStdString(core::json::format_double(qty)); }

// An empty depot text falls back to the default depot here, unlike a cart line, where a name that
// is present but empty is kept.
QString depot_or_default(const Json& part) {
  const QString depot = text_of(part, "depot_name");
  return depot.isEmpty() ? core::get_default_depot_name() : depot;
}

}  // namespace

// The returned figure is the value of the stock that was taken; _line_step divides it by the
// line's quantity basis to cost the sale.
double TransactionService::_remove_stock_or_raise(stock::StockManager& stock_mgr, const QString& product_name,
                                                  double qty, const QString& depot, core::Cursor& cursor) {
  return stock::remove_stock_or_raise(stock_mgr, product_name, qty, depot, cursor);
}

// The result answers both for the whole batch, value(), and for one piece, of(barcode), which the
// callers hand on to the sale history.
stock::PiecesTaken TransactionService::_remove_barcodes_or_raise(stock::StockManager& stock_mgr,
                                                                 const QStringList& barcodes, const QString& depot,
                                                                 core::Cursor& cursor) {
  return stock::remove_barcodes_or_raise(stock_mgr, barcodes, depot, cursor);
}

// The test is written as !(qty > 0) so that a NaN quantity is refused along with zero and negative
// ones; qty <= 0 would let NaN through.
void TransactionService::_add_stock_or_raise(stock::StockManager& stock_mgr, const QString& product_name, double qty,
                                             double unit_cost, const QString& depot, core::Cursor& cursor) {
  // A line or trade part posted without its goods would leave the money and the stock apart.
  if (!(qty > 0)) {
    throw core::ValidationError(QStringLiteral("Stok eklenemedi: ") + product_name + QStringLiteral(" / ") + depot +
                                QStringLiteral(" / ") + qty_text(qty));
  }
  stock_mgr.add_or_update_stock(product_name, qty, unit_cost, depot, &cursor);
}

void TransactionService::_add_piece_or_raise(stock::StockManager& stock_mgr, const QString& product_name,
                                             double grams, const QString& barcode, const QString& depot,
                                             double unit_cost, core::Cursor& cursor) {
  stock::add_piece_or_raise(stock_mgr, product_name, grams, barcode, depot, unit_cost, cursor);
}

// Gathers the distinct positions that this posting will reduce by quantity and locks the rows of
// all of them in one call. Without it, each removal would lock its own rows in cart order, and two
// postings holding the same products in a different order could wait on each other. It has to run
// before _line_step and _trade_step, and its choice of lines, products and depots must stay in
// step with theirs.
void TransactionService::_lock_stock_rows(const Posting& p, core::Cursor& cursor) {
  struct Position {
    stock::StockManager* manager;
    QString product;
    QString depot;
    bool operator==(const Position&) const = default;
  };
  std::vector<Position> positions;
  const auto add = [&positions](stock::StockManager* manager, const QString& product, const QString& depot) {
    const Position position{manager, product, depot};
    // Two lines of the same product, depot and manager count once, so a cart of just those two
    // yields one position and needs no joint lock.
    if (std::find(positions.begin(), positions.end(), position) == positions.end()) positions.push_back(position);
  };
  // A sale sends the cart lines out and takes trade goods in; a purchase does the reverse. So only
  // one of the two lists loses stock, and only that one is searched.
  if (p.is_sale) {
    for (const CartLine& line : p.products_sold_data) {
      // Passed over without an error here, since _line_step raises for such a line.
      if (!line.is_object()) continue;
      const Json* given = line.member(CartLine::Member::unique_barcode);
      // These lines leave by piece, not by quantity. Barcodes count for "Product" stock only, the
      // same condition _line_step uses to choose between the two removals.
      if (p.stock_type == QLatin1String("Product") && given && !_to_barcode_list(*given).isEmpty()) continue;
      const Json* depot = get(line, CartLine::Member::depot_name);
      add(p.current_stock_mgr, text_of(line, CartLine::Member::type),
          depot ? value_text(*depot) : core::get_default_depot_name());
    }
  } else {
    // Trade goods given out without pieces leave the manufactured-goods stock first in, first out.
    for (const Json& part : p.payment_breakdown) {
      if (text_of(part, "method_type") != QLatin1String("product")) continue;
      const Json* pieces = get(part, "gold_details");
      bool barcoded = false;
      // One piece with a non-blank barcode is enough to make _trade_step remove by barcode, so the
      // part then needs no position here.
      if (pieces && pieces->is_array())
        for (const Json& piece : *pieces) barcoded = barcoded || !text_of(piece, "barcode").trimmed().isEmpty();
      const QString product = text_of(part, "account_id");
      if (barcoded || product.isEmpty()) continue;
      add(&need(managers.stock_manager, "stock_manager"), product, depot_or_default(part));
    }
  }
  // One position's removal locks its own rows in id order already.
  if (positions.size() < 2) return;
  QStringList ids;
  for (const Position& position : positions)
    ids += position.manager->in_stock_row_ids(cursor, position.product, position.depot);
  stock::lock_stock_rows(cursor, ids);
}

// Moves the goods of one trade part, against the direction of the cart: into stock on a sale, out
// of it on a purchase. The movement is logged before the stock changes, but on the same cursor, so
// when the stock step raises, the log row is undone with the caller's transaction.
void TransactionService::_trade_step(Posting& p, const Json& part, core::Cursor& cursor) {
  const QString prod_name = text_of(part, "account_id");
  const Json* amount = get(part, "amount");
  const double qty_pay = amount ? _to_float(*amount) : 0.0;
  const QString depot = depot_or_default(part);
  const Json* pieces_raw = get(part, "gold_details");
  const Json pieces = pieces_raw && pieces_raw->is_array() ? *pieces_raw : Json::array();
  // A part with no product name or no positive amount moves nothing and logs nothing; it is not an
  // error.
  if (prod_name.isEmpty() || qty_pay <= 0) return;

  // Trade goods always move on the manufactured-goods stock, whatever the cart holds.
  stock::StockManager& stock_mgr = need(managers.stock_manager, "stock_manager");
  // May be null: trade pieces then still move, only without history. _line_step, by contrast,
  // insists on this manager whenever it handles barcoded products.
  stock::BarcodeHistoryManager* history = managers.barcode_history_manager;

  stock::StockMovementManager& movements = need(managers.stock_movement_manager, "stock_movement_manager");
  if (p.is_sale) {
    // Taken in as a purchase is: from the person into the depot.
    movements.add_log(QStringLiteral("Product"), prod_name, QStringLiteral("Alis"), qty_pay, p.person_name, depot,
                      QStringLiteral("Takas Tahsilat"), _user_name(), &cursor);
    // The goods cost what the shop credited for them; the definition's price only stands in when
    // nothing was credited.
    const std::optional<double> credited = credited_unit_cost(part, qty_pay);
    // Stays 0 when nothing was credited and the product has no definition either; the goods are
    // then still taken in, at no cost.
    double unit_cost = 0.0;
    if (credited) {
      unit_cost = *credited;
    } else if (auto definition = need(managers.product_manager, "product_manager")
                                     .find_by_attribute(QStringLiteral("product_name"), prod_name)) {
      // The definition's price is in its own purchase currency, so it is converted before it
      // becomes a stock cost.
      unit_cost = _to_base(definition->default_purchase_price, definition->purchase_currency);
    }
    if (pieces.empty()) {
      _add_stock_or_raise(stock_mgr, prod_name, qty_pay, unit_cost, depot, cursor);
      return;
    }
    // Stock grows by the grams of the pieces, not by the part's amount. Pieces of 4 and 6 grams
    // make two entries, both at the one unit cost worked out above, while the movement log holds a
    // single row with the amount.
    for (const Json& piece : pieces) {
      const QString barcode = text_of(piece, "barcode").trimmed();
      const Json* gram_raw = get(piece, "gram");
      const double gram = gram_raw ? _to_float(*gram_raw) : 0.0;
      const QString karat = text_of(piece, "karat").trimmed();
      if (barcode.isEmpty() || gram <= 0) continue;  // refused before the transaction opened
      _add_piece_or_raise(stock_mgr, prod_name, gram, barcode, depot, unit_cost, cursor);
      if (history) {
        history->register_buy(barcode, prod_name, gram, karat, p.person_name, unit_cost,
                              QStringLiteral("POS Takas Tahsilat"), &cursor);
      }
    }
    return;
  }

  // Given out as a sale is: from the depot to the person.
  movements.add_log(QStringLiteral("Product"), prod_name, QStringLiteral("Satis"), qty_pay, depot, p.person_name,
                    QStringLiteral("Takas Ödeme"), _user_name(), &cursor);
  if (pieces.empty()) {
    _remove_stock_or_raise(stock_mgr, prod_name, qty_pay, depot, cursor);
    return;
  }
  QStringList barcodes;
  for (const Json& piece : pieces) {
    const QString barcode = text_of(piece, "barcode").trimmed();
    if (!barcode.isEmpty()) barcodes << barcode;
  }
  // Pieces that carry no barcode at all are treated like a part without pieces: the amount leaves
  // by quantity. This is the case for which _lock_stock_rows locked the position.
  if (barcodes.isEmpty()) {
    _remove_stock_or_raise(stock_mgr, prod_name, qty_pay, depot, cursor);
    return;
  }
  // Removal comes before the history, so no piece is recorded as given out unless the stock
  // accepted all of them, and the history can use what was taken for each barcode.
  const stock::PiecesTaken taken = _remove_barcodes_or_raise(stock_mgr, barcodes, depot, cursor);
  if (!history) return;
  const Json* unit_price = get(part, "unit_price");
  // The part has one unit price, so each piece is recorded at that same price, or at 0 when none
  // is given.
  const double price = unit_price ? _to_float(*unit_price) : 0.0;
  for (const QString& barcode : barcodes) {
    history->register_sell(barcode, p.person_name, price, QStringLiteral("POS Takas Ödeme"), &cursor, depot,
                           p.event_date_iso, QStringLiteral("Sistem"), QString(), taken.of(barcode));
  }
}

// Posts one cart line: goods out on a sale, goods in on a purchase, then one movement row.
// p.current_stock_mgr must be set beforehand, as it is dereferenced unchecked, and
// p.detail_by_barcode should already hold the per-piece rows, since a barcode without one falls
// back to the line's own values. On a sale the line itself may change, by receiving its cost
// price.
void TransactionService::_line_step(Posting& p, CartLine& line, core::Cursor& cursor) {
  using Member = CartLine::Member;
  if (!line.is_object()) throw core::ValidationError(QStringLiteral("Satılan ürün satırı okunamadı."));
  // A present but empty depot name stays empty; only a missing one takes the default.
  const Json* depot_raw = get(line, Member::depot_name);
  const QString depot = depot_raw ? value_text(*depot_raw) : core::get_default_depot_name();
  const QString product = text_of(line, Member::type);
  const Json* qty_raw = get(line, Member::quantity);
  const double qty = qty_raw ? _to_float(*qty_raw) : 0.0;
  const QString currency = get(line, Member::currency) ? text_of(line, Member::currency) : p.display_currency;
  const Json* price_raw = get(line, Member::unit_price);
  const double unit_price = price_raw ? _to_float(*price_raw) : 0.0;
  const Json* grams_raw = get(line, Member::quantity_gr);
  const bool scrap = p.stock_type == QLatin1String("Scrap");
  // Scrap is stocked by weight: a line with quantity 2 and quantity_gr 15.5 moves 15.5, while the
  // movement log below still records 2. The quantity is passed as the fallback for the gram
  // reading.
  const double moved = scrap && grams_raw ? _to_float(*grams_raw, qty) : qty;
  stock::StockManager& stock_mgr = *p.current_stock_mgr;
  stock::StockMovementManager& movements = need(managers.stock_movement_manager, "stock_movement_manager");
  // A named local, not a temporary, because detail returns a reference to it for barcodes that
  // have no row of their own.
  const Json empty_row = Json::object();
  auto detail = [&](const QString& barcode) -> const Json& {
    const auto it = p.detail_by_barcode.constFind(barcode);
    return it == p.detail_by_barcode.constEnd() ? empty_row : it.value();
  };

  if (p.is_sale) {
    const Json* given = line.member(Member::unique_barcode);
    // On a sale only "Product" lines are taken by barcode; barcodes on any other stock type are
    // ignored and the line leaves by quantity.
    const QStringList barcodes =
        p.stock_type == QLatin1String("Product") && given ? _to_barcode_list(*given) : QStringList();
    double taken_value = 0.0;
    if (!barcodes.isEmpty()) {
      const stock::PiecesTaken taken = _remove_barcodes_or_raise(stock_mgr, barcodes, depot, cursor);
      taken_value = taken.value();
      stock::BarcodeHistoryManager& history = need(managers.barcode_history_manager, "barcode_history_manager");
      for (const QString& barcode : barcodes) {
        const Json* sell_raw = get(detail(barcode), "birim_fiyat");
        // A piece's own price wins over the line's, so pieces of one line can enter the history at
        // different prices.
        const double sell_price = sell_raw ? _to_float(*sell_raw, unit_price) : unit_price;
        history.register_sell(barcode, p.person_name, sell_price, QStringLiteral("POS Satis"), &cursor, depot,
                              p.event_date_iso, QStringLiteral("Sistem"), p.history_event_id, taken.of(barcode));
      }
    } else {
      taken_value = _remove_stock_or_raise(stock_mgr, product, moved, depot, cursor);
    }
    // The sale costs what it took: the rows it was taken from, each at its own price, never the
    // position's average (a row below zero would pull it under every price paid). Rows of no price
    // leave the cart's cost, the definition's price.
    const double basis = line.quantity_basis();
    // If the goods taken were worth 300 and the basis is 2, the line's cost becomes 150. The basis
    // check also keeps a zero from being divided by.
    if (taken_value > 0 && basis > 0) line.set_cost_price_base(taken_value / basis);
    movements.add_log(p.stock_type, product, QStringLiteral("Satis"), qty, depot, p.person_name,
                      QStringLiteral("Satis Fisi"), _user_name(), &cursor);
    return;
  }

  // Unlike on a sale, scrap lines may list barcodes here; they serve to find each piece's weight,
  // price and currency.
  const bool barcoded_kind = p.stock_type == QLatin1String("Product") || scrap;
  const Json* given = line.member(Member::unique_barcode);
  const QStringList barcodes = barcoded_kind && given ? _to_barcode_list(*given) : QStringList();
  for (const QString& barcode : barcodes) {
    const Json& row = detail(barcode);
    // NaN stands for "no readable number", so a real 0 in the row is kept and does not fall
    // through. The weight comes from the piece's row, then from the line, and ends as 0 when
    // neither gives one; for scrap, _add_stock_or_raise then refuses that 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Json* row_gram = get(row, "gram");
    double grams = row_gram ? _to_float(*row_gram, nan) : nan;
    if (std::isnan(grams)) grams = grams_raw ? _to_float(*grams_raw, nan) : nan;
    if (std::isnan(grams)) grams = 0.0;
    QString karat = text_of(row, "saflik");
    if (karat.isEmpty()) karat = text_of(line, Member::karat);
    karat = karat.trimmed();
    const Json* row_price = get(row, "birim_fiyat");
    const double piece_price = row_price ? _to_float(*row_price, unit_price) : unit_price;
    // Price and currency fall back separately: a piece with its own price but no currency is read
    // in the line's currency, and failing that in the display currency.
    QString piece_currency = text_of(row, "para_birimi");
    if (piece_currency.isEmpty()) piece_currency = text_of(line, Member::currency);
    if (piece_currency.isEmpty()) piece_currency = p.display_currency;
    // Stock and history take this converted cost, while log_islem below gets the price
    // unconverted.
    const double unit_cost = _to_base(piece_price, piece_currency);

    // Scrap joins the product's stock as grams, without its barcode. Only the other branch creates
    // a tracked piece, lists it in generated_barcodes and opens its history.
    if (scrap) {
      _add_stock_or_raise(stock_mgr, product, grams, unit_cost, depot, cursor);
    } else {
      _add_piece_or_raise(stock_mgr, product, grams, barcode, depot, unit_cost, cursor);
      p.generated_barcodes << barcode;
      need(managers.barcode_history_manager, "barcode_history_manager")
          .register_buy(barcode, product, grams, karat, p.person_name, unit_cost, QStringLiteral("POS Alis"),
                        &cursor);
    }
    calculations::log_islem(p.stock_type + QStringLiteral("_Purchase"), 1.0, piece_price, 0, piece_price);
  }
  // Without barcodes the line enters once as a whole. A zero amount is refused here, which undoes
  // the posting instead of logging an empty purchase.
  if (barcodes.isEmpty()) {
    _add_stock_or_raise(stock_mgr, product, moved, _to_base(unit_price, currency), depot, cursor);
  }
  // One row per line however many pieces it had: three barcodes make three stock entries but a
  // single movement.
  movements.add_log(p.stock_type, product, QStringLiteral("Alis"), qty, p.person_name, depot,
                    QStringLiteral("Alis Fisi"), _user_name(), &cursor);
}

}  // namespace sales
