/*
 * Runs stock removals and the adding of single pieces on the cursor of a surrounding posting. The
 * removals call StockManager and turn its false answers into exceptions; what left stock comes
 * back as a cost or as a PiecesTaken. No transaction is opened here, so the caller must let the
 * exceptions through for its posting to fail.
 */
#include "modules/stock/stock_posting_steps.h"

#include "core/errors.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/records_stock.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"

namespace stock {
namespace {

QString qty_text(double qty) { return QString::fromStdString(core::json::format_double(qty)); }

}  // namespace

double remove_stock_or_raise(StockManager& stock_mgr, const QString& product_name, double qty, const QString& depot,
                             core::Cursor& cursor) {
  bool removed = false;
  double taken_cost = 0.0;
  try {
    removed = stock_mgr.remove_stock(product_name, qty, depot, &cursor, &taken_cost);
  } catch (const core::DatabaseError& e) {
    // Caught ahead of the general handler, which would otherwise report a database failure as
    // missing stock.
    core::rethrow_as_database_failure(e);
  } catch (const std::exception& e) {
    qCWarning(lc_config).noquote() << QStringLiteral("Stok düşme hatası: ") + QString::fromUtf8(e.what());
  }
  if (!removed) {
    throw core::ValidationError(QStringLiteral("Stok düşümü yapılamadı: ") + product_name + QStringLiteral(" / ") +
                                depot + QStringLiteral(" / ") + qty_text(qty));
  }
  return taken_cost;
}

// No value means the piece was not among those taken, which differs from a piece taken at zero
// cost.
std::optional<PieceHeld> PiecesTaken::of(const QString& barcode) const {
  const auto it = by_code.constFind(barcode);
  if (it == by_code.constEnd()) return std::nullopt;
  return it.value();
}

double PiecesTaken::value() const {
  double total = 0.0;
  // A piece of 3.5 grams at 100 gives 350, and one without grams at 80 counts once and gives 80,
  // together 430.
  for (const PieceHeld& piece : by_code) total += (piece.grams > 0 ? piece.grams : 1.0) * piece.cost;
  return total;
}

PiecesTaken remove_barcodes_or_raise(StockManager& stock_mgr, const QStringList& barcodes, const QString& depot,
                                     core::Cursor& cursor) {
  // The stock manager would answer an empty list with false, and the message below would then name
  // no barcode.
  if (barcodes.isEmpty()) throw core::ValidationError(QStringLiteral("Stok düşümü için barkod seçilmedi."));
  bool removed = false;
  core::Rows rows;
  try {
    removed = stock_mgr.remove_stock_by_barcodes(barcodes, depot, &cursor, &rows);
  } catch (const core::DatabaseError& e) {
    core::rethrow_as_database_failure(e);
  } catch (const std::exception&) {
    // The stock manager has logged the cause.
  }
  if (!removed) {
    throw core::ValidationError(QStringLiteral("Barkodlu stok düşümü yapılamadı: ") +
                                barcodes.join(QStringLiteral(", ")) + QStringLiteral(" / ") + depot);
  }
  PiecesTaken taken;
  for (const core::Row& row : rows)
    taken.by_code.insert(row.value(QStringLiteral("unique_barcode")).toString(),
                         {.grams = row_double(row, "quantity_gr"), .cost = row_double(row, "purchase_price_base")});
  return taken;
}

void add_piece_or_raise(StockManager& stock_mgr, const QString& product_name, double grams, const QString& barcode,
                        const QString& depot, double unit_cost, core::Cursor& cursor, const QString& row_id) {
  // The row mapping would store a piece of an unknown depot without any depot.
  if (!stock_mgr.depot_manager.get_id_by_name(depot, &cursor)) {
    throw core::ValidationError(QStringLiteral("Depo bulunamadı: ") + depot);
  }
  // A piece counts as 1 whatever it weighs; its weight goes to quantity_gr, and unit_cost is per
  // gram when there is one, as PiecesTaken::value reckons.
  core::db::StockItem item{
      .item_type = product_name,
      .quantity = 1.0,
      .depot_name = depot,
  };
  item.purchase_price_base = unit_cost;
  item.unique_barcode = barcode;
  item.quantity_gr = grams;
  // An empty row_id leaves the item's id as it is.
  if (!row_id.isEmpty()) item.id = row_id;
  stock_mgr.add_item(item, &cursor);
}

}  // namespace stock
