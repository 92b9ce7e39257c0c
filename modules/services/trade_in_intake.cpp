/*
 * Takes goods a customer hands over as payment into stock. A payment part is first read into a
 * goods description, then stored either as one quantity of a product or as single barcoded pieces,
 * each with a stock item and a barcode history entry. Both ways end with one stock movement. The
 * writes go through the caller's cursor, so undoing them after an exception is up to the caller's
 * transaction.
 */
#include "modules/services/trade_in_intake.h"

#include "core/config.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "core/records/records_stock.h"
#include "modules/cash/currency_manager.h"
#include "modules/sales/payment_parts.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/gold_piece.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"

#include <vector>

namespace services {

namespace {

struct Piece {
  QString barcode;
  double gram = 0.0;
  QString karat;
};

// Chooses the unit cost in order: the cost credited by the payment, else the product's default
// purchase price, converted to the base currency when there is a currency manager, else zero for a
// product without a definition.
double purchase_price(const TradeInLedger& ledger, const TradeInGoods& goods) {
  if (goods.credited_unit_cost) return *goods.credited_unit_cost;
  const QString& product_name = goods.product_name;
  const auto definition = ledger.product_manager.find_by_attribute(QStringLiteral("product_name"), product_name);
  if (!definition) return 0.0;
  if (!ledger.currency_manager) return definition->default_purchase_price;
  return ledger.currency_manager->_convert_to_base_currency(definition->default_purchase_price,
                                                            definition->purchase_currency);
}

}  // namespace

const Json* part_value(const Json& part, const char* key) {
  if (!part.is_object()) return nullptr;
  const auto it = part.find(key);
  // Points into the part itself, so the result is valid only while the part lives unchanged; a
  // JSON null counts as absent.
  return it == part.end() || it->is_null() ? nullptr : &*it;
}

QString part_text(const Json& part, const char* key) {
  const Json* value = part_value(part, key);
  return value ? core::json::value_text(*value) : QString();
}

TradeInGoods trade_in_goods(const Json& part, double quantity) {
  // For goods, the part's account_id carries the product name, not an account.
  TradeInGoods goods{.product_name = part_text(part, "account_id"),
                     .quantity = quantity,
                     .depot_name = part_text(part, "depot_name")};
  if (goods.depot_name.isEmpty()) goods.depot_name = core::get_default_depot_name();
  if (const Json* pieces = part_value(part, "gold_details"); pieces && pieces->is_array()) goods.gold_details = *pieces;
  goods.credited_unit_cost = sales::credited_unit_cost(part, quantity);
  return goods;
}

void take_in_trade_goods(const TradeInLedger& ledger, const TradeInGoods& goods, const QString& source,
                         const QString& buy_method, core::Cursor& cursor) {
  const auto log = [&](double quantity) {
    ledger.stock_movement_manager.add_log(ledger.stock_manager._stock_type_value(), goods.product_name,
                                          QStringLiteral("Alis"), quantity, source, goods.depot_name,
                                          QStringLiteral("Takas Tahsilat"),
                                          ledger.user_name.isEmpty() ? QStringLiteral("Admin") : ledger.user_name,
                                          &cursor);
  };
  // Without listed pieces the whole quantity is added under the product name at once.
  if (goods.gold_details.empty()) {
    ledger.stock_manager.add_or_update_stock(goods.product_name, goods.quantity,
                                             purchase_price(ledger, goods), goods.depot_name, &cursor);
    log(goods.quantity);
    return;
  }

  // Every piece is checked before the first is stored: a piece that cannot reach stock must not
  // leave the customer credited for it.
  std::vector<Piece> pieces;
  for (const Json& raw : goods.gold_details) {
    Piece piece{.barcode = part_text(raw, "barcode").trimmed(),
                .gram = sales::payment_number(part_value(raw, "gram")),
                .karat = part_text(raw, "karat").trimmed()};
    // Written as a negation so that a NaN weight is refused along with zero and negative ones.
    if (piece.barcode.isEmpty() || !(piece.gram > 0))
      throw core::ValidationError(QString::fromUtf8(stock::kGoldDetailsMissing));
    pieces.push_back(piece);
  }
  // The row mapping would store a piece of an unknown depot without any depot.
  if (!ledger.stock_manager.depot_manager.get_id_by_name(goods.depot_name))
    throw core::ValidationError(QStringLiteral("Depo bulunamadı: ") + goods.depot_name);

  // Worked out once, so all pieces of one trade-in carry the same price.
  const double price = purchase_price(ledger, goods);
  for (const Piece& piece : pieces) {
    // Each piece is its own stock item of quantity 1, told apart by its barcode.
    core::db::StockItem item{.item_type = goods.product_name, .quantity = 1.0, .depot_name = goods.depot_name};
    item.purchase_price_base = price;
    item.unique_barcode = piece.barcode;
    item.quantity_gr = piece.gram;
    ledger.stock_manager.add_item(item, &cursor);
    ledger.barcode_history_manager.register_buy(piece.barcode, goods.product_name, piece.gram, piece.karat, source,
                                                price, buy_method, &cursor);
  }
  // Counts pieces, not goods.quantity: three pieces give three stock items and one movement of 3.
  log(static_cast<double>(pieces.size()));
}

}  // namespace services
