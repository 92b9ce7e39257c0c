#include "modules/reports/standard_reports.h"

#include "core/config.h"
#include "modules/cash/financial_transaction_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace reports {
namespace {

// Sort key of a transaction date: milliseconds from the first day of the Julian calendar, the
// smallest value for a date that does not read. Dates are read as whole local days, so no zone
// enters the order.
std::int64_t day_key(const QString& date_text) {
  // The stored form "DD.MM.YYYY" is read by hand: one report may sort 100,000 rows.
  if (date_text.size() == 10 && date_text[2] == QLatin1Char('.') && date_text[5] == QLatin1Char('.')) {
    bool ok_d = false, ok_m = false, ok_y = false;
    const int d = QStringView(date_text).mid(0, 2).toInt(&ok_d);
    const int m = QStringView(date_text).mid(3, 2).toInt(&ok_m);
    const int y = QStringView(date_text).mid(6, 4).toInt(&ok_y);
    const QDate date(y, m, d);
    if (ok_d && ok_m && ok_y && date.isValid()) return date.toJulianDay() * 86400000LL;
  }
  const std::optional<QDateTime> parsed = core::parse_date_from_display(date_text);
  if (!parsed || !parsed->isValid()) return std::numeric_limits<std::int64_t>::min();
  return parsed->date().toJulianDay() * 86400000LL + parsed->time().msecsSinceStartOfDay();
}

core::Decimal exact(double value) {
  return std::isfinite(value) ? core::Decimal::from_double(value) : core::Decimal();
}

}  // namespace

std::optional<QDateTime> tax_creation_time(const QString& created_at) {
  QString text = created_at.trimmed();
  if (text.isEmpty()) return std::nullopt;
  if (text.size() > 10 && text[10] == QLatin1Char(' ')) text[10] = QLatin1Char('T');
  QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!parsed.isValid()) {
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid()) return std::nullopt;
    parsed = day.startOfDay();
  }
  if (parsed.timeSpec() != Qt::LocalTime) return std::nullopt;
  return parsed;
}

TaxReport build_tax_report(const std::vector<core::db::TaxApplication>& applications, const QDate& first_day,
                           const QDate& last_day) {
  TaxReport report;
  const QDateTime from = first_day.startOfDay();
  // The whole last day belongs to the period, its last minute included.
  const QDateTime until = last_day.addDays(1).startOfDay();
  for (const core::db::TaxApplication& application : applications) {
    const std::optional<QDateTime> created = tax_creation_time(application.created_at);
    if (!created || *created < from || *created >= until) continue;
    report.rows.push_back({created->toString(QStringLiteral("yyyy-MM-dd HH:mm")), application.source_table,
                           application.subtotal, application.tax_total, application.grand_total});
    report.total_tax += exact(application.tax_total);
  }
  return report;
}

bool is_cash_flow_income(const core::db::FinancialTransaction& transaction) {
  return transaction.transaction_type == QLatin1String("Income");
}

CashFlowReport build_cash_flow_report(std::vector<core::db::FinancialTransaction> transactions) {
  struct Key {
    std::int64_t day;
    std::size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(transactions.size());
  for (std::size_t i = 0; i < transactions.size(); ++i) keys.push_back({day_key(transactions[i].transaction_date), i});
  std::stable_sort(keys.begin(), keys.end(), [&transactions](const Key& a, const Key& b) {
    if (a.day != b.day) return a.day < b.day;
    return transactions[a.index].created_at < transactions[b.index].created_at;
  });

  CashFlowReport report;
  report.rows.reserve(transactions.size());
  for (const Key& key : keys) {
    core::db::FinancialTransaction& transaction = transactions[key.index];
    if (is_cash_flow_income(transaction))
      report.total_income += exact(transaction.original_amount);
    else
      report.total_expense += exact(transaction.original_amount);
    report.rows.push_back(std::move(transaction));
  }
  return report;
}

CashFlowReport build_cash_flow_report(const std::vector<cash::FinancialTransactionManager*>& managers,
                                      const QDate& first_day, const QDate& last_day) {
  std::vector<core::db::FinancialTransaction> gathered;
  for (cash::FinancialTransactionManager* manager : managers) {
    if (!manager) continue;
    std::vector<core::db::FinancialTransaction> rows = manager->get_filtered_transactions(first_day, last_day);
    if (gathered.empty()) {
      gathered = std::move(rows);
      continue;
    }
    gathered.insert(gathered.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  }
  return build_cash_flow_report(std::move(gathered));
}

}  // namespace reports
