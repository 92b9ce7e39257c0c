/*
 * Wraps an object as a guarded pointer inside a QVariant and unwraps it again.
 */
#include "ui/widgets/widget_registry.h"

#include <QPointer>
#include <QWidget>

namespace ui_widgets {

QVariant registry_value(QObject* widget) { return QVariant::fromValue(QPointer<QObject>(widget)); }

QObject* registry_object(const QVariantMap& entry, const QString& key) {
  const QVariant value = entry.value(key);
  if (!value.isValid()) return nullptr;
  // Metatypes must match exactly, so each guarded pointer type needs its own branch, also the
  // QWidget form that registry_value does not write.
  if (value.metaType() == QMetaType::fromType<QPointer<QObject>>()) return value.value<QPointer<QObject>>().data();
  if (value.metaType() == QMetaType::fromType<QPointer<QWidget>>()) return value.value<QPointer<QWidget>>().data();
  return value.value<QObject*>();
}

}  // namespace ui_widgets
