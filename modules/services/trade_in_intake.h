#pragma once

// Goods a customer hands over as payment for work done (a service job, a repair): taken into the
// shop's stock on the caller's cursor. Gold pieces become one barcoded row and one buy card each;
// a part without pieces is one merged add of its quantity. The goods cost what was credited for
// them (per gram for pieces); only goods credited nothing take the product definition's price (0
// without a definition).

#include "core/database/db_adapters.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace cash {
class CurrencyManager;
}
namespace stock {
class BarcodeHistoryManager;
class ProductDefinitionManager;
class StockManager;
class StockMovementManager;
}  // namespace stock

namespace services {

using Json = nlohmann::ordered_json;

struct TradeInLedger {
  stock::StockManager& stock_manager;
  stock::BarcodeHistoryManager& barcode_history_manager;
  stock::ProductDefinitionManager& product_manager;
  stock::StockMovementManager& stock_movement_manager;
  // Without one the definition's price is taken as it stands.
  cash::CurrencyManager* currency_manager = nullptr;
  // Who the movement log names; "Admin" when nobody is signed in.
  QString user_name = QString();
};

struct TradeInGoods {
  QString product_name;
  // What the caller reads as the part's quantity (pieces or grams); used only without pieces.
  double quantity = 0.0;
  QString depot_name;
  // The payment part's `gold_details`: objects with `barcode`, `gram`, `karat`.
  Json gold_details = Json::array();
  // Per gram of the pieces, else per unit of `quantity`; nothing when no value was credited.
  std::optional<double> credited_unit_cost = std::nullopt;
};

// A payment part's member, nullptr when it is missing or null; its text ("" for none).
const Json* part_value(const Json& part, const char* key);
QString part_text(const Json& part, const char* key);

// The goods of a payment dialog's product part: product = `account_id`, depot = `depot_name` (the
// default depot when missing or empty), pieces = `gold_details` (none unless a list), and the
// unit cost its credited value gives.
TradeInGoods trade_in_goods(const Json& part, double quantity);

// Stores the goods and their buy cards (`buy_method`, `source` = the customer) on `cursor`, and
// logs them as the counter logs its trade-in: "Alis" from the customer into the depot, "Takas
// Tahsilat", of the pieces' count or the quantity.
// Refused before anything is written, with core::ValidationError: a piece without barcode or with
// no weight above 0 ("Altın detayları eksik. İşlem iptal edildi."), an unknown depot. The stock
// ledger's and barcode history's own failures raise as they come; the caller's transaction then
// rolls back.
void take_in_trade_goods(const TradeInLedger& ledger, const TradeInGoods& goods, const QString& source,
                         const QString& buy_method, core::Cursor& cursor);

}  // namespace services
