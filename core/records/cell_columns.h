#pragma once

// A few named cells of each row of a cell page, each the value the adapter would have put in the
// row's map: what RowColumns gives for row maps, for a reader that never builds the maps.

#include "core/database/cell_page.h"
#include "core/database/db_cells.h"

#include <QSet>
#include <QStringList>

#include <vector>

namespace core::db {

class CellColumns {
 public:
  CellColumns(const CellPage& page, const QStringList& names);
  // The cells of `row` in the order of the names; nullptr where the page has no such column. The
  // values live until the next read.
  const std::vector<const QVariant*>& read(qsizetype row);
  // The row as the adapter's map, for a mapping error's log line.
  Row whole_row(qsizetype row);
  // The non-empty texts of column `name`, as BaseManagerBase::_ids_in gives them from rows.
  QSet<QString> ids_in(const QString& name);

 private:
  const CellPage& page_;
  std::vector<int> column_;  // per name: the page's column, or -1
  std::vector<QVariant> values_;
  std::vector<const QVariant*> cells_;
  core::detail::LocalStamps stamps_;
};

}  // namespace core::db
