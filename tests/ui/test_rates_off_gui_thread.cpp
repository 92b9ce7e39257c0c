// Rates on the GUI thread: the feed's requests always run on a worker, and a lookup never waits
// for the feed; it answers from what is held, or says nothing is.
#include "modules/cash/currency_manager.h"

#include "cloud_standin/loopback_server.h"
#include "core/config.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace {

// A rates feed whose answers can be held back until the test lets them go.
class HeldFeed {
 public:
  HeldFeed() {
    server_.server().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      std::unique_lock lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
      res.set_content(document_, "application/json");
      ++answered;
    });
    server_.start();
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(server_.base_url() + "/kurlar.json"));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(server_.base_url() + "/today.json"));
  }
  ~HeldFeed() {
    open();
    server_.stop();
    qunsetenv("RIDODA_RATES_URL");
    qunsetenv("RIDODA_RATES_FALLBACK_URL");
  }
  void set(const std::string& document) {
    std::lock_guard lock(mutex_);
    document_ = document;
  }
  void hold() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

  std::atomic<int> hits{0};
  std::atomic<int> answered{0};

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  std::string document_;
  cloud_standin::LoopbackServer server_;
};

// The local time the cache ages by, and the threads that asked for it.
class TestClock {
 public:
  QDateTime operator()() {
    std::lock_guard lock(mutex_);
    threads_.insert(QThread::currentThread());
    return now_;
  }
  void advance_minutes(int minutes) {
    std::lock_guard lock(mutex_);
    now_ = now_.addSecs(minutes * 60);
  }
  std::set<QThread*> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  QDateTime now_{QDate(2026, 1, 31), QTime(10, 0)};
  std::set<QThread*> threads_;
};

std::string usd(const char* buy, const char* sell) {
  return std::string(R"({"USD": {"Alış": ")") + buy + R"(", "Satış": ")" + sell + R"("}})";
}

std::optional<double> held_rate(const cash::CurrencyManager& manager) {
  return cash::CurrencyManager::rate_in(*manager.rates_cache(), QStringLiteral("USD"), QStringLiteral("TRY"));
}

class RatesOffGuiThread : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    QDir().mkpath(core::get_app_data_directory());
    remove_cache();
  }
  void TearDown() override { remove_cache(); }
  static void remove_cache() { QFile::remove(core::get_app_data_directory() + QStringLiteral("/rates_cache.json")); }
};

TEST_F(RatesOffGuiThread, AFetchAskedOnTheGuiThreadRunsOnAWorker) {
  HeldFeed feed;
  feed.set(usd("30", "31"));
  TestClock clock;
  cash::CurrencyManager manager([&clock] { return clock(); });
  EXPECT_TRUE(manager._fetch_all_rates());
  EXPECT_EQ(feed.hits.load(), 1);
  EXPECT_EQ(held_rate(manager), 30.0);
  // The fetch took its start time on the thread that made the requests, which was not this one.
  std::set<QThread*> threads = clock.threads();
  threads.erase(QThread::currentThread());
  EXPECT_EQ(threads.size(), 1u);
}

