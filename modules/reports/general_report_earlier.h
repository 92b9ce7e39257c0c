#pragma once

// The balances a ledger's lines leave each person with before a report's period: years of lines
// that only move balances, read a stretch of days per thread, each line by the columns a balance
// reads, and folded in the order the whole ledger folds them.

#include "modules/crm/customer_history_manager.h"
#include "modules/reports/general_report_balances.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace reports::general {

// Each person's balances (by trimmed name) after the lines dated from `from` to `last`, both
// inclusive; `first_day` is the day of the oldest of them. Lines are folded by minute, lines of
// one minute by id, as build_accounts_panel folds them; a line whose date reads as no moment
// counts nowhere. `progress` gets the days read since `first_day`, on the calling thread. A
// failing read is raised once every read has stopped.
QHash<QString, BalanceMap> read_earlier_balances(crm::CustomerHistoryManager& ledger, const QDateTime& from,
                                                 const QDate& first_day, const QDateTime& last,
                                                 const PanelProgress& progress = {});

}  // namespace reports::general
