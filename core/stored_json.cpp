/*
 * Turns InvalidInput from the parser into an empty optional; the Qt overloads pass their text on
 * as UTF-8 bytes to the same parse, and other exceptions reach the caller.
 */
#include "core/stored_json.h"

#include "core/bounded_json.h"

namespace core::stored_json {

std::optional<ordered_json> read(std::string_view utf8) {
  try {
    return bounded_json::parse(utf8, kLimit, bounded_json::kMaxNesting, bounded_json::BigIntegers::AsDigits);
  } catch (const bounded_json::InvalidInput&) {
    return std::nullopt;
  }
}

std::optional<ordered_json> read(const QByteArray& utf8) {
  return read(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::optional<ordered_json> read(const QString& text) { return read(text.toUtf8()); }

}  // namespace core::stored_json
