#pragma once

// Texts a user cannot read whole on `root` or below, measured as the style paints them (the
// theme's fonts, padding and borders included). Each function gives one line per fault, naming the
// text and where it is.

#include <QStringList>

#include <functional>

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

// What `check` finds once the screen has settled: the event loop runs (layouts, column fits, pages
// built on first show) until `check` finds nothing, for at most `timeout_ms`; what it found last.
QStringList settled_faults(const std::function<QStringList()>& check, int timeout_ms = 60000);

}  // namespace testsupport
