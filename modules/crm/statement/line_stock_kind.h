#pragma once

// Which stock a statement line's goods belong to, decided by one rule for the delete, the edit and
// the edit dialog: the book of the product's own kind, never a guess from the line's type text
// when the line or the product says better.

#include <QString>

namespace stock {
class ProductDefinitionManager;
}

namespace crm {

// The definitions of the three kinds of stock; a null manager names no product.
struct DefinitionBooks {
  stock::ProductDefinitionManager* product = nullptr;
  stock::ProductDefinitionManager* ziynet = nullptr;
  stock::ProductDefinitionManager* scrap = nullptr;
};

// The kind ("Product", "Ziynet" or "Scrap") a posting mode names ("ZiynetOut", "ScrapPaidIn",
// "ProductSale (POS)"); empty for a mode of no stock.
QString mode_stock_kind(const QString& mode);

// The kind whose definitions name the product exactly: `preferred` first, then gold products,
// coins and scrap; `preferred` when none does (or the product is empty).
QString product_stock_kind(const DefinitionBooks& books, const QString& product, const QString& preferred);

// The kind a line's goods moved in: the kind its record's mode names (the stock its posting
// moved); without one, the product's own (`product_stock_kind`), where the upper-cased type text
// only breaks a tie or stands for a product no definition names ("ZİYNET" coins, "HURDA" scrap,
// else gold products).
QString line_stock_kind(const DefinitionBooks& books, const QString& product, const QString& mode,
                        const QString& type_text);

// Whether a line moved goods rather than money: its record names a product and a mode of stock.
bool is_stock_record(const QString& description);

}  // namespace crm
