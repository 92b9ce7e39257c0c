/*
 * Turns customer ledger lines into running balances, one per currency or item kind, and into the
 * rows and totals of the accounts panel. A line's description decides which balances it moves and
 * in which direction; a positive balance is owed by the customer, a negative one to the customer.
 * AccountsPanelBuilder applies lines in time order, keeps a balance per person and records a row
 * for lines within the period. AccountsPanelRead feeds it from the ledger: a background read sums
 * up what came before the period, and that sum must be in place before the first period line is
 * added.
 */
#include "modules/reports/general_report_balances.h"

#include "core/config.h"
#include "core/records/base_manager.h"
#include "core/stored_json.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/reports/general_report_earlier.h"
#include "modules/crm/ledger_period_pages.h"
#include "modules/crm/statement/edited_line.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <future>

namespace reports::general {
namespace {

bool is_currency_code(const QString& key) { return core::SUPPORTED_CURRENCIES().contains(key); }

bool contains_any(const QString& text, std::initializer_list<const char*> needles) {
  return std::any_of(needles.begin(), needles.end(),
                     [&](const char* needle) { return text.contains(QLatin1String(needle)); });
}

// The pointer refers into `object` and is valid only as long as that object lives unchanged. A
// value that is not an object gives nullptr too.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A number of an item; absent, unreadable or not finite gives 0.
double item_number(const Json& item, const char* key) {
  const Json* value = member(item, key);
  if (!value) return 0.0;
  const double number = safe_float(*value, 0.0);
  return std::isfinite(number) ? number : 0.0;
}

// A line whose trimmed description begins with "{" is structured; one that does not parse reads
// as an empty object.
struct Structure {
  // Stays true for a "{" line that does not parse. With no mode and no items such a line moves no
  // balance, where a plain line would count by its currency.
  bool structured = false;
  QString mode;
  Json items = Json::array();
};

Structure structure_of(const QString& description) {
  Structure s;
  if (!description.trimmed().startsWith(QLatin1Char('{'))) return s;
  s.structured = true;
  std::optional<Json> parsed = core::stored_json::read(description);
  if (!parsed || !parsed->is_object()) return s;
  // An edited line comes back as unstructured, so its debt, credit and currency columns count
  // instead of its items.
  if (crm::is_edited_object(*parsed)) return {};
  if (const Json* mode = member(*parsed, "mode")) s.mode = plain_text(*mode);
  if (const auto items = parsed->find("exchange_items"); items != parsed->end() && items->is_array())
    s.items = std::move(*items);
  return s;
}

void add(BalanceMap& balances, const QString& key, double amount) { balances[key] += amount; }

}  // namespace

QString build_account_balance_key(const Json& item) {
  if (!item.is_object()) return QString();
  const Json* type_value = member(item, "type");
  // A type that is present but not a string gives an empty key, which makes the callers skip the
  // item.
  if (type_value && !type_value->is_null() && !type_value->is_string()) return QString();
  const QString type = type_value ? plain_text(*type_value).trimmed() : QString();
  // For a currency, weight and karat are left out, so all its amounts meet under the bare code.
  if (is_currency_code(type)) return type;
  // Weight and karat become part of the key, so pieces of different weight keep separate balances.
  // Type "Ring" with karat "22K" and no weight gives "Ring (22K)".
  QStringList extras;
  const double grams = item_number(item, "gram");
  if (grams > 0) extras << core::format_number(grams, 2) + QStringLiteral(" gr");
  const QString karat = member_plain_text(item, "karat").trimmed();
  if (!karat.isEmpty()) extras << karat;
  if (extras.isEmpty()) return type;
  return (type + QStringLiteral(" (") + extras.join(QLatin1Char(' ')) + QLatin1Char(')')).trimmed();
}

void apply_event_to_balance_state(const core::db::CustomerHistoryEvent& event, BalanceMap& balances) {
  apply_line_to_balance_state(event.description, event.debt_original, event.credit_original, event.currency, balances);
}

void apply_line_to_balance_state(const QString& description, double debt_original, double credit_original,
                                 const std::optional<QString>& currency, BalanceMap& balances) {
  for_each_balance_addition(description, debt_original, credit_original, currency,
                            [&](const QString& key, double amount) { add(balances, key, amount); });
}

// The one place that decides how a line moves balances. `add` may be called several times for one
// line, or not at all, and also with the same key twice; the receiver does the summing.
void for_each_balance_addition(const QString& description, double debt_original, double credit_original,
                               const std::optional<QString>& currency_value,
                               const std::function<void(const QString& key, double amount)>& add) {
  const Structure s = structure_of(description);
  // A debt of 100 and a credit of 30 move the balance by +70.
  const double net = debt_original - credit_original;
  if (!s.structured) {
    const QString currency = currency_value.value_or(QString()).trimmed();
    if (!currency.isEmpty() && currency != QLatin1String("Karma")) add(currency, net);
    return;
  }
  // Exchanges are handled before the other modes because their legs move in opposite directions,
  // while the code further down gives all items one sign. An exchange that is neither payable nor
  // receivable moves nothing.
  if (s.mode.contains(QLatin1String("Exchange"))) {
    const bool payable = s.mode.contains(QLatin1String("ExchangePayable"));
    if (!payable && !s.mode.contains(QLatin1String("ExchangeReceivable"))) return;
    int position = -1;
    for (const Json& item : s.items) {
      // Counted before the skip below, so an unusable first item still takes the first place and
      // the second is not mistaken for it.
      ++position;
      const QString key = build_account_balance_key(item);
      const double amount = item_number(item, "amount");
      if (key.isEmpty() || amount <= 0) continue;
      // Payable: the first leg is owed to the customer, the others by the customer.
      const bool first = position == 0;
      // With legs of 100 USD and 90 EUR, a payable exchange adds -100 USD and +90 EUR, a
      // receivable one +100 USD and -90 EUR.
      add(key, first == payable ? -amount : amount);
    }
    return;
  }
  const QString currency = currency_value.value_or(QString());
  // A POS line with a currency of its own counts by its net amount and its items are ignored;
  // without one it goes on to the items below.
  if (s.mode.contains(QLatin1String("(POS)")) && !currency.isEmpty() && currency != QLatin1String("Karma")) {
    add(currency, net);
    return;
  }
  // The paid modes are tested before the general words, so a mode with both "PaidIn" and "Sale"
  // counts as -1. A mode that matches nothing also keeps -1.
  double direction = -1.0;
  if (s.mode.contains(QLatin1String("PaidOut")))
    direction = 1.0;
  else if (s.mode.contains(QLatin1String("PaidIn")))
    direction = -1.0;
  else if (contains_any(s.mode, {"Out", "Sale"}))
    direction = 1.0;
  for (const Json& item : s.items) {
    const QString key = build_account_balance_key(item);
    const double amount = item_number(item, "amount");
    if (key.isEmpty() || amount <= 0) continue;
    add(key, amount * direction);
  }
}

QString format_balance_summary(const BalanceMap& balances) {
  QStringList parts;
  for (const auto& [key, value] : balances) {
    // Leftovers of floating-point sums, up to 0.001 either way, count as settled; if nothing else
    // remains the text is "0".
    if (std::abs(value) <= 0.001) continue;
    parts << core::format_number(value, is_currency_code(key) ? 2 : 3) + QLatin1Char(' ') + key;
  }
  return parts.isEmpty() ? QStringLiteral("0") : parts.join(QStringLiteral(" | "));
}

std::pair<QString, QString> format_account_event_sides(const core::db::CustomerHistoryEvent& event) {
  const Structure s = structure_of(event.description);
  if (s.structured) {
    if (contains_any(s.mode, {"Out", "Sale", "PaidOut", "ExchangeReceivable"}))
      return {QString(), build_general_payment_text(s.items)};
    if (contains_any(s.mode, {"In", "Purchase", "PaidIn", "ExchangePayable"}))
      return {build_general_payment_text(s.items), QString()};
  }
  // Plain lines get here, and so do structured ones whose mode matched neither group above. A side
  // without a positive amount or a currency stays blank.
  const QString currency = event.currency.value_or(QString()).trimmed();
  const auto side = [&](double amount) {
    return amount > 0 && !currency.isEmpty() ? core::format_number(amount, 2) + QLatin1Char(' ') + currency : QString();
  };
  return {side(event.debt_original), side(event.credit_original)};
}

AccountLedgerRow AccountLedgerRows::operator[](std::size_t index) const {
  return AccountLedgerRow{event_id(index), moment(index), balance(index)};
}

BalanceMap AccountLedgerRows::balance(std::size_t index) const {
  const Line& line = lines_[index];
  // The map is built anew on each call. push_back stored the entries in map order, so each one
  // belongs at the end and the hint avoids a search. `index` is not checked and must be below the
  // number of rows.
  BalanceMap balance;
  for (std::uint32_t i = 0; i < line.balance_count; ++i) {
    const auto& [key, value] = balances_[line.first_balance + i];
    balance.emplace_hint(balance.end(), keys_[static_cast<qsizetype>(key)], value);
  }
  return balance;
}

void AccountLedgerRows::push_back(const QString& event_id, const QDateTime& moment, const BalanceMap& balance) {
  // The start position is taken before the entries are appended. After a row with two balances,
  // the next row starts at 2.
  Line line{ids_.add(event_id), moment, static_cast<std::uint32_t>(balances_.size()),
            static_cast<std::uint32_t>(balance.size())};
  for (const auto& [key, value] : balance) {
    // Each key text is kept once in `keys_` and rows hold only its position. The index must be
    // given the size of `keys_` before the key is appended, or the two would disagree.
    auto found = key_index_.constFind(key);
    if (found == key_index_.constEnd()) {
      found = key_index_.insert(key, static_cast<std::uint32_t>(keys_.size()));
      keys_ << key;
    }
    balances_.emplace_back(found.value(), value);
  }
  lines_.push_back(line);
}

void AccountLedgerRows::sort_newest_first() {
  // Lines were pushed as they were applied: reversed, a minute's lines stand latest first, each
  // above the balance it came from.
  std::reverse(lines_.begin(), lines_.end());
  // Only the lines move; each carries the position of its balances, which stay where they are. The
  // sort must be stable to keep the reversed order within one moment. A second call would turn
  // that order round again, so this runs once, after the last push.
  std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) { return a.moment > b.moment; });
  lines_.shrink_to_fit();
  balances_.shrink_to_fit();
}

