#pragma once

// The counter's state that lives as long as the window: the six carts and the posting under way.
// The window inherits it, so `window->pos_carts` and the counter screen's carts are the same ones.
// The pages' widgets are records in the window's `stock_widgets`, which the stock pages share: a
// stock type's entry holds its counter pages under "Sale" and "Purchase" beside its stock pages.

#include <QPointer>

#include <memory>

class TransactionWorker;

namespace sales {
class PosCarts;
}

struct CounterWidgets {
  CounterWidgets();
  ~CounterWidgets();
  CounterWidgets(const CounterWidgets&) = delete;
  CounterWidgets& operator=(const CounterWidgets&) = delete;

  // The six counter carts (ui/counter); they live as long as the window.
  std::unique_ptr<sales::PosCarts> pos_carts;
  // The posting under way; one at a time.
  QPointer<TransactionWorker> _tx_worker;
};
