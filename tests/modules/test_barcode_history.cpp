#include "core/records/data_manager.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/system_barcode.h"
#include "test_profile_db.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <memory>

using stock::BarcodeHistoryManager;

namespace {

class BarcodeHistoryDb : public managertest::ProfileDb {
 protected:
  BarcodeHistoryDb() : ProfileDb(QStringLiteral("11111111-1111-4111-8111-111111111111"), QStringLiteral("Dükkan")) {}
  void SetUp() override {
    ProfileDb::SetUp();
    history = std::make_unique<BarcodeHistoryManager>(*dm);
  }
  void TearDown() override {
    history.reset();
    ProfileDb::TearDown();
  }

  core::Row stored(const QString& barcode) {
    return db().fetch_one(QStringLiteral("SELECT * FROM barcode_history WHERE barcode = %s"), {barcode}).value_or(core::Row());
  }
  core::Rows events() {
    return db().fetch_all(QStringLiteral(
        "SELECT action_type, payload_json FROM local_sync_queue WHERE table_name = 'barcode_history' ORDER BY id"));
  }

  std::unique_ptr<BarcodeHistoryManager> history;
};

TEST_F(BarcodeHistoryDb, BuyThenSellWritesRowsMovementsAndEvents) {
  history->register_buy(QStringLiteral("BLZ/001"), QStringLiteral("Bilezik"), QStringLiteral("12.5"),
                        QStringLiteral("22"), QStringLiteral("Ahmet Yılmaz"), 15000, QStringLiteral("POS Alis"));
  auto rec = history->get_history(QStringLiteral("BLZ/001"));
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->gram, 12.5);
  EXPECT_EQ(rec->buy_price, 15000.0);
  EXPECT_FALSE(rec->is_sold);
  ASSERT_EQ(rec->movements.size(), 1u);
  EXPECT_EQ(rec->movements[0]["to"], "Merkez");
  EXPECT_EQ(rec->movements[0]["desc"], "İlk Giriş (POS Alis)");
  EXPECT_EQ(rec->movements[0]["user"], "Sistem");

  history->register_sell(QStringLiteral("BLZ/001"), QStringLiteral("  Ayşe Kaya "), QStringLiteral("1250.5"),
                         QStringLiteral(" POS Satis "), nullptr, QStringLiteral(" Vitrin "),
                         QStringLiteral("2024-03-05T14:30:00Z"));
  const core::Row row = stored(QStringLiteral("BLZ/001"));
  EXPECT_EQ(row.value(QStringLiteral("is_sold")).toInt(), 1);
  EXPECT_EQ(row.value(QStringLiteral("sell_to")).toString(), QStringLiteral("Ayşe Kaya"));
  EXPECT_EQ(row.value(QStringLiteral("sell_date")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
  // The stored movement text: compact, Turkish letters raw, whole numbers with ".0".
  const std::string text = row.value(QStringLiteral("movements_json")).toString().toStdString();
  const std::string sale =
      R"x({"date": "05.03.2024 14:30", "from": "Vitrin", "to": "Ayşe Kaya", "desc": "Satış/Çıkış (POS Satis)", )x"
      R"x("user": "Sistem", "event": "sell", "depot": "Vitrin", "target": "Ayşe Kaya", "method": "POS Satis", )x"
      R"x("price": 1250.5}])x";
  EXPECT_NE(text.find(sale), std::string::npos) << text;
  EXPECT_EQ(text.rfind("[{\"date\": ", 0), 0u) << text;

  // Re-entry keeps the sale fields and the first entry's buy fields.
  history->register_buy(QStringLiteral("BLZ/001"), QStringLiteral("Başka"), QStringLiteral("x"), QStringLiteral("14"),
                        QStringLiteral("Mehmet"), QStringLiteral("y"), QStringLiteral("Takas"));
  rec = history->get_history(QStringLiteral("BLZ/001"));
  EXPECT_FALSE(rec->is_sold);
  EXPECT_EQ(rec->sell_to, QStringLiteral("Ayşe Kaya"));
  EXPECT_EQ(rec->product_type, QStringLiteral("Bilezik"));
  ASSERT_EQ(rec->movements.size(), 3u);
  EXPECT_EQ(rec->movements[2]["to"], "Depo");
  EXPECT_EQ(rec->movements[2]["desc"], "Tekrar Giriş (Takas)");

  const core::Rows ev = events();
  ASSERT_EQ(ev.size(), 3);
  EXPECT_EQ(ev[0].value(QStringLiteral("action_type")).toString(), QStringLiteral("ADD"));
  EXPECT_EQ(ev[1].value(QStringLiteral("action_type")).toString(), QStringLiteral("UPDATE"));
  EXPECT_EQ(ev[2].value(QStringLiteral("action_type")).toString(), QStringLiteral("UPDATE"));
}

TEST_F(BarcodeHistoryDb, WritesOnTheCallersCursorShareItsFate) {
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    history->register_buy(QStringLiteral("K/1"), QStringLiteral("Künye"), 3, QStringLiteral("22"),
                          QStringLiteral("A"), 100, QStringLiteral("POS Alis"), &cur);
    // the second call sees the first record inside the same transaction
    history->register_buy(QStringLiteral("K/1"), QStringLiteral("Künye"), 3, QStringLiteral("22"),
                          QStringLiteral("A"), 100, QStringLiteral("POS Alis"), &cur);
    ASSERT_EQ(history->get_history(QStringLiteral("K/1"), &cur)->movements.size(), 2u);
    throw core::RidodaError(QStringLiteral("iptal"));
  }),
               core::RidodaError);
  EXPECT_FALSE(history->get_history(QStringLiteral("K/1")));
  EXPECT_TRUE(events().isEmpty());
}

