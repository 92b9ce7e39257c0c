#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

// The one reader for JSON the program itself stored in a text: description records, JSON columns,
// settings, movement lists. A text holds JSON only when it is one whole value with nothing around
// it but JSON's own white space (space, tab, line feed, carriage return); anything else there, a NUL
// or a form feed, a no-break space or a second value, makes it a plain text, which is never an
// error. Integers past 64 bits keep their digits (bounded_json::big_integer), so a value written
// back through the JSON writer is the number it was.
namespace core::stored_json {

using ordered_json = nlohmann::ordered_json;

// A column caps its own text; this only bounds what one damaged row can cost.
inline constexpr std::size_t kLimit = 64 * 1024 * 1024;

// The value the text holds; nothing for a plain text (also one past the caps of size and nesting).
std::optional<ordered_json> read(std::string_view utf8);
std::optional<ordered_json> read(const QByteArray& utf8);
std::optional<ordered_json> read(const QString& text);

}  // namespace core::stored_json
