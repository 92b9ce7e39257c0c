// Tokens, a recursive-descent parser with the precedence of ordinary arithmetic, the evaluator
// over its tree, and the result texts.

#include "modules/tools/calc_expression.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace utils {
namespace {

// Wide enough for the magnitude of any core::int128_t, including the most negative one, whose
// positive counterpart no signed 128-bit value holds.
__extension__ typedef unsigned __int128 uint128_t;

// Thrown for input that parses but uses a form the evaluator has no rule for, such as "2**3",
// "7//2", "2(3)" or "()". Text that does not parse at all gets kMalformed.
const QString kUnsupported = QStringLiteral("Desteklenmeyen ifade");
const QString kMalformed = QStringLiteral("Geçersiz ifade");
const QString kDivisionByZero = QStringLiteral("Sıfıra bölme");
// What _calc_evaluable_text() lets through. The tokenizer accepts the same characters, so a new
// operator has to be added in both places.
const QString kAllowedCharacters = QStringLiteral("0123456789.+-*/() ");
// Deeper nesting than any display can hold is refused before it can exhaust the stack.
constexpr int kMaxDepth = 200;

// ---- tokens ----

enum class TokenKind { Number, Plus, Minus, Star, DoubleStar, Slash, DoubleSlash, Open, Close, End };

// `number` means something only when the kind is Number; the other tokens carry a default one.
struct Token {
  TokenKind kind = TokenKind::End;
  CalcNumber number;
};

// Expects what tokenize() cuts out: digits with at most one point, and never a point alone. A
// point makes the number a double, even in "2."; without one it stays an exact whole.
CalcNumber read_number(const std::string& text) {
  const std::size_t point = text.find('.');
  if (point != std::string::npos) {
    // from_chars wants a digit on both sides of the point.
    std::string digits = text;
    // ".5" becomes "0.5" and "5." becomes "5.0".
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
    if (digits.back() == '.') digits.push_back('0');
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An out-of-range error covers a decimal too large for a double, so the digits written out for
    // "1e+400" are refused here.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
      throw CalcError(kMalformed);
    return CalcNumber::of_decimal(value);
  }
  // "0" and "00" stand; "07" does not.
  if (text.size() > 1 && text.front() == '0' && text.find_first_not_of('0') != std::string::npos)
    throw CalcError(kMalformed);
  // All 128 bits set, shifted right once: 2^127 - 1, the largest value core::int128_t holds.
  const uint128_t limit = static_cast<uint128_t>(~static_cast<uint128_t>(0)) >> 1;
  uint128_t value = 0;
  for (const char digit : text) {
    const auto d = static_cast<unsigned>(digit - '0');
    // Tested before multiplying, so the value never passes the limit. With a limit of 127 and 12
    // read so far, a next digit 7 passes because (127 - 7) / 10 is 12, while 8 is refused because
    // (127 - 8) / 10 is 11.
    if (value > (limit - d) / 10) throw CalcError(kMalformed);
    value = value * 10 + d;
  }
  return CalcNumber::of_whole(static_cast<core::int128_t>(value));
}

// Cuts the text from left to right and closes the list with an End token, which the parser relies
// on instead of checking bounds. Whether the tokens fit together is left to the parser: "1.2.3"
// gives the numbers 1.2 and .3, and Parser::parse() then refuses the second.
std::vector<Token> tokenize(const QString& expression) {
  const std::string text = expression.toStdString();
  std::vector<Token> tokens;
  std::size_t i = 0;
  const auto is_digit = [&text](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (is_digit(i) || c == '.') {
      const std::size_t start = i;
      while (is_digit(i)) ++i;
      if (i < text.size() && text[i] == '.') {
        ++i;
        while (is_digit(i)) ++i;
      }
      // A point with no digit on either side is not a number.
      if (i - start == 1 && c == '.') throw CalcError(kMalformed);
      tokens.push_back({TokenKind::Number, read_number(text.substr(start, i - start))});
      continue;
    }
    // Only "**" and "//" merge into one token. Doubled signs and parentheses stay two tokens, so
    // "1--2" is 1 minus (minus 2), which gives 3.
    const bool doubled = i + 1 < text.size() && text[i + 1] == c;
    switch (c) {
      case '+': tokens.push_back({TokenKind::Plus, {}}); break;
      case '-': tokens.push_back({TokenKind::Minus, {}}); break;
      case '*': tokens.push_back({doubled ? TokenKind::DoubleStar : TokenKind::Star, {}}); break;
      case '/': tokens.push_back({doubled ? TokenKind::DoubleSlash : TokenKind::Slash, {}}); break;
      case '(': tokens.push_back({TokenKind::Open, {}}); break;
      case ')': tokens.push_back({TokenKind::Close, {}}); break;
      default: throw CalcError(kMalformed);
    }
    i += (doubled && (c == '*' || c == '/')) ? 2 : 1;
  }
  tokens.push_back({TokenKind::End, {}});
  return tokens;
}

// ---- parser: the grammar of ordinary arithmetic, signs binding tighter than any operator ----

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // A complete sum must use up every token but End. In "1 2" the sum stops after 1, and the number
  // left over makes the text malformed.
  CalcNode parse() {
    CalcNode body = sum();
    if (peek() != TokenKind::End) throw CalcError(kMalformed);
    CalcNode expression{CalcNodeKind::Expression, CalcOperator::None, {}, {}};
    expression.children.push_back(std::move(body));
    return expression;
  }

