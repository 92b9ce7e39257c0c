// Quick entries posted through the customer controller of a signed-in window: the person check,
// the error box of a refused entry, the status text of a stored one, live rates for pieces priced
// in another currency, and the finance controller's legs of an exchange.

#include "quick_dialog_fixture.h"

#include "core/database/db_adapters.h"
#include "core/records/data_manager.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "tests/core/test_manager_helpers.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/money/finance_manager.h"

#include <QMainWindow>
#include <QStatusBar>

namespace {

// Each test starts with an open window and the ids of one cash and one card account. Tests get the
// window's own controllers through testsupport::part, call them directly, then check what the user
// was shown and what reached the tables behind db().
class QuickEntryWindow : public quicktest::QuickDialogTest {
 protected:
  void SetUp() override {
    QuickDialogTest::SetUp();
    // The window builds one transaction manager per account when it opens.
    open(std::nullopt);
    // front() needs a non-empty list, so the database the window opens on must already hold at
    // least one cash and one card account. The ids are copied into the fixture, so they outlive
    // the temporary lists they come from.
    cash_id = testsupport::part<AppServices>(*win).cash_account_manager->get_all().front().id;
    card_id = testsupport::part<AppServices>(*win).card_account_manager->get_all().front().id;
  }

  // Only the amount varies between callers, so a test that posts 0 and one that posts 500 differ
  // in nothing else in the map. account_data pairs the account kind with its id, and that id is
  // set in SetUp.
  QVariantMap cash_entry(double amount) const {
    return QVariantMap{{QStringLiteral("date"), QStringLiteral("05.03.2024")},
                       {QStringLiteral("description"), QString()},
                       {QStringLiteral("mode"), QStringLiteral("CashIn")},
                       {QStringLiteral("action_type"), QStringLiteral("save")},
                       {QStringLiteral("account_data"), QStringList{QStringLiteral("cash"), cash_id}},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("currency"), QStringLiteral("TRY")},
                       {QStringLiteral("affect_real"), true},
                       {QStringLiteral("affect_cash"), true}};
  }

  // Counts the whole table without a filter, so expected values are absolute: a test expecting 0
  // or 1 also relies on opening the window adding no rows there.
  qint64 rows(const char* table) { return managertest::count(db(), QString::fromUtf8(table)); }

  QString cash_id, card_id;
};

TEST_F(QuickEntryWindow, UnknownPersonIsWarnedAndNothingIsWritten) {
  // The same 500 is accepted for a known person in StoredEntryIsReportedInTheStatusBar, so the
  // name alone must cause the refusal here.
  QVariantMap data = cash_entry(500);
  testsupport::part<crm::CRMManager>(*win)._process_excel_data(QStringLiteral("CashIn"), QStringLiteral("Hiç Kimse"),
                                                               data);
  EXPECT_EQ(last_prompt(), QStringLiteral("Uyarı / Lütfen geçerli bir müşteri seçiniz."));
  EXPECT_EQ(rows("customer_history_events"), 0);
  EXPECT_EQ(rows("financial_transactions"), 0);
}

TEST_F(QuickEntryWindow, RefusedEntryShowsTheReasonAndStoresNothing) {
  // Zero is the boundary value: the expected message demands an amount greater than 0, so 0 itself
  // must be refused even though the person exists.
  QVariantMap data = cash_entry(0);
  testsupport::part<crm::CRMManager>(*win)._process_excel_data(QStringLiteral("CashIn"), QStringLiteral("Ayşe Yılmaz"),
                                                               data);
  EXPECT_EQ(last_prompt(), QStringLiteral("Hata / İşlem kaydedilemedi: Nakit işlem tutarı 0'dan büyük olmalıdır."));
  EXPECT_EQ(rows("customer_history_events"), 0);
}

TEST_F(QuickEntryWindow, StoredEntryIsReportedInTheStatusBar) {
  QVariantMap data = cash_entry(500);
  testsupport::part<crm::CRMManager>(*win)._process_excel_data(QStringLiteral("CashIn"), QStringLiteral("Ayşe Yılmaz"),
                                                               data);
  // A stored entry must open no message box at all. If one does appear, its text is streamed into
  // the failure output.
  EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt().toStdString();
  EXPECT_EQ(testsupport::shown_texts(*win).last(),
            QStringLiteral("İşlem başarıyla kaydedildi."));
  EXPECT_EQ(rows("financial_transactions"), 1);
  const auto event = db().fetch_one(QStringLiteral("SELECT person_full_name, credit_original FROM customer_history_events"));
  // The row is dereferenced below, so the test has to stop here when no history event was found.
  ASSERT_TRUE(event);
  EXPECT_EQ(event->value(QStringLiteral("person_full_name")).toString(), QStringLiteral("Ayşe Yılmaz"));
}

