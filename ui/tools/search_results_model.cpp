/*
 * Keeps the full result of a search in one vector but reports only the first shown_ rows to the
 * view, which asks for more through canFetchMore and fetchMore. Each change to the reported rows
 * is wrapped in the matching begin and end calls, so the view's row count stays in step with
 * shown_. The delegate paints the last column as a push button from the model's display and
 * decoration data. A completed click or a key press there reads the row's record through
 * Qt::UserRole and passes it to the callback.
 */
#include "ui/tools/search_results_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

#include <algorithm>

namespace utils {

// The table is flat, so a valid parent has no children. Rows beyond shown_ exist in hits_ but not
// for the view; shown_ never exceeds the size of hits_.
int SearchResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int SearchResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return QVariant();
  const Hit& row = hits_[static_cast<std::size_t>(index.row())];
  // Answered before the column is looked at, so the record can be read from any cell of the row.
  if (role == Qt::UserRole) return row.record;
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::DecorationRole) return QVariant();
  if (role == Qt::DecorationRole) return index.column() == GO_COLUMN ? QVariant(go_icon_) : QVariant();
  switch (index.column()) {
    case 0:
      return row.type_text;
    case 1:
      return row.name;
    case 2:
      return row.details;
    // Only the go column gets here. It has a text to display but no tool tip.
    default:
      return role == Qt::DisplayRole ? QVariant(go_text_) : QVariant();
  }
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers_.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool SearchResultsModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && shown_ < hit_count();
}

// With 2500 hits, shown_ goes from 1000 to 2000 and then to 2500, after which canFetchMore turns
// false.
void SearchResultsModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || shown_ >= hit_count()) return;
  const int last = std::min(shown_ + FETCH_STEP, hit_count()) - 1;
  // Qt expects the last row inclusive: going from 1000 to 2000 rows announces rows 1000 to 1999.
  beginInsertRows(QModelIndex(), shown_, last);
  shown_ = last + 1;
  endInsertRows();
}

void SearchResultsModel::set_headers(const QStringList& headers) {
  headers_ = headers;
  emit headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
}

void SearchResultsModel::set_go_button(const QString& text, const QIcon& icon) {
  go_text_ = text;
  go_icon_ = icon;
}

void SearchResultsModel::set_hits(std::vector<Hit> hits) {
  beginResetModel();
  hits_ = std::move(hits);
  // Must follow the move, since hit_count reads hits_. The first page is visible without a fetch,
  // and an empty result gives 0.
  shown_ = std::min(hit_count(), FETCH_STEP);
  endResetModel();
}

void SearchResultsModel::clear() { set_hits({}); }

void SearchResultsModel::append(Hit hit) {
  // Rows not yet handed over stay behind the fetch; an appended row joins them.
  if (shown_ < hit_count()) {
    // No insert is announced, because the row lies beyond what the view knows about.
    hits_.push_back(std::move(hit));
    return;
  }
  beginInsertRows(QModelIndex(), shown_, shown_);
  hits_.push_back(std::move(hit));
  ++shown_;
  endInsertRows();
}

SearchGoButtonDelegate::SearchGoButtonDelegate(std::function<void(const QVariantMap&)> on_go, QObject* parent)
    : QStyledItemDelegate(parent), on_go_(std::move(on_go)) {}

// Leaves a margin of 2 pixels on each side, so a 100 by 30 cell holds a 96 by 26 button. Painting
// and mouse hit testing share it, so clicks on the margin do not count.
QRect SearchGoButtonDelegate::button_rect(const QRect& cell) { return cell.adjusted(2, 2, -2, -2); }

namespace {

QStyleOptionButton button_option(const QStyleOptionViewItem& option, const QModelIndex& index, bool pressed) {
  QStyleOptionButton button;
  button.rect = SearchGoButtonDelegate::button_rect(option.rect);
  button.text = index.data(Qt::DisplayRole).toString();
  button.icon = index.data(Qt::DecorationRole).value<QIcon>();
  button.iconSize = QSize(16, 16);
  button.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
  if (option.state & QStyle::State_HasFocus) button.state |= QStyle::State_HasFocus;
  button.palette = option.palette;
  button.fontMetrics = option.fontMetrics;
  return button;
}

QStyle* style_of(const QStyleOptionViewItem& option) {
  return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

void SearchGoButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  if (index.column() != SearchResultsModel::GO_COLUMN) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The validity check matters because pressed_ is an invalid index whenever no button is held
  // down.
  const QStyleOptionButton button = button_option(option, index, pressed_.isValid() && pressed_ == index);
  style_of(option)->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

QSize SearchGoButtonDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (index.column() != SearchResultsModel::GO_COLUMN) return QStyledItemDelegate::sizeHint(option, index);
  const QStyleOptionButton button = button_option(option, index, false);
  const int text_width = option.fontMetrics.horizontalAdvance(button.text);
  const QSize contents(text_width + button.iconSize.width() + 8,
                       std::max(option.fontMetrics.height(), button.iconSize.height()));
  // The extra 4 pixels each way make up for the margins that button_rect takes off.
  return style_of(option)->sizeFromContents(QStyle::CT_PushButton, &button, contents, option.widget) + QSize(4, 4);
}

bool SearchGoButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
  if (index.column() != SearchResultsModel::GO_COLUMN)
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a fast pair as a double click. Without this case, the release
    // after it would find no pressed button and be ignored.
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !button_rect(option.rect).contains(mouse->position().toPoint()))
        return false;
      // A persistent index follows its row when others are inserted and turns invalid on a model
      // reset, so a release after new results arrive triggers nothing.
      pressed_ = index;
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Read before pressed_ is cleared. Pressing one row's button and releasing over another's
      // does nothing, and neither does releasing outside the rectangle.
      const bool was_pressed = pressed_.isValid() && pressed_ == index;
      pressed_ = QPersistentModelIndex();
      if (!was_pressed || !button_rect(option.rect).contains(mouse->position().toPoint())) return false;
      // The record is copied first: navigating may start a new search that resets the model.
      const QVariantMap record = index.data(Qt::UserRole).toMap();
      if (on_go_) on_go_(record);
      return true;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Select) return false;
      const QVariantMap record = index.data(Qt::UserRole).toMap();
      if (on_go_) on_go_(record);
      return true;
    }
    default:
      return false;
  }
}

// Also gives nullptr when the view shows another kind of model, including a proxy placed over this
// one.
SearchResultsModel* search_results_model(QTableView* view) {
  return view ? qobject_cast<SearchResultsModel*>(view->model()) : nullptr;
}

}  // namespace utils
