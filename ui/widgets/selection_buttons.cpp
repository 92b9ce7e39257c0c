/*
 * Answers what a view has selected and switches buttons by it, accepting null views and widgets.
 */
#include "ui/widgets/selection_buttons.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTableWidget>

namespace ui_widgets {

bool has_selection(const QAbstractItemView* view) {
  if (!view) return false;
  // selectedItems() lists only cells that hold an item, so selected empty cells do not count.
  if (const auto* widget = qobject_cast<const QTableWidget*>(view)) return !widget->selectedItems().isEmpty();
  return view->selectionModel() && view->selectionModel()->hasSelection();
}

QString selected_row_key(const QAbstractItemView* view, int key_column) {
  if (!view || !view->selectionModel() || !view->model()) return QString();
  const QModelIndexList selected = view->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return QString();
  // The key column need not be selected itself: only the row comes from the selection.
  const QVariant data = view->model()->index(selected.first().row(), key_column).data(Qt::UserRole);
  return data.isValid() && !data.isNull() ? data.toString().trimmed() : QString();
}

void set_enabled(QWidget* widget, bool enabled) {
  if (widget) widget->setEnabled(enabled);
}

}  // namespace ui_widgets
