#pragma once

// The prompts layer: every message box, confirmation, simple input, item choice, file dialog and
// colour dialog goes through the one active `Prompts`. The program installs the Qt dialogs at start
// (ui/qt_prompts); tests install a scripted one that answers and records. Code without a window
// (the report writers) reaches it the same way and passes no parent.

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace prompts {

enum class Icon { NoIcon, Information, Warning, Critical, Question };

struct Message {
  Icon icon = Icon::Information;
  QString title;
  QString text;
  // Read as markup only when set, for a body whose values the caller escaped.
  bool rich_text = false;
  QWidget* parent = nullptr;
  // Button texts in order; none gives the platform's single "OK" button.
  QStringList buttons;
  // The button Enter presses, and the one Escape or closing the box stands for (-1: the last one).
  int default_button = 0;
  int escape_button = -1;
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Shows the box until a button is pressed; the index of that button in `buttons` (0 for the
  // single "OK" button).
  virtual int message(const Message& message) = 0;
  // The typed text, or nothing when cancelled.
  virtual std::optional<QString> text_input(QWidget* parent, const QString& title, const QString& label,
                                            const QString& text = QString(), bool password = false) = 0;
  // The chosen (or, when editable, typed) item, or nothing when cancelled.
  virtual std::optional<QString> item_choice(QWidget* parent, const QString& title, const QString& label,
                                             const QStringList& items, int current = 0, bool editable = false) = 0;
  // The typed number, read by the typed-number rule for `decimals` places (a text it refuses is
  // told and asked again), or nothing when cancelled; no bounds of its own.
  virtual std::optional<double> number_input(QWidget* parent, const QString& title, const QString& label,
                                             double value, int decimals) = 0;
  // The chosen path, empty when cancelled. `proposed` is a bare name or a path.
  virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter) = 0;
  virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
  // The chosen colour, or nothing when cancelled.
  virtual std::optional<QColor> colour(QWidget* parent, const QColor& initial, const QString& title) = 0;
};

// The prompts in use. Raises core::RidodaError when none is installed.
Prompts& active();
// Makes `prompts` (not owned; nullptr for none) the active one and gives back the previous one.
Prompts* install(Prompts* prompts);

// One-button boxes.
void information(QWidget* parent, const QString& title, const QString& text);
void warning(QWidget* parent, const QString& title, const QString& text);
void critical(QWidget* parent, const QString& title, const QString& text);
// A question with two buttons; true only when `yes_text` was pressed (closing counts as no).
bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& yes_text,
             const QString& no_text);

}  // namespace prompts
