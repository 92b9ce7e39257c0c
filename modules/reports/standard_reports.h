#pragma once

// The rows and totals of the tax and cash flow reports, worked out from the records without any
// widget. Amounts are added as stored, whatever their currencies.

#include "core/decimal.h"
#include "core/records/records_money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace cash {
class FinancialTransactionManager;
}

namespace reports {

// ---- tax report ----

// A tax application's creation time from its ISO text (date and time apart by "T" or a blank, a
// date alone at 00:00). Nothing for an empty or unreadable text, or one with a zone offset, which
// cannot be set against the local days of a period.
std::optional<QDateTime> tax_creation_time(const QString& created_at);

struct TaxReportRow {
  QString date_text;  // "YYYY-MM-DD HH:MM"
  QString source_table;
  double subtotal = 0;
  double tax_total = 0;
  double grand_total = 0;
};

struct TaxReport {
  std::vector<TaxReportRow> rows;
  core::Decimal total_tax;
};

// The applications created from 00:00 of `first_day` up to, not including, 00:00 of the day after
// `last_day`, in the given order; one whose creation time does not read is left out.
TaxReport build_tax_report(const std::vector<core::db::TaxApplication>& applications, const QDate& first_day,
                           const QDate& last_day);

// ---- cash flow report ----

// Only the exact type "Income" counts as income; any other type is an expense.
bool is_cash_flow_income(const core::db::FinancialTransaction& transaction);

struct CashFlowReport {
  // Oldest first: by day (an empty or unreadable date first), then by creation stamp text; equal
  // keys keep the order they were gathered in.
  std::vector<core::db::FinancialTransaction> rows;
  core::Decimal total_income;
  core::Decimal total_expense;
  core::Decimal net() const { return total_income - total_expense; }
};

// Sorts and sums transactions already gathered.
CashFlowReport build_cash_flow_report(std::vector<core::db::FinancialTransaction> transactions);

// Gathers the live transactions of the days from `first_day` to `last_day` (both included) of each
// account, in the order given (one query per account), then sorts and sums them. A failing query
// is raised.
CashFlowReport build_cash_flow_report(const std::vector<cash::FinancialTransactionManager*>& managers,
                                      const QDate& first_day, const QDate& last_day);

}  // namespace reports
