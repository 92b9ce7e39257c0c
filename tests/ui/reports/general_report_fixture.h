#pragma once

// The reports tab with the general report's data: persons, depots, activity lines and stock written
// straight to the database, and the report chosen for March 2025 on the smallest screen.

#include "support/window_parts.h"
#include "tests/ui/reports/report_tab_fixture.h"
#include "ui/window/shell_widgets.h"

#include <QApplication>
#include <QMainWindow>

namespace reporttest {

inline constexpr int kGeneral = 3;

inline const QString kPosSale = QStringLiteral(
    R"j({"mode": "Sale (POS)", "main_product": "Bilezik", "main_qty": 2, "main_total_gram": 20.5, )j"
    R"j("main_karats": ["22"], "main_depot": "Merkez", "barcodes": ["B2", "B1"], )j"
    R"j("exchange_items": [{"type": "TRY", "amount": 2500, "method": "cash"}]})j");
inline const QString kGoldIn = QStringLiteral(
    R"({"mode": "ProductIn", "main_product": "Künye", "exchange_items": [{"type": "Has", "amount": 3, "gram": 10, )"
    R"("karat": "22"}]})");

class GeneralReportFixture : public ReportTabTest {
 protected:
  QString add_person(const QString& name, int deleted = 0) {
    const QString id = core::new_uuid();
    db().execute_non_query("INSERT INTO persons (id, profile_id, full_name, is_deleted) VALUES (%s, %s, %s, %s)",
                           {id, profile_id, name, deleted});
    return id;
  }
  QString add_depot(const QString& name) {
    const QString id = core::new_uuid();
    db().execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)", {id, profile_id, name});
    return id;
  }
  void add_line(const QString& person, const QString& moment, const QString& type, const QString& description,
                double debt, double credit, const QString& currency = QStringLiteral("TRY"), double amount = 0) {
    db().execute_non_query(
        "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
        "debt_original, credit_original, currency, transaction_amount) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
        {core::new_uuid(), profile_id, person, moment, type, description, debt, credit, currency, amount});
  }
  void add_stock(const QString& depot_id, const QString& stock_type, const QString& name, double quantity,
                 const QString& barcode, double cost, double grams = 0) {
    db().execute_non_query(
        "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr, "
        "purchase_price_base, unique_barcode) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s)",
        {core::new_uuid(), profile_id, depot_id, stock_type, name, quantity, grams, cost, barcode});
  }
  QString depot_id(const QString& name) {
    return db().fetch_one("SELECT id FROM depots WHERE profile_id = %s AND name = %s", {profile_id, name})
        ->value(QStringLiteral("id"))
        .toString();
  }

  // The activity log of one March: a point-of-sale sale with two barcodes, a debt of a person
  // stored with blanks around the name, gold taken in against a consideration, and a rent.
  void seed_activity() {
    add_line(QStringLiteral("Ayşe Kaya"), "2025-03-10 14:20:00", "Satış", kPosSale, 0, 0, "TRY", 2500);
    add_line(QStringLiteral(" Ali Veli "), "2025-03-12 09:00:00", "Veresiye", "Bilezik veresiye", 100, 0);
    add_line(QStringLiteral("Zeynep Kaya"), "2025-03-15 11:00:00", "Alış", kGoldIn, 0, 0);
    add_transaction(cash_account_id(), "2025-03-05", "Expense", "1500", "TRY", "Kira", "2025-03-05 09:00:00");
  }
  void show_general(const QSize& size = QSize(1024, 768)) {
    testsupport::part<QMainWindow>(*win).resize(size);
    testsupport::part<QMainWindow>(*win).show();
    // A tab change refreshes every display 50 ms later, the shown report too: that refresh is let
    // run first, or it could land inside a later click's own read and refill the lists under it.
    const bool changes = testsupport::part<ShellWidgets>(*win).tabs->currentWidget() !=
                         testsupport::part<ShellWidgets>(*win).tools_tab_widget;
    testsupport::LogLines log;
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(
        testsupport::part<ShellWidgets>(*win).tools_tab_widget);
    QElapsedTimer wait;
    wait.start();
    while (changes && log.count_containing(QStringLiteral("Updating all application displays")) == 0 &&
           wait.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    choose(kGeneral);
    QApplication::processEvents();
  }

  // A busy month: the activity above, 28 debts and payments of two persons, four kinds of stock.
  void seed_busy_month() {
    seed_activity();
    for (int day = 1; day <= 28; ++day)
      add_line(day % 2 ? QStringLiteral("Ali Veli") : QStringLiteral("Zeynep Kaya"),
               QStringLiteral("2025-03-%1 1%2:30:00").arg(day, 2, 10, QChar('0')).arg(day % 8),
               day % 3 ? QStringLiteral("Veresiye") : QStringLiteral("Tahsilat"), QStringLiteral("Fiş %1").arg(day),
               day % 3 ? 150.0 * day : 0, day % 3 ? 0 : 200.0 * day);
    const QString merkez = depot_id(QStringLiteral("Merkez"));
    add_stock(merkez, "Product", "Bilezik 22 Ayar", 4, "", 2450);
    add_stock(merkez, "Product", "Yüzük 14 Ayar", 1, "Y-1042", 1800, 3.2);
    add_stock(merkez, "Scrap", "Hurda 22", 48.75, "", 2100);
    add_stock(merkez, "Ziynet", "Çeyrek Altın", 12, "", 4100);
  }
};

}  // namespace reporttest
