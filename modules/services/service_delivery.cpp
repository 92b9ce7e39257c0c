/*
 * Books the return of a finished job. The fee goes first onto the customer's ledger, then each
 * payment part is sent by its method to an account or to stock and credited on the same ledger,
 * and last the job changes its status. The steps share one cursor and report failure by throwing,
 * so the surrounding transaction is given up as a whole. A small helper object carries the books,
 * the job and the texts formatted once for the steps.
 */
#include "modules/services/service_delivery.h"

#include "core/errors.h"
#include "core/json_writer.h"
#include "core/records/records_money.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/sales/payment_parts.h"
#include "modules/services/service_job_manager.h"

namespace services {

using core::db::CustomerHistoryEvent;
using core::db::FinancialTransaction;

namespace {

// Reports a payment part's missing key by name; as it never returns, callers can read the key
// right after the check.
[[noreturn]] void missing(const char* key) {
  throw core::ValidationError(QStringLiteral("Ödeme bilgisi eksik: '") + QString::fromLatin1(key) +
                              QLatin1Char('\''));
}

// One line of the delivery on the customer's ledger.
CustomerHistoryEvent ledger_line(const QString& customer, const QString& moment, const QString& type,
                                 const QString& description, double debt, double credit, const QString& currency) {
  return CustomerHistoryEvent{.person_full_name = customer,
                              .event_date = moment,
                              .event_type = type,
                              .description = description,
                              .debt_original = debt,
                              .credit_original = credit,
                              .currency = currency};
}

// State shared by the posting steps of one delivery. It holds references to the books and the job,
// so it must not outlive the call that made it.
struct ServiceDelivery {
  const DeliveryBooks& books;
  const core::db::ServiceJob& job;
  // Day as dd.MM.yyyy, used for account income and the job's delivery date; the ledger lines take
  // iso_date instead.
  QString trans_date;
  QString iso_date;
  QString desc;

  void post_money(const Json& part, bool card, double amount, const QString& currency, double base_amount,
                  core::Cursor& cursor) const {
    // Checked before the lookup, so that a part without an account is reported as such and not as
    // an unknown account.
    if (!part_value(part, "account_id")) missing("account_id");
    const auto& managers = card ? books.card_managers : books.cash_managers;
    cash::FinancialTransactionManager* manager = managers.value(part_text(part, "account_id"), nullptr);
    // Money shown to the customer as collected must land in an account.
    if (!manager) throw core::ValidationError(QStringLiteral("Seçilen kasa/kart hesabı bulunamadı."));
    const FinancialTransaction income{.transaction_date = trans_date,
                                      .transaction_type = QStringLiteral("Income"),
                                      .original_amount = amount,
                                      .currency = currency,
                                      .base_amount = base_amount,
                                      .description = desc + QStringLiteral(" - ") + job.customer_name,
                                      .person_full_name = job.customer_name};
    // The income itself names no account: the manager it is added through decides where it lands.
    manager->add_item(income, &cursor);
    QString account_name = part_text(part, "account_name");
    if (!part_value(part, "account_name")) account_name = QStringLiteral("Kasa");
    CustomerHistoryEvent credit =
        ledger_line(job.customer_name, iso_date, QStringLiteral("Hizmet Tahsilati"),
                    desc + QStringLiteral(" (") + account_name + QLatin1Char(')'), 0.0, amount, currency);
    // Links the ledger credit to the account income it stands for.
    credit.related_id = income.id;
    books.customer_history_manager.add_item(credit, &cursor);
  }

  // For goods, amount is a quantity and total_val the money: with no single pieces listed, an
  // amount of 2 and a total_val of 500 take in a quantity of 2 and credit 500.
  void post_goods(const Json& part, double amount, const QString& currency, core::Cursor& cursor) const {
    const TradeInGoods goods = trade_in_goods(part, amount);
    take_in_trade_goods(books.trade_in, goods, job.customer_name, QStringLiteral("Hizmet Tahsilatı (Takas)"), cursor);
    const QString quantity = QString::fromStdString(core::json::format_double(amount));
    books.customer_history_manager.add_item(
        ledger_line(job.customer_name, iso_date, QStringLiteral("Hizmet Tahsilati (Takas)"),
                    desc + QStringLiteral(" - ") + quantity + QLatin1Char(' ') + goods.product_name +
                        QStringLiteral(" alindi"),
                    0.0, sales::payment_number(part_value(part, "total_val")), currency),
        &cursor);
  }