 private:
  // Needs no bounds check: End is the last token, and it is taken only in places that throw
  // straight afterwards.
  TokenKind peek() const { return tokens_[position_].kind; }
  // The reference stays valid while parsing goes on, because tokens_ is not changed after
  // construction.
  const Token& take() { return tokens_[position_++]; }

  // Stores the left operand as child 0 and the right one as child 1, the order _eval_node() reads;
  // subtraction and division depend on it.
  static CalcNode binary(CalcOperator op, CalcNode left, CalcNode right) {
    CalcNode node{CalcNodeKind::BinOp, op, {}, {}};
    node.children.push_back(std::move(left));
    node.children.push_back(std::move(right));
    return node;
  }

  // Counts the factor() and atom() calls now open. A parenthesis level opens one of each, so a
  // number inside 99 pairs reaches depth 200 and passes, while 100 pairs are refused. If the
  // constructor throws, the destructor does not run and the count stays raised, which has no
  // effect because nothing in the parser catches the error.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) {
      if (++depth > kMaxDepth) throw CalcError(kMalformed);
    }
    ~DepthGuard() { --depth; }
  };

  // Loops rather than recursing on the right, so equal operators group from the left: "10-4-3" is
  // (10-4)-3 = 3, not 10-(4-3) = 9.
  CalcNode sum() {
    CalcNode left = term();
    while (peek() == TokenKind::Plus || peek() == TokenKind::Minus) {
      const CalcOperator op = take().kind == TokenKind::Plus ? CalcOperator::Add : CalcOperator::Sub;
      // The move and the call to term() may run in either order; term() does not touch `left`, so
      // both orders give the same tree.
      left = binary(op, std::move(left), term());
    }
    return left;
  }

  // Groups from the left as sum() does: "8/4/2" is (8/4)/2 = 1. "//" gets its own node here, and
  // the evaluator then refuses it as unsupported.
  CalcNode term() {
    CalcNode left = factor();
    for (;;) {
      CalcOperator op = CalcOperator::None;
      switch (peek()) {
        case TokenKind::Star: op = CalcOperator::Mult; break;
        case TokenKind::Slash: op = CalcOperator::Div; break;
        case TokenKind::DoubleSlash: op = CalcOperator::FloorDiv; break;
        default: return left;
      }
      take();
      left = binary(op, std::move(left), factor());
    }
  }

  // A sign takes a whole factor, power included, so "-2**2" is the negation of 2**2. The right
  // side of "**" is again a factor, which allows "2**-1" and groups "2**3**2" as 2**(3**2). Power
  // nodes are built here but have no evaluation rule.
  CalcNode factor() {
    const DepthGuard guard(depth_);
    if (peek() == TokenKind::Plus || peek() == TokenKind::Minus) {
      const CalcOperator op = take().kind == TokenKind::Plus ? CalcOperator::UAdd : CalcOperator::USub;
      CalcNode node{CalcNodeKind::UnaryOp, op, {}, {}};
      // Recursing lets signs pile up: "--5" becomes two nested negations.
      node.children.push_back(factor());
      return node;
    }
    CalcNode base = primary();
    if (peek() != TokenKind::DoubleStar) return base;
    take();
    return binary(CalcOperator::Pow, std::move(base), factor());
  }

  // An atom and any parenthesised parts right after it, which read as calls.
  CalcNode primary() {
    // "2(3)" turns into a call with the children 2 and 3, and "2()" into one with the child 2
    // alone. Both parse, so they are reported as unsupported rather than malformed; there is no
    // implied multiplication.
    CalcNode node = atom();
    while (peek() == TokenKind::Open) {
      take();
      CalcNode call{CalcNodeKind::Call, CalcOperator::None, {}, {}};
      call.children.push_back(std::move(node));
      if (peek() != TokenKind::Close) call.children.push_back(sum());
      if (take().kind != TokenKind::Close) throw CalcError(kMalformed);
      node = std::move(call);
    }
    return node;
  }

  // Takes its token before looking at it. At the end of the text this consumes End, but the check
  // for Open then throws, so nothing peeks past the list.
  CalcNode atom() {
    const DepthGuard guard(depth_);
    const Token& token = take();
    if (token.kind == TokenKind::Number) return CalcNode{CalcNodeKind::Constant, CalcOperator::None, token.number, {}};
    if (token.kind != TokenKind::Open) throw CalcError(kMalformed);
    if (peek() == TokenKind::Close) {
      take();
      return CalcNode{CalcNodeKind::Tuple, CalcOperator::None, {}, {}};
    }
    CalcNode inner = sum();
    if (take().kind != TokenKind::Close) throw CalcError(kMalformed);
    // Parentheses leave no node of their own; the shape of the tree already carries the grouping.
    return inner;
  }

  std::vector<Token> tokens_;
  std::size_t position_ = 0;
  int depth_ = 0;
};

