/*
 * Maps a row and a column number to the cell shown there. The remaining and action columns pick
 * their content and CellAction from several row fields; the other known columns show one field
 * with a tooltip equal to it. The functions that feed a click read the same row again, so they
 * must agree with the action its cell was given.
 */
#include "modules/reports/general_report_table.h"

namespace reports::general {
namespace {

GeneralTableCell text_cell(const QString& value) {
  const TooltippedCell cell = make_tooltipped_item(value);
  return GeneralTableCell{cell.text, cell.tooltip, CellAction::None};
}

// The link needs both a label and a person name. Its tooltip is the first filled one of detail,
// tooltip and label: with label "120", no detail and a tooltip of blanks only, it is "120", since
// the blanks are trimmed away.
GeneralTableCell remaining_cell(const GeneralReportRow& row) {
  const QString label = row.remaining_text.trimmed();
  const QString tooltip = row.remaining_tooltip.value_or(QString()).isEmpty()
                              ? label
                              : row.remaining_tooltip->trimmed();
  const QString detail = remaining_detail_of(row);
  if (!label.isEmpty() && !row.person_name.isEmpty()) {
    const QString shown_tip = !detail.isEmpty() ? detail : !tooltip.isEmpty() ? tooltip : label;
    return GeneralTableCell{label, shown_tip, CellAction::Remaining};
  }
  const QString text = label.isEmpty() ? QStringLiteral("-") : label;
  return GeneralTableCell{text, text, CellAction::None};
}

// A "detail" row without raw_json falls through to the "-" cell, so no button appears with nothing
// behind it.
GeneralTableCell action_cell(const GeneralReportRow& row) {
  if (row.action_kind == QLatin1String("barcodes")) {
    const QString caption = QStringLiteral("Barkodları Görüntüle");
    return GeneralTableCell{caption, caption, CellAction::Barcodes};
  }
  if (row.action_kind == QLatin1String("detail") && !row.raw_json.isEmpty()) {
    const QString caption = QStringLiteral("Detay");
    return GeneralTableCell{caption, caption, CellAction::Detail};
  }
  return text_cell(QStringLiteral("-"));
}

}  // namespace

GeneralTableCell general_report_table_cell(const GeneralReportRow& row, int column) {
  switch (column) {
    case 0: return text_cell(row.date_text);
    case 1: return text_cell(row.source);
    case 2: return text_cell(row.person_account);
    case 3: return text_cell(row.transaction);
    case 4: return text_cell(row.product_detail);
    case 5: return text_cell(row.payment_detail);
    case kRemainingColumn: return remaining_cell(row);
    case 7: return text_cell(row.depot);
    case kActionColumn: return action_cell(row);
    default: return {};
  }
}

QString remaining_detail_of(const GeneralReportRow& row) { return row.remaining_detail.value_or(QString()).trimmed(); }

QStringList barcode_entries_of(const GeneralReportRow& row) {
  if (row.action_payload.typeId() == QMetaType::QStringList) return row.action_payload.toStringList();
  if (row.action_payload.typeId() == QMetaType::QVariantList) {
    // A zero or null entry becomes "" here and keeps its place in the list.
    QStringList entries;
    for (const QVariant& entry : row.action_payload.toList()) entries << plain_text(entry);
    return entries;
  }
  return {};
}

}  // namespace reports::general
