#pragma once

// The calculator's evaluator: a parser of our own for numbers, + - * /, signs and parentheses,
// and nothing else, so that a display text can never run anything.

#include "core/decimal.h"
#include "core/errors.h"

#include <QString>

#include <vector>

namespace utils {

// A whole number is kept exact; a number written with a point is a double.
struct CalcNumber {
  bool is_decimal = false;
  core::int128_t whole = 0;
  double decimal = 0.0;

  static CalcNumber of_whole(core::int128_t value) { return {false, value, 0.0}; }
  static CalcNumber of_decimal(double value) { return {true, 0, value}; }
};

enum class CalcNodeKind { Expression, Constant, BinOp, UnaryOp, Tuple, Call };
enum class CalcOperator { None, Add, Sub, Mult, Div, Pow, FloorDiv, UAdd, USub };

// A node of the parsed expression: operands, the body of the whole expression, or a call's
// callee followed by its arguments are its children.
struct CalcNode {
  CalcNodeKind kind = CalcNodeKind::Constant;
  CalcOperator op = CalcOperator::None;
  CalcNumber value;
  std::vector<CalcNode> children;
};

// An expression the calculator refuses: malformed, unsupported ("Desteklenmeyen ifade") or a
// division by zero. The display shows "Error" whatever the reason.
class CalcError : public core::RidodaError {
 public:
  using core::RidodaError::RidodaError;
};

// Parses one expression; raises CalcError when the text is not one.
CalcNode _parse_calc_expression(const QString& expression);
CalcNumber _eval_node(const CalcNode& node);
CalcNumber _safe_calculate_expression(const QString& expression);
// Digits of a whole number; the shortest round trip of a double, fixed for exponents -4 to 15
// ("0.0001", "2.0"), else "1.5e+16", "1e-05".
QString _format_calc_result(const CalcNumber& value);

// The text "=" evaluates: the display's own exponent forms ("1.5e+16") written out as plain
// decimals, then only the characters "0123456789.+-*/() " kept. Raises CalcError for an exponent
// beyond any double.
QString _calc_evaluable_text(const QString& display_text);

}  // namespace utils
