#pragma once

// Undoing the sale a statement line made of barcoded pieces: each piece still gone with the line
// comes back as its own stock row and its history forgets that sale. Every write joins the
// caller's cursor; change events carry the caller's meta.

#include "core/database/db_adapters.h"
#include "core/records/change_capture.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace stock {

class StockManager;

// The sale a line made as its pieces' sale movements name it: by the line's id, and for sales
// stored before movements named their line, by the time to the minute (empty when the line's date
// does not read) and the buyer.
struct LineSale {
  QString line_id;
  QString moment;
  QString person;
};

LineSale line_sale(const QString& line_id, const QVariant& line_date, const QString& person);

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
  StockManager* manager = nullptr;
  std::vector<PieceUndo> pieces;
  LineSale sale;
};

// Decided under the lock, since a piece may have been bought back or sold again since the plan:
// each piece still gone with the line comes back as its own row and its history forgets the sale;
// a piece without history comes back too. Gives the stock log rows of the pieces put back.
QStringList put_pieces_back(core::BaseDBAdapter& db, const QString& profile_id, const PiecesBack& back,
                            const core::db::OrderedRow& meta, core::Cursor& cursor);

}  // namespace stock
