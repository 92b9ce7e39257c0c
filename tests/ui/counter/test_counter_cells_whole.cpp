// The counter on a 1024 x 768 screen with the shipped Turkish texts: a cart line too long for its
// column shows whole on hover, and the payment dialog's row buttons, a gold trade-in's among them,
// are as high and wide as their text and the theme's padding ask.

#include "counter_fixture.h"
#include "support/screenshot.h"
#include "support/text_fit.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "ui/payment/payment_dialog.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using countertest::CounterTest;
using countertest::fill_gold_dialog;

// Makes every tab that holds `widget` the current one, as the user's clicks would.
void bring_forward(QWidget* widget) {
  // A QTabWidget keeps its pages in an inner QStackedWidget, so the climb looks for a parent that
  // is a stack whose own parent is a tab widget. At that point `w` is the page itself, which is
  // what setCurrentWidget needs. The climb goes on to the top, so nested tabs are switched too; a
  // stack outside a tab widget is left alone.
  for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget())
    if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
      if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(w);
}

class CounterCellsWhole : public CounterTest {
 protected:
  void SetUp() override {
    CounterTest::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so the failure has to be
    // asked for here before `win` is used.
    if (HasFatalFailure()) return;
    // The fixture's window reads the test texts; this one the shipped Turkish ones.
    win.reset();
    // The language changes while no window exists: the old one is gone and the new one opens
    // afterwards, so its widgets read the shipped texts from the start.
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
    win = open_window();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    testsupport::part<QMainWindow>(*win).resize(1024, 740);
    testsupport::part<QMainWindow>(*win).show();
    // Column widths and cell rectangles are measured in the tests, so the window must really be on
    // the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&testsupport::part<QMainWindow>(*win)));
  }
};

TEST_F(CounterCellsWhole, ACartLineCutShortShowsWholeOnHover) {
  auto* table = widget<QTableWidget>("Product", "Sale", "cart_table");
  ASSERT_TRUE(table);
  bring_forward(table);
  const QString name = QStringLiteral("Burma Bilezik 22 Ayar El İşçiliği Kalın Model Taşlı");
  // Both lines go straight into the cart, past the form, so the table has to be refreshed by hand
  // below. The barcode of this one is shown in brackets before the name, which makes the cell text
  // longer still.
  cart("Product", "Sale")
      .push_back(countertest::edited(countertest::coin_line(name, 1, 48250.75, QStringLiteral("TRY")),
                                     {{"unique_barcode", sales::Json::array({"SYS-20250331-000123"})},
                                      {"quantity_gr", 21.375},
                                      {"subtotal", 48250.75}}));
  cart("Product", "Sale").push_back(countertest::coin_line(QStringLiteral("Yüzük"), 1, 1500, QStringLiteral("TRY")));
  testsupport::part<CounterScreen>(*win)._update_cart_display("Product", "Sale");
  // A widget counts as visible when its ancestors are visible too, hence bring_forward above.
  ASSERT_TRUE(QTest::qWaitFor([table] { return table->isVisible(); }, 60000));
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_FALSE(table->wordWrap()) << "a figure never wraps inside itself";

  const QString shown = QStringLiteral("[SYS-20250331-000123] ") + name;
  ASSERT_EQ(table->item(0, 0)->text(), shown);
  // This is a precondition of the hover checks: if the text fitted its column, a tip would prove
  // nothing about cut text.
  ASSERT_TRUE(testsupport::cell_wider_than_text_room(table, 0, 0));
  EXPECT_EQ(table->item(0, 0)->data(Qt::ToolTipRole).toString(), shown);
  EXPECT_EQ(testsupport::hover_tip(table, 0, 0), shown);
  // The short name of the second line is shown whole: no tip repeats it.
  ASSERT_FALSE(testsupport::cell_wider_than_text_room(table, 1, 0));
  EXPECT_EQ(testsupport::hover_tip(table, 1, 0), QString());
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("counter-cart-1024.png"));
}

