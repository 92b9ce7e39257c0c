#pragma once

// What an item view shows, read through its model: the column titles and, per cell, the display
// text, else the caption of a push button placed in the cell, else an empty text. Serves a
// QTableWidget and a view over a lazy model alike.

#include "modules/reports/report_generator.h"

#include <QStringList>

class QAbstractItemView;

namespace reports {

struct ViewContents {
  QStringList headers;
  ReportRows rows;
};

// Raises when a column has no text title.
ViewContents view_contents(const QAbstractItemView& view);
// The column titles alone, on the same terms.
QStringList view_headers(const QAbstractItemView& view);

}  // namespace reports
