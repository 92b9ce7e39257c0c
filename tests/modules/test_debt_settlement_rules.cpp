// The arithmetic of settling money debts without a database: the quick payment's choice of open
// debts and its spreading, and the fields that close a debt after a posting.

#include <gtest/gtest.h>

#include "modules/crm/debt_settlement.h"

namespace {

using core::db::DebtRecord;

// The fixed fields make each debt an open cash receivable of one person, so a test changes just
// the field it is about. An amount paid above the total is accepted, which the overpaid cases
// need.
DebtRecord debt(const char* id, double total, double paid, const char* date, const char* currency = "TRY") {
  DebtRecord record;
  record.id = QString::fromLatin1(id);
  record.record_type = QStringLiteral("Receivable");
  record.person_full_name = QStringLiteral("Ali Veli");
  record.debt_type = QStringLiteral("Cash");
  record.total_amount_base = total;
  record.paid_amount_base = paid;
  record.transaction_date = QString::fromLatin1(date);
  record.currency = QString::fromLatin1(currency);
  return record;
}

// Writes a share as "a=50", or "a=10 paid 18.12.2026" when it closes the debt. A closed share
// without a date would show "?" and so fail the comparison.
QStringList shares_text(const std::vector<crm::DebtShare>& shares) {
  QStringList out;
  for (const crm::DebtShare& share : shares)
    out << share.id + QLatin1Char('=') + QString::number(share.paid_amount_base) +
               (share.is_paid ? QStringLiteral(" paid ") + share.payment_date.value_or(QStringLiteral("?"))
                              : QString());
  return out;
}

TEST(DebtSettlementRules, QuickPaymentSpread) {
  const QString today = QStringLiteral("18.12.2026");
  struct Case {
    const char* name;
    std::vector<DebtRecord> debts;
    double amount;
    QStringList shares;
  };
  // Dates are compared as text: "05.03.2024" sorts before "12.01.2024", although March follows
  // January. Of 150, b therefore takes its full 100 first and a gets the remaining 50. In the 0.01
  // case, 99.995 leaves 0.005 open, which still closes the debt, and the share keeps 99.995 rather
  // than being rounded up to 100.
  const Case cases[] = {
      {"date text order, not calendar order",
       {debt("a", 100, 0, "12.01.2024"), debt("b", 100, 0, "05.03.2024")},
       150,
       {"b=100 paid 18.12.2026", "a=50"}},
      {"equal dates keep their order", {debt("a", 10, 0, "01.01.2024"), debt("b", 10, 0, "01.01.2024")}, 15,
       {"a=10 paid 18.12.2026", "b=5"}},
      {"within 0.01 counts as paid", {debt("a", 100, 0, "01.01.2024")}, 99.995, {"a=99.995 paid 18.12.2026"}},
      {"an overpaid open debt gets no share", {debt("a", 10, 12, "01.01.2024"), debt("b", 10, 0, "02.01.2024")}, 5,
       {"b=5"}},
      {"the 0.01 over the total stays unspread",
       {debt("a", 100, 0, "01.01.2024"), debt("b", 50, 0, "02.01.2024")},
       150.01,
       {"a=100 paid 18.12.2026", "b=50 paid 18.12.2026"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shares_text(crm::spread_quick_payment(c.debts, c.amount, today)), c.shares);
  }
}

TEST(DebtSettlementRules, OpenDebtsByCurrency) {
  DebtRecord blank = debt("blank", 10, 0, "01.01.2024", "");
  DebtRecord euro = debt("euro", 10, 0, "01.01.2024", "EUR");
  DebtRecord lira = debt("lira", 10, 0, "01.01.2024", "TRY");
  DebtRecord paid = debt("paid", 10, 10, "01.01.2024", "EUR");
  paid.is_paid = true;
  // This debt matches by person, currency and open state, so its debt type alone must keep it out.
  DebtRecord goods = debt("goods", 0, 0, "01.01.2024", "EUR");
  goods.debt_type = QStringLiteral("Product");
  DebtRecord other = debt("other", 10, 0, "01.01.2024", "EUR");
  // The name differs just in case, which is enough to make it another person.
  other.person_full_name = QStringLiteral("ali veli");
  const std::vector<DebtRecord> all{blank, euro, lira, paid, goods, other};
  const auto ids = [](const std::vector<DebtRecord>& debts) {
    QStringList out;
    for (const DebtRecord& d : debts) out << d.id;
    return out;
  };
  const QString person = QStringLiteral("Ali Veli");
  const QString receivable = QStringLiteral("Receivable");
  // The debt without a currency is listed in both calls: it counts as being in the currency given
  // last. When the asked currency is empty, as in the second call, that last one also stands in
  // for it.
  EXPECT_EQ(ids(crm::open_cash_debts(all, person, receivable, QStringLiteral("EUR"), QStringLiteral("EUR"))),
            (QStringList{"blank", "euro"}));
  EXPECT_EQ(ids(crm::open_cash_debts(all, person, receivable, QString(), QStringLiteral("TRY"))),
            (QStringList{"blank", "lira"}));
  EXPECT_TRUE(crm::open_cash_debts(all, person, QStringLiteral("Payable"), QStringLiteral("EUR"),
                                   QStringLiteral("EUR"))
                  .empty());
  // The overpaid debt counts as -2 here, so the sum is -2 + 5 = 3. debt_remaining_base, checked at
  // the end of ClosingFields, gives 0 for the same debt.
  EXPECT_DOUBLE_EQ(crm::open_total({debt("a", 10, 12, "x"), debt("b", 5, 0, "x")}), 3.0);
}

TEST(DebtSettlementRules, ClosingFields) {
  const QString today = QStringLiteral("18.12.2026");
  // Keys are written in the map's own order, so the expected texts below fix the order of the
  // fields as well as their values.
  const auto text = [](const core::db::ColumnMap& map) {
    QStringList out;
    for (const QString& key : map.keys()) out << key + QLatin1Char('=') + map.value(key).toString();
    return out.join(QLatin1Char(' '));
  };
  // Never above the total; paid within 0.01.
  EXPECT_EQ(text(crm::cash_debt_paid_fields(debt("a", 1000, 400, "x"), 650, today)),
            "paid_amount_base=1000 payment_date=18.12.2026 is_paid=true");
  EXPECT_EQ(text(crm::cash_debt_paid_fields(debt("a", 1000, 400, "x"), 599.995, today)),
            "paid_amount_base=999.995 payment_date=18.12.2026 is_paid=true");
  // 400 + 300 = 700 leaves the debt open, yet the payment date is still set.
  EXPECT_EQ(text(crm::cash_debt_paid_fields(debt("a", 1000, 400, "x"), 300, today)),
            "paid_amount_base=700 payment_date=18.12.2026 is_paid=false");

  DebtRecord product = debt("p", 0, 120, "x");
  product.debt_type = QStringLiteral("Product");
  product.product_quantity = 10;
  product.paid_quantity = 4;
  // The quantity is closed in full, from 4 to 10, whatever the money paid. With a total of 0 the
  // paid amount stays at 120 and the 80 is not added; with a total of 700, 120 + 850 = 970 is cut
  // to 700.
  EXPECT_EQ(text(crm::cash_equivalent_paid_fields(product, 80, today)),
            "is_paid=true paid_quantity=10 payment_date=18.12.2026 paid_amount_base=120");
  product.total_amount_base = 700;
  EXPECT_EQ(text(crm::cash_equivalent_paid_fields(product, 850, today)),
            "is_paid=true paid_quantity=10 payment_date=18.12.2026 paid_amount_base=700");
  EXPECT_DOUBLE_EQ(crm::debt_remaining_base(debt("a", 10, 12, "x")), 0.0);
}

}  // namespace
