/*
 * Splits the text into unbreakable segments, packs them into lines and paints those lines itself.
 * Size hints, height for width and painting share the same segment and line rules, so a height
 * given by heightForWidth fits the lines drawn at that width.
 */
#include "ui/widgets/word_wrap_label.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace ui_widgets {

WordWrapLabel::WordWrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  // Tells the layouts that the height follows the width, as for Qt's own wrapping labels.
  setWordWrap(true);
}

void WordWrapLabel::set_break_at(const QString& separator) {
  // An empty separator would make split() cut between all characters, so it falls back to a space.
  break_at_ = separator.isEmpty() ? QStringLiteral(" ") : separator;
  updateGeometry();
  update();
}

QStringList WordWrapLabel::segments_of(const QString& paragraph) const {
  QStringList segments;
  // Blank pieces are dropped, so repeated separators count as one: "a  b" gives "a" and "b".
  for (const QString& segment : paragraph.split(break_at_))
    if (!segment.trimmed().isEmpty()) segments << segment.trimmed();
  return segments;
}

QStringList WordWrapLabel::lines_at(int width) const {
  const QFontMetrics metrics = fontMetrics();
  QStringList lines;
  for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& segment : segments_of(paragraph)) {
      const QString longer = line.isEmpty() ? segment : line + break_at_ + segment;
      // The first segment of a line is taken even when it is wider than `width`; it then overflows
      // rather than being cut or leaving an empty line before it.
      if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
        line = longer;
      } else {
        lines << line;
        line = segment;
      }
    }
    // Also runs for an empty paragraph, so "a\n\nb" gives three lines.
    lines << line;
  }
  return lines;
}

QStringList WordWrapLabel::shown_lines() const { return lines_at(text_area().width()); }

QSize WordWrapLabel::extra_size() const {
  // The style sheet's padding and font count only after polishing, and layouts may ask for sizes
  // before the first show.
  ensurePolished();
  const QRect contents = contentsRect();
  return QSize(width() - contents.width() + 2 * margin(), height() - contents.height() + 2 * margin());
}

QRect WordWrapLabel::text_area() const {
  return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

int WordWrapLabel::text_height(int lines) const {
  const QFontMetrics metrics = fontMetrics();
  // The last line needs no gap below it: with height 15 and line spacing 18, three lines take 15 +
  // 2 * 18 = 51.
  return metrics.height() + (std::max(lines, 1) - 1) * metrics.lineSpacing();
}

QSize WordWrapLabel::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  const QStringList paragraphs = text().split(QLatin1Char('\n'));
  int widest = 0;
  for (const QString& paragraph : paragraphs)
    widest = std::max(widest, metrics.horizontalAdvance(segments_of(paragraph).join(break_at_)));
  // One line for each paragraph, since the hint assumes nothing wraps.
  return QSize(widest, text_height(static_cast<int>(paragraphs.size()))) + extra_size();
}

QSize WordWrapLabel::minimumSizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  int widest = 0;
  for (const QString& paragraph : text().split(QLatin1Char('\n')))
    for (const QString& segment : segments_of(paragraph)) widest = std::max(widest, metrics.horizontalAdvance(segment));
  const QSize extra = extra_size();
  return QSize(widest + extra.width(), heightForWidth(widest + extra.width()));
}

int WordWrapLabel::heightForWidth(int width) const {
  const QSize extra = extra_size();
  return text_height(static_cast<int>(lines_at(width - extra.width()).size())) + extra.height();
}

void WordWrapLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect area = text_area();
  const QStringList lines = lines_at(area.width());
  const QFontMetrics metrics = fontMetrics();
  const Qt::Alignment align = alignment();
  const int used = text_height(static_cast<int>(lines.size()));
  int top = area.top();
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: rows 0 to 39 with 30 used
  // start at 10.
  if (align & Qt::AlignBottom)
    top = area.bottom() + 1 - used;
  else if (align & Qt::AlignVCenter)
    top = area.top() + (area.height() - used) / 2;
  const int flags = static_cast<int>(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
  for (const QString& line : lines) {
    style()->drawItemText(&painter, QRect(area.left(), top, area.width(), metrics.height()), flags, palette(), isEnabled(),
                          line, foregroundRole());
    top += metrics.lineSpacing();
  }
}

}  // namespace ui_widgets
