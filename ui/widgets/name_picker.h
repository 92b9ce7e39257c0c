#pragma once

// Pickers of names a shop has tens of thousands of (customers, suppliers): the names sit in one
// string list model the picker shares instead of an item each, its list lays the rows out by one
// row's height rather than measuring every name, and typing completes from the same list.

#include <QStringList>

class QComboBox;

// Replaces the picker's entries and, for an editable picker, its completion list (names containing
// the typed text, any case). The current choice is kept when it is still listed; an editable
// picker keeps its typed text otherwise. Emits no signal of the picker.
void set_picker_names(QComboBox* combo, const QStringList& entries, const QStringList& completion);
