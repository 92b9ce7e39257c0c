// A rates fetch ends within its own time limit whatever the feed sends: a feed that trickles in
// fast enough to keep a connection alive is cut there, and the fallback source answers instead.
#include "modules/cash/currency_manager.h"

#include "core/config.h"
#include "cloud_standin/loopback_server.h"
#include "support/trickling_reply.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>

namespace {

// The rates fetch's time limit, as its requests are made.
constexpr std::chrono::seconds kFetchLimit(10);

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
  EXPECT_LT(std::chrono::steady_clock::now() - started, kFetchLimit + std::chrono::seconds(10));
  EXPECT_DOUBLE_EQ(manager.get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")).value(), 30.0);
}

}  // namespace
