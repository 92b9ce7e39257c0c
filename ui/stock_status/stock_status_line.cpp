#include "ui/stock_status/stock_status_line.h"

#include <QEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

StockStatusLine::StockStatusLine(QWidget* page, QMainWindow* window) : QObject(page), page_(page), window_(window) {
  page->installEventFilter(this);
}

void StockStatusLine::set(const QString& line) {
  line_ = line;
  if (page_->isVisible()) write();
}

bool StockStatusLine::eventFilter(QObject* watched, QEvent* event) {
  // A window restored from the task bar shows its pages again by itself: the bar keeps whatever
  // it said last.
  if (watched == page_ && event->type() == QEvent::Show && !event->spontaneous()) write();
  return QObject::eventFilter(watched, event);
}

void StockStatusLine::write() const {
  if (!line_.isEmpty() && window_) window_->statusBar()->showMessage(line_);
}
