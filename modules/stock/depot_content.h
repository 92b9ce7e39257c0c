#pragma once

// What one depot holds, computed from the stock ledger apart from any widget: the rows of the
// depots page's content table, their texts and total, and the stock test of a depot delete.

#include "core/config.h"
#include "core/database/db_adapters.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace stock {

class StockManager;

// One stock row of the chosen depot as the content table lists it.
struct DepotContentRow {
  QString type;    // kind label: "Altın", "Hurda" or "Ziynet"
  QString name;    // product name, "Bilinmeyen" when empty
  QString detail;  // barcode, "(Yığın)" for bulk stock
  double qty = 0.0;
  double gram = 0.0;  // grams when stored and not zero, else the quantity
  double value = 0.0;  // pricing basis (grams when above 0, else quantity) x purchase_price_base
  QString id;
  QString manager;  // kind tag: "product", "scrap" or "ziynet"

  // The row record handed to readers of the table (keys type, name, detail, qty, gram, value, id,
  // manager).
  QVariantMap to_map() const;
};

// How a depot's name is compared: as stored (case and blanks count), or both sides trimmed.
enum class DepotNameMatch { Exact, Trimmed };

// Hands `take` every row of `manager`'s stock named after the depot `depot_name` whose quantity is
// above 0, by id, a page at a time (columns id, item_type_name, unique_barcode, quantity,
// quantity_gr, purchase_price_base). A row is named after its profile's live depot of that id, the
// default depot when it names none, "Unknown" when its depot is gone: the same rule, asked of the
// server. A failing read raises.
void for_each_depot_row(StockManager& manager, const QString& depot_name, DepotNameMatch match,
                        const std::function<void(const core::Row&)>& take);

// The rows of `manager`'s stock whose depot name equals `depot_name` exactly (case and blanks
// count) and whose quantity is above 0, in the manager's order. A failing read raises.
std::vector<DepotContentRow> collect_depot_content(StockManager& manager, const QString& type_label,
                                                   const QString& id_prefix, const QString& depot_name);

// Column 2: a bulk coin row says "(Adet)" instead of "(Yığın)".
QString depot_content_detail_text(const DepotContentRow& row);
// Column 3: scrap in grams with three decimals ("12.500 gr"), everything else in whole pieces
// ("3 Pieces", truncated toward zero).
QString depot_content_quantity_text(const DepotContentRow& row, const core::SafeLangDict& lang);

// Whether any live stock row of the three kinds names the depot `depot_name` exactly, whatever its
// quantity (an emptied row still ties the depot). Stops at the first kind that has one.
bool depot_holds_stock(const std::vector<StockManager*>& managers, const QString& depot_name);

// The longest depot name the depots table keeps, in characters.
inline constexpr int kDepotNameMaxLength = 100;
// Refuses, with a core::ValidationError in Turkish, a name the depots table cannot keep.
void check_depot_name_length(const QString& name);

}  // namespace stock
