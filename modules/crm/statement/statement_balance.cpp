/*
 * Turns each ledger line into signed amounts per key and nets them: positive is what the person
 * owes, negative what is owed to them. The amounts come either from the event's own debt and
 * credit columns or from the counter-values in its JSON record, depending on the record's mode.
 * The nets are then split by sign into the two lists. Amounts meet only when their keys are the
 * same text.
 */
#include "modules/crm/statement/statement_balance.h"

#include "core/config.h"
#include "core/records/records_people.h"
#include "modules/crm/history_description.h"
#include "modules/crm/statement/statement_texts.h"
#include "modules/crm/value_readers.h"

#include <QHash>

#include <vector>

namespace crm {
namespace {

// Nets by key, in the order the keys were first met.
class Balances {
 public:
  // The index holds each key's place in the entries, so a repeated key adds to its net without
  // moving, and the order of first meeting survives.
  void add(const QString& key, double amount) {
    const auto it = index_.constFind(key);
    if (it != index_.cend()) {
      entries_[static_cast<std::size_t>(*it)].second += amount;
      return;
    }
    index_.insert(key, static_cast<int>(entries_.size()));
    entries_.emplace_back(key, amount);
  }
  const std::vector<std::pair<QString, double>>& entries() const { return entries_; }

 private:
  QHash<QString, int> index_;
  std::vector<std::pair<QString, double>> entries_;
};

bool is_currency(const QString& code) { return core::SUPPORTED_CURRENCIES().contains(code); }

// Weight and karat are part of the key, so items of one type but different weight are netted
// apart. An item with gram 7.5 and karat "22K" gets "<type> (7.50 gr 22K)"; a currency stays bare
// whatever else its item holds.
QString balance_key(const CounterValue& value) {
  if (is_currency(value.type)) return value.type;
  QStringList extras;
  const double gram = json_member_number(*value.item, "gram");
  if (gram > 0) extras << core::format_number(QVariant(gram), 2) + QStringLiteral(" gr");
  const QString karat = json_member_text(*value.item, "karat");
  if (!karat.isEmpty()) extras << karat;
  if (extras.isEmpty()) return value.type;
  return value.type + QStringLiteral(" (") + extras.join(QLatin1Char(' ')) + QLatin1Char(')');
}

BalanceParts plain_parts(const core::db::CustomerHistoryEvent& event) {
  const QString currency = event.currency.value_or(QString());
  // "Karma" is no single currency to net under, so such a line adds nothing here. Otherwise a debt
  // of 100 and a credit of 30 give +70.
  if (currency.isEmpty() || currency == QLatin1String("Karma")) return {};
  return {{currency, event.debt_original - event.credit_original}};
}

}  // namespace

BalanceParts balance_parts(const core::db::CustomerHistoryEvent& event) {
  const HistoryDescription description = HistoryDescription::read(event.description);
  // A text beginning with "{" that parses is always an object; one that does not parse is plain.
  if (!description.is_json()) return plain_parts(event);
  BalanceParts parts;
  const QString mode = description.mode();
  if (mode.contains(QLatin1String("Exchange"))) {
    const bool payable = mode.contains(QLatin1String("ExchangePayable"));
    if (!payable && !mode.contains(QLatin1String("ExchangeReceivable"))) return parts;
    for (const CounterValue& value : usable_counter_values(description.object())) {
      // The position is the place in the stored list, not among the usable values: if the first
      // item was dropped, no other takes its sign. Receivable mirrors payable: first +1, the rest
      // -1.
      const bool first = value.position == 0;
      // Payable: the given leg (first) is owed to the person, the rest the person owes.
      const double sign = (first == payable) ? -1.0 : 1.0;
      parts.emplace_back(balance_key(value), sign * value.amount);
    }
    return parts;
  }
  // This test comes before the direction tests, so the counter-values of such a record never reach
  // the balance.
  if (mode.contains(QLatin1String("(POS)"))) return plain_parts(event);
  double sign = -1.0;
  // The order matters: "PaidIn" is tested before "Out" and "Sale", so a mode holding it stays
  // negative even if it also holds one of those. "ZiynetOut" gives +1, "ScrapPaidIn" -1, and a
  // mode matching nothing keeps -1.
  if (mode.contains(QLatin1String("PaidOut")))
    sign = 1.0;
  else if (mode.contains(QLatin1String("PaidIn")))
    sign = -1.0;
  else if (mode.contains(QLatin1String("Out")) || mode.contains(QLatin1String("Sale")))
    sign = 1.0;
  const std::vector<CounterValue> values = usable_counter_values(description.object());
  // Goods sold or bought on account carry what they owe in their own columns, as the debt record
  // does; without counter-values nothing else would put them on the statement.
  if (values.empty()) return plain_parts(event);
  for (const CounterValue& value : values) parts.emplace_back(balance_key(value), sign * value.amount);
  return parts;
}

std::pair<QStringList, QStringList> balance_lines(std::span<const BalanceParts> lines) {
  Balances balances;
  for (const BalanceParts& parts : lines)
    for (const auto& [key, amount] : parts) balances.add(key, amount);
  QStringList debtor, creditor;
  for (const auto& [key, net] : balances.entries()) {
    if (key.isEmpty()) continue;
    if (net > 0.001)
      debtor << _format_excel_account_balance_amount(net) + QLatin1Char(' ') + key;
    else if (net < -0.001)
      creditor << _format_excel_account_balance_amount(-net) + QLatin1Char(' ') + key;
  }
  return {debtor, creditor};
}

std::pair<QStringList, QStringList> _calculate_excel_account_balance_lines(
    std::span<const core::db::CustomerHistoryEvent> events) {
  std::vector<BalanceParts> parts;
  parts.reserve(events.size());
  for (const auto& event : events) parts.push_back(balance_parts(event));
  return balance_lines(parts);
}

QString _format_excel_account_balance_amount(double value) {
  QString text = core::format_number(QVariant(value), 3);
  // Without this test, the zeros of a whole number written without decimals would be cut away.
  // With decimals, "1,234.500" becomes "1,234.5", and "1,000.000" loses its zeros, then its point.
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text;
}

}  // namespace crm
