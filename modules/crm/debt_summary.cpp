#include "modules/crm/debt_summary.h"

#include "core/config.h"
#include "modules/cash/currency_manager.h"

#include <QStringList>

#include <map>
#include <string>

namespace crm {
namespace {

struct CodePointOrder {
  bool operator()(const QString& a, const QString& b) const { return a.toStdU32String() < b.toStdU32String(); }
};
using Balances = std::map<QString, double, CodePointOrder>;

QString balance_text(const Balances& balances, double threshold, int precision) {
  QStringList entries;
  for (const auto& [name, amount] : balances)
    if (amount > threshold) entries << core::format_number(amount, precision) + QLatin1Char(' ') + name.toHtmlEscaped();
  return entries.join(QStringLiteral(" | "));
}

}  // namespace

QString debt_summary_string(const std::vector<core::db::DebtRecord>& records,
                            const cash::CurrencyManager* currency_manager) {
  Balances cash_balances;
  Balances product_balances;
  for (const core::db::DebtRecord& record : records) {
    if (record.debt_type == QLatin1String("Cash")) {
      const double remaining_base = record.total_amount_base - record.paid_amount_base;
      const double remaining_orig =
          currency_manager ? currency_manager->_convert_to_display_currency(remaining_base, record.currency)
                           : remaining_base;
      cash_balances[record.currency] += remaining_orig;
    } else {
      const double remaining_qty = record.product_quantity - record.paid_quantity;
      if (record.product_type && !record.product_type->isEmpty()) product_balances[*record.product_type] += remaining_qty;
    }
  }
  QStringList summary_parts;
  if (const QString cash_str = balance_text(cash_balances, 0.01, 2); !cash_str.isEmpty()) summary_parts << cash_str;
  if (const QString product_str = balance_text(product_balances, 0.001, 3); !product_str.isEmpty())
    summary_parts << product_str;
  return summary_parts.join(QStringLiteral("<br>"));
}

}  // namespace crm
