/*
 * Shows the program's prompts as modal Qt dialogs and turns each answer into a return value, with
 * an empty optional or an empty path for a cancelled one. Numbers go through NumberPrompt, which
 * reports a refused text by way of QtPrompts::message and stays open. Save dialogs share a table
 * of folders by kind of file: save_dialog_start reads it and remember_save_folder fills it. The
 * table lives in memory and ends with the process.
 */
#include "ui/widgets/qt_prompts.h"

#include "ui/widgets/number_fields.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>

namespace {

// A number asked for as text and read by the typed-number rule: a text it refuses is told and the
// dialog stays open, so what is booked is what was typed.
class NumberPrompt : public QInputDialog {
 public:
  NumberPrompt(QWidget* parent, int decimals, std::function<void(QWidget*, const QString&)> tell)
      : QInputDialog(parent), decimals_(decimals), tell_(std::move(tell)) {
    // The mode comes first because the dialog makes its line edit on demand, and findChild needs
    // it to exist.
    setInputMode(QInputDialog::TextInput);
    if (auto* field = findChild<QLineEdit*>()) field->setValidator(ui::typed_number_validator(decimals, field));
  }

  // Empty until an accepted text reads as a number; done() fills it before the dialog closes.
  std::optional<double> value;

  // OK and Cancel both end here. Returning without the base call keeps exec() running, so a
  // refused text can be corrected; a cancel skips the reading and closes whatever was typed.
  void done(int result) override {
    if (result == QDialog::Accepted) {
      const core::TypedNumber typed = core::read_typed_number(textValue(), decimals_);
      if (!typed.value) {
        tell_(this, core::typed_number_refusal(windowTitle(), textValue(), typed, decimals_));
        return;
      }
      value = typed.value->to_double();
    }
    QInputDialog::done(result);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QInputDialog::showEvent(event);
    // With the proposed value selected, the first key typed replaces it.
    if (auto* field = findChild<QLineEdit*>()) field->selectAll();
  }

 private:
  int decimals_;
  std::function<void(QWidget*, const QString&)> tell_;
};

QMessageBox::Icon qt_icon(prompts::Icon icon) {
  switch (icon) {
    case prompts::Icon::Information: return QMessageBox::Information;
    case prompts::Icon::Warning: return QMessageBox::Warning;
    case prompts::Icon::Critical: return QMessageBox::Critical;
    case prompts::Icon::Question: return QMessageBox::Question;
    // There is no default label: NoIcon leaves the switch and takes the return below it.
    case prompts::Icon::NoIcon: break;
  }
  return QMessageBox::NoIcon;
}

QString file_kind(const QString& filter) {
  // Only the first extension counts: "Belge (*.pdf);;Tablo (*.xlsx)" gives "pdf". A filter without
  // one, such as "(*)", gives an empty key that all such filters share.
  static const QRegularExpression extension(QStringLiteral(R"(\*\.(\w+))"));
  return extension.match(filter).captured(1).toLower();
}

// Save folders of this session by kind of file; dialogs run on the GUI thread only.
QHash<QString, QString>& last_save_folders() {
  static QHash<QString, QString> folders;
  return folders;
}

}  // namespace

QString save_dialog_start(const QString& proposed, const QString& filter) {
  if (QFileInfo(proposed).isAbsolute()) return proposed;
  // A kind not saved yet gives an empty folder, and a remembered one may have been removed since,
  // so each candidate is checked before use: last folder, Documents, then home. With "/data/out"
  // remembered for pdf, "rapor.pdf" starts as "/data/out/rapor.pdf".
  QString folder = last_save_folders().value(file_kind(filter));
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return proposed.isEmpty() ? folder : QDir(folder).filePath(proposed);
}

void remember_save_folder(const QString& filter, const QString& chosen) {
  // A cancelled dialog gives an empty path, which must not replace the remembered folder.
  if (!chosen.isEmpty()) last_save_folders().insert(file_kind(filter), QFileInfo(chosen).absolutePath());
}

