#include "core/decimal_mark.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(DecimalMark, TheLaterMarkIsTheDecimalOne) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"1.234,56", "1234.56"}, {"1,234.56", "1234.56"}, {"2,5", "2.5"},        {"2.5", "2.5"},
      {"1,2,3", "1.2.3"},      {"1.2.3,4", "123.4"},    {"1,2,3.4", "123.4"},  {"", ""},
      {"abc", "abc"},          {" 7,0 ", " 7.0 "},      {",5", ".5"},          {"5,", "5."},
  };
  for (const auto& [typed, want] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(core::with_dot_decimal_mark(QString::fromUtf8(typed)), QString::fromUtf8(want));
  }
}
