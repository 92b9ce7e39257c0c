#pragma once

// What a person owes and is owed, per currency and per kind of gold item, over a run of ledger
// lines: pure, it reads only the events it is given.

#include <QString>
#include <QStringList>

#include <span>
#include <utility>
#include <vector>

namespace core::db {
struct CustomerHistoryEvent;
}

namespace crm {

// What one ledger line adds to the nets: (key, signed amount) in the order it adds them. Worked out
// once per line, so a cutoff moved over years of lines reads no description again.
using BalanceParts = std::vector<std::pair<QString, double>>;
BalanceParts balance_parts(const core::db::CustomerHistoryEvent& event);

// The lines below over the lines' parts, in the same order.
std::pair<QStringList, QStringList> balance_lines(std::span<const BalanceParts> lines);

// (debtor lines, creditor lines), each "<amount> <key>" in the order its key was first met; nets
// within ±0.001 give no line.
std::pair<QStringList, QStringList> _calculate_excel_account_balance_lines(
    std::span<const core::db::CustomerHistoryEvent> events);

// Three decimals at most, trailing zeros and a trailing point dropped ("1,234.5", "1,000").
QString _format_excel_account_balance_amount(double value);

}  // namespace crm
