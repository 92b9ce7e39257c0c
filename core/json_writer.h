#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <string>

// The one JSON writer of the program. Every form writes non-ASCII characters as themselves,
// floating-point numbers in their shortest round-trip form ("1.0", "0.1", "1e-05", "1e+16") and
// integers with all their digits, big integers of the bounded reader included.
namespace core::json {

using ordered_json = nlohmann::ordered_json;

// A value that JSON has no type for.
class EncodingError : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

// One line, ", " between items and ": " after keys, member order kept.
std::string dumps_compact(const ordered_json& value);
// Indented by four spaces per level, "," at line ends, ": " after keys; no final line break.
std::string dumps_indented(const ordered_json& value);
// The same, raising EncodingError as soon as the text grows past `max_bytes`.
std::string dumps_indented(const ordered_json& value, std::size_t max_bytes);
// Indented by `indent_width` spaces per level, otherwise as dumps_indented.
std::string dumps_indented_by(const ordered_json& value, int indent_width);
// Keys sorted by code point at every level, no white space: the form checksums are taken over.
std::string dumps_canonical(const ordered_json& value);
// No white space, member order kept.
std::string dumps_tight(const ordered_json& value);

// JSON text with only '"', '\\', the five named control escapes and \u00XX for other control
// characters escaped; with `ensure_ascii` every non-ASCII character becomes \uXXXX as well.
std::string quote(const std::string& utf8, bool ensure_ascii = false);
// Shortest round-trip text of a double as JSON writes it; NaN and infinities as NaN/Infinity.
std::string format_double(double value);

// QVariant conversions. from_variant is the general form of the one QVariant writer
// (core/records/variant_json.h, VariantForm::General).
ordered_json from_variant(const QVariant& value);
// Objects become QVariantMap, arrays QVariantList, integers qint64 (quint64 above its range), a big
// integer (bounded_json::big_integer) the text of its digits, so a column takes the exact number.
QVariant to_variant(const ordered_json& value);

// Parses UTF-8 JSON text; raises EncodingError on invalid text (a leading byte-order mark and
// anything after the value but white space, a NUL byte included, are invalid too).
ordered_json parse(const QByteArray& utf8);
ordered_json parse(const std::string& utf8);

inline QString to_qstring(const std::string& utf8) { return QString::fromStdString(utf8); }
// Text form of a JSON value: a string as it is, null as "", anything else in compact JSON.
QString value_text(const ordered_json& value);

}  // namespace core::json
