#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one reader for JSON that comes from outside the program: replies, caches, settings and
// language files. Every use names its size cap; nesting is capped for all. Both are checked
// before anything is built, so a hostile document costs at most one pass over capped bytes.
namespace core::bounded_json {

using ordered_json = nlohmann::ordered_json;

inline constexpr std::size_t kMaxNesting = 64;
// Rates and cloud replies and the rates cache.
inline constexpr std::size_t kReplyLimit = 2 * 1024 * 1024;
// A sync pull reply: the service decides how many change events one reply carries.
inline constexpr std::size_t kPullReplyLimit = 64 * 1024 * 1024;
// Global settings, custom themes and language files.
inline constexpr std::size_t kSettingsLimit = 1024 * 1024;

// Text that is not valid JSON.
class InvalidInput : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

// Input beyond a cap (size or nesting), or a file that is no regular file: unusable as it stands.
class RefusedInput : public InvalidInput {
 public:
  using InvalidInput::InvalidInput;
};

// How a reader holds an integer past 64 bits.
enum class BigIntegers {
  AsDouble,  // the nearest double, as the library reads it
  AsDigits,  // its digits (big_integer below), for text whose every byte counts, as a checksum's
};

// Parses UTF-8 JSON text with member order kept (a repeated key keeps its first place and its last
// value). Raises RefusedInput over a cap and InvalidInput on invalid text (a leading byte-order
// mark included, and anything after the value but white space). Cost grows linearly with the
// number of members.
ordered_json parse(std::string_view utf8, std::size_t max_bytes, std::size_t max_depth = kMaxNesting,
                   BigIntegers big_integers = BigIntegers::AsDouble);
ordered_json parse(const QByteArray& utf8, std::size_t max_bytes, std::size_t max_depth = kMaxNesting,
                   BigIntegers big_integers = BigIntegers::AsDouble);

// An integer past 64 bits as a reader with BigIntegers::AsDigits holds it: the library has only
// 64-bit integers and doubles, so the digits are kept as bytes under a binary subtype of their own;
// the JSON writer writes them back as the number they were. `digits` is a JSON integer. (The
// library refuses an integer past the double range, 309 digits, as it refuses such a float.)
ordered_json big_integer(std::string_view digits);
bool is_big_integer(const ordered_json& value);
// The digits of a big integer; empty for any other value.
std::string_view big_integer_digits(const ordered_json& value);

// The number text the library's lexer hands an event handler (number_float's second argument)
// carries the C library's decimal point where the input has '.': "1,5" under tr_TR.UTF-8. The
// input's own text again, under every locale; a handler that keeps a number's text reads it here.
std::string number_text(std::string_view lexer_text);

// JSON text never holds a NUL byte, yet the library's parser takes one for the end of the text and
// passes over whatever follows. For text that parsed, the refusal of that rest when there is a NUL
// ("Extra data: line 1 column 8 (char 7)", positions in characters); nothing otherwise.
std::optional<std::string> text_after_nul(std::string_view utf8);

// A reply read without raising: a discarded value when the text is invalid or
// past the caps, as the library's non-throwing parse gives for invalid text.
ordered_json parse_reply(const QByteArray& body, std::size_t max_bytes = kReplyLimit);

// Whether containers nest no deeper than `max_depth` ([] and {} count one level each).
bool nesting_within(const ordered_json& value, std::size_t max_depth = kMaxNesting);
bool nesting_within(const QVariant& value, std::size_t max_depth = kMaxNesting);

// The indented file form of a value that passes the same caps a reader will apply to it; raises
// RefusedInput otherwise, without ever building text much beyond `max_bytes`.
std::string dumps_indented(const ordered_json& value, std::size_t max_bytes, std::size_t max_depth = kMaxNesting);

// Whole content of a regular file (a symlink only when it leads to one), its size checked before
// anything is read; absent when nothing is at `path`. A FIFO, device or folder, an unreadable file
// or one over `max_bytes` raises RefusedInput; opening never blocks.
std::optional<QByteArray> read_file(const QString& path, std::size_t max_bytes);
// Whether a file may be written at `path`: nothing is there, or a regular file (a symlink only
// when it leads to one). A save through a link to a device or FIFO would replace that instead.
bool is_writable_target(const QString& path);
// The file read as above and parsed with parse.
std::optional<ordered_json> load_file(const QString& path, std::size_t max_bytes);

// Logs a refused outside input once per `source` for the life of the process (files that are read
// on every call would otherwise fill the log).
void log_refused_once(const QString& source, const RefusedInput& error);

}  // namespace core::bounded_json