AccountsPanelState build_accounts_panel(std::vector<core::db::CustomerHistoryEvent> events, const QDateTime& start_dt,
                                        const QDateTime& end_dt, const std::optional<QString>& person) {
  AccountsPanelBuilder builder(start_dt, end_dt, person);
  builder.add(std::move(events));
  return builder.finish();
}

// The end covers its whole day whatever time `end_dt` has, while the start is kept to the exact
// moment.
AccountsPanelBuilder::AccountsPanelBuilder(const QDateTime& start_dt, const QDateTime& end_dt,
                                           std::optional<QString> person)
    : start_(start_dt), end_limit_(end_dt.date(), QTime(23, 59, 59)), person_(std::move(person)) {}

// Replaces all running balances, so it has to come before any line is applied.
void AccountsPanelBuilder::set_earlier_balances(QHash<QString, BalanceMap> balances) {
  running_by_person_ = std::move(balances);
}

void AccountsPanelBuilder::add(std::vector<core::db::CustomerHistoryEvent> lines) {
  for (core::db::CustomerHistoryEvent& event : lines) {
    // Only the line's name is trimmed here; `person` has to arrive trimmed to match.
    if (person_ && event.person_full_name.trimmed() != *person_) continue;
    const std::optional<QDateTime> moment = parse_general_datetime(event.event_date);
    if (!moment || *moment > end_limit_) continue;
    pending_.push_back({*moment, std::move(event)});
  }
  if (pending_.empty()) return;
  // The reads hand lines over by stamp and entry order, so lines of one minute are applied in the
  // order they were written.
  std::stable_sort(pending_.begin(), pending_.end(), [](const Dated& a, const Dated& b) { return a.moment < b.moment; });
  // Lines of the newest moment are held back, as the next batch may bring more of them. From
  // 10:00, 10:01, 10:01 only the first is applied now. Batches must therefore arrive in time
  // order; finish() applies the rest.
  const QDateTime newest = pending_.back().moment;
  const auto open = std::find_if(pending_.begin(), pending_.end(), [&](const Dated& d) { return d.moment == newest; });
  apply(pending_.begin(), open);
  pending_.erase(pending_.begin(), open);
}

