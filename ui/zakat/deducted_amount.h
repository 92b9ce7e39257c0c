#pragma once

#include <QRegularExpression>
#include <QString>

namespace zakat_ui {

// A deducted amount as the zakat pages show it: with a minus, unless it shows as zero.
inline QString deducted_amount(const QString& shown) {
  static const QRegularExpression nonzero_digit(QStringLiteral("[1-9]"));
  return shown.contains(nonzero_digit) ? QStringLiteral("-") + shown : shown;
}

}  // namespace zakat_ui
