#pragma once

// The rows and totals of the profit and loss report, worked out from the records without any
// widget. Every amount is read in its own currency and totalled in the display currency
// (report_money.h); a currency without a known rate stays apart.

#include "core/decimal.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "modules/reports/report_money.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace cash {
class FinancialTransactionManager;
}
namespace crm {
class CustomerHistoryManager;
}
namespace sales {
class SaleManager;
}

namespace reports {

// A day written "%d.%m.%Y" (day and month with one or two digits, a four-digit year), and nothing
// else: an ISO date or a date with a time does not read.
std::optional<QDate> read_display_day(const QString& text);

// Customer history events by trimmed id; an empty id is left out and a later event wins.
using HistoryEventIndex = QHash<QString, core::db::CustomerHistoryEvent>;
HistoryEventIndex index_history_events(std::vector<core::db::CustomerHistoryEvent> events);

// Whether an income is already counted through a sale: its event is a point-of-sale sale (of any
// date), or points to one of the period's sales.
bool is_sale_linked_income_transaction(const core::db::FinancialTransaction& transaction,
                                       const HistoryEventIndex& customer_history_by_id,
                                       const QSet<QString>& filtered_sale_ids);

struct ProfitLossRow {
  QString sale_date;
  QString customer_full_name;
  core::Decimal sale_amount;  // in `currency`: the display currency unless the sale's has no rate
  QString currency;
  core::Decimal cost;
  core::Decimal gross_profit;
  core::Decimal margin;  // percent of the sale amount, 0 for a sale amount of 0 or less

  // "%" and the margin with one decimal ("%25.0", "%-12.5").
  QString margin_text() const;
};

struct ProfitLossReport {
  std::vector<ProfitLossRow> rows;  // the period's sales in the order they were given
  MoneyTotal total_revenue;         // period sales and the incomes no sale accounts for
  core::Decimal total_cogs;         // stock costs, held in the display currency
  MoneyTotal total_expenses;
  // Sales whose date does not read as "%d.%m.%Y": they cannot be placed in a period.
  int undated_sales = 0;

  MoneyTotal gross_profit() const;
  MoneyTotal net_profit() const { return gross_profit() - total_expenses; }
};

// The cost of one sold line: its pricing basis (the grams of a line priced per gram, else its
// quantity, as the counter prices it) times `cost_price_base` when the line has that key (even 0),
// else times `purchase_price_base`; missing or unreadable numbers count as 0.
core::Decimal sold_line_cost(const nlohmann::ordered_json& line);

// The sales dated from `first_day` to `last_day` (both included) with their costs, and the
// period's other incomes and expenses out of `transactions`, each movement at its own amount and
// currency (`original_amount`, `currency`): its stored `base_amount` is not read, as older counter
// postings stored it in another currency.
ProfitLossReport build_profit_loss_report(const std::vector<core::db::Sale>& sales,
                                          const HistoryEventIndex& customer_history_by_id,
                                          const std::vector<core::db::FinancialTransaction>& transactions,
                                          const QDate& first_day, const QDate& last_day, const DisplayRates& rates);

// Steps done of the steps in all, from the thread that reads.
using ReadProgress = std::function<void(qint64 done, qint64 total)>;

// The report build_profit_loss_report gives over every sale and the whole ledger, read through
// the server: the sales of the period by their date, the sales without a date only counted, the
// accounts' movements of the period's days and only the ledger lines their incomes point to.
// Without a ledger no income is told to pay for a sale. A failing read is raised.
ProfitLossReport read_profit_loss_report(sales::SaleManager& sales, crm::CustomerHistoryManager* ledger,
                                         const std::vector<cash::FinancialTransactionManager*>& accounts,
                                         const QDate& first_day, const QDate& last_day, const DisplayRates& rates,
                                         const ReadProgress& progress = {});

}  // namespace reports
