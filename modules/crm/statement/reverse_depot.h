#pragma once

// Where the stock effect of a ledger line is undone when the line names no usable depot.

#include <QString>
#include <QVariant>

namespace stock {
class DepotManager;
class StockManager;
}  // namespace stock

namespace crm {

// The preferred depot when it exists (trimmed); else, among the profile's depots in name order,
// the first holding enough (or, taking stock out, any) of the product, then the first holding
// any, then the first; "Merkez" when the profile has none. Reads through the managers' own
// connections, never a caller's open transaction.
QString _resolve_event_reverse_depot(stock::DepotManager& depot_manager, stock::StockManager& stock_mgr,
                                     const QVariant& main_product, const QVariant& main_qty,
                                     const QVariant& preferred_depot, bool is_out);

}  // namespace crm
