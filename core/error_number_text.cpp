#include "core/error_number_text.h"

#include <cstring>

#include <locale.h>

namespace core {

std::string error_number_text(int error_number) {
  // Made once and kept for the life of the process, as strerror_l's texts belong to it.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  if (c_locale == locale_t(0)) return "error " + std::to_string(error_number);
  return strerror_l(error_number, c_locale);
}

}  // namespace core
