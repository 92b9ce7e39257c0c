/*
 * Runs an application window against a loopback HTTP server, so that zakat tests decide the rates
 * while the rest of the application works on the fixture's database. SetUp starts the server and
 * points both feed variables at it before a test can open a window; a test then opens one, seeds
 * rows and reads the outcome back through the screen's table and cards. The rates body is shared
 * between the test and the server's handler threads, so a mutex guards it. Helpers that reach into
 * the window's services need open or open_unfetched to have run first.
 */
#pragma once

// A signed-in window whose rates feeds answer with a document the test chooses (set it before
// opening the window), every box scripted, and helpers that seed stock, definitions, balances and
// debts of the shop.

#include "cloud_standin/loopback_server.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/zakat/zakat_calculator.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/reports/report_table_model.h"
#include "ui/zakat/zakat_screen.h"

#include <QBrush>
#include <QCoreApplication>
#include <QFrame>
#include <QFuture>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace zakattest {

// Gold 3,000 and silver 40 TRY a gram (buy prices; the sell prices must not be used), the dollar
// bought at 30 and the euro at 35.
inline nlohmann::ordered_json priced_rates() {
  // Buy ("Alış") and sell ("Satış") differ in each entry, so a calculation that takes the wrong
  // one shows in its result: 10 g of gold is 30,000 by the buy price and 30,100 by the sell price.
  return {{"USD", {{"Alış", 30.0}, {"Satış", 31.0}}},
          {"EUR", {{"Alış", 35.0}, {"Satış", 36.0}}},
          {"gram-altin", {{"Alış", 3000.0}, {"Satış", 3010.0}}},
          {"gumus", {{"Alış", 40.0}, {"Satış", 41.0}}}};
}

class ZakatTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    rates_server_ = std::make_unique<cloud_standin::LoopbackServer>();
    // The pattern matches every path, so the main and the fallback address give the same document
    // and a test need not care which of them was asked.
    rates_server_->server().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(rates_mutex_);
      res.set_content(rates_body_, "application/json");
    });
    rates_server_->start();
    // qputenv changes the environment of the whole process; each SetUp writes its own server's
    // address over that of the test before.
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(rates_server_->base_url() + "/kurlar.json"));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(rates_server_->base_url() + "/fallback.json"));
    set_rates(priced_rates());
  }
  void TearDown() override {
    // The window goes first, while the server its services may be asking still answers. The server
    // stops next, because its handler uses this fixture's mutex and body.
    win.reset();
    rates_server_->stop();
    WindowTest::TearDown();
  }

  // What both feeds answer from now on; "{}" is no document at all.
  void set_rates(const nlohmann::ordered_json& document) {
    std::lock_guard lock(rates_mutex_);
    rates_body_ = document.dump();
  }

  // The window, once the feed has answered: a calculation values with the rates held.
  void open(const std::optional<QVariantMap>& user = std::nullopt) {
    open_unfetched(user);
    // Only the end of the fetch is awaited, not its bool result, so a test whose feed answers "{}"
    // gets its window too. qWaitFor keeps the event loop running, which blocking on the future
    // would not.
    const QFuture<bool> fetched = testsupport::part<AppServices>(*win).currency_manager->fetch_in_background();
    ASSERT_TRUE(QTest::qWaitFor([&fetched] { return fetched.isFinished(); }, 60000));
  }
  // The window with the rates it holds from the start (the cache file's, if any).
  void open_unfetched(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  }

  // The profile must have a depot by now, since the row is read without a check. With several, the
  // query names no order, so tests should not rely on which one comes back.
  QString depot_id() {
    return db().fetch_one(QStringLiteral("SELECT id FROM depots WHERE profile_id = %s LIMIT 1"), {profile_id})
        ->value(QStringLiteral("id"))
        .toString();
  }
  void add_stock(const QString& stock_type, const QString& item, double quantity, double quantity_gr = 0.0) {
    // Written straight to the table rather than through a stock manager. The fresh barcode lets
    // two calls for the same item make two separate rows.
    db().execute_non_query(
        QStringLiteral("INSERT INTO stock_items (id, profile_id, item_type_name, stock_type, quantity, quantity_gr, "
                       "purchase_price_base, depot_id, unique_barcode) VALUES (%s, %s, %s, %s, %s, %s, 0, %s, %s)"),
        {core::new_uuid(), profile_id, item, stock_type, quantity, quantity_gr, depot_id(), core::new_uuid()});
  }
  void define(stock::ProductDefinitionManager* manager, const QString& name, const QString& category,
              const QString& karat, double unit_weight = 0.0) {
    core::db::ProductDefinition definition;
    definition.product_name = name;
    definition.category = category;
    definition.karat_purity = karat;
    definition.default_weight_gr = unit_weight;
    // The type comes from the manager passed in, so the caller picks the stock type by picking the
    // manager.
    definition.stock_type = manager->stock_type_filter;
    manager->add_item(definition);
  }
  // Income for a positive amount, Expense for a negative one, on the profile's cash account.
  void add_balance(double amount, const QString& currency) {
    // The map must hold at least one cash account, as firstKey has nothing to return on an empty
    // one.
    const QString account = testsupport::part<AppServices>(*win).cash_managers->firstKey();
    // The sign lives in the type and the amount is stored positive: -250 becomes an Expense of
    // 250, and 0 counts as Income. The base amount repeats the figure without conversion, so 100
    // USD has a base of 100.
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                       "transaction_type, amount, currency, base_amount, description, created_at) "
                       "VALUES (%s, %s, %s, '2025-01-01', %s, %s, %s, %s, '', '2025-01-01 10:00:00')"),
        {core::new_uuid(), profile_id, account, amount >= 0 ? QStringLiteral("Income") : QStringLiteral("Expense"),
         std::abs(amount), currency, std::abs(amount)});
  }
  void add_debt(const QString& record_type, const QString& person, const QString& debt_type, double total,
                double paid, const QString& currency, bool is_paid = false) {
    core::db::DebtRecord debt;
    debt.record_type = record_type;
    debt.person_full_name = person;
    debt.transaction_date = QStringLiteral("01.01.2025");
    debt.debt_type = debt_type;
    debt.original_amount = total;
    debt.currency = currency;
    // The total is also the base total, whatever the currency. is_paid is set on its own and does
    // not follow from the sums, so a test can combine them freely.
    debt.total_amount_base = total;
    debt.paid_amount_base = paid;
    debt.is_paid = is_paid;
    if (debt_type == QLatin1String("Product")) {
      debt.product_type = QStringLiteral("Bilezik");
      debt.product_quantity = 3;
    }
    testsupport::part<AppServices>(*win).debt_manager->add_item(debt);
  }

  ZakatScreen& screen() { return *ZakatScreen::of(testsupport::part<AppServices>(*win)); }
  zakat::ZakatCalculator& calc() { return testsupport::part<zakat::ZakatCalculator>(*win); }
  // The cast gives null for another model class, so the table must show a ReportTableModel
  // directly, with no proxy between.
  reports::ReportTableModel& table_model() {
    return *qobject_cast<reports::ReportTableModel*>(screen().zakat_table->model());
  }
  QStringList table_row(int row) {
    QStringList out;
    for (int c = 0; c < table_model().columnCount(); ++c)
      out << table_model().data(table_model().index(row, c)).toString();
    return out;
  }
  QList<QStringList> table_rows() {
    QList<QStringList> rows;
    for (int r = 0; r < table_model().rowCount(); ++r) rows << table_row(r);
    return rows;
  }
  // A cell that sets no foreground gives a default QBrush, whose colour is black.
  QColor cell_colour(int row, int column) {
    return table_model().data(table_model().index(row, column), Qt::ForegroundRole).value<QBrush>().color();
  }
  static QString card_title(QFrame* card) { return card->findChild<QLabel*>("cardTitle")->text(); }
  static QString card_value(QFrame* card) { return card->findChild<QLabel*>("cardValue")->text(); }
  static QString card_style(QFrame* card) { return card->findChild<QLabel*>("cardValue")->styleSheet(); }

  // Declared before the window and so destroyed after it, should the window still be open when the
  // fixture goes.
  testsupport::ScriptedPrompts prompts;
  testsupport::OwnedWindow win;

 private:
  std::unique_ptr<cloud_standin::LoopbackServer> rates_server_;
  std::mutex rates_mutex_;
  std::string rates_body_;
};

}  // namespace zakattest
