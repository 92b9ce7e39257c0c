#pragma once

// Number fields take what the shop types in any of the forms the typed-number reader reads
// (core/decimal_mark.h) and book exactly that figure; spin boxes show a point before the decimals
// whatever locale the desktop gives Qt (under tr_TR.UTF-8 Qt's own default would show "1234,50").

#include "core/decimal_mark.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

class QAbstractSpinBox;
class QObject;
class QWidget;

namespace ui {

// Keeps a field to digits, "." and "," and remembers how many decimals the field keeps, so that a
// text is judged on reading, with a message, and never cut or changed while it is typed: "1,5" in
// a whole-piece field stays "1,5", reads as 1.5 and meets its screen's whole-pieces message, never
// taken as 15.
class TypedNumberValidator : public QRegularExpressionValidator {
 public:
  TypedNumberValidator(int places, QObject* parent);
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
  // Why its text is refused (two readings, a fraction of a whole piece, too many decimals),
  // naming the field; empty for a text that reads or is no number at all.
  QString refusal() const;

 private:
  friend QString field_label(const QLineEdit* field, const QString& fallback);
  QString label_;
};

// The decimals `field` keeps: its validator's, else `fallback`.
int field_places(const QLineEdit* field, int fallback = -1);
// The name a message gives `field`, as the screen shows it: a number field's own label, else its
// form label without the colon, else `fallback`, else its placeholder, else "Tutar".
QString field_label(const QLineEdit* field, const QString& fallback = QString());
// The field's text read for its decimals.
core::TypedNumber read_field_number(const QLineEdit* field, int fallback_places = -1);
// Why the field's text is refused (two readings, more decimals than it keeps), naming it by
// field_label(field, fallback_label) and offering a form its kind takes; empty for a text that
// reads or is no number at all.
QString typed_refusal(const QLineEdit* field, const QString& fallback_label = QString());
// Whether no number field shown under `form` holds a text of two readings, of more decimals than
// it keeps or a fraction in a whole-piece field; the first that does is named in a warning (by its
// label) and gets the focus. A text that is no number at all is left to the caller's own message.
bool typed_numbers_read(QWidget* form);
// The spin box shows and reads its value with a point before the decimals.
void use_point_decimals(QAbstractSpinBox* spin);

}  // namespace ui
