#pragma once

// The person list of the customer management screen as a model: fifty thousand persons are one
// list read off the window's thread and handed over whole, and a row's cells are made only when
// the view paints them. The search shows the rows whose lowered name holds the lowered text,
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

  // Every row of `persons` shown; a search in force before is dropped. The rows held before are
  // freed on a pool thread: a quarter of a million texts take the window's thread tens of ms.
  void set_persons(PersonList persons);
  void clear() { set_persons({}); }
  // Shows the rows whose lowered name contains `lowered` (person_list_key of the typed text);
  // empty shows every row.
  void show_matching(const QString& lowered);
  // The shown row of the person, -1 when it is not shown.
  int row_of(const QString& person_id) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QStringList headers_;
  PersonList persons_;
  // The rows shown, as positions in persons_, in list order.
  std::vector<int> shown_;
  QString search_;
};

}  // namespace crm
