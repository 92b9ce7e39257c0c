/*
 * Turns a posting's JSON object into a PosContext, throwing at the first required key that is
 * absent or list that is not one. The two optional keys fall back to the struct's empty defaults
 * instead.
 */
#include "modules/sales/pos_context.h"

#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/sales/transaction_service_internal.h"

namespace sales {

using namespace posting;

namespace {

// A key holding null counts as present. The result refers into `context`, which must outlive it,
// and the code relies on missing_key not returning, since `it` would be the end iterator.
const Json& required(const Json& context, const char* key) {
  if (!context.is_object()) missing_key(key);
  const auto it = context.find(key);
  if (it == context.end()) missing_key(key);
  return *it;
}

const Json& required_list(const Json& context, const char* key) {
  const Json& value = required(context, key);
  if (!value.is_array()) {
    throw core::ValidationError(QLatin1Char('\'') + QString::fromLatin1(key) + QStringLiteral("' bir liste olmalı."));
  }
  return value;
}

}  // namespace

PosContext pos_context_from_json(const Json& context) {
  PosContext out;
  // The reading order decides which key is reported when several are missing.
  out.cart = cart_from_json(required_list(context, "cart"));
  out.person_name = value_text(required(context, "person_name"));
  out.stock_type = value_text(required(context, "stock_type"));
  out.is_sale = truthy(required(context, "is_sale"));
  out.payment_breakdown = required_list(context, "payment_breakdown");
  out.products_sold_data = cart_from_json(required_list(context, "products_sold_data"));
  out.display_currency = value_text(required(context, "display_currency"));
  const Json* snapshot = get(context, "tax_snapshot");
  if (snapshot && truthy(*snapshot)) out.tax_snapshot = *snapshot;
  const Json* details = get(context, "details_json");
  if (details && details->is_array()) out.details_json = *details;
  return out;
}

}  // namespace sales