TEST_F(RatesOffGuiThread, ALookupNeverWaitsForTheFeed) {
  HeldFeed feed;
  feed.set(usd("30", "31"));
  feed.hold();
  TestClock clock;
  cash::CurrencyManager manager([&clock] { return clock(); });
  // Nothing is held yet: the lookup says so at once while a worker asks the feed, which holds its
  // answer; asked again meanwhile, the same answer and no second request.
  EXPECT_FALSE(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")).has_value());
  ASSERT_TRUE(QTest::qWaitFor([&feed] { return feed.hits.load() == 1; }, 60000));
  EXPECT_TRUE(manager.fetch_under_way());
  EXPECT_FALSE(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")).has_value());
  EXPECT_EQ(manager.no_rate_text(QStringLiteral("USD"), QStringLiteral("TRY")),
            QStringLiteral("Kur bulunamadı: USD -> TRY\nKurlar kaynaktan alınıyor; birkaç saniye sonra yeniden deneyin."));
  feed.open();
  ASSERT_TRUE(QTest::qWaitFor([&manager] { return !manager.fetch_under_way(); }, 60000));
  EXPECT_EQ(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")), 30.0);
  EXPECT_EQ(manager.no_rate_text(QStringLiteral("GBP"), QStringLiteral("TRY")), QStringLiteral("Kur bulunamadı: GBP -> TRY"));
  EXPECT_EQ(feed.hits.load(), 1);

  clock.advance_minutes(16);
  feed.hold();
  feed.set(usd("40", "41"));
  // Stale: the lookup answers from what is held while a worker asks the feed.
  EXPECT_EQ(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")), 30.0);
  ASSERT_TRUE(QTest::qWaitFor([&feed] { return feed.hits.load() == 2; }, 60000));
  EXPECT_EQ(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")), 30.0);
  EXPECT_EQ(feed.answered.load(), 1);

  feed.open();
  ASSERT_TRUE(QTest::qWaitFor([&manager] { return held_rate(manager) == 40.0; }, 60000));
  EXPECT_EQ(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")), 40.0);
  EXPECT_EQ(feed.hits.load(), 2);
}

// Beside fresh rates a fetch still out brings nothing new: a refusal then reads as it will once the
// fetch is over, never "try again".
TEST_F(RatesOffGuiThread, AFetchBesideFreshRatesPromisesNothing) {
  HeldFeed feed;
  feed.set(usd("30", "31"));
  TestClock clock;
  cash::CurrencyManager manager([&clock] { return clock(); });
  ASSERT_TRUE(manager._fetch_all_rates());
  clock.advance_minutes(16);
  feed.hold();
  EXPECT_EQ(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")), 30.0);
  ASSERT_TRUE(QTest::qWaitFor([&feed] { return feed.hits.load() == 2; }, 60000));
  EXPECT_TRUE(manager.rates_on_the_way());
  EXPECT_EQ(manager.no_rate_text(QStringLiteral("GBP"), QStringLiteral("TRY")),
            QStringLiteral("Kur bulunamadı: GBP -> TRY\nKurlar kaynaktan alınıyor; birkaç saniye sonra yeniden deneyin."));

  // The clock set back makes the held rates fresh again while the fetch is still out.
  clock.advance_minutes(-16);
  EXPECT_TRUE(manager.fetch_under_way());
  EXPECT_FALSE(manager.rates_on_the_way());
  EXPECT_EQ(manager.no_rate_text(QStringLiteral("GBP"), QStringLiteral("TRY")), QStringLiteral("Kur bulunamadı: GBP -> TRY"));
  feed.open();
  ASSERT_TRUE(QTest::qWaitFor([&manager] { return !manager.fetch_under_way(); }, 60000));
  EXPECT_EQ(manager.no_rate_text(QStringLiteral("GBP"), QStringLiteral("TRY")), QStringLiteral("Kur bulunamadı: GBP -> TRY"));
}

// Yesterday's prices on disk serve the first lookup at once, whatever the feed does.
TEST_F(RatesOffGuiThread, TheDiskCopyServesTheFirstLookup) {
  HeldFeed feed;
  feed.set(usd("30", "31"));
  feed.hold();
  {
    QFile file(core::get_app_data_directory() + QStringLiteral("/rates_cache.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(usd("29", "29,5")));
  }
  TestClock clock;
  cash::CurrencyManager manager([&clock] { return clock(); });
  EXPECT_EQ(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")), 29.0);
  ASSERT_TRUE(QTest::qWaitFor([&feed] { return feed.hits.load() == 1; }, 60000));
  feed.open();
  ASSERT_TRUE(QTest::qWaitFor([&manager] { return held_rate(manager) == 30.0; }, 60000));
}

}  // namespace
