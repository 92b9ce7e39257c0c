/*
 * Checks how figures typed with Turkish or English number marks are turned into one reading. The
 * first test pins a plain text rewrite that judges nothing; the others pin the strict reader,
 * which gives either a decimal value or a fault, and the Turkish sentence built from that fault.
 * The reader depends on how many decimals the field keeps, so a text can pass in one field and be
 * refused in another. The refusal test feeds the same text and place count to the reader and to
 * the message builder, as the two must agree.
 */
#include "core/decimal_mark.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// When both marks occur, the last one is the decimal mark and the other kind is dropped: "1.2.3,4"
// becomes "123.4". With commas alone there is nothing to drop, so each comma turns into a dot and
// "1,2,3" becomes "1.2.3", which is no number. Blanks and letters pass through, so a caller still
// has to parse the result.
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

namespace {

using core::TypedNumberFault;

struct Reading {
  const char* typed;
  // Decimals the field keeps. It settles a lone dot before three digits: "8.750" is 8.750 at 3
  // places but has two readings at 2, 4 or -1.
  int places;
  const char* value;  // the figure read, as plain text; empty when refused
  TypedNumberFault fault;
};

}  // namespace

// Groups must be whole for a mark to count as grouping: "1.234.567" is read, while "1.234.56" and
// "12,34.5" are unreadable. A leading zero cannot open a group, so "0.500" has one reading, which
// fits 3 places and is too long for 2. The lone comma is treated more strictly than the dot:
// "8,750" stays ambiguous even at 3 places, because a comma there may also be the program's own
// grouping.
TEST(TypedNumber, OneReadingOrARefusal) {
  const std::vector<Reading> cases{
      // The program's own form, a mark alone, and Turkish grouping with a decimal comma.
      {"2,857.14", 2, "2857.14", TypedNumberFault::none},
      {"1,234,567.5", 2, "1234567.5", TypedNumberFault::none},
      {"1.234,56", 2, "1234.56", TypedNumberFault::none},
      {"38.000,00", 2, "38000.00", TypedNumberFault::none},
      {"1.234.567", 2, "1234567", TypedNumberFault::none},
      {"2500,50", 2, "2500.50", TypedNumberFault::none},
      {"2500.5", 2, "2500.5", TypedNumberFault::none},
      {"1,5", 3, "1.5", TypedNumberFault::none},
      {" 12 ", 0, "12", TypedNumberFault::none},
      {"-7,25", 2, "-7.25", TypedNumberFault::none},
      {",5", 2, "0.5", TypedNumberFault::none},
      {"5,", 2, "5", TypedNumberFault::none},
      {"0,500", 3, "0.500", TypedNumberFault::none},
      {"0.500", 3, "0.500", TypedNumberFault::none},
      // A lone mark before three digits: the field's own form of three decimals, else two readings.
      {"8.750", 3, "8.750", TypedNumberFault::none},
      {"8.750", 2, "", TypedNumberFault::two_readings},
      {"8.750", 4, "", TypedNumberFault::two_readings},
      {"8.750", -1, "", TypedNumberFault::two_readings},
      {"8,750", 3, "", TypedNumberFault::two_readings},
      {"2,500", 2, "", TypedNumberFault::two_readings},
      {"38.000", 0, "", TypedNumberFault::two_readings},
      // More decimals than the field keeps.
      {"0.500", 2, "", TypedNumberFault::too_many_decimals},
      {"1.234,567", 2, "", TypedNumberFault::too_many_decimals},
      {"2,5", 0, "", TypedNumberFault::too_many_decimals},
      {"12.3456", 3, "", TypedNumberFault::too_many_decimals},
      // No number at all.
      {"", 2, "", TypedNumberFault::unreadable},
      {"-", 2, "", TypedNumberFault::unreadable},
      {".", 2, "", TypedNumberFault::unreadable},
      {"1.2.3", 2, "", TypedNumberFault::unreadable},
      {"1,2,3", 2, "", TypedNumberFault::unreadable},
      {"1.234.56", 2, "", TypedNumberFault::unreadable},
      {"12,34.5", 2, "", TypedNumberFault::unreadable},
      {"1.234,5.6", 2, "", TypedNumberFault::unreadable},
      {"0.234.567", 2, "", TypedNumberFault::unreadable},
      {"1 234", 2, "", TypedNumberFault::unreadable},
      {"1e3", 2, "", TypedNumberFault::unreadable},
      {"+5", 2, "", TypedNumberFault::unreadable},
      {"١٢", 2, "", TypedNumberFault::unreadable},
  };
  for (const Reading& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " / " + std::to_string(c.places));
    // Read as UTF-8 because one case holds Arabic-Indic digits, which must be refused although
    // they are digits in Unicode.
    const core::TypedNumber got = core::read_typed_number(QString::fromUtf8(c.typed), c.places);
    EXPECT_EQ(got.fault, c.fault);
    // Ties the value to the fault: a refused text must carry no value, and an accepted one must.
    // It is an assertion so that a mismatch ends the test here.
    ASSERT_EQ(got.value.has_value(), *c.value != '\0');
    if (got.value) {
      // Compared as text, so the number of decimals counts too: "38.000,00" must give 38000.00 and
      // not 38000, while "5," gives plain 5.
      EXPECT_EQ(got.value->to_string(), QString::fromLatin1(c.value));
    }
  }
}

