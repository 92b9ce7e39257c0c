#pragma once

// Typing into a widget key by key, any script: QTest's own keyClicks knows Latin-1 only.

#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

inline void type_keys(QWidget* widget, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace testsupport
