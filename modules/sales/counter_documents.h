#pragma once

// What the counter's print button hands the document service, without widgets: the three kinds of
// document, the `source` of a tab, the document currency and the six-key transaction record.

#include <QString>

#include <nlohmann/json.hpp>

#include <array>

namespace sales {

using Json = nlohmann::ordered_json;

struct DocumentKind {
  const char* code;
  const char* lang_key;
  const char* default_text;
};
// "invoice", "receipt" and "legacy" (the thermal receipt), in the order the kind choice lists them.
const std::array<DocumentKind, 3>& document_kinds();

// "gold" for Product and Ziynet sales, "stock" for their purchases, "scrap" for Scrap either way.
QString document_source(const QString& stock_type, const QString& transaction_type);

// The snapshot's non-empty `currency`, else the cart's, else the display currency.
QString document_currency(const Json& snapshot, const QString& cart_currency, const QString& display_currency);

// {source, customer, currency, payment_method, note, tax_snapshot} in that order; `customer` is
// {"name": party} for a party, else an empty object.
Json document_record(const QString& source, const QString& party_name, const QString& currency, const QString& note,
                     const Json& snapshot);

}  // namespace sales
