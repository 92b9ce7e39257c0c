#pragma once

// A rates fetch for a screen or the window, run off the GUI thread: the answer comes back by
// signal on the owner's thread. Asking while the manager's fetch runs joins that fetch; when the
// owner is deleted first, its late answer goes nowhere.

#include <QFutureWatcher>
#include <QObject>

namespace cash {

class CurrencyManager;

class RatesRefresh : public QObject {
  Q_OBJECT

 public:
  explicit RatesRefresh(QObject* parent = nullptr);

  // The manager must outlive the fetch it starts; its destructor sees to that.
  void start(CurrencyManager& manager);

 signals:
  // `fetched` is _fetch_all_rates' answer: a fresh document is held.
  void finished(bool fetched);

 private:
  QFutureWatcher<bool> watcher_;
};

}  // namespace cash