  void post_part(const Json& part, core::Cursor& cursor) const {
    if (!part_value(part, "method_type")) missing("method_type");
    const QString method = part_text(part, "method_type");
    // Leaves this share of the debt open: a fee of 1000 with 600 in cash and 400 on credit posts
    // debt 1000 and credit 600, so 400 stays owed.
    if (method == QLatin1String("On Credit")) return;
    const Json* amount_raw = part_value(part, "amount");
    if (!amount_raw) amount_raw = part_value(part, "total_val");
    const double amount = sales::payment_number(amount_raw);
    const QString currency = part_value(part, "currency") ? part_text(part, "currency") : books.display_currency;
    double base_amount = sales::payment_number(part_value(part, "base_amount"));
    // A zero base amount is worked out from the amount and its currency; without a currency
    // manager it stays zero.
    if (base_amount == 0.0 && books.trade_in.currency_manager)
      base_amount = books.trade_in.currency_manager->_convert_to_base_currency(amount, currency);

    if (method == QLatin1String("cash") || method == QLatin1String("card")) {
      post_money(part, method == QLatin1String("card"), amount, currency, base_amount, cursor);
    } else if (method == QLatin1String("product")) {
      post_goods(part, amount, currency, cursor);
    }
  }
};

}  // namespace

QString iso_moment(const QDateTime& moment) {
  QString text = moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  // Milliseconds are widened to six digits: 45 ms gives 45000, padded to .045000.
  if (const int ms = moment.time().msec(); ms != 0)
    text += QStringLiteral(".%1").arg(ms * 1000, 6, 10, QLatin1Char('0'));
  return text;
}

void mark_job_delivered(ServiceJobManager& job_manager, const QString& job_id, const QString& delivery_date,
                        core::Cursor& cursor) {
  const bool updated = job_manager.update_item(
      job_id, {{QStringLiteral("status"), DELIVERED_STAGE}, {QStringLiteral("delivery_date"), delivery_date}}, &cursor);
  // Throwing instead of returning false is what undoes the debt and credits already written on
  // this cursor.
  if (!updated) throw core::ValidationError(QStringLiteral("Is kaydi bulunamadi."));
}

void post_service_delivery(const DeliveryBooks& books, const core::db::ServiceJob& job, const QString& service_name,
                           const Json& breakdown, const QDateTime& now) {
  // Both date forms come from the one moment passed in, so the lines of a delivery cannot fall on
  // different days around midnight.
  const ServiceDelivery delivery{.books = books,
                          .job = job,
                          .trans_date = now.date().toString(QStringLiteral("dd.MM.yyyy")),
                          .iso_date = iso_moment(now),
                          .desc = QStringLiteral("Hizmet Tahsilati (") + service_name + QLatin1Char(')')};
  const QString service_desc =
      QStringLiteral("Hizmet Bedeli (") + service_name + QStringLiteral(") - ") + job.description;

  books.db.transaction_scope([&](core::Cursor& cursor) {
    CustomerHistoryEvent debt = ledger_line(job.customer_name, delivery.iso_date,
                                            QStringLiteral("Hizmet (Borclandirma)"), service_desc, job.fee, 0.0,
                                            job.currency);
    debt.related_id = job.id;
    books.customer_history_manager.add_item(debt, &cursor);
    // Anything but an array posts no credit, which leaves the whole fee owed while the job is
    // still marked delivered.
    if (breakdown.is_array())
      for (const Json& part : breakdown) delivery.post_part(part, cursor);
    mark_job_delivered(books.job_manager, job.id, delivery.trans_date, cursor);
  });
}

}  // namespace services
