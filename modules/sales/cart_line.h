#pragma once

// One line of a counter cart. Every member a line can have is named here, once, and read through
// the typed readers below; JSON appears only where a line is made from a posting's JSON and where
// it is stored. A line keeps its members as the object it was made or given as: members keep the
// order they were set in, because the sale row stores the lines as they are, and an absent member
// stays absent, which readers tell apart from one that holds 0 or "".

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sales {

using Json = nlohmann::ordered_json;

// Members of any JSON object by the cart's reading rules. A number: absent gives
// `default_value`; null, false, "" and unreadable text give 0 (texts are read as plain numbers).
double line_number(const Json& object, const char* key, double default_value = 0.0);
// Text: strings as they are, numbers in their shortest form, absent or null "".
QString line_text(const Json& object, const char* key);
bool line_flag(const Json& object, const char* key);
// The quantity a line, made or stored, is priced on: grams when it is priced per gram, else its
// quantity.
double quantity_basis(const Json& line);

class CartLine {
 public:
  enum class Member {
    product_id,
    type,
    quantity,
    quantity_gr,
    unique_barcode,
    unit_price,
    currency,
    subtotal,
    depot_name,
    is_product_mode,
    karat,
    milyem,
    has_gram,
    line_count,
    cost_price_base,
  };

  // One barcoded piece of a product, priced per gram.
  struct Piece {
    QString product_id;
    QString type;
    double grams = 0.0;
    QString barcode;
    double unit_price = 0.0;
    QString currency;
    double subtotal = 0.0;
    QString depot_name;
    QString karat;
    double milyem = 0.0;
    double has_gram = 0.0;
    double cost_price_base = 0.0;
  };
  // Goods without barcodes: scrap by weight, coins by count (a whole number).
  struct Goods {
    QString product_id;
    QString type;
    bool by_weight = false;
    double quantity = 0.0;
    double unit_price = 0.0;
    QString currency;
    double subtotal = 0.0;
    QString depot_name;
    double cost_price_base = 0.0;
  };

  // A line without members.
  CartLine();
  // A line as a posting's JSON gives it, kept as given; it need not even be an object.
  explicit CartLine(Json members);
  static CartLine piece(const Piece& piece);
  static CartLine goods(const Goods& goods);

  // The line as it is stored.
  const Json& json() const { return members_; }
  bool is_object() const { return members_.is_object(); }
  static const char* name(Member member);

  // The member as the line holds it; nullptr when it is absent (a null member is there).
  const Json* member(Member member) const;
  bool has(Member member) const { return this->member(member) != nullptr; }
  double number(Member member, double default_value = 0.0) const;
  QString text(Member member) const;
  bool flag(Member member) const;

  QString type() const { return text(Member::type); }
  QString currency() const { return text(Member::currency); }
  QString depot_name() const { return text(Member::depot_name); }
  QString karat() const { return text(Member::karat); }
  double quantity() const { return number(Member::quantity); }
  double quantity_gr() const { return number(Member::quantity_gr); }
  double unit_price() const { return number(Member::unit_price); }
  double subtotal() const { return number(Member::subtotal); }
  bool is_product_mode() const { return flag(Member::is_product_mode); }
  double quantity_basis() const { return sales::quantity_basis(members_); }
  // The barcodes typed for the line: a list's texts trimmed, blanks and nulls dropped, order and
  // repeats kept; a single non-blank text; otherwise none.
  QStringList entered_barcodes() const;
  // The first element of a barcode list as text (a text as it is, a number in its shortest form);
  // none without a list or in an empty one.
  std::optional<QString> first_barcode() const;

  // Members are set where they are, or added at the end.
  void set_prices(double unit_price, double subtotal, const QString& currency);
  void set_barcodes(const QStringList& barcodes);
  // The cost of one unit of the pricing basis, as the posting took it from stock.
  void set_cost_price_base(double cost);

 private:
  void put(Member member, Json value);

  Json members_;
};

using Cart = std::vector<CartLine>;

// A posting's list of lines, each kept as given.
Cart cart_from_json(const Json& lines);
// The lines as the sale row stores them.
Json cart_json(const Cart& cart);

}  // namespace sales
