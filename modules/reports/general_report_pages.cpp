#include "modules/reports/general_report_pages.h"

#include "core/logging.h"

#include <algorithm>
#include <exception>

namespace reports::general {
namespace {

template <class Record>
QHash<QString, Record> by_id(std::vector<Record> records) {
  QHash<QString, Record> found;
  found.reserve(static_cast<qsizetype>(records.size()));
  for (Record& record : records) {
    const QString id = record.id;
    found.insert(id, std::move(record));
  }
  return found;
}

template <class Record>
QHash<QString, Record> read_ids(const std::function<std::vector<Record>(const QStringList&)>& read,
                                const QStringList& ids) {
  if (ids.isEmpty() || !read) return {};
  return by_id(read(ids));
}

}  // namespace

GeneralReportPages::GeneralReportPages(std::vector<GeneralRowKey> keys, GeneralRecordReader reader,
                                       GeneralRowRules rules)
    : keys_(std::move(keys)), reader_(std::move(reader)), rules_(std::move(rules)) {}

GeneralReportRow GeneralReportPages::row(std::size_t index) const {
  if (index >= keys_.size()) return {};
  return (*block(index / kBlockRows))[index % kBlockRows];
}

std::vector<GeneralReportRow> GeneralReportPages::rows(std::size_t first, std::size_t count) const {
  std::vector<GeneralReportRow> out;
  const std::size_t last = std::min(keys_.size(), first + count);
  if (first >= last) return out;
  out.reserve(last - first);
  for (std::size_t index = first; index < last;) {
    const std::size_t number = index / kBlockRows;
    const Block read = read_block(number);
    const std::size_t end = std::min(last, (number + 1) * kBlockRows);
    for (; index < end; ++index) out.push_back(read[index % kBlockRows]);
  }
  return out;
}

std::shared_ptr<const GeneralReportPages::Block> GeneralReportPages::block(std::size_t number) const {
  {
    const std::lock_guard lock(mutex_);
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->first != number) continue;
      held_.splice(held_.begin(), held_, it);
      return held_.front().second;
    }
  }
  std::shared_ptr<const Block> read;
  try {
    read = std::make_shared<const Block>(read_block(number));
  } catch (const std::exception& e) {
    // Not held: the next paint asks again.
    qCWarning(lc_config).noquote() << QStringLiteral("Genel rapor satırları okunamadı: ") + QString::fromUtf8(e.what());
    return std::make_shared<const Block>(std::min(kBlockRows, keys_.size() - number * kBlockRows));
  }
  const std::lock_guard lock(mutex_);
  held_.emplace_front(number, read);
  if (held_.size() > kHeldBlocks) held_.pop_back();
  return read;
}

GeneralReportPages::Block GeneralReportPages::read_block(std::size_t number) const {
  const std::size_t first = number * kBlockRows;
  const std::size_t last = std::min(keys_.size(), first + kBlockRows);
  Block rows(last - first);
  QStringList ids[4];
  for (std::size_t i = first; i < last; ++i) ids[static_cast<int>(keys_[i].source)] << keys_[i].id;
  {
    const auto events = read_ids(reader_.events, ids[static_cast<int>(RowSource::CustomerEvent)]);
    const auto transactions = read_ids(reader_.transactions, ids[static_cast<int>(RowSource::FinancialTransaction)]);
    const auto sales = read_ids(reader_.sales, ids[static_cast<int>(RowSource::SaleFallback)]);
    const auto movements = read_ids(reader_.stock_movements, ids[static_cast<int>(RowSource::StockMovement)]);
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
  }
  return rows;
}

}  // namespace reports::general
