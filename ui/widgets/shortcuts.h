#pragma once

// Keyboard shortcuts bound to one page widget: live only while the focus is inside that page, so
// the same key can mean different things on different screens. A second binding of a key on the
// same page is refused and logged.

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QLoggingCategory;
class QWidget;

class ShortcutManager {
 public:
  // A logging category function as Q_LOGGING_CATEGORY defines it (lc_config for the window).
  using Logger = const QLoggingCategory& (*)();
  explicit ShortcutManager(Logger logger);
  ~ShortcutManager();
  ShortcutManager(const ShortcutManager&) = delete;
  ShortcutManager& operator=(const ShortcutManager&) = delete;

  // The new action, or nullptr when `widget` is absent or the key is already bound on it.
  QAction* add(QWidget* widget, const QString& key, std::function<void()> callback,
               const QString& description = QString());

  // Number of widgets with bindings (for tests).
  qsizetype widget_count() const { return _registry.size(); }

 private:
  Logger _logger;
  QHash<const QWidget*, QMap<QString, QPointer<QAction>>> _registry;
  // Parent of the destruction connections: they die with the registry, so a page destroyed after
  // the registry never reaches it.
  QObject _guard;
};
