#pragma once

// One Enter, one action. A line edit whose returnPressed runs an action lets the key go on to its
// dialog, which presses the default button: the same action a second time, after any message box
// the first one showed. keep_enter_in_field stops the key at the field once the field has handled
// it, so Enter elsewhere in the dialog still presses the default button.

#include <initializer_list>

class QDialog;
class QDialogButtonBox;
class QLineEdit;

namespace ui {

void keep_enter_in_field(QLineEdit* field);

// An OK / Cancel box for `dialog` with OK as its default button, and Enter in each of `fields`
// accepting the dialog once.
QDialogButtonBox* accepting_ok_cancel(QDialog* dialog, std::initializer_list<QLineEdit*> fields);

}  // namespace ui
