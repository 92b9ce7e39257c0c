/*
 * Looks up the wanted column names once, at construction, so that a later read goes by position
 * instead of by name. Cell reads, whole-row maps and id sets share one page and hand it the same
 * stamps_ object. The page is held by reference and has to outlive the reader.
 */
#include "core/records/cell_columns.h"

#include <algorithm>

namespace core::db {
namespace {

// The page's column named `name`, or -1.
int column_of(const CellPage& page, const QString& name) {
  const auto& columns = page.columns();
  const auto at =
      std::find_if(columns.begin(), columns.end(), [&](const CellPage::Column& c) { return c.name == name; });
  return at == columns.end() ? -1 : static_cast<int>(at - columns.begin());
}

}  // namespace

CellColumns::CellColumns(const CellPage& page, const QStringList& names)
    : page_(page), values_(static_cast<std::size_t>(names.size())), cells_(static_cast<std::size_t>(names.size())) {
  column_.reserve(static_cast<std::size_t>(names.size()));
  for (const QString& name : names) column_.push_back(column_of(page, name));
}

const std::vector<const QVariant*>& CellColumns::read(qsizetype row) {
  for (std::size_t i = 0; i < column_.size(); ++i) {
    if (column_[i] < 0) {
      cells_[i] = nullptr;
      continue;
    }
    values_[i] = page_.value(row, static_cast<std::size_t>(column_[i]), stamps_);
    // values_ is sized in the constructor and never grows, so this pointer stays good while later
    // reads overwrite the value behind it.
    cells_[i] = &values_[i];
  }
  return cells_;
}

Row CellColumns::whole_row(qsizetype row) { return page_.row_map(row, stamps_); }

QSet<QString> CellColumns::ids_in(const QString& name) {
  QSet<QString> ids;
  const int found = column_of(page_, name);
  if (found < 0) return ids;
  const auto column = static_cast<std::size_t>(found);
  for (qsizetype row = 0; row < page_.rows(); ++row) {
    const QVariant id = page_.value(row, column, stamps_);
    if (id.isNull()) continue;
    const QString text = id.toString();
    if (!text.isEmpty()) ids.insert(text);
  }
  return ids;
}

}  // namespace core::db
