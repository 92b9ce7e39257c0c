#pragma once

// The six counter carts (their lines are modules/sales/cart_line.h), and the cart arithmetic that
// needs no widget: the cart's currency, conversion of a cart into the display currency, the cost
// basis of a sold line and the input of the tax engine. The counter screen calls these; tests call
// them directly.

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include "modules/sales/cart_line.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace core::db {
struct ProductDefinition;
}

namespace cash {
class CurrencyManager;
}

namespace stock {
class StockManager;
}

namespace sales {

// "<stock type>_<direction>", e.g. "Scrap_Sale".
QString pos_key(const QString& stock_type, const QString& transaction_type);

// The counter's six carts in their fixed order. The set is fixed when made, so a reference to a
// cart stays good as long as the carts live: carts are emptied in place, never replaced.
class PosCarts {
 public:
  PosCarts();
  QStringList keys() const;
  bool contains(const QString& key) const { return find(key) != nullptr; }
  // nullptr for a key that is not one of the six.
  Cart* find(const QString& key);
  const Cart* find(const QString& key) const;
  // Raises core::RidodaError for a key that is not one of the six.
  Cart& operator[](const QString& key);

 private:
  std::vector<std::pair<QString, Cart>> carts_;
};

// Exchange rates asked for once per currency pair while it lives: one normalisation of a cart
// waits on the rates source at most once per pair, however many lines share it.
class RateBook {
 public:
  using Lookup = std::function<std::optional<double>(const QString& from, const QString& to)>;
  explicit RateBook(Lookup lookup);
  // Over the currency manager's rates.
  explicit RateBook(cash::CurrencyManager& currency_manager);
  // Target units for one source unit; raises core::ValidationError "Kur bulunamadı: FROM -> TO"
  // when no rate is known or it is not above 0.
  double rate(const QString& from_currency, const QString& to_currency);
  int lookups() const { return lookups_; }

 private:
  Lookup lookup_;
  const cash::CurrencyManager* manager_ = nullptr;
  QHash<QPair<QString, QString>, std::optional<double>> known_;
  int lookups_ = 0;
};

// A currency code as the counter reads one: trimmed; empty means the display currency, and an
// empty display currency means "TRY".
QString counter_currency(const QString& code, const QString& display_currency);
// The first non-blank line currency (trimmed), else the display currency; no cart counts as empty.
QString cart_currency(const Cart* cart, const QString& display_currency);
// The amount in `to_currency`; equal codes return it as it is without asking for a rate.
double convert_amount(double amount, const QString& from_currency, const QString& to_currency,
                      const QString& display_currency, RateBook& rates);
// Rewrites unit_price, subtotal (basis x unit, rounded half-up to 0.01) and currency of every line,
// in order, into the display currency and returns it. Stops at the first line that cannot be
// converted and raises: the lines before it stay rewritten, those after it untouched.
QString normalize_cart(Cart& cart, const QString& display_currency, RateBook& rates);

// The definition's default purchase price in the base currency; 0.0 without a definition or on
// any failure.
double default_purchase_price_base(const std::optional<core::db::ProductDefinition>& product_def,
                                   const cash::CurrencyManager* currency_manager, const QString& display_currency);
// The cost basis of a sold line: the live barcoded row of the piece in that depot, else the
// depot's average for the product, else `fallback_cost`. Errors of the stock manager pass on.
double resolve_line_cost_base(stock::StockManager* stock_manager, const QString& product_name,
                              const QString& depot_name, const QString& barcode, double fallback_cost);

// The tax engine's items of a cart: {"name", "qty", "unit_price"} per line, in cart order.
Json tax_items(const Cart& cart);
// Sum of qty x unit_price per item, each rounded half-up to 0.01.
double untaxed_subtotal(const Json& items);
// "<stock type> Satış" or "<stock type> Alış".
QString snapshot_note(const QString& stock_type, const QString& transaction_type);
// The version-1 snapshot of a cart whose taxes could not be computed: its untaxed total, no taxes.
Json reduced_snapshot(const QString& currency, const QString& customer_name, const QString& note, double subtotal);

}  // namespace sales
