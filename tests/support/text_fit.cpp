#include "support/text_fit.h"

#include "ui/widgets/word_wrap_label.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

namespace testsupport {

QStringList unread_label(const QLabel* label) {
  QStringList problems;
  if (!label->isVisible()) return {QStringLiteral("\"%1\" not visible").arg(label->text())};
  const QString text = label->text();
  QStringList lines;
  if (const auto* wrapping = dynamic_cast<const ui_widgets::WordWrapLabel*>(label)) {
    lines = wrapping->shown_lines();
    if (lines.join(wrapping->break_at()) != text)
      problems << QStringLiteral("\"%1\" broken inside a word: %2").arg(text, lines.join(QStringLiteral(" / ")));
  } else if (label->wordWrap()) {
    problems << QStringLiteral("\"%1\" wraps where Qt breaks it, figures included").arg(text);
    return problems;
  } else {
    lines = text.split(QLatin1Char('\n'));
  }
  const QFontMetrics metrics = label->fontMetrics();
  const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  for (const QString& line : lines)
    if (metrics.horizontalAdvance(line) > room.width())
      problems << QStringLiteral("\"%1\" cut: %2 wide in %3").arg(line).arg(metrics.horizontalAdvance(line)).arg(room.width());
  const int needed = metrics.height() + (static_cast<int>(lines.size()) - 1) * metrics.lineSpacing();
  if (needed > room.height())
    problems << QStringLiteral("\"%1\" cut: %2 lines need %3 pixels, %4 given")
                    .arg(text)
                    .arg(lines.size())
                    .arg(needed)
                    .arg(room.height());
  // In sight inside every widget that holds it (a scroll area's viewport included).
  for (const QWidget* holder = label->parentWidget(); holder; holder = holder->parentWidget()) {
    if (!holder->rect().contains(QRect(label->mapTo(holder, QPoint(0, 0)), label->size())))
      problems << QStringLiteral("\"%1\" reaches outside %2").arg(text, QString::fromLatin1(holder->metaObject()->className()));
    if (holder->isWindow()) break;
  }
  return problems;
}

QStringList unread_button(const QAbstractButton* button) {
  QStringList problems;
  const QString text = button->text();
  const QSize hint = button->sizeHint();
  if (button->width() < hint.width() || button->height() < hint.height())
    problems << QStringLiteral("\"%1\" is %2 x %3, needs %4 x %5")
                    .arg(text)
                    .arg(button->width())
                    .arg(button->height())
                    .arg(hint.width())
                    .arg(hint.height());
  // The room the style leaves inside the button for its text, padding and border taken off.
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = text;
  option.rect = button->rect();
  const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  if (room.height() < button->fontMetrics().height())
    problems << QStringLiteral("\"%1\" text %2 high in %3").arg(text).arg(button->fontMetrics().height()).arg(room.height());
  return problems;
}

bool cell_wider_than_text_room(const QAbstractItemView* view, int row, int column) {
  const QModelIndex index = view->model()->index(row, column);
  return view->fontMetrics().horizontalAdvance(index.data().toString()) > view->visualRect(index).width();
}

bool cell_in_sight(const QAbstractItemView* view, int row, int column) {
  return view->viewport()->rect().contains(view->visualRect(view->model()->index(row, column)));
}

QString hover_tip(QAbstractItemView* view, int row, int column) {
  // A tip shown before fades out first, so it is never read as this cell's.
  QToolTip::hideText();
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 60000)) return QStringLiteral("<an earlier tip stays>");
  const QPoint at = view->visualRect(view->model()->index(row, column)).center();
  QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &event);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace testsupport
