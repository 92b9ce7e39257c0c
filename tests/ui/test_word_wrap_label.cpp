// The label that wraps only between words or amounts: lines at a width, its sizes in a layout, and the
// figures it never breaks, with the widget's own font and style.

#include "ui/widgets/word_wrap_label.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ui_widgets::WordWrapLabel;

// Checks where a label breaks its text and what sizes it asks for. The first test asks one reused
// label for its lines at given widths without showing it; the second puts a styled label in a
// layout and narrows it. Expected widths come from the label's own font metrics, so they hold with
// any font.
TEST(WordWrapLabel, LinesBreakOnlyAtTheSeparator) {
  WordWrapLabel label;
  const QFontMetrics m = label.fontMetrics();
  const auto width_of = [&m](const char* text) { return m.horizontalAdvance(QString::fromUtf8(text)); };
  // Widths are taken from pieces of the texts. With room up to "1,284,350.75 TRY | 2,9" the third
  // amount fits only in part, so it moves whole to the next line.
  const struct {
    const char* name;
    const char* text;
    const char* separator;
    int width;
    QStringList lines;
  } cases[] = {
      {"room for all", "NET KÂR (Giderler: 1,107,810)", " ", 1000, {"NET KÂR (Giderler: 1,107,810)"}},
      {"a figure Qt would break after its first group stays whole", "Gram 2,950.12", " ", width_of("2,950.12"),
       {"Gram", "2,950.12"}},
      {"a figure wider than the room overflows rather than breaks", "2,950.12", " ", 5, {"2,950.12"}},
      {"as many words as fit", "Toplam Gelir (güncel kurla TRY)", " ", width_of("Toplam Gelir (güncel"),
       {"Toplam Gelir (güncel", "kurla TRY)"}},
      {"amounts keep their codes", "1,500 EUR | 1,284,350.75 TRY | 2,950.12 USD", " | ", width_of("1,284,350.75 TRY | 2,9"),
       {"1,500 EUR", "1,284,350.75 TRY", "2,950.12 USD"}},
      {"two amounts to a line where they fit", "1 EUR | 2 TRY | 3 USD", " | ", width_of("1 EUR | 2 TRY"),
       {"1 EUR | 2 TRY", "3 USD"}},
      {"a line break stays", "Nakit\nKart 1,500", " ", 1000, {"Nakit", "Kart 1,500"}},
      {"empty", "", " ", 100, {""}},
  };
  for (const auto& c : cases) {
    // Set for every case, since the label keeps the separator of the case before.
    label.set_break_at(QString::fromUtf8(c.separator));
    label.setText(QString::fromUtf8(c.text));
    EXPECT_EQ(label.lines_at(c.width), c.lines) << c.name;
  }
}

// Compares the size hints with measured text, then lets the layout squeeze the label.
TEST(WordWrapLabel, AsksForOneLineAndGrowsLowerAsItNarrows) {
  QWidget holder;
  auto* layout = new QVBoxLayout(&holder);
  auto* label = new WordWrapLabel(QStringLiteral("NET KÂR (Giderler: 107,810) (güncel kurla TRY)"));
  label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; border: 1px solid #ccc; padding: 2px;"));
  layout->addWidget(label);
  layout->addStretch();
  holder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
  // Read after showing, as the style sheet's font is in force by then.
  const QFontMetrics m = label->fontMetrics();
  // The width that border and padding take on both sides, which each expected width must include.
  const int extra = label->width() - label->contentsRect().width();
  int widest_word = 0;
  for (const QString& word : label->text().split(QLatin1Char(' '))) widest_word = std::max(widest_word, m.horizontalAdvance(word));
  EXPECT_EQ(label->sizeHint().width(), m.horizontalAdvance(label->text()) + extra);
  EXPECT_EQ(label->minimumSizeHint().width(), widest_word + extra);
  // At its wished width the text takes one line.
  EXPECT_EQ(label->heightForWidth(label->sizeHint().width()), label->sizeHint().height());
  EXPECT_GT(label->heightForWidth(label->minimumSizeHint().width()), label->sizeHint().height());
  // Laid out narrow, it takes the height of every line it shows.
  holder.resize(label->minimumSizeHint().width() + 2 * layout->contentsMargins().left(), 400);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Four lines need one font height and three line spacings.
        return label->shown_lines().size() >= 4 &&
               label->contentsRect().height() >=
                   m.height() + static_cast<int>(label->shown_lines().size() - 1) * m.lineSpacing();
      },
      60000));
  EXPECT_GE(label->shown_lines().size(), 4);
  EXPECT_GE(label->contentsRect().height(), m.height() + static_cast<int>(label->shown_lines().size() - 1) * m.lineSpacing());
}

}  // namespace
