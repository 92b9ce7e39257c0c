/*
 * Serves a settable rates document over local HTTP and adds the posting pages' words to the
 * Turkish language file. RatesFeed starts its server in the constructor and then publishes two
 * addresses through environment variables; the handler answers on the server's side while the test
 * steers it through set, fail and delay_ms, so the document and the failure flag sit behind a
 * mutex and the counters and the delay are atomic. PostingsTest runs the base set-up first,
 * because its texts are merged into the language file found there. Its choose helper needs an open
 * window, whose account combos it refills before looking for the account.
 */
#pragma once

// The money fixture with the posting pages' texts, and a rates feed of the test's own: a loopback
// server whose document the test sets (or makes fail), counted requests, and a currency manager on
// a clock the test moves, put in place of the finance controller's. The feed may answer slowly.

#include "tests/ui/money/finance_fixture.h"

#include "cloud_standin/loopback_server.h"
#include "modules/cash/currency_manager.h"
#include "support/window_parts.h"
#include "ui/money/finance_manager.h"

#include <QDateTime>
#include <QTableWidget>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace financetest {

// One handler stands behind both published addresses, so hits and answered count requests to
// either, and fail(true) makes both of them fail together.
class RatesFeed {
 public:
  RatesFeed() {
    server.server().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the delay, while answered rises after it, so hits minus answered is the
      // number of requests still waiting. With delay_ms at 500, a single request shows hits 1 and
      // answered 0 for about half a second.
      ++hits;
      // The sleep comes before the lock is taken, so set and fail do not block behind a slow
      // request. A document set during the delay is therefore the one that request gets.
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms.load()));
      std::lock_guard lock(mutex);
      // Failed answers count as well, since this runs before the failing check. It rises inside
      // the handler, before the client has received the response.
      ++answered;
      if (failing) {
        res.status = 500;
        return;
      }
      res.set_content(document.dump(), "application/json");
    });
    server.start();
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(server.base_url() + "/kurlar.json"));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(server.base_url() + "/fallback.json"));
  }
  // Stops the server while the members its handler uses still exist. The mutex and the document
  // are declared after the server, so they would be destroyed before it.
  ~RatesFeed() { server.stop(); }

  void set(const nlohmann::ordered_json& doc) {
    std::lock_guard lock(mutex);
    document = doc;
  }
  // The document is kept while failing is on, so fail(false) brings back the same rates without
  // another set.
  void fail(bool on) {
    std::lock_guard lock(mutex);
    failing = on;
  }
  // A currency manager on the test's clock, starting with no cache.
  std::unique_ptr<cash::CurrencyManager> manager() {
    // A missing cache file is fine: remove then returns false, which is ignored.
    QFile::remove(core::get_app_data_directory() + QStringLiteral("/rates_cache.json"));
    // The clock lambda reads now through this on each call, so a test moves the manager's time by
    // assigning now. The feed must outlive the manager it hands out.
    return std::make_unique<cash::CurrencyManager>([this] { return now; });
  }
  // Turkish-style prices as the shop's feed writes them.
  static nlohmann::ordered_json price(const char* buy, const char* sell) { return {{"Alış", buy}, {"Satış", sell}}; }

  cloud_standin::LoopbackServer server;
  // Requests come in (hits) and are answered (answered) after delay_ms: a slow feed.
  std::atomic<int> hits{0};
  std::atomic<int> answered{0};
  std::atomic<int> delay_ms{0};
  // Fixed start time, so results do not depend on the day the tests run. The request handler does
  // not read it, which is why it is outside the mutex.
  QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(10, 0));

 private:
  std::mutex mutex;
  // Until set is called the feed answers with status 200 and an empty object, {}.
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  bool failing = false;
};

class PostingsTest : public FinanceTest {
 protected:
  void SetUp() override {
    FinanceTest::SetUp();
    add_texts();
  }

  // The pages' texts on top of the money fixture's language file.
  static void add_texts() {
    QFile file(core::LANG_DIR() + QStringLiteral("/TR.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject texts = QJsonDocument::fromJson(file.readAll()).object();
    // The file has to be closed here, since a QFile that is still open refuses the second open
    // further down.
    file.close();
    const QVariantMap more{{"missing_info", "Eksik Bilgi"},
                           {"invalid_value", "Geçersiz Değer"},
                           {"source_account", "Kaynak Hesap"},
                           {"destination_account", "Hedef Hesap"},
                           {"account", "Hesap"},
                           {"insufficient_balance", "Yetersiz bakiye"},
                           {"manual_transaction_desc", "Elle {transaction_type}"},
                           {"accounts_must_be_different", "Hesaplar farklı olmalı."},
                           {"transfer_to_desc", "{dest_name} hesabına ({source_name})"},
                           {"transfer_from_desc", "{source_name} hesabından ({dest_name})"},
                           {"sold_amount", "Verilen"},
                           {"bought_amount", "Alınan"},
                           {"add_income", "Gelir Ekle"},
                           {"add_expense", "Gider Ekle"},
                           {"save", "Kaydet"},
                           {"account_transfer_tab", "Transfer"},
                           {"execute_transfer", "Transferi Yap"},
                           {"exchange_title", "Döviz Çevirme"},
                           {"execute_exchange", "Çevir"},
                           {"exchange_rates_tab", "Kurlar"},
                           {"refresh", "Yenile"},
                           {"currency", "Para Birimi"},
                           {"unit_col", "Birim"},
                           {"buy_rate", "Alış"},
                           {"sell_rate", "Satış"},
                           {"last_update", "Son Güncelleme"},
                           {"updating_rates", "Kurlar güncelleniyor..."},
                           {"rates_updated", "Kurlar güncellendi."},
                           {"rates_update_failed", "Kurlar alınamadı."}};
    // A key already in the file is overwritten, so the wording listed here wins over the base
    // fixture's; keys not listed keep their text.
    for (auto it = more.begin(); it != more.end(); ++it) texts.insert(it.key(), QJsonValue::fromVariant(it.value()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(texts).toJson());
  }

  // Chooses the account whose data names `id` in an account combo (refilled first).
  void choose(QComboBox* combo, const QString& id) {
    testsupport::part<cash::FinanceManager>(*win).update_all_account_combos();
    for (int i = 0; i < combo->count(); ++i)
      if (combo->itemData(i).toStringList().value(1) == id) {
        combo->setCurrentIndex(i);
        return;
      }
    FAIL() << "account not listed";
  }
  // Turns each row into one string for easy comparison: cells "USD" and "41" become "USD | 41". A
  // cell without an item reads as "?", which keeps it apart from a cell whose text is empty.
  static QStringList rows_of(const QTableWidget* table) {
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < table->columnCount(); ++c) cells << (table->item(r, c) ? table->item(r, c)->text() : "?");
      out << cells.join(" | ");
    }
    return out;
  }
  static QStringList header_of(const QTableWidget* table) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
      out << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : "?");
    return out;
  }
  // Joins title and text, so a warning can be checked in one comparison, for example "Eksik Bilgi
  // | Hesap". The order is that of the recorded boxes.
  QStringList boxes_text() const {
    QStringList out;
    for (const auto* call : boxes()) out << call->title + " | " + call->text;
    return out;
  }
  // Counts rows by account alone, so movements marked is_deleted are included.
  qint64 legs(const QString& account) { return count("financial_transactions WHERE account_id = %s", {account}); }
};

}  // namespace financetest
