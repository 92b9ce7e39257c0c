#pragma once

// The transactions of one cash or card account. Balances and date ranges are computed by the
// database (one grouped query, one filtered query), never by loading every row.

#include "core/database/cell_page.h"
#include "core/records/base_manager.h"
#include "core/records/records_money.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace cash {

class FinancialTransactionManager : public core::db::BaseManager<core::db::FinancialTransaction> {
 public:
  // `data_key` is "cash_transactions_<account id>" or "card_transactions_<account id>".
  FinancialTransactionManager(core::db::DataManager& data_manager, const QString& data_key);

  std::optional<core::db::ColumnMap> _custom_map_to_sql(const core::db::FinancialTransaction& item,
                                                        core::db::ColumnMap& sql_data) override;
  std::optional<core::db::FinancialTransaction> _custom_map_from_sql(const core::Row& row) override;

  // Net balance per currency (Income adds, anything else subtracts); currencies whose net is
  // within 0.001 of zero are left out. With a cursor it runs inside the caller's transaction.
  // A failing query is logged and raised: an unknown balance must not read as zero.
  virtual QMap<QString, double> calculate_balance(core::Cursor* cursor = nullptr);

  // The account's live transactions between two whole days (both inclusive), newest first (by day,
  // creation stamp and entry order).
  // A failing query or mapping is logged and raised, never an empty list.
  virtual std::vector<core::db::FinancialTransaction> get_filtered_transactions(
      const std::optional<QDate>& start_date = std::nullopt,
      const std::optional<QDate>& end_date = std::nullopt);

  // What get_filtered_transactions gives over the days, in its order, with only the type, the
  // amount, the currency and the link read: every other field is blank. For totals.
  std::vector<core::db::FinancialTransaction> get_period_amounts(const QDate& start_date, const QDate& end_date);
  // The same with only the id, the date, the person, the links and the description read: what
  // tells whether a movement belongs to a customer, and where it sorts.
  std::vector<core::db::FinancialTransaction> get_period_links(const QDate& start_date, const QDate& end_date);

  // The account's live transactions that can be among its `limit` newest by creation stamp:
  // every row stamped at or after the limit-th newest stamp (ties included), or all rows when
  // there are fewer. Read through the (profile, deleted flag, stamp) index, not the whole account.
  virtual RecordList get_newest(int limit);

  // Where a page of the newest-first list ends: the last row's stored date, stamp and id.
  struct ListKey {
    QVariant date;
    QVariant created_at;
    QString id;
  };
  struct ListPage {
    RecordList rows;
    std::optional<ListKey> next;  // set when more rows follow
  };
  // Up to `limit` live transactions of the account in the order the money pages list them (date,
  // then stamp, then id, all descending; no date or stamp below every real one), starting after
  // `after`. Read through the account's listing index, so a page costs the same at any depth. A
  // failing query is logged and raised.
  virtual ListPage get_list_page(const std::optional<ListKey>& after, int limit);

  std::optional<QString> account_id;
  QString _amount_col;
  std::optional<QString> _person_col;
  std::optional<QString> _related_record_col;
  bool _supports_soft_delete = false;
  QStringList _link_columns;  // those of related_record_id and related_id the table has

 protected:
  void _load_related(const core::Rows& rows) override;
  void _forget_related() override;

 private:
  // Only `columns` and the link columns of the transactions over the days, newest first.
  RecordList _read_period_columns(QStringList columns, const QDate& start_date, const QDate& end_date);
  // The transactions of `columns` (a SELECT list) over the days, newest first.
  RecordList _read_filtered(const QString& columns, const std::optional<QDate>& start_date,
                            const std::optional<QDate>& end_date);
  // The columns a record is mapped from, in the order _map_cells takes them.
  QStringList _mapped_columns() const;
  core::db::FinancialTransaction _map_cells(const std::vector<const QVariant*>& cells);
  // The records of a page read as cells, each mapped as its row map would be.
  RecordList _records_from_cells(const core::CellPage& page);
  // The account and profile condition with its parameters; nullopt when the boss view has no
  // profiles, in which case there is nothing to read.
  std::optional<std::pair<QString, core::Params>> _account_condition() const;
};

}  // namespace cash
