// A shop's day through the real window with the cloud stand-in's rates (USD bought at 34.125 TRY):
// weighed bracelets bought and one sold with a trade-in at the counter, an expense and an exchange
// on the money pages, a repair fee at the bench. Afterwards profit and loss, cash flow, the stock
// and the statement show what a hand count gives, to the kuruş.

#include "cloud_standin/demo_rates.h"
#include "core/records/records_people.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/services/repair_manager.h"
#include "support/statement_filled.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_fixture.h"
#include "ui/counter/counter_modals.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_widgets.h"
#include "ui/repairs/repairs_screen.h"
#include "ui/repairs/repairs_widgets.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"
#include "ui/counter/transaction_worker.h"
#include "ui/window/ui_builder.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using countertest::ModalDriver;

using countertest::kVitrin;
// Entries of the reports tab's type list.
constexpr int kProfitLoss = 1;
constexpr int kCashFlow = 2;
constexpr int kProductStock = 5;

struct Piece {
  QString barcode;
  QString grams;  // empty: the dialog reads them from stock
  QString karat;
  QString price;
};

// Fills the gold entry dialog that opens next, one row per piece, then presses OK.
void enter_pieces(const QList<Piece>& pieces) {
  testsupport::on_next_modal([pieces](QWidget* modal) {
    auto* dialog = dynamic_cast<stock::AdvancedGoldEntryDialog*>(modal);
    ASSERT_TRUE(dialog) << modal->metaObject()->className();
    using D = stock::AdvancedGoldEntryDialog;
    for (int row = 0; row < pieces.size(); ++row) {
      const Piece& p = pieces[row];
      dialog->table->item(row, D::BARCODE)->setText(p.barcode);
      if (!p.grams.isEmpty()) dialog->table->item(row, D::GROSS)->setText(p.grams);
      if (!p.karat.isEmpty()) dialog->table->item(row, D::KARAT)->setText(p.karat);
      dialog->table->item(row, D::PRICE)->setText(p.price);
      qobject_cast<QComboBox*>(dialog->table->cellWidget(row, D::CURRENCY))->setCurrentText(QStringLiteral("TRY"));
    }
    dialog->verify();
    if (dialog->result() != QDialog::Accepted) dialog->reject();
  });
}

class ShopDay : public countertest::CounterTest {
 protected:
  nlohmann::ordered_json rates_document() const override { return cloud_standin::demo_rates_document(); }

