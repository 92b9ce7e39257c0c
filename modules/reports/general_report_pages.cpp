/*
 * Rebuilds report rows from their sorted keys, a block at a time. The block store asks read_rows
 * for a range; the range's ids are split by record source, each source is read in one go, and the
 * rows are built in key order. A row's place in the result comes from its key alone, so the
 * records may arrive in any order.
 */
#include "modules/reports/general_report_pages.h"

#include <utility>

namespace reports::general {
// blocks_ takes its size from the member keys_, which declaration order fills first; the parameter
// has been moved from by then. The callback holds `this`, so the object must stay where it was
// built.
GeneralReportPages::GeneralReportPages(GeneralRowKeys keys, GeneralRecordReader reader,
                                       GeneralRowRules rules)
    : keys_(std::move(keys)),
      reader_(std::move(reader)),
      rules_(std::move(rules)),
      blocks_(keys_.keys.size(), [this](std::size_t first, std::size_t last) { return read_rows(first, last); }) {}

std::vector<GeneralReportRow> GeneralReportPages::read_rows(std::size_t first, std::size_t last) const {
  std::vector<GeneralReportRow> rows(last - first);
  QStringList ids[4];
  QStringList key_ids;
  for (std::size_t i = first; i < last; ++i) {
    key_ids << keys_.id(i);
    ids[static_cast<int>(keys_.keys[i].source)] << key_ids.back();
  }
  const auto events = records_by_id(reader_.events, ids[static_cast<int>(RowSource::CustomerEvent)]);
  const auto transactions = records_by_id(reader_.transactions, ids[static_cast<int>(RowSource::FinancialTransaction)]);
  const auto sales = records_by_id(reader_.sales, ids[static_cast<int>(RowSource::SaleFallback)]);
  const auto movements = records_by_id(reader_.stock_movements, ids[static_cast<int>(RowSource::StockMovement)]);
  for (std::size_t i = first; i < last; ++i) {
    const GeneralRowKey& key = keys_.keys[i];
    const QString& id = key_ids[static_cast<qsizetype>(i - first)];
    std::optional<GeneralReportRow> built;
    switch (key.source) {
      case RowSource::CustomerEvent:
        if (const auto it = events.constFind(id); it != events.constEnd())
          built = build_general_event_row(*it, rules_.event_text);
        break;
      case RowSource::FinancialTransaction:
        if (const auto it = transactions.constFind(id); it != transactions.constEnd())
          built = build_general_financial_row(*it, rules_.account_names, rules_.lang);
        break;
      case RowSource::SaleFallback:
        if (const auto it = sales.constFind(id); it != sales.constEnd()) built = build_general_sale_fallback_row(*it);
        break;
      case RowSource::StockMovement:
        if (const auto it = movements.constFind(id); it != movements.constEnd())
          built = build_general_stock_movement_row(*it);
        break;
    }
    // A key whose record is gone keeps its default row, so the rows after it still line up with
    // their keys.
    if (built) rows[i - first] = std::move(*built);
  }
  return rows;
}

}  // namespace reports::general
