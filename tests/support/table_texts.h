#pragma once

// The texts a table widget shows, row by row (an empty cell as ""), and those of a view as its
// model gives them.

#include <QAbstractItemView>
#include <QStringList>
#include <QTableWidget>

#include <vector>

namespace testsupport {

using TableRows = std::vector<QStringList>;

inline TableRows table_rows(const QTableWidget* table) {
  TableRows rows;
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
    rows.push_back(cells);
  }
  return rows;
}

// A view's cell as its model gives it.
inline QString view_text(const QAbstractItemView* view, int row, int column) {
  return view->model()->index(row, column).data(Qt::DisplayRole).toString();
}

inline TableRows view_rows(const QAbstractItemView* view) {
  TableRows rows;
  for (int r = 0; r < view->model()->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < view->model()->columnCount(); ++c) cells << view_text(view, r, c);
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace testsupport
