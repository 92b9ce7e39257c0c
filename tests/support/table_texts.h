#pragma once

// The texts a table widget shows, row by row (an empty cell as "").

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

}  // namespace testsupport
