#pragma once

// The form in which pages hand their widgets to the handlers that read them (a page record, a
// QVariantMap of widgets and plain values): a guarded pointer, so a destroyed widget reads as
// nullptr, never as a dangling one.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace ui_widgets {

QVariant registry_value(QObject* widget);
// The object under `key`: a guarded pointer's target, or a plain QObject pointer; else nullptr.
QObject* registry_object(const QVariantMap& entry, const QString& key);
template <class W>
W* registry_widget(const QVariantMap& entry, const QString& key) {
  return qobject_cast<W*>(registry_object(entry, key));
}

}  // namespace ui_widgets
