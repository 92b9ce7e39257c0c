#include "core/decimal_mark.h"

namespace core {

QString with_dot_decimal_mark(QString text) {
  const bool has_comma = text.contains(QLatin1Char(','));
  if (has_comma && text.contains(QLatin1Char('.'))) {
    if (text.lastIndexOf(QLatin1Char(',')) > text.lastIndexOf(QLatin1Char('.'))) {
      text.remove(QLatin1Char('.'));
      text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
      text.remove(QLatin1Char(','));
    }
  } else if (has_comma) {
    text.replace(QLatin1Char(','), QLatin1Char('.'));
  }
  return text;
}

}  // namespace core
