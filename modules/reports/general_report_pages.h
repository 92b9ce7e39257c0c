#pragma once

// The general report's activity rows of one run, held as their keys: a row is built from its
// record when it is asked for, and the records of a block of rows are read together by id, so a
// year of a large shop costs its keys, not a year of texts.

#include "modules/reports/general_report_rows.h"
#include "modules/reports/row_blocks.h"

#include <QHash>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

namespace reports::general {

// The records of this profile with the given ids, in any order; ids without a record are absent.
// A failing read raises.
struct GeneralRecordReader {
  std::function<std::vector<core::db::CustomerHistoryEvent>(const QStringList& ids)> events;
  std::function<std::vector<core::db::FinancialTransaction>(const QStringList& ids)> transactions;
  std::function<std::vector<core::db::StockMovement>(const QStringList& ids)> stock_movements;
  std::function<std::vector<core::db::Sale>(const QStringList& ids)> sales;
};

// What the rows' texts take besides their records.
struct GeneralRowRules {
  // Cash accounts, then card accounts, deleted ones left out; a later id overwrites.
  QHash<QString, QString> account_names;
  LangLookup lang;
  EventTextRules event_text;
};

class GeneralReportPages {
 public:
  static constexpr std::size_t kBlockRows = RowBlocks<GeneralReportRow>::kBlockRows;

  GeneralReportPages(GeneralRowKeys keys, GeneralRecordReader reader, GeneralRowRules rules);
  GeneralReportPages(const GeneralReportPages&) = delete;
  GeneralReportPages& operator=(const GeneralReportPages&) = delete;

  std::size_t size() const { return keys_.keys.size(); }
  // The row at `index`, its block read when not held. A record gone since the run gives an empty
  // row; so does a block whose read failed, which is logged and read again when next asked for.
  GeneralReportRow row(std::size_t index) const { return blocks_.at(index, "Genel rapor satırları"); }
  // `count` rows from `first`, a block at a time, none of them held; a failing read raises.
  std::vector<GeneralReportRow> rows(std::size_t first, std::size_t count) const { return blocks_.rows(first, count); }

 private:
  std::vector<GeneralReportRow> read_rows(std::size_t first, std::size_t last) const;

  GeneralRowKeys keys_;
  GeneralRecordReader reader_;
  GeneralRowRules rules_;
  RowBlocks<GeneralReportRow> blocks_;
};

}  // namespace reports::general
