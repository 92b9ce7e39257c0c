#pragma once

// Balances of the older customer accounts screen, without widgets: the refresh's pass over a
// person's whole history (a snapshot after every entry), the per-event rule the customer manager
// keeps beside it, and the debtor and creditor entries of the summary labels. Keys are currency
// texts or gold item keys ("Has (10 gr 24)"); a positive amount is owed by the person.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <span>

namespace core::db {
struct CustomerHistoryEvent;
}

namespace crm::legacy {

using Balances = QMap<QString, double>;

// The key of a goods item: its type, then " (" grams ("12.50 gr", only above 0) and karat
// (only when not empty) joined by a blank and ")"; the bare type without extras.
QString gold_item_key(const QString& type, double gram, const QString& karat);

// The refresh's rule for one entry: a description that is not readable JSON, or whose mode or item
// list are of the wrong kind, ends the counting of the entry where the fault is met.
void count_refresh_entry(const core::db::CustomerHistoryEvent& event, Balances& running);

// The customer manager's per-event rule: supported currencies first, then the description, then
// any other currency text; a fault in the description falls through to that last step.
void process_event_balance(const core::db::CustomerHistoryEvent& event, Balances& running);

struct BalancePass {
  Balances final_balances;
  // Entry id -> the balances right after that entry.
  QHash<QString, Balances> snapshots;
};
// `events` oldest first, as the ledger hands them over.
BalancePass run_balance_pass(std::span<const core::db::CustomerHistoryEvent> events);

struct SummaryEntries {
  QStringList debtor;
  QStringList creditor;
};
// Keys in code-point order; above 0.001 a debtor entry, below -0.001 a creditor entry, each
// "<amount> <key>" with 2 decimals for a supported currency and 3 otherwise.
SummaryEntries summary_entries(const Balances& balances);
// The entries joined by " | ", or "0.00" without any.
QString summary_label_text(const QStringList& entries);

}  // namespace crm::legacy
