#pragma once

// Number fields take what the shop types in any of the forms the typed-number reader reads
// (core/decimal_mark.h) and book exactly that figure; spin boxes show a point before the decimals
// whatever locale the desktop gives Qt (under tr_TR.UTF-8 Qt's own default would show "1234,50").

#include "core/decimal_mark.h"

#include <QRegularExpressionValidator>

class QAbstractSpinBox;
class QLineEdit;
class QObject;
class QWidget;

namespace ui {

// Keeps a field to digits, "." and "," (digits only for whole numbers) and remembers how many
// decimals the field keeps, so that a text is judged on reading, with a message, and never cut
// while it is typed.
class TypedNumberValidator : public QRegularExpressionValidator {
 public:
  TypedNumberValidator(int places, QObject* parent);
  // The decimals kept; -1 for a whole-number field, whose text can only be typed as digits and
  // whose callers judge a fraction set by code with their own message.
  int places() const { return places_; }

 private:
  int places_;
};

TypedNumberValidator* typed_number_validator(int places, QObject* parent);
// The decimals `field` keeps: its validator's, else `fallback`.
int field_places(const QLineEdit* field, int fallback = -1);
// The field's text read for its decimals.
core::TypedNumber read_field_number(const QLineEdit* field, int fallback_places = -1);
// The field's figure: 0 when it is empty, nothing when its text reads as no one finite figure.
std::optional<double> field_figure_or_zero(const QLineEdit* field);
// Whether no number field shown under `form` holds a text of two readings or of more decimals than
// it keeps; the first that does is named in a warning (by its form label) and gets the focus. A
// text that is no number at all is left to the caller's own message.
bool typed_numbers_read(QWidget* form);
// The spin box shows and reads its value with a point before the decimals.
void use_point_decimals(QAbstractSpinBox* spin);

}  // namespace ui
