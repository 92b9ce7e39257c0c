#pragma once

// Texts a user cannot read whole on `root` or below, measured as the style paints them (the
// theme's fonts, padding and borders included). Each function gives one line per fault, naming the
// text and where it is.

#include <QStringList>

class QWidget;

namespace testsupport {

// Every horizontal table header shown: a section narrower than its text needs.
// "header "<text>" cut (<width> < <needed>) in <table>".
QStringList cut_headers(QWidget* root);

// Every tab bar shown: scroll arrows, a tab outside the bar, or tabs squeezed below what their
// texts need.
QStringList cut_tabs(QWidget* root);

// Every push button shown with a text: no room inside its padding, or narrower or lower than its
// icon and text.
QStringList cut_buttons(QWidget* root);

}  // namespace testsupport
