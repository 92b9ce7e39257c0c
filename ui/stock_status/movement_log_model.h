#pragma once

// The stock movement log of one stock page. The log has no row limit, so the model hands the view
// its rows in batches as the view scrolls instead of making one item per cell up front.

#include "modules/stock/stock_status.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class MovementLogModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kBatch = 500;

  explicit MovementLogModel(const QStringList& headers, QObject* parent = nullptr);

  // Replaces every row; the view shows the first batch at once.
  void set_entries(std::vector<stock::MovementLogEntry> entries);
  // All rows the model holds, loaded into the view or not.
  int entry_count() const { return static_cast<int>(entries_.size()); }
  // The cell text of any held row, loaded or not.
  QString cell_text(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  QStringList headers_;
  std::vector<stock::MovementLogEntry> entries_;
  int loaded_ = 0;
};
