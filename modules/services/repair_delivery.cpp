/*
 * Settles a finished repair by writing to the customer ledger, the money accounts, the debts and
 * the stock through one cursor. post_repair_delivery builds a Delivery from the books, the record
 * and a single moment, then opens the transaction, checks the stored record, writes the fee as a
 * debt line, sends each payment part through post_part to its handler, and marks the record
 * delivered last. Failures travel as exceptions, so a step that raises ends the whole posting and
 * the steps after it never run. A repair without a fee skips all this and only has its record
 * updated.
 */
#include "modules/services/repair_delivery.h"

#include "core/errors.h"
#include "core/records/records_money.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/sales/payment_parts.h"
#include "modules/services/repair_list.h"
#include "modules/services/repair_manager.h"
#include "modules/services/service_delivery.h"

namespace repair {

using core::db::CustomerHistoryEvent;
using core::db::DebtRecord;
using core::db::FinancialTransaction;
using core::db::RepairRecord;
using services::part_text;
using services::part_value;

namespace {

// Day first and zero-padded. Money rows, receivables and the record's delivery date share this
// text, while the ledger lines carry event_time instead.
QString display_date(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

// Holds references to the books and the record, so it must not outlive the arguments of
// post_repair_delivery. Its methods are const: they write through the cursor they are given and
// keep no state between parts.
struct Delivery {
  const RepairDeliveryBooks& books;
  const RepairRecord& record;
  QString trans_date;
  QString event_time;

  // A charge fills debt and leaves credit at 0; a payment does the opposite. line_id is passed
  // only when another row has to point at this line, and otherwise the event keeps the id it was
  // built with.
  void add_line(const QString& type, const QString& description, double debt, double credit, const QString& currency,
                const std::optional<QString>& related_id, core::Cursor& cursor,
                const QString& line_id = QString()) const {
    CustomerHistoryEvent line{.person_full_name = record.customer_full_name,
                              .event_date = event_time,
                              .event_type = type,
                              .description = description,
                              .debt_original = debt,
                              .credit_original = credit,
                              .currency = currency,
                              .related_id = related_id};
    if (!line_id.isEmpty()) line.id = line_id;
    books.customer_history_manager.add_item(line, &cursor);
  }

  void post_money(const Json& part, bool card, core::Cursor& cursor) const {
    // Cash and card accounts live in separate maps, so an id is looked up only among the accounts
    // of its own method.
    const auto& managers = card ? books.card_managers : books.cash_managers;
    cash::FinancialTransactionManager* manager = managers.value(part_text(part, "account_id"), nullptr);
    // Money shown to the customer as collected must land in an account.
    if (!manager) throw core::ValidationError(QStringLiteral("Seçilen kasa/kart hesabı bulunamadı."));
    const double amount = sales::payment_number(part_value(part, "amount"));
    const QString currency = part_text(part, "currency");
    // The presence of the key decides, not its value: a base_amount of 0 in the part is kept and
    // not worked out again. Without the key the amount is converted, and without a currency
    // manager it counts as base currency already.
    double base_amount = 0.0;
    if (part.is_object() && part.contains("base_amount"))
      base_amount = sales::payment_number(part_value(part, "base_amount"));
    else if (books.trade_in.currency_manager)
      base_amount = books.trade_in.currency_manager->_convert_to_base_currency(amount, currency);
    else
      base_amount = amount;
    // The line names the repair, so the money row names the line: editing the line finds its money.
    const QString line_id = core::db::new_record_id();
    manager->add_item(FinancialTransaction{.transaction_date = trans_date,
                                           .transaction_type = QStringLiteral("Income"),
                                           .original_amount = amount,
                                           .currency = currency,
                                           .base_amount = base_amount,
                                           .description = QStringLiteral("Tamir Tahsilatı - ") + record.customer_full_name,
                                           .person_full_name = record.customer_full_name,
                                           .related_id = line_id},
                      &cursor);
    // The credit is the amount in the currency the customer paid in, not the base figure stored
    // with the money row.
    add_line(QStringLiteral("Tamir Tahsilatı"),
             QStringLiteral("Tamir ödemesi Alındı (") + part_text(part, "account_name") + QLatin1Char(')'), 0.0, amount,
             currency, record.id, cursor, line_id);
  }

  // Writes a receivable but no ledger credit, so the unpaid share stays open on the ledger. In one
  // currency, a fee of 500 paid with 300 in cash and 200 on credit gives a debt line of 500, a
  // credit line of 300 and a receivable of 200. Without a currency manager the original and base
  // amounts are the same figure.
  void post_credit(const Json& part, core::Cursor& cursor) const {
    const double remainder = sales::payment_number(part_value(part, "amount_base"));
    double original = remainder;
    if (books.trade_in.currency_manager)
      original = books.trade_in.currency_manager->_convert_to_display_currency(remainder, record.fee_currency);
    // The dialog was opened in the fee currency, so its remainder is counted in it.
    DebtRecord debt{.record_type = QStringLiteral("Receivable"),
                    .person_full_name = record.customer_full_name,
                    .transaction_date = trans_date,
                    .debt_type = QStringLiteral("Cash")};
    debt.original_amount = original;
    debt.currency = record.fee_currency;
    debt.total_amount_base = remainder;
    debt.description = QStringLiteral("Tamir Bakiyesi (Veresiye) - ") + record.product_description;
    books.debt_manager.add_item(debt, &cursor);
  }

  // Stock intake and ledger credit are separate steps: the intake works from the goods and their
  // quantity, the credit from the part's total_val. This line carries no related id, unlike the
  // fee and money lines, which name the repair.
  void post_goods(const Json& part, core::Cursor& cursor) const {
    const double quantity = sales::payment_number(part_value(part, "amount"));
    const services::TradeInGoods goods = services::trade_in_goods(part, quantity);
    // Without pieces, a nameless product or no quantity moves no stock; the credit line stays.
    if (!goods.gold_details.empty() || (!goods.product_name.isEmpty() && quantity > 0))
      services::take_in_trade_goods(books.trade_in, goods, record.customer_full_name, REPAIR_TRADE_IN_METHOD, cursor);
    const QString currency = part_value(part, "currency") ? part_text(part, "currency") : books.display_currency;
    // Three decimals are always shown, so a quantity of 12.5 reads 12.500.
    add_line(REPAIR_TRADE_IN_METHOD,
             QString::number(quantity, 'f', 3) + QLatin1Char(' ') + goods.product_name + QStringLiteral(" alındı (") +
                 goods.depot_name + QLatin1Char(')'),
             0.0, sales::payment_number(part_value(part, "total_val")), currency, std::nullopt, cursor);
  }

  // The method names are matched exactly, including the capitals and the space in "On Credit".
  void post_part(const Json& part, core::Cursor& cursor) const {
    const QString method = part_text(part, "method_type");
    if (method == QLatin1String("cash") || method == QLatin1String("card"))
      post_money(part, method == QLatin1String("card"), cursor);
    else if (method == QLatin1String("On Credit"))
      post_credit(part, cursor);
    else if (method == QLatin1String("product"))
      post_goods(part, cursor);
  }
};

// Turns a refused update into an exception, so that inside the delivery's transaction the rows
// already written are undone too. A null cursor means that no transaction is open around the call.
void mark_delivered(RepairManager& repair_manager, const QString& repair_id, const QString& day, core::Cursor* cursor) {
  const bool updated = repair_manager.update_item(
      repair_id, {{QStringLiteral("status"), STATUS_DELIVERED}, {QStringLiteral("delivery_date"), day}}, cursor);
  if (!updated) throw core::ValidationError(QStringLiteral("Tamir kaydı güncellenemedi."));
}

}  // namespace

void deliver_repair_without_fee(RepairManager& repair_manager, const QString& repair_id, const QDate& day) {
  mark_delivered(repair_manager, repair_id, display_date(day), nullptr);
}

void post_repair_delivery(const RepairDeliveryBooks& books, const RepairRecord& record, const Json& breakdown,
                          const QDateTime& now) {
  const Delivery delivery{
      .books = books, .record = record, .trans_date = display_date(now.date()), .event_time = services::iso_moment(now)};
  books.db.transaction_scope([&](core::Cursor& cursor) {
    // Read again under its lock: a delivery that another window or sync finished while the dialog
    // was open must not charge the customer a second time.
    const std::optional<RepairRecord> stored = books.repair_manager.find_by_id(record.id, &cursor);
    if (!stored) throw core::ValidationError(QStringLiteral("Tamir kaydı bulunamadı."));
    // Only the status is taken from the stored row; the fee, currency and customer name that get
    // posted come from the caller's record.
    if (stored->status == STATUS_DELIVERED)
      throw core::ValidationError(QStringLiteral("Bu tamir kaydı zaten teslim edilmiş."));

    delivery.add_line(QStringLiteral("Tamir Hizmeti (Borç)"),
                      QStringLiteral("Tamir Hizmet Bedeli - ") + record.product_description, record.estimated_fee, 0.0,
                      record.fee_currency, record.id, cursor);
    // A breakdown that is not an array posts no payment at all, which leaves the whole fee as open
    // debt on the ledger.
    if (breakdown.is_array())
      for (const Json& part : breakdown) delivery.post_part(part, cursor);
    mark_delivered(books.repair_manager, record.id, delivery.trans_date, &cursor);
  });
}

}  // namespace repair