TEST_F(CounterCellsWhole, PaymentRowButtonsFitTheirText) {
  // The total of 23000 is what the two parts below add up to: 15000 for the trade-in and 8000 in
  // cash.
  counter::PaymentDialog dialog(
      23000, QStringLiteral("TRY"), QStringLiteral("Ayşe Kaya"),
      testsupport::part<AppServices>(*win)._get_accessible_cash_accounts(),
      testsupport::part<AppServices>(*win)._get_accessible_card_accounts(),
      testsupport::part<AppServices>(*win).depot_manager, testsupport::part<AppServices>(*win).product_manager,
      testsupport::part<AppServices>(*win).stock_manager, testsupport::part<AppServices>(*win).lang,
      testsupport::part<AppServices>(*win).currency_manager,
      testsupport::part<AppServices>(*win)._get_accessible_depots(), QStringLiteral("in"), true, true, true,
      &testsupport::part<QMainWindow>(*win));
  QCoreApplication::processEvents();  // the zero-delay fill
  // A gold bracelet of two bracelets taken in trade, then the rest in cash.
  dialog.payment_mode_combo->setCurrentIndex(1);
  dialog.product_combo->setCurrentText(QStringLiteral("Bilezik"));
  dialog.product_depot_combo->setCurrentText(QStringLiteral("Merkez"));
  dialog.product_qty_entry->setText(QStringLiteral("2"));
  dialog.product_price_entry->setText(QStringLiteral("15000"));
  // The answer is prepared before _add_payment_part, because the gold dialog opens inside that
  // call. The weights 5.5 and 7.25 make the 12.750 gr checked at the end.
  fill_gold_dialog({QStringLiteral("TK-20250331-01"), QStringLiteral("TK-20250331-02")}, {QStringLiteral("5.5"), QStringLiteral("7.25")});
  dialog._add_payment_part();
  ASSERT_EQ(dialog.payments.size(), 1u) << last_prompt_text().toStdString();
  dialog.payment_mode_combo->setCurrentIndex(0);
  dialog.cash_amount_entry->setText(QStringLiteral("8000"));
  dialog._add_payment_part();
  ASSERT_EQ(dialog.payments.size(), 2u) << last_prompt_text().toStdString();

  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTableWidget* table = dialog.payments_table;
  const struct {
    int row;
    int column;
    QString text;
  } buttons[] = {{0, 4, QStringLiteral("Hasa Çevir")}, {0, 5, QStringLiteral("Sil")}, {1, 5, QStringLiteral("Sil")}};
  // The row buttons are laid out from the event loop.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The condition repeats the checks below without reporting. A timeout is not fatal, so the
        // loop after it still runs and names the button that is missing, cut or out of sight.
        if (dialog.width() > 1024) return false;
        for (const auto& b : buttons) {
          auto* button = qobject_cast<QAbstractButton*>(table->cellWidget(b.row, b.column));
          if (!button || !testsupport::unread_button(button).isEmpty() || !testsupport::cell_in_sight(table, b.row, b.column))
            return false;
        }
        return true;
      },
      60000));
  EXPECT_LE(dialog.width(), 1024);
  for (const auto& b : buttons) {
    auto* button = qobject_cast<QAbstractButton*>(table->cellWidget(b.row, b.column));
    // The checks below use the pointer, so a cell without a button has to end the test here.
    ASSERT_TRUE(button) << b.row << "," << b.column;
    EXPECT_EQ(button->text(), b.text);
    for (const QString& problem : testsupport::unread_button(button)) ADD_FAILURE() << problem.toStdString();
    EXPECT_TRUE(testsupport::cell_in_sight(table, b.row, b.column)) << b.text.toStdString();
  }
  EXPECT_FALSE(table->wordWrap()) << "the trade-in's grams never wrap inside themselves";
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Merkez (15000.00) | 12.750 gr"));
  testsupport::save_screenshot(&dialog, QStringLiteral("payment-trade-in-1024.png"));
}

}  // namespace
