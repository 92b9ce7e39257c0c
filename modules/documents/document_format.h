#pragma once

// Numbers on the sales documents: a lenient decimal reader for snapshot fields and the document
// formats with a decimal comma and no grouping. Separate from the money input readers: here every
// "," is a decimal point and exponents are accepted.

#include "core/decimal.h"

#include <QString>
#include <QVariant>

namespace documents {

// Absent or null: `default_value`. A Decimal as it is; integers exactly; a double through its
// shortest text (0.1 stays 0.1); a text trimmed, every "," made ".", then read (1E+3 is 1000);
// anything that does not read gives `default_value`.
core::Decimal _to_decimal(const QVariant& value, const core::Decimal& default_value = core::Decimal(0));
// Rounded to 0.01, ties away from zero.
core::Decimal _money(const core::Decimal& value);
// Two decimals, decimal comma, no grouping: 1234,50.
QString _fmt_money(const core::Decimal& value);
// Up to three decimals without trailing zeros, decimal comma: 1234,5 and 3.
QString _fmt_qty(const core::Decimal& value);

}  // namespace documents
