#pragma once

// The movements of one money account as the cash and card pages list them. Ten years of an account
// hold a million movements: the model reads them a page at a time from the database, newest first,
// only as the view scrolls down to them, and makes a cell's text only when the view asks for it.

#include "core/config.h"
#include "core/records/records_money.h"
#include "modules/cash/financial_transaction_manager.h"
#include "ui/widgets/paged_table_model.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace cash {
class CurrencyManager;
}

class TransactionListModel : public PagedTableModel<cash::FinancialTransactionManager::ListPage> {
  Q_OBJECT

 public:
  // Column 0 the tick box, 1 the date (the movement's id under Qt::UserRole), 2 the type, 3 the
  // amount with its currency, 4 the description.
  explicit TransactionListModel(const QStringList& headers, QObject* parent = nullptr);
  // The page's headers: an empty one, then the texts of date, type, amount and description.
  static QStringList headers(const core::SafeLangDict& lang);

  using ListPage = cash::FinancialTransactionManager::ListPage;
  using ListKey = cash::FinancialTransactionManager::ListKey;

  // Drops every row and reads the first page through `reader`, all unticked; later pages are read
  // as the view asks for more. What the first read throws is thrown here.
  void set_source(PageReader reader, const core::SafeLangDict& lang, cash::CurrencyManager* currency);
  // No account: no rows and nothing more to read.
  void clear();
  // The rows read so far.
  int entry_count() const override { return static_cast<int>(rows_.size()); }
  const core::db::FinancialTransaction& row_at(int row) const { return rows_[static_cast<size_t>(row)]; }
  // The ids of the ticked rows, top to bottom.
  QStringList checked_ids() const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QVariant cell(int row, int column, int role) const;
  // Rows come unticked.
  void append_rows(ListPage page) override;
  void drop_rows() override;

  std::vector<core::db::FinancialTransaction> rows_;
  std::vector<char> checked_;
  core::SafeLangDict lang_;
  cash::CurrencyManager* currency_ = nullptr;
};