// ---- operations ----

double number_as_double(const CalcNumber& n) { return n.is_decimal ? n.decimal : static_cast<double>(n.whole); }

// Two wholes stay exact, and `whole_op` returns true on overflow, as the compiler builtins do; the
// overflow is then refused instead of slipping into a rounded double. One decimal operand turns
// both into doubles, which may round a whole above 2^53.
CalcNumber whole_or_decimal(const CalcNumber& a, const CalcNumber& b, bool (*whole_op)(core::int128_t, core::int128_t,
                                                                                        core::int128_t*),
                            double (*decimal_op)(double, double)) {
  if (a.is_decimal || b.is_decimal) return CalcNumber::of_decimal(decimal_op(number_as_double(a), number_as_double(b)));
  core::int128_t result = 0;
  if (whole_op(a.whole, b.whole, &result)) throw CalcError(kMalformed);
  return CalcNumber::of_whole(result);
}

// Negating after the conversion to unsigned is defined for every value; -v would overflow for
// -2^127.
uint128_t magnitude(core::int128_t v) { return v < 0 ? uint128_t(0) - static_cast<uint128_t>(v) : static_cast<uint128_t>(v); }

// The double nearest to a / b. Long division gives at least 56 quotient bits; the remainder, if
// any, is folded into the lowest bit, far enough below the 53 kept that the conversion's own
// round-to-nearest-even decides exactly as the true quotient would.
double exact_quotient(core::int128_t a, core::int128_t b) {
  const bool negative = (a < 0) != (b < 0);
  const uint128_t top = magnitude(a);
  const uint128_t bottom = magnitude(b);
  // Wholes up to 2^53 are exact as doubles, so a single floating division already rounds
  // correctly.
  constexpr uint128_t exact_limit = uint128_t(1) << 53;
  if (top <= exact_limit && bottom <= exact_limit)
    return static_cast<double>(a) / static_cast<double>(b);
  uint128_t quotient = top / bottom;
  uint128_t remainder = top % bottom;
  int exponent = 0;
  while (quotient < (uint128_t(1) << 55)) {
    // The remainder is below `bottom`, which is at most 2^127, so doubling it still fits in 128
    // bits.
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= bottom) {
      remainder -= bottom;
      quotient |= 1;
    }
    // Each step doubles the quotient, and the exponent drops by one so that quotient * 2^exponent
    // keeps its scale.
    --exponent;
  }
  bool sticky = remainder != 0;
  // Brings a long quotient below 2^63 so that it fits the 64-bit integer. Every 1 bit shifted out
  // is remembered in `sticky`, since it can tip a tie when rounding.
  while (quotient >= (uint128_t(1) << 63)) {
    sticky = sticky || (quotient & 1) != 0;
    quotient >>= 1;
    ++exponent;
  }
  const auto bits = static_cast<std::uint64_t>(quotient) | (sticky ? 1U : 0U);
  // The cast to double is the only rounding. ldexp just moves the exponent, and quotients of
  // 128-bit wholes stay far from the limits of a double.
  const double value = std::ldexp(static_cast<double>(bits), exponent);
  return negative ? -value : value;
}

