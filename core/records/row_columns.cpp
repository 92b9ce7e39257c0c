/*
 * Turns a row into cell pointers in the order of the wanted names, null where a name is absent,
 * and reuses the learnt key layout for rows of the same shape. The pointers hold only while the
 * row lives unchanged.
 */
#include "core/records/row_columns.h"

namespace core::db {

RowColumns::RowColumns(QStringList names) : names_(std::move(names)) {}

bool RowColumns::fill_from_shape(const Row& row) {
  if (row.size() != keys_.size()) return false;
  qsizetype i = 0;
  for (auto it = row.cbegin(); it != row.cend(); ++it, ++i) {
    // Compares buffer addresses, not text: equal text in another buffer counts as a new shape and
    // is learnt again.
    if (it.key().constData() != keys_.at(i).constData()) return false;
    if (slot_[static_cast<std::size_t>(i)] >= 0) cells_[static_cast<std::size_t>(slot_[static_cast<std::size_t>(i)])] = &it.value();
  }
  return true;
}

void RowColumns::learn(const Row& row) {
  keys_ = row.keys();
  slot_.assign(static_cast<std::size_t>(keys_.size()), -1);
  for (qsizetype k = 0; k < keys_.size(); ++k) slot_[static_cast<std::size_t>(k)] = static_cast<int>(names_.indexOf(keys_.at(k)));
}

const std::vector<const QVariant*>& RowColumns::read(const Row& row) {
  cells_.assign(static_cast<std::size_t>(names_.size()), nullptr);
  if (!fill_from_shape(row)) {
    learn(row);
    // The failed pass may have set some cells by the old layout, so they are cleared first.
    cells_.assign(static_cast<std::size_t>(names_.size()), nullptr);
    fill_from_shape(row);
  }
  return cells_;
}

}  // namespace core::db