void AccountsPanelBuilder::apply(std::vector<Dated>::iterator first, std::vector<Dated>::iterator last) {
  for (auto it = first; it != last; ++it) {
    // A person seen for the first time starts with an empty balance.
    BalanceMap& running = running_by_person_[it->event.person_full_name.trimmed()];
    apply_event_to_balance_state(it->event, running);
    // Lines before the start change the balance but give no row. After +100 before the period, a
    // line of -30 inside it shows 70.
    if (it->moment >= start_ && it->moment <= end_limit_)
      state_.rows.push_back(it->event.id, it->moment, running);
  }
}

AccountsPanelState AccountsPanelBuilder::finish() {
  apply(pending_.begin(), pending_.end());
  pending_.clear();
  // Newest first; lines of one moment in the reverse of the order they were applied in.
  state_.rows.sort_newest_first();
  // Persons in name order: a sum in the hash's order would differ in its last bits from one
  // process to the next.
  QStringList persons = running_by_person_.keys();
  std::sort(persons.begin(), persons.end());
  for (const QString& person : std::as_const(persons)) {
    // Persons are not set off against each other: one owing 100 USD and another owed 40 USD give a
    // debtor total of 100 and a creditor total of 40, not 60.
    for (const auto& [key, value] : running_by_person_[person]) {
      if (value > 0.001)
        state_.debtor_totals[key] += value;
      else if (value < -0.001)
        state_.creditor_totals[key] += -value;
    }
  }
  running_by_person_.clear();
  // The state is moved out, so the builder is finished after this call.
  return std::move(state_);
}

