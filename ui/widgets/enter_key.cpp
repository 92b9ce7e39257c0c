#include "ui/widgets/enter_key.h"

#include "ui/widgets/number_fields.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

namespace {

class EnterStaysInField : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // The field handles the key itself (returnPressed, editingFinished, its completer); the key
    // is then taken as used, so it does not travel on to the dialog.
    watched->event(event);
    event->accept();
    return true;
  }
};

}  // namespace

void keep_enter_in_field(QLineEdit* field) {
  if (field) field->installEventFilter(new EnterStaysInField(field));
}

QDialogButtonBox* accepting_ok_cancel(QDialog* dialog, std::initializer_list<QLineEdit*> fields) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  // A number field whose text reads two ways is told about and the dialog stays open.
  const auto accept = [dialog] {
    if (typed_numbers_read(dialog)) dialog->accept();
  };
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  for (QLineEdit* field : fields) {
    QObject::connect(field, &QLineEdit::returnPressed, dialog, accept);
    keep_enter_in_field(field);
  }
  return buttons;
}

}  // namespace ui
