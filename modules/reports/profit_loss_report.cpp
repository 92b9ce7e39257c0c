/*
 * Turns sales, their product lines and money movements into the rows and totals of a profit and
 * loss report. The reading half fetches the period's sales on a second thread while the caller's
 * thread gathers the movements, then loads the history events that the incomes name and hands it
 * all to the building half. There the sales must come first: the ids collected from them decide,
 * through the event index, which incomes repeat a sale and stay out of revenue. Ids are trimmed
 * both when stored and when looked up, so stray blanks do not break a match.
 */
#include "modules/reports/profit_loss_report.h"

#include "modules/crm/customer_history_manager.h"
#include "modules/crm/history_description.h"
#include "modules/reports/standard_reports.h"
#include "modules/sales/pos_cart.h"
#include "modules/sales/sale_manager.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace reports {
namespace {

using Json = nlohmann::ordered_json;

// NaN and infinity become 0 here, so one bad stored number cannot spread through the totals.
core::Decimal exact(double value) {
  return std::isfinite(value) ? core::Decimal::from_double(value) : core::Decimal();
}

// A number of a sold line: numbers as they are, number texts read, anything else 0.
core::Decimal line_number(const Json& line, const char* key) {
  return exact(crm::json_member_number(line, key));
}

// Compares with '0' to '9' rather than using QChar::isDigit, which also accepts digits of other
// scripts; an empty part fails on its size.
bool one_or_two_digits(QStringView part) {
  return (part.size() == 1 || part.size() == 2) && std::all_of(part.begin(), part.end(), [](QChar c) {
           return c >= QLatin1Char('0') && c <= QLatin1Char('9');
         });
}

// Live sales whose date the record reads as no day: none stored, or the zero date.
int count_undated_sales(sales::SaleManager& sales) {
  QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM sales WHERE ");
  core::Params params;
  if (sales.data_manager.is_aggregate) {
    // Without profiles the query would hold an empty "IN ()", which is no valid SQL.
    if (sales.data_manager.profile_ids.isEmpty()) return 0;
    QStringList marks;
    for (const QString& id : sales.data_manager.profile_ids) {
      marks << QStringLiteral("%s");
      params << id;
    }
    sql += QStringLiteral("profile_id IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  } else {
    sql += QStringLiteral("profile_id = %s");
    params << sales.profile_id;
  }
  // The upper bound catches the zero date as well as NULL; a stored date from the year 1000 on is
  // not counted here.
  sql += QStringLiteral(" AND is_deleted = 0 AND (sale_date IS NULL OR sale_date < '1000-01-01')");
  const std::optional<core::Row> row = sales.db.fetch_one(sql, params);
  return row ? row->value(QStringLiteral("n")).toInt() : 0;
}

}  // namespace

std::optional<QDate> read_display_day(const QString& text) {
  const QList<QStringView> parts = QStringView(text).split(QLatin1Char('.'));
  if (parts.size() != 3 || !one_or_two_digits(parts[0]) || !one_or_two_digits(parts[1]) || parts[2].size() != 4)
    return std::nullopt;
  bool ok_year = false;
  const int year = parts[2].toInt(&ok_year);
  // toInt also reads a sign, so "+202" has four characters and would pass as the year 202; the
  // first character must therefore be a digit.
  if (!ok_year || !parts[2][0].isDigit()) return std::nullopt;
  const QDate day(year, parts[1].toInt(), parts[0].toInt());
  // Well-formed parts can still name no calendar day, such as "31.02.2024".
  if (!day.isValid()) return std::nullopt;
  return day;
}

HistoryEventIndex index_history_events(std::vector<core::db::CustomerHistoryEvent> events) {
  HistoryEventIndex index;
  index.reserve(static_cast<qsizetype>(events.size()));
  for (core::db::CustomerHistoryEvent& event : events) {
    const QString id = event.id.trimmed();
    if (!id.isEmpty()) index.insert(id, std::move(event));
  }
  return index;
}

bool is_sale_linked_income_transaction(const core::db::FinancialTransaction& transaction,
                                       const HistoryEventIndex& customer_history_by_id,
                                       const QSet<QString>& filtered_sale_ids) {
  const QString event_id = transaction.related_id.value_or(QString()).trimmed();
  if (event_id.isEmpty()) return false;
  const auto found = customer_history_by_id.constFind(event_id);
  if (found == customer_history_by_id.cend()) return false;
  // Tested before the sale id, so such an event counts as linked even when its sale lies outside
  // `filtered_sale_ids`.
  if (found->event_type.trimmed().endsWith(QLatin1String("Satis (POS)"))) return true;
  const QString sale_id = found->related_id.value_or(QString()).trimmed();
  return !sale_id.isEmpty() && filtered_sale_ids.contains(sale_id);
}

QString ProfitLossRow::margin_text() const {
  // Ties go to the even digit: a margin of 12.25 gives "%12.2" and 12.35 gives "%12.4".
  return QLatin1Char('%') + margin.quantize(1, core::Rounding::HalfEven).to_string();
}

MoneyTotal ProfitLossReport::gross_profit() const {
  MoneyTotal gross = total_revenue;
  // Costs are held in the display currency, so they come off `amount` alone.
  gross.amount -= total_cogs;
  return gross;
}

core::Decimal sold_line_cost(const Json& line) {
  if (!line.is_object()) return {};
  const core::Decimal quantity = exact(sales::quantity_basis(line));
  const core::Decimal unit_cost =
      line.contains("cost_price_base") ? line_number(line, "cost_price_base") : line_number(line, "purchase_price_base");
  return quantity * unit_cost;
}

ProfitLossReport build_profit_loss_report(const std::vector<core::db::Sale>& sales,
                                          const HistoryEventIndex& customer_history_by_id,
                                          const std::vector<core::db::FinancialTransaction>& transactions,
                                          const QDate& first_day, const QDate& last_day, const DisplayRates& rates) {
  ProfitLossReport report;
  QSet<QString> filtered_sale_ids;
  const core::Decimal hundred(100);
  for (const core::db::Sale& sale : sales) {
    const std::optional<QDate> day = read_display_day(sale.sale_date);
    // Counted before the period test, because a sale without a readable day can be placed neither
    // inside nor outside the period.
    if (!day) {
      ++report.undated_sales;
      continue;
    }
    if (*day < first_day || *day > last_day) continue;
    const QString id = sale.id.trimmed();
    if (!id.isEmpty()) filtered_sale_ids.insert(id);

    ProfitLossRow row{sale.sale_date, sale.customer_full_name, exact(sale.total_amount), rates.currency_of(sale.currency),
                      {}, {}, {}};
    // Added with the sale's own amount and currency, before the row is rewritten in the display
    // currency below.
    report.total_revenue.add(row.sale_amount, row.currency, rates);
    if (const std::optional<core::Decimal> shown = rates.in_display(row.sale_amount, row.currency)) {
      row.sale_amount = *shown;
      row.currency = rates.display_currency();
    }
    if (sale.products_sold.is_array())
      for (const Json& line : sale.products_sold) row.cost += sold_line_cost(line);
    row.gross_profit = row.sale_amount - row.cost;
    // Guards the division against a zero amount. A sale of 200 that cost 150 has a profit of 50
    // and a margin of 25.
    if (row.sale_amount > core::Decimal()) row.margin = row.gross_profit / row.sale_amount * hundred;
    report.total_cogs += row.cost;
    report.rows.push_back(std::move(row));
  }

  for (const core::db::FinancialTransaction& transaction : transactions) {
    if (transaction.transaction_type == QLatin1String("Income")) {
      // A sale of 100 and the income of 100 that paid for it must give 100 of revenue, not 200.
      if (!is_sale_linked_income_transaction(transaction, customer_history_by_id, filtered_sale_ids))
        report.total_revenue.add(exact(transaction.original_amount), transaction.currency, rates);
    } else if (transaction.transaction_type == QLatin1String("Expense")) {
      report.total_expenses.add(exact(transaction.original_amount), transaction.currency, rates);
    }
  }
  return report;
}

ProfitLossReport read_profit_loss_report(sales::SaleManager& sales, crm::CustomerHistoryManager* ledger,
                                         const std::vector<cash::FinancialTransactionManager*>& accounts,
                                         const QDate& first_day, const QDate& last_day, const DisplayRates& rates,
                                         const ReadProgress& progress) {
  constexpr qint64 kSteps = 4;
  const auto step = [&progress](qint64 done) {
    // Calling an empty std::function throws, and `progress` is empty by default.
    if (progress) progress(done, kSteps);
  };
  step(0);
  // The sales are read on a thread of their own while the money movements are read here.
  std::future<std::vector<core::db::Sale>> sales_read = std::async(std::launch::async, [&] {
    // The lambda borrows the arguments by reference. That holds even if the read below throws,
    // since the destructor of a future from std::async waits for its thread.
    return sales.get_all_in_period(QDateTime(first_day, QTime(0, 0)), QDateTime(last_day, QTime(23, 59, 59)));
  });
  const std::vector<core::db::FinancialTransaction> transactions = gather_amounts(accounts, first_day, last_day);
  step(1);
  // Waits for the sales thread and rethrows here whatever it raised.
  const std::vector<core::db::Sale> period_sales = sales_read.get();
  // Comes after get(), so the two reads through `sales` never run at the same time.
  const int undated = count_undated_sales(sales);
  step(2);
  HistoryEventIndex events;
  if (ledger) {
    // Only an income's own ledger line can tie it to a sale.
    QStringList ids;
    QSet<QString> seen;
    for (const core::db::FinancialTransaction& transaction : transactions) {
      if (transaction.transaction_type != QLatin1String("Income")) continue;
      const QString id = transaction.related_id.value_or(QString()).trimmed();
      // Several incomes may point to one event; its id is requested once, in the order first seen.
      if (!id.isEmpty() && !seen.contains(id)) {
        seen.insert(id);
        ids << id;
      }
    }
    events = index_history_events(ledger->get_links_with_ids(ids));
  }
  step(3);
  ProfitLossReport report = build_profit_loss_report(period_sales, events, transactions, first_day, last_day, rates);
  // Added to the builder's own count, which covers only sales that were fetched but whose date
  // text did not read.
  report.undated_sales += undated;
  step(kSteps);
  return report;
}

}  // namespace reports
