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

// Installs one process-wide QtPrompts when no prompts are installed yet.
void install_qt_prompts();
