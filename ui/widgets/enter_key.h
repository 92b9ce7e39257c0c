#pragma once

// One Enter, one action. A line edit whose returnPressed runs an action lets the key go on to its
// dialog, which presses the default button: the same action a second time, after any message box
// the first one showed. keep_enter_in_field stops the key at the field once the field has handled
// it, so Enter elsewhere in the dialog still presses the default button.

class QLineEdit;

namespace ui {

void keep_enter_in_field(QLineEdit* field);

}  // namespace ui
