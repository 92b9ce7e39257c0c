#pragma once

// The rule behind every row button: a button that acts on the selected row is enabled only while
// its table has a selection.

#include <QString>

class QAbstractItemView;
class QWidget;

namespace ui_widgets {

// A table widget's selected items, any other view's selection model; false for no view.
bool has_selection(const QAbstractItemView* view);
// The key under Qt::UserRole in `key_column` of the first selected cell's row, trimmed; empty when
// nothing is selected or the row has no key.
QString selected_row_key(const QAbstractItemView* view, int key_column);
// Nothing for a button that is not there.
void set_enabled(QWidget* widget, bool enabled);

}  // namespace ui_widgets