TEST_F(QuickEntryWindow, PieceInAnotherCurrencyCountsAtTheLiveRate) {
  // The expected value is built from the rate the window's own currency manager returns, so the
  // test holds whatever the current rate is.
  const std::optional<double> rate = testsupport::part<AppServices>(*win).currency_manager->get_exchange_rate(
      QStringLiteral("USD"), QStringLiteral("TRY"));
  // The check for a value comes before the dereference. A rate of 0 is rejected too, because the
  // expected total would then be 0 and a line that was never counted would pass.
  ASSERT_TRUE(rate && *rate > 0);
  // The entry's own price is 0, so the total can come only from the gold_details line. At a rate
  // of 32.5, for example, 100 USD gives 3250 TRY, and with a quantity of 1 the unit price equals
  // the total.
  QVariantMap data{{QStringLiteral("quantity"), 1.0},
                   {QStringLiteral("price"), 0.0},
                   {QStringLiteral("currency"), QStringLiteral("TRY")},
                   {QStringLiteral("gold_details"),
                    QVariantList{QVariantMap{{QStringLiteral("barcode"), QStringLiteral("U-1")},
                                             {QStringLiteral("gram"), 5.0},
                                             {QStringLiteral("line_price"), 100.0},
                                             {QStringLiteral("line_currency"), QStringLiteral("USD")}}}}};
  const auto [total, unit] = testsupport::part<crm::CRMManager>(*win)._compute_cari_stock_totals(data);
  EXPECT_DOUBLE_EQ(total, 100.0 * *rate);
  EXPECT_DOUBLE_EQ(unit, 100.0 * *rate);
}

TEST_F(QuickEntryWindow, FinanceControllerPostsTheExchangeLegs) {
  const QVariantMap data{{QStringLiteral("out_type"), QStringLiteral("USD")},
                         {QStringLiteral("out_amount"), 100.0},
                         {QStringLiteral("in_type"), QStringLiteral("TRY")},
                         {QStringLiteral("in_amount"), 3300.0},
                         {QStringLiteral("out_account"), QStringList{QStringLiteral("cash"), cash_id}},
                         {QStringLiteral("in_account"), QStringList{QStringLiteral("card"), card_id}},
                         {QStringLiteral("date"), QStringLiteral("05.03.2024")}};
  // On the caller's cursor: a rollback of the caller takes the legs with it.
  try {
    // The throw comes after the legs are posted, so the scope is left by an exception. Had the
    // controller committed them separately, they would still be counted below.
    testsupport::part<AppServices>(*win).data_manager->db.transaction_scope([&](core::Cursor& cursor) {
      testsupport::part<cash::FinanceManager>(*win)._execute_exchange_transaction_from_crm(data, &cursor);
      throw core::RidodaError(QStringLiteral("vazgeçildi"));
    });
  } catch (const core::RidodaError&) {
  }
  // This zero is also the baseline for the second half: the two legs read later can come only from
  // the next call.
  EXPECT_EQ(rows("financial_transactions"), 0);

  // With no cursor passed there is no surrounding scope to commit, so the controller has to store
  // both legs by itself.
  testsupport::part<cash::FinanceManager>(*win)._execute_exchange_transaction_from_crm(data);
  // Without the ORDER BY the row order would be unspecified. Sorting by transaction_type fixes the
  // outgoing leg at index 0 and the incoming one at index 1.
  const core::Rows legs = db().fetch_all(QStringLiteral(
      "SELECT account_id, transaction_type, description, related_record_id FROM financial_transactions "
      "ORDER BY transaction_type"));
  // Both indexes are read below, so a wrong count must end the test before an out-of-range access.
  ASSERT_EQ(legs.size(), 2);
  EXPECT_EQ(legs[0].value(QStringLiteral("account_id")).toString(), cash_id);
  // Amounts appear in descriptions without decimals and with a comma between thousands: 100.0
  // becomes 100, and 3300.0 becomes 3,300.
  EXPECT_EQ(legs[0].value(QStringLiteral("description")).toString(), QStringLiteral("Çeviri (Çıkan: 100 USD)"));
  EXPECT_EQ(legs[1].value(QStringLiteral("account_id")).toString(), card_id);
  EXPECT_EQ(legs[1].value(QStringLiteral("description")).toString(), QStringLiteral("Çeviri (Giren: 3,300 TRY)"));
  // The legs sit on different accounts, so the shared related_record_id is what ties the two rows
  // to one exchange.
  EXPECT_EQ(legs[0].value(QStringLiteral("related_record_id")), legs[1].value(QStringLiteral("related_record_id")));
}

}  // namespace
