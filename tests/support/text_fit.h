#pragma once

// Whether a text a screen shows can be read whole: a label's text inside the label, a table cell's
// text inside its cell, a button's text inside the button, and the tooltip a cell shows on hover.

#include <QString>
#include <QStringList>

class QAbstractItemView;
class QAbstractButton;
class QLabel;

namespace testsupport {

// Why `label` does not show its text whole, one line per reason; empty when it does. A label that
// wraps must break only between words (a figure like "2,950.12" stays on one line).
QStringList unread_label(const QLabel* label);

// Why the button does not show its text whole: narrower or lower than the style asks for its text
// and padding, or its text higher than the room inside; empty when it does.
QStringList unread_button(const QAbstractButton* button);

// Whether the text of the cell is wider than the cell itself (it cannot be shown whole).
bool cell_wider_than_text_room(const QAbstractItemView* view, int row, int column);

// Whether the cell is shown whole inside the view's viewport (no scrolling needed to see it).
bool cell_in_sight(const QAbstractItemView* view, int row, int column);

// The tooltip the view shows when the mouse rests on the cell; empty when it shows none.
QString hover_tip(QAbstractItemView* view, int row, int column);

}  // namespace testsupport
