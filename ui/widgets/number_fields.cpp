#include "ui/widgets/number_fields.h"

#include "modules/prompts.h"

#include <QAbstractSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

QRegularExpression field_pattern(int places) {
  // [0-9] rather than \d: Qt's expressions match every script's digits with \d.
  return QRegularExpression(places <= 0 ? QStringLiteral("^[0-9]*$") : QStringLiteral("^$|^[0-9][0-9.,]{0,29}$"));
}

// The name a message gives the field: its form label without the colon, else its placeholder.
QString field_label(const QLineEdit* field) {
  for (const QWidget* holder = field->parentWidget(); holder; holder = holder->parentWidget()) {
    const auto* form = qobject_cast<const QFormLayout*>(holder->layout());
    if (!form) continue;
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
      const bool holds = item && (item->widget() == field || (item->layout() && item->layout()->indexOf(field) >= 0));
      QLayoutItem* label_item = form->itemAt(row, QFormLayout::LabelRole);
      const auto* label = label_item ? qobject_cast<const QLabel*>(label_item->widget()) : nullptr;
      if (holds && label) {
        QString text = label->text().trimmed();
        if (text.endsWith(QLatin1Char(':'))) text.chop(1);
        return text.trimmed();
      }
    }
  }
  const QString placeholder = field->placeholderText();
  const bool worded = std::any_of(placeholder.begin(), placeholder.end(), [](QChar c) { return c.isLetter(); });
  return worded ? placeholder : QStringLiteral("Tutar");
}

}  // namespace

TypedNumberValidator::TypedNumberValidator(int places, QObject* parent)
    : QRegularExpressionValidator(field_pattern(places), parent), places_(places > 0 ? places : -1) {}

TypedNumberValidator* typed_number_validator(int places, QObject* parent) {
  return new TypedNumberValidator(places, parent);
}

int field_places(const QLineEdit* field, int fallback) {
  if (const auto* validator = dynamic_cast<const TypedNumberValidator*>(field ? field->validator() : nullptr))
    return validator->places();
  return fallback;
}

core::TypedNumber read_field_number(const QLineEdit* field, int fallback_places) {
  return core::read_typed_number(field ? field->text() : QString(), field_places(field, fallback_places));
}

std::optional<double> field_figure_or_zero(const QLineEdit* field) {
  if (!field || field->text().trimmed().isEmpty()) return 0.0;
  const core::TypedNumber typed = read_field_number(field);
  if (!typed.value || !std::isfinite(typed.value->to_double())) return std::nullopt;
  return typed.value->to_double();
}

bool typed_numbers_read(QWidget* form) {
  for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
    if (!dynamic_cast<const TypedNumberValidator*>(field->validator()) || !field->isVisibleTo(form)) continue;
    if (field->text().trimmed().isEmpty()) continue;
    const core::TypedNumber typed = read_field_number(field);
    // A text that is no number at all is left to the caller's own message.
    if (typed.fault != core::TypedNumberFault::two_readings && typed.fault != core::TypedNumberFault::too_many_decimals)
      continue;
    prompts::warning(form, QStringLiteral("Hata"),
                     core::typed_number_refusal(field_label(field), field->text(), typed, field_places(field)));
    field->setFocus();
    return false;
  }
  return true;
}

void use_point_decimals(QAbstractSpinBox* spin) { spin->setLocale(QLocale::c()); }

}  // namespace ui
