#include "modules/stock/gold_piece.h"

#include "modules/stock/row_values.h"

#include <cmath>
#include <optional>

namespace stock {

namespace {

// Empty input counts as 0; anything else must read as a plain decimal number.
std::optional<double> number_or_zero(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return 0.0;
  if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) return 0.0;
  const std::optional<double> number = strict_number(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

}  // namespace

double normalize_milyem_value(const QVariant& value) {
  double milyem = number_or_zero(value).value_or(0.0);
  if (milyem > 10) milyem /= 1000;
  return milyem;
}

double gross_to_has_995(const QVariant& gram_value, const QVariant& milyem_value) {
  const std::optional<double> gram = number_or_zero(gram_value);
  if (!gram) return 0.0;
  const double purity = normalize_milyem_value(milyem_value);
  if (*gram <= 0 || purity <= 0) return 0.0;
  // Fine gold is reckoned against 995 assay bars, not pure metal.
  return *gram * (purity / 0.995);
}

}  // namespace stock
