#pragma once

// Money totals of reports and cards in one currency, the display currency. A row in another
// currency is converted at the live rate the program values with, read from one copy of the rates
// (never the network); a currency without a known rate is kept apart, never added as if equal.

#include "core/decimal.h"
#include "modules/cash/currency_manager.h"

#include <QHash>
#include <QString>

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

namespace reports {

class DisplayRates {
 public:
  // `rates`: the currency manager's document as it stands (may be empty or null).
  DisplayRates(std::shared_ptr<const cash::RatesDocument> rates, QString display_currency);

  const QString& display_currency() const { return display_; }
  // The code a row names, trimmed; a blank one is the display currency.
  QString currency_of(const QString& code) const;
  // Display-currency units for one unit of `currency`; nothing without a usable rate. Each
  // currency is looked up once.
  std::optional<core::Decimal> rate(const QString& currency) const;
  // `value` of `currency` in the display currency; nothing without a usable rate.
  std::optional<core::Decimal> in_display(const core::Decimal& value, const QString& currency) const;

 private:
  std::shared_ptr<const cash::RatesDocument> rates_;
  QString display_;
  mutable QHash<QString, std::optional<core::Decimal>> known_;
};

struct MoneyTotal {
  core::Decimal amount;  // in the display currency
  // Rows whose currency has no known rate, summed per currency.
  std::map<QString, core::Decimal> unconverted;
  // Whether a row in another currency was converted into this total.
  bool converted = false;

  void add(const core::Decimal& value, const QString& currency, const DisplayRates& rates);
  MoneyTotal operator-(const MoneyTotal& other) const;
  bool is_negative() const { return amount.is_negative(); }
  // The total with the display code ("1,250.50 TRY"; bare without a code), then " | " and each
  // unconverted currency's sum with its code.
  QString text(const QString& display_currency = QString()) const;
};

// `title` and, when any of `totals` converted a row, " (" + `caption` + ")": the card says its
// figure holds rows converted at the live rate.
QString titled_with_rate(const QString& title, std::initializer_list<const MoneyTotal*> totals, const QString& caption);

}  // namespace reports