TEST(TypedNumber, RefusalsNameTheFieldTheReadingsAndAFormToType) {
  // Reads the text and words the outcome with one place count, so the expected sentences cover
  // both steps together.
  const auto refusal = [](const char* typed, int places) {
    const QString text = QString::fromUtf8(typed);
    return core::typed_number_refusal(QStringLiteral("Tutar"), text, core::read_typed_number(text, places), places)
        .toStdString();
  };
  // The reading with a dot as decimal mark is named first and the one with a decimal comma second.
  // For "38.000" that is 38, then 38000; the zeros after the mark are left out.
  EXPECT_EQ(refusal("38.000", 2),
            "'Tutar' alanına yazılan \"38.000\" iki türlü okunabilir: 38 ya da 38000. Binlik ayırıcı koymadan "
            "yazınız, örneğin 2500 ya da 2500,5.");
  // Same order as above, but here the comma groups in the first reading, so 2500 comes before 2,5.
  EXPECT_EQ(refusal("2,500", 3),
            "'Tutar' alanına yazılan \"2,500\" iki türlü okunabilir: 2500 ya da 2,5. Binlik ayırıcı koymadan "
            "yazınız, örneğin 2500 ya da 2500,5.");
  // A reading of three decimals is said in words: "12,345" is the very text that reads two ways.
  EXPECT_EQ(refusal("12,345", 3),
            "'Tutar' alanına yazılan \"12,345\" iki türlü okunabilir: 12345 ya da 12 virgül 345. Binlik ayırıcı "
            "koymadan yazınız, örneğin 2500 ya da 2500,5.");
  // The sign belongs to both readings, and the spelled-out form now comes first because the typed
  // mark is a dot.
  EXPECT_EQ(refusal("-12.345", 2),
            "'Tutar' alanına yazılan \"-12.345\" iki türlü okunabilir: -12 virgül 345 ya da -12345. Binlik ayırıcı "
            "koymadan yazınız, örneğin 2500 ya da 2500,5.");
  // A field without decimals gets its own sentence, with a whole number as its single example.
  EXPECT_EQ(refusal("1,5", 0),
            "'Tutar' alanı küsurat almaz: \"1,5\". Tam sayı yazınız, örneğin 2500.");
  // The zero before the dot rules out grouping, so this is a plain excess of decimals: three
  // typed, two kept.
  EXPECT_EQ(refusal("0.125", 2),
            "'Tutar' alanı en çok 2 ondalık basamak alır: \"0.125\". Örneğin 2500 ya da 2500,5 biçiminde yazınız.");
  EXPECT_EQ(refusal("beş", 2),
            "'Tutar' alanına yazılan \"beş\" bir sayı olarak okunamadı. Örneğin 2500 ya da 2500,5 biçiminde "
            "yazınız.");
  // No fault gives an empty text, so a caller can take emptiness to mean that the figure was
  // accepted.
  EXPECT_EQ(refusal("2500,5", 2), "");
}
