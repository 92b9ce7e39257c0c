#pragma once

// Text forms and Unicode rules shared by the customer module's name and value rules.

#include <QString>
#include <QVariant>

namespace crm {

// The text form of a loosely typed value: "" for a null, empty, false or zero value (a zero
// DECIMAL included); integers in decimal, reals in their shortest round-trip form with a ".0"
// kept on whole values ("12.0"), decimals with their scale ("12.50"), true as "True", dates
// year first.
QString value_text(const QVariant& value);

// Whether a value counts as empty: null, empty text, false, a zero number, an empty list or map.
bool is_empty_value(const QVariant& value);

// White space as the name rules see it: general category Zs, or bidirectional class WS, S or B
// (tab, line feed, carriage return and the no-break space among them).
bool is_white_space(char32_t code_point);

// Number of Unicode code points of a text.
qsizetype code_point_count(const QString& text);

}  // namespace crm
