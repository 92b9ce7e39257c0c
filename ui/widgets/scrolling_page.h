#pragma once

// A page that scrolls when the window is smaller than it, so a page that grows (a settings page,
// a form of many rows) never makes the window taller than a 1024 x 768 screen: a frameless scroll
// area around `content`, which becomes the page.

class QScrollArea;
class QWidget;

namespace ui_widgets {

QScrollArea* scrolling_page(QWidget* content);

}  // namespace ui_widgets
