#pragma once

// A guard for combo boxes whose items are defined on another page: a mouse press on a combo box
// that lists no real item leads there instead of dropping down an empty list.

#include <functional>

class QComboBox;

namespace ui_widgets {

// True when an item's text is not blank; the edit text does not count.
bool combo_has_real_items(const QComboBox* combo);
// A press on the combo box while it has no real item runs `on_empty` instead of opening it.
void install_empty_combo_guard(QComboBox* combo, std::function<void()> on_empty);

}  // namespace ui_widgets
