#pragma once

// Stock steps of a larger posting, on the posting's cursor: each refusal of the ledger becomes an
// error, so the posting around it rolls back instead of reporting stock moved that did not move.

#include <QString>
#include <QStringList>

namespace core {
class Cursor;
}

namespace stock {

class StockManager;

// First in, first out; "Stok düşümü yapılamadı: product / depot / qty" when nothing was removed.
void remove_stock_or_raise(StockManager& stock_mgr, const QString& product_name, double qty, const QString& depot,
                           core::Cursor& cursor);
// "Barkodlu stok düşümü yapılamadı: barcodes / depot" when the pieces were not removed.
void remove_barcodes_or_raise(StockManager& stock_mgr, const QStringList& barcodes, const QString& depot,
                              core::Cursor& cursor);
// One barcoded piece as a new stock row, under `row_id` when given; "Depo bulunamadı: depot" for a
// depot the profile lacks.
void add_piece_or_raise(StockManager& stock_mgr, const QString& product_name, double grams, const QString& barcode,
                        const QString& depot, double unit_cost, core::Cursor& cursor,
                        const QString& row_id = QString());

}  // namespace stock
