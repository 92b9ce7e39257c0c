// A counter conversion while the rates feed takes the connection and never answers (a line that is
// down, a feed that hangs): the window's thread answers at once from what is held — yesterday's
// prices on disk, or none — and keeps turning its event loop while the feed is still being asked.
#include "counter_fixture.h"
#include "counter_modals.h"

#include "core/config.h"
#include "modules/cash/currency_manager.h"
#include "support/loop_turns.h"
#include "support/silent_port.h"
#include "ui/counter/counter_screen.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using countertest::coin_line;
using countertest::CounterTest;
using countertest::kVitrin;

// Yesterday's prices, as a good fetch left them in rates_cache.json.
const char* kYesterday = R"({"USD": {"Alış": "32,5000", "Satış": "32,6000"}, "EUR": {"Alış": "35,0000", "Satış": "35,2000"}})";

class SilentFeedCounter : public CounterTest {
 protected:
  // Whether yesterday's prices are on disk when the window opens.
  virtual bool cached() const { return false; }
  void before_window_opens() override {
    qputenv("RIDODA_RATES_URL", feed_.url("/kurlar.json"));
    qputenv("RIDODA_RATES_FALLBACK_URL", feed_.url("/today.json"));
    if (!cached()) return;
    QDir().mkpath(core::get_app_data_directory());
    QFile file(QDir(core::get_app_data_directory()).filePath(QStringLiteral("rates_cache.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kYesterday);
  }
  bool rates_held_from_start() const override { return false; }

  cash::CurrencyManager& rates() { return *testsupport::part<AppServices>(*win).currency_manager; }
  CounterScreen& screen() { return testsupport::part<CounterScreen>(*win); }
  long long count(const char* table) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table))
        ->value("n")
        .toLongLong();
  }

  testsupport::SilentPort feed_;
};

class CounterSilentFeed : public SilentFeedCounter, public ::testing::WithParamInterface<bool> {
 protected:
  bool cached() const override { return GetParam(); }
};

const QString kNoRate = QStringLiteral("Kur bulunamadı: USD -> TRY");

TEST_P(CounterSilentFeed, ConversionAnswersAtOnceFromWhatIsHeld) {
  const bool cached = GetParam();
  ASSERT_NE(feed_.port(), 0);
  ASSERT_FALSE(rates().last_fetch_time().has_value());
  testsupport::LoopTurns probe;

  // The lookup itself: memory only, whatever the feed does (its time is bench_counter_conversion_stall's).
  const std::optional<double> rate = rates().get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY"));
  ASSERT_EQ(rate.has_value(), cached);
  if (cached) {
    EXPECT_DOUBLE_EQ(*rate, 32.5);
  }
  ASSERT_TRUE(rates().fetch_under_way());

  // "100 USD" on a lira scrap purchase, as the add button runs it.
  const int prompts_before = static_cast<int>(prompts().calls().size());
  fill("Scrap", "Purchase", "22 Ayar Hurda", kVitrin, "1", "100", "USD");
  screen()._add_to_cart(QStringLiteral("Scrap"), QStringLiteral("Purchase"));
  // The feed never answers: the step gave its answer with the fetch still out.
  EXPECT_TRUE(rates().fetch_under_way());

  if (cached) {
    ASSERT_EQ(cart("Scrap", "Purchase").size(), 1u);
    const sales::Json& line = cart("Scrap", "Purchase")[0].json();
    EXPECT_EQ(line.at("currency"), "TRY");
    EXPECT_DOUBLE_EQ(line.at("unit_price").get<double>(), 3250.0);
    EXPECT_EQ(static_cast<int>(prompts().calls().size()), prompts_before);
  } else {
    EXPECT_TRUE(cart("Scrap", "Purchase").empty());
    ASSERT_EQ(static_cast<int>(prompts().calls().size()), prompts_before + 1);
    EXPECT_EQ(last_prompt_title(), QStringLiteral("Kur Dönüşüm Hatası"));
    EXPECT_TRUE(last_prompt_text().startsWith(QStringLiteral("Fiyat dönüştürülemedi:\n") + kNoRate + "\n"))
        << last_prompt_text().toStdString();
    EXPECT_TRUE(last_prompt_text().contains(QStringLiteral("Kurlar kaynaktan alınıyor")));
  }

  // The window keeps turning while the feed is still asked, and a second press joins that fetch.
  ASSERT_TRUE(probe.turn_while(20, [this] { return rates().fetch_under_way(); }));
  fill("Scrap", "Purchase", "22 Ayar Hurda", kVitrin, "1", "100", "USD");
  screen()._add_to_cart(QStringLiteral("Scrap"), QStringLiteral("Purchase"));
  EXPECT_TRUE(rates().fetch_under_way());
  EXPECT_EQ(cart("Scrap", "Purchase").size(), cached ? 2u : 0u);
}

// A dollar line in a lira cart is never booked without a rate the shop saw: the sale is refused with
// the missing rate, no payment dialog opens and nothing is written.
TEST_F(SilentFeedCounter, NothingIsBookedAtAnUnseenRate) {
  add_stock("Ziynet", "Çeyrek", 5, 5, 4000, kVitrin);
  testsupport::part<AppServices>(*win).person_manager->add_item(core::db::Person{.full_name = QStringLiteral("Ayşe Kaya")});
  countertest::ModalDriver modals;
  cart("Ziynet", "Sale").push_back(coin_line(QStringLiteral("Çeyrek"), 1, 4000, QStringLiteral("TRY")));
  cart("Ziynet", "Sale").push_back(coin_line(QStringLiteral("Çeyrek"), 1, 100, QStringLiteral("USD")));
  widget<QComboBox>("Ziynet", "Sale", "person_combo")->setEditText(QStringLiteral("Ayşe Kaya"));
  const long long sales_before = count("sales"), history_before = count("customer_history_events"),
                  money_before = count("financial_transactions");
  screen()._complete_transaction(QStringLiteral("Ziynet"), QStringLiteral("Sale"));
  EXPECT_TRUE(modals.seen.isEmpty()) << "no payment dialog";
  EXPECT_EQ(last_prompt_title(), QStringLiteral("Hata"));
  EXPECT_TRUE(last_prompt_text().startsWith(kNoRate)) << last_prompt_text().toStdString();
  EXPECT_TRUE(rates().fetch_under_way());
  EXPECT_FALSE(testsupport::part<CounterWidgets>(*win)._tx_worker);
  EXPECT_EQ(count("sales"), sales_before);
  EXPECT_EQ(count("customer_history_events"), history_before);
  EXPECT_EQ(count("financial_transactions"), money_before);
  ASSERT_EQ(cart("Ziynet", "Sale").size(), 2u);
  EXPECT_EQ(cart("Ziynet", "Sale")[1].json().at("currency"), "USD");
}

INSTANTIATE_TEST_SUITE_P(DiskCopy, CounterSilentFeed, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("YesterdaysPricesOnDisk") : std::string("NothingHeld");
                         });

}  // namespace
