#pragma once

// The prompts layer shown with Qt's own dialogs; the program installs one at start.

#include "modules/prompts.h"

class QtPrompts : public prompts::Prompts {
 public:
  int message(const prompts::Message& message) override;
  std::optional<QString> text_input(QWidget* parent, const QString& title, const QString& label,
                                    const QString& text = QString(), bool password = false) override;
  std::optional<QString> item_choice(QWidget* parent, const QString& title, const QString& label,
                                     const QStringList& items, int current = 0, bool editable = false) override;
  std::optional<double> number_input(QWidget* parent, const QString& title, const QString& label, double value,
                                     int decimals) override;
  QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override;
  QString open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
  std::optional<QColor> colour(QWidget* parent, const QColor& initial, const QString& title) override;
};

// Where a save dialog starts: a proposed absolute path stays; a bare name goes into the folder the
// last file of the same kind (the filter's first "*.ext") was saved in, else the user's Documents.
QString save_dialog_start(const QString& proposed, const QString& filter);
// Keeps the folder of a chosen save path for the next dialog of the same kind.
void remember_save_folder(const QString& filter, const QString& chosen);

// Installs one process-wide QtPrompts when no prompts are installed yet.
void install_qt_prompts();
