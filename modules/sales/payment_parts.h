#pragma once

// The payment parts of one payment as the payment dialog collects them, and their arithmetic
// without widgets: applied amounts, currency conversion, the remainder, the breakdown handed to
// the posting, the detail text of a trade and the conversion of a traded product into fine gold.
// Sums and conversions are plain floating point, unrounded.

#include "modules/stock/gold_piece.h"

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace cash {
class CurrencyManager;
}

namespace core::db {
struct ProductDefinition;
}

namespace sales {

using Json = nlohmann::ordered_json;
// One part's record is shared between the dialog's list and the breakdown it hands out, so an
// opener that changes a record changes the dialog's part too.
using PaymentPart = std::shared_ptr<Json>;
using PaymentParts = std::vector<PaymentPart>;

// A part's number: absent, null, false, 0 and "" count 0; a text is read as a plain number
// (surrounding blanks allowed); anything unreadable or not finite counts 0.
double payment_number(const Json* value);
// What the part counts against the total, in the display currency: `amount_base` when the key is
// there (whatever its value), else `total_val`, else `amount`, else 0.
double payment_applied_amount(const Json& part);
double paid_total(const PaymentParts& payments);

// A QVariant amount as the conversions read it: empty or unreadable gives 0.
double amount_number(const QVariant& amount);

// The amount in `to` through the live rate. Blank codes stand for `display_currency`; equal codes
// and amounts of 0 or less come back unchanged. Nothing when a rate is needed and missing (none,
// 0 or below, a failed look-up): the amount counts against a total and is never passed on unconverted.
std::optional<double> counted_between_currencies(cash::CurrencyManager* rates, double amount, const QString& from,
                                                 const QString& to, const QString& display_currency);
// "Kur bulunamadı: FROM -> TO", through the manager's own wording when there is one.
QString missing_rate_text(const cash::CurrencyManager* rates, const QString& from, const QString& to);

// The amount still to pay: 0 with credit chosen, never below 0.
double remaining_to_pay(double total, const PaymentParts& payments, bool credit);

// The parts in order (the same records) and, with credit chosen and more than 0.001 unpaid, one
// credit part {method_type "On Credit", amount_base}.
PaymentParts payment_breakdown(const PaymentParts& payments, double total, bool credit);
// A deep copy as one list, for the posting or another thread.
Json breakdown_json(const PaymentParts& breakdown);

struct CashPartInput {
  QString method_type;  // "cash" or "card"
  QString account_id;
  QString account_name;
  double amount = 0.0;
  QString currency;
  double amount_base = 0.0;
  double base_amount = 0.0;
};
Json cash_part(const CashPartInput& input);

struct ProductPartInput {
  QString product_name;
  double quantity = 0.0;
  double total = 0.0;
  double unit_price = 0.0;
  QString display_currency;
  QString depot_name;
  std::vector<stock::GoldPieceDetails> gold_details;
  QString stock_direction;  // "in" or "out"
};
Json product_part(const ProductPartInput& input);
Json gold_piece_json(const stock::GoldPieceDetails& piece);
// "Merkez (1500.00)", with " | 12.750 gr" when pieces are listed.
QString product_detail_text(const QString& depot, double total, const Json& gold_details);

// What goods taken in as payment cost the shop per unit: the value credited for the part
// (`total_val`, else `amount_base`) over the pieces' grams when it lists pieces, else over
// `quantity`. Nothing when no value above 0 was credited or there is nothing to divide by.
std::optional<double> credited_unit_cost(const Json& part, double quantity);

// Which definition list named the product: coins are weighed by their definition.
enum class DefinitionKind { Product, Ziynet, Scrap };

// Fine grams of a traded part: the pieces' grams at their own milyem (the definition's where a
// piece has none), else the quantity as grams (coins: quantity x definition weight). Nothing for
// a coin whose definition has no weight above 0.
std::optional<double> part_has_grams(const Json& part, const core::db::ProductDefinition& definition,
                                     DefinitionKind kind, bool outgoing);
// The part now hands over `has_grams` of "Has"; its value and place stay.
void rewrite_as_has(Json& part, double has_grams);

}  // namespace sales
