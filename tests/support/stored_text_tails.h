#pragma once

// What a stored text may carry after a JSON value that is not JSON's own white space: each makes
// the whole text plain.

#include <string>
#include <vector>

namespace storedtails {

struct Tail {
  const char* name;
  std::string text;
};

inline const std::vector<Tail>& foreign_tails() {
  static const std::vector<Tail> tails = {
      {"NUL", std::string("\0", 1)},
      {"NUL and junk", std::string("\0{\"main_qty\": 9", 15)},
      {"form feed", "\f"},
      {"vertical tab", "\v"},
      {"no-break space", "\xC2\xA0"},
      {"line separator", "\xE2\x80\xA8"},
      {"a second value", R"( {"main_qty": 9})"},
  };
  return tails;
}

}  // namespace storedtails
