#pragma once

// A sale or purchase posted from the customer screen and settled on the spot ("peşin"): the
// entry is priced and taxed like a quick stock entry, the payment dialog splits the amount, and
// one transaction stores the stock and barcode changes, one account transaction per cash or card
// part, each naming the line, the movement log row and one ledger line with zero debt and credit.
// No sale row or debt record.

#include "modules/crm/quick_entry.h"

#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace crm {

struct CashSaleQuote {
  // Unrounded line total in the entry's currency, and the unit price derived from it.
  double line_total = 0.0;
  double unit_price = 0.0;
  // Empty when no tax applies.
  nlohmann::ordered_json tax_snapshot = nlohmann::ordered_json::object();
  // What the payment dialog asks for: the snapshot's grand total, else the line total.
  double payable = 0.0;
};

// Prices the entry (its `price` becomes the derived unit price) and computes its taxes. A line of
// no amount, a piece without a usable rate or a failing tax engine with taxes chosen raises;
// nothing is written.
CashSaleQuote quote_cash_sale(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                              QVariantMap& data);

// The ledger line's types.
inline constexpr const char* kCashSaleType = "PEŞİN SATIŞ";
inline constexpr const char* kCashPurchaseType = "PEŞİN ALIŞ";

// The description of each money row of the deal: "Peşin İşlem: " + product + " (" + person + ")".
QString cash_sale_money_description(const QString& product, const QString& person_name);

// Stores the deal in one transaction and returns the ledger line's id. `breakdown` is the payment
// dialog's list of parts; only cash and card parts are posted, each on its account's transaction
// manager. A part whose account has no manager, or a stock step that moves nothing, raises and
// rolls everything back.
QString post_cash_sale(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                       const QVariantMap& data, const CashSaleQuote& quote, const nlohmann::ordered_json& breakdown);

}  // namespace crm
