#pragma once

// The rows and totals of the tax, cash flow, stock and service reports, worked out from the
// records without any widget. Money totals are in the display currency (report_money.h); tax
// figures are added as stored.

#include "core/decimal.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/reports/report_money.h"
#include "modules/stock/stock_report_lines.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace cash {
class FinancialTransactionManager;
}
namespace stock {
class StockManager;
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
  // Each movement's own amount in its own currency, totalled in the display currency.
  MoneyTotal total_income;
  MoneyTotal total_expense;
  MoneyTotal net() const { return total_income - total_expense; }
};

// Sorts and sums transactions already gathered.
CashFlowReport build_cash_flow_report(std::vector<core::db::FinancialTransaction> transactions,
                                      const DisplayRates& rates);

// The live transactions of the days from `first_day` to `last_day` (both included) of each
// account, in the order given, one query per account. A failing query is raised.
std::vector<core::db::FinancialTransaction> gather_transactions(
    const std::vector<cash::FinancialTransactionManager*>& managers, const QDate& first_day, const QDate& last_day);
// The same transactions with only what totals read (FinancialTransactionManager::get_period_amounts).
std::vector<core::db::FinancialTransaction> gather_amounts(
    const std::vector<cash::FinancialTransactionManager*>& managers, const QDate& first_day, const QDate& last_day);

// Gathers the live transactions of the days from `first_day` to `last_day` (both included) of each
// account, in the order given (one query per account), then sorts and sums them. A failing query
// is raised.
CashFlowReport build_cash_flow_report(const std::vector<cash::FinancialTransactionManager*>& managers,
                                      const QDate& first_day, const QDate& last_day, const DisplayRates& rates);

// Negative, 0 or positive as `a` comes before, with or after `b` in code-point order.
int compare_code_points(QStringView a, QStringView b);

// ---- stock reports ----

struct StockReport {
  // Ascending by (lower-cased product name, lower-cased depot name), the default Unicode mapping,
  // code-point order; rows equal in both keep the order of the stock list (by id).
  std::vector<stock::StockReportLine> rows;
  core::Decimal total_quantity;
  core::Decimal total_value;
};

// A row's cost value: its pricing basis (grams when above 0, else the quantity) times its unit
// cost, as every stock screen values it.
core::Decimal stock_row_value(const core::db::StockItem& row);
core::Decimal stock_row_value(const stock::StockReportLine& row);

// The stock rows of `manager`'s list in `accessible_depots`, and with `chosen_depot` only those of
// that depot (exact text), read a page at a time. A failing query is raised.
StockReport build_stock_report(stock::StockManager& manager, const QStringList& accessible_depots,
                               const std::optional<QString>& chosen_depot);

// ---- service report ----

struct ServiceReport {
  // Started from `first_day` to `last_day` (both included), newest start first; jobs of one day
  // keep the order they were given in. A job whose start date does not read is left out.
  std::vector<core::db::ServiceJob> jobs;
  MoneyTotal total_fee;  // each job's fee in its own currency
  int delivered = 0;  // status exactly "Teslim Edildi"
};

ServiceReport build_service_report(const std::vector<core::db::ServiceJob>& jobs, const QDate& first_day,
                                   const QDate& last_day, const DisplayRates& rates);

}  // namespace reports
