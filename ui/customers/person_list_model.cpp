/*
 * Serves the view from one full list of persons and a vector of positions into it, so a search
 * replaces the positions and leaves the persons in place. A new list and a new key both go through
 * the same matcher and end in a model reset. Cells, row numbers and the lookup of a shown row are
 * then read through the positions, so a view row must be mapped before it indexes the full list.
 */
#include "ui/customers/person_list_model.h"

#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

namespace crm {

PersonListModel::PersonListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

void PersonListModel::set_persons(PersonList persons) {
  // A shared holder lets the pool task own the old rows without copying them; the last reference
  // is dropped inside the task.
  auto previous = std::make_shared<PersonList>();
  beginResetModel();
  std::swap(*previous, persons_);
  persons_ = std::move(persons);
  // The old positions belong to the list just swapped out, so they are rebuilt before the reset
  // ends and views read again.
  shown_ = matching(search_, nullptr);
  endResetModel();
  if (!previous->rows.empty()) QThreadPool::globalInstance()->start([previous = std::move(previous)]() mutable { previous.reset(); });
}

void PersonListModel::show_matching(const QString& key) {
  // A reset makes views drop their selection, so an unchanged key must not cause one.
  if (key == search_) return;
  // A key typed onto the text looks only among the rows shown for it.
  std::vector<int> shown = matching(key, !search_.isEmpty() && key.startsWith(search_) ? &shown_ : nullptr);
  beginResetModel();
  shown_ = std::move(shown);
  search_ = key;
  endResetModel();
}

// Given `among`, the result keeps its order, so narrowing twice still yields list order.
std::vector<int> PersonListModel::matching(const QString& key, const std::vector<int>* among) const {
  std::vector<int> out;
  if (among) {
    for (const int at : *among)
      if (persons_.search_keys[static_cast<std::size_t>(at)].contains(key)) out.push_back(at);
    return out;
  }
  if (key.isEmpty()) {
    out.resize(persons_.rows.size());
    std::iota(out.begin(), out.end(), 0);
    return out;
  }
  for (std::size_t at = 0; at < persons_.search_keys.size(); ++at)
    if (persons_.search_keys[at].contains(key)) out.push_back(static_cast<int>(at));
  return out;
}

int PersonListModel::row_of(const QString& person_id) const {
  for (std::size_t row = 0; row < shown_.size(); ++row)
    if (persons_.rows[static_cast<std::size_t>(shown_[row])].id == person_id) return static_cast<int>(row);
  return -1;
}

bool PersonListModel::holds(const QString& person_id) const {
  return std::any_of(persons_.rows.begin(), persons_.rows.end(),
                     [&person_id](const PersonListRow& row) { return row.id == person_id; });
}

int PersonListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int PersonListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant PersonListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const PersonListRow& person = persons_.rows[static_cast<std::size_t>(shown_[static_cast<std::size_t>(index.row())])];
  // The id is given on the first column only; asking another cell of the row returns an empty
  // value.
  if (role == Qt::UserRole) return index.column() == 0 ? QVariant(person.id) : QVariant();
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0: return person.full_name;
    case 1: return person.phone_number;
    case 2: return person.address_first_line;
    default: return {};
  }
}

QVariant PersonListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole && section >= 0) {
    if (orientation == Qt::Horizontal && section < headers_.size()) return headers_.at(section);
    // A row keeps its number in the whole list while a search shows it among fewer.
    if (orientation == Qt::Vertical && section < rowCount()) return shown_[static_cast<std::size_t>(section)] + 1;
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace crm
