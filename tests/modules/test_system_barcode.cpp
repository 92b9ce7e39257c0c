// The "SYS-" code generator and the ledger's read by barcode.

#include "core/ids.h"
#include "modules/sales/cart_line.h"
#include "modules/sales/pos_completion.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/system_barcode.h"
#include "test_profile_db.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Fixture over a test profile whose helpers write stock_items rows with plain SQL instead of going
// through StockManager. That lets a test set up rows that are deleted, sold out or owned by
// another profile before it calls the readers.
class SystemBarcode : public managertest::ProfileDb {
 protected:
  SystemBarcode() : ProfileDb(QStringLiteral("33333333-3333-4333-8333-333333333333"), QStringLiteral("Şube")) {}

  // Two bracelets in stock, a deleted one, a coin and a bracelet sold out.
  void put_bracelets_a_coin_and_a_sold_piece() {
    put(QStringLiteral("A1"));
    put(QStringLiteral("A2"));
    // The null profile falls back to the fixture's own; the trailing 1 goes into is_deleted.
    put(QStringLiteral("A3"), QStringLiteral("Product"), QString(), 1);
    put(QStringLiteral("Z1"), QStringLiteral("Ziynet"));
    put(QStringLiteral("S1"));
    // put() inserts with quantity 1, so the sold-out piece has to be emptied by a second
    // statement.
    db().execute_non_query(QStringLiteral("UPDATE stock_items SET quantity = 0 WHERE unique_barcode = 'S1'"));
  }

  // Inserts one 'Bilezik' row with quantity 1 and quantity_gr 2 in the depot named "Merkez". An
  // empty `profile` means the fixture's own. If the depot lookup finds nothing, the depot id goes
  // in as an empty string.
  void put(const QString& barcode, const QString& type = QStringLiteral("Product"), const QString& profile = QString(),
           int deleted = 0) {
    stock::DepotManager depots(*dm);
    db().execute_non_query(
        QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                       "quantity_gr, purchase_price_base, unique_barcode, is_deleted) "
                       "VALUES (%s, %s, %s, %s, 'Bilezik', 1, 2, %s, %s, %s)"),
        {core::new_uuid(), profile.isEmpty() ? pid : profile, depots.get_id_by_name(QStringLiteral("Merkez")).value_or(QString()),
         type, ++price_, barcode, deleted});
  }
  // Rows differ in price so the unique key, blind to case and trailing blanks, lets them be.
  int price_ = 0;
  // A source that hands out `codes` in order.
  static stock::SystemBarcodeSource scripted(QStringList& codes) {
    // The list is captured by reference, so it must outlive the source, and a test can see from
    // what is left how many codes were drawn. takeFirst() needs a non-empty list: script at least
    // as many codes as the generator will draw.
    return [&codes] { return codes.takeFirst(); };
  }
};

TEST_F(SystemBarcode, DrawsAgainWhileTheCodeIsInUse) {
  // Stored as Scrap to show that a code counts as in use whatever the stock type, not just for
  // "Product" rows.
  put(QStringLiteral("SYS-000000AA"), QStringLiteral("Scrap"));
  stock::BarcodeHistoryManager history(*dm);
  history.register_buy(QStringLiteral("SYS-000000BB"), QStringLiteral("Bilezik"), 2, QStringLiteral("22"),
                       QStringLiteral("Kasa"), 10, QStringLiteral("Nakit"));
  // The first three are refused for different reasons: AA is in stock, BB was registered as a buy
  // in the history, CC is in the caller's own list. DD is the first free one.
  QStringList codes{"SYS-000000AA", "SYS-000000BB", "SYS-000000CC", "SYS-000000DD"};
  EXPECT_EQ(stock::new_system_barcode(db(), pid, {QStringLiteral("SYS-000000CC")}, nullptr, scripted(codes)),
            QStringLiteral("SYS-000000DD"));
  EXPECT_TRUE(codes.isEmpty());

  // This overload takes no database, so the passed list is all it can check against.
  QStringList offline{"SYS-1", "SYS-2"};
  EXPECT_EQ(stock::new_system_barcode({QStringLiteral("SYS-1")}, scripted(offline)), QStringLiteral("SYS-2"));

  // A source stuck on a used code must end in an error, not an endless loop. The 1000 entries also
  // cap the draws: a generator that tried more often would call takeFirst() on an empty list.
  QStringList stuck;
  for (int i = 0; i < 1000; ++i) stuck << QStringLiteral("SYS-000000AA");
  EXPECT_THROW(stock::new_system_barcode(db(), pid, {}, nullptr, scripted(stuck)), core::RidodaError);

  // The real draw: the fixed form, a new code each time.
  const QString a = stock::new_system_barcode(db(), pid);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^SYS-[0-9A-F]{8}$")).match(a).hasMatch()) << a.toStdString();
  // Passing `a` as taken makes the inequality certain rather than merely likely.
  EXPECT_NE(a, stock::new_system_barcode(db(), pid, {a}));
}

