#pragma once

// The person list of the customer management screen as a model: fifty thousand persons are one
// list read off the window's thread and handed over whole, and a row's cells are made only when
// the view paints them. The search shows the rows whose folded name holds the folded text,
// without reading anything again.

#include "modules/crm/person_list.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace crm {

class PersonListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  PersonListModel(QStringList headers, QObject* parent = nullptr);

  // The rows of `persons` the search in force shows. The rows held before are freed on a pool
  // thread: a quarter of a million texts take the window's thread tens of ms.
  void set_persons(PersonList persons);
  void clear() { set_persons({}); }
  // Shows the rows whose search key contains `key` (core::name_search_key of the typed text);
  // empty shows every row.
  void show_matching(const QString& key);
  // The shown row of the person, -1 when it is not shown.
  int row_of(const QString& person_id) const;
  // Whether the person is among the rows, shown or not.
  bool holds(const QString& person_id) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  // The positions in persons_ whose key holds `key`, looking only at `among` when given.
  std::vector<int> matching(const QString& key, const std::vector<int>* among) const;

  QStringList headers_;
  PersonList persons_;
  // The rows shown, as positions in persons_, in list order.
  std::vector<int> shown_;
  QString search_;
};

}  // namespace crm
