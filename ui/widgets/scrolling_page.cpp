/*
 * Wraps a widget in a scroll area that owns it; the area has no parent until the caller places it.
 */
#include "ui/widgets/scrolling_page.h"

#include <QScrollArea>

namespace ui_widgets {

QScrollArea* scrolling_page(QWidget* content) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setFocusPolicy(Qt::NoFocus);
  area->setWidget(content);
  return area;
}

}  // namespace ui_widgets
