#pragma once

// Running customer balances of the general report's accounts panel: per currency or per kind of
// gold item, never converted into one another. A positive amount is owed by the customer
// ("Borçlu"), a negative one owed to the customer ("Alacaklı").

#include "core/records/records_people.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/reports/general_report_values.h"
#include "modules/reports/text_pool.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace reports::general {

// Balance key (a currency code or a gold item key) to amount; an absent key reads 0. Ordered by
// key, as the summaries list them.
using BalanceMap = std::map<QString, double>;

// The item's currency code, or "<type> (<grams> gr <karat>)" with the parts it has; "" for no
// object, a `type` that is not text, or an item with neither type, grams nor karat.
QString build_account_balance_key(const Json& item);

// Adds one ledger line to `balances`. Broken items never stop it: a non-list `exchange_items`
// counts as no items, a non-object item or one with a non-text type is skipped (still taking its
// place in an exchange), and a number that is not finite counts as 0.
void apply_event_to_balance_state(const core::db::CustomerHistoryEvent& event, BalanceMap& balances);
// The same from the columns a balance reads.
void apply_line_to_balance_state(const QString& description, double debt_original, double credit_original,
                                 const std::optional<QString>& currency, BalanceMap& balances);
// The additions that make, in the order they are made (a key may come more than once).
void for_each_balance_addition(const QString& description, double debt_original, double credit_original,
                               const std::optional<QString>& currency,
                               const std::function<void(const QString& key, double amount)>& add);

// "2.000 Altın (10 gr 22) | 1,500 TRY | -20.50 USD": entries beyond ±0.001, in key order; "0"
// when none is left.
QString format_balance_summary(const BalanceMap& balances);

// (debt text, credit text) of the line, either possibly empty.
std::pair<QString, QString> format_account_event_sides(const core::db::CustomerHistoryEvent& event);

// ---- the accounts panel ----

// A line of the panel: the panel reads the lines it shows by id when it paints them.
struct AccountLedgerRow {
  QString event_id;
  QDateTime moment;
  // The person's balances right after this line.
  BalanceMap balance;
};

// The panel's lines, a year of them held compactly: the ids one after another in one buffer, the
// balances as entries of one list over a table of their keys. A line is made when it is asked for.
class AccountLedgerRows {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = AccountLedgerRow;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = AccountLedgerRow;
    const_iterator(const AccountLedgerRows* rows, std::size_t index) : rows_(rows), index_(index) {}
    AccountLedgerRow operator*() const { return (*rows_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const const_iterator& other) const = default;

   private:
    const AccountLedgerRows* rows_;
    std::size_t index_;
  };

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  AccountLedgerRow operator[](std::size_t index) const;
  QString event_id(std::size_t index) const { return ids_.text(lines_[index].id); }
  const QDateTime& moment(std::size_t index) const { return lines_[index].moment; }
  BalanceMap balance(std::size_t index) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, lines_.size()}; }

  void push_back(const QString& event_id, const QDateTime& moment, const BalanceMap& balance);
  // Newest first; lines of one moment keep their order.
  void sort_newest_first();

 private:
  struct Line {
    TextPool::Ref id;
    QDateTime moment;
    std::uint32_t first_balance = 0;
    std::uint32_t balance_count = 0;
  };
  std::vector<Line> lines_;
  TextPool ids_;
  std::vector<std::pair<std::uint32_t, double>> balances_;
  QStringList keys_;
  QHash<QString, std::uint32_t> key_index_;
};

struct AccountsPanelState {
  // Lines of the period, newest first; lines of one moment in the order they were applied.
  AccountLedgerRows rows;
  // Per key, the sum of the debtor balances and of the creditor balances (made positive) at the
  // end of the period's last day, over every person with a line up to then.
  BalanceMap debtor_totals;
  BalanceMap creditor_totals;
};

// `events` in the record manager's order; lines of one moment are applied in that order. Lines
// without a readable date count nowhere; a chosen person is matched exactly.
AccountsPanelState build_accounts_panel(std::vector<core::db::CustomerHistoryEvent> events, const QDateTime& start_dt,
                                        const QDateTime& end_dt, const std::optional<QString>& person);

// The same panel from a ledger handed over a stretch at a time: a line before the period only
// moves its person's balance and is not kept, so the ledger never sits in memory whole.
class AccountsPanelBuilder {
 public:
  AccountsPanelBuilder(const QDateTime& start_dt, const QDateTime& end_dt, std::optional<QString> person);

  // The next lines, in any order within one call; no line of a later call may be older than a
  // line of an earlier one (a moment may go on into the next call).
  void add(std::vector<core::db::CustomerHistoryEvent> lines);
  // Each person's balances (by trimmed name) before the period, which its lines go on from; set
  // before the first add().
  void set_earlier_balances(QHash<QString, BalanceMap> balances);
  AccountsPanelState finish();

 private:
  struct Dated {
    QDateTime moment;
    core::db::CustomerHistoryEvent event;
  };
  void apply(std::vector<Dated>::iterator first, std::vector<Dated>::iterator last);

  QDateTime start_;
  QDateTime end_limit_;
  std::optional<QString> person_;
  // Lines of the newest moment seen, which the next call may still add to.
  std::vector<Dated> pending_;
  QHash<QString, BalanceMap> running_by_person_;
  AccountsPanelState state_;
};

// Steps done of the steps in all, from the thread that reads.
using PanelProgress = std::function<void(qint64 done, qint64 total)>;

// The all-persons panel through the server, for a reader that reads the period's own lines itself:
// the lines before the period are read on threads of their own from construction on, and the
// period's lines come from the caller a page at a time, in the ledger's (date, entry order) order,
// from period_from() to period_to(), both inclusive.
class AccountsPanelRead {
 public:
  AccountsPanelRead(crm::CustomerHistoryManager& ledger, const QDateTime& start_dt, const QDateTime& end_dt,
                    PanelProgress progress = {});
  ~AccountsPanelRead();
  AccountsPanelRead(const AccountsPanelRead&) = delete;
  AccountsPanelRead& operator=(const AccountsPanelRead&) = delete;

  const QDateTime& period_from() const { return split_; }
  const QDateTime& period_to() const { return end_limit_; }
  // The first call waits for the lines before the period; a failing read of them is raised here.
  void add_period_lines(std::vector<core::db::CustomerHistoryEvent> lines);
  // Where the period's lines have got to, for the progress.
  void report_period_day(const QDate& day) const;
  AccountsPanelState finish();

 private:
  void take_earlier();

  QDateTime split_;
  QDateTime end_limit_;
  QDate progress_from_;
  qint64 progress_total_ = 1;
  PanelProgress progress_;
  AccountsPanelBuilder builder_;
  std::future<QHash<QString, BalanceMap>> earlier_;
};

// The panel through the server: a chosen person's lines (and those of names led by a blank, which
// may trim to it), else every line up to the period's last day, a page at a time. No ledger gives
// an empty panel; a failing read is raised.
AccountsPanelState read_accounts_panel(crm::CustomerHistoryManager* ledger, const QDateTime& start_dt,
                                       const QDateTime& end_dt, const std::optional<QString>& person,
                                       const PanelProgress& progress = {});

}  // namespace reports::general