int QtPrompts::message(const prompts::Message& message) {
  QMessageBox box(message.parent);
  box.setIcon(qt_icon(message.icon));
  box.setWindowTitle(message.title);
  // Texts carry names, typed values and replies from the cloud: never read them as markup unless
  // the caller escaped every value in them.
  box.setTextFormat(message.rich_text ? Qt::RichText : Qt::PlainText);
  box.setText(message.text);
  if (message.buttons.isEmpty()) {
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return 0;
  }
  const int count = static_cast<int>(message.buttons.size());
  // An escape index out of range falls to the last button: with three buttons and -1, it is 2.
  const int escape = message.escape_button >= 0 && message.escape_button < count ? message.escape_button : count - 1;
  QList<QPushButton*> buttons;
  for (int i = 0; i < count; ++i) {
    // Escape is tested first, so a button that is both escape and default gets the reject role and
    // still becomes the default below. The style may order buttons by role, so the answer is
    // looked up in `buttons`, not by position on screen.
    const QMessageBox::ButtonRole role = i == escape ? QMessageBox::RejectRole
                                         : i == message.default_button ? QMessageBox::AcceptRole
                                                                       : QMessageBox::ActionRole;
    buttons.append(box.addButton(message.buttons[i], role));
  }
  if (message.default_button >= 0 && message.default_button < count) box.setDefaultButton(buttons[message.default_button]);
  box.setEscapeButton(buttons[escape]);
  box.exec();
  const int clicked = static_cast<int>(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
  // When no listed button was clicked, the answer is the escape button's index.
  return clicked >= 0 ? clicked : escape;
}

std::optional<QString> QtPrompts::text_input(QWidget* parent, const QString& title, const QString& label,
                                             const QString& text, bool password) {
  // `ok` tells a cancel from an empty text that was accepted.
  bool ok = false;
  const QString typed =
      QInputDialog::getText(parent, title, label, password ? QLineEdit::Password : QLineEdit::Normal, text, &ok);
  if (!ok) return std::nullopt;
  return typed;
}

std::optional<QString> QtPrompts::item_choice(QWidget* parent, const QString& title, const QString& label,
                                              const QStringList& items, int current, bool editable) {
  bool ok = false;
  const QString chosen = QInputDialog::getItem(parent, title, label, items, current, editable, &ok);
  if (!ok) return std::nullopt;
  return chosen;
}

std::optional<double> QtPrompts::number_input(QWidget* parent, const QString& title, const QString& label,
                                              double value, int decimals) {
  // The refusal's parent is the number dialog itself, so the warning opens over it.
  NumberPrompt dialog(parent, decimals, [this](QWidget* shown, const QString& text) {
    prompts::Message refusal;
    refusal.icon = prompts::Icon::Warning;
    refusal.title = QStringLiteral("Hata");
    refusal.text = text;
    refusal.parent = shown;
    message(refusal);
  });
  // The title is also the name that a refusal gives the number.
  dialog.setWindowTitle(title);
  dialog.setLabelText(label);
  // QString::number writes a point whatever the locale: 1234.5 with two decimals is proposed as
  // "1234.50".
  dialog.setTextValue(QString::number(value, 'f', decimals < 0 ? 0 : decimals));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Holds a figure here, as done() accepts only after setting it.
  return dialog.value;
}

QString QtPrompts::save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                                  const QString& filter) {
  const QString chosen = QFileDialog::getSaveFileName(parent, caption, save_dialog_start(proposed, filter), filter);
  remember_save_folder(filter, chosen);
  return chosen;
}

QString QtPrompts::open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                                  const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

std::optional<QColor> QtPrompts::colour(QWidget* parent, const QColor& initial, const QString& title) {
  const QColor chosen = QColorDialog::getColor(initial, parent, title);
  // A cancelled colour dialog returns an invalid colour.
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

void install_qt_prompts() {
  static QtPrompts qt_prompts;
  // Installing returns the prompts that were there before, and these are put back if there were
  // some. The object is static, so the installed pointer stays valid after this function returns.
  prompts::Prompts* previous = prompts::install(&qt_prompts);
  if (previous) prompts::install(previous);
}
