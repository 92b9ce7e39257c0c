/*
 * Builds one customer's statement by filtering the events by exact name, sorting them by parsed
 * date and walking them once, oldest first. Each event is first reduced to a ReadEvent, which then
 * feeds the running balance, the row's texts and the period totals. The walk covers events outside
 * the period too, since the balance has to carry them, while rows and totals come from the period
 * alone. Structured events count through their item list, plain ones through their stored
 * currency, debt and credit. Rows are collected oldest first and reversed at the end.
 */
#include "modules/reports/statement_report.h"

#include "core/config.h"
#include "modules/crm/history_description.h"
#include "modules/crm/statement/edited_line.h"
#include "modules/reports/standard_reports.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace reports {
namespace {

using Json = nlohmann::ordered_json;

// Infinity and NaN become 0 here, so they can't enter a running sum.
core::Decimal exact_value(double value) {
  return std::isfinite(value) ? core::Decimal::from_double(value) : core::Decimal();
}

// Entries come out in the map's key order, and `shown` decides which appear. It is a plain
// function pointer, so a lambda passed here can't capture anything.
QString amounts_text(const KeyedAmounts& amounts, bool (*shown)(const core::Decimal&)) {
  QStringList parts;
  for (const auto& [key, amount] : amounts)
    if (shown(amount)) parts << core::format_number(QVariant::fromValue(amount)) + QLatin1Char(' ') + key;
  return parts.isEmpty() ? QStringLiteral("0") : parts.join(QStringLiteral(" | "));
}

QString amount_text(const core::Decimal& amount, const QString& key) {
  return core::format_number(QVariant::fromValue(amount)) + QLatin1Char(' ') + key;
}

// One element of a structured event's list; `type` serves as the key in the balance and the
// totals.
struct Item {
  QString type;
  core::Decimal amount;
};

// A structured event's consideration: a non-list counts as none; an element that is no object or
// whose `type` is no text is skipped; an absent or non-finite amount counts as 0.
std::vector<Item> items_of(const crm::HistoryDescription& description) {
  std::vector<Item> items;
  const Json& object = description.object();
  const auto list = object.find("exchange_items");
  if (list == object.end() || !list->is_array()) return items;
  for (const Json& element : *list) {
    if (!element.is_object()) continue;
    const auto type = element.find("type");
    if (type == element.end() || !type->is_string()) continue;
    items.push_back({crm::json_text(*type), exact_value(crm::json_member_number(element, "amount"))});
  }
  return items;
}

// A case-sensitive substring test. One mode text can satisfy both this and is_in_mode, so callers
// that need a single direction must choose an order.
bool is_out_mode(const QString& mode) {
  return mode.contains(QLatin1String("Out")) || mode.contains(QLatin1String("Sale"));
}
bool is_in_mode(const QString& mode) {
  return mode.contains(QLatin1String("In")) || mode.contains(QLatin1String("Purchase"));
}

// What the report reads of one event.
struct ReadEvent {
  // Decides which members count: the modes and `items` when true, `currency`, `debt` and `credit`
  // when false. The other group keeps its defaults.
  bool structured = false;
  bool out_mode = false;
  bool in_mode = false;
  std::vector<Item> items;
  QString currency;
  core::Decimal debt;
  core::Decimal credit;
};

ReadEvent read_event(const core::db::CustomerHistoryEvent& event) {
  ReadEvent read;
  // A text beginning with "{" that is no JSON object is a plain event.
  const crm::HistoryDescription description = crm::HistoryDescription::read(event.description);
  // An edited record takes the plain branch even though its description is JSON, so its amounts
  // come from the event's own fields.
  if (description.is_json() && !crm::is_edited_record(description)) {
    read.structured = true;
    const QString mode = description.mode();
    read.out_mode = is_out_mode(mode);
    read.in_mode = is_in_mode(mode);
    read.items = items_of(description);
  } else {
    // A missing currency becomes an empty key, which the balance and the totals both skip.
    read.currency = event.currency.value_or(QString());
    read.debt = exact_value(event.debt_original);
    read.credit = exact_value(event.credit_original);
  }
  return read;
}

// In adds and out subtracts; a mode matching both counts as out, and one matching neither as 0. A
// plain event adds debt minus credit: debt 100 and credit 30 raise its currency by 70.
void add_to_balance(KeyedAmounts& running, const ReadEvent& read) {
  if (read.structured) {
    const int direction = read.out_mode ? -1 : (read.in_mode ? 1 : 0);
    for (const Item& item : read.items)
      if (!item.type.isEmpty() && item.amount > core::Decimal()) running[item.type] += item.amount * direction;
    return;
  }
  // Amounts under "Karma" stay out of the balance.
  if (!read.currency.isEmpty() && read.currency != QLatin1String("Karma"))
    running[read.currency] += read.debt - read.credit;
}

void add_to_totals(CustomerStatementReport& report, const ReadEvent& read) {
  if (read.structured) {
    for (const Item& item : read.items) {
      if (read.in_mode) report.total_debt[item.type] += item.amount;
      if (read.out_mode) report.total_credit[item.type] += item.amount;
    }
    return;
  }
  if (read.currency.isEmpty()) return;
  report.total_debt[read.currency] += read.debt;
  report.total_credit[read.currency] += read.credit;
}

// Shows the first item alone, on the credit side for an out mode and on the debt side otherwise; "
// (+...)" tells that more items exist.
void fill_side_texts(StatementReportRow& row, const ReadEvent& read) {
  if (read.structured) {
    if (read.items.empty()) return;
    const QString first = amount_text(read.items.front().amount, read.items.front().type);
    (read.out_mode ? row.credit_text : row.debt_text) = first;
    if (read.items.size() > 1) {
      row.debt_text += QStringLiteral(" (+...)");
      row.credit_text += QStringLiteral(" (+...)");
    }
    return;
  }
  // Two separate tests, so a plain event with both amounts above 0 fills both columns.
  if (read.debt > core::Decimal()) row.debt_text = amount_text(read.debt, read.currency);
  if (read.credit > core::Decimal()) row.credit_text = amount_text(read.credit, read.currency);
}

}  // namespace

