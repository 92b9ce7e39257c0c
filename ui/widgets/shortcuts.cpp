/*
 * Binds keys to callbacks per widget and refuses a second binding of the same key on one widget.
 * The registry maps a widget's address to its actions by key text, and an entry goes when its
 * widget is destroyed.
 */
#include "ui/widgets/shortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QWidget>

ShortcutManager::ShortcutManager(Logger logger) : _logger(logger) {}

ShortcutManager::~ShortcutManager() = default;

QAction* ShortcutManager::add(QWidget* widget, const QString& key, std::function<void()> callback,
                              const QString& description) {
  if (!widget) return nullptr;
  const QWidget* widget_id = widget;
  if (!_registry.contains(widget_id)) {
    _registry.insert(widget_id, {});
    // Without this, a new widget at the same address would inherit the old bindings.
    QObject::connect(widget, &QObject::destroyed, &_guard, [this, widget_id](QObject*) { _registry.remove(widget_id); });
  }
  const QKeySequence sequence(key);
  // Normalised so that "ctrl+s" and "Ctrl+S" collide.
  const QString normalized = sequence.toString(QKeySequence::NativeText);
  auto& bindings = _registry[widget_id];
  if (bindings.contains(normalized)) {
    const QPointer<QAction>& existing = bindings.value(normalized);
    QString name = widget->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(widget->metaObject()->className());
    // The action may have been deleted while its key stays registered.
    const QString existing_text = existing ? existing->text() : QString();
    qCWarning(_logger, "Shortcut collision (skipped): widget=%s key=%s existing=%s", qUtf8Printable(name),
              qUtf8Printable(normalized), qUtf8Printable(existing_text));
    return nullptr;
  }
  auto* action = new QAction(description.isEmpty() ? normalized : description, widget);
  action->setShortcut(sequence);
  // Fires only while the widget or a child has focus, so other widgets can reuse the key.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(action, &QAction::triggered, action, [callback = std::move(callback)]() {
    if (callback) callback();
  });
  widget->addAction(action);
  bindings.insert(normalized, action);
  return action;
}
