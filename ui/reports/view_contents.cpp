/*
 * Turns what an item view shows into plain text by asking its model for titles and cells.
 * view_contents takes its column count from the list view_headers returns, so each row has as many
 * cells as there are titles, and a missing title stops the read before any cell is fetched.
 */
#include "ui/reports/view_contents.h"

#include "core/errors.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QPushButton>

namespace reports {

QStringList view_headers(const QAbstractItemView& view) {
  QStringList headers;
  const QAbstractItemModel* model = view.model();
  if (!model) return headers;
  const int columns = model->columnCount();
  for (int c = 0; c < columns; ++c) {
    // A table widget's column without a title item still answers with its number.
    const QVariant title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole);
    // toString would turn that number into a text, so the variant's type is what tells the two
    // apart. The message counts from one: c = 2 is reported as column 3.
    if (title.typeId() != QMetaType::QString)
      throw core::RidodaError(QStringLiteral("Tablonun ") + QString::number(c + 1) +
                              QStringLiteral(". sütununun başlığı yok."));
    headers.append(title.toString());
  }
  return headers;
}

ViewContents view_contents(const QAbstractItemView& view) {
  ViewContents contents;
  const QAbstractItemModel* model = view.model();
  if (!model) return contents;
  contents.headers = view_headers(view);
  const int columns = static_cast<int>(contents.headers.size());
  const int rows = model->rowCount();
  contents.rows.reserve(rows);
  for (int r = 0; r < rows; ++r) {
    ReportRow row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      const QModelIndex index = model->index(r, c);
      const QVariant text = model->data(index, Qt::DisplayRole);
      // An empty string is still a valid variant, so such a cell stays empty even with a button on
      // it.
      if (text.isValid())
        row.append(text.toString());
      else if (const auto* button = qobject_cast<const QPushButton*>(view.indexWidget(index)))
        row.append(button->text());
      else
        row.append(QString());
    }
    contents.rows.append(row);
  }
  return contents;
}

}  // namespace reports
