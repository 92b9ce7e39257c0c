#pragma once

// Stock steps of a larger posting, on the posting's cursor: each refusal of the ledger becomes an
// error, so the posting around it rolls back instead of reporting stock moved that did not move.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {
class Cursor;
}

namespace stock {

class StockManager;

// A barcoded piece as it left stock: its own row's grams and unit cost.
struct PieceHeld {
  double grams = 0.0;
  double cost = 0.0;
};

// The pieces a removal took, by their stored codes.
struct PiecesTaken {
  QHash<QString, PieceHeld> by_code;
  std::optional<PieceHeld> of(const QString& barcode) const;
  // What they cost together: each piece's grams (its count when it has none) at its unit cost.
  double value() const;
};

// First in, first out; "Stok düşümü yapılamadı: product / depot / qty" when nothing was removed.
// Gives the cost of what was taken, from the rows it was taken from.
double remove_stock_or_raise(StockManager& stock_mgr, const QString& product_name, double qty, const QString& depot,
                             core::Cursor& cursor);
// "Barkodlu stok düşümü yapılamadı: barcodes / depot" when the pieces were not removed. Gives the
// pieces as they left.
PiecesTaken remove_barcodes_or_raise(StockManager& stock_mgr, const QStringList& barcodes, const QString& depot,
                                     core::Cursor& cursor);
// One barcoded piece as a new stock row, under `row_id` when given; "Depo bulunamadı: depot" for a
// depot the profile lacks.
void add_piece_or_raise(StockManager& stock_mgr, const QString& product_name, double grams, const QString& barcode,
                        const QString& depot, double unit_cost, core::Cursor& cursor,
                        const QString& row_id = QString());

}  // namespace stock
