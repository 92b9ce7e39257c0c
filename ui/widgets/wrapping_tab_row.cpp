/*
 * Mirrors a tab widget as checkable buttons in wrapping rows. A click sets the tab widget's
 * current index, and its currentChanged signal comes back to check the matching button. Both
 * directions rely on a button's id and list position being its tab index, so refresh() must follow
 * a change to the tabs.
 */
#include "ui/widgets/wrapping_tab_row.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace ui_widgets {
namespace {

constexpr const char* kRowProperty = "_wrapping_tab_row";
constexpr int kSpacing = 4;

}  // namespace

WrappingTabRow::WrappingTabRow(QTabWidget* tabs, QWidget* parent) : QWidget(parent), tabs_(tabs) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  group_.setExclusive(true);
  tabs->setProperty(kRowProperty, QVariant::fromValue<QObject*>(this));
  tabs->tabBar()->hide();
  // idClicked comes from user clicks and not from setChecked(), so mark_current() cannot loop back
  // into this handler.
  QObject::connect(&group_, &QButtonGroup::idClicked, this, [this](int index) {
    if (tabs_) tabs_->setCurrentIndex(index);
  });
  QObject::connect(tabs, &QTabWidget::currentChanged, this, [this](int index) { mark_current(index); });
  refresh();
}

WrappingTabRow* WrappingTabRow::of(const QTabWidget* tabs) {
  return tabs ? dynamic_cast<WrappingTabRow*>(tabs->property(kRowProperty).value<QObject*>()) : nullptr;
}

void WrappingTabRow::show_tabs(QTabWidget* tabs, bool shown) {
  if (WrappingTabRow* row = of(tabs)) {
    // With a row in place the bar stays hidden whatever `shown` says.
    tabs->tabBar()->hide();
    row->setVisible(shown);
  } else {
    tabs->tabBar()->setVisible(shown);
  }
}

void WrappingTabRow::refresh() {
  // A deleted button leaves group_ by itself, which frees its id for the new one.
  qDeleteAll(buttons_);
  buttons_.clear();
  if (!tabs_) return;
  for (int i = 0; i < tabs_->count(); ++i) {
    auto* button = new QPushButton(tabs_->tabIcon(i), tabs_->tabText(i), this);
    button->setIconSize(tabs_->iconSize());
    button->setToolTip(tabs_->tabToolTip(i));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setProperty(kButtonProperty, true);
    button->setEnabled(tabs_->isTabEnabled(i));
    // Needed for shown tabs too: a child added to a widget already on screen stays hidden until it
    // is shown explicitly.
    button->setVisible(tabs_->isTabVisible(i));
    group_.addButton(button, i);
    buttons_.append(button);
  }
  mark_current(tabs_->currentIndex());
  arrange(width(), true);
  updateGeometry();
}

void WrappingTabRow::mark_current(int index) {
  if (index >= 0 && index < buttons_.size()) buttons_[index]->setChecked(true);
}

// Measuring and moving share this one pass, so heightForWidth() agrees with the rows that are then
// laid out.
int WrappingTabRow::arrange(int width, bool move) const {
  int x = 0;
  int y = 0;
  int row_height = 0;
  for (QPushButton* button : buttons_) {
    // isHidden() rather than !isVisible(): before the row itself is shown no button is visible,
    // yet sizes are already asked for.
    if (button->isHidden()) continue;
    const QSize size = button->sizeHint();
    // x > 0 lets a button wider than the row keep a row of its own. At width 200 with buttons 90
    // wide, the second starts at 94 and ends at 184; the third would end at 278, so it wraps.
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += row_height + kSpacing;
      row_height = 0;
    }
    if (move) button->setGeometry(x, y, size.width(), size.height());
    x += size.width() + kSpacing;
    row_height = std::max(row_height, size.height());
  }
  return y + row_height;
}

QSize WrappingTabRow::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const QPushButton* button : buttons_) {
    if (button->isHidden()) continue;
    width += (width > 0 ? kSpacing : 0) + button->sizeHint().width();
    height = std::max(height, button->sizeHint().height());
  }
  return {width, height};
}

QSize WrappingTabRow::minimumSizeHint() const {
  int width = 0;
  for (const QPushButton* button : buttons_)
    if (!button->isHidden()) width = std::max(width, button->sizeHint().width());
  return {width, sizeHint().height()};
}

int WrappingTabRow::heightForWidth(int width) const { return arrange(width, false); }

void WrappingTabRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(width(), true);
}

}  // namespace ui_widgets
