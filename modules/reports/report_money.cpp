/*
 * Converts row amounts into one display currency and adds them up. MoneyTotal::add asks
 * DisplayRates for the converted value: an amount with a usable rate joins the running sum, and
 * one without is summed under its own code, which text() prints after the main figure. Codes pass
 * through currency_of first, so a blank or padded code does not become a currency of its own.
 */
#include "modules/reports/report_money.h"

#include "core/config.h"

#include <QVariant>

#include <cmath>
#include <utility>

namespace reports {

DisplayRates::DisplayRates(std::shared_ptr<const cash::RatesDocument> rates, QString display_currency)
    : rates_(std::move(rates)), display_(display_currency.trimmed()) {}

QString DisplayRates::currency_of(const QString& code) const {
  const QString trimmed = code.trimmed();
  return trimmed.isEmpty() ? display_ : trimmed;
}

std::optional<core::Decimal> DisplayRates::rate(const QString& currency) const {
  const QString code = currency_of(currency);
  if (code == display_) return core::Decimal(1);
  const auto found = known_.constFind(code);
  if (found != known_.cend()) return *found;
  std::optional<core::Decimal> rate;
  if (rates_) {
    const std::optional<double> raw = cash::CurrencyManager::rate_in(*rates_, code, display_);
    // A zero, negative, infinite or NaN rate counts as no rate, so its rows go to `unconverted`
    // instead of wiping out or flipping the sum.
    if (raw && std::isfinite(*raw) && *raw > 0) rate = core::Decimal::from_double(*raw);
  }
  // A missing rate is remembered too, as an empty optional, so an unknown currency is not searched
  // for again.
  known_.insert(code, rate);
  return rate;
}

std::optional<core::Decimal> DisplayRates::in_display(const core::Decimal& value, const QString& currency) const {
  const QString code = currency_of(currency);
  if (code == display_) return value;
  if (const std::optional<core::Decimal> r = rate(code)) return value * *r;
  return std::nullopt;
}

void MoneyTotal::add(const core::Decimal& value, const QString& currency, const DisplayRates& rates) {
  const QString code = rates.currency_of(currency);
  if (const std::optional<core::Decimal> shown = rates.in_display(value, code)) {
    amount += *shown;
    if (code != rates.display_currency()) converted = true;
    return;
  }
  unconverted[code] += value;
}

MoneyTotal MoneyTotal::operator-(const MoneyTotal& other) const {
  MoneyTotal difference = *this;
  difference.amount -= other.amount;
  // A code that only `other` holds starts from zero here: nothing minus 50 USD leaves -50 USD.
  // Equal sums leave a zero entry, which text() still prints.
  for (const auto& [code, value] : other.unconverted) difference.unconverted[code] -= value;
  difference.converted = converted || other.converted;
  return difference;
}

QString MoneyTotal::text(const QString& display_currency) const {
  QString out = core::format_number(QVariant::fromValue(amount));
  if (!display_currency.isEmpty()) out += QLatin1Char(' ') + display_currency;
  for (const auto& [code, value] : unconverted)
    out += QStringLiteral(" | ") + core::format_number(QVariant::fromValue(value)) + QLatin1Char(' ') + code;
  return out;
}

QString titled_with_rate(const QString& title, std::initializer_list<const MoneyTotal*> totals, const QString& caption) {
  for (const MoneyTotal* total : totals)
    if (total && total->converted) return title + QStringLiteral(" (") + caption + QLatin1Char(')');
  return title;
}

}  // namespace reports
