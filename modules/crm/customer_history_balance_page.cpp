#include "modules/crm/customer_history_manager.h"

#include "core/database/cell_page.h"
#include "core/database/db_cells.h"

#include <algorithm>

namespace crm {
namespace {

// One page of the ledger's (profile, date, entry order) index range: `sql` selects from the table
// with the index named and the profile scope begun. The range starts at the last page's date, not
// the period's start, since the entries end with the entry order.
core::CellPage read_period_cells(core::BaseDBAdapter& db, QString sql, core::Params params, bool live_only,
                                 const QVariant& start, const QVariant& end,
                                 const std::optional<CustomerHistoryManager::PageKey>& after, int limit) {
  if (live_only) sql += QStringLiteral(" AND is_deleted = 0");
  sql += QStringLiteral(" AND (`event_date` BETWEEN %s AND %s");
  params << start << end;
  if (after) {
    sql += QStringLiteral(" AND `event_date` >= %s AND (`event_date` > %s OR entry_order > %s)");
    params << after->first << after->first << after->second;
  }
  sql += QStringLiteral(") ORDER BY `event_date`, entry_order LIMIT ") + QString::number(limit);
  core::CellPage cells;
  db.with_cursor([&](core::Cursor& cursor) { cells = core::read_cells(cursor, sql, params); });
  return cells;
}

// Where a page ends: the server's own text of the last row's date keeps the page's place even for a
// stamp that reads as no local time.
CustomerHistoryManager::PageKey page_key(const core::CellPage& cells, qsizetype last, std::size_t date,
                                         std::size_t order) {
  const std::string_view stamp = cells.cell(last, date);
  const std::string_view number = cells.cell(last, order);
  return {QString::fromLatin1(stamp.data(), static_cast<qsizetype>(stamp.size())),
          QByteArray(number.data(), static_cast<qsizetype>(number.size())).toLongLong()};
}

// The columns of a balance page, in their SELECT order.
namespace BalanceCell {
enum : std::size_t { Id, Date, Person, Description, Debt, Credit, Currency, Order, Count };
}  // namespace BalanceCell

}  // namespace

CustomerHistoryManager::LedgerPage CustomerHistoryManager::get_period_page(const QDateTime& start,
                                                                           const QDateTime& end,
                                                                           const std::optional<PageKey>& after,
                                                                           int limit) {
  return ledger_page_from_cells(get_period_cells(start, end, after, limit));
}

CustomerHistoryManager::PeriodCells CustomerHistoryManager::get_period_cells(const QDateTime& start,
                                                                             const QDateTime& end,
                                                                             const std::optional<PageKey>& after,
                                                                             int limit) {
  // Ordered by date and limited, the server would rather walk the profile's whole date index from
  // its first entry than take the range: the index is named.
  QString sql = QStringLiteral("SELECT * FROM ") + _quoted_table() +
                QStringLiteral(" FORCE INDEX (idx_history_profile_date_order)");
  core::Params params;
  if (!_profile_scope(sql, params)) return {};
  PeriodCells page;
  page.cells = read_period_cells(db, std::move(sql), std::move(params), _soft_delete_filter_applies(QueryKind::All),
                                 start, end, after, limit);
  const core::CellPage& cells = page.cells;
  if (cells.rows() > 0 && cells.rows() >= limit) {
    const qsizetype last = cells.rows() - 1;
    const auto column_of = [&](const char* name) {
      const auto& columns = cells.columns();
      return static_cast<std::size_t>(std::find_if(columns.begin(), columns.end(), [&](const core::CellPage::Column& c) {
                                        return c.name == QLatin1String(name);
                                      }) - columns.begin());
    };
    const std::size_t date = column_of("event_date");
    const std::size_t order = column_of(core::db::ENTRY_ORDER_COLUMN);
    if (date < cells.columns().size() && order < cells.columns().size()) page.next = page_key(cells, last, date, order);
  }
  return page;
}

CustomerHistoryManager::LedgerPage CustomerHistoryManager::ledger_page_from_cells(const PeriodCells& read) const {
  const core::CellPage& cells = read.cells;

  // Each record is mapped as a row map would map it (the same conversions, fields set in the
  // map's name order), without the map.
  using Record = core::db::CustomerHistoryEvent;
  struct Mapped {
    const core::db::FieldInfo<Record>* field;
    QString name;
    std::size_t column;
    bool raw;  // id and profile_id are taken as read
  };
  std::vector<Mapped> mapped;
  bool every_field = true;
  for (const auto& f : core::db::fields<Record>()) {
    const QString name = QString::fromLatin1(f.name);
    const auto& columns = cells.columns();
    const auto at = std::find_if(columns.begin(), columns.end(), [&](const core::CellPage::Column& c) { return c.name == name; });
    if (at == columns.end()) {
      every_field = false;
      continue;
    }
    mapped.push_back({&f, name, static_cast<std::size_t>(at - columns.begin()),
                      name == QLatin1String("id") || name == QLatin1String("profile_id")});
  }
  std::sort(mapped.begin(), mapped.end(), [](const Mapped& a, const Mapped& b) { return a.name < b.name; });
  const auto missing_required = std::find_if(core::db::fields<Record>().begin(), core::db::fields<Record>().end(),
                                             [&](const auto& f) {
                                               return f.required && std::none_of(mapped.begin(), mapped.end(),
                                                                                 [&](const Mapped& m) { return m.field == &f; });
                                             });
  // A copy of one blank record spares each line a fresh id and stamp that every column overwrites.
  const Record blank{};
  core::detail::LocalStamps stamps;
  const auto value = [&](qsizetype row, std::size_t column) { return cells.value(row, column, stamps); };
  LedgerPage page;
  page.lines.reserve(static_cast<std::size_t>(cells.rows()));
  for (qsizetype row = 0; row < cells.rows(); ++row) {
    Record record = every_field ? blank : Record{};
    try {
      for (const Mapped& m : mapped) {
        const QVariant read = value(row, m.column);
        core::db::set_field(record, *m.field, m.raw ? read : _row_value_for_field(m.name, m.field->kind, read));
      }
      if (missing_required != core::db::fields<Record>().end())
        core::db::raise_missing_field(Record::type_name, missing_required->name);
    } catch (const std::exception& e) {
      _log_mapping_error(QString::fromUtf8(e.what()), cells.row_map(row, stamps));
      continue;
    }
    if (data_manager.is_aggregate) record._branch_name = _branch_name_for(record.profile_id);
    page.lines.push_back(std::move(record));
  }
  page.next = read.next;
  return page;
}

CustomerHistoryManager::BalanceCells CustomerHistoryManager::get_period_balance_cells(
    const QVariant& start, const QVariant& end, const std::optional<PageKey>& after, int limit) {
  // A description without a brace can hold no object, so it reads as any plain text would.
  // Ordered by date and limited, the server would rather walk the profile's whole date index from
  // its first entry than take the range: the index is named.
  QString sql = QStringLiteral(
                    "SELECT id, event_date, person_full_name, IF(LOCATE('{', description) > 0, description, '') "
                    "AS description, debt_original, credit_original, currency, entry_order FROM ") +
                _quoted_table() + QStringLiteral(" FORCE INDEX (idx_history_profile_date_order)");
  core::Params params;
  if (!_profile_scope(sql, params)) return {};
  BalanceCells page;
  page.cells = read_period_cells(db, std::move(sql), std::move(params), _soft_delete_filter_applies(QueryKind::All),
                                 start, end, after, limit);
  const core::CellPage& cells = page.cells;
  if (cells.columns().size() != BalanceCell::Count) return {};
  if (cells.rows() > 0 && cells.rows() >= limit) {
    const qsizetype last = cells.rows() - 1;
    page.next = page_key(cells, last, BalanceCell::Date, BalanceCell::Order);
  }
  return page;
}

QDate CustomerHistoryManager::day_of(const PageKey& key) {
  if (key.first.typeId() == QMetaType::QDateTime) return key.first.toDateTime().date();
  return QDate::fromString(key.first.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> CustomerHistoryManager::first_event_day(const QDateTime& start, const QDateTime& end) {
  QString sql = QStringLiteral("SELECT CAST(MIN(event_date) AS DATE) AS day FROM ") + _quoted_table() +
                QStringLiteral(" FORCE INDEX (idx_history_profile_date_order)");
  core::Params params;
  if (!_profile_scope(sql, params)) return std::nullopt;
  if (_soft_delete_filter_applies(QueryKind::All)) sql += QStringLiteral(" AND is_deleted = 0");
  sql += QStringLiteral(" AND `event_date` BETWEEN %s AND %s");
  params << start << end;
  const core::Rows rows = db.fetch_all(sql, params);
  if (rows.isEmpty()) return std::nullopt;
  const QVariant value = rows.front().value(QStringLiteral("day"));
  const QDate day = value.typeId() == QMetaType::QDate ? value.toDate() : QDate::fromString(value.toString(), Qt::ISODate);
  return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

CustomerHistoryManager::BalancePage CustomerHistoryManager::balance_page_from_cells(const BalanceCells& page) const {
  // The cells as the adapter reads them, then the conversions of the record's fields, so each
  // value is what the record would hold.
  const core::CellPage& cells = page.cells;
  BalancePage converted;
  converted.next = page.next;
  if (cells.columns().size() != BalanceCell::Count) return converted;
  core::detail::LocalStamps stamps;
  const auto value = [&](qsizetype row, std::size_t column) { return cells.value(row, column, stamps); };
  converted.lines.reserve(static_cast<std::size_t>(cells.rows()));
  for (qsizetype row = 0; row < cells.rows(); ++row) {
    BalanceLine line;
    try {
      core::db::variant_to_value(value(row, BalanceCell::Id), line.id, "id");
      line.event_date = value(row, BalanceCell::Date);
      core::db::variant_to_value(value(row, BalanceCell::Person), line.person_full_name, "person_full_name");
      core::db::variant_to_value(value(row, BalanceCell::Description), line.description, "description");
      core::db::variant_to_value(value(row, BalanceCell::Debt), line.debt_original, "debt_original");
      core::db::variant_to_value(value(row, BalanceCell::Credit), line.credit_original, "credit_original");
      core::db::variant_to_value(value(row, BalanceCell::Currency), line.currency, "currency");
    } catch (const std::exception& e) {
      // A row the record could not hold is left out, as the record read leaves it out.
      _log_mapping_error(QString::fromUtf8(e.what()), cells.row_map(row, stamps));
      continue;
    }
    converted.lines.push_back(std::move(line));
  }
  return converted;
}

}  // namespace crm