  void SetUp() override {
    CounterTest::SetUp();
    for (const char* name : {"Ayşe Kaya", "Toptancı Ali"})
      testsupport::part<AppServices>(*win).person_manager->add_item(
          core::db::Person{.full_name = QString::fromUtf8(name)});
    // Old gold taken in: its definition has no purchase price of its own.
    testsupport::part<AppServices>(*win).product_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("Hurda Bilezik"),
                                    .karat_purity = QStringLiteral("22"),
                                    .purchase_currency = QStringLiteral("TRY"),
                                    .purchase_milyem = 0.916,
                                    .sale_milyem = 0.916});
    kasa = testsupport::part<AppServices>(*win).cash_managers->firstKey();
  }

  bool complete(const QString& type, const QString& dir, std::function<void(counter::PaymentDialog&)> pay) {
    modals.pay = std::move(pay);
    testsupport::part<CounterScreen>(*win)._complete_transaction(type, dir);
    return QTest::qWaitFor([this] { return !testsupport::part<CounterWidgets>(*win)._tx_worker; }, 60000);
  }
  void choose_account(QComboBox* combo) {
    testsupport::part<cash::FinanceManager>(*win).update_all_account_combos();
    for (int i = 0; i < combo->count(); ++i)
      if (combo->itemData(i).toStringList().value(1) == kasa) return combo->setCurrentIndex(i);
    FAIL() << "Ana Kasa is not listed";
  }
  void money_entry(const QString& type, const QString& amount, const QString& description,
                   const QString& currency = QStringLiteral("TRY")) {
    const bool income = type == QLatin1String("Income");
    choose_account(income ? testsupport::part<MoneyWidgets>(*win).daily_income_dest_account_combo
                          : testsupport::part<MoneyWidgets>(*win).daily_expense_source_account_combo);
    (income ? testsupport::part<MoneyWidgets>(*win).daily_income_currency
            : testsupport::part<MoneyWidgets>(*win).daily_expense_currency)
        ->setCurrentText(currency);
    (income ? testsupport::part<MoneyWidgets>(*win).daily_income_amount
            : testsupport::part<MoneyWidgets>(*win).daily_expense_amount)
        ->setText(amount);
    (income ? testsupport::part<MoneyWidgets>(*win).daily_income_desc
            : testsupport::part<MoneyWidgets>(*win).daily_expense_desc)
        ->setText(description);
    testsupport::part<cash::FinanceManager>(*win)._add_daily_transaction(type);
  }

  // The day's events, in the order the shop did them.
  void run_the_day() {
    money_entry(QStringLiteral("Income"), QStringLiteral("105000"), QStringLiteral("Açılış"));

    // Three weighed bracelets from the wholesaler, 90,000 paid cash.
    fill("Product", "Purchase", "Bilezik", kVitrin, "3", "1");
    enter_pieces({{"B-1", "10.50", "22", "30000"}, {"B-2", "12.30", "22", "35000"}, {"B-3", "8.75", "22", "25000"}});
    testsupport::part<CounterScreen>(*win)._add_to_cart("Product", "Purchase");
    ASSERT_EQ(cart("Product", "Purchase").size(), 3u) << last_prompt_text().toStdString();
    widget<QComboBox>("Product", "Purchase", "person_combo")->setEditText(QStringLiteral("Toptancı Ali"));
    ASSERT_TRUE(complete("Product", "Purchase", countertest::paying("cash - Ana Kasa", "90000")));

    // The 12.30 g piece sold for 40,000: 15,000 cash, 5.20 g of old 22-karat gold credited
    // 12,000, the rest on credit.
    fill("Product", "Sale", "Bilezik", kVitrin, "1", "1");
    enter_pieces({{"B-2", "", "", "40000"}});
    testsupport::part<CounterScreen>(*win)._add_to_cart("Product", "Sale");
    ASSERT_EQ(cart("Product", "Sale").size(), 1u) << last_prompt_text().toStdString();
    widget<QComboBox>("Product", "Sale", "person_combo")->setEditText(QStringLiteral("Ayşe Kaya"));
    ASSERT_TRUE(complete("Product", "Sale", [](counter::PaymentDialog& d) {
      QCoreApplication::processEvents();
      countertest::fill_goods_part(d, QStringLiteral("Hurda Bilezik"), kVitrin, QStringLiteral("1"),
                                   QStringLiteral("12000"));
      enter_pieces({{"T-1", "5.20", "22", "0"}});
      d._add_payment_part();
      countertest::fill_cash_part(d, QStringLiteral("cash - Ana Kasa"), QStringLiteral("15000"));
      d._add_payment_part();
      d.credit_checkbox->setChecked(true);
      d.accept();
    }));

    money_entry(QStringLiteral("Expense"), QStringLiteral("750"), QStringLiteral("Temizlik"));

    choose_account(testsupport::part<MoneyWidgets>(*win).exchange_source_account_combo);
    choose_account(testsupport::part<MoneyWidgets>(*win).exchange_dest_account_combo);
    testsupport::part<MoneyWidgets>(*win).exchange_sold_amount->setText(QStringLiteral("17060"));
    testsupport::part<MoneyWidgets>(*win).exchange_sold_currency->setCurrentText(QStringLiteral("TRY"));
    testsupport::part<MoneyWidgets>(*win).exchange_bought_amount->setText(QStringLiteral("500"));
    testsupport::part<MoneyWidgets>(*win).exchange_bought_currency->setCurrentText(QStringLiteral("USD"));
    testsupport::part<cash::FinanceManager>(*win)._execute_exchange_transaction();

    // A ring's repair, 500 paid cash on delivery.
    core::db::RepairRecord repair{.customer_full_name = QStringLiteral("Ayşe Kaya"),
                                  .product_description = QStringLiteral("Yüzük"),
                                  .complaint_request = QStringLiteral("Taş düşmüş"),
                                  .receipt_date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))};
    repair.estimated_fee = 500;
    repair.fee_currency = QStringLiteral("TRY");
    testsupport::part<AppServices>(*win).repair_manager->add_item(repair);
    repair_page.reset(testsupport::part<InterfaceBuilder>(*win).create_repair_tab());
    testsupport::part<RepairsScreen>(*win).update_repair_list_display();
    ASSERT_EQ(testsupport::part<RepairsWidgets>(*win).repair_table->rowCount(), 1);
    testsupport::part<RepairsWidgets>(*win).repair_table->selectRow(0);
    modals.pay = countertest::paying("cash - Ana Kasa", "500");
    testsupport::part<RepairsScreen>(*win)._deliver_and_collect_repair();
  }

  // The report of combo entry `type` over today.
  const QAbstractItemModel& report(int type) {
    testsupport::part<ReportsWidgets>(*win).report_start_date_entry->setDate(QDate::currentDate());
    testsupport::part<ReportsWidgets>(*win).report_end_date_entry->setDate(QDate::currentDate());
    testsupport::part<ReportsWidgets>(*win).report_type_combo->setCurrentIndex(type);
    testsupport::part<reports::ReportManager>(*win)._filter_report();
    return testsupport::part<reports::ReportManager>(*win)._report_table_model();
  }
  static QStringList row_of(const QAbstractItemModel& model, const QString& first_cell) {
    for (int r = 0; r < model.rowCount(); ++r) {
      if (model.data(model.index(r, 0)).toString() != first_cell) continue;
      QStringList cells;
      for (int c = 0; c < model.columnCount(); ++c) cells << model.data(model.index(r, c)).toString();
      return cells;
    }
    return {};
  }
  static QString card(QFrame* frame) {
    return frame->findChild<QLabel*>("cardTitle")->text() + QStringLiteral(" = ") +
           frame->findChild<QLabel*>("cardValue")->text();
  }
  // The three summary cards, "title = value" each.
  QStringList cards() const {
    return {card(testsupport::part<ReportsWidgets>(*win).card1), card(testsupport::part<ReportsWidgets>(*win).card2),
            card(testsupport::part<ReportsWidgets>(*win).card3)};
  }

  ModalDriver modals;
  QString kasa;
  std::unique_ptr<QWidget> repair_page;
};

