#include "ui/widgets/empty_combo_guard.h"

#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QVariant>

#include <exception>

namespace {

class _Guard : public QObject {
 public:
  // Lives as the combo box's child, as long as the combo box.
  _Guard(QComboBox* combo, std::function<void()> on_empty);
  bool eventFilter(QObject* obj, QEvent* event) override;

 private:
  QComboBox* combo_;
  std::function<void()> on_empty_;
};

_Guard::_Guard(QComboBox* combo, std::function<void()> on_empty)
    : QObject(combo), combo_(combo), on_empty_(std::move(on_empty)) {}

bool _Guard::eventFilter(QObject* obj, QEvent* event) {
  if (obj == combo_ && event->type() == QEvent::MouseButtonPress && !ui_widgets::combo_has_real_items(combo_)) {
    // The press is consumed whatever the prompt does; its own failures are its business.
    try {
      if (on_empty_) on_empty_();
    } catch (const std::exception&) {
    }
    return true;
  }
  return QObject::eventFilter(obj, event);
}

}  // namespace

namespace ui_widgets {

bool combo_has_real_items(const QComboBox* combo) {
  for (int i = 0; i < combo->count(); ++i)
    if (!combo->itemText(i).trimmed().isEmpty()) return true;
  return false;
}

void install_empty_combo_guard(QComboBox* combo, std::function<void()> on_empty) {
  auto* guard = new _Guard(combo, std::move(on_empty));
  combo->installEventFilter(guard);
  combo->setProperty("_empty_combo_guard", QVariant::fromValue(static_cast<QObject*>(guard)));
}

}  // namespace ui_widgets
