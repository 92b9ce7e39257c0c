// The dashboard on a 1024 x 768 screen with the shipped Turkish texts and the demo rates feed:
// every rate row in sight with its prices on one line, and balance cards whose figures in several
// currencies wrap only between them.

#include "core/ids.h"
#include "modules/cash/currency_manager.h"
#include "support/header_check.h"
#include "support/screenshot.h"
#include "support/text_fit.h"
#include "support/window_fixture.h"
#include "ui/window/main_window.h"
#include "ui/window/ui_builder.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class DashboardWhole : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
  }
  void TearDown() override {
    win.reset();
    WindowTest::TearDown();
  }

  QString add_account(const QString& name, const QString& type) {
    const QString id = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type, is_deleted) VALUES (%s, %s, %s, %s, 0)"),
        {id, profile_id, name, type});
    return id;
  }
  void add_income(const QString& account, const QString& amount, const QString& currency, const QString& created_at) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                       "transaction_type, amount, currency, base_amount, description, created_at, is_deleted) "
                       "VALUES (%s, %s, %s, %s, 'Income', %s, %s, %s, %s, %s, 0)"),
        {core::new_uuid(), profile_id, account, created_at.left(10), amount, currency, amount,
         QStringLiteral("Tahsilat"), created_at});
  }

  // Opens the window on accounts with balances in three currencies and shows the dashboard filled.
  void show_filled(const QSize& size) {
    const QString vitrin = add_account(QStringLiteral("Vitrin Kasası"), QStringLiteral("cash"));
    const QString pos = add_account(QStringLiteral("Ziraat POS"), QStringLiteral("card"));
    win = open_window();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !win->_startup_phase; }, 60000));
    add_income(vitrin, QStringLiteral("1284350.75"), QStringLiteral("TRY"), QStringLiteral("2025-03-01 09:00:00"));
    add_income(vitrin, QStringLiteral("2950.12"), QStringLiteral("USD"), QStringLiteral("2025-03-01 10:00:00"));
    add_income(vitrin, QStringLiteral("1500"), QStringLiteral("EUR"), QStringLiteral("2025-03-01 11:00:00"));
    add_income(pos, QStringLiteral("2.5"), QStringLiteral("TRY"), QStringLiteral("2025-03-02 11:00:00"));
    ASSERT_TRUE(win->currency_manager->_fetch_all_rates());
    win->resize(size);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    win->tabs->setCurrentIndex(0);
    win->_refresh_dashboard_widgets();
    InterfaceBuilder* b = win->ui_builder.get();
    ASSERT_TRUE(QTest::qWaitFor([b] { return b->dash_rates_table->rowCount() == 9 && b->dashboard_widgets.size() == 2; },
                                60000));
  }

  void expect_whole() {
    InterfaceBuilder* b = win->ui_builder.get();
    // A refresh of the window's own may have drawn the cards again: they show from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([b] {
      return std::all_of(b->dashboard_widgets.cbegin(), b->dashboard_widgets.cend(), [](QFrame* card) { return card->isVisible(); });
    }, 60000));
    QTableWidget* rates = b->dash_rates_table;
    EXPECT_FALSE(rates->wordWrap()) << "a price never wraps inside itself";
    // The column fit and the labels follow a resize from the event loop.
    const auto faults = [this, b, rates] {
      QStringList found;
      const QAbstractItemView* view = rates;  // the view's own measure of a column's widest cell
      for (int column = 0; column < rates->columnCount(); ++column)
        if (view->sizeHintForColumn(column) > rates->columnWidth(column))
          found << QStringLiteral("column %1 cuts %2").arg(column).arg(rates->item(0, column)->text());
      for (int row = 0; row < rates->rowCount(); ++row)
        for (int column = 0; column < rates->columnCount(); ++column)
          if (!testsupport::cell_in_sight(rates, row, column))
            found << QStringLiteral("out of sight: ") + rates->item(row, 0)->text();
      found << testsupport::cut_headers(win->dashboard_tab_widget);
      for (QFrame* card : b->dashboard_widgets)
        found << testsupport::unread_label(card->findChild<QLabel*>(QStringLiteral("val")));
      return found;
    };
    for (const QString& fault : testsupport::settled_faults(faults)) ADD_FAILURE() << fault.toStdString();
  }

  testsupport::OwnedWindow win;
};

TEST_F(DashboardWhole, RatesAndCardsReadWholeOnTheSmallestScreen) {
  show_filled(QSize(1024, 740));
  InterfaceBuilder* b = win->ui_builder.get();
  EXPECT_EQ(b->dash_rates_table->item(3, 1)->text(), QStringLiteral("2,950.12"));
  EXPECT_EQ(b->dash_rates_table->item(8, 0)->text(), QStringLiteral("22 Ayar Bilezik"));
  // The cards are filled by the dashboard's worker, which may land after the rates table.
  const QStringList expected{"1,500 EUR | 1,284,350.75 TRY | 2,950.12 USD", "2.50 TRY"};
  const auto card_values = [b] {
    QStringList values;
    for (QFrame* card : b->dashboard_widgets) values << card->findChild<QLabel*>(QStringLiteral("val"))->text();
    values.sort();
    return values;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return card_values() == expected; }, 60000))
      << card_values().join(" / ").toStdString();
  expect_whole();
  testsupport::save_screenshot(win.get(), QStringLiteral("dashboard-1024.png"));
}

// Taller and wider windows keep them whole too; a rate name too long for its column shows it on hover.
TEST_F(DashboardWhole, RatesStayWholeAsTheWindowChanges) {
  show_filled(QSize(1024, 740));
  for (const QSize size : {QSize(1280, 800), QSize(1024, 700), QSize(1024, 740)}) {
    SCOPED_TRACE(size.width() * 10000 + size.height());
    win->resize(size);
    expect_whole();
  }
  QTableWidget* rates = win->ui_builder->dash_rates_table;
  rates->item(8, 0)->setText(QStringLiteral("22 Ayar Bilezik ve Burma Künye Karışık Hurda"));
  ASSERT_TRUE(QTest::qWaitFor([rates] { return testsupport::cell_wider_than_text_room(rates, 8, 0); }, 60000));
  EXPECT_EQ(testsupport::hover_tip(rates, 8, 0), rates->item(8, 0)->text());
  EXPECT_EQ(testsupport::hover_tip(rates, 3, 1), QString()) << "a price shown whole pops no tip";
}

}  // namespace
