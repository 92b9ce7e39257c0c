#pragma once

// The event filter of a counter page's combo boxes: a mouse press on a combo box that lists no real
// item leads to the page where its items are defined instead of dropping down an empty list.

#include <QObject>

#include <functional>

class QComboBox;

class _Guard : public QObject {
 public:
  // Lives as the combo box's child, as long as the combo box.
  _Guard(QComboBox* combo, std::function<void()> on_empty);
  bool eventFilter(QObject* obj, QEvent* event) override;

 private:
  QComboBox* combo_;
  std::function<void()> on_empty_;
};

namespace ui_widgets {

// True when an item's text is not blank; the edit text does not count.
bool combo_has_real_items(const QComboBox* combo);
// A press on the combo box while it has no real item runs `on_empty` instead of opening it.
void install_empty_combo_guard(QComboBox* combo, std::function<void()> on_empty);

}  // namespace ui_widgets
