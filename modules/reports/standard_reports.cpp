/*
 * Turns stored records into the rows and totals of the tax, cash flow, stock and service reports.
 * Tax and service records are filtered by day here and stock lines by depot, while for cash flow
 * the period is handed to the managers. All but the tax rows are then ordered through small keys
 * that carry an index, so the large records stay in place until their order is known. Stored
 * doubles pass through exact_amount before they are summed. Cash flow and service totals are
 * MoneyTotals with currency conversion; tax and stock totals are plain decimal sums.
 */
#include "modules/reports/standard_reports.h"

#include "core/config.h"
#include "core/text_case.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/reports/profit_loss_report.h"
#include "modules/stock/stock_report_lines.h"
#include "modules/stock/stock_status.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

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
    // A text such as "31.02.2024" has the right shape but is no real day, so it falls through to
    // the general parser. "01.01.1970" is Julian day 2440588 and gives 210866803200000.
    if (ok_d && ok_m && ok_y && date.isValid()) return date.toJulianDay() * 86400000LL;
  }
  const std::optional<QDateTime> parsed = core::parse_date_from_display(date_text);
  // In the ascending cash flow order, rows with an unreadable date therefore come first.
  if (!parsed || !parsed->isValid()) return std::numeric_limits<std::int64_t>::min();
  return parsed->date().toJulianDay() * 86400000LL + parsed->time().msecsSinceStartOfDay();
}

// NaN and infinite amounts count as zero, so one such value cannot spoil a whole total.
core::Decimal exact_amount(double value) {
  return std::isfinite(value) ? core::Decimal::from_double(value) : core::Decimal();
}

}  // namespace

// Reads a creation time as local time. Blank or unreadable text gives nothing, and so does a time
// with its own zone mark, such as a trailing "Z", which the timeSpec check at the end turns away.
std::optional<QDateTime> tax_creation_time(const QString& created_at) {
  QString text = created_at.trimmed();
  if (text.isEmpty()) return std::nullopt;
  if (text.size() > 10 && text[10] == QLatin1Char(' ')) text[10] = QLatin1Char('T');
  QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!parsed.isValid()) {
    // A text with a date alone counts as the start of that day.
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
  // startOfDay() gives the first moment of the local day, which is not 00:00 where the clocks move
  // forward at midnight.
  const QDateTime from = first_day.startOfDay();
  // The whole last day belongs to the period, its last minute included.
  const QDateTime until = last_day.addDays(1).startOfDay();
  for (const core::db::TaxApplication& application : applications) {
    const std::optional<QDateTime> created = tax_creation_time(application.created_at);
    // The period is half open: with 31 January as the last day, 23:59:30 on that day is in and
    // 00:00 on 1 February is out. A record whose time cannot be read is left out of both the rows
    // and the tax total.
    if (!created || *created < from || *created >= until) continue;
    report.rows.push_back({created->toString(QStringLiteral("yyyy-MM-dd HH:mm")), application.source_table,
                           application.subtotal, application.tax_total, application.grand_total});
    report.total_tax += exact_amount(application.tax_total);
  }
  return report;
}

bool is_cash_flow_income(const core::db::FinancialTransaction& transaction) {
  return transaction.transaction_type == QLatin1String("Income");
}

