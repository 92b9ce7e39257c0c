/*
 * Chooses a depot name by passes of falling strictness over the depot list, and changes no stock
 * itself. The passes share one lookup of totals, so the last reuses what an earlier one read.
 */
#include "modules/crm/statement/reverse_depot.h"

#include "modules/crm/value_readers.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace crm {

QString _resolve_event_reverse_depot(stock::DepotManager& depot_manager, stock::StockManager& stock_mgr,
                                     const QVariant& main_product, const QVariant& main_qty,
                                     const QVariant& preferred_depot, bool is_out) {
  const QString preferred = _normalize_text(preferred_depot).trimmed();
  if (!preferred.isEmpty() && depot_manager.get_id_by_name(preferred)) return preferred;
  const QStringList depots = depot_manager.get_depot_names();
  if (depots.isEmpty()) return QStringLiteral("Merkez");

  const QString product = _normalize_text(main_product);
  // Each depot's total is read once, however many passes look at it.
  QHash<QString, double> available_by_depot;
  const auto available = [&](const QString& depot) {
    auto it = available_by_depot.constFind(depot);
    if (it != available_by_depot.cend()) return *it;
    const auto totals = stock_mgr.get_stock_by_type_and_depot(product, depot);
    // A depot with no total for the product counts as holding 0, so it can only be chosen by the
    // final fallback.
    const double quantity = totals ? _safe_to_float(totals->quantity, 0.0) : 0.0;
    available_by_depot.insert(depot, quantity);
    return quantity;
  };
  const auto first_where = [&](auto&& test) -> std::optional<QString> {
    for (const QString& depot : depots) {
      if (test(available(depot))) return depot;
    }
    return std::nullopt;
  };
  const auto holds_any = [](double quantity) { return quantity > 0; };

  if (!is_out) {
    const double needed = std::max(0.0, _safe_to_float(main_qty, 0.0));
    if (needed > 0) {
      // The 1e-9 allowance keeps rounding from ruling out a depot that just covers the need.
      // Needing 5 with totals 3 and 5 gives the second depot; with totals 3 and 4 this pass finds
      // none and the next gives the first.
      if (auto depot = first_where([needed](double quantity) { return quantity + 1e-9 >= needed; })) return *depot;
    }
  }
  return first_where(holds_any).value_or(depots.first());
}

}  // namespace crm
