#pragma once

// A table model for lists that may hold a hundred thousand rows: the view gets the rows in
// batches as it scrolls, and a cell's text is made only when the view asks for it.

#include <QAbstractTableModel>
#include <QStringList>

class BatchedTableModel : public QAbstractTableModel {
 public:
  static constexpr int kBatch = 500;

  explicit BatchedTableModel(const QStringList& headers, QObject* parent = nullptr);

  // All rows the model holds, loaded into the view or not.
  virtual int entry_count() const = 0;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 protected:
  // Between beginResetModel and endResetModel, once the held rows are replaced: the view starts
  // again with the first batch.
  void restart_batches();
  int loaded() const { return loaded_; }

 private:
  QStringList headers_;
  int loaded_ = 0;
};
