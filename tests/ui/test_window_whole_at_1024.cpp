// The general report filled with a busy month, the gold entry dialog and the stock sub-tab bar on a
// 1024 x 768 screen with the shipped Turkish texts: every table header whole, every column of the
// gold entry dialog in sight, every stock sub-tab's text whole without scroll arrows, and the window
// no wider than the screen.

#include "core/records/settings_manager.h"
#include "support/header_check.h"
#include "support/screenshot.h"
#include "tests/ui/reports/general_report_fixture.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"

#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace reporttest {
namespace {

constexpr QSize kScreen(1024, 740);  // 1024 x 768 less the title bar

// What keeps a tab of `bar` from being read whole: scroll arrows, a tab outside the bar, or tabs
// squeezed below what the style asks for their texts.
QStringList hidden_tabs(const QTabBar* bar) {
  QStringList hidden;
  for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
    if (arrow->isVisible()) hidden << QStringLiteral("scroll arrows shown");
  for (int i = 0; i < bar->count(); ++i)
    if (!bar->rect().contains(bar->tabRect(i)))
      hidden << QStringLiteral("tab \"%1\" at %2..%3 outside a bar %4 wide")
                    .arg(bar->tabText(i))
                    .arg(bar->tabRect(i).left())
                    .arg(bar->tabRect(i).right())
                    .arg(bar->width());
  if (bar->sizeHint().width() > bar->width())
    hidden << QStringLiteral("tabs need %1 in a bar %2 wide").arg(bar->sizeHint().width()).arg(bar->width());
  return hidden;
}

class WholeAt1024 : public GeneralReportFixture {
 protected:
  void SetUp() override {
    GeneralReportFixture::SetUp();
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
  }
  static void expect_headers_whole(QWidget* root) {
    // The column fit runs from the event loop once the headers change.
    QTest::qWait(30);
    for (const QString& cut : testsupport::cut_headers(root)) ADD_FAILURE() << cut.toStdString();
  }
  void expect_window_fits() {
    EXPECT_LE(win->width(), kScreen.width());
    EXPECT_LE(win->minimumSizeHint().expandedTo(win->minimumSize()).width(), kScreen.width());
  }
};

TEST_F(WholeAt1024, GeneralReportTablesShowEveryHeaderWhole) {
  open();
  seed_busy_month();
  show_general(kScreen);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  ASSERT_FALSE(win->general_report_dashboard_widget->isHidden());
  const struct {
    const char* name;
    std::function<void()> act;
  } steps[] = {
      {"every person, every depot", [] {}},
      {"one person",
       [this] {
         win->general_report_customer_combo->setCurrentText(QStringLiteral("Ali Veli"));
         manager()._update_general_report_accounts_panel();
       }},
      {"one depot", [this] { win->general_report_depot_combo->setCurrentText(QStringLiteral("Merkez")); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_GT(win->general_report_transactions_table->model()->rowCount(), 0);
    EXPECT_GT(win->general_report_accounts_table->model()->rowCount(), 0);
    expect_headers_whole(win->general_report_dashboard_widget);
    expect_window_fits();
  }
  EXPECT_GT(win->general_report_depot_table->model()->rowCount(), 0);
  testsupport::save_screenshot(win.get(), QStringLiteral("general-report-1024.png"));
}

TEST_F(WholeAt1024, GoldEntryDialogShowsEveryColumnWhole) {
  open();
  win->resize(kScreen);
  win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  const struct {
    const char* mode;
    bool barcodes;
  } cases[] = {{"In", true}, {"Out", true}, {"In", false}, {"Out", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.barcodes ? " with barcodes" : " without barcodes"));
    win->settings_manager->set_setting(QStringLiteral("use_barcode_system"), c.barcodes);
    stock::AdvancedGoldEntryDialog dialog(QString::fromLatin1(c.mode), QStringLiteral("Bilezik"), 3, win->stock_manager,
                                          win->product_manager, win.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expect_headers_whole(&dialog);
    // Every column in sight as the dialog opens, the currency last.
    EXPECT_EQ(dialog.table->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(dialog.width(), kScreen.width());
    testsupport::save_screenshot(&dialog, QStringLiteral("gold-entry-%1-%2.png").arg(QString::fromLatin1(c.mode)).arg(c.barcodes));
  }
}

TEST_F(WholeAt1024, StockSubTabsShowEveryTabWhole) {
  open();
  win->resize(kScreen);
  win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  // The layouts that show sub-tab bars: beside the side menu, and under or over the main tabs.
  for (const char* position : {"Sol", "Sağ", "Üst 1", "Alt 1"}) {
    SCOPED_TRACE(position);
    win->settings_manager->set_setting(QStringLiteral("tab_position"), QString::fromUtf8(position));
    win->_apply_tab_position();
    win->tabs->setCurrentWidget(win->stocks_tab_widget);
    QTabWidget* tabs = win->_resolve_sub_tab_widget(win->stocks_tab_widget);
    ASSERT_TRUE(tabs);
    // Each tab chosen in turn: the chosen one is drawn bold, wider than the rest.
    for (int i = 0; i < tabs->count(); ++i) {
      SCOPED_TRACE(tabs->tabText(i).toStdString());
      tabs->setCurrentIndex(i);
      QTest::qWait(30);
      ASSERT_TRUE(tabs->tabBar()->isVisible());
      for (const QString& problem : hidden_tabs(tabs->tabBar())) ADD_FAILURE() << problem.toStdString();
      expect_window_fits();
    }
    tabs->setCurrentIndex(0);
    QTest::qWait(30);
    testsupport::save_screenshot(
        win.get(), QStringLiteral("stock-tabs-%1.png").arg(QString::fromUtf8(position).replace(QLatin1Char(' '), QLatin1Char('_'))));
  }
}

}  // namespace
}  // namespace reporttest
