#pragma once

// The tabs of a tab widget as buttons in rows that wrap where the width runs out, for a tab widget
// with more tabs than one bar can show whole beside the side menu. The tab widget keeps its pages,
// texts and current index; its own bar stays hidden while this row stands in for it. The current
// tab's button is checked (the theme colours it as the chosen tab).

#include <QButtonGroup>
#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QTabWidget;

namespace ui_widgets {

class WrappingTabRow : public QWidget {
 public:
  // The dynamic property that marks the row's buttons for the theme's sheet.
  static constexpr const char* kButtonProperty = "subTabButton";

  explicit WrappingTabRow(QTabWidget* tabs, QWidget* parent = nullptr);

  // The row standing in for the bar of `tabs`, if any.
  static WrappingTabRow* of(const QTabWidget* tabs);
  // Shows or hides the tabs of `tabs`: its row where it has one, else its own bar.
  static void show_tabs(QTabWidget* tabs, bool shown);

  // Reads the tabs again, after tabs were added, removed or renamed.
  void refresh();
  const QList<QPushButton*>& buttons() const { return buttons_; }

  // All buttons on one row; at least the widest button.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Lays the buttons out in rows `width` wide (moving them when `move`); the height they take.
  int arrange(int width, bool move) const;
  void mark_current(int index);

  QPointer<QTabWidget> tabs_;
  QList<QPushButton*> buttons_;
  QButtonGroup group_;
};

}  // namespace ui_widgets
