/*
 * Keeps a cart line as an ordered JSON object and turns its loosely typed members into numbers,
 * texts and flags only when they are read. piece and goods build lines by putting members in a
 * fixed order, while cart_from_json wraps given lines unchanged and cart_json hands the objects
 * back. Reads go through find, so a line that is not an object reads like one without members. The
 * setters are stricter: nlohmann/json throws when a member is set on a list, text, number or
 * boolean.
 */
#include "modules/sales/cart_line.h"

#include "core/json_writer.h"
#include "modules/sales/payment_parts.h"

#include <iterator>

namespace sales {

namespace {

// The pointer leads into `object` and holds only until that object changes. A member that is null
// still gives a pointer, so callers test for null themselves.
const Json* find(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A string as it is, a float in its shortest form, anything else as compact JSON.
QString element_text(const Json& value) {
  // Taken out directly because dump() would put quotes around the text and escape it.
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_number_float()) return QString::fromStdString(core::json::format_double(value.get<double>()));
  return QString::fromStdString(value.dump());
}

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

double line_number(const Json& object, const char* key, double default_value) {
  const Json* value = find(object, key);
  return value ? payment_number(value) : default_value;
}

QString line_text(const Json& object, const char* key) {
  const Json* value = find(object, key);
  return value && !value->is_null() ? element_text(*value) : QString();
}

// Texts count by being non-empty, so "false" and "0" are true; a list or object is true when it
// has elements.
bool line_flag(const Json& object, const char* key) {
  const Json* value = find(object, key);
  if (!value || value->is_null()) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0.0;
  if (value->is_string()) return !value->get<std::string>().empty();
  return !value->empty();
}

// A piece of 3.5 g has quantity 1 and is_product_mode true, so its basis is 3.5; four coins have
// the flag false and give 4. A line without the flag is priced on its quantity.
double quantity_basis(const Json& line) {
  using Member = CartLine::Member;
  return line_flag(line, CartLine::name(Member::is_product_mode))
             ? line_number(line, CartLine::name(Member::quantity_gr))
             : line_number(line, CartLine::name(Member::quantity));
}

CartLine::CartLine() : members_(Json::object()) {}

// Parentheses matter here: with braces nlohmann/json can take the value for the single element of
// a new list.
CartLine::CartLine(Json members) : members_(std::move(members)) {}

// The members in the order the counter has always written them.
CartLine CartLine::piece(const Piece& piece) {
  CartLine line;
  line.put(Member::product_id, utf8(piece.product_id));
  line.put(Member::type, utf8(piece.type));
  line.put(Member::quantity, 1.0);
  line.put(Member::quantity_gr, piece.grams);
  // A list even for one code, the form first_barcode requires.
  line.put(Member::unique_barcode, Json::array({utf8(piece.barcode)}));
  line.put(Member::unit_price, piece.unit_price);
  line.put(Member::currency, utf8(piece.currency));
  line.put(Member::subtotal, piece.subtotal);
  line.put(Member::depot_name, utf8(piece.depot_name));
  line.put(Member::is_product_mode, true);
  line.put(Member::karat, utf8(piece.karat));
  line.put(Member::milyem, piece.milyem);
  line.put(Member::has_gram, piece.has_gram);
  line.put(Member::cost_price_base, piece.cost_price_base);
  return line;
}

CartLine CartLine::goods(const Goods& goods) {
  CartLine line;
  // Coins are counted: their quantity and line count are whole numbers in the stored line.
  const auto count = static_cast<long long>(goods.quantity);
  line.put(Member::product_id, utf8(goods.product_id));
  line.put(Member::type, utf8(goods.type));
  // Both arms are made Json first, since a plain choice between double and integer would turn the
  // count into a double and store 3 coins as 3.0.
  line.put(Member::quantity, goods.by_weight ? Json(goods.quantity) : Json(count));
  line.put(Member::quantity_gr, goods.quantity);
  line.put(Member::unit_price, goods.unit_price);
  line.put(Member::currency, utf8(goods.currency));
  line.put(Member::subtotal, goods.subtotal);
  line.put(Member::depot_name, utf8(goods.depot_name));
  line.put(Member::is_product_mode, goods.by_weight);
  line.put(Member::line_count, goods.by_weight ? Json(1) : Json(count));
  line.put(Member::cost_price_base, goods.cost_price_base);
  return line;
}

const char* CartLine::name(Member member) {
  // In the order of `Member`.
  static constexpr const char* kNames[] = {
      "product_id", "type",     "quantity", "quantity_gr", "unique_barcode",
      "unit_price", "currency", "subtotal", "depot_name",  "is_product_mode",
      "karat",      "milyem",   "has_gram", "line_count",  "cost_price_base",
  };
  // Checks the number of names, not their order. It relies on cost_price_base being the last
  // member, so a member added behind it has to be named here instead.
  static_assert(std::size(kNames) == static_cast<std::size_t>(Member::cost_price_base) + 1);
  return kNames[static_cast<std::size_t>(member)];
}

// Replacing a member keeps its place and a new one goes to the end, so repricing a line does not
// disturb its stored order.
void CartLine::put(Member member, Json value) { members_[name(member)] = std::move(value); }

const Json* CartLine::member(Member member) const { return find(members_, name(member)); }

double CartLine::number(Member member, double default_value) const {
  return line_number(members_, name(member), default_value);
}

QString CartLine::text(Member member) const { return line_text(members_, name(member)); }

bool CartLine::flag(Member member) const { return line_flag(members_, name(member)); }

// [" A1 ", null, "", 77, "A1"] gives A1, 77, A1. A number counts only inside a list; standing
// alone as the member it gives nothing.
QStringList CartLine::entered_barcodes() const {
  QStringList out;
  const Json* given = member(Member::unique_barcode);
  if (!given) return out;
  if (given->is_array()) {
    for (const Json& element : *given) {
      if (element.is_null()) continue;
      const QString text = element_text(element).trimmed();
      if (!text.isEmpty()) out << text;
    }
  } else if (given->is_string()) {
    const QString text = QString::fromStdString(given->get<std::string>()).trimmed();
    if (!text.isEmpty()) out << text;
  }
  return out;
}

// Unlike entered_barcodes this does not trim, and a code stored as a single text rather than a
// list gives none.
std::optional<QString> CartLine::first_barcode() const {
  const Json* given = member(Member::unique_barcode);
  if (!given || !given->is_array() || given->empty()) return std::nullopt;
  return element_text(given->front());
}

void CartLine::set_prices(double unit_price, double subtotal, const QString& currency) {
  put(Member::unit_price, unit_price);
  put(Member::subtotal, subtotal);
  put(Member::currency, utf8(currency));
}

void CartLine::set_cost_price_base(double cost) { put(Member::cost_price_base, cost); }

// Replaces the whole list. Without barcodes the member becomes an empty list, so it is still
// present for has().
void CartLine::set_barcodes(const QStringList& barcodes) {
  Json list = Json::array();
  for (const QString& code : barcodes) list.push_back(utf8(code));
  put(Member::unique_barcode, std::move(list));
}

Cart cart_from_json(const Json& lines) {
  Cart cart;
  if (!lines.is_array()) return cart;
  cart.reserve(lines.size());
  // Elements that are not objects become lines too, so positions in the cart match those in the
  // given list.
  for (const Json& line : lines) cart.emplace_back(line);
  return cart;
}

Json cart_json(const Cart& cart) {
  Json lines = Json::array();
  for (const CartLine& line : cart) lines.push_back(line.json());
  return lines;
}

}  // namespace sales
