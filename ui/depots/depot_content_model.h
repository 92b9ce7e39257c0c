#pragma once

// The content table of the depots page. A depot may hold a hundred thousand rows, so the model
// keeps the row records and hands them to the view in batches as it scrolls, each cell's text made
// only when the view asks for it.

#include "core/config.h"
#include "modules/stock/depot_content.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

class DepotContentModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kBatch = 500;
  // Amount -> the cost value text in the display currency.
  using MoneyText = std::function<QString(double)>;

  DepotContentModel(const QStringList& headers, QObject* parent = nullptr);

  // Replaces every row; the view shows the first batch at once.
  void set_rows(std::vector<stock::DepotContentRow> rows, const core::SafeLangDict& lang, MoneyText money_text);
  void clear();
  // All rows the model holds, loaded into the view or not.
  int entry_count() const { return static_cast<int>(rows_.size()); }
  const stock::DepotContentRow& row_at(int row) const { return rows_[static_cast<size_t>(row)]; }
  // The cell text of any held row, loaded or not.
  QString cell_text(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // Display texts; under Qt::UserRole column 0 gives the row record.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  QStringList headers_;
  std::vector<stock::DepotContentRow> rows_;
  core::SafeLangDict lang_;
  MoneyText money_text_;
  int loaded_ = 0;
};
