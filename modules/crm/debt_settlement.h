#pragma once

// Settling money debts without widgets: the posting of a payment's cash and card parts against one
// debt record, the fields that close a debt afterwards, and the spreading of one quick payment over
// a person's open money debts.

#include "core/records/change_capture.h"
#include "core/records/records_people.h"
#include "modules/sales/payment_parts.h"

#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace core {
class Cursor;
}

namespace cash {
class CurrencyManager;
class FinancialTransactionManager;
}  // namespace cash

namespace crm {

class CustomerHistoryManager;

using AccountManagers = QMap<QString, cash::FinancialTransactionManager*>;

// The refusals of a breakdown, as the boxes show them.
inline constexpr const char* kCreditPartRefused = "Bu ekranda veresiye bırakma kullanılamaz.";
inline constexpr const char* kOnlyCashOrCard = "Bu ekranda sadece kasa/kart tahsilatı kullanılabilir.";
inline constexpr const char* kAccountNotFound = "Seçilen kasa/kart hesabı bulunamadı.";
inline constexpr const char* kNoValidPayment = "Geçerli bir ödeme bulunamadı.";
inline constexpr const char* kDebtNotFound = "Borç kaydı bulunamadı.";

struct DebtPostingServices {
  const AccountManagers* cash_managers = nullptr;
  const AccountManagers* card_managers = nullptr;
  CustomerHistoryManager* history = nullptr;
  const cash::CurrencyManager* currency = nullptr;
  // Unticked: ledger lines only, no money movement and no account look-up.
  bool affect_cash = true;
};

// Per posted part its money movement (when cash is affected) then its ledger line, all on `cursor`.
// Throws core::RidodaError with one of the refusal texts above. Returns (total applied in the
// dialog's currency, whether a money movement was written).
std::pair<double, bool> post_cash_card_breakdown(const core::db::DebtRecord& debt, const sales::PaymentParts& parts,
                                                 const QString& default_currency, const QString& description,
                                                 core::Cursor& cursor, const DebtPostingServices& services);

// max(0, total - paid).
double debt_remaining_base(const core::db::DebtRecord& debt);

// The update of a money debt after `total_paid_base` was posted: never above its total.
core::db::ColumnMap cash_debt_paid_fields(const core::db::DebtRecord& debt, double total_paid_base,
                                          const QString& today);
// The update that closes a whole product debt settled in money.
core::db::ColumnMap cash_equivalent_paid_fields(const core::db::DebtRecord& debt, double total_paid_base,
                                                const QString& today);

// The person's (exact name) unpaid money debts of `record_type` in `currency`; a debt without a
// currency counts as `display_currency`. Kept in the order given.
std::vector<core::db::DebtRecord> open_cash_debts(const std::vector<core::db::DebtRecord>& records,
                                                  const QString& person, const QString& record_type,
                                                  const QString& currency, const QString& display_currency);
double open_total(const std::vector<core::db::DebtRecord>& debts);

struct DebtShare {
  QString id;
  double paid_amount_base = 0.0;
  bool is_paid = false;
  std::optional<QString> payment_date;

  core::db::ColumnMap fields() const;
};

// `amount` served to the debts in ascending `transaction_date` text (ties keep their order); a debt
// within 0.01 of its total becomes paid on `today`. Only the debts that received a share.
std::vector<DebtShare> spread_quick_payment(const std::vector<core::db::DebtRecord>& open_debts, double amount,
                                            const QString& today);

// Newest first by the read transaction date, then by creation stamp; unreadable dates last.
std::vector<core::db::DebtRecord> debts_newest_first(std::vector<core::db::DebtRecord> records);

}  // namespace crm
