/*
 * Serves table cells on demand: it stores the titles, a row count and a function, and calls that
 * function anew for each role it is asked about. set_headers empties the table and set_rows fills
 * it under the titles in place, so the titles come first. data and click both go through cell,
 * whose range check protects the source function.
 */
#include "ui/reports/report_table_model.h"

#include <QBrush>

#include <algorithm>

namespace reports {

ReportTableModel::ReportTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportTableModel::set_headers(const QStringList& headers) {
  beginResetModel();
  headers_ = headers;
  rows_ = 0;
  source_ = nullptr;
  endResetModel();
}

void ReportTableModel::set_rows(int rows, CellSource source) {
  beginResetModel();
  // Without a source the count is zero whatever was passed, and -1 becomes 0, so rowCount promises
  // no row that cell cannot make.
  rows_ = source ? std::max(rows, 0) : 0;
  source_ = std::move(source);
  endResetModel();
}

ReportCell ReportTableModel::cell(int row, int column) const {
  if (!source_ || row < 0 || row >= rows_ || column < 0 || column >= headers_.size()) return {};
  return source_(row, column);
}

bool ReportTableModel::click(const QModelIndex& index) const {
  if (!index.isValid()) return false;
  // A copy of the cell, so its action stays alive even if running it resets the model and drops
  // the source.
  const ReportCell c = cell(index.row(), index.column());
  if (!c.on_click) return false;
  c.on_click();
  return true;
}

int ReportTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ReportTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  switch (role) {
    case Qt::DisplayRole: {
      // A null text leaves the cell to what is placed in it (a button, read by the export).
      const QString text = cell(index.row(), index.column()).text;
      return text.isNull() ? QVariant() : QVariant(text);
    }
    case Qt::ForegroundRole: {
      const ReportCell c = cell(index.row(), index.column());
      return c.foreground ? QVariant(QBrush(*c.foreground)) : QVariant();
    }
    case Qt::FontRole: {
      const ReportCell c = cell(index.row(), index.column());
      return c.font ? QVariant(*c.font) : QVariant();
    }
    case Qt::ToolTipRole: {
      const QString tooltip = cell(index.row(), index.column()).tooltip;
      return tooltip.isNull() ? QVariant() : QVariant(tooltip);
    }
    case LookRole:
      return static_cast<int>(cell(index.row(), index.column()).look);
    default:
      return QVariant();
  }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Horizontal) return section >= 0 && section < headers_.size() ? QVariant(headers_[section]) : QVariant();
  // Row titles count from 1: section 0 reads 1.
  return section + 1;
}

}  // namespace reports
