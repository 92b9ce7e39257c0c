#include "ui/widgets/qt_prompts.h"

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

namespace {

QMessageBox::Icon qt_icon(prompts::Icon icon) {
  switch (icon) {
    case prompts::Icon::Information: return QMessageBox::Information;
    case prompts::Icon::Warning: return QMessageBox::Warning;
    case prompts::Icon::Critical: return QMessageBox::Critical;
    case prompts::Icon::Question: return QMessageBox::Question;
    case prompts::Icon::NoIcon: break;
  }
  return QMessageBox::NoIcon;
}

QString file_kind(const QString& filter) {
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
  QString folder = last_save_folders().value(file_kind(filter));
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return proposed.isEmpty() ? folder : QDir(folder).filePath(proposed);
}

void remember_save_folder(const QString& filter, const QString& chosen) {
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
  const int escape = message.escape_button >= 0 && message.escape_button < count ? message.escape_button : count - 1;
  QList<QPushButton*> buttons;
  for (int i = 0; i < count; ++i) {
    const QMessageBox::ButtonRole role = i == escape ? QMessageBox::RejectRole
                                         : i == message.default_button ? QMessageBox::AcceptRole
                                                                       : QMessageBox::ActionRole;
    buttons.append(box.addButton(message.buttons[i], role));
  }
  if (message.default_button >= 0 && message.default_button < count) box.setDefaultButton(buttons[message.default_button]);
  box.setEscapeButton(buttons[escape]);
  box.exec();
  const int clicked = static_cast<int>(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
  return clicked >= 0 ? clicked : escape;
}

std::optional<QString> QtPrompts::text_input(QWidget* parent, const QString& title, const QString& label,
                                             const QString& text, bool password) {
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
  bool ok = false;
  // Qt's own default range: the caller sets no bounds.
  const double entered = QInputDialog::getDouble(parent, title, label, value, -2147483647, 2147483647, decimals, &ok);
  if (!ok) return std::nullopt;
  return entered;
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
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

void install_qt_prompts() {
  static QtPrompts qt_prompts;
  prompts::Prompts* previous = prompts::install(&qt_prompts);
  if (previous) prompts::install(previous);
}
