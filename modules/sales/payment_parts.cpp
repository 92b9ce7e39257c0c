/*
 * Works out how much of a total is paid and what remains, converts amounts between currencies, and
 * builds and reads the JSON parts a payment is made of. Parts are loosely typed, so numbers are
 * read through member and payment_number, which count missing or unreadable values as 0.
 * paid_total sums payment_applied_amount over the parts, and both remaining_to_pay and
 * payment_breakdown start from that sum. Where a rate or a weight is lacking, the result is an
 * empty optional, so that callers can tell it from a real 0.
 */
#include "modules/sales/payment_parts.h"

#include "core/records/records_stock.h"
#include "modules/cash/currency_manager.h"
#include "modules/stock/stock_status.h"

#include <cmath>
#include <exception>

namespace sales {

namespace {

double text_number(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty()) return 0.0;
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

// Null and absent become an invalid variant, while a list or object becomes a text that is no
// number, so the two cases stay distinct for the receiver.
QVariant json_variant(const Json* value) {
  if (!value || value->is_null()) return {};
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  return QStringLiteral("?");
}

const Json* member(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

std::string text(const QString& value) { return value.toStdString(); }

}  // namespace

double payment_number(const Json* value) {
  if (!value || value->is_null()) return 0.0;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) {
    const double number = value->get<double>();
    return std::isfinite(number) ? number : 0.0;
  }
  if (value->is_string()) return text_number(QString::fromStdString(value->get<std::string>()));
  return 0.0;
}

// The first key present decides, even when it holds null or 0. The order matters because `amount`
// is not always money in the total's currency: product_part stores the quantity there, so 2 pieces
// worth 500 have amount 2 and amount_base 500.
double payment_applied_amount(const Json& part) {
  for (const char* key : {"amount_base", "total_val", "amount"})
    if (const Json* value = member(part, key)) return payment_number(value);
  return 0.0;
}

double paid_total(const PaymentParts& payments) {
  double paid = 0.0;
  for (const PaymentPart& part : payments) paid += part ? payment_applied_amount(*part) : 0.0;
  return paid;
}

double amount_number(const QVariant& amount) {
  if (!amount.isValid() || amount.isNull()) return 0.0;
  // Texts take the same route as JSON texts, so both kinds of input follow one rule for blanks and
  // unreadable values.
  if (amount.typeId() == QMetaType::QString) return text_number(amount.toString());
  bool ok = false;
  const double value = amount.toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

// A blank currency on either side stands for the display currency. With a rate of 1.1, 100 gives
// 110; no usable rate gives an empty result, never the unconverted amount.
std::optional<double> counted_between_currencies(cash::CurrencyManager* rates, double amount, const QString& from,
                                                 const QString& to, const QString& display_currency) {
  const QString source = from.trimmed().isEmpty() ? display_currency.trimmed() : from.trimmed();
  const QString target = to.trimmed().isEmpty() ? display_currency.trimmed() : to.trimmed();
  // Decided before `rates` is looked at, so equal currencies and amounts of 0 or below work
  // without a currency manager.
  if (amount <= 0 || source == target) return amount;
  if (!rates) return std::nullopt;
  std::optional<double> rate;
  try {
    rate = rates->get_exchange_rate(source, target);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!rate || !std::isfinite(*rate) || *rate <= 0) return std::nullopt;
  return amount * *rate;
}

QString missing_rate_text(const cash::CurrencyManager* rates, const QString& from, const QString& to) {
  if (rates) return rates->no_rate_text(from, to);
  return QStringLiteral("Kur bulunamadı: ") + from + QStringLiteral(" -> ") + to;
}

double remaining_to_pay(double total, const PaymentParts& payments, bool credit) {
  const double remainder = total - paid_total(payments);
  // Written as a negated comparison so that a NaN remainder also gives 0. Overpaying gives 0 as
  // well: 120 paid on 100 leaves nothing. A credit sale asks for nothing now, as payment_breakdown
  // books its remainder as a part.
  if (credit || !(remainder > 0)) return 0.0;
  return remainder;
}

PaymentParts payment_breakdown(const PaymentParts& payments, double total, bool credit) {
  PaymentParts breakdown = payments;
  if (credit) {
    const double remainder = total - paid_total(payments);
    // A total of 1000 with 600 paid adds an "On Credit" part of 400. The threshold keeps rounding
    // residue of the summed doubles from becoming a debt of its own.
    if (remainder > 0.001) {
      auto part = std::make_shared<Json>(Json::object());
      (*part)["method_type"] = "On Credit";
      (*part)["amount_base"] = remainder;
      breakdown.push_back(std::move(part));
    }
  }
  return breakdown;
}

// Null parts are dropped, matching paid_total, which counts them as 0.
Json breakdown_json(const PaymentParts& breakdown) {
  Json list = Json::array();
  for (const PaymentPart& part : breakdown)
    if (part) list.push_back(*part);
  return list;
}

// amount, original_amount and total_val all repeat the entered amount; the converted value is in
// amount_base, which payment_applied_amount therefore looks for first.
Json cash_part(const CashPartInput& input) {
  Json part = Json::object();
  part["method_type"] = text(input.method_type);
  part["account_id"] = text(input.account_id);
  part["account_name"] = text(input.account_name);
  part["amount"] = input.amount;
  part["original_amount"] = input.amount;
  part["currency"] = text(input.currency);
  part["total_val"] = input.amount;
  part["amount_base"] = input.amount_base;
  part["base_amount"] = input.base_amount;
  part["display_detail"] = "-";
  return part;
}

Json gold_piece_json(const stock::GoldPieceDetails& piece) {
  Json record = Json::object();
  record["barcode"] = text(piece.barcode);
  record["gram"] = piece.gram;
  record["milyem"] = piece.milyem;
  record["has_gram"] = piece.has_gram;
  record["karat"] = text(piece.karat);
  record["line_price"] = piece.line_price;
  record["line_currency"] = text(piece.line_currency);
  return record;
}

// Depot Main, total 1500 and pieces of 2.5 and 1.25 g give "Main (1500.00) | 3.750 gr". Without
// pieces the text ends after the bracket.
QString product_detail_text(const QString& depot, double total, const Json& gold_details) {
  QString detail = depot + QStringLiteral(" (") + QString::number(total, 'f', 2) + QLatin1Char(')');
  if (gold_details.is_array() && !gold_details.empty()) {
    double grams = 0.0;
    for (const Json& piece : gold_details) grams += payment_number(member(piece, "gram"));
    detail += QStringLiteral(" | ") + QString::number(grams, 'f', 3) + QStringLiteral(" gr");
  }
  return detail;
}

Json product_part(const ProductPartInput& input) {
  Json pieces = Json::array();
  for (const stock::GoldPieceDetails& piece : input.gold_details) pieces.push_back(gold_piece_json(piece));
  Json part = Json::object();
  part["method_type"] = "product";
  part["account_id"] = text(input.product_name);
  part["account_name"] = text(QStringLiteral("ürün: ") + input.product_name);
  part["amount"] = input.quantity;
  part["quantity"] = input.quantity;
  part["product_name"] = text(input.product_name);
  part["unit_price"] = input.unit_price;
  part["currency"] = text(input.display_currency);
  part["total_val"] = input.total;
  part["amount_base"] = input.total;
  part["base_amount"] = input.total;
  part["depot_name"] = text(input.depot_name);
  // Has to come before the pieces are moved into the part below, as the text sums their grams.
  part["display_detail"] = text(product_detail_text(input.depot_name, input.total, pieces));
  part["gold_details"] = std::move(pieces);
  part["stock_direction"] = text(input.stock_direction);
  return part;
}

// The part's worth is total_val, or amount_base when that key is absent. The grams stay empty
// without pieces, so cost_per_pricing_unit can tell a part that has no pieces from pieces that
// weigh 0.
std::optional<double> credited_unit_cost(const Json& part, double quantity) {
  const Json* value = member(part, "total_val");
  if (!value) value = member(part, "amount_base");
  std::optional<double> grams;
  if (const Json* pieces = member(part, "gold_details"); pieces && pieces->is_array() && !pieces->empty()) {
    grams = 0.0;
    for (const Json& piece : *pieces) *grams += payment_number(member(piece, "gram"));
  }
  return stock::cost_per_pricing_unit(payment_number(value), grams, quantity);
}

std::optional<double> part_has_grams(const Json& part, const core::db::ProductDefinition& definition,
                                     DefinitionKind kind, bool outgoing) {
  // Gold going out is valued at the definition's sale fineness, gold coming in at its purchase
  // fineness.
  const double base_milyem =
      stock::normalize_milyem_value(outgoing ? definition.sale_milyem : definition.purchase_milyem);
  const Json* pieces = member(part, "gold_details");
  if (pieces && pieces->is_array() && !pieces->empty()) {
    double has = 0.0;
    for (const Json& piece : *pieces) {
      const Json* milyem = member(piece, "milyem");
      // Pieces are converted one by one because each may carry its own fineness; the definition's
      // value steps in only when the key is absent.
      const double piece_milyem = milyem ? stock::normalize_milyem_value(json_variant(milyem)) : base_milyem;
      has += stock::gross_to_has_995(payment_number(member(piece, "gram")), piece_milyem);
    }
    return has;
  }
  double grams = payment_number(member(part, "quantity"));
  // For this kind the quantity is a count: 4 coins of 1.75 g make 7 g. Without a positive weight
  // per coin there is no answer. Parts with listed pieces have returned above and need no such
  // weight.
  if (kind == DefinitionKind::Ziynet) {
    if (!(definition.default_weight_gr > 0)) return std::nullopt;
    grams *= definition.default_weight_gr;
  }
  return stock::gross_to_has_995(grams, base_milyem);
}

// Changes the part in place and keeps its worth: 5000 over 2 g becomes a unit price of 2500. With
// 0 grams the old unit price stays, which avoids dividing by zero. amount_base is left alone, so
// the amount counted as paid does not change when that key is present.
void rewrite_as_has(Json& part, double has_grams) {
  const double value = payment_number(member(part, "total_val"));
  part["quantity"] = has_grams;
  part["amount"] = has_grams;
  part["total_val"] = value;
  if (has_grams > 0) part["unit_price"] = value / has_grams;
  // Emptied so that later readers such as credited_unit_cost do not take the weight of the former
  // pieces for this part's.
  part["gold_details"] = Json::array();
  part["account_id"] = "Has";
  part["product_name"] = "Has";
  part["account_name"] = text(QStringLiteral("Ürün: Has"));
}

}  // namespace sales
