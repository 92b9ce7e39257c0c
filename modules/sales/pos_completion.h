#pragma once

// What completing a counter cart decides without a widget: which barcodes of a product sale are on
// hand, the payable total when the tax snapshot gives none, the detail rows that travel with the
// posting, and the status text afterwards. The window's completion calls these; benchmarks and
// tests call them directly.

#include "modules/sales/pos_cart.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace core::db {
struct StockItem;
}

namespace stock {
class StockManager;
}

namespace sales {

// (product name, depot name) -> barcodes of the pieces on hand there.
using BarcodeKey = QPair<QString, QString>;
using BarcodesByKey = QHash<BarcodeKey, QSet<QString>>;

// The rows get_all would list (same profile scope) for the products `cart` names that still hold
// stock; the barcode check looks up nothing else, so the rest of the stock is not read.
std::vector<core::db::StockItem> cart_product_rows(stock::StockManager& stock_manager, const Cart& cart);

// Rows with a non-blank barcode and a quantity above 0, under their product and depot.
BarcodesByKey available_barcodes_by_key(const std::vector<core::db::StockItem>& rows);

struct LineBarcodeCheck {
  enum class Outcome {
    Verified,        // `barcodes` are exactly the required pieces, all on hand
    UnknownBarcode,  // a typed barcode is not on hand in the line's depot
    NoStock,         // no barcoded piece of the product in the depot
    TooFewInStock,   // fewer barcoded pieces than required (`available`)
    NeedsSelection,  // the user must pick the pieces
  };
  Outcome outcome = Outcome::NeedsSelection;
  QStringList barcodes;
  int required = 0;
  int available = 0;
};

// One product sale line against the pieces on hand; the required count is the whole part of its
// quantity.
LineBarcodeCheck check_line_barcodes(const CartLine& line, const BarcodesByKey& available);

// The pieces on hand that the barcode check of `cart` needs: the rows of the typed barcodes when
// every line passes with them, else those of cart_product_rows. Each line's check gives the same
// outcome as against the products' rows, and a sale of typed pieces never reads a product's
// whole stock.
BarcodesByKey barcodes_on_hand_for(stock::StockManager& stock_manager, const Cart& cart);

// Sum of hesapla's toplam over the lines (grams x unit price for gram-priced lines, else
// quantity x unit price): the payable total when the snapshot gives none.
double line_sum_total(const Cart& cart);

// The first line currency (trimmed, empty meaning the display currency) that is not `currency`:
// a line the normalisation could not convert. Nothing when every line is in `currency`.
std::optional<QString> unconverted_currency(const Cart& cart, const QString& currency,
                                            const QString& display_currency);

// One detail row per line, in order: urun, miktar, birim_fiyat, para_birimi, net, toplam, and
// barkod, gram, saflik where the line has them.
Json serialize_cart_details(const Cart& lines, const QString& display_currency);

// "İşlem tamamlandı: " + the first 30 characters of the lines' product names joined by ", " + "...".
QString completion_status(const Cart& lines);

}  // namespace sales
