// Any bytes through the bounded reader: invalid text and refusals raise, nothing else may happen,
// and whatever is read is written back in the file form and reads back the same.
#include "core/bounded_json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace bj = core::bounded_json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bj::ordered_json value;
  try {
    value = bj::parse(text, bj::kReplyLimit);
  } catch (const bj::InvalidInput&) {
    return 0;
  }
  if (!bj::nesting_within(value)) std::abort();
  std::string written;
  try {
    written = bj::dumps_indented(value, 4 * bj::kReplyLimit);
  } catch (const bj::RefusedInput&) {
    return 0;
  }
  if (bj::parse(written, 4 * bj::kReplyLimit) != value) std::abort();
  return 0;
}
