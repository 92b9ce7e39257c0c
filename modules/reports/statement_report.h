#pragma once

// The customer statement report worked out from the ledger without any widget: one customer's
// events of a period newest first, each with its debt, credit and running balance texts, and the
// period's totals and the overall balance. Keys (currency codes, gold item names) are never
// converted into each other.

#include "core/decimal.h"
#include "core/records/records_people.h"

#include <QDate>
#include <QString>

#include <map>
#include <vector>

namespace reports {

struct CodePointLess {
  bool operator()(const QString& a, const QString& b) const;
};
// Amounts per key, in code-point order of the keys.
using KeyedAmounts = std::map<QString, core::Decimal, CodePointLess>;

// "<amount> <key>" joined by " | " for every entry beyond ±0.001; "0" when none is.
QString statement_balance_text(const KeyedAmounts& amounts);
// The same for the entries above 0 only.
QString statement_total_text(const KeyedAmounts& amounts);

struct StatementReportRow {
  core::db::CustomerHistoryEvent event;
  QString date_text;  // "DD.MM.YYYY HH:MM"
  QString debt_text;
  QString credit_text;
  QString balance_text;  // the customer's balance right after the event, over all earlier events
};

struct CustomerStatementReport {
  std::vector<StatementReportRow> rows;  // the period's events, newest first
  KeyedAmounts total_debt;
  KeyedAmounts total_credit;
  KeyedAmounts net_balance;  // over every event of the customer, later ones included
};

// `events` oldest first (lines of one stamp in the order they were written); only those whose
// person name equals `customer` exactly count. The period runs from `first_day` 00:00:00 to `last_day` 23:59:59.
CustomerStatementReport build_customer_statement_report(std::vector<core::db::CustomerHistoryEvent> events,
                                                        const QString& customer, const QDate& first_day,
                                                        const QDate& last_day);

}  // namespace reports