TEST_F(SystemBarcode, ReadByBarcodeKeepsTheListingScope) {
  const QString other = QStringLiteral("44444444-4444-4444-8444-444444444444");
  managertest::add_profile(db(), other, QStringLiteral("Diğer"));
  put(QStringLiteral("A1"));
  put(QStringLiteral("a1 "));
  // From here the next four A1 rows each miss the read by one thing: a leading blank, the stock
  // type, the profile, the deleted flag.
  put(QStringLiteral(" A1"));
  put(QStringLiteral("A1"), QStringLiteral("Ziynet"));
  put(QStringLiteral("A1"), QStringLiteral("Product"), other);
  put(QStringLiteral("A1"), QStringLiteral("Product"), QString(), 1);
  put(QStringLiteral("B2"));
  // A row without a barcode is returned by none of the barcode reads below, yet it counts by item
  // name: the five are "A1", "a1 ", " A1", "B2" and this one.
  put(QString());

  stock::StockManager stock_manager(*dm);
  // Sorted so the checks don't depend on row order. The sort is case-sensitive, which puts " A1"
  // before "A1" and "A1" before "a1 " in the expected lists.
  auto codes = [](const std::vector<core::db::StockItem>& rows) {
    QStringList out;
    for (const core::db::StockItem& row : rows) out << row.unique_barcode;
    out.sort();
    return out;
  };
  EXPECT_EQ(codes(stock_manager.get_by_barcodes({QStringLiteral("A1")})), (QStringList{"A1", "a1 "}));
  // With the flag set, the row with a leading blank comes back although nobody asked for it; "a1 "
  // and the row without a barcode still stay out.
  EXPECT_EQ(codes(stock_manager.get_by_barcodes({QStringLiteral("B2")}, true)), (QStringList{" A1", "B2"}));
  // No barcodes means no rows, not an unfiltered listing.
  EXPECT_TRUE(stock_manager.get_by_barcodes({}).empty());
  const std::vector<core::db::StockItem> rows = stock_manager.get_by_barcodes({QStringLiteral("B2")});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].depot_name, QStringLiteral("Merkez"));
  EXPECT_EQ(rows[0].quantity_gr, 2.0);

  // By item name: this profile's live rows of this type, as the server matches the name.
  EXPECT_EQ(stock_manager.get_by_item_type(QStringLiteral("bilezik ")).size(), 5u);
  EXPECT_TRUE(stock_manager.get_by_item_type(QStringLiteral("Künye")).empty());
}

// The counter's barcode check reads only the product's rows that still hold stock, and finds the
// barcodes it found among all of them.
TEST_F(SystemBarcode, TheCountersCheckReadsOnlyTheRowsInStock) {
  put_bracelets_a_coin_and_a_sold_piece();

  stock::StockManager stock_manager(*dm);
  QStringList in_stock;
  for (const core::db::StockItem& row : stock_manager.get_in_stock_by_item_type(QStringLiteral("bilezik ")))
    in_stock << row.unique_barcode;
  in_stock.sort();
  EXPECT_EQ(in_stock, (QStringList{"A1", "A2"}));

  // No quantity, depot or barcode is set: the type alone is enough to pick the product's rows.
  sales::Json line = sales::Json::object();
  line["type"] = "Bilezik";
  const sales::Cart cart{sales::CartLine(line)};
  const sales::BarcodesByKey checked = sales::available_barcodes_by_key(sales::cart_product_rows(stock_manager, cart));
  EXPECT_EQ(checked, sales::available_barcodes_by_key(stock_manager.get_by_item_type(QStringLiteral("Bilezik"))));
  // Keys pair the product with the depot name. The deleted A3, the coin Z1 and the emptied S1 are
  // absent.
  EXPECT_EQ(checked.value({QStringLiteral("Bilezik"), QStringLiteral("Merkez")}), (QSet<QString>{"A1", "A2"}));
}

