#pragma once

// The frame of the small choice dialogs that open before a quick entry: a header, numbered choice
// buttons pressed by their digit keys (the first one is the default, so Enter takes it), a stretch
// and a cancel button. A choice stores its value and accepts; cancel, Escape or closing rejects.

#include "core/config.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace crm {

class ChoiceDialog : public QDialog {
 public:
  QLabel* header_label = nullptr;
  QList<QPushButton*> choice_buttons;
  QPushButton* cancel_button = nullptr;

 protected:
  explicit ChoiceDialog(QWidget* parent);

  struct Choice {
    QString text;
    QString value;
  };
  // Builds the layout; each button hands its value to `chosen`. A minimum height of 0 sets only
  // the width.
  void build(const core::SafeLangDict& lang, const QString& header, bool rich_header, const QList<Choice>& choices,
             int button_height, int minimum_width, int minimum_height);
  virtual void chosen(const QString& value) = 0;
};

// The person a dialog names: the `full_name` of a person record, else the value's text.
QString choice_person_text(const QVariant& person);

}  // namespace crm