CalcNumber add(const CalcNumber& a, const CalcNumber& b) {
  return whole_or_decimal(
      a, b, [](core::int128_t x, core::int128_t y, core::int128_t* r) { return __builtin_add_overflow(x, y, r); },
      [](double x, double y) { return x + y; });
}
CalcNumber subtract(const CalcNumber& a, const CalcNumber& b) {
  return whole_or_decimal(
      a, b, [](core::int128_t x, core::int128_t y, core::int128_t* r) { return __builtin_sub_overflow(x, y, r); },
      [](double x, double y) { return x - y; });
}
CalcNumber multiply(const CalcNumber& a, const CalcNumber& b) {
  return whole_or_decimal(
      a, b, [](core::int128_t x, core::int128_t y, core::int128_t* r) { return __builtin_mul_overflow(x, y, r); },
      [](double x, double y) { return x * y; });
}
// Gives a decimal even when two wholes divide evenly, so 6/3 shows as "2.0". Two wholes go through
// exact_quotient(), since converting large ones to double first would round the operands and then
// the result again.
CalcNumber divide(const CalcNumber& a, const CalcNumber& b) {
  if (b.is_decimal ? b.decimal == 0.0 : b.whole == 0) throw CalcError(kDivisionByZero);
  if (!a.is_decimal && !b.is_decimal) return CalcNumber::of_decimal(exact_quotient(a.whole, b.whole));
  return CalcNumber::of_decimal(number_as_double(a) / number_as_double(b));
}
CalcNumber keep(const CalcNumber& a) { return a; }
CalcNumber negate(const CalcNumber& a) {
  if (a.is_decimal) return CalcNumber::of_decimal(-a.decimal);
  core::int128_t result = 0;
  // Overflows only for -2^127, which no literal can write but a subtraction can reach.
  if (__builtin_sub_overflow(core::int128_t(0), a.whole, &result)) throw CalcError(kMalformed);
  return CalcNumber::of_whole(result);
}

struct BinaryOp {
  CalcOperator op;
  CalcNumber (*apply)(const CalcNumber&, const CalcNumber&);
};
struct UnaryOp {
  CalcOperator op;
  CalcNumber (*apply)(const CalcNumber&);
};

// An operator missing from these tables is refused by _eval_node() as unsupported; Pow and
// FloorDiv are parsed yet deliberately absent from the lookup. Adding an entry is enough to enable
// one.
constexpr BinaryOp _CALC_BINARY_OPS[] = {
    {CalcOperator::Add, add},
    {CalcOperator::Sub, subtract},
    {CalcOperator::Mult, multiply},
    {CalcOperator::Div, divide},
};
constexpr UnaryOp _CALC_UNARY_OPS[] = {
    {CalcOperator::UAdd, keep},
    {CalcOperator::USub, negate},
};

// Takes digits from the last to the first by division. The do-while makes zero come out as "0",
// and working on the magnitude keeps -2^127 correct.
QString whole_text(core::int128_t value) {
  uint128_t rest = magnitude(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits.insert(digits.begin(), '-');
  return QString::fromStdString(digits);
}

// "1.5e+16" -> "15000000000000000.0": the same decimal value written out, so that it reads back as
// the same double and passes the character filter.
QString expanded_exponent_form(const QString& form) {
  const qsizetype e = form.indexOf(QLatin1Char('e'));
  QString mantissa = form.left(e);
  const int exponent = form.mid(e + 1).toInt();
  qsizetype point = mantissa.indexOf(QLatin1Char('.'));
  if (point < 0) point = mantissa.size();
  const QString digits = QString(mantissa).remove(QLatin1Char('.'));
  // Where the point lands, counted in digits. "1.5e+16" has the point after 1 digit, so it moves
  // to 17 and 15 zeros follow "15". "1e-05" gives 1 - 5 = -4, hence "0." with four zeros and "1".
  // "1.2345e+02" gives 3, inside the digits: "123.45".
  const qsizetype new_point = point + exponent;
  if (new_point <= 0) return QStringLiteral("0.") + QString(-new_point, QLatin1Char('0')) + digits;
  if (new_point >= digits.size()) return digits + QString(new_point - digits.size(), QLatin1Char('0')) + QStringLiteral(".0");
  return digits.left(new_point) + QLatin1Char('.') + digits.mid(new_point);
}

// The exponent forms this display writes stay single numbers of the next evaluation; the filter
// would otherwise drop their "e" and read "1e+16" as 1 + 16. An exponent beyond any double is
// refused before its zeros are written out.
QString expand_exponent_forms(const QString& text) {
  static const QRegularExpression form(QStringLiteral("[0-9]+(?:\\.[0-9]*)?e[+-][0-9]+"));
  QString out;
  qsizetype last = 0;
  QRegularExpressionMatchIterator it = form.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    const QString captured = m.captured();
    // Skips the "e" and the sign, leaving the exponent's digits to be counted.
    const QString exponent = captured.mid(captured.indexOf(QLatin1Char('e')) + 2);
    if (exponent.size() > 3) throw CalcError(kMalformed);
    // Text between matches is copied unchanged, so a minus in front of a number keeps its place.
    out += text.mid(last, m.capturedStart() - last);
    out += expanded_exponent_form(captured);
    last = m.capturedEnd();
  }
  return out + text.mid(last);
}

}  // namespace

