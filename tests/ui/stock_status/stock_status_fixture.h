/*
 * Gives the stock status tests a signed-in window whose startup has finished, together with
 * scripted prompts that stand in for message boxes. Tests seed rows either through the stock
 * manager or straight by SQL, trigger a load on the window, and read the result back from the
 * registered widgets, the status texts or the prompts. The prompts are in place before the window
 * opens and outlive it. Switching the main tab starts a delayed refresh, so bring_to_front() waits
 * it out before a test goes on.
 */
#pragma once

// A signed-in window with its stock status pages, scripted prompts, and short ways to seed stock
// rows, sales and log rows and to read the pages' widgets back.

#include <QAbstractItemModel>
#include <QComboBox>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "core/database/db_adapters.h"
#include "core/records/records_stock.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/window/shell_widgets.h"

namespace stockstatustest {

class StockStatusTest : public testsupport::WindowTest {
 protected:
  // The prompts come first, so that a box raised while the window opens is already caught. The
  // test then waits for the startup phase to end, and takes the first depot of the profile as the
  // default one for seeding.
  void SetUp() override {
    WindowTest::SetUp();
    prompts_ = std::make_unique<testsupport::ScriptedPrompts>();
    win = open_window();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    depot = testsupport::part<AppServices>(*win).depot_manager->get_depot_names().value(0);
    ASSERT_FALSE(depot.isEmpty());
  }
  // Runs in reverse of SetUp: the window goes while the prompts can still answer it.
  void TearDown() override {
    win.reset();
    prompts_.reset();
    WindowTest::TearDown();
  }

  QVariantMap entry(const QString& type) const { return testsupport::stock_widgets(*win).value(type); }
  template <class W>
  W* widget(const QString& type, const char* key) const {
    return AppServices::registry_widget<W>(entry(type), QString::fromLatin1(key));
  }
  QTableWidget* stock_table(const QString& type) const { return widget<QTableWidget>(type, "stock_table"); }

  QStringList row_texts(QTableWidget* table, int row) const {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) out << (table->item(row, c) ? table->item(row, c)->text() : "<none>");
    return out;
  }
  // Reads through the model interface, so it works for a table view with any model, a proxy
  // included.
  QStringList model_row(QAbstractItemModel* model, int row) const {
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c) out << model->index(row, c).data().toString();
    return out;
  }
  // Needs at least one text shown before the call, as last() has no answer for an empty list.
  QString status_text() const { return testsupport::shown_texts(*win).last(); }

  // One stock row written as the stock manager writes it.
  core::db::StockItem add_stock(const QString& type, const QString& item, double qty, double gr, double price,
                                const QString& depot_name, const QString& barcode = QString()) {
    // Goes through the manager of the given type. The record is returned so a test can compare its
    // id with the one stored in the table cells.
    core::db::StockItem s{.item_type = item, .quantity = qty, .depot_name = depot_name};
    s.quantity_gr = gr;
    s.purchase_price_base = price;
    s.unique_barcode = barcode;
    testsupport::part<AppServices>(*win)._get_stock_manager(type)->add_item(s);
    return s;
  }
  // `n` plain rows named after `items` items in turn (one item per row when 0).
  void add_many(const QString& type, int n, int items = 0) {
    const QString depot_id = testsupport::part<AppServices>(*win).depot_manager->find_by_attribute("name", depot)->id;
    // Written by SQL, past the manager. With n = 5 and items = 2 the names run 0, 1, 0, 1, 0; with
    // items = 0 each row gets its own name. Barcodes restart at 0 on each call, so a second call
    // for the same type repeats them.
    for (int i = 0; i < n; ++i)
      db().execute_non_query(
          "INSERT INTO stock_items (id, profile_id, item_type_name, stock_type, quantity, quantity_gr, "
          "purchase_price_base, depot_id, unique_barcode) VALUES (%s, %s, %s, %s, 1, 0, 10, %s, %s)",
          {core::db::new_record_id(), profile_id, QStringLiteral("Yüzük %1").arg(items > 0 ? i % items : i), type,
           depot_id, QStringLiteral("%1-%2").arg(type).arg(i)});
  }
  // Opens the stock status page of `type` as the user does, on a shown window. A change of the
  // main tab refreshes the window 50 ms later; this waits until that refresh has run.
  void bring_to_front(const QString& type) {
    testsupport::part<QMainWindow>(*win).show();
    // Read before the switch, because afterwards the stocks tab is the current one in either case.
    const bool main_tab_changes = testsupport::part<ShellWidgets>(*win).tabs->currentWidget() !=
                                  testsupport::part<ShellWidgets>(*win).stocks_tab_widget.data();
    // Has to exist before the tab is opened, or the line that marks the refresh could be missed.
    testsupport::LogLines log;
    testsupport::open_stocks_subtab(*win, QStringLiteral("stock_status_") + type);
    ASSERT_EQ(qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).stocks_tab_widget.data())
                  ->currentWidget()
                  ->objectName(),
              QStringLiteral("stock_status_") + type);
    // Without a change of the main tab no refresh is due, and waiting for its log line would only
    // run into the 60 second limit.
    if (main_tab_changes) {
      ASSERT_TRUE(QTest::qWaitFor(
          [&log] { return log.count_containing("Updating all application displays") > 0; }, 60000));
    }
  }
  // Writes a movement straight to the table. The date is a QVariant, so a test can pass a date, a
  // text or a null value; operation and user are fixed.
  void add_log(const QVariant& date, const QString& type, const QString& name, const QString& source,
               const QString& dest, double qty = 1) {
    db().execute_non_query(
        "INSERT INTO stock_movements (id, profile_id, date, item_type, product_name, operation_type, quantity, "
        "source, destination, description, user) VALUES (%s, %s, %s, %s, %s, 'Transfer', %s, %s, %s, '', 'Ayşe')",
        {core::db::new_record_id(), profile_id, date, type, name, qty, source, dest});
  }

  // Declared before the window, so it is also destroyed after it when a test ends without a full
  // teardown.
  std::unique_ptr<testsupport::ScriptedPrompts> prompts_;
  testsupport::OwnedWindow win;
  QString depot;
};

inline const QStringList kTypes{"Product", "Scrap", "Ziynet"};

}  // namespace stockstatustest
