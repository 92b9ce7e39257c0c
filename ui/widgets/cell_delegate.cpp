/*
 * Decides which tooltip a cell pops and places the widgets set on cells. helpEvent takes the
 * cell's own tip or its text, and asks is_cut whether a tip that repeats the text is needed.
 */
#include "ui/widgets/cell_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace ui_widgets {
namespace {

class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // An invalid value means no tooltip was set, and the text stands in. A tooltip set to an empty
    // string silences the cell, even when its text is cut.
    const QVariant own_tip = index.data(Qt::ToolTipRole);
    const QString tip = own_tip.isValid() ? own_tip.toString() : text;
    if (tip.isEmpty() || (tip == text && !is_cut(option, index))) {
      // Takes down a tip still showing from another cell.
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    editor->setGeometry(option.rect);
  }

 private:
  // As the style paints the text: in the cell less the item's padding and the text margins; the
  // style elides it when it is wider.
  bool is_cut(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Works on a copy, as initStyleOption fills in the text and font of this index.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.text.isEmpty()) return false;
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // With 100 pixels of room and a margin of 3, text wider than 94 counts as cut.
    return QFontMetricsF(cell.font).horizontalAdvance(cell.text) > room.width() - 2 * margin;
  }
};

}  // namespace

// setItemDelegate does not take ownership, so the view is made the parent and deletes the
// delegate.
void install_cell_delegate(QAbstractItemView* view) { view->setItemDelegate(new CellDelegate(view)); }

}  // namespace ui_widgets
