#pragma once

// The one writer of QVariant values as JSON. Its three forms differ only where the callers that
// store their text have always differed; everything else (null, booleans, numbers, texts, maps,
// hashes, lists) is written alike. json::from_variant(value) is the general form,
// SyncJSONEncoder::encode the sync form and db::variant_to_json the record form.

#include <QVariant>

#include <nlohmann/json.hpp>

namespace core::json {

enum class VariantForm {
  // Files, settings and stored texts: a decimal as its plain text, QDate "YYYY-MM-DD", QDateTime
  // "YYYY-MM-DDTHH:MM:SS[.ffffff]" without a zone, bytes as they are; a QVariant holding JSON and
  // anything else raise EncodingError.
  General,
  // Change payloads and documents built from rows: a held JSON value as it is; every value with no
  // JSON kind of its own (decimals and bytes included) goes through SyncJSONEncoder::default_.
  Sync,
  // Record fields of kind Json: a typed null text is null; a held JSON value as it is, a decimal
  // as its plain text; a hash, the char types and every other value as their QVariant text.
  Record,
};

nlohmann::ordered_json from_variant(const QVariant& value, VariantForm form);

}  // namespace core::json
