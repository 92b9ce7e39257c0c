#pragma once

// Draws the link and button cells of a report table over ReportTableModel and runs their click
// actions, so a table of 100,000 rows needs no widget per cell. A link is flat dark text
// (#202020), left-aligned and underlined while the mouse is over it; a button is drawn as a push
// button. Both show the pointing hand, answer a left click and the space key, and leave every
// other cell to the usual drawing.

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace reports {

class ActionCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // Becomes the view's delegate and watches its viewport for the mouse. With `presses_select`
  // false the mouse on a link or button leaves the view's selection and current cell alone, as a
  // button widget placed in the cell would.
  explicit ActionCellDelegate(QAbstractItemView* view, bool presses_select = true);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // The link or button under the mouse, invalid when none.
  QModelIndex hovered() const { return hovered_; }

 signals:
  // A link or button cell was clicked (or given the space key).
  void clicked(const QModelIndex& index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void set_hovered(const QModelIndex& index);

  QAbstractItemView* view_;
  const bool presses_select_;
  QPersistentModelIndex hovered_;
  QPersistentModelIndex pressed_;
};

// Whether the cell is drawn as a link or a button.
bool is_action_cell(const QModelIndex& index);

}  // namespace reports
