#pragma once

// Table headers whose text is not shown whole: for every horizontal header shown on `root` or
// below, each section narrower than the style needs for its text as it paints it (the theme's
// bold section font, padding and border included).

#include <QStringList>

class QWidget;

namespace testsupport {

// One line per cut section: "header "<text>" cut (<width> < <needed>) in <table>".
QStringList cut_headers(QWidget* root);

}  // namespace testsupport
