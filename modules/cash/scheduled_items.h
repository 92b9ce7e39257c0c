#pragma once

// What the scheduled transactions need without a window: reading due dates, the table's order,
// picking the due items, the postponement arithmetic, the account names of the table and the
// completion under its row locks.

#include "core/records/records_money.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace core {
class BaseDBAdapter;
}

namespace cash {

class CurrencyManager;
class FinancialTransactionManager;
class ScheduledTransactionManager;

namespace scheduled {

inline constexpr const char* PENDING = "Pending";
inline constexpr const char* COMPLETED = "Completed";

// "%d.%m.%Y": one or two digits of day and month, four of the year, nothing around them.
std::optional<QDate> parse_due_date(const QString& text);

// Positions of `items` in the table's order: status text ascending, then due date, earliest first,
// with an unreadable date before every date; equal rows keep their order.
std::vector<std::size_t> display_order(const std::vector<core::db::ScheduledTransaction>& items);

// Positions of the items due on or before `today`, in their order; unreadable dates are skipped.
std::vector<std::size_t> due_positions(const std::vector<core::db::ScheduledTransaction>& items, const QDate& today);

struct Postponement {
  enum class Outcome {
    Unchanged,  // cancelled, or not a run of digits: nothing changes, nothing is said
    Refused,    // too many days, or a date past the calendar's end
    Moved,
  };
  Outcome outcome = Outcome::Unchanged;
  QString due_date;  // the new "dd.MM.yyyy" text when moved
};
// The due date moved by the typed number of days (nothing typed: cancelled).
Postponement postpone(const QString& due_date, const std::optional<QString>& typed_days);

// The account of a scheduled item as the table names it.
struct AccountLabel {
  bool card = false;
  QString name;
};
// Every cash and card account row of the profile, soft-deleted ones included, by account_key.
QHash<QString, AccountLabel> read_account_labels(core::BaseDBAdapter& db, const QString& profile_id);
// An id as the server compares it: letter case and trailing blanks do not count.
QString account_key(const QString& id);

using AccountManagers = QMap<QString, FinancialTransactionManager*>;

struct CompletionBooks {
  core::BaseDBAdapter& db;
  QString profile_id;
  ScheduledTransactionManager& scheduled;
  const AccountManagers& cash_managers;
  const AccountManagers& card_managers;
  const CurrencyManager* currency_manager = nullptr;
  // The accounts the user may post to; nothing: every account.
  std::optional<QSet<QString>> usable_accounts;
  // The writer named in the status change's event.
  QString source;
};

// Posts the scheduled item as a transaction of its account dated `today` and marks it completed, in
// one transaction: the item's row is locked and read again (gone, of another profile or no longer
// pending refuses), then the account's row; the posting and the status change queue their events
// on the same cursor. Refusals raise core::ValidationError with the user's words; database failures
// raise as they came. Nothing stays written after a raise.
core::db::FinancialTransaction complete_item(const CompletionBooks& books, const QString& scheduled_id,
                                             const QDate& today);

}  // namespace scheduled
}  // namespace cash
