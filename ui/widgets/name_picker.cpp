#include "ui/widgets/name_picker.h"

#include <QComboBox>
#include <QCompleter>
#include <QListView>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringListModel>

namespace {

constexpr int kPickerNameLength = 18;

}  // namespace

void set_picker_names(QComboBox* combo, const QStringList& entries, const QStringList& completion) {
  if (!combo) return;
  const QString remembered = combo->currentText();
  const QSignalBlocker blocker(combo);
  if (auto* names_model = qobject_cast<QStringListModel*>(combo->model()); names_model && names_model->parent() == combo)
    names_model->setStringList(entries);
  else
    combo->setModel(new QStringListModel(entries, combo));
  // Every row is one line of text: the list need not measure fifty thousand names to open.
  if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
  // Sized by a name's usual length, not by measuring every name whenever a layout asks.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (combo->minimumContentsLength() == 0) combo->setMinimumContentsLength(kPickerNameLength);
  const int found = static_cast<int>(entries.indexOf(remembered));
  if (found >= 0)
    combo->setCurrentIndex(found);
  else if (combo->isEditable())
    combo->setEditText(remembered);
  if (!combo->isEditable()) return;
  // The popup is given before the names: a popup made over them would measure every name.
  auto* completer = new QCompleter(combo);
  auto* popup = new QListView;
  popup->setUniformItemSizes(true);
  completer->setPopup(popup);
  completer->setModel(new QStringListModel(completion, completer));
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchContains);
  const QPointer<QCompleter> previous = combo->completer();
  combo->setCompleter(completer);
  // One completer per refill must not pile up under the picker.
  if (previous && previous != completer && previous->parent() == combo) delete previous.data();
}
