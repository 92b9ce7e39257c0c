/*
 * Keeps the six counter carts, brings a cart into one currency and derives the figures a sale is
 * booked with: a line's cost basis, the tax engine's input and a fallback snapshot without taxes.
 * normalize_cart sends each line through convert_amount, which settles blank codes with
 * counter_currency and asks RateBook only when the two codes differ. RateBook remembers its
 * answers, so lines share a look-up only while they share one instance. tax_items takes prices as
 * the lines hold them, so a cart in mixed currencies has to be normalised before its items are
 * added up.
 */
#include "modules/sales/pos_cart.h"

#include "core/errors.h"
#include "core/records/records_stock.h"
#include "modules/calculations.h"
#include "modules/cash/currency_manager.h"
#include "modules/sales/payment_parts.h"
#include "modules/stock/stock_manager.h"

#include <exception>

namespace sales {

namespace {

// PosCarts is built in this order and keys() reports it. Each entry has to be spelled the way
// pos_key joins its two parts, or find misses the cart.
const char* const CART_KEYS[] = {"Product_Sale", "Product_Purchase", "Scrap_Sale",
                                 "Scrap_Purchase", "Ziynet_Sale", "Ziynet_Purchase"};

}  // namespace

QString pos_key(const QString& stock_type, const QString& transaction_type) {
  return stock_type + QLatin1Char('_') + transaction_type;
}

// Carts are added only here: growing the vector later could move them and leave pointers from find
// dangling.
PosCarts::PosCarts() {
  for (const char* key : CART_KEYS) carts_.emplace_back(QString::fromLatin1(key), Cart());
}

QStringList PosCarts::keys() const {
  QStringList out;
  for (const auto& [key, cart] : carts_) out.append(key);
  return out;
}

Cart* PosCarts::find(const QString& key) {
  for (auto& [name, cart] : carts_)
    if (name == key) return &cart;
  return nullptr;
}

const Cart* PosCarts::find(const QString& key) const {
  for (const auto& [name, cart] : carts_)
    if (name == key) return &cart;
  return nullptr;
}

// Unlike a map's operator[], an unknown key throws instead of adding a cart; find suits keys that
// may be absent.
Cart& PosCarts::operator[](const QString& key) {
  if (Cart* cart = find(key)) return *cart;
  throw core::RidodaError(QStringLiteral("Bilinmeyen sepet: ") + key);
}

RateBook::RateBook(Lookup lookup) : lookup_(std::move(lookup)) {}

// The lambda holds a reference, so the manager must outlive the book. manager_ serves only the
// wording of the missing-rate error and stays null with the other constructor.
RateBook::RateBook(cash::CurrencyManager& currency_manager)
    : lookup_([&currency_manager](const QString& from, const QString& to) {
        return currency_manager.get_exchange_rate(from, to);
      }),
      manager_(&currency_manager) {}

double RateBook::rate(const QString& from_currency, const QString& to_currency) {
  const QPair<QString, QString> pair(from_currency, to_currency);
  auto it = known_.find(pair);
  // A missing rate is stored too, so a pair that failed once fails again without another look-up.
  // The pair is ordered: USD to TRY and TRY to USD are separate entries.
  if (it == known_.end()) {
    ++lookups_;
    it = known_.insert(pair, lookup_ ? lookup_(from_currency, to_currency) : std::nullopt);
  }
  const std::optional<double> rate = *it;
  // Written as a negated comparison so that NaN is refused along with 0 and negative rates.
  if (!rate || !(*rate > 0.0)) throw core::ValidationError(missing_rate_text(manager_, from_currency, to_currency));
  return *rate;
}

QString counter_currency(const QString& code, const QString& display_currency) {
  const QString trimmed = code.trimmed();
  if (!trimmed.isEmpty()) return trimmed;
  const QString display = display_currency.trimmed();
  return display.isEmpty() ? QStringLiteral("TRY") : display;
}

QString cart_currency(const Cart* cart, const QString& display_currency) {
  if (cart)
    for (const CartLine& line : *cart) {
      const QString code = line.currency().trimmed();
      if (!code.isEmpty()) return code;
    }
  return display_currency;
}

double convert_amount(double amount, const QString& from_currency, const QString& to_currency,
                      const QString& display_currency, RateBook& rates) {
  // Both codes are resolved before they are compared, so a blank code and the display currency
  // spelled out count as equal and need no rate.
  const QString source = counter_currency(from_currency, display_currency);
  const QString target = counter_currency(to_currency, display_currency);
  if (source == target) return amount;
  return amount * rates.rate(source, target);
}

QString normalize_cart(Cart& cart, const QString& display_currency, RateBook& rates) {
  const QString target = counter_currency(display_currency, QString());
  for (CartLine& line : cart) {
    const QString source = counter_currency(line.currency(), target);
    // A missing rate throws here, before set_prices touches the line, so no line is left half
    // converted.
    const double unit = convert_amount(line.unit_price(), source, target, target, rates);
    // The subtotal is computed anew from the converted unit, not converted itself: 2 pieces at 10
    // USD and a rate of 30 give unit 300 and subtotal 600. The line now carries the target
    // currency, so a second run does not multiply its price again.
    line.set_prices(unit, calculations::hesapla(line.quantity_basis(), unit).toplam, target);
  }
  return target;
}

// Without a manager the price comes back unconverted, in its own currency. A result of 0.0 can
// mean a failed conversion as well as a price of 0.
double default_purchase_price_base(const std::optional<core::db::ProductDefinition>& product_def,
                                   const cash::CurrencyManager* currency_manager, const QString& display_currency) {
  if (!product_def) return 0.0;
  try {
    const QString currency =
        product_def->purchase_currency.isEmpty() ? display_currency : product_def->purchase_currency;
    const double price = product_def->default_purchase_price;
    return currency_manager ? currency_manager->_convert_to_base_currency(price, currency) : price;
  } catch (const std::exception&) {
    return 0.0;
  }
}

double resolve_line_cost_base(stock::StockManager* stock_manager, const QString& product_name,
                              const QString& depot_name, const QString& barcode, double fallback_cost) {
  if (!stock_manager) return fallback_cost;
  const QString wanted = barcode.trimmed();
  if (!wanted.isEmpty()) {
    // The server's match is wider (case-blind, blanks ignored) and keeps the list order; the exact
    // comparison below narrows it to what a walk over every stock row would find first.
    for (const core::db::StockItem& row : stock_manager->get_by_barcodes({wanted}, true)) {
      if (row.unique_barcode.trimmed() != wanted || row.item_type != product_name || row.depot_name != depot_name ||
          !(row.quantity > 0.0))
        continue;
      // The first matching row decides: if its cost is 0 the fallback is returned and the depot's
      // average is not consulted.
      return row.purchase_price_base != 0.0 ? row.purchase_price_base : fallback_cost;
    }
  }
  const std::optional<core::db::StockItem> summed = stock_manager->get_stock_by_type_and_depot(product_name, depot_name);
  if (!summed) return fallback_cost;
  return summed->purchase_price_base != 0.0 ? summed->purchase_price_base : fallback_cost;
}

Json tax_items(const Cart& cart) {
  Json items = Json::array();
  for (const CartLine& line : cart) {
    Json item = Json::object();
    item["name"] = line.type().toStdString();
    item["qty"] = line.quantity_basis();
    item["unit_price"] = line.unit_price();
    items.push_back(std::move(item));
  }
  return items;
}

double untaxed_subtotal(const Json& items) {
  double subtotal = 0.0;
  // Rounding per item matters: two items of 1 x 0.004 add up to 0, not 0.01. An absent qty or
  // unit_price counts as 0.
  for (const Json& item : items)
    subtotal += calculations::hesapla(item.value("qty", 0.0), item.value("unit_price", 0.0)).toplam;
  return subtotal;
}

// Any direction other than "Sale" is worded as a purchase.
QString snapshot_note(const QString& stock_type, const QString& transaction_type) {
  return stock_type + (transaction_type == QLatin1String("Sale") ? QStringLiteral(" Satış") : QStringLiteral(" Alış"));
}

Json reduced_snapshot(const QString& currency, const QString& customer_name, const QString& note, double subtotal) {
  Json snapshot = Json::object();
  snapshot["version"] = 1;
  snapshot["apply_taxes"] = false;
  snapshot["currency"] = currency.toStdString();
  snapshot["customer_name"] = customer_name.toStdString();
  snapshot["note"] = note.toStdString();
  snapshot["subtotal"] = subtotal;
  snapshot["tax_total"] = 0.0;
  snapshot["grand_total"] = subtotal;
  snapshot["applied_taxes_summary"] = "";
  snapshot["taxes"] = Json::array();
  snapshot["fixed_items"] = Json::array();
  snapshot["lines"] = Json::array();
  return snapshot;
}

}  // namespace sales
