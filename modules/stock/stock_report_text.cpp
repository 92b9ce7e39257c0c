/*
 * Builds the stock value report as one string in two passes: the first sums quantity and
 * base-currency value per item type into an ordered map, the second prints a line per group and
 * gathers the grand total. The padding helpers and width constants keep header and data lines in
 * the same columns. Values stay in the base currency until they are printed, where `to_display`
 * converts them.
 */
#include "modules/stock/stock_report_text.h"

#include "core/config.h"
#include "modules/stock/stock_status.h"

#include <map>

namespace stock {
namespace {

constexpr int kItemWidth = 25;
constexpr int kQuantityWidth = 12;
constexpr int kAverageWidth = 20;
constexpr int kValueWidth = 22;
constexpr int kRuleWidth = 84;
constexpr int kTotalLabelWidth = 60;
const QString kColumnGap = QStringLiteral(" | ");

// Widths count characters, not UTF-16 units; a longer text is never cut here.
qsizetype characters(const QString& text) { return text.toUcs4().size(); }
QString left(const QString& text, int width) {
  return text + QString(std::max<qsizetype>(0, width - characters(text)), QLatin1Char(' '));
}
QString right(const QString& text, int width) {
  return QString(std::max<qsizetype>(0, width - characters(text)), QLatin1Char(' ')) + text;
}
// Cuts by whole code points, so a character stored as a surrogate pair is never split in half.
QString cut(const QString& text, int count) {
  const QList<uint> points = text.toUcs4();
  if (points.size() <= count) return text;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), count);
}

// Code-point order: a plain UTF-16 comparison would put characters above U+FFFF before U+E000.
struct CodePointLess {
  bool operator()(const QString& a, const QString& b) const { return a.toUcs4() < b.toUcs4(); }
};

struct Totals {
  double quantity = 0.0;
  double value_base = 0.0;
};

}  // namespace

QString stock_report_text(const std::vector<core::db::StockItem>& rows, const QString& base_currency,
                          const QString& display_currency, const std::function<double(double)>& to_display) {
  QString text = left(QStringLiteral("Item Type"), kItemWidth) + kColumnGap +
                 right(QStringLiteral("Quantity"), kQuantityWidth) + kColumnGap +
                 right(QStringLiteral("Avg. Purchase (") + base_currency + QLatin1Char(')'), kAverageWidth) +
                 kColumnGap +
                 right(QStringLiteral("Total Value (") + display_currency + QLatin1Char(')'), kValueWidth) +
                 QLatin1Char('\n');
  text += QString(kRuleWidth, QLatin1Char('-')) + QLatin1Char('\n');

  std::map<QString, Totals, CodePointLess> groups;
  for (const core::db::StockItem& row : rows) {
    // Written as a negation so that NaN is skipped along with 0 and negative quantities; each
    // group then holds a quantity above 0, which the average below divides by.
    if (!(row.quantity > 0)) continue;
    // Keyed by the full name: two types alike in their first 25 characters stay separate lines
    // that read the same.
    Totals& totals = groups[row.item_type];
    totals.quantity += row.quantity;
    totals.value_base += purchase_value(row);
  }

  double total_value_base = 0.0;
  for (const auto& [item_type, totals] : groups) {
    total_value_base += totals.value_base;
    // Per unit of quantity, even for weighed rows: 2 pieces of 10 g together at 50 per gram are
    // worth 500, so the average is 250.
    const double average = totals.value_base / totals.quantity;
    text += left(cut(item_type, kItemWidth), kItemWidth) + kColumnGap +
            right(core::format_number(totals.quantity, 3), kQuantityWidth) + kColumnGap +
            right(core::format_number(average, 2), kAverageWidth) + kColumnGap +
            right(core::format_number(to_display(totals.value_base), 2), kValueWidth) + QLatin1Char('\n');
  }

  text += QString(kRuleWidth, QLatin1Char('=')) + QLatin1Char('\n');
  text += right(QStringLiteral("TOTAL STOCK VALUE:"), kTotalLabelWidth) + QLatin1Char(' ') +
          right(core::format_number(to_display(total_value_base), 2), kValueWidth) + QLatin1Char(' ') +
          display_currency;
  return text;
}

}  // namespace stock
