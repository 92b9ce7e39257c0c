#pragma once

// What one counter posting is given: the cart, the party, the direction, the payment split, the
// tax snapshot and the detail rows, as the window hands them to the transaction worker. Where a
// posting arrives as a JSON object (the service's JSON entry, a worker made from one), it is read
// here once, by the rules the posting has always read its keys by.

#include "modules/sales/pos_cart.h"

#include <QString>

namespace sales {

struct PosContext {
  Cart cart;
  QString person_name;
  QString stock_type;
  bool is_sale = false;
  Json payment_breakdown = Json::array();
  // The lines as they go into the sale row and move stock; the cart after its barcodes are chosen.
  Cart products_sold_data;
  QString display_currency;
  // The tax engine's snapshot; an empty object when there is none.
  Json tax_snapshot = Json::object();
  // One row per line (serialize_cart_details), looked up by barcode for a piece's own figures.
  Json details_json = Json::array();
};

// Reads the seven required keys in the order above, then the two optional ones. A missing key
// raises core::ValidationError "'key'" (a context that is not an object misses "cart"); "cart",
// "payment_breakdown" and "products_sold_data" must be lists ("'key' bir liste olmalı."). Texts
// take any value's text form (null: ""); "is_sale" is true for a value that is not null, false, 0,
// "" or empty. A tax snapshot that is null or reads as false counts as none; detail rows that are
// not a list count as none.
PosContext pos_context_from_json(const Json& context);

}  // namespace sales
