#pragma once

// Moving stock by hand from one depot to another, apart from any widget: the checks of the
// transfer form in the order the user meets them, the product list of a source depot, and the two
// postings (gold piece by piece, coins and scrap as a quantity), each with its one log entry in
// the same transaction as the stock it moves.

#include <QString>
#include <QStringList>

#include <optional>

namespace stock {

class BarcodeHistoryManager;
class StockManager;
class StockMovementManager;

// The stock type of the transfer box's type entry, by its position: gold, scrap, coins.
QString depot_transfer_stock_type(int type_index);

struct TransferRefusal {
  bool critical = false;  // a warning box unless set
  QString title;
  QString text;
};

struct TransferForm {
  QString source;
  QString target;
  QString product;        // as typed; surrounding blanks are dropped
  QString quantity_text;  // as typed; "," reads as "."
};

// The form's refusals in order (empty field, same depots, unreadable or non-positive quantity);
// otherwise the quantity.
struct TransferCheck {
  std::optional<TransferRefusal> refusal;
  double quantity = 0.0;
};
TransferCheck check_transfer_form(const TransferForm& form);

// Gold moves in whole pieces: the refusal of a fractional count, or of a source that holds fewer
// pieces of the product (rows with a quantity above 0, barcoded or not); otherwise the count.
struct PieceCheck {
  std::optional<TransferRefusal> refusal;
  int pieces = 0;
};
PieceCheck check_piece_transfer(StockManager& stock, const QString& product, const QString& source,
                                double quantity);

// The distinct product names the source holds above 0 of, in code-point order.
QStringList depot_transfer_products(StockManager& stock, const QString& source);

// Moves the picked gold pieces: each row's depot change, each piece's history movement and the
// one "Transfer" log entry commit together. A piece no longer in the source, an unknown target or
// any failed write raises and leaves everything as it was.
void transfer_pieces(StockManager& stock, BarcodeHistoryManager& history, StockMovementManager& log,
                     const QString& product, int requested, const QStringList& barcodes, const QString& source,
                     const QString& target, const QString& user);

// Moves plain coins or scrap oldest first at their average cost, with the log entry in the same
// transaction. A ledger refusal (shortage, unknown depot) raises core::ValidationError; nothing is
// written then, and a log entry that cannot be written takes the move back.
void transfer_bulk(StockManager& stock, StockMovementManager& log, const QString& stock_type,
                   const QString& product, double quantity, const QString& source, const QString& target,
                   const QString& user);

}  // namespace stock