// Takes the transactions by value because their records are moved into the report; a caller that
// still needs its list has to pass a copy.
CashFlowReport build_cash_flow_report(std::vector<core::db::FinancialTransaction> transactions,
                                      const DisplayRates& rates) {
  struct Key {
    std::int64_t day;
    std::size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(transactions.size());
  for (std::size_t i = 0; i < transactions.size(); ++i) keys.push_back({day_key(transactions[i].transaction_date), i});
  // Rows of the same day follow created_at, and rows equal in that too keep their input order
  // thanks to the stable sort.
  std::stable_sort(keys.begin(), keys.end(), [&transactions](const Key& a, const Key& b) {
    if (a.day != b.day) return a.day < b.day;
    return transactions[a.index].created_at < transactions[b.index].created_at;
  });

  CashFlowReport report;
  report.rows.reserve(transactions.size());
  for (const Key& key : keys) {
    core::db::FinancialTransaction& transaction = transactions[key.index];
    // Whatever is not exactly "Income" counts as an expense, an empty or unknown type included.
    MoneyTotal& total = is_cash_flow_income(transaction) ? report.total_income : report.total_expense;
    // The amount and currency have to be read before the move below empties the record. Each index
    // occurs once in `keys`, so no record is used after its move.
    total.add(exact_amount(transaction.original_amount), transaction.currency, rates);
    report.rows.push_back(std::move(transaction));
  }
  return report;
}

namespace {

// Joins what `read` gives for each manager, in the order of the list, and skips null managers.
// Nothing is deduplicated: a manager listed twice contributes its rows twice.
template <class Read>
std::vector<core::db::FinancialTransaction> gather(const std::vector<cash::FinancialTransactionManager*>& managers,
                                                   const Read& read) {
  std::vector<core::db::FinancialTransaction> gathered;
  for (cash::FinancialTransactionManager* manager : managers) {
    if (!manager) continue;
    std::vector<core::db::FinancialTransaction> rows = read(*manager);
    // The first rows to arrive are taken over as a whole vector, which spares moving them one by
    // one.
    if (gathered.empty()) {
      gathered = std::move(rows);
      continue;
    }
    gathered.insert(gathered.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  }
  return gathered;
}

}  // namespace

std::vector<core::db::FinancialTransaction> gather_transactions(
    const std::vector<cash::FinancialTransactionManager*>& managers, const QDate& first_day, const QDate& last_day) {
  return gather(managers, [&](cash::FinancialTransactionManager& manager) {
    return manager.get_filtered_transactions(first_day, last_day);
  });
}

std::vector<core::db::FinancialTransaction> gather_amounts(
    const std::vector<cash::FinancialTransactionManager*>& managers, const QDate& first_day, const QDate& last_day) {
  return gather(managers, [&](cash::FinancialTransactionManager& manager) {
    return manager.get_period_amounts(first_day, last_day);
  });
}

CashFlowReport build_cash_flow_report(const std::vector<cash::FinancialTransactionManager*>& managers,
                                      const QDate& first_day, const QDate& last_day, const DisplayRates& rates) {
  return build_cash_flow_report(gather_transactions(managers, first_day, last_day), rates);
}

int compare_code_points(QStringView a, QStringView b) {
  // UTF-16 order is code-point order but for the surrogates, which stand for code points above
  // every unit from U+E000 on.
  const auto rank = [](char16_t unit) -> int {
    // Units from U+E000 on move down to 0xD800-0xF7FF and surrogates move up to 0xF800-0xFFFF. For
    // example, U+FF21 ranks 0xF721 and the lead surrogate 0xD83D ranks 0xF83D, so U+FF21 sorts
    // before U+1F600, although its raw unit is the larger one.
    if (unit >= 0xE000) return unit - 0x800;
    if (unit >= 0xD800) return unit + 0x2000;
    return unit;
  };
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    const char16_t x = a[i].unicode();
    const char16_t y = b[i].unicode();
    if (x != y) return rank(x) < rank(y) ? -1 : 1;
  }
  // When one text is the beginning of the other, the shorter one sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

core::Decimal stock_row_value(const core::db::StockItem& row) {
  return exact_amount(stock::pricing_quantity(row)) * exact_amount(row.purchase_price_base);
}

// build_stock_report repeats this formula with cached factors for total_value; the two must stay
// alike, or the row values no longer add up to the total.
core::Decimal stock_row_value(const stock::StockReportLine& row) {
  return exact_amount(stock::pricing_quantity(row.quantity, row.quantity_gr)) * exact_amount(row.purchase_price_base);
}

// Without a chosen depot the lines of all accessible depots are taken. A chosen depot only narrows
// that set, so one that is not accessible gives an empty report.
StockReport build_stock_report(stock::StockManager& manager, const QStringList& accessible_depots,
                               const std::optional<QString>& chosen_depot) {
  const QSet<QString> accessible(accessible_depots.cbegin(), accessible_depots.cend());
  // A stock list repeats few names: each is lower-cased once, its rows share its text, and the
  // rows are ordered by the rank of their lower-cased names rather than by the names themselves.
  struct Name {
    QString text;
    int lower;  // index into `lowers`
  };
  QHash<QString, Name> names;
  QHash<QString, int> lower_index;
  QStringList lowers;
  auto named = [&](const QString& text) -> const Name& {
    auto found = names.constFind(text);
    if (found == names.cend()) {
      const QString lower = core::unicode_lower(text);
      auto index = lower_index.constFind(lower);
      if (index == lower_index.cend()) {
        index = lower_index.insert(lower, static_cast<int>(lowers.size()));
        lowers << lower;
      }
      found = names.insert(text, {text, *index});
    }
    return *found;
  };
  struct Keyed {
    int item;
    int depot;
    std::size_t index;
  };
  StockReport report;
  std::vector<Keyed> keys;
  stock::for_each_stock_report_line(manager, [&](stock::StockReportLine&& line) {
    if (!accessible.contains(line.depot_name)) return;
    if (chosen_depot && line.depot_name != *chosen_depot) return;
    const Name& item = named(line.item_type);
    const Name& depot = named(line.depot_name);
    // An empty name keeps its own text: null and empty share one key.
    if (!line.item_type.isEmpty()) line.item_type = item.text;
    if (!line.depot_name.isEmpty()) line.depot_name = depot.text;
    // At this point the keys hold positions in `lowers`, in the order the names were first seen;
    // they become sort ranks only once all lines are read.
    keys.push_back({item.lower, depot.lower, report.rows.size()});
    report.rows.push_back(std::move(line));
  });

  // `order` lists the positions in `lowers` by sorted name, and `rank` is its inverse. For lowers
  // {"set", "chain", "ring"} order is {1, 2, 0} and rank is {2, 0, 1}, so "set" sorts last.
  std::vector<int> order(static_cast<std::size_t>(lowers.size()));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&lowers](int a, int b) { return compare_code_points(lowers[a], lowers[b]) < 0; });
  std::vector<int> rank(order.size());
  for (std::size_t r = 0; r < order.size(); ++r) rank[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
  for (Keyed& key : keys) {
    key.item = rank[static_cast<std::size_t>(key.item)];
    key.depot = rank[static_cast<std::size_t>(key.depot)];
  }
  // Names that differ only in case share a rank, and lines equal in both item and depot keep the
  // order in which they were read.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
    return a.item != b.item ? a.item < b.item : a.depot < b.depot;
  });

  // Stock repeats few quantities and prices: each is made exact_amount once.
  QHash<double, core::Decimal> exact_of;
  // Returns a copy, so a second lookup that makes the hash grow cannot disturb the first one in
  // the same expression.
  auto cached = [&exact_of](double value) {
    auto found = exact_of.constFind(value);
    if (found == exact_of.cend()) found = exact_of.insert(value, exact_amount(value));
    return *found;
  };
  std::vector<stock::StockReportLine> sorted;
  sorted.reserve(keys.size());
  for (const Keyed& key : keys) {
    stock::StockReportLine& row = report.rows[key.index];
    // Quantities and prices are read here, before the row is moved into `sorted`.
    report.total_quantity += cached(row.quantity);
    report.total_value += cached(stock::pricing_quantity(row.quantity, row.quantity_gr)) * cached(row.purchase_price_base);
    sorted.push_back(std::move(row));
  }
  report.rows = std::move(sorted);
  return report;
}

ServiceReport build_service_report(const std::vector<core::db::ServiceJob>& jobs, const QDate& first_day,
                                   const QDate& last_day, const DisplayRates& rates) {
  struct Keyed {
    qint64 day;
    std::size_t index;
  };
  std::vector<Keyed> kept;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::optional<QDate> start = read_display_day(jobs[i].start_date);
    // Both end days belong to the period. A job whose start date cannot be read is left out of the
    // rows, the fee total and the delivered count.
    if (!start || *start < first_day || *start > last_day) continue;
    kept.push_back({start->toJulianDay(), i});
  }
  // Newest start day first; jobs of the same day keep their input order.
  std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) { return a.day > b.day; });

  ServiceReport report;
  report.jobs.reserve(kept.size());
  for (const Keyed& key : kept) {
    const core::db::ServiceJob& job = jobs[key.index];
    report.total_fee.add(exact_amount(job.fee), job.currency, rates);
    // The comparison is with the stored status text itself, not a translated one, so a changed
    // spelling in the data would stop the count.
    if (job.status == QLatin1String("Teslim Edildi")) ++report.delivered;
    report.jobs.push_back(job);
  }
  return report;
}

}  // namespace reports