CalcNode _parse_calc_expression(const QString& expression) { return Parser(tokenize(expression)).parse(); }

// Walks the tree recursively and trusts the child counts the parser produces; a node built by hand
// with fewer children would be read out of bounds.
CalcNumber _eval_node(const CalcNode& node) {
  switch (node.kind) {
    case CalcNodeKind::Expression:
      return _eval_node(node.children.front());
    case CalcNodeKind::Constant:
      return node.value;
    case CalcNodeKind::BinOp:
      for (const BinaryOp& entry : _CALC_BINARY_OPS) {
        // The operator is looked up before its operands are evaluated, so "(1/0)**2" reports an
        // unsupported expression, not a division by zero.
        if (entry.op != node.op) continue;
        const CalcNumber left = _eval_node(node.children[0]);
        const CalcNumber right = _eval_node(node.children[1]);
        return entry.apply(left, right);
      }
      break;
    case CalcNodeKind::UnaryOp:
      for (const UnaryOp& entry : _CALC_UNARY_OPS)
        if (entry.op == node.op) return entry.apply(_eval_node(node.children[0]));
      break;
    case CalcNodeKind::Tuple:
    case CalcNodeKind::Call:
      break;
  }
  throw CalcError(kUnsupported);
}

// The whole text is parsed before anything is evaluated, so "1/0+" is malformed rather than a
// division by zero.
CalcNumber _safe_calculate_expression(const QString& expression) {
  const CalcNumber result = _eval_node(_parse_calc_expression(expression));
  // Only an exponent carried over from an earlier result can reach this.
  if (result.is_decimal && !std::isfinite(result.decimal)) throw CalcError(kMalformed);
  return result;
}

// Needs a finite decimal, which _safe_calculate_expression() ensures: "inf" has no exponent for
// std::stoi to read.
QString _format_calc_result(const CalcNumber& value) {
  if (!value.is_decimal) return whole_text(value.whole);
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.decimal, std::chars_format::scientific);
  const std::string scientific(buffer, error == std::errc() ? end : buffer);
  // "-d.ddde+XX": the shortest digits and the decimal exponent.
  const std::size_t e = scientific.find('e');
  const int exponent = std::stoi(scientific.substr(e + 1));
  if (exponent < -4 || exponent > 15) return QString::fromStdString(scientific);
  const bool negative = scientific.front() == '-';
  // Drops the sign and the point, leaving bare digits: "-1.25e+01" gives "125", and exponent 1
  // then places the point after two digits for "-12.5".
  std::string digits = scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
  if (digits.size() > 1) digits.erase(1, 1);
  std::string fixed;
  if (exponent < 0) {
    // 0.0001 has the digit "1" and exponent -4, so three zeros go between the point and the digit.
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole_digits)
      fixed = digits + std::string(whole_digits - digits.size(), '0') + ".0";
    else
      fixed = digits.substr(0, whole_digits) + "." + digits.substr(whole_digits);
  }
  return QString::fromStdString((negative ? "-" : "") + fixed);
}

// Spaces survive the filter, so "1 2" remains two numbers and is refused later instead of being
// read as 12.
QString _calc_evaluable_text(const QString& display_text) {
  QString kept;
  for (const QChar c : expand_exponent_forms(display_text))
    if (kAllowedCharacters.contains(c)) kept += c;
  return kept;
}

}  // namespace utils
