#include "core/records/cell_columns.h"

#include <algorithm>

namespace core::db {

CellColumns::CellColumns(const CellPage& page, const QStringList& names)
    : page_(page), values_(static_cast<std::size_t>(names.size())), cells_(static_cast<std::size_t>(names.size())) {
  const auto& columns = page.columns();
  column_.reserve(static_cast<std::size_t>(names.size()));
  for (const QString& name : names) {
    const auto at = std::find_if(columns.begin(), columns.end(), [&](const CellPage::Column& c) { return c.name == name; });
    column_.push_back(at == columns.end() ? -1 : static_cast<int>(at - columns.begin()));
  }
}

QVariant CellColumns::value(qsizetype row, std::size_t column) {
  const std::string_view bytes = page_.cell(row, column);
  return core::detail::read_value(page_.columns()[column].field, bytes.data(), static_cast<unsigned long>(bytes.size()),
                                  stamps_);
}

const std::vector<const QVariant*>& CellColumns::read(qsizetype row) {
  for (std::size_t i = 0; i < column_.size(); ++i) {
    if (column_[i] < 0) {
      cells_[i] = nullptr;
      continue;
    }
    values_[i] = value(row, static_cast<std::size_t>(column_[i]));
    cells_[i] = &values_[i];
  }
  return cells_;
}

Row CellColumns::whole_row(qsizetype row) {
  Row shown;
  for (std::size_t column = 0; column < page_.columns().size(); ++column)
    shown.insert(page_.columns()[column].name, value(row, column));
  return shown;
}

QSet<QString> CellColumns::ids_in(const QString& name) {
  QSet<QString> ids;
  const auto& columns = page_.columns();
  const auto at = std::find_if(columns.begin(), columns.end(), [&](const CellPage::Column& c) { return c.name == name; });
  if (at == columns.end()) return ids;
  const auto column = static_cast<std::size_t>(at - columns.begin());
  for (qsizetype row = 0; row < page_.rows(); ++row) {
    const QVariant id = value(row, column);
    if (id.isNull()) continue;
    const QString text = id.toString();
    if (!text.isEmpty()) ids.insert(text);
  }
  return ids;
}

}  // namespace core::db