// A sale of typed pieces is checked against the rows of those barcodes; a line that needs more
// (an unknown code, a count, a choice) gets the products' rows. Either way each line's check is
// the one against the products' rows.
TEST_F(SystemBarcode, TheCountersCheckOfTypedPiecesMatchesTheCheckOverTheProductsRows) {
  put_bracelets_a_coin_and_a_sold_piece();
  stock::StockManager stock_manager(*dm);
  using Outcome = sales::LineBarcodeCheck::Outcome;
  // Stock on hand is A1 and A2, so a quantity of 3 is too few, while 2 with one code typed still
  // needs a choice. "a1" is unknown because the check compares letters exactly, unlike the
  // server's match.
  const struct {
    const char* name;
    std::vector<std::pair<double, QStringList>> lines;  // quantity, typed barcodes
    // Expected for the cart's first line; later lines are only compared between the two reads.
    Outcome first;
  } cases[] = {
      {"one typed piece", {{1, {"A1"}}}, Outcome::Verified},
      {"two typed pieces on two lines", {{1, {"A1"}}, {1, {"A2"}}}, Outcome::Verified},
      {"two typed pieces on one line", {{2, {"A2", "A1"}}}, Outcome::Verified},
      {"an emptied piece", {{1, {"S1"}}}, Outcome::UnknownBarcode},
      {"a deleted piece", {{1, {"A3"}}}, Outcome::UnknownBarcode},
      {"a piece of another stock type", {{1, {"Z1"}}}, Outcome::UnknownBarcode},
      {"a code in other letters", {{1, {"a1"}}}, Outcome::UnknownBarcode},
      {"one typed of two", {{2, {"A1"}}}, Outcome::NeedsSelection},
      {"none typed", {{1, {}}}, Outcome::NeedsSelection},
      {"more than on hand", {{3, {}}}, Outcome::TooFewInStock},
      {"a typed piece beside a line to choose", {{1, {"A1"}}, {1, {}}}, Outcome::Verified},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sales::Cart cart;
    for (const auto& [quantity, typed] : c.lines) {
      sales::Json line = sales::Json::object();
      line["type"] = "Bilezik";
      line["quantity"] = quantity;
      line["depot_name"] = "Merkez";
      line["unique_barcode"] = sales::Json::array();
      for (const QString& code : typed) line["unique_barcode"].push_back(code.toStdString());
      cart.emplace_back(line);
    }
    const sales::BarcodesByKey on_hand = sales::barcodes_on_hand_for(stock_manager, cart);
    const sales::BarcodesByKey products = sales::available_barcodes_by_key(sales::cart_product_rows(stock_manager, cart));
    for (std::size_t i = 0; i < cart.size(); ++i) {
      const sales::LineBarcodeCheck got = sales::check_line_barcodes(cart[i], on_hand);
      const sales::LineBarcodeCheck expected = sales::check_line_barcodes(cart[i], products);
      EXPECT_EQ(got.outcome, expected.outcome) << i;
      EXPECT_EQ(got.barcodes, expected.barcodes) << i;
      EXPECT_EQ(got.required, expected.required) << i;
      // A verified line may have been checked against just its typed codes, so its `available` can
      // be shorter than the one from the products' rows. For the other outcomes the lists must
      // agree.
      if (got.outcome != Outcome::Verified) {
        EXPECT_EQ(got.available, expected.available) << i;
      }
    }
    // The comparison above would also pass if both reads were wrong in the same way; this pins the
    // actual outcome.
    EXPECT_EQ(sales::check_line_barcodes(cart.front(), on_hand).outcome, c.first);
  }
}

}  // namespace
