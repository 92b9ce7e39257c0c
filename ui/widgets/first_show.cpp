/*
 * An event filter waits for the widget's Show event, queues the fill on the event loop, and
 * deletes itself after the run.
 */
#include "ui/widgets/first_show.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace ui_widgets {
namespace {

class FirstShow : public QObject {
 public:
  FirstShow(QWidget* widget, std::function<void()> fill) : QObject(widget), fill_(std::move(fill)) {
    widget->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      // Taken off at the first Show, so hiding and showing again before the queued call runs
      // cannot queue a second fill.
      watched->removeEventFilter(this);
      // Queued on this object, a child of the widget: gone with it.
      QMetaObject::invokeMethod(this, [this] {
        fill_();
        deleteLater();
      }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> fill_;
};

}  // namespace

void on_first_show(QWidget* widget, std::function<void()> fill) { new FirstShow(widget, std::move(fill)); }

}  // namespace ui_widgets
