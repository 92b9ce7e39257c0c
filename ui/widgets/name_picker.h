#pragma once

// Pickers of names a shop has tens of thousands of (customers, suppliers): the names sit in one
// string list model the picker shares instead of an item each, its list lays the rows out by one
// row's height rather than measuring every name, and typing completes from the same list.

#include <QStringList>

class QComboBox;

// Replaces the picker's entries and, for an editable picker, its completion list (see
// set_name_completion). The current choice is kept when it is still listed; an editable picker
// keeps its typed text otherwise. Emits no signal of the picker.
void set_picker_names(QComboBox* combo, const QStringList& entries, const QStringList& completion);

// Gives an editable picker a completer over `names` that offers every name holding the typed text
// as a name search folds both (core::name_search_key), replacing the completer the picker had. A
// picker that is not editable is left alone.
void set_name_completion(QComboBox* combo, const QStringList& names);
