#pragma once

// The texts of a combo box's entries, in order.

#include <QComboBox>
#include <QStringList>

namespace testsupport {

inline QStringList combo_items(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

}  // namespace testsupport