TEST_F(ShopDay, ReportsStockAndStatementCountWhatTheShopDid) {
  ASSERT_NO_FATAL_FAILURE(run_the_day());
  EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt_title().toStdString() << ": " << last_prompt_text().toStdString();
  ASSERT_EQ(modals.seen, (QStringList{"PaymentDialog", "BarcodeCreatedDialog", "PaymentDialog", "PaymentDialog"}));

  // Every money row holds its own amount and currency, and its base in lira.
  EXPECT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM financial_transactions WHERE base_amount <> amount "
                           "AND currency = 'TRY'")->value("n").toLongLong(),
            0);

  // The trade-in entered stock at what was credited for it: 12,000 over 5.20 g.
  const QAbstractItemModel& stock = report(kProductStock);
  EXPECT_EQ(row_of(stock, QStringLiteral("Hurda Bilezik")),
            (QStringList{"Hurda Bilezik", "Vitrin", "1.000", "2,307.69", "12,000.00"}));

  // Revenue: the sale 40,000, the opening 105,000, 500 USD at 34.125 (17,062.50) and the repair
  // 500; the sale's cash is counted through the sale. Cost: 12.30 g at 35,000 / 12.30 g.
  // Expenses: the purchase 90,000, 750 and the lira side of the exchange 17,060.
  const QAbstractItemModel& profit = report(kProfitLoss);
  EXPECT_EQ(row_of(profit, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
            (QStringList{QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), "Ayşe Kaya", "40,000 TRY",
                         "35,000.00", "5,000.00", "%12.5"}));
  EXPECT_EQ(cards(), (QStringList{"Total Revenue (güncel kurla TRY) = 162,562.50 TRY",
                                   "Gross Profit (güncel kurla TRY) = 127,562.50 TRY",
                                   "NET PROFIT (Expenses: 107,810) (güncel kurla TRY) = 19,752.50 TRY"}));

  // Cash flow: 105,000 + 15,000 + 17,062.50 + 500 in, 90,000 + 750 + 17,060 out.
  report(kCashFlow);
  EXPECT_EQ(cards(), (QStringList{"filtered_income_sales (güncel kurla TRY) = 137,562.50 TRY",
                                   "filtered_expense_cost = 107,810 TRY",
                                   "filtered_net (güncel kurla TRY) = 29,752.50 TRY"}));

  // The statement's detail of the sale lists the old gold with the karat entered.
  testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(QStringLiteral("Ayşe Kaya"));
  testsupport::part<crm::CRMManager>(*win)._update_excel_account_view();
  ASSERT_TRUE(testsupport::wait_for_statement(testsupport::part<crm::CRMManager>(*win)));
  QTableView* statement = testsupport::part<CustomersWidgets>(*win).excel_table;
  QModelIndex detail;
  for (int r = 0; r < statement->model()->rowCount() && !detail.isValid(); ++r)
    if (statement->model()->index(r, 2).data().toString().contains(QStringLiteral("Hurda Bilezik")))
      detail = statement->model()->index(r, statement->model()->columnCount() - 1);
  ASSERT_TRUE(detail.isValid());
  ASSERT_EQ(detail.data().toString(), QStringLiteral("Detay"));
  auto lines = std::make_shared<QStringList>();
  testsupport::on_next_modal([lines](QWidget* modal) {
    if (auto* table = modal->findChild<QTableWidget*>())
      for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
        *lines << cells.join(QLatin1Char('|'));
      }
    qobject_cast<QDialog*>(modal)->accept();
  });
  // The space key on the cell, as on the button it stands for.
  statement->setCurrentIndex(detail);
  QTest::keyClick(statement, Qt::Key_Space);
  EXPECT_TRUE(lines->contains(QStringLiteral("1|Hurda Bilezik|5.20 gr|22"))) << lines->join('\n').toStdString();
}

