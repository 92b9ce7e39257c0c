#include "ui/widgets/name_picker.h"

#include "core/text_case.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QCompleter>
#include <QListView>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringListModel>

#include <vector>

namespace {

constexpr int kPickerNameLength = 18;

// The role a name's search key is completed on.
constexpr int kSearchKeyRole = Qt::UserRole + 1;

// The names, and under kSearchKeyRole each one folded. The keys are made when a completion first
// asks for one: a refill fills every picker of the window, and most are never typed into.
class NameCompletionModel : public QAbstractListModel {
 public:
  NameCompletionModel(QStringList names, QObject* parent) : QAbstractListModel(parent), names_(std::move(names)) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= names_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return names_.at(index.row());
    if (role != kSearchKeyRole) return {};
    if (keys_.empty()) {
      keys_.reserve(static_cast<std::size_t>(names_.size()));
      for (const QString& name : names_) keys_.push_back(core::name_search_key(name));
    }
    return keys_[static_cast<std::size_t>(index.row())];
  }

 private:
  QStringList names_;
  mutable std::vector<QString> keys_;
};

// Completes on the folded names with the typed text folded the same way, and puts the name itself
// into the field. Its case rule stays Qt's case-blind one: the picker matches a typed text to its
// entries by it on Enter, and the folded texts are lower case already.
class NameCompleter : public QCompleter {
 public:
  explicit NameCompleter(QObject* parent) : QCompleter(parent) {
    setCompletionRole(kSearchKeyRole);
    setCaseSensitivity(Qt::CaseInsensitive);
    setFilterMode(Qt::MatchContains);
  }

  QStringList splitPath(const QString& path) const override { return {core::name_search_key(path)}; }
  QString pathFromIndex(const QModelIndex& index) const override { return index.data(Qt::DisplayRole).toString(); }
};

}  // namespace

void set_name_completion(QComboBox* combo, const QStringList& names) {
  if (!combo || !combo->isEditable()) return;
  // The popup is given before the names: a popup made over them would measure every name.
  auto* completer = new NameCompleter(combo);
  auto* popup = new QListView;
  popup->setUniformItemSizes(true);
  completer->setPopup(popup);
  completer->setModel(new NameCompletionModel(names, completer));
  const QPointer<QCompleter> previous = combo->completer();
  combo->setCompleter(completer);
  // One completer per refill must not pile up under the picker.
  if (previous && previous != completer && previous->parent() == combo) delete previous.data();
}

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
  set_name_completion(combo, completion);
}
