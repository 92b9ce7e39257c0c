// Dates typed or stored as text: any text gives a valid date and time or nothing.
#include "core/config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto parsed = core::parse_date_from_display(text);
  if (parsed && !parsed->isValid()) std::abort();
  return 0;
}
