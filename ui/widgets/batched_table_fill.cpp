/*
 * Fills a table in slices so that the event loop can run between them. start_batched_fill sizes
 * the table and fills the first slice before it returns; process_batch then queues itself with a
 * zero timer until the last row is done. The shared BatchedFill keeps the position and the row
 * callback alive while a timer is pending.
 */
#include "ui/widgets/batched_table_fill.h"

#include "core/logging.h"

#include <QPointer>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace ui_widgets {
namespace {

struct BatchedFill {
  QPointer<QTableWidget> table;
  int total_rows = 0;
  int current_row = 0;
  std::function<void(int)> fill_row;
};

void log_row_failure(int row, const QString& text) {
  qCWarning(lc_config).noquote() << QStringLiteral("Tablo satır hatası (Index: ") + QString::number(row) +
                                        QStringLiteral("): ") + text;
}

void process_batch(const std::shared_ptr<BatchedFill>& fill) {
  // A destroyed table, or one refilled or cleared since, ends this fill.
  QTableWidget* table = fill->table.data();
  if (!table || table->rowCount() != fill->total_rows) return;
  const int end_row = std::min(fill->current_row + kTableFillBatch, fill->total_rows);
  table->setUpdatesEnabled(false);
  table->blockSignals(true);
  // Undoes the blocking on every way out of the function. It holds a QPointer because a row
  // callback may destroy the table.
  struct Restore {
    QPointer<QTableWidget> table;
    ~Restore() {
      if (!table) return;
      table->blockSignals(false);
      table->setUpdatesEnabled(true);
    }
  } restore{fill->table};
  for (int row = fill->current_row; row < end_row; ++row) {
    // Caught per row, so a failing row is logged and the rows after it are still filled.
    try {
      fill->fill_row(row);
    } catch (const std::exception& e) {
      log_row_failure(row, QString::fromUtf8(e.what()));
    } catch (...) {
      log_row_failure(row, QStringLiteral("unknown error"));
    }
  }
  fill->current_row = end_row;
  if (fill->current_row < fill->total_rows) QTimer::singleShot(0, [fill] { process_batch(fill); });
}

}  // namespace

void start_batched_fill(QTableWidget* table, int total_rows, std::function<void(int)> fill_row) {
  // Going through zero removes the old rows with their items; setting an unchanged count alone
  // would keep the old cells.
  table->setRowCount(0);
  table->setRowCount(total_rows);
  if (total_rows == 0) return;
  auto fill = std::make_shared<BatchedFill>();
  fill->table = table;
  fill->total_rows = total_rows;
  fill->fill_row = std::move(fill_row);
  process_batch(fill);
}

}  // namespace ui_widgets
