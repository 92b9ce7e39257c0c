// Any bytes through the bounded reader: invalid text and refusals raise, nothing else may happen,
// text holding a NUL never reads, and whatever is read is written back in the file form and reads
// back the same. A reader that keeps the digits of big integers writes the canonical text back
// byte for byte.
#include "core/bounded_json.h"
#include "core/json_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

namespace bj = core::bounded_json;

void check_read_back(std::string_view text, bj::BigIntegers big_integers) {
  bj::ordered_json value;
  try {
    value = bj::parse(text, bj::kReplyLimit, bj::kMaxNesting, big_integers);
  } catch (const bj::InvalidInput&) {
    return;
  }
  if (text.find('\0') != std::string_view::npos || !bj::nesting_within(value)) std::abort();
  std::string written;
  try {
    written = bj::dumps_indented(value, 4 * bj::kReplyLimit);
  } catch (const bj::RefusedInput&) {
    return;
  }
  if (bj::parse(written, 4 * bj::kReplyLimit, bj::kMaxNesting, big_integers) != value) std::abort();
  if (big_integers == bj::BigIntegers::AsDigits) {
    const std::string canonical = core::json::dumps_canonical(value);
    const bj::ordered_json again = bj::parse(canonical, 4 * bj::kReplyLimit, bj::kMaxNesting, big_integers);
    if (core::json::dumps_canonical(again) != canonical) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_read_back(text, bj::BigIntegers::AsDouble);
  check_read_back(text, bj::BigIntegers::AsDigits);
  return 0;
}
