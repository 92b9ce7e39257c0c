// The exchange page's rates table against a loopback feed: the nine rows and their names, prices in
// the display currency, a missing key, a failed fetch, the cache between two refreshes, and a slow
// feed that the GUI thread does not wait for.

#include "tests/ui/money/postings_fixture.h"

#include "modules/cash/rates_refresh.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/money/money_widgets.h"
#include "ui/window/ui_builder.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace financetest {
namespace {

nlohmann::ordered_json full_feed() {
  return {{"Update_Date", "2026-12-17T09:00:00Z"},
          {"USD", RatesFeed::price("30,0000", "31,0000")},
          {"EUR", RatesFeed::price("33,0000", "34,0000")},
          {"GBP", RatesFeed::price("39,0000", "40,0000")},
          {"gram-altin", RatesFeed::price("3.000,00", "3.100,00")},
          {"ceyrek-altin", RatesFeed::price("4.800,00", "4.900,00")},
          {"yarim-altin", RatesFeed::price("9.600,00", "9.780,00")},
          {"tam-altin", RatesFeed::price("19.200,00", "19.500,00")},
          {"cumhuriyet-altini", RatesFeed::price("19.650,00", "19.950,00")},
          {"22-ayar-bilezik", RatesFeed::price("2.700,00", "2.790,00")},
          {"gumus", RatesFeed::price("34,85", "35,20")}};
}

class Rates : public PostingsTest {
 protected:
  void SetUp() override {
    PostingsTest::SetUp();
    // No exchange page of the window's own: the test builds one.
    open(employee_user("Ece", {"perm_cash_view"}));
    testsupport::shown_texts(*win).count_rates_as_own();
    // The window's own first refresh then finds its cache fresh and leaves the test's feed alone.
    ASSERT_TRUE(testsupport::part<AppServices>(*win).currency_manager->_fetch_all_rates());
    feed = std::make_unique<RatesFeed>();
    feed->set(full_feed());
    rates = feed->manager();
    finance().currency_manager = rates.get();
    page.reset(testsupport::part<InterfaceBuilder>(*win).create_currency_exchange_tab());
  }
  void TearDown() override {
    page.reset();
    if (win) finance().currency_manager = testsupport::part<AppServices>(*win).currency_manager;
    PostingsTest::TearDown();
    rates.reset();
    feed.reset();
  }
  // Starts a refresh as the page's button does; the fetch is still out when this returns.
  cash::RatesRefresh* start_refresh(const QString& display = "TRY") {
    testsupport::part<AppServices>(*win).display_currency = display;
    finance()._update_exchange_rates_display();
    EXPECT_EQ(status(), "Kurlar güncelleniyor...");
    return testsupport::part<MoneyWidgets>(*win).rates_table->findChild<cash::RatesRefresh*>();
  }
  void refresh(const QString& display = "TRY") {
    cash::RatesRefresh* running = start_refresh(display);
    ASSERT_NE(running, nullptr);
    QSignalSpy answered(running, &cash::RatesRefresh::finished);
    ASSERT_TRUE(answered.wait(60000));
  }

