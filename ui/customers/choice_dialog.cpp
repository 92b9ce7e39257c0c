/*
 * Lays out a small choice dialog from a list of text and value pairs, and reads a person's name
 * out of a loosely typed value. The build step runs once from a subclass and creates a button per
 * choice; a click passes that choice's value to the subclass's handler, while the cancel button
 * goes straight to the dialog's reject.
 */
#include "ui/customers/choice_dialog.h"

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantMap>

namespace crm {

ChoiceDialog::ChoiceDialog(QWidget* parent) : QDialog(parent) {}

void ChoiceDialog::build(const core::SafeLangDict& lang, const QString& header, bool rich_header,
                         const QList<Choice>& choices, int button_height, int minimum_width, int minimum_height) {
  if (minimum_height > 0)
    setMinimumSize(minimum_width, minimum_height);
  else
    setMinimumWidth(minimum_width);
  auto* layout = new QVBoxLayout(this);
  header_label = new QLabel(header, this);
  // A person's name is shown as typed, never read as markup.
  header_label->setTextFormat(rich_header ? Qt::RichText : Qt::PlainText);
  if (!rich_header) header_label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12px;"));
  layout->addWidget(header_label);
  layout->addWidget(new QLabel(this));

  for (qsizetype i = 0; i < choices.size(); ++i) {
    auto* button = new QPushButton(choices[i].text, this);
    button->setMinimumHeight(button_height);
    button->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    // The index is shifted by one for the key: choices[0] answers to 1, choices[2] to 3.
    button->setShortcut(QKeySequence(QString::number(i + 1)));
    if (i == 0) {
      button->setDefault(true);
      button->setAutoDefault(true);
    }
    const QString value = choices[i].value;
    // The lambda owns a copy of the value, because the list belongs to the caller and may be gone
    // when the button is clicked.
    connect(button, &QPushButton::clicked, this, [this, value] { chosen(value); });
    layout->addWidget(button);
    choice_buttons << button;
  }
  layout->addStretch();
  cancel_button = new QPushButton(lang.get(QStringLiteral("cancel"), QStringLiteral("İptal")), this);
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(cancel_button);
}

// A record whose full_name is present but empty gives empty text. A map without that key falls
// through to toString, which also gives empty text, since a map has no string form.
QString choice_person_text(const QVariant& person) {
  if (person.typeId() == QMetaType::QVariantMap) {
    const QVariantMap record = person.toMap();
    if (record.contains(QStringLiteral("full_name"))) return record.value(QStringLiteral("full_name")).toString();
  }
  return person.toString();
}

}  // namespace crm
