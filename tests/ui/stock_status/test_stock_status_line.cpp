// The stock list's line in the window's status bar: it counts every matching stock row over all
// pages, however the table groups them, and only the page on screen writes it: at a load, at a
// switch of tabs and at the window's start.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSignalSpy>

#include "stock_status_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/stock_status/stock_status_screen.h"
#include "ui/window/shell_widgets.h"

namespace {

using stockstatustest::StockStatusTest;

using stockstatustest::kTypes;

QString line(int pages, qint64 total) {
  return QStringLiteral("Veriler yüklendi. Sayfa: 1/%1 (Toplam: %2)").arg(pages).arg(total);
}

class StockListStatusLine : public StockStatusTest {
 protected:
  // Two gold rows, three scrap rows in two groups, four coin rows in one: every page has its own line.
  void seed_three_lists() {
    add_many("Product", 2);
    add_many("Scrap", 3, 2);
    add_many("Ziynet", 4, 1);
  }
  static QString line_of(const QString& type) {
    return type == "Product" ? line(1, 2) : type == "Scrap" ? line(1, 3) : line(1, 4);
  }
  // The stock list lines the bar showed while `spy` watched it.
  static QStringList stock_lines(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) {
      const QString text = args.value(0).toString();
      if (text.startsWith("Veriler yüklendi.")) out << text;
    }
    return out;
  }
};

TEST_F(StockListStatusLine, CountsEveryMatchingStockRow) {
  struct Case {
    const char* type;
    int rows;
    int items;                 // 0: one item per row
    const char* product_type;  // the type filter's entry, nullptr for all
    int table_rows;
    int pages;
    int total;
  };
  const Case cases[] = {
      {"Product", 0, 0, nullptr, 0, 1, 0},       {"Product", 51, 0, nullptr, 50, 2, 51},
      {"Product", 120, 3, "Yüzük 1", 40, 1, 40}, {"Scrap", 3, 2, nullptr, 2, 1, 3},
      {"Scrap", 75, 2, nullptr, 2, 2, 75},       {"Ziynet", 4, 1, nullptr, 1, 1, 4},
      {"Ziynet", 101, 1, nullptr, 1, 3, 101},
  };
  QComboBox* types = widget<QComboBox>("Product", "type_filter_combo");
  for (const Case& c : cases) {
    db().execute_non_query("DELETE FROM stock_items");
    add_many(c.type, c.rows, c.items);
    bring_to_front(c.type);
    // The window's refresh refills the type filter from the definitions, which name no such item.
    if (c.product_type && types->findData(c.product_type) < 0) types->addItem(c.product_type, c.product_type);
    types->setCurrentIndex(c.product_type ? types->findData(c.product_type) : 0);
    testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list(c.type);
    EXPECT_EQ(stock_table(c.type)->rowCount(), c.table_rows) << c.type << " " << c.rows;
    EXPECT_EQ(status_text().toStdString(), line(c.pages, c.total).toStdString()) << c.type << " " << c.rows;
  }
}

TEST_F(StockListStatusLine, OnlyThePageOnScreenWritesTheBar) {
  seed_three_lists();
  for (const QString& type : kTypes) {
    bring_to_front(type);
    testsupport::part<QMainWindow>(*win).statusBar()->clearMessage();
    QSignalSpy spy(testsupport::part<QMainWindow>(*win).statusBar(), &QStatusBar::messageChanged);
    testsupport::part<StockStatusScreen>(*win)._refresh_stock_status_lists();
    EXPECT_EQ(stock_lines(spy).join(" | ").toStdString(), line_of(type).toStdString());
    // A hidden page's own load keeps its line to itself.
    for (const QString& other : kTypes)
      if (other != type) testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list(other);
    EXPECT_EQ(stock_lines(spy).join(" | ").toStdString(), line_of(type).toStdString());
  }
}

TEST_F(StockListStatusLine, ASwitchOfTabsShowsTheLineOfThePageOnScreen) {
  seed_three_lists();
  bring_to_front("Product");  // the main tab's switch refreshes all three lists
  EXPECT_EQ(status_text().toStdString(), line_of("Product").toStdString());
  for (const QString type : {"Scrap", "Ziynet", "Product", "Ziynet"}) {
    testsupport::part<QMainWindow>(*win).statusBar()->showMessage("Başka bir ileti");
    QSignalSpy spy(testsupport::part<QMainWindow>(*win).statusBar(), &QStatusBar::messageChanged);
    bring_to_front(type);  // the stock tabs alone: no refresh, the page's line from its last load
    EXPECT_EQ(stock_lines(spy).join(" | ").toStdString(), line_of(type).toStdString());
  }

  // Away and back on the coins: the page's line at once, then as its refresh counts it anew.
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(0);
  add_stock("Ziynet", "Çeyrek", 1, 0, 10, depot);
  QSignalSpy spy(testsupport::part<QMainWindow>(*win).statusBar(), &QStatusBar::messageChanged);
  bring_to_front("Ziynet");
  // The window's own timed texts (the rates' renewal) may land on the bar meanwhile: the stock
  // lines it showed are what this page wrote.
  ASSERT_TRUE(QTest::qWaitFor([&spy] { return stock_lines(spy).value(stock_lines(spy).size() - 1) == line(1, 5); }, 60000))
      << stock_lines(spy).join(" | ").toStdString();
  for (const QString& seen : stock_lines(spy))
    EXPECT_TRUE(seen == line(1, 4) || seen == line(1, 5)) << seen.toStdString();
}

TEST_F(StockListStatusLine, TheWindowStartsOnTheLineOfThePageOnScreen) {
  seed_three_lists();
  for (const QString& type : kTypes) {
    win.reset();
    win = open_window();
    ASSERT_TRUE(testsupport::part<AppServices>(*win)._startup_phase);
    QSignalSpy spy(testsupport::part<QMainWindow>(*win).statusBar(), &QStatusBar::messageChanged);
    testsupport::part<QMainWindow>(*win).show();
    testsupport::open_stocks_subtab(*win, QStringLiteral("stock_status_") + type);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    const QStringList seen = stock_lines(spy);
    ASSERT_FALSE(seen.isEmpty()) << type.toStdString();
    for (const QString& text : seen) EXPECT_EQ(text.toStdString(), line_of(type).toStdString());
  }
}

}  // namespace
