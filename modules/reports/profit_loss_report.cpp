#include "modules/reports/profit_loss_report.h"

#include "modules/crm/history_description.h"
#include "modules/sales/pos_cart.h"

#include <algorithm>
#include <cmath>

namespace reports {
namespace {

using Json = nlohmann::ordered_json;

core::Decimal exact(double value) {
  return std::isfinite(value) ? core::Decimal::from_double(value) : core::Decimal();
}

// A number of a sold line: numbers as they are, number texts read, anything else 0.
core::Decimal line_number(const Json& line, const char* key) {
  return exact(crm::json_member_number(line, key));
}

bool one_or_two_digits(QStringView part) {
  return (part.size() == 1 || part.size() == 2) && std::all_of(part.begin(), part.end(), [](QChar c) {
           return c >= QLatin1Char('0') && c <= QLatin1Char('9');
         });
}

}  // namespace

std::optional<QDate> read_display_day(const QString& text) {
  const QList<QStringView> parts = QStringView(text).split(QLatin1Char('.'));
  if (parts.size() != 3 || !one_or_two_digits(parts[0]) || !one_or_two_digits(parts[1]) || parts[2].size() != 4)
    return std::nullopt;
  bool ok_year = false;
  const int year = parts[2].toInt(&ok_year);
  if (!ok_year || !parts[2][0].isDigit()) return std::nullopt;
  const QDate day(year, parts[1].toInt(), parts[0].toInt());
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
  if (found->event_type.trimmed().endsWith(QLatin1String("Satis (POS)"))) return true;
  const QString sale_id = found->related_id.value_or(QString()).trimmed();
  return !sale_id.isEmpty() && filtered_sale_ids.contains(sale_id);
}

QString ProfitLossRow::margin_text() const {
  return QLatin1Char('%') + margin.quantize(1, core::Rounding::HalfEven).to_string();
}

MoneyTotal ProfitLossReport::gross_profit() const {
  MoneyTotal gross = total_revenue;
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
    if (!day) {
      ++report.undated_sales;
      continue;
    }
    if (*day < first_day || *day > last_day) continue;
    const QString id = sale.id.trimmed();
    if (!id.isEmpty()) filtered_sale_ids.insert(id);

    ProfitLossRow row{sale.sale_date, sale.customer_full_name, exact(sale.total_amount), rates.currency_of(sale.currency),
                      {}, {}, {}};
    report.total_revenue.add(row.sale_amount, row.currency, rates);
    if (const std::optional<core::Decimal> shown = rates.in_display(row.sale_amount, row.currency)) {
      row.sale_amount = *shown;
      row.currency = rates.display_currency();
    }
    if (sale.products_sold.is_array())
      for (const Json& line : sale.products_sold) row.cost += sold_line_cost(line);
    row.gross_profit = row.sale_amount - row.cost;
    if (row.sale_amount > core::Decimal()) row.margin = row.gross_profit / row.sale_amount * hundred;
    report.total_cogs += row.cost;
    report.rows.push_back(std::move(row));
  }

  for (const core::db::FinancialTransaction& transaction : transactions) {
    if (transaction.transaction_type == QLatin1String("Income")) {
      if (!is_sale_linked_income_transaction(transaction, customer_history_by_id, filtered_sale_ids))
        report.total_revenue.add(exact(transaction.original_amount), transaction.currency, rates);
    } else if (transaction.transaction_type == QLatin1String("Expense")) {
      report.total_expenses.add(exact(transaction.original_amount), transaction.currency, rates);
    }
  }
  return report;
}

}  // namespace reports
