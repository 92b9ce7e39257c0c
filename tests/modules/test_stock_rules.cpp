/*
 * Calls the free functions of the stock rules with literal values and compares what they return,
 * with no database and no state shared between tests. The FIFO tests pass rows of id, quantity and
 * unit cost, oldest first, to plan_fifo_walk and read the steps and total cost of the plan it
 * returns. A request the rows can't cover comes back as a core::ValidationError whose text has the
 * same form as that of shortage_message. The rest covers item keys, number texts, LIKE escaping
 * and the codes and barcodes given to items.
 */
#include "modules/stock/stock_rules.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace {

TEST(StockRules, ItemKeyFoldsAsTheCounterNeeds) {
  struct Case {
    QVariant in;
    QString key;
  };
  const Case cases[] = {
      {QStringLiteral("STERLİN"), QStringLiteral("sterlin")},
      {QStringLiteral("STERLIN"), QStringLiteral("sterlin")},
      {QStringLiteral("ÇEYREK ALTIN"), QStringLiteral("ceyrek altin")},
      // the dotless ı is not folded to i
      {QStringLiteral("Çeyrek Altın"), QStringLiteral("ceyrek altın")},
      {QStringLiteral("  Çeyrek   Altın  "), QStringLiteral("ceyrek altın")},
      {QStringLiteral("Straße"), QStringLiteral("strasse")},
      {QStringLiteral("Gümüş\t\nBilezik"), QStringLiteral("gumus bilezik")},
      {QStringLiteral("   "), QString()},
      {QString(), QString()},
      {QVariant(), QString()},
  };
  // Qt compares a null and an empty QString as equal, so the blank cases accept either.
  for (const Case& c : cases) EXPECT_EQ(stock::normalize_item_key(c.in), c.key) << c.in.toString().toStdString();
}

// Whole numbers keep a ".0", and the exponent form appears at 1e-05 and 1e16 but not at 0.0001. As
// many digits are written as the double needs: 0.1 + 0.2 isn't the double 0.3, so its text has 17.
TEST(StockRules, ShortestDoubleTextReadsLikeTheLedgerWritesIt) {
  const std::pair<double, const char*> cases[] = {
      {5.0, "5.0"},     {2.5, "2.5"},       {0.0, "0.0"},         {4.9999, "4.9999"}, {1e-05, "1e-05"},
      {0.0001, "0.0001"}, {1e16, "1e+16"}, {123456789012345.0, "123456789012345.0"}, {-3.0, "-3.0"},
      {0.1 + 0.2, "0.30000000000000004"}, {1500.0, "1500.0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(stock::shortest_double_text(value).toStdString(), text);
}

TEST(StockRules, ShortageMessageText) {
  // No stock at all reads "0", while a number goes through the ledger form, as 5 does in "5.0".
  EXPECT_EQ(stock::shortage_message(5, std::nullopt), QStringLiteral("Yetersiz stok! İstenen: 5.0, Mevcut: 0"));
  EXPECT_EQ(stock::shortage_message(5, 4.9999), QStringLiteral("Yetersiz stok! İstenen: 5.0, Mevcut: 4.9999"));
}

TEST(StockRules, FifoWalkTakesOldestFirstAndStopsEarly) {
  const std::vector<stock::FifoRow> rows = {{"a", 3, 0}, {"b", 2, 0}, {"c", 4, 0}};
  // Row a gives its 3 and b the missing 1, which leaves 1 in b; c gets no step since nothing is
  // left to take.
  const stock::FifoPlan plan = stock::plan_fifo_walk(rows, 4);
  ASSERT_EQ(plan.steps.size(), 2u);
  EXPECT_EQ(plan.steps[0].id, "a");
  EXPECT_TRUE(plan.steps[0].to_zero);
  EXPECT_EQ(plan.steps[1].id, "b");
  EXPECT_FALSE(plan.steps[1].to_zero);
  EXPECT_DOUBLE_EQ(plan.steps[1].new_quantity, 1.0);
}

TEST(StockRules, FifoWalkExactTotalEmptiesEveryRow) {
  const stock::FifoPlan plan = stock::plan_fifo_walk({{"a", 3, 0}, {"b", 2, 0}}, 5);
  ASSERT_EQ(plan.steps.size(), 2u);
  EXPECT_TRUE(plan.steps[0].to_zero);
  EXPECT_TRUE(plan.steps[1].to_zero);
}

TEST(StockRules, FifoWalkShortageHasNoTolerance) {
  try {
    stock::plan_fifo_walk({{"a", 4.9999, 0}}, 5);
    // FAIL returns from the test, so the second half runs only if the first one threw.
    FAIL() << "no shortage";
  } catch (const core::ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QStringLiteral("Yetersiz stok! İstenen: 5.0, Mevcut: 4.9999"));
  }
  try {
    stock::plan_fifo_walk({}, 5);
    FAIL() << "no shortage";
  } catch (const core::ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QStringLiteral("Yetersiz stok! İstenen: 5.0, Mevcut: 0"));
  }
}

