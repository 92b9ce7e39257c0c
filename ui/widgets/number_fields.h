#pragma once

// Number fields take what the shop types in any of the forms the typed-number reader reads
// (core/decimal_mark.h) and book exactly that figure; spin boxes show a point before the decimals
// whatever locale the desktop gives Qt (under tr_TR.UTF-8 Qt's own default would show "1234,50").

#include "core/decimal_mark.h"

#include <QLineEdit>
#include <QValidator>

class QAbstractSpinBox;
class QObject;
class QWidget;

namespace ui {

// Marks a typed-number field and remembers how many decimals it keeps. It takes every key, so the
// field shows exactly what was typed and the text is judged on reading, with a message naming the
// field: a key dropped while typing would leave another figure (",5" as 5, "1e3" as 13) that reads
// well and is booked unseen.
class TypedNumberValidator : public QValidator {
 public:
  TypedNumberValidator(int places, QObject* parent);
  State validate(QString& text, int& pos) const override;
  // The decimals kept; -1 for a whole-piece field, which reads with no limit so that its screen
  // refuses a fraction with its own whole-pieces message.
  int places() const { return places_ > 0 ? places_ : -1; }
  bool whole_pieces() const { return places_ == 0; }

 private:
  int places_;
};

TypedNumberValidator* typed_number_validator(int places, QObject* parent);

// A number field that reads itself: it keeps `places` decimals (0: whole pieces, read as for the
// validator) and names itself in its messages by `label`, else by its form label or placeholder.
class NumberField : public QLineEdit {
  Q_OBJECT

 public:
  explicit NumberField(int places, QWidget* parent = nullptr, const QString& label = QString());

  int places() const;
  void set_label(const QString& label) { label_ = label; }
  // The name its messages give it.
  QString label() const;
  core::TypedNumber reading() const;
  // The figure it shows; nothing when its text reads as no one finite figure.
  std::optional<double> figure() const;
  // 0 when it is empty; nothing when its text reads as no one finite figure.
  std::optional<double> figure_or_zero() const;
  // The figure it shows, or `fallback` when it shows none.
  double figure_or(double fallback) const { return figure().value_or(fallback); }
  // Why its text is refused (no number, two readings, too many decimals), naming the field; empty
  // for a text that reads and for an empty field.
  QString refusal() const;

 private:
  friend QString field_label(const QLineEdit* field, const QString& fallback);
  QString label_;
};

// A label's text as a message names its field: no colon after it ("Miktar:" is 'Miktar').
QString label_without_colon(QString text);
// The decimals `field` keeps: its validator's, else `fallback`.
int field_places(const QLineEdit* field, int fallback = -1);
// The name a message gives `field`, as the screen shows it: a number field's own label, else its
// form label without the colon, else `fallback`, else its placeholder, else "Tutar".
QString field_label(const QLineEdit* field, const QString& fallback = QString());
// The field's text read for its decimals; a figure below zero is refused, as no number field takes a sign.
core::TypedNumber read_field_number(const QLineEdit* field, int fallback_places = -1);
// Why the field's text is refused (no number, two readings, more decimals than it keeps), naming it
// by field_label(field, fallback_label) and offering a form its kind takes; empty for a text that
// reads and for an empty field.
QString typed_refusal(const QLineEdit* field, const QString& fallback_label = QString());
// The refusal of a fraction where whole pieces are counted, naming the field and quoting its text.
QString fraction_refusal(const QLineEdit* field, const QString& fallback_label = QString());
// Whether every number field shown and editable under `form` reads as one figure it can keep (an
// empty one is left to the caller); the first that does not is named in a warning (by its label)
// and gets the focus. A whole-piece field also refuses a fraction.
bool typed_numbers_read(QWidget* form);
// The spin box shows and reads its value with a point before the decimals.
void use_point_decimals(QAbstractSpinBox* spin);

}  // namespace ui
