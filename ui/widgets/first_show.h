#pragma once

// Work a widget needs only once somebody sees it: a hidden page of a window that has just opened
// reads nothing.

#include <functional>

class QWidget;

namespace ui_widgets {

// Runs `fill` once, from the event loop right after `widget` is first shown (its children count
// as visible then). Nothing runs when the widget goes before that.
void on_first_show(QWidget* widget, std::function<void()> fill);

}  // namespace ui_widgets