// Rows whose stored quantities add up to the request hold enough, whatever their binary sum.
TEST(StockRules, FifoWalkCountsInStoredPlaces) {
  struct Case {
    std::vector<double> rows;
    double requested;
  };
  // In binary 0.7 + 0.1 comes out just below 0.8, so a plain comparison would report a shortage.
  // 0.1 + 0.2 errs the other way and ends just above 0.3.
  for (const Case& c : {Case{{0.7, 0.1}, 0.8}, Case{{0.4, 3.3}, 3.7}, Case{{1.4, 0.7}, 2.1}, Case{{1.9, 3.3}, 5.2},
                        Case{{0.1, 0.2}, 0.3}}) {
    std::vector<stock::FifoRow> rows;
    for (const double q : c.rows) rows.push_back({QString::number(rows.size()), q, 10});
    SCOPED_TRACE(c.requested);
    const stock::FifoPlan plan = stock::plan_fifo_walk(rows, c.requested);
    ASSERT_EQ(plan.steps.size(), rows.size());
    double taken = 0.0;
    for (const stock::FifoStep& step : plan.steps) {
      // Less than half of the fourth decimal place, so what is left rounds to 0.0000 in storage.
      EXPECT_LT(step.new_quantity, 0.00005) << step.id.toStdString();
      taken += step.taken;
    }
    EXPECT_NEAR(taken, c.requested, 1e-9);
  }
  // One ten-thousandth short is still short.
  EXPECT_THROW(stock::plan_fifo_walk({{"a", 0.7, 0}, {"b", 0.0999, 0}}, 0.8), core::ValidationError);
}

// The threshold itself still counts as nothing: 0.0001 gives an empty plan, 0.00011 a step.
TEST(StockRules, FifoWalkBelowThresholdTouchesNothing) {
  EXPECT_TRUE(stock::plan_fifo_walk({{"a", 3, 0}}, 0.0001).steps.empty());
  EXPECT_EQ(stock::plan_fifo_walk({{"a", 3, 0}}, 0.00011).steps.size(), 1u);
}

TEST(StockRules, FifoWalkCarriesCost) {
  const stock::FifoPlan plan = stock::plan_fifo_walk({{"old", 2, 100}, {"new", 3, 110}}, 4);
  // 2 at 100 plus 2 of the 3 at 110: 200 + 220 = 420. The coin left in "new" adds no cost.
  EXPECT_DOUBLE_EQ(plan.total_cost, 420.0);
  EXPECT_DOUBLE_EQ(plan.total_cost / 4, 105.0);
}

TEST(StockRules, LikeEscapingNeutralisesWildcards) {
  EXPECT_EQ(stock::escape_like(QStringLiteral("A_B")), QStringLiteral("A!_B"));
  // The escape sign is "!", so a literal "!" must be doubled or it would escape whatever follows
  // it.
  EXPECT_EQ(stock::escape_like(QStringLiteral("50%!")), QStringLiteral("50!%!!"));
  EXPECT_EQ(stock::escape_like(QStringLiteral("ABC")), QStringLiteral("ABC"));
}

TEST(StockRules, NextBulkCodes) {
  struct Case {
    QStringList stored;
    int quantity;
    QStringList expected;
  };
  // Counting goes on from the highest number after the last slash: 007 and 012 give 013, gaps stay
  // open and X1 is passed over. Three digits are a minimum, so 999 is followed by 1000. The 41
  // nines exceed any built-in integer type, so the number can't be held in one.
  const Case cases[] = {
      {{}, 3, {"ABC/001", "ABC/002", "ABC/003"}},
      {{"ABC/007", "ABC/012", "ABC/X1"}, 2, {"ABC/013", "ABC/014"}},
      {{"ABC/999"}, 1, {"ABC/1000"}},
      {{"ABC/2/050"}, 1, {"ABC/051"}},
      {{"ABC/"}, 1, {"ABC/001"}},
      {{"ABC/99999999999999999999999999999999999999999"}, 1, {"ABC/100000000000000000000000000000000000000000"}},
      {{"ABC/007"}, 0, {}},
      {{"ABC/007"}, -2, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(stock::next_bulk_codes(QStringLiteral("ABC"), c.stored, c.quantity), c.expected);
}

TEST(StockRules, SystemBarcodeShape) {
  const QString a = stock::draw_system_barcode();
  ASSERT_EQ(a.size(), 12);
  EXPECT_TRUE(a.startsWith(QStringLiteral("SYS-")));
  for (const QChar c : a.mid(4)) EXPECT_TRUE(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
  // Eight hex digits allow 16^8 texts, so two equal draws in a row are very unlikely.
  EXPECT_NE(a, stock::draw_system_barcode());
}

}  // namespace
