#pragma once

// The rows of one statement as the connector's own cells, for a reader that writes them out as
// text and has no use for a map per row (the backup).

#include "core/database/db_adapters.h"
#include "core/database/db_cells.h"

#include <mysql.h>

#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace core {

class CellPage {
 public:
  // A result's column: its name and what the connector says of its cells (type, flags,
  // character set; the field's texts are not kept).
  struct Column {
    QString name;
    MYSQL_FIELD field;
  };

  const std::vector<Column>& columns() const { return columns_; }
  QStringList column_names() const;
  qsizetype rows() const { return static_cast<qsizetype>(starts_.size() / (columns_.empty() ? 1 : columns_.size())); }
  // The bytes of a cell; `data()` is null for NULL.
  std::string_view cell(qsizetype row, std::size_t column) const {
    const std::size_t at = static_cast<std::size_t>(row) * columns_.size() + column;
    const qsizetype start = starts_[at];
    return start < 0 ? std::string_view() : std::string_view(bytes_.data() + start, lengths_[at]);
  }

  // A cell's value as the adapter reads it into a row map, and the whole row as that map.
  QVariant value(qsizetype row, std::size_t column, detail::LocalStamps& stamps) const;
  Row row_map(qsizetype row, detail::LocalStamps& stamps) const;

  // For the connector.
  void _start(const MYSQL_FIELD* fields, unsigned int count);
  void _add_row(const char* const* cells, const unsigned long* lengths);

 private:
  std::vector<Column> columns_;
  std::string bytes_;
  std::vector<qsizetype> starts_;  // -1 for NULL
  std::vector<std::size_t> lengths_;
};

// Runs `query` on `cursor` and gives its rows as cells instead of maps; the statement is run,
// watched and cancelled as execute runs it. Throws DatabaseError as execute does.
CellPage read_cells(Cursor& cursor, const QString& query, const Params& params = {});

namespace detail {
// The page the calling thread's next result goes to instead of maps, or null; the connector
// takes it, so only one result is captured.
CellPage* _take_cell_capture();
}  // namespace detail

}  // namespace core
