#pragma once

// Handing a repaired piece back and settling its fee: the fee as a debt line on the customer's
// ledger, each cash or card part as income with its credit line, an unpaid remainder as a
// receivable, goods taken in trade into stock with their credit line, and the record marked
// "Delivered", all in one transaction with their change events.

#include "core/records/records_people.h"
#include "modules/services/trade_in_intake.h"

#include <QDateTime>
#include <QMap>
#include <QString>

namespace cash {
class FinancialTransactionManager;
}
namespace crm {
class CustomerHistoryManager;
class DebtManager;
}  // namespace crm

namespace repair {

class RepairManager;

using Json = nlohmann::ordered_json;

inline const QString REPAIR_TRADE_IN_METHOD = QStringLiteral("Tamir Tahsilatı (Takas)");

struct RepairDeliveryBooks {
  core::BaseDBAdapter& db;
  RepairManager& repair_manager;
  crm::CustomerHistoryManager& customer_history_manager;
  crm::DebtManager& debt_manager;
  // Account id -> that account's transaction manager.
  const QMap<QString, cash::FinancialTransactionManager*>& cash_managers;
  const QMap<QString, cash::FinancialTransactionManager*>& card_managers;
  services::TradeInLedger trade_in;
  // Currency of a trade-in part that names none.
  QString display_currency;
};

// Marks a repair delivered without any fee (its fee is 0 or less), on a transaction of its own.
// Raises core::ValidationError when the record is no longer there to update.
void deliver_repair_without_fee(RepairManager& repair_manager, const QString& repair_id, const QDate& day);

// Posts the delivery of `record` paid by `breakdown` (the payment dialog's parts, in its order)
// at the moment `now`. Raises on any failure with nothing stored: the record gone or already
// delivered meanwhile, a cash or card part whose account has no transaction manager ("Seçilen
// kasa/kart hesabı bulunamadı."), a refused trade-in (trade_in_intake.h), a write the database
// refuses. Parts of any other method are passed over.
void post_repair_delivery(const RepairDeliveryBooks& books, const core::db::RepairRecord& record,
                          const Json& breakdown, const QDateTime& now);

}  // namespace repair
