#include "core/text_case.h"

#include <QList>

#include <gtest/gtest.h>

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
