// Typed amounts: a refusal is a ValidationError with a message; an accepted value is a finite
// number within the documented range.
#include "core/errors.h"
#include "modules/calculations.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const bool allow_zero : {true, false}) {
    try {
      const double value = calculations::parse_decimal_input(text, allow_zero);
      if (!std::isfinite(value) || value < 0 || value > 999999999 || (!allow_zero && value == 0)) std::abort();
    } catch (const core::ValidationError&) {
    }
  }
  return 0;
}
