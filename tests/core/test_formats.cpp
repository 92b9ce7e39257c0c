/*
 * Pins the conversions between stored values and what the user sees: dates read from typed text or
 * variants, numbers written with grouping, and ISO dates turned into day-first form. Most checks
 * are tables walked by one loop, with the failing input put into the message. Input that cannot be
 * used is never an error here: a date comes back as absent, a number as "0", and a date text to be
 * shown as it was given.
 */
#include "core/config.h"
#include "core/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Wraps an exact decimal in a variant, so the number table can set it against the double of the
// same digits: 2.675 as a double gives 2.67, as a decimal 2.68.
QVariant dec(const char* text) { return QVariant::fromValue(core::Decimal::from_string(QString::fromLatin1(text))); }

struct DateCase {
  const char* text;
  QDateTime expected;  // invalid: absent
};

// Day and month may have one digit, but the year needs four. A trailing Z or offset is dropped
// without shifting the clock, so 14:30+03:00 stays 14:30. Fractions of a second may have up to six
// digits and are cut to milliseconds: .123456 gives 123 and .5 gives 500, while seven digits are
// refused. Days missing from the calendar, such as 29.02.2023, are absent and do not roll over
// into March.
TEST(FormatsTest, ParseDateFromDisplayTable) {
  const QDate d(2024, 3, 5);
  const std::vector<DateCase> cases = {
      {"05.03.2024", QDateTime(d, QTime(0, 0))},
      {"5.3.2024", QDateTime(d, QTime(0, 0))},
      {"  05.03.2024  ", QDateTime(d, QTime(0, 0))},
      {"05.03.2024 14:30", QDateTime(d, QTime(14, 30))},
      {"05.03.2024 14:30:15", QDateTime(d, QTime(14, 30, 15))},
      {"5.3.2024 9:05", QDateTime(d, QTime(9, 5))},
      {"2024-03-05", QDateTime(d, QTime(0, 0))},
      {"2024-03-05 14:30:00", QDateTime(d, QTime(14, 30))},
      {"2024-03-05T14:30:00", QDateTime(d, QTime(14, 30))},
      {"2024-03-05T14:30:00Z", QDateTime(d, QTime(14, 30))},
      {"2024-03-05T14:30:00.123456", QDateTime(d, QTime(14, 30, 0, 123))},
      {"2024-03-05T14:30:00.5", QDateTime(d, QTime(14, 30, 0, 500))},
      {"2024-03-05T14:30", QDateTime(d, QTime(14, 30))},
      {"2024-03-05T14:30:00+03:00", QDateTime(d, QTime(14, 30))},
      {"29.02.2024", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
      {"31.02.2024", QDateTime()},
      {"29.02.2023", QDateTime()},
      {"2024/03/05", QDateTime()},
      {"", QDateTime()},
      {"   ", QDateTime()},
      {"05.03.24", QDateTime()},
      {"05.03.2024 24:00", QDateTime()},
      {"05.03.2024 14:60", QDateTime()},
      {"05-03-2024", QDateTime()},
      {"2024-13-01", QDateTime()},
      {"yarın", QDateTime()},
      {"2024-03-05T14:30:00.1234567", QDateTime()},
  };
  for (const auto& c : cases) {
    const auto got = core::parse_date_from_display(QString::fromUtf8(c.text));
    if (!c.expected.isValid()) {
      // The message dereferences the result, which is fine because it is built only when the check
      // fails, that is, when there is a value.
      EXPECT_FALSE(got.has_value()) << "'" << c.text << "' gave " << got->toString(Qt::ISODate).toStdString();
    } else {
      // Must stop the test on an absent result, as the next check dereferences it.
      ASSERT_TRUE(got.has_value()) << "'" << c.text << "'";
      EXPECT_EQ(*got, c.expected) << "'" << c.text << "' gave " << got->toString(Qt::ISODateWithMs).toStdString();
    }
  }
}

// Variants that already hold a date and time pass through with the clock kept, and a bare date
// gets midnight. Text inside a variant follows the same rules as plain text.
TEST(FormatsTest, ParseDateFromValues) {
  const QDateTime dt(QDate(2024, 3, 5), QTime(10, 11, 12));
  EXPECT_EQ(core::parse_date_from_display(QVariant(dt)), dt);
  EXPECT_EQ(core::parse_date_from_display(QVariant(QDate(2024, 3, 5))), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
  EXPECT_FALSE(core::parse_date_from_display(QVariant()).has_value());
  EXPECT_EQ(core::parse_date_from_display(QVariant(QStringLiteral("05.03.2024"))),
            QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
  // A number is not taken as a count of days or seconds; it is simply no date.
  EXPECT_FALSE(core::parse_date_from_display(QVariant(12345)).has_value());
}

struct NumberCase {
  QVariant num;
  // A variant and not an int, because the type itself is under test: the text "2", the double 2.0,
  // an empty variant and -1 all make the result "0".
  QVariant precision;
  const char* expected;
};

TEST(FormatsTest, FormatNumberTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<NumberCase> cases = {
      {1234.0, 2, "1,234"},
      {-1234, 2, "-1,234"},
      {5, 2, "5"},
      {1234.5, 2, "1,234.50"},
      {0.125, 2, "0.12"},   // a tie goes to the even digit
      {0.375, 2, "0.38"},
      {5, 3, "5.000"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {2.675, 2, "2.67"},   // the double lies just below 2.675
      {1000000, 2, "1,000,000"},
      {1000000.5, 2, "1,000,000.50"},
      {0, 2, "0"},
      {0.0, 2, "0"},
      {-0.0, 2, "0"},
      {0.004, 2, "0.00"},
      {1234.004, 2, "1,234.00"},
      {-1234567.891, 2, "-1,234,567.89"},
      {123, 0, "123"},
      {999.999, 2, "1,000.00"},
      {1e20, 2, "100,000,000,000,000,000,000"},
      {qint64(9007199254740993LL), 2, "9,007,199,254,740,993"},
      {dec("1234.00"), 2, "1,234"},
      {dec("1234.50"), 2, "1,234.50"},
      {dec("0.125"), 2, "0.12"},
      {dec("0.135"), 2, "0.14"},
      {dec("2.675"), 2, "2.68"},   // an exact decimal tie goes to the even digit
      {dec("-1234567.5"), 1, "-1,234,567.5"},
      {dec("12"), 3, "12.000"},
      {QVariant(), 2, "0"},
      {QStringLiteral("1234"), 2, "0"},
      {QStringLiteral("abc"), 2, "0"},
      {nan, 2, "0"},
      {std::numeric_limits<double>::infinity(), 2, "0"},
      {1234.5, QStringLiteral("2"), "0"},
      {1234.5, -1, "0"},
      {1234.5, 2.0, "0"},
      {1234.5, QVariant(), "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::format_number(c.num, c.precision), QString::fromLatin1(c.expected))
        << c.num.toString().toStdString() << " p=" << c.precision.toString().toStdString();
  EXPECT_EQ(core::format_number(1234.5), QStringLiteral("1,234.50"));  // precision 2 by default
}

// Takes ISO text with or without a time and shows the day alone. Text in another form comes back
// unchanged, so formatting an already formatted date does no harm.
TEST(FormatsTest, FormatDateForDisplay) {
  EXPECT_EQ(core::format_date_for_display(QStringLiteral("2024-03-05T10:00:00")), QStringLiteral("05.03.2024"));
  EXPECT_EQ(core::format_date_for_display(QStringLiteral("2024-03-05")), QStringLiteral("05.03.2024"));
  EXPECT_EQ(core::format_date_for_display(QStringLiteral("2024-03-05 23:59:59.123456")), QStringLiteral("05.03.2024"));
  EXPECT_EQ(core::format_date_for_display(QStringLiteral("dün")), QStringLiteral("dün"));
  EXPECT_EQ(core::format_date_for_display(QStringLiteral("05.03.2024")), QStringLiteral("05.03.2024"));
  EXPECT_EQ(core::format_date_for_display(QString()), QString());
}

}  // namespace
