/*
 * Handles scheduled items as plain records, with no widget involved. Due dates stay text in the
 * records, so sorting, picking due items and postponing all go through the same parser, and each
 * decides for itself what an unreadable date means. Sorting and picking return positions and leave
 * the caller's vector as it is. Completion runs in one transaction scope: it locks the item, then
 * its account, writes the posting, changes the status and queues the event, all on one cursor. If
 * the commit's fate is unknown, the posted row is looked up before success or failure is reported.
 */
#include "modules/cash/scheduled_items.h"

#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/records/change_capture.h"
#include "core/records/sync_support.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/sales/posting_outcome.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace cash::scheduled {

using core::db::FinancialTransaction;
using core::db::ScheduledTransaction;

namespace {

// The upper bound for postponed dates. A later year would need five digits, and parse_due_date,
// which takes exactly four, could not read the text back.
const QDate& last_calendar_day() {
  static const QDate day(9999, 12, 31);
  return day;
}

// Reads one to `max` ASCII digits from `text` at `pos`.
std::optional<int> read_digits(const QString& text, qsizetype& pos, int min, int max) {
  // Reading stops at `max` even if more digits follow; the caller's next check refuses the rest.
  // In "123.01.2024" the day takes 12, and read_dot then fails on the 3.
  int value = 0;
  int count = 0;
  while (pos < text.size() && count < max) {
    const char16_t c = text.at(pos).unicode();
    // The range is compared by hand because QChar::isDigit also accepts the decimal digits of
    // other scripts.
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
    ++pos;
    ++count;
  }
  if (count < min) return std::nullopt;
  return value;
}

bool read_dot(const QString& text, qsizetype& pos) {
  if (pos >= text.size() || text.at(pos) != QLatin1Char('.')) return false;
  ++pos;
  return true;
}

bool all_ascii_digits(const QString& text) {
  if (text.isEmpty()) return false;
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
}

}  // namespace

// Reads "5.3.2024" and "05.03.2024" as the same day, and refuses "05.03.24" because the year needs
// four digits.
std::optional<QDate> parse_due_date(const QString& text) {
  qsizetype pos = 0;
  const auto day = read_digits(text, pos, 1, 2);
  if (!day || !read_dot(text, pos)) return std::nullopt;
  const auto month = read_digits(text, pos, 1, 2);
  if (!month || !read_dot(text, pos)) return std::nullopt;
  const auto year = read_digits(text, pos, 4, 4);
  // Comparing the position with the length refuses trailing text such as a time or a blank; year
  // 0000 is refused here too.
  if (!year || pos != text.size() || *year < 1) return std::nullopt;
  if (!QDate::isValid(*year, *month, *day)) return std::nullopt;
  return QDate(*year, *month, *day);
}

// Sorts indices instead of records, so a caller can map a table row back to its item through the
// result.
std::vector<std::size_t> display_order(const std::vector<ScheduledTransaction>& items) {
  // Julian day numbers once per item; an unreadable date sorts before every real one.
  constexpr qint64 kUnreadable = std::numeric_limits<qint64>::min();
  std::vector<qint64> days(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto date = parse_due_date(items[i].due_date);
    days[i] = date ? date->toJulianDay() : kUnreadable;
  }
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // The comparison goes by character code, so "Completed" rows come before "Pending" ones.
    const int by_status = QString::compare(items[a].status, items[b].status, Qt::CaseSensitive);
    if (by_status != 0) return by_status < 0;
    return days[a] < days[b];
  });
  return order;
}

// Goes by the date alone, so overdue items are included and the status is not looked at; a caller
// that wants only pending items has to filter by status.
std::vector<std::size_t> due_positions(const std::vector<ScheduledTransaction>& items, const QDate& today) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto date = parse_due_date(items[i].due_date);
    if (date && *date <= today) out.push_back(i);
  }
  return out;
}

// "28.02.2024" with "2" typed gives "01.03.2024", since 2024 is a leap year. An empty text, "-3"
// or " 5" leaves the item unchanged, while "0" counts as moved to the same date. An unreadable due
// date is refused, but only once the typed text has proved to be digits.
Postponement postpone(const QString& due_date, const std::optional<QString>& typed_days) {
  if (!typed_days || !all_ascii_digits(*typed_days)) return {};
  bool fits = false;
  // A run of digits can still be too large for an int, as 99999999999 is; `fits` then turns false
  // and the move is refused.
  const int days = typed_days->toInt(&fits);
  const auto from = parse_due_date(due_date);
  if (!fits || !from) return {Postponement::Outcome::Refused, QString()};
  const QDate moved = from->addDays(days);
  if (!moved.isValid() || moved > last_calendar_day()) return {Postponement::Outcome::Refused, QString()};
  return {Postponement::Outcome::Moved, moved.toString(QStringLiteral("dd.MM.yyyy"))};
}

// "AB1  " and "ab1" give the same key; leading blanks are kept and do count. A lookup in the map
// of read_account_labels has to pass its id through here first.
QString account_key(const QString& id) {
  qsizetype end = id.size();
  while (end > 0 && id.at(end - 1) == QLatin1Char(' ')) --end;
  return id.left(end).toCaseFolded();
}

