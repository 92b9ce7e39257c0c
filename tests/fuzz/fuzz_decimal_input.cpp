// Typed amounts: a refusal is a ValidationError with a message; an accepted value is a finite
// number within the documented range. The typed-number reader gives a figure exactly when it finds
// no fault, never with more decimals than the field keeps, and a refusal text for every fault.
#include "core/decimal_mark.h"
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
  for (int places = -1; places <= 4; ++places) {
    const core::TypedNumber typed = core::read_typed_number(text, places);
    if (typed.value.has_value() != (typed.fault == core::TypedNumberFault::none)) std::abort();
    if (typed.value && places >= 0 && typed.value->scale() > places) std::abort();
    if (!typed.value && core::typed_number_refusal(QStringLiteral("Tutar"), text, typed, places).isEmpty()) std::abort();
  }
  return 0;
}
