/*
 * Captures the next result of the calling thread as raw cells in one shared byte buffer.
 * read_cells points the thread's capture slot at a local page and runs the statement; whoever
 * calls _take_cell_capture gets the page and empties the slot. _start then sets the columns and
 * _add_row appends the cells, after which value and row_map decode them on demand.
 */
#include "core/database/cell_page.h"

#include "core/errors.h"

#include <QScopeGuard>

#include <utility>

namespace core {
namespace {
thread_local CellPage* t_cell_capture = nullptr;
}

QStringList CellPage::column_names() const {
  QStringList names;
  names.reserve(static_cast<qsizetype>(columns_.size()));
  for (const Column& column : columns_) names << column.name;
  return names;
}

// Clears all four containers first, so the offsets of an earlier result cannot mix with the new
// bytes. The field starts zeroed because its text pointers would refer to the result's own memory.
void CellPage::_start(const MYSQL_FIELD* fields, unsigned int count) {
  columns_.clear();
  bytes_.clear();
  starts_.clear();
  lengths_.clear();
  for (unsigned int i = 0; i < count; ++i) {
    MYSQL_FIELD field{};
    field.type = fields[i].type;
    field.flags = fields[i].flags;
    field.charsetnr = fields[i].charsetnr;
    columns_.push_back({QString::fromUtf8(fields[i].name, static_cast<qsizetype>(fields[i].name_length)), field});
  }
}

// Offsets are stored, not pointers, since bytes_ may move as it grows. A row of "ab", NULL and ""
// gives starts 0, -1, 2 and lengths 2, 0, 0: the empty text keeps a real start and so differs from
// NULL.
void CellPage::_add_row(const char* const* cells, const unsigned long* lengths) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (cells[i] == nullptr) {
      starts_.push_back(-1);
      lengths_.push_back(0);
      continue;
    }
    starts_.push_back(static_cast<qsizetype>(bytes_.size()));
    lengths_.push_back(lengths[i]);
    bytes_.append(cells[i], lengths[i]);
  }
}

QVariant CellPage::value(qsizetype row, std::size_t column, detail::LocalStamps& stamps) const {
  const std::string_view bytes = cell(row, column);
  return detail::read_value(columns_[column].field, bytes.data(), static_cast<unsigned long>(bytes.size()), stamps);
}

Row CellPage::row_map(qsizetype row, detail::LocalStamps& stamps) const {
  Row map;
  for (std::size_t column = 0; column < columns_.size(); ++column)
    map.insert(columns_[column].name, value(row, column, stamps));
  return map;
}

CellPage read_cells(Cursor& cursor, const QString& query, const Params& params) {
  CellPage page;
  t_cell_capture = &page;
  // Empties the slot on a throw too; otherwise it would point at a destroyed page.
  const auto disarm = qScopeGuard([] { t_cell_capture = nullptr; });
  cursor.execute(query, params);
  // A slot still filled means that no result took the page.
  if (t_cell_capture != nullptr) throw DatabaseError(QStringLiteral("Imlec hucreleri veremedi"));
  return page;
}

namespace detail {
CellPage* _take_cell_capture() { return std::exchange(t_cell_capture, nullptr); }
}  // namespace detail

}  // namespace core