QHash<QString, AccountLabel> read_account_labels(core::BaseDBAdapter& db, const QString& profile_id) {
  const core::Rows rows =
      db.fetch_all(QStringLiteral("SELECT id, name, type FROM financial_accounts WHERE profile_id = %s"), {profile_id});
  QHash<QString, AccountLabel> out;
  out.reserve(rows.size());
  for (const core::Row& row : rows) {
    const QVariant type = row.value(QStringLiteral("type"));
    const bool cash = is_cash_account_type(type);
    // Rows of any other account type get no label, so a lookup by their id finds nothing.
    if (!cash && !is_card_account_type(type)) continue;
    out.insert(account_key(row.value(QStringLiteral("id")).toString()),
               AccountLabel{.card = !cash, .name = row.value(QStringLiteral("name")).toString()});
  }
  return out;
}

namespace {

// The completion's writes on `cursor`, in the order of its locks.
FinancialTransaction post_locked(const CompletionBooks& books, core::Cursor& cursor, const QString& scheduled_id,
                                 const QDate& today) {
  const QString table = QString::fromLatin1(ScheduledTransaction::table);
  // The row is read again under its lock, so a second completion (here or at another
  // installation) waits for the first and then finds the item no longer pending.
  cursor.execute(QStringLiteral("SELECT * FROM scheduled_transactions WHERE id = %s AND profile_id = %s "
                                "AND is_deleted = 0 FOR UPDATE"),
                 {scheduled_id, books.profile_id});
  const std::optional<core::Row> row = cursor.fetchone();
  const std::optional<ScheduledTransaction> item = row ? books.scheduled._map_sql_to_dataclass(*row) : std::nullopt;
  if (!item) throw core::ValidationError(QStringLiteral("Scheduled transaction not found or not in this profile."));
  if (item->status != QLatin1String(PENDING))
    throw core::ValidationError(QStringLiteral("Scheduled transaction is not pending."));

  // The maps are searched with the id exactly as stored, not with account_key, and the cash map
  // wins over the card map.
  FinancialTransactionManager* manager = books.cash_managers.value(item->target, nullptr);
  if (!manager) manager = books.card_managers.value(item->target, nullptr);
  if (!manager)
    throw core::ValidationError(QStringLiteral("Account for scheduled transaction not found (ID: ") + item->target +
                                QLatin1Char(')'));
  // An absent set lifts the restriction, but a set that is present and empty refuses every
  // account.
  if (books.usable_accounts && !books.usable_accounts->contains(item->target))
    throw core::ValidationError(QStringLiteral("Bu hesabı kullanma yetkiniz yok."));

  // Only the row's existence and its lock matter here. The lock is taken after the item's and held
  // until the transaction ends.
  cursor.execute(QStringLiteral("SELECT id FROM financial_accounts WHERE id = %s AND profile_id = %s FOR UPDATE"),
                 {item->target, books.profile_id});
  if (!cursor.fetchone())
    throw core::ValidationError(QStringLiteral("Account not found for scheduled transaction (ID: ") + item->target +
                                QStringLiteral(")."));

  // Without a currency manager the amount is stored unconverted as the base amount.
  const double base_amount = books.currency_manager
                                 ? books.currency_manager->_convert_to_base_currency(item->amount, item->currency)
                                 : item->amount;
  FinancialTransaction posted{.transaction_date = today.toString(QStringLiteral("dd.MM.yyyy")),
                              .transaction_type = item->transaction_type,
                              .original_amount = item->amount,
                              .currency = item->currency,
                              .base_amount = base_amount,
                              .description = item->description,
                              .person_full_name = item->person_full_name};
  // Ties the posting to the scheduled item it came from.
  posted.related_id = item->id;
  manager->add_item(posted, &cursor);

  // The snapshots must enclose the UPDATE and use the same cursor: the second has to see the new
  // status before it is committed.
  const auto before = core::db::fetch_row_snapshot_by_id(books.db, table, item->id, books.profile_id, &cursor);
  cursor.execute(QStringLiteral("UPDATE scheduled_transactions SET status = %s WHERE id = %s AND profile_id = %s"),
                 {QString::fromLatin1(COMPLETED), item->id, books.profile_id});
  const auto after = core::db::fetch_row_snapshot_by_id(books.db, table, item->id, books.profile_id, &cursor);
  // Queued on the same cursor, the event is rolled back together with the posting and the status
  // if anything later fails.
  core::db::queue_row_sync_event(books.db, table, books.profile_id, QString::fromLatin1(core::db::SYNC_ACTION_UPDATE),
                                 item->id, before, after, &cursor, QString(),
                                 core::db::OrderedRow{{QStringLiteral("source"), books.source}});
  return posted;
}

}  // namespace

// `written` lives outside the scope's function so that the posted row's id is still known when the
// commit itself loses its answer.
FinancialTransaction complete_item(const CompletionBooks& books, const QString& scheduled_id, const QDate& today) {
  std::optional<FinancialTransaction> written;
  try {
    books.db.transaction_scope(
        [&](core::Cursor& cursor) { written = post_locked(books, cursor, scheduled_id, today); });
  } catch (const core::CommitOutcomeUnknownError& lost) {
    // The posted row, stored or not, tells whether the completion went through; a retry by hand
    // must not post the item twice.
    if (!written) throw;
    sales::confirm_posted_or_throw(books.db, QString::fromLatin1(FinancialTransaction::table), written->id, lost);
  }
  return *written;
}

}  // namespace cash::scheduled
