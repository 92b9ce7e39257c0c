#include "core/text_case.h"

#include <QList>

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

const QString kDotAbove = QString(QChar(0x0307));

struct Case {
  QString in;
  QString lower;
  QString upper;
  QString folded;
};

TEST(TextCase, FullMappingsWithoutLanguageRules) {
  const QList<Case> cases = {
      {"", "", "", ""},
      {"Ali Veli", "ali veli", "ALI VELI", "ali veli"},
      // One code unit becomes two: İ keeps its dot as a combining mark, ß grows to SS / ss.
      {"İ", "i" + kDotAbove, "İ", "i" + kDotAbove},
      {"Straße", "straße", "STRASSE", "strasse"},
      // No Turkish rules: I lowers to i, ı stays ı and uppers to I.
      {"IŞIK", "işik", "IŞIK", "işik"},
      {"ışık", "ışık", "IŞIK", "ışık"},
      // Final sigma is context-sensitive when lowering; folding gives the plain sigma.
      {"ΟΔΟΣ", "οδος", "ΟΔΟΣ", "οδοσ"},
      // Outside the basic plane (Deseret): surrogate pairs are mapped as one character.
      {QString::fromUcs4(U"\U00010400"), QString::fromUcs4(U"\U00010428"), QString::fromUcs4(U"\U00010400"),
       QString::fromUcs4(U"\U00010428")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::unicode_lower(c.in), c.lower) << c.in.toStdString();
    EXPECT_EQ(core::unicode_upper(c.in), c.upper) << c.in.toStdString();
    EXPECT_EQ(core::unicode_casefold(c.in), c.folded) << c.in.toStdString();
  }
}

TEST(TextCase, ANameSearchFoldsTheFourIsTogetherAndLowersTheTurkishWay) {
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {"", ""},
      {"Ayşe Yılmaz", "ayşe yilmaz"},
      {"YILMAZ", "yilmaz"},
      {"Yilmaz", "yilmaz"},
      {"yılmaz", "yilmaz"},
      {"İlker Işık", "ilker işik"},
      {"İLKER", "ilker"},
      {"IŞIK", "işik"},
      {"ışık", "işik"},
      {"I", "i"},
      {"İ", "i"},
      {"ı", "i"},
      // A capital I written with a combining dot is one letter too.
      {"I" + kDotAbove + "pek", "ipek"},
      {"ÇĞÖŞÜ", "çğöşü"},
      {"STRAẞE", "straße"},
      {QString(QChar(0x212A)) + "emal", "kemal"},  // Kelvin sign
      {"ΟΔΟΣ Σ", "οδος σ"},
      {QString::fromUcs4(U"𐐀I"), QString::fromUcs4(U"𐐨i")},
  };
  for (const auto& c : cases) EXPECT_EQ(core::name_search_key(c.in), c.out) << c.in.toStdString();
}

// Every character of the basic plane folds as ICU's Turkish lower case with ı made i, whether or not
// the text holds one of the characters that need ICU.
TEST(TextCase, ANameSearchFoldsEveryCharacterAsTheTurkishLowerCase) {
  const icu::Locale turkish("tr");
  int differing = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const QString text = QString(QChar(static_cast<char16_t>(c)));
    icu::UnicodeString expected(static_cast<UChar32>(c));
    expected.toLower(turkish);
    const QString want = QString(reinterpret_cast<const QChar*>(expected.getBuffer()), expected.length())
                             .replace(QChar(0x0131), QLatin1Char('i'));
    const QString got = core::name_search_key(text);
    // With a character of the slow path beside it, the same letter comes out the same.
    const QString beside = core::name_search_key(text + QString::fromUcs4(U"𐐀"));
    if (got != want || beside != want + QString::fromUcs4(U"𐐨")) {
      ++differing;
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
    }
    if (differing > 10) break;
  }
}

TEST(TextCase, LoneSurrogateIsKept) {
  const QString broken = QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B");
  EXPECT_EQ(core::unicode_lower(broken), QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
  EXPECT_EQ(core::unicode_casefold(broken), QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
}

TEST(TextCase, StripMarksDecomposesAndDropsCombiningMarks) {
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {"Çeyrek Gümüş", "Ceyrek Gumus"},
      {"i" + kDotAbove, "i"},
      {"ı", "ı"},                   // no decomposition: stays
      {QString(QChar(0xFB01)), "fi"},  // compatibility ligature
      {QString(QChar(0x00A0)), " "},   // no-break space decomposes to a space
      {"e" + QString(QChar(0x0301)) + QString(QChar(0x0327)), "e"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::unicode_strip_marks(c.in), c.out) << c.in.toStdString();
}

}  // namespace
