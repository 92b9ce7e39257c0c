#pragma once

// What each of the nine cells of the general report's activity table shows for one row, and
// which action a click on it runs.

#include "modules/reports/general_report_rows.h"

#include <QString>

namespace reports::general {

inline constexpr int kGeneralTableColumns = 9;
inline constexpr int kRemainingColumn = 6;
inline constexpr int kActionColumn = 8;

enum class CellAction {
  None,
  // A link: focus the row's person in the accounts panel and explain the balance effect.
  Remaining,
  // A button: list the row's barcodes.
  Barcodes,
  // A button: the consideration details of the row's description.
  Detail,
};

struct GeneralTableCell {
  // For a link or button, its caption.
  QString text;
  QString tooltip;
  CellAction action = CellAction::None;
};

GeneralTableCell general_report_table_cell(const GeneralReportRow& row, int column);

// What a click on the remaining-balance link passes on.
QString remaining_detail_of(const GeneralReportRow& row);
// The barcode entries a click on "Barkodları Görüntüle" lists; none when the row has no list.
QStringList barcode_entries_of(const GeneralReportRow& row);

}  // namespace reports::general
