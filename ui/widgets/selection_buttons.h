#pragma once

// The rule behind every row button: a button that acts on the selected row is enabled only while
// its table has a selection.

class QAbstractItemView;
class QWidget;

namespace ui_widgets {

// A table widget's selected items, any other view's selection model; false for no view.
bool has_selection(const QAbstractItemView* view);
// Nothing for a button that is not there.
void set_enabled(QWidget* widget, bool enabled);

}  // namespace ui_widgets
