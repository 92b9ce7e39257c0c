// A rates fetch ends within its own time limit whatever the feeds send: a feed that trickles in
// fast enough to keep a connection alive is cut at its source's limit, and the fallback source
// answers instead; sources that trickle, stay silent or send far more than a reply may hold are
// cut so that the whole fetch stays within its limit, and the cache stays as it was.
#include "modules/cash/currency_manager.h"

#include "core/config.h"
#include "cloud_standin/loopback_server.h"
#include "support/trickling_reply.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// One source's time limit, as its request is made.
constexpr std::chrono::seconds kSourceLimit(10);
// The whole fetch's limit, all sources together.
constexpr std::chrono::seconds kFetchLimit(15);

// A feed of many small members nested 50 deep, about one and a half megabytes, that the trickle
// would take a quarter of an hour to send.
std::string nested_feed() {
  std::string text = R"({"USD": {"Alış": "32,10", "Satış": "32,40"}, "deep": )";
  for (int level = 0; level < 49; ++level) text += R"({"a": 1, "b": [2], "c": "ş", "n": )";
  text += "{";
  for (int i = 0; i < 100000; ++i) text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
  text += "}" + std::string(49, '}') + "}";
  return text;
}

class RatesFetchLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::serve_trickling(server_.server(), "/kurlar/kurlar.json", nested_feed());
    server_.server().Get("/today.json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"USD": {"Buying": 30.0, "Selling": 31.0}})", "application/json");
    });
    server_.start();
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(server_.base_url() + "/kurlar/kurlar.json"));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(server_.base_url() + "/today.json"));
    QDir().mkpath(core::get_app_data_directory());
    QFile::remove(cash::CurrencyManager().cache_file());
  }
  void TearDown() override {
    QFile::remove(cash::CurrencyManager().cache_file());
    qunsetenv("RIDODA_RATES_URL");
    qunsetenv("RIDODA_RATES_FALLBACK_URL");
  }

  cloud_standin::LoopbackServer server_;
};

TEST_F(RatesFetchLimit, TricklingFeedIsCutAtTheLimitAndTheFallbackAnswers) {
  ASSERT_GT(nested_feed().size(), std::size_t{1} << 20);
  cash::CurrencyManager manager;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(manager._fetch_all_rates());
  // The limit, and a margin for a loaded machine far below what the feed would take.
  EXPECT_LT(std::chrono::steady_clock::now() - started, kSourceLimit + std::chrono::seconds(10));
  EXPECT_DOUBLE_EQ(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")).value(), 30.0);
}

// A feed of 50 MB of flat members, each of them small.
const std::string& huge_feed() {
  static const std::string text = [] {
    std::string out = R"({"USD": {"Alış": "1", "Satış": "1"})";
    out.reserve((50u << 20) + 32);
    for (int i = 0; out.size() < (50u << 20); ++i) out += ", \"k" + std::to_string(i) + "\": " + std::to_string(i);
    return out + "}";
  }();
  return text;
}

// Three sources at once: one trickles, one accepts the request and never answers, one sends 50 MB.
class RatesFetchWholeLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::serve_trickling(server_.server(), "/trickle.json", nested_feed());
    server_.server().Get("/silent.json", [this](const httplib::Request&, httplib::Response&) {
      ++silent_requests_;
      while (!released_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    server_.server().Get("/huge.json", [](const httplib::Request&, httplib::Response& res) {
      // A type no server compresses, so the 50 MB leave at once.
      res.set_content(huge_feed(), "application/octet-stream");
    });
    server_.start();
    QDir().mkpath(core::get_app_data_directory());
    // The prices the program started with, from the disk copy.
    QFile cache(cash::CurrencyManager().cache_file());
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cache.write(kDiskCopy);
    cache.close();
  }
  void TearDown() override {
    released_.store(true);
    server_.stop();
    QFile::remove(cash::CurrencyManager().cache_file());
    qunsetenv("RIDODA_RATES_URL");
    qunsetenv("RIDODA_RATES_FALLBACK_URL");
  }
  void sources(const char* first, const char* second) {
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(server_.base_url() + first));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(server_.base_url() + second));
  }

  static constexpr const char* kDiskCopy = R"({"USD": {"Alış": "32,10", "Satış": "32,40"}})";
  std::atomic<bool> released_{false};
  std::atomic<int> silent_requests_{0};
  cloud_standin::LoopbackServer server_;
};

TEST_F(RatesFetchWholeLimit, NoSourceKeepsTheFetchPastItsLimitAndTheCacheStaysAsItWas) {
  ASSERT_GE(huge_feed().size(), std::size_t{50} << 20);
  // Each pair alone within a source's limit, together past the whole fetch's; the 50 MB reply is
  // cut as soon as it passes what a reply may hold.
  const std::pair<const char*, const char*> pairs[] = {{"/trickle.json", "/silent.json"},
                                                       {"/huge.json", "/trickle.json"}};
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(std::string(first) + " then " + second);
    sources(first, second);
    cash::CurrencyManager manager;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(manager._fetch_all_rates());
    // The limit, and a margin for a loaded machine below what the two sources' limits add up to.
    EXPECT_LT(std::chrono::steady_clock::now() - started, kFetchLimit + std::chrono::seconds(4));
    EXPECT_EQ(*manager.rates_cache(), nlohmann::ordered_json::parse(kDiskCopy));
    EXPECT_FALSE(manager.last_fetch_time().has_value());
    QFile cache(manager.cache_file());
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_EQ(cache.readAll(), QByteArray(kDiskCopy));
  }
}

// A window on its way out gives up the fetch a worker runs (a sale's lookup): it ends within
// moments, not at the source's time limit, nothing new is taken or written, and no later lookup of
// that manager goes to the network.
TEST_F(RatesFetchWholeLimit, AGivenUpFetchEndsAtOnceAndLeavesTheCache) {
  sources("/silent.json", "/silent.json");
  cash::CurrencyManager manager;
  std::atomic<bool> fetched{true};
  std::thread worker([&] { fetched.store(manager._fetch_all_rates()); });
  const auto limit = std::chrono::steady_clock::now() + kSourceLimit;
  while (silent_requests_.load() == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(silent_requests_.load(), 1);
  const auto given_up = std::chrono::steady_clock::now();
  manager.abandon_fetches();
  worker.join();
  // Sooner than the source's own limit could have ended it, a loaded machine's margin included.
  EXPECT_LT(std::chrono::steady_clock::now() - given_up, kSourceLimit - std::chrono::seconds(2));
  EXPECT_FALSE(fetched.load());
  EXPECT_FALSE(manager._fetch_all_rates());
  EXPECT_EQ(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")), 32.10);
  EXPECT_EQ(silent_requests_.load(), 1);
  EXPECT_EQ(*manager.rates_cache(), nlohmann::ordered_json::parse(kDiskCopy));
  QFile cache(manager.cache_file());
  ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
  EXPECT_EQ(cache.readAll(), QByteArray(kDiskCopy));
}

}  // namespace
