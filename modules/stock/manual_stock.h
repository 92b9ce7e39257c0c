#pragma once

// Stock of coins or scrap added or taken out by hand, with its line in the movement log.

#include <QString>

namespace stock {

class StockManager;
class StockMovementManager;

struct ManualStockEntry {
  QString product;
  QString depot;
  double quantity = 0.0;
  QString description;
  double price = 0.0;  // unit cost of an entry as entered; only named in the log of an exit
  QString currency;
};

// "Manuel Giriş: <description> (<price> <currency>)", or "Manuel çıkış: …" for "Out".
QString manual_stock_log_description(const QString& mode, const ManualStockEntry& entry);

// "In" adds to the depot, anything else removes oldest first; the log row shares the stock
// change's transaction, so a log that cannot be written takes the change back with it. False
// when the ledger refused the removal (not enough stock, unknown depot): nothing is written.
bool post_manual_stock(StockManager& stock, StockMovementManager& log, const QString& stock_type,
                       const QString& mode, const ManualStockEntry& entry, const QString& user);

}  // namespace stock
