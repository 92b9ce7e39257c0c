#pragma once

// Loose readers of numbers and texts stored in ledger descriptions and typed by hand; shared by
// the customer screens, the counter posting and the reports.

#include <QString>
#include <QVariant>

#include <optional>

namespace crm {

// Reads a number written with "," or "." as decimal mark, the later of the two being the
// decimal one ("1.234,56" and "1,234.56" both give 1234.56). Numbers and booleans pass as
// reals; anything unreadable (or empty, a zero DECIMAL included) gives `default_value`.
double _safe_to_float(const QVariant& value, double default_value = 0.0);
// The same rule with a null default: unreadable input gives no value.
std::optional<double> _safe_to_float(const QVariant& value, std::nullopt_t);

// The value's text form; "" for a null, empty, false or zero value. Letters are not folded.
QString _normalize_text(const QVariant& value);

}  // namespace crm
