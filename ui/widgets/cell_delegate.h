#pragma once

// The item delegate of tables that show texts and buttons in their cells:
// - a cell whose text is too wide for it on one line (the view elides it) shows its whole text as a
//   tooltip, and a cell shown whole pops no tip that only repeats it; a cell whose tooltip says
//   something other than its text always shows that tooltip. Meant for views that keep their
//   cells on one line.
// - a widget set on a cell (a row's button) fills the whole cell: the theme's item padding is room
//   around a text, and inside a button it would cut the button's own text.

class QAbstractItemView;

namespace ui_widgets {

// Replaces the view's item delegate.
void install_cell_delegate(QAbstractItemView* view);

}  // namespace ui_widgets
