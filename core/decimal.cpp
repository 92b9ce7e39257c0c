#include "core/decimal.h"

#include <QVariant>

#include <boost/multiprecision/cpp_int.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <system_error>

namespace core {
namespace {

using big = boost::multiprecision::cpp_int;
__extension__ typedef unsigned __int128 uint128_t;

// Results of + - * carry at most this many significant digits, as a 28-digit decimal context
// would give them; the 128-bit coefficient holds 38, so no stored value is ever at its limit.
constexpr int kContextDigits = 28;
// Exponent differences beyond this would need absurd intermediate numbers; nothing real needs them.
constexpr int kMaxAlign = 400;

const int128_t kInt128Max = static_cast<int128_t>((~static_cast<uint128_t>(0)) >> 1);

big to_big(int128_t v) {
  const bool neg = v < 0;
  uint128_t mag = neg ? static_cast<uint128_t>(0) - static_cast<uint128_t>(v)
                              : static_cast<uint128_t>(v);
  big out = static_cast<std::uint64_t>(mag >> 64);
  out <<= 64;
  out += static_cast<std::uint64_t>(mag);
  return neg ? big(-out) : out;
}

int128_t from_big(const big& v) {
  const big mag = boost::multiprecision::abs(v);
  if (mag > to_big(kInt128Max)) throw std::overflow_error("Decimal coefficient out of range");
  const auto hi = static_cast<std::uint64_t>(mag >> 64);
  const auto lo = static_cast<std::uint64_t>(mag & big(std::numeric_limits<std::uint64_t>::max()));
  const auto m = static_cast<int128_t>((static_cast<uint128_t>(hi) << 64) | lo);
  return v < 0 ? -m : m;
}

big pow10_big(int n) {
  big out = 1;
  for (int i = 0; i < n; ++i) out *= 10;
  return out;
}

int digit_count(const big& v) {
  big mag = boost::multiprecision::abs(v);
  if (mag == 0) return 1;
  return static_cast<int>(mag.str().size());
}

int digit_count(int128_t v) {
  uint128_t mag = v < 0 ? static_cast<uint128_t>(0) - static_cast<uint128_t>(v)
                                : static_cast<uint128_t>(v);
  int n = 1;
  while (mag >= 10) {
    mag /= 10;
    ++n;
  }
  return n;
}

// Drops the last `drop` digits of `coef`, rounding by `mode`. `sticky` says that something non-zero
// lies below the digits given (a division remainder), which breaks a tie upwards.
big round_drop(const big& coef, int drop, Rounding mode, bool sticky = false) {
  if (drop <= 0 && !sticky) return coef;
  const big p = pow10_big(drop > 0 ? drop : 0);
  big q = coef / p;  // truncates toward zero
  const big rem = boost::multiprecision::abs(coef % p);
  const bool negative = coef < 0;
  if (rem == 0 && !sticky) return q;
  const big twice = rem * 2;
  int half_cmp;  // the dropped part against one half of the last kept digit
  if (twice < p)
    half_cmp = -1;
  else if (twice > p)
    half_cmp = 1;
  else
    half_cmp = sticky ? 1 : 0;
  if (drop <= 0) half_cmp = -1;  // only a sticky remainder below the units: less than a half
  bool away = false;
  switch (mode) {
    case Rounding::HalfUp:
      away = half_cmp >= 0;
      break;
    case Rounding::HalfEven:
      away = half_cmp > 0 || (half_cmp == 0 && (q % 2) != 0);
      break;
    case Rounding::Down:
      away = false;
      break;
    case Rounding::Up:
      away = true;
      break;
    case Rounding::Floor:
      away = negative;
      break;
    case Rounding::Ceiling:
      away = !negative;
      break;
  }
  if (away) q += negative ? -1 : 1;
  return q;
}

// Brings an exact result into the 28-digit context (ties to even) and into the stored type.
Decimal fit(big coef, int exp) {
  const int digits = digit_count(coef);
  if (digits > kContextDigits) {
    const int drop = digits - kContextDigits;
    coef = round_drop(coef, drop, Rounding::HalfEven);
    exp += drop;
    if (digit_count(coef) > kContextDigits) {  // 999.. rounded up to 1000..
      coef /= 10;
      exp += 1;
    }
  }
  return Decimal::from_parts(from_big(coef), exp);
}

// Powers of ten that fit the coefficient, for the fast paths that stay in 128 bits.
constexpr int128_t pow10_small(int n) {
  int128_t out = 1;
  for (int i = 0; i < n; ++i) out *= 10;
  return out;
}

constexpr int128_t kContextLimit = pow10_small(kContextDigits);  // first value with 29 digits

bool within_context(int128_t v) { return v < kContextLimit && v > -kContextLimit; }

// coef * 10^n without overflow, or false.
bool scale_up(int128_t coef, int n, int128_t& out) {
  if (n > 38) return coef == 0 ? (out = 0, true) : false;
  return !__builtin_mul_overflow(coef, pow10_small(n), &out);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

Decimal::Decimal(int value) : coef_(value) {}
Decimal::Decimal(long value) : coef_(value) {}
Decimal::Decimal(long long value) : coef_(value) {}

Decimal Decimal::from_parts(int128_t coefficient, int exponent) {
  Decimal d;
  d.coef_ = coefficient;
  d.exp_ = exponent;
  return d;
}

namespace {

// The parts of a number text: its sign, its digits without leading zeros (empty for zero) and the
// power of ten of the last digit. Absent for anything that is not one plain or exponent number.
struct NumberText {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
};

constexpr long long kMaxExponent = 100000000;

std::optional<NumberText> scan_number(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  if (b == e) return std::nullopt;
  NumberText out;
  std::size_t i = b;
  if (text[i] == '+' || text[i] == '-') {
    out.negative = text[i] == '-';
    ++i;
  }
  bool any_digit = false;
  long long frac_digits = 0;
  bool point = false;
  for (; i < e; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (c != '0' || !out.digits.empty()) out.digits += c;
      any_digit = true;
      if (point) ++frac_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  long long exponent = 0;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
      exp_negative = text[i] == '-';
      ++i;
    }
    if (i == e) return std::nullopt;
    for (; i < e; ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return std::nullopt;
      exponent = exponent * 10 + (c - '0');
      if (exponent > kMaxExponent) return std::nullopt;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i != e) return std::nullopt;
  out.exponent = exponent - frac_digits;
  if (out.exponent > kMaxExponent || out.exponent < -kMaxExponent) return std::nullopt;
  return out;
}

// The digits as a coefficient, when they fit.
std::optional<int128_t> coefficient_of(const std::string& digits, bool negative) {
  uint128_t mag = 0;
  for (const char c : digits)
    if (__builtin_mul_overflow(mag, 10u, &mag) || __builtin_add_overflow(mag, static_cast<unsigned>(c - '0'), &mag))
      return std::nullopt;
  if (mag > static_cast<uint128_t>(kInt128Max)) return std::nullopt;
  const auto value = static_cast<int128_t>(mag);
  return negative ? -value : value;
}

// The most digits every coefficient can hold.
constexpr std::size_t kHeldDigits = 38;

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
  const std::optional<NumberText> number = scan_number(text);
  if (!number) return std::nullopt;
  // Text that does not fit the coefficient cannot be held exactly: absent rather than rounded.
  const std::optional<int128_t> coefficient = coefficient_of(number->digits, number->negative);
  if (!coefficient) return std::nullopt;
  return from_parts(*coefficient, static_cast<int>(number->exponent));
}

std::optional<Decimal> Decimal::parse_rounded(std::string_view text) {
  std::optional<NumberText> number = scan_number(text);
  if (!number) return std::nullopt;
  if (const std::optional<int128_t> coefficient = coefficient_of(number->digits, number->negative))
    return from_parts(*coefficient, static_cast<int>(number->exponent));
  std::string& digits = number->digits;
  const std::size_t dropped = digits.size() - kHeldDigits;
  const char first_dropped = digits[kHeldDigits];
  const bool rest_nonzero = digits.find_first_not_of('0', kHeldDigits + 1) != std::string::npos;
  digits.resize(kHeldDigits);
  int128_t magnitude = *coefficient_of(digits, false);
  const bool odd = (digits.back() - '0') % 2 != 0;
  if (first_dropped > '5' || (first_dropped == '5' && (rest_nonzero || odd))) ++magnitude;
  const long long exponent = number->exponent + static_cast<long long>(dropped);
  if (exponent > kMaxExponent) return std::nullopt;
  return from_parts(number->negative ? -magnitude : magnitude, static_cast<int>(exponent));
}

std::optional<Decimal> Decimal::parse(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return parse(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::optional<Decimal> Decimal::parse_rounded(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return parse_rounded(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

Decimal Decimal::from_string(const QString& text) {
  auto d = parse(text);
  if (!d) throw std::invalid_argument("not a decimal number: " + text.toStdString());
  return *d;
}

Decimal Decimal::from_double(double value) {
  if (!std::isfinite(value)) throw std::invalid_argument("Decimal from a non-finite double");
  // The scientific form carries the shortest digits that read back as the value. The plain
  // overload's fixed form would give a large whole number's exact binary value instead
  // (7.617389774950383e+17 as 761738977495038336).
  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  if (res.ec != std::errc()) throw std::invalid_argument("Decimal from double failed");
  const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  auto d = parse(text);
  if (!d) throw std::overflow_error("Decimal from double out of range");
  // A whole number whose plain digits are no longer than its scientific text is held with
  // exponent 0, as those digits would be read.
  if (d->exp_ > 0) {
    const std::size_t sign = value < 0 ? 1 : 0;
    const auto plain_length = static_cast<std::size_t>(digit_count(d->coef_) + d->exp_);
    int128_t scaled = 0;
    if (plain_length <= text.size() - sign && scale_up(d->coef_, d->exp_, scaled)) return from_parts(scaled, 0);
  }
  return *d;
}

std::string Decimal::to_std_string() const {
  const bool negative = coef_ < 0;
  std::string digits = big(boost::multiprecision::abs(to_big(coef_))).str();
  std::string out;
  if (exp_ >= 0) {
    out = digits;
    if (coef_ != 0) out.append(static_cast<std::size_t>(exp_), '0');
  } else {
    const auto scale = static_cast<std::size_t>(-static_cast<long long>(exp_));
    if (digits.size() <= scale) digits.insert(0, scale - digits.size() + 1, '0');
    out = digits.substr(0, digits.size() - scale) + "." + digits.substr(digits.size() - scale);
  }
  return negative ? "-" + out : out;
}

QString Decimal::to_string() const { return QString::fromStdString(to_std_string()); }

double Decimal::to_double() const {
  // A coefficient of at most 53 bits and a power of ten up to 1e22 are both exact doubles, so one
  // multiplication or division rounds the value exactly as strtod does: every stored amount and
  // weight takes this path instead of a text round trip.
  static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int128_t kExactCoefficient = int128_t(1) << 53;
  if (coef_ > -kExactCoefficient && coef_ < kExactCoefficient && exp_ >= -22 && exp_ <= 22) {
    const double coefficient = static_cast<double>(coef_);
    return exp_ < 0 ? coefficient / kExactPowers[-exp_] : coefficient * kExactPowers[exp_];
  }
  // Scientific text keeps huge exponents short; from_chars rounds it correctly, under any locale.
  const std::string digits = big(boost::multiprecision::abs(to_big(coef_))).str();
  const std::string text = digits + "e" + std::to_string(exp_);
  double mag = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), mag).ec == std::errc::result_out_of_range) {
    // Past the double range on either side: infinity above it, zero below, as strtod gives.
    const bool above = static_cast<long long>(digits.size()) - 1 + exp_ >= 0;
    mag = above ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return coef_ < 0 ? -mag : mag;
}

std::int64_t Decimal::to_int64() const {
  big whole = to_big(coef_);
  if (exp_ > 0) {
    if (exp_ > 40 && coef_ != 0) throw std::overflow_error("Decimal out of int64 range");
    whole *= pow10_big(exp_);
  } else if (exp_ < 0) {
    whole = -exp_ > 40 ? big(0) : big(whole / pow10_big(-exp_));
  }
  if (whole > std::numeric_limits<std::int64_t>::max() || whole < std::numeric_limits<std::int64_t>::min())
    throw std::overflow_error("Decimal out of int64 range");
  return static_cast<std::int64_t>(whole);
}

int Decimal::scale() const { return exp_ < 0 ? -exp_ : 0; }
bool Decimal::is_zero() const { return coef_ == 0; }
bool Decimal::is_negative() const { return coef_ < 0; }
int Decimal::sign() const { return coef_ < 0 ? -1 : (coef_ > 0 ? 1 : 0); }

Decimal Decimal::operator-() const { return from_parts(-coef_, exp_); }
Decimal Decimal::abs() const { return coef_ < 0 ? -*this : *this; }

Decimal Decimal::operator+(const Decimal& other) const {
  const int e = std::min(exp_, other.exp_);
  {
    int128_t a = 0, b = 0, sum = 0;
    if (scale_up(coef_, exp_ - e, a) && scale_up(other.coef_, other.exp_ - e, b) &&
        !__builtin_add_overflow(a, b, &sum) && within_context(sum))
      return from_parts(sum, e);
  }
  if (exp_ - e > kMaxAlign || other.exp_ - e > kMaxAlign) {
    if (coef_ == 0) return other;
    if (other.coef_ == 0) return *this;
    // The smaller operand lies wholly below the rounding digit of the result: only its sign can
    // still matter (breaking a tie or pulling an exact value below), so a one in a place below
    // every kept digit stands in for it.
    const Decimal& large = exp_ > other.exp_ ? *this : other;
    const Decimal& small = exp_ > other.exp_ ? other : *this;
    const int shift = kContextDigits + 2;
    const int low = large.exp_ - shift - 1;
    const big a = to_big(large.coef_) * pow10_big(shift + 1);
    return fit(a + big(small.coef_ < 0 ? -1 : 1), low);
  }
  const big a = to_big(coef_) * pow10_big(exp_ - e);
  const big b = to_big(other.coef_) * pow10_big(other.exp_ - e);
  return fit(a + b, e);
}

Decimal Decimal::operator-(const Decimal& other) const { return *this + (-other); }

Decimal Decimal::operator*(const Decimal& other) const {
  const long long e = static_cast<long long>(exp_) + other.exp_;
  if (e > std::numeric_limits<int>::max() / 2 || e < std::numeric_limits<int>::min() / 2)
    throw std::overflow_error("Decimal exponent out of range");
  int128_t product = 0;
  if (!__builtin_mul_overflow(coef_, other.coef_, &product) && within_context(product))
    return from_parts(product, static_cast<int>(e));
  return fit(to_big(coef_) * to_big(other.coef_), static_cast<int>(e));
}

Decimal Decimal::divide(const Decimal& divisor, int significant_digits) const {
  if (divisor.coef_ == 0) throw std::domain_error("Decimal division by zero");
  if (significant_digits < kContextDigits) significant_digits = kContextDigits;
  if (significant_digits > 38) significant_digits = 38;  // what the coefficient can hold
  const int ideal = exp_ - divisor.exp_;
  if (coef_ == 0) return from_parts(0, ideal);
  const big a = boost::multiprecision::abs(to_big(coef_));
  const big b = boost::multiprecision::abs(to_big(divisor.coef_));
  // Scale the dividend so that the integer quotient has more digits than asked for.
  int shift = significant_digits + 1 - (digit_count(a) - digit_count(b));
  if (shift < 0) shift = 0;
  const big q = a * pow10_big(shift) / b;
  const big r = a * pow10_big(shift) % b;
  int exp = ideal - shift;
  big coef = q;
  const int digits = digit_count(coef);
  if (digits > significant_digits) {
    const int drop = digits - significant_digits;
    coef = round_drop(coef, drop, Rounding::HalfEven, r != 0);
    exp += drop;
    if (digit_count(coef) > significant_digits) {
      coef /= 10;
      exp += 1;
    }
  }
  if (r == 0) {
    // An exact quotient drops its trailing zeros, but never below the ideal exponent.
    while (exp < ideal && coef % 10 == 0) {
      coef /= 10;
      ++exp;
    }
  }
  const bool negative = (coef_ < 0) != (divisor.coef_ < 0);
  if (negative) coef = -coef;
  return from_parts(from_big(coef), exp);
}

Decimal Decimal::quantize(int places, Rounding rounding) const {
  const int target = -places;
  if (exp_ == target) return *this;
  if (exp_ > target) {
    if (coef_ == 0) return from_parts(0, target);
    // No digit lies below the asked place, so nothing rounds; a value too long to show that many
    // places keeps its own exponent rather than failing.
    int128_t scaled = 0;
    if (scale_up(coef_, exp_ - target, scaled)) return from_parts(scaled, target);
    return *this;
  }
  const int drop = target - exp_;
  if (drop <= 38) {
    // Stays in 128 bits: the quotient only shrinks.
    const int128_t p = pow10_small(drop);
    int128_t q = coef_ / p;
    const int128_t rem = coef_ % p;
    if (rem == 0) return from_parts(q, target);
    const int128_t mag = rem < 0 ? -rem : rem;
    const int128_t half_twice = p - mag;  // compare mag with p - mag instead of 2*mag with p
    const int half_cmp = mag < half_twice ? -1 : (mag > half_twice ? 1 : 0);
    const bool negative = coef_ < 0;
    bool away = false;
    switch (rounding) {
      case Rounding::HalfUp: away = half_cmp >= 0; break;
      case Rounding::HalfEven: away = half_cmp > 0 || (half_cmp == 0 && (q % 2) != 0); break;
      case Rounding::Down: away = false; break;
      case Rounding::Up: away = true; break;
      case Rounding::Floor: away = negative; break;
      case Rounding::Ceiling: away = !negative; break;
    }
    if (away) q += negative ? -1 : 1;
    return from_parts(q, target);
  }
  if (drop > 45) {
    // Every digit is dropped; only the rounding direction of a non-zero value matters.
    const big c = round_drop(big(coef_ == 0 ? 0 : (coef_ < 0 ? -1 : 1)), 1, rounding, false);
    return from_parts(from_big(c), target);
  }
  return from_parts(from_big(round_drop(to_big(coef_), drop, rounding)), target);
}

Decimal Decimal::normalized() const {
  if (coef_ == 0) return from_parts(0, exp_ < 0 ? 0 : exp_);
  int128_t c = coef_;
  int e = exp_;
  while (e < 0 && c % 10 == 0) {
    c /= 10;
    ++e;
  }
  return from_parts(c, e);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
  const int sa = sign(), sb = other.sign();
  if (sa != sb) return sa <=> sb;
  if (sa == 0) return std::strong_ordering::equal;
  // Same sign: compare the position of the leading digit first, then the aligned coefficients.
  const long long adj_a = static_cast<long long>(digit_count(coef_)) + exp_;
  const long long adj_b = static_cast<long long>(digit_count(other.coef_)) + other.exp_;
  if (adj_a != adj_b) return sa > 0 ? adj_a <=> adj_b : adj_b <=> adj_a;
  const int e = std::min(exp_, other.exp_);
  {
    int128_t a = 0, b = 0;
    if (scale_up(coef_, exp_ - e, a) && scale_up(other.coef_, other.exp_ - e, b)) {
      if (a < b) return std::strong_ordering::less;
      if (a > b) return std::strong_ordering::greater;
      return std::strong_ordering::equal;
    }
  }
  const big a = to_big(coef_) * pow10_big(exp_ - e);
  const big b = to_big(other.coef_) * pow10_big(other.exp_ - e);
  if (a < b) return std::strong_ordering::less;
  if (a > b) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

bool Decimal::operator==(const Decimal& other) const { return (*this <=> other) == 0; }

void PrintTo(const Decimal& value, std::ostream* os) { *os << value.to_std_string(); }

void register_decimal_metatype() {
  static const bool done = [] {
    qRegisterMetaType<Decimal>("core::Decimal");
    QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.to_string(); });
    QMetaType::registerConverter<Decimal, double>([](const Decimal& d) { return d.to_double(); });
    return true;
  }();
  (void)done;
}

namespace {
// Rows hold decimals in QVariants from the first query on; registering at load makes toString()
// and toDouble() work on them without any set-up call.
const bool kRegistered = (register_decimal_metatype(), true);
}  // namespace

}  // namespace core