// Another shop's day in other currencies: a coin priced 150 USD and paid in dollars, 100 EUR
// taken in and 20 EUR spent. Every total in lira at the served rates (USD 34.125, EUR 37.054).
TEST_F(ShopDay, ForeignCurrencyRowsAreTotalledInLiraAtTheServedRates) {
  add_stock("Ziynet", "Çeyrek", 2, 0, 4000, kVitrin);
  money_entry(QStringLiteral("Income"), QStringLiteral("100"), QStringLiteral("Açılış"), QStringLiteral("EUR"));
  fill("Ziynet", "Sale", "Çeyrek", kVitrin, "1", "150", "USD");
  testsupport::part<CounterScreen>(*win)._add_to_cart("Ziynet", "Sale");
  ASSERT_EQ(cart("Ziynet", "Sale").size(), 1u) << last_prompt_text().toStdString();
  widget<QComboBox>("Ziynet", "Sale", "person_combo")->setEditText(QStringLiteral("Ayşe Kaya"));
  ASSERT_TRUE(complete("Ziynet", "Sale", [](counter::PaymentDialog& d) {
    QCoreApplication::processEvents();
    countertest::fill_cash_part(d, QStringLiteral("cash - Ana Kasa"), QStringLiteral("150"), QStringLiteral("USD"));
    d._add_payment_part();
    d.accept();
  }));
  money_entry(QStringLiteral("Expense"), QStringLiteral("20"), QStringLiteral("Kargo"), QStringLiteral("EUR"));
  EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt_title().toStdString() << ": " << last_prompt_text().toStdString();

  // The dollars keep their own amount; their base is the lira the payment counted.
  const auto dollars = db().fetch_one("SELECT amount, base_amount FROM financial_transactions WHERE currency = 'USD'");
  ASSERT_TRUE(dollars);
  EXPECT_EQ(dollars->value("amount").value<core::Decimal>().to_double(), 150.0);
  EXPECT_EQ(dollars->value("base_amount").value<core::Decimal>().to_double(), 5118.75);

  // The sale 5,118.75 and the 100 EUR (3,705.40) in; one coin at 4,000 out of stock; 20 EUR
  // (741.08) spent.
  const QAbstractItemModel& profit = report(kProfitLoss);
  ASSERT_EQ(profit.rowCount(), 1);
  EXPECT_EQ(row_of(profit, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))).mid(2),
            (QStringList{"5,118.75 TRY", "4,000", "1,118.75", "%21.9"}));
  EXPECT_EQ(cards(), (QStringList{"Total Revenue (güncel kurla TRY) = 8,824.15 TRY",
                                   "Gross Profit (güncel kurla TRY) = 4,824.15 TRY",
                                   "NET PROFIT (Expenses: 741.08) (güncel kurla TRY) = 4,083.07 TRY"}));

  report(kCashFlow);
  EXPECT_EQ(cards(), (QStringList{"filtered_income_sales (güncel kurla TRY) = 8,824.15 TRY",
                                   "filtered_expense_cost (güncel kurla TRY) = 741.08 TRY",
                                   "filtered_net (güncel kurla TRY) = 8,083.07 TRY"}));
}

}  // namespace
