/*
 * Closes a debt owed in goods: the stock and barcode moves come first, then the debt row, then the
 * customer's history line, all on the cursor passed in. A filled `pieces` list moves items one by
 * one by barcode, an empty one moves a plain quantity, and `is_collection` picks the direction. No
 * transaction is opened here, so a throw partway leaves the earlier writes for the caller to roll
 * back.
 */
#include "modules/crm/product_debt_settlement.h"

#include "core/config.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/debt_settlement.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace crm {
namespace {

// 0.0001; quantities are stored with four places, and a difference of exactly that must not fail
// on binary rounding.
constexpr double kTolerated = 0.0001 + 1e-9;

double total_grams(const std::vector<stock::GoldPieceDetails>& pieces) {
  double total = 0.0;
  for (const stock::GoldPieceDetails& piece : pieces) total += piece.gram;
  return total;
}

// Expects pieces that already passed pieces_complete, since barcode and weight are used here
// without another check. Each piece is stocked before its purchase is recorded, so a refused piece
// leaves no purchase entry of its own.
void collect_pieces(const ProductDebtSettlement& s, const ProductSettlementServices& services, core::Cursor& cursor) {
  for (const stock::GoldPieceDetails& piece : s.pieces) {
    const QString barcode = piece.barcode.trimmed();
    stock::add_piece_or_raise(services.stock, s.product_name, piece.gram, barcode, s.depot, s.unit_cost, cursor);
    services.barcodes.register_buy(barcode, s.product_name, piece.gram, piece.karat.trimmed(),
                                   s.debt.person_full_name, s.unit_cost, QStringLiteral("Ürün Borcu Tahsilatı"),
                                   &cursor);
  }
}

void give_out_pieces(const ProductDebtSettlement& s, const ProductSettlementServices& services, core::Cursor& cursor) {
  QStringList barcodes;
  for (const stock::GoldPieceDetails& piece : s.pieces)
    if (!piece.barcode.trimmed().isEmpty()) barcodes.append(piece.barcode.trimmed());
  if (barcodes.isEmpty()) throw core::ValidationError(QString::fromUtf8(kNoBarcodeToGiveOut));
  // The removal covers the whole list and raises on refusal, so no sale is recorded for pieces
  // that did not leave the depot.
  stock::remove_barcodes_or_raise(services.stock, barcodes, s.depot, cursor);
  for (const QString& barcode : barcodes)
    services.barcodes.register_sell(barcode, s.debt.person_full_name, s.unit_cost,
                                    QStringLiteral("Ürün Borcu Ödemesi"), &cursor, s.depot, s.event_time);
}

}  // namespace

double product_debt_remaining(const core::db::DebtRecord& debt) {
  return std::max(debt.product_quantity - debt.paid_quantity, 0.0);
}

// 2.99995 rounds to 3 with a difference of 0.00005 and gives 3; 2.5 is 0.5 away from its rounded
// value and gives none. A remainder close to zero gives 0, not none.
std::optional<int> whole_piece_count(double remaining) {
  const double whole = std::round(remaining);
  if (std::abs(remaining - whole) > kTolerated) return std::nullopt;
  return static_cast<int>(whole);
}

// An empty list counts as complete, so a caller that needs pieces has to test for emptiness
// separately.
bool pieces_complete(const std::vector<stock::GoldPieceDetails>& pieces) {
  return std::ranges::all_of(pieces, [](const stock::GoldPieceDetails& piece) {
    return !piece.barcode.trimmed().isEmpty() && piece.gram > 0.0;
  });
}

// With 2 remaining, 1.9999 in the depot is enough, while 1.999 is not.
bool stock_covers(double available, double remaining) { return available + kTolerated >= remaining; }

QString insufficient_stock_text(const QString& depot, double available) {
  return QStringLiteral("Yetersiz stok. '") + depot + QStringLiteral("' deposunda ") +
         QString::number(available, 'f', 3) + QStringLiteral(" adet var.");
}

QString prompt_quantity_text(double quantity) {
  return QString::fromStdString(core::json::format_double(quantity));
}

// The total weight picks the unit: pieces of 2.5 and 3.25 are described by their 5.75 grams, while
// a settlement without pieces names its quantity.
QString product_settlement_description(const ProductDebtSettlement& settlement) {
  const double grams = total_grams(settlement.pieces);
  const QString suffix = grams > 0.0 ? core::format_number(grams, 3) + QStringLiteral(" gr")
                                     : core::format_number(settlement.settled_quantity, 3) + QStringLiteral(" adet");
  return settlement.product_name + QStringLiteral(" fiziksel ") +
         (settlement.is_collection ? QStringLiteral("alındı") : QStringLiteral("verildi")) +
         QStringLiteral(" - Depo: ") + settlement.depot + QStringLiteral(" - ") + suffix;
}

// Sets the settled figures to the full owed ones instead of adding to them, so earlier part
// payments need no arithmetic and product_debt_remaining gives 0 for the row afterwards.
core::db::ColumnMap product_debt_paid_fields(const core::db::DebtRecord& debt, const QString& today) {
  return {{QStringLiteral("paid_quantity"), debt.product_quantity},
          {QStringLiteral("paid_amount_base"), debt.total_amount_base},
          {QStringLiteral("is_paid"), true},
          {QStringLiteral("payment_date"), today}};
}

void post_product_debt_settlement(const ProductDebtSettlement& s, const QString& description,
                                  const ProductSettlementServices& services, core::Cursor& cursor) {
  const bool defined = !s.pieces.empty();
  // A piece that never reached stock must not be counted as delivered.
  if (defined && s.is_collection && !pieces_complete(s.pieces))
    throw core::ValidationError(QString::fromUtf8(stock::kGoldDetailsMissing));

  if (s.is_collection && defined) collect_pieces(s, services, cursor);
  else if (s.is_collection) services.stock.add_or_update_stock(s.product_name, s.settled_quantity, s.unit_cost, s.depot, &cursor);
  else if (defined) give_out_pieces(s, services, cursor);
  else stock::remove_stock_or_raise(services.stock, s.product_name, s.settled_quantity, s.depot, cursor);

  // The stock has already moved at this point. If the debt row is gone, only the throw makes the
  // caller undo those moves.
  if (!services.debts.update_item(s.debt.id, product_debt_paid_fields(s.debt, s.transaction_date), &cursor))
    throw core::RidodaError(QString::fromUtf8(kDebtNotFound));

  // The product name stands in the currency field, so the amounts count units of the product, not
  // money. Collecting 3 pieces writes a credit of 3 and a debt of 0; paying out 3 writes the
  // reverse.
  const core::db::CustomerHistoryEvent line{
      .person_full_name = s.debt.person_full_name,
      .event_date = s.event_time,
      .event_type = s.is_collection ? QStringLiteral("Alacak Kapatma (Ürün)") : QStringLiteral("Borç Ödeme (Ürün)"),
      .description = description,
      .debt_original = s.is_collection ? 0.0 : s.settled_quantity,
      .credit_original = s.is_collection ? s.settled_quantity : 0.0,
      .currency = s.product_name,
      .related_id = s.debt.id,
  };
  services.history.add_item(line, &cursor);
}

}  // namespace crm