  std::unique_ptr<RatesFeed> feed;
  std::unique_ptr<cash::CurrencyManager> rates;
  std::unique_ptr<QWidget> page;
};

TEST_F(Rates, InTurkishLira) {
  refresh();
  EXPECT_EQ(rows_of(testsupport::part<MoneyWidgets>(*win).rates_table),
            QStringList({"USD | 30 | 31", "EUR | 33 | 34", "GBP | 39 | 40", "Gram Altin | 3,000 | 3,100",
                         "Ceyrek Altin | 4,800 | 4,900", "Yarim Altin | 9,600 | 9,780", "Tam Altin | 19,200 | 19,500",
                         "Cumhuriyet Altini | 19,650 | 19,950", "22 Ayar Bilezik | 2,700 | 2,790"}));
  EXPECT_EQ(header_of(testsupport::part<MoneyWidgets>(*win).rates_table),
            QStringList({"Birim (TRY)", "Alış", "Satış"}));
  EXPECT_TRUE(QRegularExpression("^Son Güncelleme: \\d{2}\\.\\d{2}\\.\\d{4} \\d{2}:\\d{2}:\\d{2}$")
                  .match(testsupport::part<MoneyWidgets>(*win).rates_last_updated_label->text())
                  .hasMatch())
      << testsupport::part<MoneyWidgets>(*win).rates_last_updated_label->text().toStdString();
  EXPECT_EQ(status(), "Kurlar güncellendi.");
}

TEST_F(Rates, InTheDisplayCurrency) {
  struct Case {
    const char* name;
    const char* usd_buy;
    const char* usd_sell;
    QStringList first_rows;
  };
  const Case cases[] = {
      {"divided by the buy price", "30,0000", "31,0000", {"EUR | 1.10 | 1.13", "GBP | 1.30 | 1.33", "Gram Altin | 100 | 103.33"}},
      {"buy 0 falls back to sell", "0", "32,5", {"EUR | 1.02 | 1.05", "GBP | 1.20 | 1.23", "Gram Altin | 92.31 | 95.38"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::ordered_json doc = full_feed();
    doc["USD"] = RatesFeed::price(c.usd_buy, c.usd_sell);
    feed->set(doc);
    feed->now = feed->now.addSecs(16 * 60);
    refresh("USD");
    const QStringList rows = rows_of(testsupport::part<MoneyWidgets>(*win).rates_table);
    ASSERT_EQ(rows.size(), 8);  // no row of the display currency itself
    EXPECT_EQ(rows.mid(0, 3), c.first_rows);
    EXPECT_EQ(header_of(testsupport::part<MoneyWidgets>(*win).rates_table),
              QStringList({"Birim (USD)", "Alış", "Satış"}));
  }
}

TEST_F(Rates, MissingKeySkippedOthersKeepTheirOrder) {
  nlohmann::ordered_json doc = full_feed();
  doc.erase("tam-altin");
  doc["yarim-altin"] = "bozuk";  // not an object: no row either
  feed->set(doc);
  refresh();
  QStringList names;
  for (const QString& row : rows_of(testsupport::part<MoneyWidgets>(*win).rates_table))
    names << row.section(" | ", 0, 0);
  EXPECT_EQ(names, QStringList({"USD", "EUR", "GBP", "Gram Altin", "Ceyrek Altin", "Cumhuriyet Altini",
                                "22 Ayar Bilezik"}));
}

TEST_F(Rates, FailedFetchChangesNothing) {
  refresh();
  const QStringList rows = rows_of(testsupport::part<MoneyWidgets>(*win).rates_table);
  const QString label = testsupport::part<MoneyWidgets>(*win).rates_last_updated_label->text();
  ASSERT_EQ(rows.size(), 9);
  feed->fail(true);
  feed->now = feed->now.addSecs(16 * 60);
  const int before = feed->hits.load();
  refresh("USD");
  EXPECT_GT(feed->hits.load(), before);
  EXPECT_EQ(rows_of(testsupport::part<MoneyWidgets>(*win).rates_table), rows);
  EXPECT_EQ(header_of(testsupport::part<MoneyWidgets>(*win).rates_table),
            QStringList({"Birim (TRY)", "Alış", "Satış"}));
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).rates_last_updated_label->text(), label);
  EXPECT_EQ(status(), "Kurlar alınamadı.");

  // A refresh right after the failure still goes to the feed: no pause for an explicit refresh.
  feed->fail(false);
  refresh("USD");
  EXPECT_EQ(rows_of(testsupport::part<MoneyWidgets>(*win).rates_table).size(), 8);
}

TEST_F(Rates, TwoRefreshesWithinTheCacheLifetime) {
  refresh();
  feed->now = feed->now.addSecs(14 * 60);
  feed->set({{"USD", RatesFeed::price("99", "99")}});
  refresh();
  EXPECT_EQ(feed->hits.load(), 1);
  EXPECT_EQ(rows_of(testsupport::part<MoneyWidgets>(*win).rates_table).first(), "USD | 30 | 31");
  EXPECT_EQ(status(), "Kurlar güncellendi.");
}

TEST_F(Rates, SlowFeedLeavesTheGuiThreadRunning) {
  feed->delay_ms = 1500;
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(20);

  cash::RatesRefresh* running = start_refresh();
  ASSERT_NE(running, nullptr);
  QSignalSpy answered(running, &cash::RatesRefresh::finished);
  // Pressed again while the feed is still thinking: joins the fetch under way.
  ASSERT_TRUE(QTest::qWaitFor([this] { return feed->hits.load() == 1; }, 60000));
  start_refresh();
  EXPECT_EQ(rows_of(testsupport::part<MoneyWidgets>(*win).rates_table), QStringList());
  EXPECT_EQ(feed->answered.load(), 0);

  ASSERT_TRUE(answered.wait(60000));
  EXPECT_EQ(answered.size(), 1);
  EXPECT_EQ(answered.first().first().toBool(), true);
  EXPECT_EQ(feed->hits.load(), 1);
  // Ticks every 20 ms through a 1.5 s wait: far more than a GUI thread stuck in the fetch would get.
  EXPECT_GE(ticks, 20);
  EXPECT_EQ(rows_of(testsupport::part<MoneyWidgets>(*win).rates_table).size(), 9);
  EXPECT_EQ(status(), "Kurlar güncellendi.");
}

TEST_F(Rates, AnswerForAClosedPageIsDropped) {
  feed->delay_ms = 500;
  const QPointer<cash::RatesRefresh> running = start_refresh();
  ASSERT_TRUE(QTest::qWaitFor([this] { return feed->hits.load() == 1; }, 60000));
  page.reset();
  ASSERT_TRUE(testsupport::part<MoneyWidgets>(*win).rates_table.isNull());
  EXPECT_TRUE(running.isNull());
  rates->fetch_in_background().waitForFinished();
  QCoreApplication::processEvents();
  EXPECT_EQ(feed->answered.load(), 1);
  EXPECT_NE(status(), "Kurlar güncellendi.");

  // The page built again fills from the cache the dropped answer left behind.
  page.reset(testsupport::part<InterfaceBuilder>(*win).create_currency_exchange_tab());
  refresh();
  EXPECT_EQ(feed->hits.load(), 1);
  EXPECT_EQ(rows_of(testsupport::part<MoneyWidgets>(*win).rates_table).size(), 9);
}

TEST_F(Rates, ManagerClosedDuringASlowFetchDoesNotWaitForTheFeed) {
  feed->delay_ms = 3000;
  cash::RatesRefresh* running = start_refresh();
  ASSERT_NE(running, nullptr);
  QSignalSpy answered(running, &cash::RatesRefresh::finished);
  ASSERT_TRUE(QTest::qWaitFor([this] { return feed->hits.load() == 1; }, 60000));
  finance().currency_manager = testsupport::part<AppServices>(*win).currency_manager;
  rates.reset();
  // The request was given up rather than waited for: the feed has not answered yet.
  EXPECT_EQ(feed->answered.load(), 0);
  ASSERT_TRUE(answered.wait(60000));
  EXPECT_EQ(answered.first().first().toBool(), false);
  EXPECT_EQ(rows_of(testsupport::part<MoneyWidgets>(*win).rates_table), QStringList());
  EXPECT_EQ(status(), "Kurlar alınamadı.");
}

}  // namespace
}  // namespace financetest
