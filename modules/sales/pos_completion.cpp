/*
 * Checks the barcodes typed on a product sale against stock and shapes the totals, detail rows and
 * status text of a completed cart. barcodes_on_hand_for fetches stock rows,
 * available_barcodes_by_key indexes them by product and depot, and check_line_barcodes judges one
 * line against that index. line_sum_total and the detail rows take their amounts from the same
 * calculation on the same inputs, so the total agrees with the rows' toplam figures.
 */
#include "modules/sales/pos_completion.h"

#include "core/json_writer.h"
#include "core/records/records_stock.h"
#include "modules/calculations.h"
#include "modules/stock/stock_manager.h"

#include <algorithm>
#include <cmath>

namespace sales {

namespace {

// The line's unit price as the line holds it, 0 when it has none.
QVariant unit_price_of(const CartLine& line) {
  const Json* price = line.member(CartLine::Member::unit_price);
  if (!price || price->is_null()) return 0;
  return core::json::to_variant(*price);
}

// A quantity of 2.9 asks for 2 barcodes and 0.5 for none. NaN and infinity give 0, because
// converting them to int is undefined.
int required_count(const CartLine& line) {
  const double quantity = line.quantity();
  return std::isfinite(quantity) ? static_cast<int>(std::trunc(quantity)) : 0;
}

}  // namespace

// Product names are collected without repeats, so a product on several lines is queried once and
// its rows are not listed twice.
std::vector<core::db::StockItem> cart_product_rows(stock::StockManager& stock_manager, const Cart& cart) {
  QStringList products;
  for (const CartLine& line : cart)
    if (const QString name = line.type(); !products.contains(name)) products << name;
  std::vector<core::db::StockItem> rows;
  for (const QString& name : products)
    for (core::db::StockItem& row : stock_manager.get_in_stock_by_item_type(name)) rows.push_back(std::move(row));
  return rows;
}

BarcodesByKey available_barcodes_by_key(const std::vector<core::db::StockItem>& rows) {
  BarcodesByKey out;
  for (const core::db::StockItem& row : rows) {
    const QString barcode = row.unique_barcode.trimmed();
    if (barcode.isEmpty() || !(row.quantity > 0)) continue;
    out[BarcodeKey(row.item_type, row.depot_name)].insert(barcode);
  }
  return out;
}

LineBarcodeCheck check_line_barcodes(const CartLine& line, const BarcodesByKey& available) {
  LineBarcodeCheck check;
  check.required = required_count(line);
  const QStringList entered = line.entered_barcodes();
  // Product and depot must both match exactly; a pair without an entry yields an empty set.
  const QSet<QString> valid = available.value(BarcodeKey(line.type(), line.depot_name()));
  check.available = static_cast<int>(valid.size());
  QStringList on_hand;
  bool unknown = false;
  for (const QString& barcode : entered) {
    if (valid.contains(barcode))
      on_hand << barcode;
    else
      unknown = true;
  }
  using Outcome = LineBarcodeCheck::Outcome;
  // Tested first, so enough good barcodes outweigh a bad one: with 2 required and A1, A2 and X9
  // typed, the line passes with A1 and A2 if only X9 is unknown. A required count of 0 can never
  // pass.
  if (check.required > 0 && on_hand.size() == check.required) {
    check.outcome = Outcome::Verified;
    check.barcodes = on_hand;
  } else if (unknown) {
    // Ranks above the stock outcomes: an unknown barcode typed for an empty depot is reported as
    // unknown, not as missing stock.
    check.outcome = Outcome::UnknownBarcode;
  } else if (valid.isEmpty()) {
    check.outcome = Outcome::NoStock;
  } else if (check.available < check.required) {
    check.outcome = Outcome::TooFewInStock;
  } else {
    // Enough pieces are on hand but the typed ones do not make up the count, such as 1 typed of 3
    // required with 5 available. A required count of 0 also ends here when the depot has pieces.
    check.outcome = Outcome::NeedsSelection;
  }
  return check;
}

BarcodesByKey barcodes_on_hand_for(stock::StockManager& stock_manager, const Cart& cart) {
  QStringList typed;
  for (const CartLine& line : cart) typed << line.entered_barcodes();
  // A typed barcode either is on hand under the line's product and depot or is not; which other
  // pieces are on hand matters only to a line that does not pass with its typed ones.
  if (!typed.isEmpty()) {
    const BarcodesByKey typed_on_hand = available_barcodes_by_key(stock_manager.get_by_barcodes(typed));
    const bool all_pass = std::all_of(cart.begin(), cart.end(), [&typed_on_hand](const CartLine& line) {
      return check_line_barcodes(line, typed_on_hand).outcome == LineBarcodeCheck::Outcome::Verified;
    });
    // This narrow index serves only when every line passes. Its counts cover just the typed
    // pieces, so a failing line could be told the depot holds too few when it holds plenty; one
    // such line sends the whole cart to the full read.
    if (all_pass) return typed_on_hand;
  }
  return available_barcodes_by_key(cart_product_rows(stock_manager, cart));
}

double line_sum_total(const Cart& cart) {
  double total = 0.0;
  for (const CartLine& line : cart) total += calculations::hesapla(line.quantity_basis(), unit_price_of(line)).toplam;
  return total;
}

// `currency` is compared as given, so pass a resolved code such as normalize_cart returns; a blank
// one would make the first line count as unconverted.
std::optional<QString> unconverted_currency(const Cart& cart, const QString& currency,
                                            const QString& display_currency) {
  for (const CartLine& line : cart) {
    const QString code = counter_currency(line.currency(), display_currency);
    if (code != currency) return code;
  }
  return std::nullopt;
}

Json serialize_cart_details(const Cart& lines, const QString& display_currency) {
  Json rows = Json::array();
  for (const CartLine& line : lines) {
    const double quantity = line.quantity_basis();
    const calculations::LineResult amounts = calculations::hesapla(quantity, unit_price_of(line));
    Json row = Json::object();
    row["urun"] = line.type().toStdString();
    row["miktar"] = quantity;
    row["birim_fiyat"] = line.unit_price();
    const QString currency = line.currency();
    row["para_birimi"] = (currency.isEmpty() ? display_currency : currency).toStdString();
    row["net"] = amounts.net;
    row["toplam"] = amounts.toplam;
    if (const auto barcode = line.first_barcode()) row["barkod"] = barcode->toStdString();
    if (const double grams = line.quantity_gr(); grams > 0) row["gram"] = grams;
    if (const QString karat = line.karat().trimmed(); !karat.isEmpty()) row["saflik"] = karat.toStdString();
    rows.push_back(std::move(row));
  }
  return calculations::grid_to_json(rows);
}

QString completion_status(const Cart& lines) {
  QStringList names;
  for (const CartLine& line : lines) names << line.type();
  // Cut by code points, not UTF-16 units, so a character stored as a surrogate pair is never
  // split. The dots follow even when nothing was cut.
  const QList<uint> code_points = names.join(QStringLiteral(", ")).toUcs4();
  const QList<uint> head = code_points.mid(0, 30);
  return QStringLiteral("İşlem tamamlandı: ") +
         QString::fromUcs4(reinterpret_cast<const char32_t*>(head.constData()), head.size()) + QStringLiteral("...");
}

}  // namespace sales
