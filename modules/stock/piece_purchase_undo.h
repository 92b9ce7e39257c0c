#pragma once

// Undoing the purchase a statement line made of barcoded pieces. Each piece leaves as its own row
// (exactly its code, from the depot it is in now); no movement is removed: its history gains a
// movement telling the purchase undone and the stock movement log an "Alış İptali" row to the
// seller. A piece no longer in stock, or bought again by a later deal, refuses the whole undo
// naming the piece: no other row is taken in its place. Every write joins the caller's cursor;
// change events carry the caller's meta.

#include "core/database/db_adapters.h"
#include "core/records/change_capture.h"

#include <QString>

#include <vector>

namespace stock {

class StockManager;
class StockMovementManager;

struct PieceBought {
  QString product;
  QString barcode;
};

// The pieces a line bought, to take out again.
struct PiecesOut {
  StockManager* manager = nullptr;
  std::vector<PieceBought> pieces;
  // The line, as its pieces' entry movements name it, and whom it bought from.
  QString line_id;
  QString person;
};

// Decided under the lock, since a piece may have been sold or bought again since the plan. The
// line's entry is the standing entry movement naming the line, or for purchases stored before
// entries named their line, the latest standing entry naming none; it must be the piece's latest
// standing entry. The piece is marked out of stock again and its buy date is that of the entry
// still standing before it (kept when none).
void take_pieces_out(core::BaseDBAdapter& db, const QString& profile_id, const PiecesOut& out,
                     StockMovementManager& log, const QString& user, const core::db::OrderedRow& meta,
                     core::Cursor& cursor);

}  // namespace stock
