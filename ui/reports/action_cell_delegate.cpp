/*
 * Draws table cells as links or push buttons without creating a widget for each, and turns mouse
 * and key input on them into a `clicked` signal. The model's look role decides how a cell is
 * treated, and plain text cells go to the base delegate. An event filter on the viewport tracks
 * the hovered cell, while `editorEvent` tracks the pressed one; `paint` reads both to choose
 * underline, highlight and sunken look. When presses are not to select, the same filter takes the
 * mouse events of action cells before the view sees them and passes them to `editorEvent` itself.
 */
#include "ui/reports/action_cell_delegate.h"

#include "ui/reports/report_table_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace reports {
namespace {

const QColor kLinkColour(0x20, 0x20, 0x20);
constexpr int kButtonMargin = 2;

// A cell with no look data counts as text, so a model that does not answer this role gets ordinary
// cells.
CellLook look_of(const QModelIndex& index) {
  const QVariant look = index.data(ReportTableModel::LookRole);
  return look.isValid() ? static_cast<CellLook>(look.toInt()) : CellLook::Text;
}

QStyle* style_of(const QStyleOptionViewItem& option) {
  return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

// Validity is tested first because `indexAt` gives an invalid index for the empty area beside or
// below the cells.
bool is_action_cell(const QModelIndex& index) { return index.isValid() && look_of(index) != CellLook::Text; }

// The view is the parent and so owns the delegate; `setItemDelegate` alone would not take it over.
// Mouse tracking is needed because without it moves arrive only while a button is held, and
// hovering would go unnoticed.
ActionCellDelegate::ActionCellDelegate(QAbstractItemView* view, bool presses_select)
    : QStyledItemDelegate(view), view_(view), presses_select_(presses_select) {
  view->setItemDelegate(this);
  view->setMouseTracking(true);
  view->viewport()->installEventFilter(this);
}

void ActionCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const CellLook look = look_of(index);
  if (look == CellLook::Text) return QStyledItemDelegate::paint(painter, option, index);
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  const QString caption = item.text;
  // The caption is kept aside and removed from the option, so the style draws only the cell's
  // background, selection and focus. Left in, it would show underneath the link or button as well.
  item.text.clear();
  QStyle* style = style_of(item);
  // The cell's own background, selection and focus as for any other cell.
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
  painter->save();
  if (look == CellLook::Link) {
    QFont font = item.font;
    font.setUnderline(index == hovered_);
    painter->setFont(font);
    painter->setPen(kLinkColour);
    // The margin comes off both sides: a cell 100 pixels wide leaves 96 for the caption, and a
    // longer one ends in an ellipsis.
    const QRect text_rect = item.rect.adjusted(kButtonMargin, 0, -kButtonMargin, 0);
    painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(caption, Qt::ElideRight, text_rect.width()));
  } else {
    QStyleOptionButton button;
    button.rect = item.rect.adjusted(kButtonMargin, kButtonMargin, -kButtonMargin, -kButtonMargin);
    button.text = caption;
    button.palette = item.palette;
    button.fontMetrics = item.fontMetrics;
    // Sunken from the press until the release clears `pressed_`, raised otherwise.
    button.state = QStyle::State_Enabled | (index == pressed_ ? QStyle::State_Sunken : QStyle::State_Raised);
    if (index == hovered_) button.state |= QStyle::State_MouseOver;
    painter->setFont(item.font);
    style->drawControl(QStyle::CE_PushButton, &button, painter, item.widget);
  }
  painter->restore();
}

// Only buttons need more room than text. The margin that `paint` takes off is added back on both
// sides: a button of 80 by 24 asks for 84 by 28, and with a plain size of 60 by 30 the result is
// 84 by 30, the larger of each.
QSize ActionCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QSize plain = QStyledItemDelegate::sizeHint(option, index);
  if (look_of(index) != CellLook::Button) return plain;
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  QStyleOptionButton button;
  button.text = item.text;
  button.fontMetrics = item.fontMetrics;
  const QSize text = item.fontMetrics.size(Qt::TextShowMnemonic, item.text);
  const QSize size = style_of(item)->sizeFromContents(QStyle::CT_PushButton, &button, text, item.widget) +
                     QSize(2 * kButtonMargin, 2 * kButtonMargin);
  return size.expandedTo(plain);
}

