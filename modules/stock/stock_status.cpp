/*
 * Values stock rows and groups them for the status pages, and reads log dates of several spellings
 * into wall-clock times. Group totals and averages rest on pricing_quantity and purchase_value, so
 * a row's grams, when above 0, replace its quantity as the basis in both. The functions keep no
 * state between calls.
 */
#include "modules/stock/stock_status.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace stock {

using core::db::StockItem;
using core::db::StockMovement;

double pricing_quantity(double quantity, double quantity_gr) { return quantity_gr > 0 ? quantity_gr : quantity; }

double pricing_quantity(const StockItem& row) { return pricing_quantity(row.quantity, row.quantity_gr); }

double purchase_value(const StockItem& row) { return pricing_quantity(row) * row.purchase_price_base; }

std::optional<double> cost_per_pricing_unit(double total, std::optional<double> grams, double quantity) {
  const double basis = grams ? *grams : quantity;
  // Grams that are given but 0 yield nothing; they do not fall back to the quantity. The negated
  // tests reject NaN too. A total of 900 for 30 grams gives 30 per gram.
  if (!(total > 0) || !(basis > 0)) return std::nullopt;
  return total / basis;
}

double StockGroup::average() const { return basis_qty > 0 ? val / basis_qty : 0.0; }

std::vector<StockGroup> group_stock_page(const std::vector<StockItem>& rows, bool boss_view) {
  // QString's operator< compares UTF-16 code units, which keeps Turkish letters in code order.
  using Key = std::tuple<QString, QString, QString>;
  std::map<Key, StockGroup> groups;
  for (const StockItem& row : rows) {
    // In the boss view, rows without a branch share the kUnknownBranch group. Elsewhere the key's
    // branch is empty, so rows of different branches merge by item and depot.
    const QString branch = boss_view ? row._branch_name.value_or(kUnknownBranch) : QString();
    const Key key{boss_view ? branch : QString(), row.item_type, row.depot_name};
    auto [it, created] = groups.try_emplace(key);
    StockGroup& group = it->second;
    if (created) {
      group.item = row.item_type;
      group.depot = row.depot_name;
      group.branch = row._branch_name;
    }
    group.qty += row.quantity;
    group.basis_qty += pricing_quantity(row);
    group.val += purchase_value(row);
    group.ids << row.id;
    // The group ends up with the first branch that one of its rows names, in page order.
    if (!group.branch) group.branch = row._branch_name;
  }
  std::vector<StockGroup> out;
  out.reserve(groups.size());
  for (auto& [key, group] : groups) out.push_back(std::move(group));
  if (boss_view) {
    // A group without branch sorts under empty text, though its key and cell say "Bilinmeyen".
    const auto order = [](const StockGroup& g) { return Key{g.branch.value_or(QString()), g.item, g.depot}; };
    std::stable_sort(out.begin(), out.end(),
                     [&order](const StockGroup& a, const StockGroup& b) { return order(a) < order(b); });
  }
  return out;
}

namespace {

std::optional<QDateTime> wall_clock(const QDateTime& parsed) {
  if (!parsed.isValid()) return std::nullopt;
  // Rebuilt from date and time alone, which drops the offset without shifting the clock:
  // 10:00+03:00 stays 10:00.
  return QDateTime(parsed.date(), parsed.time());
}

std::optional<QDateTime> parse_iso(QString text) {
  text.remove(QLatin1Char('Z'));
  if (text.isEmpty()) return std::nullopt;
  // Ten characters are read as a bare date. "01.03.2024" has that length as well, fails as ISO and
  // goes on to the formats in _parse_log_datetime.
  if (text.size() == 10) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) return QDateTime(date, QTime(0, 0));
    return std::nullopt;
  }
  return wall_clock(QDateTime::fromString(text, Qt::ISODateWithMs));
}

}  // namespace

std::optional<QDateTime> _parse_log_datetime(const QVariant& raw_value) {
  if (raw_value.typeId() == QMetaType::QDateTime && raw_value.toDateTime().isValid()) return raw_value.toDateTime();
  const QString text = raw_value.isNull() ? QString() : raw_value.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
  if (auto iso = parse_iso(text)) return iso;
  // Single-letter day and month fields read one or two digits, so "1.3.2024" and "01.03.2024" both
  // match.
  static const char* const formats[] = {"d.M.yyyy H:m:s", "d.M.yyyy H:m", "d.M.yyyy", "yyyy-M-d H:m:s", "yyyy-M-d"};
  for (const char* format : formats) {
    const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
    if (parsed.isValid()) return QDateTime(parsed.date(), parsed.time());
  }
  return std::nullopt;
}

QString MovementLogEntry::date_text() const {
  return when ? when->toString(QStringLiteral("dd.MM.yyyy HH:mm")) : movement.date;
}

QString sold_time_text(const QString& sell_date) {
  const QStringList pieces = sell_date.split(QLatin1Char(' '));
  // Two blanks in a row make the second piece, and so the result, empty.
  return pieces.size() > 1 ? pieces.at(1) : sell_date;
}

}  // namespace stock
