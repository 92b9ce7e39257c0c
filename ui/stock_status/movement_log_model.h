#pragma once

// A stock page's movement log. Ten years of a shop log a million movements: the model reads them
// a page at a time from the database, newest first, only as the view scrolls down to them, and
// makes a cell's text only when the view asks for it.

#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_status.h"
#include "ui/widgets/paged_table_model.h"

#include <vector>

class MovementLogModel : public PagedTableModel<stock::StockMovementManager::LogPage> {
  Q_OBJECT

 public:
  explicit MovementLogModel(const QStringList& headers, QObject* parent = nullptr);

  using LogPage = stock::StockMovementManager::LogPage;
  using LogKey = stock::StockMovementManager::LogKey;

  // The rows read so far.
  int entry_count() const override { return static_cast<int>(entries_.size()); }

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  void append_rows(LogPage page) override;
  void drop_rows() override { entries_.clear(); }

  std::vector<stock::MovementLogEntry> entries_;
};
