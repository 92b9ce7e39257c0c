#pragma once

// The stock movement log of one stock page. The log has no row limit, so its rows reach the view
// in batches.

#include "modules/stock/stock_status.h"
#include "ui/widgets/batched_table_model.h"

#include <vector>

class MovementLogModel : public BatchedTableModel {
  Q_OBJECT

 public:
  explicit MovementLogModel(const QStringList& headers, QObject* parent = nullptr);

  // Replaces every row; the view shows the first batch at once.
  void set_entries(std::vector<stock::MovementLogEntry> entries);
  int entry_count() const override { return static_cast<int>(entries_.size()); }
  // The cell text of any held row, loaded or not.
  QString cell_text(int row, int column) const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<stock::MovementLogEntry> entries_;
};
