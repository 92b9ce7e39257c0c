#pragma once

// Number fields show and take a point before the decimals whatever locale the desktop gives Qt:
// under tr_TR.UTF-8 Qt's own default would show "1234,50" and refuse "1,234.5".

class QAbstractSpinBox;
class QDoubleValidator;
class QObject;

namespace ui {

// A validator of decimal numbers from `bottom` to `top` with at most `decimals` decimals.
QDoubleValidator* point_decimal_validator(double bottom, double top, int decimals, QObject* parent);
// The spin box shows and reads its value with a point before the decimals.
void use_point_decimals(QAbstractSpinBox* spin);

}  // namespace ui
