/*
 * Reads typed numbers out of line edits and words the refusal for a text that does not read. The
 * decimals a field keeps live in its validator, so the free functions serve a plain QLineEdit
 * carrying a TypedNumberValidator as well as a NumberField, whose methods forward to them. A text
 * goes through read_field_number to the core reader; typed_refusal takes that reading and adds the
 * name from field_label. typed_numbers_read applies this to the fields of a form and stops at the
 * first refusal.
 */
#include "ui/widgets/number_fields.h"

#include "modules/prompts.h"

#include <QAbstractSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The label of the form row holding `field`.
QString form_label(const QLineEdit* field) {
  for (const QWidget* holder = field->parentWidget(); holder; holder = holder->parentWidget()) {
    const auto* form = qobject_cast<const QFormLayout*>(holder->layout());
    if (!form) continue;
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
      // The field counts as held when it is the row's own widget or sits directly in the row's
      // layout, such as a box with a field and a button; deeper nesting does not match.
      const bool holds = item && (item->widget() == field || (item->layout() && item->layout()->indexOf(field) >= 0));
      QLayoutItem* label_item = form->itemAt(row, QFormLayout::LabelRole);
      const auto* label = label_item ? qobject_cast<const QLabel*>(label_item->widget()) : nullptr;
      if (holds && label) return label_without_colon(label->text());
    }
  }
  return QString();
}

}  // namespace

QString label_without_colon(QString text) {
  // Trimmed again after the cut, for a space before the colon: "Miktar : " becomes "Miktar :",
  // then "Miktar ", then "Miktar". Only one colon is taken off.
  text = text.trimmed();
  if (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.trimmed();
}

// Every negative count is stored as -1, so places_ means no limit (-1), whole pieces (0) or a
// number of decimals.
TypedNumberValidator::TypedNumberValidator(int places, QObject* parent)
    : QValidator(parent), places_(std::max(places, -1)) {}

QValidator::State TypedNumberValidator::validate(QString&, int&) const { return Acceptable; }

TypedNumberValidator* typed_number_validator(int places, QObject* parent) {
  return new TypedNumberValidator(places, parent);
}

NumberField::NumberField(int places, QWidget* parent, const QString& label) : QLineEdit(parent), label_(label) {
  // The field owns its validator, which also holds its decimals: replacing it changes what
  // places() and reading() return.
  setValidator(typed_number_validator(places, this));
}

int NumberField::places() const { return field_places(this); }

QString NumberField::label() const { return field_label(this); }

core::TypedNumber NumberField::reading() const { return read_field_number(this); }

std::optional<double> NumberField::figure() const {
  const core::TypedNumber typed = reading();
  if (!typed.value || !std::isfinite(typed.value->to_double())) return std::nullopt;
  return typed.value->to_double();
}

std::optional<double> NumberField::figure_or_zero() const {
  // Only a blank text counts as zero; one that does not read still gives nothing, so a caller can
  // tell the two apart.
  if (text().trimmed().isEmpty()) return 0.0;
  return figure();
}

QString NumberField::refusal() const { return typed_refusal(this); }

int field_places(const QLineEdit* field, int fallback) {
  // A whole-piece validator answers -1 here, not 0 and not the fallback. The cast is dynamic_cast
  // because the validator class has no Q_OBJECT; a null field ends in the fallback too.
  if (const auto* validator = dynamic_cast<const TypedNumberValidator*>(field ? field->validator() : nullptr))
    return validator->places();
  return fallback;
}

QString field_label(const QLineEdit* field, const QString& fallback) {
  if (!field) return fallback.isEmpty() ? QStringLiteral("Tutar") : fallback;
  // Reads label_ itself: label() calls this function, so using it here would recurse without end.
  if (const auto* number = dynamic_cast<const NumberField*>(field); number && !number->label_.isEmpty())
    return number->label_;
  const QString shown = form_label(field);
  if (!shown.isEmpty()) return shown;
  if (!fallback.isEmpty()) return fallback;
  const QString hint = field->placeholderText();
  // A placeholder without a letter, such as "0.00", is a sample figure and not a name.
  const bool worded = std::any_of(hint.begin(), hint.end(), [](QChar c) { return c.isLetter(); });
  return worded ? hint : QStringLiteral("Tutar");
}

core::TypedNumber read_field_number(const QLineEdit* field, int fallback_places) {
  // Amounts, weights, rates and counts: a sign typed into one would book the opposite movement.
  return core::read_unsigned_number(field ? field->text() : QString(), field_places(field, fallback_places));
}

QString typed_refusal(const QLineEdit* field, const QString& fallback_label) {
  if (!field || field->text().trimmed().isEmpty()) return QString();
  const core::TypedNumber typed = read_field_number(field);
  if (typed.fault == core::TypedNumberFault::none) return QString();
  const auto* validator = dynamic_cast<const TypedNumberValidator*>(field->validator());
  // A whole-piece field offers a whole number to type.
  const int sample_places = validator && validator->whole_pieces() ? 0 : field_places(field);
  return core::typed_number_refusal(field_label(field, fallback_label), field->text(), typed, sample_places);
}

QString fraction_refusal(const QLineEdit* field, const QString& fallback_label) {
  // The fault is set by hand because a whole-piece field's own reading has no decimal limit and so
  // reports none.
  core::TypedNumber fraction;
  fraction.fault = core::TypedNumberFault::too_many_decimals;
  return core::typed_number_refusal(field_label(field, fallback_label), field ? field->text() : QString(), fraction, 0);
}

bool typed_numbers_read(QWidget* form) {
  for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
    // Visibility is taken relative to the form, so the check also works before the form is shown;
    // a field on a hidden page is skipped.
    const auto* validator = dynamic_cast<const TypedNumberValidator*>(field->validator());
    // What the program wrote into a field nobody can type in is not judged as typed.
    if (!validator || !field->isVisibleTo(form) || field->isReadOnly()) continue;
    // A whole-piece field needs two readings: typed_refusal reads 2.5 without a limit and finds no
    // fault, then the reading with 0 places reports too many decimals.
    QString refusal = typed_refusal(field);
    if (refusal.isEmpty() && validator->whole_pieces() && !field->text().trimmed().isEmpty() &&
        core::read_typed_number(field->text(), 0).fault == core::TypedNumberFault::too_many_decimals)
      refusal = fraction_refusal(field);
    if (refusal.isEmpty()) continue;
    prompts::warning(form, QStringLiteral("Hata"), refusal);
    field->setFocus();
    return false;
  }
  return true;
}

void use_point_decimals(QAbstractSpinBox* spin) { spin->setLocale(QLocale::c()); }

}  // namespace ui
