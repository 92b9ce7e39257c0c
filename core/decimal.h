#pragma once

#include <QMetaType>
#include <QString>

#include <compare>
#include <iosfwd>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

__extension__ typedef __int128 int128_t;

enum class Rounding {
  HalfUp,    // ties away from zero
  HalfEven,  // ties to the even neighbour
  Down,      // toward zero
  Up,        // away from zero
  Floor,
  Ceiling,
};

// Exact base-10 number: an integer coefficient and a decimal exponent, so it keeps its scale
// ("12.5000") like a DECIMAL column. Sums, differences and products are exact up to 28 significant
// digits; a longer result is rounded half-even to 28 digits, as a 28-digit decimal context does.
// Only a result whose exponent leaves the type's range, or to_int64 outside int64, raises
// std::overflow_error.
class Decimal {
 public:
  Decimal() = default;
  Decimal(int value);      // NOLINT(google-explicit-constructor): integers convert exactly
  Decimal(long value);     // NOLINT
  Decimal(long long value);  // NOLINT

  // "12.50", "-0.001", "+3", "1e-5", "1.2E3"; surrounding blanks allowed. Absent on anything else
  // (empty, "nan", "inf", grouping separators, "1,5").
  static std::optional<Decimal> parse(std::string_view text);
  static std::optional<Decimal> parse(const QString& text);
  // As parse, but a number with more digits than the coefficient holds is rounded half-even to 38
  // significant digits instead of being absent: for amounts, where a long text must still count.
  static std::optional<Decimal> parse_rounded(std::string_view text);
  static std::optional<Decimal> parse_rounded(const QString& text);
  // Throws std::invalid_argument where parse gives nothing.
  static Decimal from_string(const QString& text);
  // Through the shortest text that reads back as the same double (0.1 -> "0.1",
  // 7.617389774950383e+17 -> 761738977495038300). Non-finite throws.
  static Decimal from_double(double value);

  // Plain notation, scale kept: "12.5000", "-0.50", "0E-8" never appears ("0.00000000").
  QString to_string() const;
  std::string to_std_string() const;
  double to_double() const;
  // Whole part, truncated toward zero; throws std::overflow_error outside int64.
  std::int64_t to_int64() const;

  int scale() const;  // digits after the point (0 for integers and positive exponents)
  bool is_zero() const;
  bool is_negative() const;  // strictly below zero
  int sign() const;          // -1, 0, 1

  Decimal operator-() const;
  Decimal abs() const;
  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;
  // Quotient to `significant_digits` significant digits (at least 28), ties half-even, with
  // trailing zeros dropped down to the ideal exponent. Division by zero throws std::domain_error.
  Decimal divide(const Decimal& divisor, int significant_digits = 28) const;
  Decimal operator/(const Decimal& divisor) const { return divide(divisor); }
  Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
  Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
  Decimal& operator*=(const Decimal& other) { return *this = *this * other; }

  // Rounded to `places` digits after the point (negative places round to tens, hundreds...). A
  // value with no digit below that place which is too long to show them keeps its own exponent.
  Decimal quantize(int places, Rounding rounding = Rounding::HalfUp) const;
  // Trailing zeros removed ("1.500" -> "1.5", "100" stays "100").
  Decimal normalized() const;

  // Numeric comparison: 1.0 == 1.00.
  std::strong_ordering operator<=>(const Decimal& other) const;
  bool operator==(const Decimal& other) const;

  int128_t coefficient() const { return coef_; }
  int exponent() const { return exp_; }
  static Decimal from_parts(int128_t coefficient, int exponent);

 private:
  int128_t coef_ = 0;
  int exp_ = 0;
};

// Lets GoogleTest print values.
void PrintTo(const Decimal& value, std::ostream* os);

// Registers the QVariant type with its converters to QString (to_string) and double. Runs by
// itself when the program loads; calling it again does nothing.
void register_decimal_metatype();

}  // namespace core

Q_DECLARE_METATYPE(core::Decimal)
