#pragma once

// The rows of the customer statement as a model: a customer with years of lines gets a table
// whose rows are worked out only when the view paints them or a reader asks for them, and whose
// "Detay" cells are drawn and clicked through the reports' action cell delegate instead of a
// button widget per row.

#include "core/records/records_people.h"
#include "modules/crm/statement/statement_rows.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace crm {

class StatementTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using RowTexts = std::function<StatementRowTexts(const core::db::CustomerHistoryEvent&)>;
  // A row's background and text colours; a default brush leaves the view's own.
  struct RowLook {
    QBrush background;
    QBrush foreground;
  };
  using RowLooks = std::function<RowLook(int row)>;

  // One column per header; the last one is the detail column when there are more than five.
  StatementTableModel(QStringList headers, RowTexts texts, QObject* parent = nullptr);

  // The events of the rows, in row order; no row's texts are worked out yet.
  void set_events(std::vector<core::db::CustomerHistoryEvent> events);
  const core::db::CustomerHistoryEvent& event(int row) const { return events_[static_cast<std::size_t>(row)]; }
  // How each row is coloured from now on; the view repaints what it shows.
  void set_row_looks(RowLooks looks);
  // The detail column, -1 when the table has none.
  int detail_column() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  const StatementRowTexts& texts_of(int row) const;

  QStringList headers_;
  RowTexts texts_;
  RowLooks looks_;
  std::vector<core::db::CustomerHistoryEvent> events_;
  // Filled as rows are asked for.
  mutable std::vector<std::optional<StatementRowTexts>> texts_cache_;
};

}  // namespace crm
