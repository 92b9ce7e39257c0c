#pragma once

// Case and blanks of ASCII identifiers (SQL words, header names), by hand: the C library's mapping
// follows the process's locale, and under the Turkish one an ASCII 'i' has no capital 'I'.

#include <algorithm>
#include <string>

namespace cloud_standin {

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool ascii_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool same_ascii_name(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace cloud_standin
