#pragma once

// Typed numbers come with "," or "." as the decimal mark; the readers of such text rewrite it
// with "." first and then apply their own rules.

#include <QString>

namespace core {

// When both marks occur, the later one is the decimal mark and the other groups digits
// ("1.234,56" and "1,234.56" both give "1234.56"); a lone "," becomes "." ("2,5" gives "2.5").
// Nothing else in the text changes.
QString with_dot_decimal_mark(QString text);

}  // namespace core
