#pragma once

// Closing a product debt by moving the product itself, without widgets: the checks and texts that
// come before the transaction, and the posting of the stock and barcode moves, the debt's closing
// and the ledger line on one cursor.

#include "core/records/change_capture.h"
#include "core/records/records_people.h"
#include "modules/stock/gold_piece.h"

#include <QString>

#include <optional>
#include <vector>

namespace core {
class Cursor;
}

namespace stock {
class BarcodeHistoryManager;
class StockManager;
}  // namespace stock

namespace crm {

class CustomerHistoryManager;
class DebtManager;

inline constexpr const char* kNotProductDebt = "Bu kayıt ürün borcu değil. Nakit ödeme ekranını kullanın.";
inline constexpr const char* kNothingLeftOnProductDebt = "Bu ürün borcu için kapatılacak bakiye kalmadı.";
inline constexpr const char* kWholeCountRequired = "Altın ürün borçlarında miktar tam sayı olmalıdır.";
inline constexpr const char* kNoBarcodeToGiveOut = "Çıkış için geçerli barkod bulunamadı.";
inline constexpr const char* kNoUsableDepot = "Kullanabileceğiniz bir depo yok.";

// max(0, owed quantity - settled quantity).
double product_debt_remaining(const core::db::DebtRecord& debt);
// The whole number of pieces `remaining` stands for (within 0.0001), or none.
std::optional<int> whole_piece_count(double remaining);
// Every piece has a barcode and a weight above 0.
bool pieces_complete(const std::vector<stock::GoldPieceDetails>& pieces);
// Whether `available` in the depot covers `remaining` (within 0.0001).
bool stock_covers(double available, double remaining);
// "Yetersiz stok. 'depot' deposunda 1.999 adet var."
QString insufficient_stock_text(const QString& depot, double available);
// The quantity as the entry prompt names it: its shortest form, whole numbers with ".0".
QString prompt_quantity_text(double quantity);

struct ProductDebtSettlement {
  core::db::DebtRecord debt = {};
  // A receivable is collected (product in); anything else is paid out (product out).
  bool is_collection = true;
  QString product_name = QString();
  QString depot = QString();
  // The whole remainder; for a defined product the number of pieces.
  double settled_quantity = 0.0;
  double unit_cost = 0.0;
  // Empty for a product without definition.
  std::vector<stock::GoldPieceDetails> pieces = {};
  QString transaction_date = QString();  // "DD.MM.YYYY"
  QString event_time = QString();        // ISO date and time
};

// "<product> fiziksel alındı|verildi - Depo: <depot> - <grams> gr" or "... - <quantity> adet".
QString product_settlement_description(const ProductDebtSettlement& settlement);
// What closes the debt in full.
core::db::ColumnMap product_debt_paid_fields(const core::db::DebtRecord& debt, const QString& today);

struct ProductSettlementServices {
  stock::StockManager& stock;
  stock::BarcodeHistoryManager& barcodes;
  DebtManager& debts;
  CustomerHistoryManager& history;
};

// Stock and barcode moves, the debt closed, then the ledger line, all on `cursor`. Throws on any
// refusal (a shortage, pieces that are not in the depot, a debt that is gone), so the caller's
// transaction rolls back.
void post_product_debt_settlement(const ProductDebtSettlement& settlement, const QString& description,
                                  const ProductSettlementServices& services, core::Cursor& cursor);

}  // namespace crm
