#pragma once

// The movements of one money account as the cash and card pages list them. One account may hold a
// hundred thousand movements: the model takes them all at once, hands them to the view in batches
// as it scrolls, and makes a cell's text only when the view asks for it.

#include "core/config.h"
#include "core/records/records_money.h"
#include "ui/widgets/batched_table_model.h"

#include <QStringList>

#include <vector>

namespace cash {
class CurrencyManager;
}

class TransactionListModel : public BatchedTableModel {
  Q_OBJECT

 public:
  // Column 0 the tick box, 1 the date (the movement's id under Qt::UserRole), 2 the type, 3 the
  // amount with its currency, 4 the description.
  explicit TransactionListModel(const QStringList& headers, QObject* parent = nullptr);
  // The page's headers: an empty one, then the texts of date, type, amount and description.
  static QStringList headers(const core::SafeLangDict& lang);

  // Replaces every row, all unticked; the view shows the first batch at once.
  void set_rows(std::vector<core::db::FinancialTransaction> rows, const core::SafeLangDict& lang,
                cash::CurrencyManager* currency);
  int entry_count() const override { return static_cast<int>(rows_.size()); }
  const core::db::FinancialTransaction& row_at(int row) const { return rows_[static_cast<size_t>(row)]; }
  // The ids of the ticked rows, top to bottom.
  QStringList checked_ids() const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QVariant cell(int row, int column, int role) const;

  std::vector<core::db::FinancialTransaction> rows_;
  std::vector<char> checked_;
  core::SafeLangDict lang_;
  cash::CurrencyManager* currency_ = nullptr;
};
