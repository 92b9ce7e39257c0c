#pragma once

// A long list put into a table widget a batch of rows per event-loop turn, so the window keeps
// painting while fifty thousand rows go in.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTableWidget;

namespace ui_widgets {

inline constexpr int kTableFillBatch = 100;

// Sizes `table` to `total_rows` and calls `fill_row` for kTableFillBatch rows per event-loop turn:
// the first batch before returning, each further one from a zero-delay timer. A fill ends quietly
// when the table is destroyed or its row count no longer matches (a newer fill started). A failing
// row is logged and skipped.
void start_batched_fill(QTableWidget* table, int total_rows, std::function<void(int)> fill_row);

// The rows of `data_list`, each written by `row_filler_func`, as start_batched_fill puts them in.
template <class T>
void populate_table_in_batches(QTableWidget* table, std::vector<T> data_list,
                               std::function<void(int, const T&)> row_filler_func) {
  auto items = std::make_shared<const std::vector<T>>(std::move(data_list));
  const int total = static_cast<int>(items->size());
  start_batched_fill(table, total, [items, filler = std::move(row_filler_func)](int row) {
    filler(row, (*items)[static_cast<std::size_t>(row)]);
  });
}

}  // namespace ui_widgets
