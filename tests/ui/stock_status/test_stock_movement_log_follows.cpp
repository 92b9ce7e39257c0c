// The movement log of a shown stock page follows the commits: a counter sale and its undo from the
// statement show on it without touching its filters, and a depot added since the page was built
// shows in its depot filter.

#include "tests/ui/customers/quick_dialog_fixture.h"

#include "core/records/records_people.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/quick_entry.h"
#include "modules/crm/statement/entry_changes.h"
#include "modules/sales/pos_cart.h"
#include "modules/sales/pos_completion.h"
#include "modules/sales/transaction_service.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/combo_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/context/quick_entry_services.h"
#include "ui/window/shell_widgets.h"

#include <QComboBox>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class MovementLogFollows : public quicktest::QuickDialogTest {
 protected:
  void SetUp() override {
    QuickDialogTest::SetUp();
    reopen_with_accounts();
    ASSERT_FALSE(cash_id.isEmpty());
    app().ziynet_stock_manager->add_or_update_stock(QStringLiteral("Çeyrek"), 20, 4000, QStringLiteral("Vitrin"));
    testsupport::part<QMainWindow>(*win).show();
    // The tab change's own refresh has run: what follows is the commits' doing.
    ASSERT_TRUE(testsupport::show_main_page(*win, testsupport::part<ShellWidgets>(*win).stocks_tab_widget));
    testsupport::open_stocks_subtab(*win, QStringLiteral("stock_status_Ziynet"));
  }

  AppServices& app() { return testsupport::part<AppServices>(*win); }
  QVariantMap entry() const { return testsupport::stock_widgets(*win).value(QStringLiteral("Ziynet")); }
  QAbstractItemModel* log() const {
    return AppServices::registry_widget<QTableView>(entry(), QStringLiteral("movement_table"))->model();
  }
  // The rows of the given action on the log, every page read.
  int logged(const QString& action) const {
    QAbstractItemModel* model = log();
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    int count = 0;
    for (int r = 0; r < model->rowCount(); ++r) count += model->index(r, 2).data().toString() == action;
    return count;
  }

  // Two coins sold at the counter to Ayşe in cash; the counter's statement line.
  core::db::CustomerHistoryEvent sell_two_coins() {
    const sales::Cart cart{sales::CartLine(sales::Json{
        {"type", "Çeyrek"},  {"quantity", 2},          {"quantity_gr", 2},       {"unit_price", 4500},
        {"currency", "TRY"}, {"subtotal", 9000},       {"depot_name", "Vitrin"}, {"is_product_mode", false},
        {"line_count", 2},   {"cost_price_base", 4000}})};
    const sales::Json parts = sales::Json::array(
        {sales::Json{{"method_type", "cash"}, {"account_id", cash_id.toStdString()}, {"account_name", "Çekmece"},
                     {"amount", 9000.0}, {"currency", "TRY"}, {"total_val", 9000.0}, {"amount_base", 9000.0}}});
    const sales::Json lines = sales::cart_json(cart);
    const auto before = app().customer_history_manager->get_all_with_person_name(QStringLiteral("Ayşe Yılmaz"));
    app().transaction_service->process_pos_transaction(sales::Json{{"cart", lines},
                                                                   {"person_name", "Ayşe Yılmaz"},
                                                                   {"stock_type", "Ziynet"},
                                                                   {"is_sale", true},
                                                                   {"payment_breakdown", parts},
                                                                   {"products_sold_data", lines},
                                                                   {"display_currency", "TRY"},
                                                                   {"details_json", sales::serialize_cart_details(
                                                                                        cart, QStringLiteral("TRY"))}});
    for (const auto& event : app().customer_history_manager->get_all_with_person_name(QStringLiteral("Ayşe Yılmaz"))) {
      const bool seen = std::any_of(before.begin(), before.end(), [&event](const auto& old) { return old.id == event.id; });
      if (!seen) return event;
    }
    ADD_FAILURE() << "no counter line";
    return {};
  }
};

TEST_F(MovementLogFollows, ASaleAndItsUndoShowAtOnce) {
  ASSERT_EQ(logged(QStringLiteral("Satis")), 0);
  const core::db::CustomerHistoryEvent first = sell_two_coins();
  ASSERT_FALSE(first.id.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([this] { return logged(QStringLiteral("Satis")) == 1; }, 60000));
  sell_two_coins();
  EXPECT_TRUE(QTest::qWaitFor([this] { return logged(QStringLiteral("Satis")) == 2; }, 60000));

  // The undo keeps the sale's row and tells itself in a row of its own.
  crm::delete_statement_entry(crm::quick_entry_services(app()), *app().depot_manager, first, true);
  EXPECT_TRUE(QTest::qWaitFor([this] { return logged(QStringLiteral("Satış İptali")) == 1; }, 60000));
  EXPECT_EQ(logged(QStringLiteral("Satis")), 2);
}

TEST_F(MovementLogFollows, ADepotAddedSinceTheStartShowsInTheFilter) {
  auto* filter = AppServices::registry_widget<QComboBox>(entry(), QStringLiteral("movement_depot_filter"));
  ASSERT_TRUE(filter);
  const QString all = filter->itemText(0);
  filter->setCurrentIndex(filter->findData(QStringLiteral("Vitrin")));
  ASSERT_EQ(filter->currentData().toString(), "Vitrin");
  app().depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Kasa Arkası")});
  EXPECT_TRUE(QTest::qWaitFor([filter] { return filter->findData(QStringLiteral("Kasa Arkası")) > 0; }, 60000));
  // The chosen depot and the entry for all stay as they were.
  EXPECT_EQ(filter->currentData().toString(), "Vitrin");
  EXPECT_EQ(filter->itemText(0), all);
  EXPECT_FALSE(filter->itemData(0).isValid());
}

}  // namespace
