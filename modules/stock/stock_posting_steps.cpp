#include "modules/stock/stock_posting_steps.h"

#include "core/errors.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/records_stock.h"
#include "modules/stock/stock_manager.h"

namespace stock {
namespace {

QString qty_text(double qty) { return QString::fromStdString(core::json::format_double(qty)); }

}  // namespace

void remove_stock_or_raise(StockManager& stock_mgr, const QString& product_name, double qty, const QString& depot,
                           core::Cursor& cursor) {
  bool removed = false;
  try {
    removed = stock_mgr.remove_stock(product_name, qty, depot, &cursor);
  } catch (const core::DatabaseError& e) {
    core::rethrow_as_database_failure(e);
  } catch (const std::exception& e) {
    qCWarning(lc_config).noquote() << QStringLiteral("Stok düşme hatası: ") + QString::fromUtf8(e.what());
  }
  if (!removed) {
    throw core::ValidationError(QStringLiteral("Stok düşümü yapılamadı: ") + product_name + QStringLiteral(" / ") +
                                depot + QStringLiteral(" / ") + qty_text(qty));
  }
}

void remove_barcodes_or_raise(StockManager& stock_mgr, const QStringList& barcodes, const QString& depot,
                              core::Cursor& cursor) {
  if (barcodes.isEmpty()) throw core::ValidationError(QStringLiteral("Stok düşümü için barkod seçilmedi."));
  bool removed = false;
  try {
    removed = stock_mgr.remove_stock_by_barcodes(barcodes, depot, &cursor);
  } catch (const core::DatabaseError& e) {
    core::rethrow_as_database_failure(e);
  } catch (const std::exception&) {
    // The stock manager has logged the cause.
  }
  if (!removed) {
    throw core::ValidationError(QStringLiteral("Barkodlu stok düşümü yapılamadı: ") +
                                barcodes.join(QStringLiteral(", ")) + QStringLiteral(" / ") + depot);
  }
}

void add_piece_or_raise(StockManager& stock_mgr, const QString& product_name, double grams, const QString& barcode,
                        const QString& depot, double unit_cost, core::Cursor& cursor, const QString& row_id) {
  // The row mapping would store a piece of an unknown depot without any depot.
  if (!stock_mgr.depot_manager.get_id_by_name(depot, &cursor)) {
    throw core::ValidationError(QStringLiteral("Depo bulunamadı: ") + depot);
  }
  core::db::StockItem item{
      .item_type = product_name,
      .quantity = 1.0,
      .depot_name = depot,
  };
  item.purchase_price_base = unit_cost;
  item.unique_barcode = barcode;
  item.quantity_gr = grams;
  if (!row_id.isEmpty()) item.id = row_id;
  stock_mgr.add_item(item, &cursor);
}

}  // namespace stock
