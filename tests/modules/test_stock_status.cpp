// What the stock status pages compute without widgets: log dates, the coin and scrap groups of a
// page and the time of a sale.

#include <gtest/gtest.h>

#include "modules/stock/stock_status.h"

namespace {

using core::db::StockItem;

TEST(StockStatus, LogDatesReadAsWallClock) {
  struct Case {
    QVariant raw;
    QString expected;  // "yyyy-MM-dd HH:mm:ss", empty for no value
  };
  // Dotted dates put the day first, so 05.03.2024 is 5 March. Blanks at the ends are ignored, but
  // the rest must match whole: a trailing "x" gives no value, and 31.02.2024 isn't carried over
  // into March.
  const Case cases[] = {
      {QStringLiteral("2024-03-05T14:30:00"), "2024-03-05 14:30:00"},
      {QStringLiteral("2024-03-05T14:30:00Z"), "2024-03-05 14:30:00"},
      {QStringLiteral("2024-03-05T14:30:00.250"), "2024-03-05 14:30:00"},
      {QStringLiteral("2024-03-05T23:30:00+03:00"), "2024-03-05 23:30:00"},  // offset not converted
      {QStringLiteral("2024-03-05T01:30:00-05:00"), "2024-03-05 01:30:00"},
      {QStringLiteral("2024-03-05"), "2024-03-05 00:00:00"},
      {QStringLiteral("2024-03-05 14:30:07"), "2024-03-05 14:30:07"},
      {QStringLiteral("  05.03.2024 14:30  "), "2024-03-05 14:30:00"},
      {QStringLiteral("05.03.2024 14:30:59"), "2024-03-05 14:30:59"},
      {QStringLiteral("05.03.2024"), "2024-03-05 00:00:00"},
      {QStringLiteral("5.3.2024 9:05"), "2024-03-05 09:05:00"},
      {QStringLiteral("05.03.2024 14:30 x"), ""},
      {QStringLiteral("31.02.2024"), ""},
      {QStringLiteral("dün"), ""},
      {QStringLiteral("   "), ""},
      {QVariant(), ""},
      {QDateTime(QDate(2024, 3, 5), QTime(8, 0)), "2024-03-05 08:00:00"},
  };
  for (const Case& c : cases) {
    const auto parsed = stock::_parse_log_datetime(c.raw);
    // The format leaves out milliseconds, so the .250 case shows that a fraction is accepted, not
    // that it is kept.
    const QString got = parsed ? parsed->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    EXPECT_EQ(got, c.expected) << c.raw.toString().toStdString();
  }
}

// Builds a stock row from just the fields the grouping tests vary. The id isn't set here, so tests
// take it from the built row.
StockItem row(const QString& item, const QString& depot, double qty, double gr, double price,
              std::optional<QString> branch = std::nullopt) {
  StockItem s{.item_type = item, .quantity = qty, .depot_name = depot};
  s.quantity_gr = gr;
  s.purchase_price_base = price;
  s._branch_name = std::move(branch);
  return s;
}

// Rows of one item in one depot form a group, wherever they stand on the page: the three Çeyrek
// rows give two groups, Ana and Vitrin.
TEST(StockStatus, GroupsOfAPage) {
  const std::vector<StockItem> rows{
      row("Çeyrek", "Ana", 2, 0, 4000), row("Bilezik", "Ana", 1, 0, 0),  row("Çeyrek", "Ana", 1, 0, 4300),
      row("Hurda", "Ana", 1, 10, 2000), row("Hurda", "Ana", 1, 5, 2300), row("Çeyrek", "Vitrin", 0, 0, 50),
  };
  const auto groups = stock::group_stock_page(rows, false);
  ASSERT_EQ(groups.size(), 4u);
  // Code-point order: "B" < "H" < "Ç".
  EXPECT_EQ(groups[0].item, "Bilezik");
  EXPECT_EQ(groups[0].average(), 0.0);
  EXPECT_EQ(groups[1].item, "Hurda");
  // Scrap is valued by weight: 10 g at 2,000 plus 5 g at 2,300 is 31,500, and over 15 g that
  // averages 2,100. Its qty still counts the 2 pieces.
  EXPECT_DOUBLE_EQ(groups[1].val, 31500);
  EXPECT_DOUBLE_EQ(groups[1].average(), 2100);
  EXPECT_DOUBLE_EQ(groups[1].qty, 2);
  EXPECT_EQ(groups[2].item, "Çeyrek");
  EXPECT_EQ(groups[2].depot, "Ana");
  EXPECT_DOUBLE_EQ(groups[2].qty, 3);
  // Coins are valued by count: 2 at 4,000 plus 1 at 4,300 is 12,300, or 4,100 for each of the 3.
  EXPECT_DOUBLE_EQ(groups[2].val, 12300);
  EXPECT_DOUBLE_EQ(groups[2].average(), 4100);
  // The ids keep page order and skip the Bilezik row that stands between the two.
  EXPECT_EQ(groups[2].ids, (QStringList{rows[0].id, rows[2].id}));
  EXPECT_EQ(groups[3].depot, "Vitrin");
  // With a quantity of 0 a plain division would be 0 / 0 and give NaN.
  EXPECT_EQ(groups[3].average(), 0.0);  // zero basis
}

TEST(StockStatus, BossGroupsSplitAndOrderByBranch) {
  const std::vector<StockItem> rows{
      row("Çeyrek", "Ana", 1, 0, 10, QStringLiteral("Şube")), row("Çeyrek", "Ana", 1, 0, 10, QStringLiteral("Akçe")),
      row("Çeyrek", "Ana", 1, 0, 10), row("Çeyrek", "Ana", 1, 0, 10, QStringLiteral("Akçe"))};
  // Item and depot are the same in all four rows, so with `true` only the branch can split them.
  // The two Akçe rows join although others stand between them.
  const auto groups = stock::group_stock_page(rows, true);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_FALSE(groups[0].branch.has_value());  // no branch sorts first; its cell reads "Bilinmeyen"
  EXPECT_EQ(groups[1].branch, QStringLiteral("Akçe"));
  EXPECT_DOUBLE_EQ(groups[1].qty, 2);
  EXPECT_EQ(groups[2].branch, QStringLiteral("Şube"));
}

// The time is the second part of the text when split at blanks; a text without a blank comes back
// whole.
TEST(StockStatus, SoldTime) {
  EXPECT_EQ(stock::sold_time_text("05.03.2024 14:30"), "14:30");
  EXPECT_EQ(stock::sold_time_text("05.03.2024"), "05.03.2024");
  EXPECT_EQ(stock::sold_time_text(""), "");
  EXPECT_EQ(stock::sold_time_text("05.03.2024  14:30"), "");  // split at every single blank
}

}  // namespace