bool CodePointLess::operator()(const QString& a, const QString& b) const { return compare_code_points(a, b) < 0; }

QString statement_balance_text(const KeyedAmounts& amounts) {
  // Parsed from text to hold exactly 0.001. Both comparisons are strict, so a balance of 0.001 or
  // -0.001 is hidden while 0.002 is shown.
  static const core::Decimal dead_band = *core::Decimal::parse(QStringLiteral("0.001"));
  return amounts_text(amounts, [](const core::Decimal& amount) {
    return amount > dead_band || amount < -dead_band;
  });
}

QString statement_total_text(const KeyedAmounts& amounts) {
  return amounts_text(amounts, [](const core::Decimal& amount) { return amount > core::Decimal(); });
}

CustomerStatementReport build_customer_statement_report(std::vector<core::db::CustomerHistoryEvent> events,
                                                        const QString& customer, const QDate& first_day,
                                                        const QDate& last_day) {
  // The sort moves these small entries, not the events; `index` points back into `events`, which
  // must keep its order until the walk is done.
  struct Keyed {
    std::optional<QDateTime> moment;
    std::size_t index;
  };
  // A ledger repeats few date texts: each is read once.
  QHash<QString, std::optional<QDateTime>> moment_of_text;
  std::vector<Keyed> all_time;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].person_full_name != customer) continue;
    const QString& text = events[i].event_date;
    auto found = moment_of_text.constFind(text);
    if (found == moment_of_text.cend()) {
      std::optional<QDateTime> parsed = core::parse_date_from_display(text);
      // An invalid date is treated like an unreadable one, and the empty result is cached as well.
      if (parsed && !parsed->isValid()) parsed.reset();
      found = moment_of_text.insert(text, parsed);
    }
    all_time.push_back({*found, i});
  }
  // An unreadable date sorts before every readable one.
  std::stable_sort(all_time.begin(), all_time.end(), [](const Keyed& a, const Keyed& b) {
    // Two unreadable dates compare as equal, so the stable sort leaves them in ledger order, as it
    // does events of the same moment.
    if (!a.moment || !b.moment) return !a.moment && b.moment;
    return *a.moment < *b.moment;
  });

  const QDateTime from = first_day.startOfDay();
  const QDateTime until(last_day, QTime(23, 59, 59));
  CustomerStatementReport report;
  std::vector<StatementReportRow> period;
  for (const Keyed& key : all_time) {
    const ReadEvent read = read_event(events[key.index]);
    // Must run before the period check. With a debt of 100 before the period and a credit of 40
    // inside it, the row has to show 60, not -40.
    add_to_balance(report.net_balance, read);
    // Events without a readable date end here: they count in the balance but get no row and no
    // share in the totals.
    if (!key.moment || *key.moment < from || *key.moment > until) continue;
    StatementReportRow row;
    row.date_text = key.moment->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    fill_side_texts(row, read);
    // Read while the walk stands at this event, so later events are not yet in the sum.
    row.balance_text = statement_balance_text(report.net_balance);
    add_to_totals(report, read);
    // The event can be moved out because `read` already holds what was needed and each index
    // occurs once in `all_time`.
    row.event = std::move(events[key.index]);
    period.push_back(std::move(row));
  }
  // The balance needed oldest first and the report wants newest first, hence the reversed move.
  report.rows.assign(std::make_move_iterator(period.rbegin()), std::make_move_iterator(period.rend()));
  return report;
}

}  // namespace reports
