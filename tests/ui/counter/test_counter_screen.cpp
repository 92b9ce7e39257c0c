// The counter screen and the window it belongs to: the window's counter members and the screen
// work on the same carts, page records and posting, and the screen's requests reach the window.

#include "counter_fixture.h"
#include "counter_modals.h"

#include "core/database/db_adapters.h"
#include "core/records/records_people.h"
#include "modules/crm/person_manager.h"
#include "support/other_session.h"
#include "ui/widgets/counter_page.h"
#include "ui/counter/counter_screen.h"
#include "ui/window/main_window.h"
#include "ui/counter/transaction_worker.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using countertest::kVitrin;

class CounterScreenOfTheWindow : public countertest::CounterTest {
 protected:
  qint64 sales_rows() { return db().fetch_one("SELECT COUNT(*) AS n FROM sales")->value("n").toLongLong(); }
  int cart_rows() { return widget<QTableWidget>("Ziynet", "Sale", "cart_table")->rowCount(); }

  countertest::ModalDriver modals;
};

TEST_F(CounterScreenOfTheWindow, AddedThroughTheWindowCompletedThroughTheScreen) {
  CounterScreen* screen = win->counter_screen;
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->parent(), win.get());
  EXPECT_EQ(&screen->pages, &win->stock_widgets);
  EXPECT_EQ(screen->counter_widgets.pos_carts.get(), win->pos_carts.get());
  add_stock("Ziynet", "Çeyrek", 5, 5, 900, kVitrin);

  fill("Ziynet", "Sale", "Çeyrek", kVitrin, "2", "1000");
  win->_add_to_cart("Ziynet", "Sale");
  ASSERT_EQ(cart("Ziynet", "Sale").size(), 1u) << last_prompt_text().toStdString();
  EXPECT_EQ(cart_rows(), 1);
  EXPECT_EQ(screen->fiyat_hesapla("Ziynet", "Sale"), 2000.0);
  counter::set_page_value(screen->pages, "Ziynet", "Sale", "current_milyem", 0.5);
  EXPECT_EQ(record("Ziynet", "Sale").value("current_milyem").toDouble(), 0.5);

  // While the posting runs the window holds its worker and shows its overlay; after the commit
  // the cart the window reads is empty and drawn so.
  modals.pay = countertest::paying("cash - Ana Kasa", "2000");
  widget<QComboBox>("Ziynet", "Sale", "person_combo")->setEditText(QStringLiteral("Ayşe Kaya"));
  win->person_manager->add_item(core::db::Person{.full_name = QStringLiteral("Ayşe Kaya")});
  // The posting waits on the coins' stock row, held here, so it is still running when the screen
  // hands back: a quick posting would otherwise be over within the overlay's own repaint.
  {
    testsupport::OtherSession other(database_name());
    other.run(QStringLiteral("SELECT id FROM stock_items WHERE item_type_name = 'Çeyrek' FOR UPDATE"));
    screen->_complete_transaction("Ziynet", "Sale");
    ASSERT_TRUE(win->_tx_worker);
    EXPECT_EQ(win->_tx_worker.data(), screen->counter_widgets._tx_worker.data());
    EXPECT_EQ(win->_loading_depth, 1);
  }
  ASSERT_TRUE(QTest::qWaitFor([this] { return !win->_tx_worker; }, 60000));
  EXPECT_EQ(win->_loading_depth, 0);
  EXPECT_EQ(modals.seen, QStringList{"PaymentDialog"});
  EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt_text().toStdString();
  EXPECT_TRUE(cart("Ziynet", "Sale").empty());
  EXPECT_EQ(cart_rows(), 0);
  EXPECT_EQ(sales_rows(), 1);
  EXPECT_EQ(status_text(), QStringLiteral("İşlem tamamlandı: Çeyrek..."));
}

TEST_F(CounterScreenOfTheWindow, TheScreenReadsAmountsByTheWindowsEntryRules) {
  fill("Ziynet", "Sale", "Çeyrek", kVitrin, "2x", "1000");
  win->counter_screen->_add_to_cart("Ziynet", "Sale");
  EXPECT_TRUE(cart("Ziynet", "Sale").empty());
  ASSERT_EQ(prompts().calls().size(), 1);
  EXPECT_EQ(prompts().calls()[0].icon, prompts::Icon::Critical);
  EXPECT_EQ(last_prompt_text(), "'Adet' alanına yazılan \"2x\" bir sayı olarak okunamadı. Örneğin 2500 biçiminde yazınız.");
}

}  // namespace
