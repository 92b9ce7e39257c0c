// Both zakat calculations while the rates feed takes the connection and never answers, with and
// without yesterday's prices on disk: the window keeps turning, the answer comes from what is
// held, and a press while the store calculation runs starts nothing.

#include "core/config.h"
#include "support/loop_turns.h"
#include "support/held_table.h"
#include "support/silent_port.h"
#include "zakat_fixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace zakattest {
namespace {

const QString kNoPrices = QStringLiteral("Güncel altın ve kur fiyatları alınamadı; zekât hesaplanamadı.");

// Both feeds on a loopback port that takes every connection (the system completes them on the
// listening socket) and never sends a byte.
class SilentFeed {
 public:
  SilentFeed() {
    EXPECT_NE(port_.port(), 0);
    qputenv("RIDODA_RATES_URL", port_.url("/kurlar.json"));
    qputenv("RIDODA_RATES_FALLBACK_URL", port_.url("/fallback.json"));
  }

 private:
  testsupport::SilentPort port_;
};

using testsupport::HeldTable;

class ZakatSilentFeedTest : public ZakatTest {
 protected:
  static QString cache_path() { return core::get_app_data_directory() + QStringLiteral("/rates_cache.json"); }
  static void write_cache() {
    QFile file(cache_path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(priced_rates().dump()));
  }
  void seed_shop() {
    define(testsupport::part<AppServices>(*win).product_manager, QStringLiteral("Bilezik"), QStringLiteral("Altın"),
           QStringLiteral("22"));
    add_stock(QStringLiteral("Product"), QStringLiteral("Bilezik"), 1, 10);
    add_balance(1234.5, QStringLiteral("USD"));
    add_debt(QStringLiteral("Payable"), QStringLiteral("Toptancı"), QStringLiteral("Cash"), 1000, 0,
             QStringLiteral("TRY"));
  }
  void forget_shop() {
    win.reset();
    for (const char* table : {"stock_items", "product_definitions", "financial_transactions", "debt_records"})
      db().execute_non_query(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
  }
};

struct HeldCase {
  const char* what;
  bool cached;
};
const HeldCase kHeldCases[] = {{"nothing held", false}, {"yesterday's prices on disk", true}};

TEST_F(ZakatSilentFeedTest, StoreCalculateAnswersFromWhatIsHeld) {
  const SilentFeed feed;
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.what);
    QFile::remove(cache_path());
    if (c.cached) write_cache();
    open_unfetched();
    seed_shop();
    ZakatScreen& page = screen();
    page.zakat_start_date->setDate(QDate(2025, 6, 15));
    QPushButton* button = page.zakat_calculate_button;
    const QString idle_text = button->text();
    const int boxes_before = static_cast<int>(prompts.calls().size());

    // With prices, the debts stay out of reach while the window turns; meanwhile the button is
    // pressed again, and the handler asked again, as a queued second click would.
    HeldTable debts(db(), QStringLiteral("debt_records"));
    int turns_while_running = 0;
    bool pressed_again = false;
    QString text_while_running;
    QTimer during;
    during.setInterval(5);
    QObject::connect(&during, &QTimer::timeout, [&] {
      if (pressed_again || button->isEnabled() || ++turns_while_running < 20) return;
      text_while_running = button->text();
      QTest::mouseClick(button, Qt::LeftButton);
      page._calculate_zakat();
      pressed_again = true;
      debts.let_go();
    });
    during.start();
    if (!c.cached) debts.let_go();

    prompts.answer(0);
    QTest::mouseClick(button, Qt::LeftButton);
    during.stop();

    // How long the window's thread stood still is bench_zakat_calculate_stall's.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), idle_text);
    ASSERT_EQ(static_cast<int>(prompts.calls().size()), boxes_before + 1);
    const auto& box = prompts.calls().last();
    if (!c.cached) {
      EXPECT_EQ(box.icon, prompts::Icon::Warning);
      EXPECT_EQ(box.title, "Uyarı");
      EXPECT_EQ(box.text, kNoPrices);
      EXPECT_EQ(table_model().rowCount(), 0);
      EXPECT_EQ(card_value(page.lbl_zakat_net), "0.00");
    } else {
      EXPECT_TRUE(pressed_again);
      EXPECT_EQ(text_while_running, "Hesaplanıyor...");
      EXPECT_EQ(box.icon, prompts::Icon::Information);
      EXPECT_EQ(box.title, "Hesaplama Tamamlandı");
      // The cached gold at 3,000 and dollar at 30.
      const QList<QStringList> expected{
          {"Altın", "Bilezik", "22 (916)", "10 gr", "9.160 gr", "27,480 TRY"},
          {"Nakit", "Ana Kasa", "USD", "1,234.50 USD", "-", "37,035 TRY"},
          {"Borç", "Toptancı", "-", "0 gr", "-", "-1,000 TRY"},
      };
      EXPECT_EQ(table_rows(), expected);
      EXPECT_EQ(card_value(page.lbl_zakat_net), "63,515 TRY");
    }
    debts.let_go();
    forget_shop();
  }
}

// The guest page waits for the feed with its button off, the window turning, then answers from
// what is held; the calculation itself never asks the feed again.
TEST_F(ZakatSilentFeedTest, GuestCalculateAnswersFromWhatIsHeld) {
  const SilentFeed feed;
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.what);
    QFile::remove(cache_path());
    if (c.cached) write_cache();
    open_unfetched();
    ZakatScreen& page = screen();
    const auto& row = page.guest_asset_rows.at(0);
    row.type_combo->setCurrentIndex(0);
    row.detail_combo->setCurrentText("USD");
    row.amount_spin->setValue(10000);

    const testsupport::LoopTurns probe;
    QTest::mouseClick(page.guest_calculate_button, Qt::LeftButton);
    EXPECT_FALSE(page.guest_calculate_button->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&page] { return page.guest_calculate_button->isEnabled(); }, 60000));
    EXPECT_GT(probe.turns(), 0);

    const QString shown = page.guest_result_label->text();
    if (!c.cached) {
      EXPECT_EQ(shown, kNoPrices);
    } else {
      // 10,000 dollars at the cached 30: 300,000 against a nisab of 255,000.
      EXPECT_TRUE(shown.contains("ZEKAT FARZDIR")) << shown.toStdString();
      EXPECT_TRUE(shown.contains("300,000 TRY")) << shown.toStdString();
    }
    win.reset();
  }
}

}  // namespace
}  // namespace zakattest
