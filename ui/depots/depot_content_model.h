#pragma once

// The content table of the depots page. A depot may hold a hundred thousand rows, so the model
// keeps the row records and hands them to the view in batches as it scrolls, each cell's text made
// only when the view asks for it.

#include "core/config.h"
#include "modules/stock/depot_content.h"
#include "ui/widgets/batched_table_model.h"

#include <functional>
#include <vector>

class DepotContentModel : public BatchedTableModel {
  Q_OBJECT

 public:
  // Amount -> the cost value text in the display currency.
  using MoneyText = std::function<QString(double)>;

  DepotContentModel(const QStringList& headers, QObject* parent = nullptr);

  // Replaces every row; the view shows the first batch at once.
  void set_rows(std::vector<stock::DepotContentRow> rows, const core::SafeLangDict& lang, MoneyText money_text);
  void clear();
  // Drops every row until the page is shown: a hidden page is not filled.
  void hold_until_shown();
  bool held() const { return held_; }
  int entry_count() const override { return static_cast<int>(rows_.size()); }
  const stock::DepotContentRow& row_at(int row) const { return rows_[static_cast<size_t>(row)]; }
  // The cell text of any held row, loaded or not.
  QString cell_text(int row, int column) const;

  // Display texts; under Qt::UserRole column 0 gives the row record.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<stock::DepotContentRow> rows_;
  core::SafeLangDict lang_;
  MoneyText money_text_;
  bool held_ = false;
};
