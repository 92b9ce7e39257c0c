#pragma once

// Opens every page of a window in turn: every tab of every tab widget under it, pages built on
// first show included.

#include <QString>

#include <functional>

class QWidget;

namespace testsupport {

// "Tab > Sub-tab" of the page `w` is on.
QString page_path(const QWidget* w);

// Calls `visit` once with "(start)", then opens each tab not seen before, the deepest tab widget
// first so that a page's own tabs are seen while it is open, and calls `visit` with the path of the
// page now on screen. Pages are known by their path, so a category rebuilt on refresh (new tab
// widgets) is not visited again. Fails the test when pages keep appearing.
void visit_every_page(QWidget* root, const std::function<void(const QString&)>& visit);

}  // namespace testsupport
