#include "ui/widgets/number_fields.h"

#include <QAbstractSpinBox>
#include <QDoubleValidator>
#include <QLocale>

namespace ui {

QDoubleValidator* point_decimal_validator(double bottom, double top, int decimals, QObject* parent) {
  auto* validator = new QDoubleValidator(bottom, top, decimals, parent);
  validator->setLocale(QLocale::c());
  return validator;
}

void use_point_decimals(QAbstractSpinBox* spin) { spin->setLocale(QLocale::c()); }

}  // namespace ui
