// The checks and texts of closing a product debt by moving the product, without a database: what
// is left, the whole piece count, complete pieces, the stock check, the prompt quantity and the
// ledger description.

#include <gtest/gtest.h>

#include "modules/crm/product_debt_settlement.h"

#include <optional>

namespace {

using core::db::DebtRecord;
using stock::GoldPieceDetails;

// Feeds small tables of values to the crm settlement helpers and compares the numbers and Turkish
// texts they give back. product_debt_remaining gives what is left of a debt, whole_piece_count
// turns that into a piece count or nothing, and pieces_complete and stock_covers judge the pieces
// and the stock. The last test takes filled-in settlements to their ledger description and a debt
// to the columns that mark it paid. The tests share no state beyond this helper, which builds a
// piece from barcode and weight.
GoldPieceDetails piece(const char* barcode, double gram) {
  GoldPieceDetails out;
  out.barcode = QString::fromLatin1(barcode);
  out.gram = gram;
  return out;
}

TEST(ProductDebtRules, RemainingAndWholeCount) {
  struct Case {
    double owed, settled;
    double remaining;
    std::optional<int> pieces;
  };
  // A remainder counts as whole within 0.0001 of an integer: 3 - 0.0001 = 2.9999 gives 3, while 3
  // - 0.00011 = 2.99989 gives nothing. Settling more than was owed (1 - 3) leaves 0, not -2.
  const Case cases[] = {
      {3, 1, 2, 2},        {2.5, 0, 2.5, std::nullopt}, {2.00005, 0, 2.00005, 2}, {3, 0.0001, 2.9999, 3},
      {3, 0.00011, 2.99989, std::nullopt}, {2.0001, 0, 2.0001, 2}, {2.0002, 0, 2.0002, std::nullopt}, {1, 3, 0, 0}, {0, 0, 0, 0}, {1234.0, 0.5, 1233.5, std::nullopt},
  };
  for (const Case& c : cases) {
    DebtRecord debt;
    debt.product_quantity = c.owed;
    debt.paid_quantity = c.settled;
    const double remaining = crm::product_debt_remaining(debt);
    EXPECT_NEAR(remaining, c.remaining, 1e-12) << c.owed << " - " << c.settled;
    EXPECT_EQ(crm::whole_piece_count(remaining), c.pieces) << remaining;
  }
}

TEST(ProductDebtRules, PiecesAndStock) {
  // An empty list passes. Otherwise a piece needs a weight above zero and a barcode that is not
  // blank once trimmed, and one bad piece fails the whole list.
  EXPECT_TRUE(crm::pieces_complete({}));
  EXPECT_TRUE(crm::pieces_complete({piece("A1", 0.001), piece(" B2 ", 5)}));
  EXPECT_FALSE(crm::pieces_complete({piece("A1", 5), piece("A2", 0)}));
  EXPECT_FALSE(crm::pieces_complete({piece("A1", 5), piece("A2", -1)}));
  EXPECT_FALSE(crm::pieces_complete({piece("  ", 5)}));

  EXPECT_TRUE(crm::stock_covers(1.9999, 2));
  // Stock has the same 0.0001 slack as the piece count: 2.9999 covers 3, but 2.9998 does not.
  EXPECT_TRUE(crm::stock_covers(2.9999, 3));
  EXPECT_FALSE(crm::stock_covers(2.9998, 3));
  EXPECT_TRUE(crm::stock_covers(2, 2));
  EXPECT_FALSE(crm::stock_covers(1.999, 2));
  EXPECT_FALSE(crm::stock_covers(0, 0.002));
  EXPECT_EQ(crm::insufficient_stock_text(QStringLiteral("Vitrin"), 1.999),
            "Yetersiz stok. 'Vitrin' deposunda 1.999 adet var.");
  EXPECT_EQ(crm::insufficient_stock_text(QStringLiteral("Ana Depo"), 0), "Yetersiz stok. 'Ana Depo' deposunda 0.000 adet var.");
}

TEST(ProductDebtRules, PromptQuantity) {
  const std::pair<double, const char*> cases[] = {{2, "2.0"}, {2.5, "2.5"}, {0.1, "0.1"}, {1234.25, "1234.25"},
                                                  {0, "0.0"}, {2.00005, "2.00005"}};
  for (const auto& [quantity, text] : cases) EXPECT_EQ(crm::prompt_quantity_text(quantity), text) << quantity;
}

TEST(ProductDebtRules, DescriptionAndClosingFields) {
  crm::ProductDebtSettlement in{.is_collection = true, .product_name = "Bilezik", .depot = "Vitrin", .settled_quantity = 3};
  // The weights win over settled_quantity: 1000 + 234.5 + 0 is written as 1,234.500 gr, and the 3
  // does not appear.
  in.pieces = {piece("B1", 1000), piece("B2", 234.5), piece("", 0)};
  EXPECT_EQ(crm::product_settlement_description(in), "Bilezik fiziksel alındı - Depo: Vitrin - 1,234.500 gr");

  crm::ProductDebtSettlement out{.is_collection = false, .product_name = "Yüzük", .depot = "Atölye", .settled_quantity = 1999.5};
  EXPECT_EQ(crm::product_settlement_description(out), "Yüzük fiziksel verildi - Depo: Atölye - 1,999.500 adet");
  // Pieces without weight count as a number of pieces.
  out.pieces = {piece("Y1", 0)};
  out.settled_quantity = 1;
  EXPECT_EQ(crm::product_settlement_description(out), "Yüzük fiziksel verildi - Depo: Atölye - 1.000 adet");

  DebtRecord debt;
  debt.product_quantity = 2.00005;
  debt.total_amount_base = 4800;
  const core::db::ColumnMap fields = crm::product_debt_paid_fields(debt, QStringLiteral("18.12.2026"));
  // The key order is compared too, so the map must list the columns in this sequence.
  EXPECT_EQ(fields.keys(), (QStringList{"paid_quantity", "paid_amount_base", "is_paid", "payment_date"}));
  // The full owed quantity is stored, fraction included, not the whole count of 2.
  EXPECT_EQ(fields.value("paid_quantity").toDouble(), 2.00005);
  EXPECT_EQ(fields.value("paid_amount_base").toDouble(), 4800);
  EXPECT_EQ(fields.value("is_paid").toBool(), true);
  EXPECT_EQ(fields.value("payment_date").toString(), "18.12.2026");
}

}  // namespace
