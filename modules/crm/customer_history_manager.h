#pragma once

// The customer ledger: one line per business event on a person's account.

#include "core/database/cell_page.h"
#include "core/records/base_manager.h"
#include "core/records/records_people.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace crm {

class CustomerHistoryManager : public core::db::BaseManager<core::db::CustomerHistoryEvent> {
 public:
  explicit CustomerHistoryManager(core::db::DataManager& data_manager);

  // Every line of the person (name compared as the database's collation does), oldest first; lines
  // of one stamp in the order they were written.
  RecordList get_all_by_person(const QString& person_name);
  // The person's lines from the start of `start_date` to the last second of `end_date`, newest
  // first. Throws core::ValidationError for an invalid date.
  RecordList get_history_filtered(const QString& person_name, const QDate& start_date,
                                  const QDate& end_date);
  // Net (debt - credit) per currency summed by the database. Lines without a currency and
  // "Karma" lines, whose value lives in their description, are left out; a currency without
  // lines reads as 0.0 through QMap::value.
  QMap<QString, double> get_person_balance_sql(const QString& person_name);
  // The lines get_all would give whose event type equals `event_type` as the database's collation
  // compares text (blind to case and some accents): callers that need the exact text check again.
  RecordList get_all_with_event_type(const QString& event_type);
  // The lines get_all would give whose person name equals `person_name` as the database's
  // collation compares text: a superset that callers narrow with the exact name. Newest first, by
  // stamp and then entry order, so lines of one stamp stand in the reverse of the order they were
  // written.
  RecordList get_all_with_person_name(const QString& person_name);
  // The lines get_all would give whose person name, once trimmed, may equal `person_name`: the
  // name as the database's collation compares it, and every name beginning with a blank, tab or
  // line break. A superset that callers narrow with the exact trimmed name; oldest first, by stamp
  // and then entry order.
  RecordList get_all_with_trimmed_person_name(const QString& person_name);
  // The rows get_all would give dated from `start` to `end`, both inclusive, by stamp and then entry
  // order.
  RecordList get_all_in_period(const QDateTime& start, const QDateTime& end);

  // Where a page of the ledger ends: the date (a QDateTime, or the server's text of a stamp that
  // reads as no local time) and entry order of its last row.
  using PageKey = std::pair<QVariant, qint64>;
  // The local day of a page key's date; invalid for none.
  static QDate day_of(const PageKey& key);
  struct LedgerPage {
    RecordList lines;
    std::optional<PageKey> next;  // none after the last page
  };
  // Up to `limit` of the rows get_all_in_period(start, end) would give, in its order, after `after`
  // when given: the period read a page at a time.
  LedgerPage get_period_page(const QDateTime& start, const QDateTime& end, const std::optional<PageKey>& after,
                             int limit);
  // The same page in its two halves: the server's read as the connector's cells, then the records,
  // which a reader can map on another thread while the next page is read.
  struct PeriodCells {
    core::CellPage cells;
    std::optional<PageKey> next;  // none after the last page
  };
  PeriodCells get_period_cells(const QDateTime& start, const QDateTime& end, const std::optional<PageKey>& after,
                               int limit);
  LedgerPage ledger_page_from_cells(const PeriodCells& page) const;

  // What a running balance reads of a line, as the record would hold it; the date as the adapter
  // reads the column (a QDateTime, or null for a stamp that is no local time).
  struct BalanceLine {
    QString id;
    QVariant event_date;
    QString person_full_name;
    QString description;
    double debt_original = 0.0;
    double credit_original = 0.0;
    std::optional<QString> currency;
  };
  struct BalancePage {
    std::vector<BalanceLine> lines;
    std::optional<PageKey> next;  // none after the last page
  };
  // The lines get_period_page(start, end, after, limit) would give, with only those columns (no
  // record is built, so a reader of years of history pays for what it uses), in two halves: the
  // server's read as the connector's cells, then their conversion, which a reader can run on
  // another thread while the next page is read.
  struct BalanceCells {
    core::CellPage cells;
    std::optional<PageKey> next;  // none after the last page
  };
  // The bounds are QDateTimes or the server's text of a stamp ("yyyy-MM-dd HH:mm:ss"), which
  // compares as the wall time it says in any zone.
  BalanceCells get_period_balance_cells(const QVariant& start, const QVariant& end,
                                        const std::optional<PageKey>& after, int limit);
  BalancePage balance_page_from_cells(const BalanceCells& page) const;
  // The day of the oldest line dated from `start` to `end` (both inclusive), as the server's
  // text gives it; none without such a line.
  std::optional<QDate> first_event_day(const QDateTime& start, const QDateTime& end);
  // The rows get_all would give whose id equals one of `ids` as the server compares ids (blind to
  // case and trailing blanks): a superset that callers narrow with the exact id. Only the id, the
  // type and the related id are read; every other field keeps a blank record's value.
  RecordList get_links_with_ids(const QStringList& ids);
};

}  // namespace crm