AccountsPanelRead::AccountsPanelRead(crm::CustomerHistoryManager& ledger, const QDateTime& start_dt,
                                     const QDateTime& end_dt, PanelProgress progress)
    : split_(start_dt.date(), QTime(start_dt.time().hour(), start_dt.time().minute())),
      end_limit_(end_dt.date(), QTime(23, 59, 59)),
      progress_(std::move(progress)),
      builder_(start_dt, end_dt, std::nullopt) {
  // Balances count from the first line the date column can hold. Lines before the period's first
  // minute only move balances, so only the columns a balance reads are read of them.
  const QDateTime ledger_start(QDate(1000, 1, 1), QTime(0, 0));
  // The earlier read stops one second before the start's minute: a start of 09:30:45 splits at
  // 09:30:00 and the read ends at 09:29:59. No line is then counted by both reads.
  const QDateTime earlier_end = std::min(split_.addSecs(-1), end_limit_);
  const std::optional<QDate> first_day = ledger.first_event_day(ledger_start, earlier_end);
  progress_from_ = first_day.value_or(start_dt.date());
  // At least 1, so a share worked out from the total never divides by zero.
  progress_total_ = std::max<qint64>(1, progress_from_.daysTo(end_limit_.date()));
  if (!first_day) return;
  // Runs on another thread and holds `this` and `ledger` by reference: the ledger must outlive
  // this object, and the progress callback can be called from that thread. The progress members
  // are set before the launch because the task reads them.
  earlier_ = std::async(std::launch::async, [this, &ledger, ledger_start, day = *first_day, earlier_end] {
    return read_earlier_balances(ledger, ledger_start, day, earlier_end, [this](qint64 done, qint64) {
      if (progress_) progress_(done, progress_total_);
    });
  });
}

AccountsPanelRead::~AccountsPanelRead() {
  // The earlier read uses this object's members; a panel dropped on a failure waits for it.
  if (earlier_.valid()) earlier_.wait();
}

void AccountsPanelRead::take_earlier() {
  // get() blocks until the earlier read is done and rethrows its failure here. It also leaves the
  // future invalid, so later calls do nothing and balances already moved on are not overwritten.
  if (earlier_.valid()) builder_.set_earlier_balances(earlier_.get());
}

void AccountsPanelRead::add_period_lines(std::vector<core::db::CustomerHistoryEvent> lines) {
  take_earlier();
  builder_.add(std::move(lines));
}

void AccountsPanelRead::report_period_day(const QDate& day) const {
  if (progress_ && day.isValid()) progress_(progress_from_.daysTo(day), progress_total_);
}

AccountsPanelState AccountsPanelRead::finish() {
  // Needed for a period without any lines, where add_period_lines never ran and the earlier
  // balances would be missing from the totals.
  take_earlier();
  return builder_.finish();
}

AccountsPanelState read_accounts_panel(crm::CustomerHistoryManager* ledger, const QDateTime& start_dt,
                                       const QDateTime& end_dt, const std::optional<QString>& person,
                                       const PanelProgress& progress) {
  if (!ledger) return build_accounts_panel({}, start_dt, end_dt, person);
  // One person's lines are read from the beginning, not just the period, because the builder has
  // to work out the opening balance from them.
  if (person) return build_accounts_panel(ledger->get_all_with_trimmed_person_name(*person), start_dt, end_dt, person);
  AccountsPanelRead panel(*ledger, start_dt, end_dt, progress);
  // The period's own lines are whole records, read in smaller pages while the activity read holds
  // pages of its own.
  if (panel.period_from() <= panel.period_to())
    crm::for_each_period_page(*ledger, panel.period_from(), panel.period_to(), 2000,
                              [&](crm::CustomerHistoryManager::LedgerPage page) {
                                const std::optional<crm::CustomerHistoryManager::PageKey> next = page.next;
                                panel.add_period_lines(std::move(page.lines));
                                // The last page has no next key and so reports no day.
                                if (next) panel.report_period_day(crm::CustomerHistoryManager::day_of(*next));
                              });
  return panel.finish();
}

}  // namespace reports::general