// A click is a left press and a left release on the same cell. True means the event is used up;
// false lets the view go on with it, which is how a press still selects the row when presses are
// allowed to select.
bool ActionCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  if (!is_action_cell(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        pressed_ = index;
        view_->viewport()->update(option.rect);
      }
      return false;
    case QEvent::MouseButtonRelease: {
      // All three must hold, so pressing one cell and letting go on another, or outside the cell,
      // does not click.
      const bool click = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && pressed_ == index &&
                         option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
      // Forgotten before the signal goes out, so a slot that changes the model meets no press left
      // over.
      pressed_ = QPersistentModelIndex();
      view_->viewport()->update(option.rect);
      if (!click) return false;
      emit clicked(index);
      return true;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Space and Select work like a click on the cell; other keys are left to the view.
      if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
      emit clicked(index);
      return true;
    }
    default:
      return false;
  }
}

// Hover is followed in either mode. The press handling applies only when `presses_select_` is
// false; otherwise mouse buttons go through the view, which calls `editorEvent` itself.
bool ActionCellDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      const QModelIndex index = view_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      set_hovered(is_action_cell(index) ? index : QModelIndex());
    } else if (event->type() == QEvent::Leave) {
      set_hovered(QModelIndex());
    } else if (!presses_select_ && (event->type() == QEvent::MouseButtonPress ||
                                    event->type() == QEvent::MouseButtonDblClick ||
                                    event->type() == QEvent::MouseButtonRelease)) {
      // Taken here, before the view selects the row under the mouse.
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QModelIndex index = view_->indexAt(mouse->position().toPoint());
      if (is_action_cell(index)) {
        // `editorEvent` knows presses and releases but not double clicks, so the second press of a
        // quick pair is rebuilt as an ordinary one. Otherwise two fast clicks would count as one.
        QMouseEvent as_press(QEvent::MouseButtonPress, mouse->position(), mouse->globalPosition(), mouse->button(),
                             mouse->buttons(), mouse->modifiers());
        QStyleOptionViewItem option;
        // The rectangle is the only part of the option that `editorEvent` uses for an action cell.
        option.rect = view_->visualRect(index);
        // A double click is a second press, as on a button.
        editorEvent(event->type() == QEvent::MouseButtonDblClick ? &as_press : event, view_->model(), option, index);
        // Used up here whatever `editorEvent` returned, so the view does not change its selection.
        return true;
      }
      // Reached when the button is released away from any action cell. The pressed cell is marked
      // for repainting while its index is still known, so it rises again without a click.
      if (event->type() == QEvent::MouseButtonRelease && pressed_.isValid()) {
        // Let go elsewhere: the press it ends was this delegate's.
        view_->viewport()->update(view_->visualRect(pressed_));
        pressed_ = QPersistentModelIndex();
        return true;
      }
    }
  }
  // Otherwise only watches: the base class would take the viewport for an open editor.
  return false;
}

// Repaints just the cell left and the cell entered. `hovered_` is a persistent index, so it
// follows its cell when rows move and turns invalid when the row is removed.
void ActionCellDelegate::set_hovered(const QModelIndex& index) {
  // Moves within one cell arrive constantly and end here without any repainting.
  if (QPersistentModelIndex(index) == hovered_) return;
  QWidget* viewport = view_->viewport();
  // Must come before the assignment, which forgets the old cell; its underline or highlight would
  // otherwise stay on screen.
  if (hovered_.isValid()) viewport->update(view_->visualRect(hovered_));
  hovered_ = index;
  if (hovered_.isValid()) {
    viewport->update(view_->visualRect(hovered_));
    viewport->setCursor(Qt::PointingHandCursor);
  } else {
    viewport->unsetCursor();
  }
}

}  // namespace reports
