#pragma once

// Handing a finished service job back and booking its fee: the whole fee as a debt line on the
// customer's ledger, each payment part as a credit (cash or card income, goods taken in trade),
// and the job marked delivered, all in one transaction with their change events.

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
}

namespace services {

class ServiceJobManager;

inline const QString DELIVERED_STAGE = QStringLiteral("Teslim Edildi");

struct DeliveryBooks {
  core::BaseDBAdapter& db;
  ServiceJobManager& job_manager;
  crm::CustomerHistoryManager& customer_history_manager;
  // Account id -> that account's transaction manager.
  const QMap<QString, cash::FinancialTransactionManager*>& cash_managers;
  const QMap<QString, cash::FinancialTransactionManager*>& card_managers;
  TradeInLedger trade_in;
  // Currency of a part that names none.
  QString display_currency;
};

// "Teslim Edildi" with the delivery day on the caller's cursor; raises core::ValidationError
// "Is kaydi bulunamadi." when the job is not there to update.
void mark_job_delivered(ServiceJobManager& job_manager, const QString& job_id, const QString& delivery_date,
                        core::Cursor& cursor);

// Posts the delivery of `job` of the type `service_name`, paid by `breakdown` (the payment
// dialog's parts, an "On Credit" part writing nothing), at the moment `now`. Raises on any
// failure with nothing stored: a part without `method_type`, a cash or card part whose account
// has no transaction manager ("Seçilen kasa/kart hesabı bulunamadı."), a refused trade-in
// (trade_in_intake.h), a write the database refuses, a job no longer there.
void post_service_delivery(const DeliveryBooks& books, const core::db::ServiceJob& job, const QString& service_name,
                           const Json& breakdown, const QDateTime& now);

// "YYYY-MM-DDTHH:MM:SS", with ".ffffff" when the moment has a fraction of a second.
QString iso_moment(const QDateTime& moment);

}  // namespace services
