#include "ui/counter/empty_combo_guard.h"

#include "ui/window/ui_builder.h"

#include <QComboBox>
#include <QEvent>

#include <exception>

_Guard::_Guard(QComboBox* combo, std::function<void()> on_empty)
    : QObject(combo), combo_(combo), on_empty_(std::move(on_empty)) {}

bool _Guard::eventFilter(QObject* obj, QEvent* event) {
  if (obj == combo_ && event->type() == QEvent::MouseButtonPress && !InterfaceBuilder::_combo_has_real_items(combo_)) {
    // The press is consumed whatever the prompt does; its own failures are its business.
    try {
      if (on_empty_) on_empty_();
    } catch (const std::exception&) {
    }
    return true;
  }
  return QObject::eventFilter(obj, event);
}
