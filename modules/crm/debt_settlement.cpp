/*
 * Settles debts with money: it posts cash and card parts, works out the columns to store on the
 * paid debt, and spreads a quick payment over several open debts. post_cash_card_breakdown is the
 * one function here that writes, using the caller's cursor, and it returns the total in base
 * currency that the paid-field functions take as input. The rest compute from the records they are
 * given and leave storing to the caller. For a quick payment, open_cash_debts selects the debts,
 * open_total sums them and spread_quick_payment divides the amount.
 */
#include "modules/crm/debt_settlement.h"

#include "core/config.h"
#include "core/errors.h"
#include "core/records/record.h"
#include "core/records/records_money.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"

#include <algorithm>
#include <cmath>

namespace crm {
namespace {

// Base-currency slack for rounding: 999.99 paid on a debt of 1000 closes it.
constexpr double kSettledTolerance = 0.01;

// A number as a loose reader takes it: finite numbers, and texts that read as one; else nothing.
std::optional<double> readable_number(const sales::Json& value) {
  if (value.is_number()) {
    const double number = value.get<double>();
    if (std::isfinite(number)) return number;
    return std::nullopt;
  }
  if (value.is_string()) {
    bool ok = false;
    const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
    if (ok && std::isfinite(number)) return number;
  }
  return std::nullopt;
}

// A null counts as absent and gives the fallback, but an empty string is kept as it is. Other
// types come back as their JSON text, so an account id stored as the number 12 reads as "12".
QString part_text(const sales::Json& part, const char* key, const QString& fallback) {
  const auto found = part.find(key);
  if (found == part.end()) return fallback;
  if (found->is_string()) return QString::fromStdString(found->get<std::string>());
  if (found->is_null()) return fallback;
  return QString::fromStdString(found->dump());
}

double part_amount(const sales::Json& part) {
  auto found = part.find("total_val");
  if (found == part.end()) found = part.find("amount");
  if (found == part.end()) return 0.0;
  return readable_number(*found).value_or(0.0);
}

// The part's value under `key`, or the amount converted into the base when absent or unreadable.
double part_base(const sales::Json& part, const char* key, double converted) {
  const auto found = part.find(key);
  if (found == part.end()) return converted;
  return readable_number(*found).value_or(converted);
}

}  // namespace

// Writes a cash movement, if cash is affected, and a history line for each part with a positive
// amount. A refused part throws after earlier parts may already have been written through the
// cursor, so the caller has to roll back its transaction on an exception. The debt row itself is
// not updated here; the returned total is for that step.
std::pair<double, bool> post_cash_card_breakdown(const core::db::DebtRecord& debt, const sales::PaymentParts& parts,
                                                 const QString& default_currency, const QString& description,
                                                 core::Cursor& cursor, const DebtPostingServices& services) {
  // Date and stamp are taken once, so the lines of one payment carry the same time even if the
  // loop runs past midnight.
  const QString transaction_date = core::db::today_display_date();
  const QString event_time = core::db::creation_stamp();
  const bool is_collection = debt.record_type == QLatin1String("Receivable");
  const QString word = is_collection ? QStringLiteral("Tahsilat") : QStringLiteral("Ödeme");
  double total_paid_base = 0.0;
  bool did_cash_transaction = false;

  for (const sales::PaymentPart& pointer : parts) {
    static const sales::Json empty_part = sales::Json::object();
    // A null or malformed part becomes an empty object. Its method then reads as "" and is refused
    // below rather than skipped.
    const sales::Json& part = pointer && pointer->is_object() ? *pointer : empty_part;
    const QString method = part_text(part, "method_type", QString());
    if (method == QLatin1String("On Credit")) throw core::RidodaError(QString::fromUtf8(kCreditPartRefused));
    if (method != QLatin1String("cash") && method != QLatin1String("card"))
      throw core::RidodaError(QString::fromUtf8(kOnlyCashOrCard));

    const double amount = part_amount(part);
    const QString currency = part_text(part, "currency", default_currency);
    // Comes after the method check, so a part with an unknown method is refused even when its
    // amount is zero.
    if (amount <= 0.0) continue;
    const double converted =
        services.currency ? services.currency->_convert_to_base_currency(amount, currency) : amount;
    // Two similar keys serve two ends: "amount_base" counts towards the debt, "base_amount" goes
    // into the cash movement. If 100 converts to 3200 and the part gives an "amount_base" of 3000
    // but no "base_amount", the debt is credited with 3000 and the movement records 3200.
    const double applied_amount = part_base(part, "amount_base", converted);
    const double payment_base = part_base(part, "base_amount", converted);
    total_paid_base += applied_amount;

    std::optional<QString> related_id;
    if (services.affect_cash) {
      const AccountManagers* managers = method == QLatin1String("cash") ? services.cash_managers : services.card_managers;
      const QString account_id = part_text(part, "account_id", QString());
      // A missing map and an unknown account id both end as a null manager, and the throw keeps a
      // payment from being recorded without its cash movement.
      cash::FinancialTransactionManager* manager = managers ? managers->value(account_id, nullptr) : nullptr;
      if (!manager) throw core::RidodaError(QString::fromUtf8(kAccountNotFound));
      QString movement_description = debt.person_full_name + QStringLiteral(" - ") + word;
      if (!description.isEmpty()) movement_description += QStringLiteral(" (") + description + QLatin1Char(')');
      const core::db::FinancialTransaction movement{
          .transaction_date = transaction_date,
          .transaction_type = is_collection ? QStringLiteral("Income") : QStringLiteral("Expense"),
          .original_amount = amount,
          .currency = currency,
          .base_amount = payment_base,
          .description = movement_description,
          .person_full_name = debt.person_full_name,
          .related_id = debt.id,
      };
      manager->add_item(movement, &cursor);
      // The movement is const, so this is the id it was built with. It links the history line to
      // the movement; when cash is not affected the line has no related id.
      related_id = movement.id;
      did_cash_transaction = true;
    }
    // Amounts are in the part's own currency, not the base. A collection goes to the credit side:
    // as a balance is debt minus credit, collecting 200 from a person who owes 500 leaves 300.
    const core::db::CustomerHistoryEvent line{
        .person_full_name = debt.person_full_name,
        .event_date = event_time,
        .event_type = word,
        .description = description.isEmpty() ? debt.person_full_name + QStringLiteral(" için ödeme") : description,
        .debt_original = is_collection ? 0.0 : amount,
        .credit_original = is_collection ? amount : 0.0,
        .currency = currency,
        .related_id = related_id,
    };
    services.history->add_item(line, &cursor);
  }
  // Reached with no parts at all, or when the amounts were zero or less, so a payment worth
  // nothing can't mark a debt.
  if (total_paid_base <= 0.0) throw core::RidodaError(QString::fromUtf8(kNoValidPayment));
  return {total_paid_base, did_cash_transaction};
}

// An overpaid debt has nothing remaining, not a negative amount.
double debt_remaining_base(const core::db::DebtRecord& debt) {
  return std::max(0.0, debt.total_amount_base - debt.paid_amount_base);
}

// The paid amount stops at the total: with 700 of 1000 paid, a payment of 500 stores 1000, not
// 1200. A debt already paid beyond its total keeps that figure, because the remainder is then zero
// and the cap equals the previous amount.
core::db::ColumnMap cash_debt_paid_fields(const core::db::DebtRecord& debt, double total_paid_base,
                                          const QString& today) {
  const double previous = debt.paid_amount_base;
  const double new_paid_amount = std::min(debt_remaining_base(debt) + previous, previous + total_paid_base);
  return {{QStringLiteral("paid_amount_base"), new_paid_amount},
          {QStringLiteral("payment_date"), today},
          {QStringLiteral("is_paid"), new_paid_amount >= debt.total_amount_base - kSettledTolerance}};
}

// Closes the debt whole, whatever the payment was worth: the full quantity counts as delivered and
// the paid amount is set to the total. A debt without a positive total takes the larger of the
// amount paid before and this payment.
core::db::ColumnMap cash_equivalent_paid_fields(const core::db::DebtRecord& debt, double total_paid_base,
                                                const QString& today) {
  const double paid = debt.total_amount_base > 0.0 ? debt.total_amount_base
                                                   : std::max(debt.paid_amount_base, total_paid_base);
  return {{QStringLiteral("is_paid"), true},
          {QStringLiteral("paid_quantity"), debt.product_quantity},
          {QStringLiteral("payment_date"), today},
          {QStringLiteral("paid_amount_base"), paid}};
}

std::vector<core::db::DebtRecord> open_cash_debts(const std::vector<core::db::DebtRecord>& records,
                                                  const QString& person, const QString& record_type,
                                                  const QString& currency, const QString& display_currency) {
  // An empty currency means the display currency on both sides, so a debt without one matches a
  // request for the display currency by name.
  const QString wanted = currency.isEmpty() ? display_currency : currency;
  std::vector<core::db::DebtRecord> open;
  for (const core::db::DebtRecord& debt : records) {
    const QString debt_currency = debt.currency.isEmpty() ? display_currency : debt.currency;
    if (debt.person_full_name == person && debt.record_type == record_type &&
        debt.debt_type == QLatin1String("Cash") && !debt.is_paid && debt_currency == wanted)
      open.push_back(debt);
  }
  return open;
}

// Differences are summed without a floor at zero, so an overpaid debt in the list lowers the
// total.
double open_total(const std::vector<core::db::DebtRecord>& debts) {
  double total = 0.0;
  for (const core::db::DebtRecord& debt : debts) total += debt.total_amount_base - debt.paid_amount_base;
  return total;
}

// Without a payment date the column is set to NULL rather than left out of the update.
core::db::ColumnMap DebtShare::fields() const {
  return {{QStringLiteral("paid_amount_base"), paid_amount_base},
          {QStringLiteral("is_paid"), is_paid},
          {QStringLiteral("payment_date"), payment_date ? QVariant(*payment_date) : QVariant()}};
}

// Fills debts one after another until the amount runs out. A payment of 400 on debts of 300 and
// 500 closes the first and puts 100 on the second. Debts that get nothing have no share in the
// result, and money left after the last debt is not reported, so the caller has to compare with
// open_total beforehand.
std::vector<DebtShare> spread_quick_payment(const std::vector<core::db::DebtRecord>& open_debts, double amount,
                                            const QString& today) {
  std::vector<const core::db::DebtRecord*> order;
  // The pointers refer to the caller's vector, so sorting copies no records.
  for (const core::db::DebtRecord& debt : open_debts) order.push_back(&debt);
  // Compared as text on purpose: the order the shop has always seen.
  std::stable_sort(order.begin(), order.end(), [](const core::db::DebtRecord* a, const core::db::DebtRecord* b) {
    // With "dd.MM.yyyy" texts the day is compared first: "02.05.2024" comes before "10.01.2024".
    // The stable sort keeps debts with the same text in the order given.
    return a->transaction_date < b->transaction_date;
  });
  std::vector<DebtShare> shares;
  double remaining = amount;
  for (const core::db::DebtRecord* debt : order) {
    if (remaining <= 0.0) break;
    const double share = std::min(remaining, debt->total_amount_base - debt->paid_amount_base);
    // A debt with nothing left to pay is passed over without using up any of the amount.
    if (share <= 0.0) continue;
    DebtShare updated{.id = debt->id,
                      .paid_amount_base = debt->paid_amount_base + share,
                      .is_paid = debt->is_paid,
                      .payment_date = debt->payment_date};
    // A part payment keeps the debt's earlier flag and payment date; today's date is set just when
    // the share closes it.
    if (updated.paid_amount_base >= debt->total_amount_base - kSettledTolerance) {
      updated.is_paid = true;
      updated.payment_date = today;
    }
    remaining -= share;
    shares.push_back(std::move(updated));
  }
  return shares;
}

// Each date is parsed once into a key beside a pointer to its record, instead of at every
// comparison. The pointers refer to the by-value parameter, which must stay unchanged until the
// records are copied out in order.
std::vector<core::db::DebtRecord> debts_newest_first(std::vector<core::db::DebtRecord> records) {
  struct Keyed {
    std::optional<QDateTime> date;
    const core::db::DebtRecord* debt;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(records.size());
  for (const core::db::DebtRecord& debt : records)
    keyed.push_back({core::parse_date_from_display(debt.transaction_date), &debt});
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    // Debts whose date can't be read go after those with one. Testing this first also means that
    // past this line both dates are present or both are missing.
    if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
    if (a.date && *a.date != *b.date) return *a.date > *b.date;
    // Decides between equal dates and between two undated debts. Text comparison gives time order
    // here because the stamps are written year first.
    return a.debt->created_at > b.debt->created_at;
  });
  std::vector<core::db::DebtRecord> sorted;
  sorted.reserve(records.size());
  for (const Keyed& entry : keyed) sorted.push_back(*entry.debt);
  return sorted;
}

}  // namespace crm
