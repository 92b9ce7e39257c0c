// The settlement rules of the older accounts screen's collections and payments without a database:
// calendar order of "DD.MM.YYYY" dates, the 0.001 stop and the 0.01 paid margin, and the goods
// line's text.

#include "modules/crm/legacy/legacy_payments.h"

#include <gtest/gtest.h>

namespace {

// Builds a receivable whose id is its date and total, such as "02.11.2024/1", so expected lists
// can name a record directly. Two debts with the same date and total would get the same id, so the
// totals are varied where dates repeat.
core::db::DebtRecord legacy_debt(const char* date, double total, double paid = 0.0) {
  core::db::DebtRecord record{.record_type = QStringLiteral("Receivable"),
                              .person_full_name = QStringLiteral("Ayşe"),
                              .transaction_date = QString::fromLatin1(date),
                              .debt_type = QStringLiteral("Cash")};
  record.total_amount_base = total;
  record.paid_amount_base = paid;
  record.id = QString::fromLatin1(date) + QLatin1Char('/') + QString::number(total);
  return record;
}

QStringList ids(const std::vector<core::db::DebtRecord>& debts) {
  QStringList out;
  for (const auto& d : debts) out << d.id;
  return out;
}

// Writes each share as id, paid amount, state and payment date, with "-" where the share carries
// no date. Debts that received no share do not appear at all, which is how the cases below show
// that one was passed over.
QStringList shares(const std::vector<crm::DebtShare>& list) {
  QStringList out;
  for (const auto& s : list)
    out << s.id + QLatin1Char('=') + QString::number(s.paid_amount_base, 'g', 12) + (s.is_paid ? " paid " : " open ") +
               s.payment_date.value_or(QStringLiteral("-"));
  return out;
}

TEST(LegacySettlement, CalendarOrder) {
  // Sorted as text, "02.11.2024" would come first; by calendar, "20.12.2023" does. The two debts
  // of 15.03.2024 keep their input order, 3 before 5, and the date that cannot be read goes last.
  const auto ordered = crm::legacy::oldest_first({legacy_debt("02.11.2024", 1), legacy_debt("bozuk", 2), legacy_debt("15.03.2024", 3),
                                                  legacy_debt("20.12.2023", 4), legacy_debt("15.03.2024", 5)});
  EXPECT_EQ(ids(ordered), (QStringList{"20.12.2023/4", "15.03.2024/3", "15.03.2024/5", "02.11.2024/1", "bozuk/2"}));
}

TEST(LegacySettlement, OldestFirstWithItsThresholds) {
  struct Case {
    const char* name;
    std::vector<core::db::DebtRecord> debts;
    double amount;
    QStringList expected;
  };
  // An amount of 100 closes the debt of 30 and leaves 70 for the next. At 99.995 only 0.005 is
  // missing, so the debt counts as paid, yet the recorded amount is not rounded up; at 99.98 the
  // missing 0.02 keeps it open. After 10.0005 pays 10, the remaining 0.0005 is under the stop and
  // opens no second share.
  const std::vector<Case> cases = {
      {"part and whole", {legacy_debt("01.01.2024", 30), legacy_debt("02.01.2024", 100)}, 100,
       {"01.01.2024/30=30 paid 10.06.2025", "02.01.2024/100=70 open -"}},
      {"within a cent", {legacy_debt("01.01.2024", 100)}, 99.995, {"01.01.2024/100=99.995 paid 10.06.2025"}},
      {"short of a cent", {legacy_debt("01.01.2024", 100)}, 99.98, {"01.01.2024/100=99.98 open -"}},
      {"stop at a thousandth", {legacy_debt("01.01.2024", 10), legacy_debt("02.01.2024", 10)}, 10.0005,
       {"01.01.2024/10=10 paid 10.06.2025"}},
      {"nothing open is passed over", {legacy_debt("01.01.2024", 10, 10), legacy_debt("02.01.2024", 10)}, 5,
       {"02.01.2024/10=5 open -"}},
      {"surplus goes nowhere", {legacy_debt("01.01.2024", 10)}, 500, {"01.01.2024/10=10 paid 10.06.2025"}},
  };
  // The debts of each case are already in date order, so these rows check the split and its
  // limits, not the sorting. The date passed in appears only on shares that close their debt.
  for (const Case& c : cases)
    EXPECT_EQ(shares(crm::legacy::settle_oldest_first(c.debts, c.amount, QStringLiteral("10.06.2025"))), c.expected)
        << c.name;
}

// The quantity keeps at least one decimal (2 becomes "2.0") and the weight is written with three.
// In the second call the flag is false and the weight is zero together, so the sentence with the
// weight is left out.
TEST(LegacySettlement, GoodsLineText) {
  EXPECT_EQ(crm::legacy::goods_description(2, QStringLiteral("Bilezik"), QStringLiteral("Vitrin"), true, 12.5),
            "2.0 Bilezik (Vitrin) karşılığı işlem. 12.500 gr.");
  EXPECT_EQ(crm::legacy::goods_description(1.5, QStringLiteral("Çeyrek"), QStringLiteral("Merkez"), false, 0),
            "1.5 Çeyrek (Merkez) karşılığı işlem.");
}

}  // namespace
