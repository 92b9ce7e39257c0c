#pragma once

// Collections and payments of the older customer accounts screen, without widgets. A breakdown of
// the payment dialog is posted in one transaction: money parts, goods parts with their stock rows
// and barcode history, their ledger lines, then the settlement of the person's open debts of the
// direction, oldest first in calendar order. A single money amount is posted the same way against
// the person's open money debts, read under row locks.

#include "core/errors.h"
#include "core/records/records_people.h"
#include "modules/crm/debt_settlement.h"
#include "modules/sales/payment_parts.h"
#include "modules/stock/gold_piece.h"

#include <QMap>
#include <QString>

#include <vector>

namespace core {
class BaseDBAdapter;
}
namespace cash {
class CurrencyManager;
class FinancialTransactionManager;
}  // namespace cash
namespace stock {
class BarcodeHistoryManager;
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace crm {
class CustomerHistoryManager;
class DebtManager;
}  // namespace crm

namespace crm::legacy {

inline constexpr const char* kAccountMissing = "Seçilen kasa/hesap bulunamadı.";

struct PaymentServices {
  core::BaseDBAdapter& db;
  DebtManager& debts;
  CustomerHistoryManager& history;
  stock::StockManager& stock;
  stock::ProductDefinitionManager& products;
  stock::BarcodeHistoryManager* barcode_history = nullptr;
  cash::CurrencyManager* currency = nullptr;
  const AccountManagers* cash_managers = nullptr;
  const AccountManagers* card_managers = nullptr;
  QString display_currency;
};

// A breakdown refused before anything was written (an account without a transaction manager, a
// gold piece without weight or, taken in, without barcode).
class PaymentRefused : public core::RidodaError {
 public:
  explicit PaymentRefused(const QString& text);
};

struct AdvancedPayment {
  QString record_type;  // "Receivable": a collection; anything else a payment
  QString person_name;
  sales::PaymentParts breakdown;
  // False when the window's affect-cash switch exists and is off: money parts write nothing.
  bool move_money = true;
};

struct AdvancedPaymentResult {
  bool money_posted = false;
  std::vector<DebtShare> settled;
};

// Throws PaymentRefused before any write, or the error of a failed write (a stock change refused:
// "Stok düşümü yapılamadı: ..."); the transaction then rolls back whole.
AdvancedPaymentResult post_advanced_payment(const PaymentServices& services, const AdvancedPayment& payment);

// The text of a goods part's ledger line: "<qty> <product> (<depot>) karşılığı işlem." and, with
// piece rows, " <total grams, 3 decimals> gr.".
QString goods_description(double quantity, const QString& product, const QString& depot, bool with_pieces,
                          double total_grams);

// The debts ordered oldest first by their "DD.MM.YYYY" date in calendar order; equal dates keep
// their order, unreadable dates go last.
std::vector<core::db::DebtRecord> oldest_first(std::vector<core::db::DebtRecord> debts);
// The breakdown's settlement: debts with nothing open are passed over; every share carries the
// debt's paid amount, paid flag and payment date as they now stand.
std::vector<DebtShare> settle_oldest_first(const std::vector<core::db::DebtRecord>& ordered, double amount,
                                           const QString& today);

struct GenericPayment {
  QString record_type;
  QString person_name;
  double amount = 0.0;
  QString currency;
  // The money transaction's description (never empty) and the ledger line's (as given).
  QString transaction_description;
  QString line_description;
  QString event_type;
  QString account_kind;  // "cash" or "card"
  QString account_id;
};

// Refusals of the single amount, shown as warnings; nothing is written.
class GenericPaymentRefused : public core::RidodaError {
 public:
  enum class Reason { NoOpenDebt, ExceedsOpenDebt };
  explicit GenericPaymentRefused(Reason reason);
  Reason reason;
};

// The person's open money debts of the direction are read inside the transaction under row locks.
// Throws GenericPaymentRefused, or the failure of a write (everything rolled back).
std::vector<DebtShare> post_generic_payment(const PaymentServices& services, cash::FinancialTransactionManager& manager,
                                            const GenericPayment& payment);

}  // namespace crm::legacy
