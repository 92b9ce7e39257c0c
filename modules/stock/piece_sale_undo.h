#pragma once

// Undoing the sale a statement line made of barcoded pieces. No movement is removed: the piece's
// history and the stock movement log each gain a movement telling the sale undone, whether the
// piece comes back with it (still gone with the line: its own stock row again, unsold) or stays
// where a later deal left it (bought back or sold again since). Every write joins the caller's
// cursor; change events carry the caller's meta.

#include "core/database/db_adapters.h"
#include "core/records/change_capture.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace stock {

class StockManager;
class StockMovementManager;

// The sale a line made as its pieces' sale movements name it: by the line's id, and for sales
// stored before movements named their line, by the time to the minute (empty when the line's date
// does not read) and the buyer.
struct LineSale {
  QString line_id;
  QString moment;
  QString person;
};

LineSale line_sale(const QString& line_id, const QVariant& line_date, const QString& person);

// One sold piece, put back as its own barcoded row. `grams` and `price` stand for a sale that does
// not tell its piece: the sale movement's own weight and cost come first.
struct PieceUndo {
  QString product;
  QString barcode;
  double grams = 0.0;
  QString depot;
  double price = 0.0;
  // In stock when the plan was read: never stocked twice, whatever its history says.
  bool in_stock = false;
};

// The pieces a line sold, to put back when its sale still holds them.
struct PiecesBack {
  StockManager* manager = nullptr;
  std::vector<PieceUndo> pieces;
  LineSale sale;
};

// Decided under the lock, since a piece may have been bought back or sold again since the plan:
// each piece still gone with the line comes back as its own row, unsold, its sell fields those of
// the latest sale that still stands (empty when none); a piece without history comes back too.
// The log's movement ("Satış İptali", from the buyer) is written by `user`: of one piece into its
// depot when it came back, of none when it stayed.
void put_pieces_back(core::BaseDBAdapter& db, const QString& profile_id, const PiecesBack& back,
                     StockMovementManager& log, const QString& user, const core::db::OrderedRow& meta,
                     core::Cursor& cursor);

}  // namespace stock
