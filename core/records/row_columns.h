#pragma once

// A few named cells of each row of a result, found without a tree search per cell.

#include "core/database/db_adapters.h"

#include <QMetaType>
#include <QStringList>

#include <vector>

namespace core::db {

// The rows of one result share their key strings, so once a row's shape is learnt the next rows
// are matched by walking each once and comparing key data pointers; a row of another shape is
// learnt anew by name. The learnt keys are held, so their data cannot be freed and reused by other
// text while they are compared against.
class RowColumns {
 public:
  explicit RowColumns(QStringList names);
  // The cells of `row` in the order of the names; nullptr where the row has no such column.
  const std::vector<const QVariant*>& read(const Row& row);

 private:
  bool fill_from_shape(const Row& row);
  void learn(const Row& row);

  QStringList names_;
  QStringList keys_;       // the learnt shape, in the row's key order
  std::vector<int> slot_;  // per key of the shape: index into names_, or -1
  std::vector<const QVariant*> cells_;
};

// The cell or a null value where the row has no such column.
inline QVariant cell_value(const QVariant* cell) { return cell ? *cell : QVariant(); }

// Whether a cell read from the database holds no value (an empty text is a value).
inline bool is_null_cell(const QVariant& value) {
  return !value.isValid() || (value.isNull() && value.typeId() != QMetaType::QString);
}

}  // namespace core::db
