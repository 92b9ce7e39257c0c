#include "modules/reports/general_report_pages.h"

#include <utility>

namespace reports::general {
GeneralReportPages::GeneralReportPages(std::vector<GeneralRowKey> keys, GeneralRecordReader reader,
                                       GeneralRowRules rules)
    : keys_(std::move(keys)),
      reader_(std::move(reader)),
      rules_(std::move(rules)),
      blocks_(keys_.size(), [this](std::size_t first, std::size_t last) { return read_rows(first, last); }) {}

std::vector<GeneralReportRow> GeneralReportPages::read_rows(std::size_t first, std::size_t last) const {
  std::vector<GeneralReportRow> rows(last - first);
  QStringList ids[4];
  for (std::size_t i = first; i < last; ++i) ids[static_cast<int>(keys_[i].source)] << keys_[i].id;
  const auto events = records_by_id(reader_.events, ids[static_cast<int>(RowSource::CustomerEvent)]);
  const auto transactions = records_by_id(reader_.transactions, ids[static_cast<int>(RowSource::FinancialTransaction)]);
  const auto sales = records_by_id(reader_.sales, ids[static_cast<int>(RowSource::SaleFallback)]);
  const auto movements = records_by_id(reader_.stock_movements, ids[static_cast<int>(RowSource::StockMovement)]);
  for (std::size_t i = first; i < last; ++i) {
    const GeneralRowKey& key = keys_[i];
    std::optional<GeneralReportRow> built;
    switch (key.source) {
      case RowSource::CustomerEvent:
        if (const auto it = events.constFind(key.id); it != events.constEnd())
          built = build_general_event_row(*it, rules_.event_text);
        break;
      case RowSource::FinancialTransaction:
        if (const auto it = transactions.constFind(key.id); it != transactions.constEnd())
          built = build_general_financial_row(*it, rules_.account_names, rules_.lang);
        break;
      case RowSource::SaleFallback:
        if (const auto it = sales.constFind(key.id); it != sales.constEnd()) built = build_general_sale_fallback_row(*it);
        break;
      case RowSource::StockMovement:
        if (const auto it = movements.constFind(key.id); it != movements.constEnd())
          built = build_general_stock_movement_row(*it);
        break;
    }
    if (built) rows[i - first] = std::move(*built);
  }
  return rows;
}

}  // namespace reports::general
