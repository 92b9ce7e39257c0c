#pragma once

// Typed numbers. A shop types amounts the way the program shows them ("2,857.14", "8.750"), with
// a decimal comma ("2500,50") or in the Turkish way ("1.234,56"); one reader takes them all and
// refuses a text that could mean two figures, so no field books another figure than the one typed.

#include "core/decimal.h"

#include <QString>

#include <optional>

namespace core {

// When both marks occur, the later one is the decimal mark and the other groups digits
// ("1.234,56" and "1,234.56" both give "1234.56"); a lone "," becomes "." ("2,5" gives "2.5").
// Nothing else in the text changes. For texts that come from feeds and stored records; what a
// person typed goes through read_typed_number.
QString with_dot_decimal_mark(QString text);

// `negative` only from read_unsigned_number.
enum class TypedNumberFault { none, unreadable, two_readings, too_many_decimals, negative };

struct TypedNumber {
  // Set exactly when the text reads as one number the field can keep.
  std::optional<Decimal> value;
  TypedNumberFault fault = TypedNumberFault::unreadable;
  // The two figures a text of two readings stands for: the program's form ("," between
  // thousands, "." before decimals) and the Turkish one.
  Decimal program_reading;
  Decimal turkish_reading;
};

// Reads a typed number for a field that keeps `places` decimals (negative: no limit). Blanks
// around it and a leading "-" are allowed; the caller judges the sign. Read are the program's form
// ("2,857.14"), the Turkish form ("1.234,56") and either mark alone before the decimals ("2500,50",
// "2500.50"). A single "," or "." followed by exactly three digits ("2.500", "38.000", "2,500")
// fits both forms and is refused as two readings, except a "." followed by as many digits as the
// field shows ("8.750" in a weight field), which is the field's own form. More decimals than the
// field keeps are refused, never rounded.
TypedNumber read_typed_number(const QString& text, int places);

// As read_typed_number, for a figure that takes no sign: one below zero is refused as `negative`.
TypedNumber read_unsigned_number(const QString& text, int places);

// Why a typed text was refused and the form to type instead, naming the field: a Turkish sentence
// for a message box. Empty for a number that was read.
QString typed_number_refusal(const QString& field_name, const QString& typed, const TypedNumber& reading,
                             int places);

}  // namespace core
