#include "ui/widgets/selection_buttons.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTableWidget>

namespace ui_widgets {

bool has_selection(const QAbstractItemView* view) {
  if (!view) return false;
  if (const auto* widget = qobject_cast<const QTableWidget*>(view)) return !widget->selectedItems().isEmpty();
  return view->selectionModel() && view->selectionModel()->hasSelection();
}

void set_enabled(QWidget* widget, bool enabled) {
  if (widget) widget->setEnabled(enabled);
}

}  // namespace ui_widgets
