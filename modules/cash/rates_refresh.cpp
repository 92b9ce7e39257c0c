/*
 * Turns the end of a background rates fetch into a signal; a future that finished without a result
 * is reported as not fetched.
 */
#include "modules/cash/rates_refresh.h"

#include "modules/cash/currency_manager.h"

namespace cash {

RatesRefresh::RatesRefresh(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcherBase::finished, this, [this] {
    const QFuture<bool> future = watcher_.future();
    emit finished(future.resultCount() > 0 && future.result());
  });
}

void RatesRefresh::start(CurrencyManager& manager) { watcher_.setFuture(manager.fetch_in_background()); }

}  // namespace cash
