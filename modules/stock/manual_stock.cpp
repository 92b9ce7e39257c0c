/*
 * Books a hand-entered stock change and its log row inside one posting scope: the mode picks the
 * direction, the stock manager changes the quantity, and the log gets the same cursor. One mode
 * test serves both the posting and the description, so the two cannot disagree on the direction.
 */
#include "modules/stock/manual_stock.h"

#include "core/config.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"

namespace stock {

namespace {

bool is_entry(const QString& mode) { return mode == QLatin1String("In"); }

}  // namespace

QString manual_stock_log_description(const QString& mode, const ManualStockEntry& entry) {
  return (is_entry(mode) ? QStringLiteral("Manuel Giriş: ") : QStringLiteral("Manuel çıkış: ")) + entry.description +
         QStringLiteral(" (") + core::format_number(entry.price) + QLatin1Char(' ') + entry.currency +
         QLatin1Char(')');
}

bool post_manual_stock(StockManager& stock, StockMovementManager& log, const QString& stock_type,
                       const QString& mode, const ManualStockEntry& entry, const QString& user) {
  const QString outside = QStringLiteral("Dışarı");
  const bool in = is_entry(mode);
  return stock.db.posting_scope([&](core::Cursor& cursor) {
    if (in) {
      stock.add_or_update_stock(entry.product, entry.quantity, entry.price, entry.depot, &cursor);
    } else if (!stock.remove_stock(entry.product, entry.quantity, entry.depot, &cursor)) {
      return false;
    }
    // The two places are from and to: an entry into Merkez is logged from Dışarı to Merkez, an
    // exit from Merkez to Dışarı.
    log.add_log(stock_type, entry.product, in ? QStringLiteral("Manuel Giriş") : QStringLiteral("Manuel çıkış"),
                entry.quantity, in ? outside : entry.depot, in ? entry.depot : outside,
                manual_stock_log_description(mode, entry), user, &cursor);
    return true;
  });
}

}  // namespace stock
