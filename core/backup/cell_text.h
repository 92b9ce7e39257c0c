#pragma once

// The canonical text of rows read as the connector's cells: for every row the same bytes as
// canonical_json gives for the sync encoder's values of the adapter's row, written straight from
// the cells. Cells in the server's usual forms (integers, plain decimals, valid UTF-8 text) are
// copied as they are; any other cell is read as the adapter reads it and encoded as the sync
// encoder does. Dates and date-times are the one exception to the encoder's values: a real day's
// text is kept as the server holds it (a stamp with the ISO "T"), since a local date-time's value
// depends on the zone of the reader and an hour the clocks skipped has no local value of its own.

#include "core/database/cell_page.h"
#include "core/database/db_cells.h"

#include <string>
#include <vector>

namespace core::backup_service {

class CellText {
 public:
  // The members are `names` that are columns of `page`, each once; a name the result holds twice
  // takes its last column, as the adapter's row does.
  CellText(const CellPage& page, const QStringList& names);

  // `stamps` belongs to the calling thread; it may serve many pages.
  void append(std::string& out, qsizetype row, detail::LocalStamps& stamps) const;

 private:
  enum class Kind { Integer, Decimal, Date, Stamp, Text, Other };
  struct Member {
    std::string key;  // quoted, with its colon
    std::size_t column = 0;
    Kind kind = Kind::Other;
  };

  bool append_plain(std::string& out, Kind kind, std::string_view cell) const;

  const CellPage& page_;
  std::vector<Member> members_;
};

}  // namespace core::backup_service