TEST_F(BarcodeHistoryDb, UnknownBarcodesAndBadNumbers) {
  history->register_sell(QStringLiteral("YOK"), QStringLiteral("A"), 1, QStringLiteral("m"));
  history->log_movement(QStringLiteral("YOK"), QStringLiteral("Merkez"), QStringLiteral("Vitrin"), QStringLiteral("x"));
  EXPECT_TRUE(events().isEmpty());

  EXPECT_THROW(history->register_buy(QStringLiteral("N/1"), QStringLiteral("Bilezik"), QStringLiteral("12,5"),
                                     QStringLiteral("22"), QStringLiteral("A"), 1, QStringLiteral("m")),
               core::ValidationError);
  EXPECT_FALSE(history->get_history(QStringLiteral("N/1")));

  history->register_buy(QStringLiteral("N/2"), QStringLiteral("Bilezik"), 1, QStringLiteral("22"), QStringLiteral("A"),
                        1, QStringLiteral("m"));
  history->register_sell(QStringLiteral("N/2"), QVariant(), QStringLiteral("abc"), QVariant(), nullptr,
                         QStringLiteral("   "));
  auto rec = history->get_history(QStringLiteral("N/2"));
  EXPECT_EQ(rec->sell_price, 0.0);
  EXPECT_EQ(rec->sell_to, QString());
  EXPECT_EQ(rec->movements[1]["from"], "Depo");
  EXPECT_EQ(rec->movements[1]["price"], 0.0);

  history->log_movement(QStringLiteral("N/2"), QStringLiteral("Merkez"), QStringLiteral("Vitrin"),
                        QStringLiteral("Transfer"));
  rec = history->get_history(QStringLiteral("N/2"));
  ASSERT_EQ(rec->movements.size(), 3u);
  EXPECT_EQ(rec->movements[2]["user"], "Admin");
  EXPECT_TRUE(rec->is_sold);
}

TEST_F(BarcodeHistoryDb, UnreadableMovementsAreNeverOverwritten) {
  history->register_buy(QStringLiteral("B/1"), QStringLiteral("Bilezik"), 1, QStringLiteral("22"), QStringLiteral("A"),
                        1, QStringLiteral("m"));
  db().execute_non_query(QStringLiteral("UPDATE barcode_history SET movements_json = '{bozuk' WHERE barcode = 'B/1'"));
  EXPECT_TRUE(history->get_history(QStringLiteral("B/1"))->movements.empty());
  EXPECT_THROW(history->register_sell(QStringLiteral("B/1"), QStringLiteral("A"), 1, QStringLiteral("m")),
               core::RidodaError);
  EXPECT_EQ(stored(QStringLiteral("B/1")).value(QStringLiteral("movements_json")).toString(), QStringLiteral("{bozuk"));
  EXPECT_EQ(stored(QStringLiteral("B/1")).value(QStringLiteral("is_sold")).toInt(), 0);
}

TEST_F(BarcodeHistoryDb, RowMappingDefaults) {
  db().execute_non_query(QStringLiteral(
      "INSERT INTO barcode_history (id, profile_id, barcode, buy_date, is_sold, movements_json) "
      "VALUES ('aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa', %s, 'R/1', '2024-03-05 14:30:59', 1, '')"),
                         {pid});
  const auto rec = history->get_history(QStringLiteral("R/1"));
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->buy_date, QStringLiteral("05.03.2024 14:30"));
  EXPECT_EQ(rec->sell_date, QString());
  EXPECT_TRUE(rec->is_sold);
  EXPECT_TRUE(rec->movements.is_array());
  EXPECT_TRUE(rec->movements.empty());
  EXPECT_EQ(rec->gram, 0.0);
}

TEST(BarcodeHistoryDates, ParseAndFormat) {
  using M = BarcodeHistoryManager;
  EXPECT_EQ(*M::_parse_event_datetime(QStringLiteral("5.3.2024 9:05")), QDateTime(QDate(2024, 3, 5), QTime(9, 5)));
  EXPECT_EQ(*M::_parse_event_datetime(QStringLiteral("05.03.2024 14:30:15")),
            QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
  EXPECT_EQ(M::_parse_event_datetime(QStringLiteral("05.03.2024"))->date(), QDate(2024, 3, 5));
  EXPECT_EQ(*M::_parse_event_datetime(QStringLiteral("2024-03-05 14:30")), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
  EXPECT_FALSE(M::_parse_event_datetime(QString()));
  EXPECT_FALSE(M::_parse_event_datetime(QVariant()));
  EXPECT_FALSE(M::_parse_event_datetime(QStringLiteral("yesterday")));
  EXPECT_FALSE(M::_parse_event_datetime(QStringLiteral("31.02.2024")));
  EXPECT_EQ(M::_format_event_datetime(QStringLiteral("2024-03-05T14:30:00Z")), QStringLiteral("05.03.2024 14:30"));
  EXPECT_EQ(M::_format_event_datetime(QStringLiteral("05.03.2024")).left(10), QStringLiteral("05.03.2024"));
  EXPECT_EQ(M::_format_event_datetime(QStringLiteral("yesterday")).left(10),
            QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

TEST_F(BarcodeHistoryDb, SystemBarcodesAvoidTakenCodes) {
  QSet<QString> batch;
  for (int i = 0; i < 20; ++i) {
    const QString code = stock::new_system_barcode(db(), pid, batch);
    EXPECT_FALSE(batch.contains(code));
    batch.insert(code);
  }
  EXPECT_EQ(batch.size(), 20);
}

}  // namespace
