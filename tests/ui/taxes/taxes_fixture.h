#pragma once

// A signed-in window with scripted prompts and the taxes page's two tables set on it, as the
// page's builder leaves them.

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include "core/records/records_money.h"
#include "modules/tax/tax_managers.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "ui/context/app_services.h"
#include "ui/taxes/taxes_widgets.h"

namespace taxtest {

class TaxesPageTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    prompts_ = std::make_unique<testsupport::ScriptedPrompts>();
    win = open_window();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    // The taxes page fills itself 100 ms after it is built, which may come after the load: that
    // read must be over before a test swaps the tables or takes the table away.
    ASSERT_TRUE(testsupport::wait_past_timers(110));
    QCoreApplication::processEvents();
    definitions = new QTableWidget(0, 3, &testsupport::part<QMainWindow>(*win));
    definitions->setSelectionBehavior(QAbstractItemView::SelectRows);
    definitions->setSelectionMode(QAbstractItemView::SingleSelection);
    definitions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ledger = new QTableWidget(0, 7, &testsupport::part<QMainWindow>(*win));
    ledger->setEditTriggers(QAbstractItemView::NoEditTriggers);
    testsupport::part<TaxesWidgets>(*win).tax_definitions_table = definitions;
    testsupport::part<TaxesWidgets>(*win).tax_ledger_table = ledger;
  }
  void TearDown() override {
    win.reset();
    prompts_.reset();
    WindowTest::TearDown();
  }

  core::db::TaxDefinition add_tax(const QString& name, double rate, const QString& type, bool active = true,
                                  const std::optional<QString>& country = QStringLiteral("TR")) {
    core::db::TaxDefinition tax{.name = name, .rate = rate, .type = type, .country = country, .active = active};
    testsupport::part<AppServices>(*win).tax_definition_manager->add_item(tax);
    return tax;
  }
  int count(const QString& from_where) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + from_where)->value("n").toInt();
  }
  // The definitions table's row whose name cell reads `name`; -1 when none does.
  int row_of(const QString& name) const {
    for (int r = 0; r < definitions->rowCount(); ++r)
      if (definitions->item(r, 0) && definitions->item(r, 0)->text() == name) return r;
    return -1;
  }
  static QStringList row_texts(const QTableWidget* table, int row) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) out << (table->item(row, c) ? table->item(row, c)->text() : "<none>");
    return out;
  }
  testsupport::ScriptedPrompts& prompts() { return *prompts_; }

  testsupport::OwnedWindow win;
  QTableWidget* definitions = nullptr;
  QTableWidget* ledger = nullptr;

 private:
  std::unique_ptr<testsupport::ScriptedPrompts> prompts_;
};

}  // namespace taxtest
