/*
 * Turns ledger entries into signed balances per currency or goods item and prints them as summary
 * entries. Two rules read an entry: the refresh rule looks at the description first, the per-event
 * rule at the currency first. Both share the helpers for the mode, the item list and the sign of
 * an exchange. A description of the wrong shape raises a Fault, which each rule catches itself.
 * Balances are added to in place, so amounts counted before a fault remain.
 */
#include "modules/crm/legacy/legacy_balances.h"

#include "core/config.h"
#include "core/records/records_people.h"
#include "modules/crm/history_description.h"

#include <QVariant>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace crm::legacy {
namespace {

using Json = nlohmann::ordered_json;

// A description of the wrong shape: the rule stops counting the entry where it is met.
struct Fault {};

bool is_currency(const QString& code) { return core::SUPPORTED_CURRENCIES().contains(code); }

// Tells a record from plain text by its first character, leading blanks aside. Text that starts
// with a brace but cannot be decoded still counts as a record here, and the refresh rule then
// counts nothing for it.
bool looks_like_json(const QString& description) {
  return !description.isEmpty() && description.trimmed().startsWith(QLatin1Char('{'));
}

// nullopt when the text holds no record.
std::optional<Json> decode(const QString& description) {
  HistoryDescription record = HistoryDescription::read(description);
  if (!record.is_json()) return std::nullopt;
  return record.object();
}

QString to_text(const Json& value) {
  const std::string& text = value.get_ref<const std::string&>();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// `mode`: empty when missing; text otherwise, anything else is a fault.
QString mode_of(const Json& data) {
  const auto it = data.find("mode");
  if (it == data.end()) return QString();
  if (!it->is_string()) throw Fault{};
  return to_text(*it);
}

const Json& empty_list() {
  static const Json list = Json::array();
  return list;
}

// The item list to walk: missing counts as empty; a value that is no list is a fault.
const Json& items_to_walk(const Json& data) {
  const auto it = data.find("exchange_items");
  if (it == data.end()) return empty_list();
  if (!it->is_array()) throw Fault{};
  return *it;
}

struct Item {
  QString type;
  double amount = 0.0;
  // Points into the decoded description, so an item must not outlive the JSON it was read from.
  const Json* raw = nullptr;
  bool usable() const { return !type.isEmpty() && amount > 0; }
};

// One infinite or NaN amount would spoil a running sum for good, so it counts as 0.
double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

Item read_item(const Json& item) {
  if (!item.is_object()) throw Fault{};
  Item out;
  out.raw = &item;
  out.amount = finite_or_zero(json_member_number(item, "amount"));
  const auto type = item.find("type");
  if (type != item.end() && !type->is_null()) {
    if (!type->is_string()) throw Fault{};
    out.type = to_text(*type);
  }
  return out;
}

QString item_key(const Item& item) {
  if (is_currency(item.type)) return item.type;
  return gold_item_key(item.type, finite_or_zero(json_member_number(*item.raw, "gram")),
                       json_member_text(*item.raw, "karat"));
}

void add(Balances& running, const QString& key, double amount) { running[key] += amount; }

void add_own_amounts(const core::db::CustomerHistoryEvent& event, Balances& running) {
  const QString currency = event.currency.value_or(QString());
  if (currency.isEmpty() || currency == QLatin1String("Karma")) return;
  add(running, currency, event.debt_original - event.credit_original);
}

// Exchange deal: the first item (position 0, skipped or not) goes one way, every later one the other.
void count_exchange(const QString& mode, const Json& data, Balances& running) {
  const Json& items = items_to_walk(data);
  const bool payable = mode.contains(QLatin1String("ExchangePayable"));
  const bool receivable = !payable && mode.contains(QLatin1String("ExchangeReceivable"));
  std::size_t position = 0;
  for (const Json& raw : items) {
    const Item item = read_item(raw);
    const bool first = position++ == 0;
    if (!item.usable()) continue;
    if (!payable && !receivable) continue;
    // An ExchangePayable deal subtracts its first item and adds the later ones; an
    // ExchangeReceivable deal does the reverse. Items of 100 and 5 under a payable deal give -100
    // and +5.
    const double sign = (first == payable) ? -1.0 : 1.0;
    add(running, item_key(item), sign * item.amount);
  }
}

// The order of the tests decides mixed modes: a mode with both PaidIn and Sale gives -1, because
// PaidIn is met before the broader Sale test. A mode that matches nothing also gives -1.
double counter_value_direction(const QString& mode) {
  if (mode.contains(QLatin1String("PaidOut"))) return 1.0;
  if (mode.contains(QLatin1String("PaidIn"))) return -1.0;
  if (mode.contains(QLatin1String("Out")) || mode.contains(QLatin1String("Sale"))) return 1.0;
  return -1.0;
}

}  // namespace

QString gold_item_key(const QString& type, double gram, const QString& karat) {
  QStringList extras;
  if (gram > 0) extras << core::format_number(QVariant(gram), 2) + QStringLiteral(" gr");
  if (!karat.isEmpty()) extras << karat;
  if (extras.isEmpty()) return type;
  return type + QStringLiteral(" (") + extras.join(QLatin1Char(' ')) + QLatin1Char(')');
}

void count_refresh_entry(const core::db::CustomerHistoryEvent& event, Balances& running) {
  if (!looks_like_json(event.description)) return add_own_amounts(event, running);
  const std::optional<Json> data = decode(event.description);
  if (!data) return;
  try {
    const QString mode = mode_of(*data);
    if (mode.contains(QLatin1String("Exchange"))) return count_exchange(mode, *data, running);
    // A POS entry is counted by its own debt and credit; its items are not walked.
    if (mode.contains(QLatin1String("(POS)"))) return add_own_amounts(event, running);
    const double direction = counter_value_direction(mode);
    for (const Json& raw : items_to_walk(*data)) {
      const Item item = read_item(raw);
      if (item.usable()) add(running, item_key(item), item.amount * direction);
    }
  } catch (const Fault&) {
    // What was counted before the fault stays; the entry's own amounts are not counted.
  }
}

void process_event_balance(const core::db::CustomerHistoryEvent& event, Balances& running) {
  const QString currency = event.currency.value_or(QString());
  if (!currency.isEmpty() && currency != QLatin1String("Karma") && is_currency(currency)) {
    add(running, currency, event.debt_original - event.credit_original);
    return;
  }
  if (looks_like_json(event.description)) {
    if (const std::optional<Json> data = decode(event.description)) {
      try {
        const QString mode = mode_of(*data);
        if (mode.contains(QLatin1String("Exchange"))) return count_exchange(mode, *data, running);
        // Anything but a non-empty list reaches the remaining currency, as an empty list does.
        const auto items = data->find("exchange_items");
        if (items != data->end() && items->is_array() && !items->empty()) {
          const double direction = counter_value_direction(mode);
          for (const Json& raw : items_to_walk(*data)) {
            const Item item = read_item(raw);
            // The key is the bare type, without the grams and karat that the refresh rule adds, so
            // items of one type share a balance here.
            if (item.usable()) add(running, item.type, item.amount * direction);
          }
          // Once the items are counted the currency text must not be added as well, or the entry
          // would count twice.
          return;
        }
      } catch (const Fault&) {
        // Earlier items stay counted; the remaining currency below still applies.
      }
    }
  }
  if (!currency.isEmpty() && currency != QLatin1String("Karma"))
    add(running, currency, event.debt_original - event.credit_original);
}

BalancePass run_balance_pass(std::span<const core::db::CustomerHistoryEvent> events) {
  BalancePass pass;
  pass.snapshots.reserve(static_cast<qsizetype>(events.size()));
  for (const core::db::CustomerHistoryEvent& event : events) {
    count_refresh_entry(event, pass.final_balances);
    // Each snapshot is a copy taken after the entry was counted: entries of +100 and -30 in one
    // currency leave snapshots of 100 and 70. An id that occurs twice keeps the later one.
    pass.snapshots.insert(event.id, pass.final_balances);
  }
  return pass;
}

SummaryEntries summary_entries(const Balances& balances) {
  std::vector<std::pair<std::u32string, QString>> keys;
  keys.reserve(static_cast<std::size_t>(balances.size()));
  for (auto it = balances.cbegin(); it != balances.cend(); ++it) {
    // QString compares UTF-16 units, which puts characters above U+FFFF before those from U+E000
    // to U+FFFF. Sorting UCS-4 copies gives true code-point order.
    const QList<uint> ucs4 = it.key().toUcs4();
    keys.emplace_back(std::u32string(ucs4.cbegin(), ucs4.cend()), it.key());
  }
  std::sort(keys.begin(), keys.end());
  SummaryEntries out;
  for (const auto& [order, key] : keys) {
    const double value = balances.value(key);
    const int decimals = is_currency(key) ? 2 : 3;
    // Adding and subtracting doubles leaves remainders, as 0.1 + 0.2 - 0.3 does not come out as 0,
    // so amounts within 0.001 of zero appear on neither side.
    if (value > 0.001)
      out.debtor << core::format_number(QVariant(value), decimals) + QLatin1Char(' ') + key;
    else if (value < -0.001)
      out.creditor << core::format_number(QVariant(std::fabs(value)), decimals) + QLatin1Char(' ') + key;
  }
  return out;
}

QString summary_label_text(const QStringList& entries) {
  return entries.isEmpty() ? QStringLiteral("0.00") : entries.join(QStringLiteral(" | "));
}

}  // namespace crm::legacy
