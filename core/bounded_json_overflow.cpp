#include "core/bounded_json_overflow.h"

#include <charconv>
#include <system_error>
#include <utility>

namespace core::bounded_json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool in_number(char c) { return is_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

// Whether a number out of the double range is above it (rather than too close to zero, which the
// library reads as 0): its first significant digit stands at or left of the units.
bool above_one(std::string_view token) {
  std::size_t i = !token.empty() && token[0] == '-' ? 1 : 0;
  long long integer_digits = 0, leading_fraction_zeros = 0;
  bool significant = false;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    significant = significant || token[i] != '0';
    if (significant) ++integer_digits;
  }
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && is_digit(token[i]); ++i) {
      if (significant) continue;
      if (token[i] == '0') ++leading_fraction_zeros;
      else significant = true;
    }
  }
  if (!significant) return false;
  long long exponent = 0;
  bool negative_exponent = false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative_exponent = token[i++] == '-';
    // Far past any double's exponent is as good as the exact figure.
    for (; i < token.size() && is_digit(token[i]); ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (token[i] - '0');
  }
  if (negative_exponent) exponent = -exponent;
  const long long magnitude = integer_digits > 0 ? integer_digits - 1 + exponent : exponent - leading_fraction_zeros - 1;
  return magnitude >= 0;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, all of it: a token the library refuses for its
// form is left for the library to refuse.
bool is_json_number(std::string_view token) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < token.size() && is_digit(token[i])) ++i;
    return i > from;
  };
  if (i < token.size() && token[i] == '-') ++i;
  if (i < token.size() && token[i] == '0') ++i;
  else if (!digits()) return false;
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == token.size();
}

// What the library reads as an infinity and refuses.
bool overflows(std::string_view token) {
  if (!is_json_number(token)) return false;
  double value = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  return result.ec == std::errc::result_out_of_range && above_one(token);
}

}  // namespace

std::optional<OverflowRewrite> rewrite_overflowing_numbers(std::string_view utf8) {
  OverflowRewrite rewrite;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t values = 0;
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  // The library reads no further than a NUL.
  while (i < n && utf8[i] != '\0') {
    const char c = utf8[i];
    if (is_blank(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':') {
      ++i;
    } else if (c == '"') {
      std::size_t end = i + 1;
      while (end < n && utf8[end] != '"') end += utf8[end] == '\\' ? 2 : 1;
      if (end >= n) return std::nullopt;
      std::size_t next = end + 1;
      while (next < n && is_blank(utf8[next])) ++next;
      if (next >= n || utf8[next] != ':') ++values;  // a key is no value
      i = end + 1;
    } else if (c == '-' || is_digit(c)) {
      std::size_t end = i;
      while (end < n && in_number(utf8[end])) ++end;
      const std::string_view token = utf8.substr(i, end - i);
      if (overflows(token)) {
        rewrite.numbers.push_back(OverflowingNumber{values, std::string(token)});
        spans.emplace_back(i, end);
      }
      ++values;
      i = end;
    } else if (c >= 'a' && c <= 'z') {
      while (i < n && utf8[i] >= 'a' && utf8[i] <= 'z') ++i;
      ++values;
    } else {
      return std::nullopt;
    }
  }
  if (spans.empty()) return std::nullopt;
  rewrite.text.reserve(n);
  std::size_t copied = 0;
  for (const auto& [begin, end] : spans) {
    rewrite.text.append(utf8.substr(copied, begin - copied));
    rewrite.text += '0';
    copied = end;
  }
  rewrite.text.append(utf8.substr(copied));
  return rewrite;
}

}  // namespace core::bounded_json
