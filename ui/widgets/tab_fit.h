#pragma once

// A tab bar that shows every tab: no scroll arrows hiding the last ones. When the bar is too
// narrow for the whole texts, they are shortened with an ellipsis, and hovering a tab shows its
// whole text.

class QTabBar;

namespace ui_widgets {

void show_all_tabs(QTabBar* bar);

}  // namespace ui_widgets
