// The pieces sold on a day, read from the seeded history records' movements.

#include "core/json_writer.h"
#include "modules/stock/barcode_history_manager.h"
#include "test_barcode_history_db.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using stock::BarcodeHistoryManager;
using stock::SoldEntry;
using json = nlohmann::ordered_json;

namespace stock {
void PrintTo(const SoldEntry& e, std::ostream* os) {
  *os << "{" << e.sell_date.toStdString() << " | " << e.barcode.toStdString() << " | " << e.product_type.toStdString()
      << " | " << e.sell_to.toStdString() << " | " << e.sell_method.toStdString() << " | " << e.depot.toStdString()
      << "}";
}
}  // namespace stock

namespace {

json entry(const char* date) {
  return {{"date", date}, {"from", "Ahmet"}, {"to", "Merkez"}, {"desc", "İlk Giriş (POS Alis)"}, {"user", "Sistem"}};
}
json reentry(const char* date) {
  return {{"date", date}, {"from", "Ahmet"}, {"to", "Depo"}, {"desc", "Tekrar Giriş (POS Alis)"}, {"user", "Sistem"}};
}
json sale(const char* date, const char* depot, const char* target, const char* method = "POS Satis") {
  return {{"date", date},     {"from", depot},    {"to", target},     {"desc", std::string("Satış/Çıkış (") + method + ")"},
          {"user", "Sistem"}, {"event", "sell"},  {"depot", depot},   {"target", target},
          {"method", method}, {"price", 1500.0}};
}

struct Seed {
  const char* barcode;
  const char* product;
  bool is_sold;
  const char* sell_date;  // DATETIME text, nullptr for none
  const char* sell_to;
  const char* sell_method;
  json movements;  // null: movements_json NULL
};

class SoldEntriesDb : public barcodetest::BarcodeHistoryDb {
 protected:

  void seed(const std::vector<Seed>& seeds, const QString& profile) {
    for (const Seed& s : seeds) {
      // Ids in seeding order, so the table gives the rows back in that order.
      const QString id = QStringLiteral("00000000-0000-4000-8000-%1").arg(++seeded_, 12, 10, QLatin1Char('0'));
      db().execute_non_query(
          QStringLiteral("INSERT INTO barcode_history (id, profile_id, barcode, product_type, is_sold, sell_date, "
                         "sell_to, sell_method, movements_json) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s)"),
          {id, profile, QString::fromUtf8(s.barcode), QString::fromUtf8(s.product), s.is_sold ? 1 : 0,
           s.sell_date ? QVariant(QString::fromUtf8(s.sell_date)) : QVariant(), QString::fromUtf8(s.sell_to),
           QString::fromUtf8(s.sell_method),
           s.movements.is_null() ? QVariant() : QVariant(QString::fromStdString(core::json::dumps_compact(s.movements)))});
    }
  }

  int seeded_ = 0;
};

// One shop's history, covering each rule of the listing.
std::vector<Seed> shop_history() {
  json event_in_capitals = sale("05.03.2024 09:00", "Depo", "Hakan", "Telefon");
  event_in_capitals["event"] = " SELL ";
  json store_desc_only = {{"date", "05.03.2024 08:00"}, {"from", "Merkez"},
                          {"to", "Irmak"},             {"desc", "Satış/Çıkış (POS Satis)"},
                          {"user", "Sistem"}};
  json capitals_desc_only = {{"date", "05.03.2024 08:30"}, {"from", "Merkez"},
                             {"to", "Jale"},              {"desc", "SATIŞ/ÇIKIŞ (POS SATIS)"},
                             {"user", "Sistem"}};
  return {
      // sold, then entered again: still listed for the day of the sale
      {"S/1", "Bilezik", false, "2024-03-05 14:30:00", "Ayşe", "POS Satis",
       json::array({entry("01.03.2024 10:00"), sale("05.03.2024 14:30", "Merkez", "Ayşe"), reentry("06.03.2024 09:00")})},
      // two buyers on one day
      {"S/2", "Kolye", true, "2024-03-05 15:00:00", "Veli", "POS Satis",
       json::array({entry("01.03.2024 10:00"), sale("05.03.2024 10:00", "Merkez", "Ali"), reentry("05.03.2024 11:00"),
        sale("05.03.2024 15:00", "Vitrin", "Veli")})},
      // the same sale twice
      {"S/3", "Yüzük", true, "2024-03-05 12:00:00", "Can", "POS Satis",
       json::array({entry("01.03.2024 10:00"), sale("05.03.2024 12:00", "Merkez", "Can"), sale("05.03.2024 12:00", "Merkez", "Can")})},
      // voided last sale, its only one: listed from the sell fields, without a depot
      {"S/4", "Künye", false, "2024-03-05 16:00:00", "Deniz", "POS Satis",
       json::array({entry("01.03.2024 10:00"), sale("05.03.2024 16:00", "Merkez", "Deniz")})},
      // voided last sale with an earlier sale of the same moment: both go; the other day's stays
      {"S/5", "Bileklik", false, "2024-03-05 13:00:00", "Fatma", "POS Satis",
       json::array({entry("01.03.2024 10:00"), sale("04.03.2024 12:00", "Merkez", "Gül"), reentry("04.03.2024 18:00"),
        sale("05.03.2024 13:00", "Merkez", "Ece"), reentry("05.03.2024 13:00"),
        sale("05.03.2024 13:00", "Merkez", "Fatma")})},
      // event " SELL " counts; depot "Depo" means none was named
      {"S/6", "Gerdanlık", true, "2024-03-05 09:00:00", "Hakan", "Telefon",
       json::array({entry("01.03.2024 10:00"), event_in_capitals})},
      // the store's own description without event is no sale; no sell date, so no fallback either
      {"S/7", "Halka", true, nullptr, "", "", json::array({entry("01.03.2024 10:00"), store_desc_only})},
      // the same in capitals is a sale; no depot key (from is used), no method (the record's)
      {"S/8", "Zincir", true, "2024-03-05 08:30:00", "Jale", "Elden", json::array({entry("01.03.2024 10:00"), capitals_desc_only})},
      // a sell date and no movements at all
      {"S/9", "Küpe", true, "2024-03-05 17:00:00", "Kemal", "POS Satis", nullptr},
      // a sale its line's undo took back, the piece sold again since: only the sale that stands
      {"S/11", "Burma", true, "2024-03-05 11:45:00", "Oya", "POS Satis",
       json::array({entry("01.03.2024 10:00"), sale("05.03.2024 11:30", "Merkez", "Nur"), reentry("05.03.2024 11:40"),
                    sale("05.03.2024 11:45", "Merkez", "Oya"),
                    {{"date", "05.03.2024 11:50"}, {"from", "Nur"}, {"to", ""}, {"desc", "Satış İptali (POS Satis)"},
                     {"user", "Sistem"}, {"event", "sell_undone"}, {"undoes", 1}}})},
      // a sale whose date does not read sorts last among all days
      {"S/10", "Set", true, nullptr, "", "", json::array({entry("01.03.2024 10:00"), sale("bilinmiyor", "Merkez", "Lale")})},
  };
}

TEST_F(SoldEntriesDb, ListsTheDaysSales) {
  seed(shop_history(), pid);
  // Another profile's sale of the same day stays out.
  const QString other = managertest::add_profile(db(), QStringLiteral("33333333-3333-4333-8333-333333333333"),
                                                 QStringLiteral("Şube"));
  seed({{"O/1", "Bilezik", true, "2024-03-05 14:00:00", "Mert", "POS Satis",
         json::array({sale("05.03.2024 14:00", "Merkez", "Mert")})}},
       other);

  const SoldEntry s9{"05.03.2024 17:00", "S/9", "Küpe", "Kemal", "POS Satis", ""};
  const SoldEntry s4{"05.03.2024 16:00", "S/4", "Künye", "Deniz", "POS Satis", ""};
  const SoldEntry s2_veli{"05.03.2024 15:00", "S/2", "Kolye", "Veli", "POS Satis", "Vitrin"};
  const SoldEntry s1{"05.03.2024 14:30", "S/1", "Bilezik", "Ayşe", "POS Satis", "Merkez"};
  const SoldEntry s3{"05.03.2024 12:00", "S/3", "Yüzük", "Can", "POS Satis", "Merkez"};
  const SoldEntry s11{"05.03.2024 11:45", "S/11", "Burma", "Oya", "POS Satis", "Merkez"};
  const SoldEntry s2_ali{"05.03.2024 10:00", "S/2", "Kolye", "Ali", "POS Satis", "Merkez"};
  const SoldEntry s6{"05.03.2024 09:00", "S/6", "Gerdanlık", "Hakan", "Telefon", ""};
  const SoldEntry s8{"05.03.2024 08:30", "S/8", "Zincir", "Jale", "Elden", "Merkez"};
  const SoldEntry s5_gul{"04.03.2024 12:00", "S/5", "Bileklik", "Gül", "POS Satis", "Merkez"};
  const SoldEntry s10{"bilinmiyor", "S/10", "Set", "Lale", "POS Satis", "Merkez"};

  struct Case {
    const char* day;
    const char* depot;
    std::vector<SoldEntry> expected;
  };
  const std::vector<Case> cases = {
      {"05.03.2024", "", {s9, s4, s2_veli, s1, s3, s11, s2_ali, s6, s8}},
      {" 05.03.2024 ", nullptr, {s9, s4, s2_veli, s1, s3, s11, s2_ali, s6, s8}},
      {"05.03.2024", " merkez ", {s1, s3, s11, s2_ali, s8}},
      {"05.03.2024", "Vitrin", {s2_veli}},
      {"05.03.2024", "Depo", {}},
      {"04.03.2024", "", {s5_gul}},
      {"06.03.2024", "", {}},
      {"", "", {s9, s4, s2_veli, s1, s3, s11, s2_ali, s6, s8, s5_gul, s10}},
      {nullptr, "MERKEZ", {s1, s3, s11, s2_ali, s8, s5_gul, s10}},
      {"5.3.2024", "", {}},
      {"05_03_2024", "", {}},
      {"%", "", {}},
  };
  for (const Case& c : cases) {
    const QString day = c.day ? QString::fromUtf8(c.day) : QString();
    const QString depot = c.depot ? QString::fromUtf8(c.depot) : QString();
    EXPECT_EQ(history->get_sold_entries(day, depot), c.expected) << (c.day ? c.day : "(none)") << " / " << c.depot;
  }
}

// The day's read is narrowed in SQL; whatever the day, it lists exactly the entries of that day
// among all days' entries.
TEST_F(SoldEntriesDb, DayReadMatchesTheWholeListing) {
  seed(shop_history(), pid);
  const std::vector<SoldEntry> all = history->get_sold_entries();
  for (const char* day : {"05.03.2024", "04.03.2024", "01.03.2024", "bilinmiyor", "03.2024", "5.3.2024", "!", "_"}) {
    std::vector<SoldEntry> expected;
    for (const SoldEntry& e : all) {
      if (e.sell_date.section(QLatin1Char(' '), 0, 0) == QLatin1String(day)) expected.push_back(e);
    }
    EXPECT_EQ(history->get_sold_entries(QString::fromUtf8(day)), expected) << day;
  }
}

// Sales carry the minute only: those of one minute are listed latest first, as they were made,
// whatever the pieces' ids; a piece sold, bought back and sold again in it shows its latest sale
// first.
TEST_F(SoldEntriesDb, SalesOfOneMinuteStandLatestFirst) {
  // Seeded in id order, the order a plain read of the table gives.
  seed({{"P-1", "Yüzük", false, nullptr, "", "", json::array({entry("01.03.2024 10:00")})},
        {"P-2", "Yüzük", false, nullptr, "", "", json::array({entry("01.03.2024 10:00")})},
        {"P-3", "Yüzük", false, nullptr, "", "", json::array({entry("01.03.2024 10:00")})}},
       pid);
  const QDateTime at(QDate(2024, 3, 5), QTime(10, 15, 20));
  const auto sell = [&](const char* code, const char* buyer) {
    history->register_sell(QString::fromLatin1(code), QString::fromUtf8(buyer), 1500, QStringLiteral("POS Satis"),
                           nullptr, QStringLiteral("Merkez"), at);
  };
  sell("P-2", "Ayşe");
  sell("P-3", "Veli");
  sell("P-1", "Can");
  const auto sold = [&] {
    QStringList out;
    for (const SoldEntry& e : history->get_sold_entries(QStringLiteral("05.03.2024")))
      out << e.barcode + QLatin1Char('/') + e.sell_to;
    return out;
  };
  EXPECT_EQ(sold(), (QStringList{"P-1/Can", "P-3/Veli", "P-2/Ayşe"}));

  history->register_buy(QStringLiteral("P-1"), QStringLiteral("Yüzük"), 3, QStringLiteral("14"), QStringLiteral("Can"),
                        1400, QStringLiteral("POS Alis"));
  sell("P-1", "Deniz");
  EXPECT_EQ(sold(), (QStringList{"P-1/Deniz", "P-1/Can", "P-3/Veli", "P-2/Ayşe"}));
}

TEST_F(SoldEntriesDb, EmptyHistoryListsNothing) { EXPECT_TRUE(history->get_sold_entries(QStringLiteral("05.03.2024")).empty()); }

TEST(SellMovement, Recognised) {
  struct Case {
    json movement;
    bool sale;
  };
  const std::vector<Case> cases = {
      {{{"event", "sell"}}, true},
      {{{"event", " SELL "}, {"desc", "x"}}, true},
      {{{"event", "buy"}, {"desc", "Tekrar Giriş (POS Alis)"}}, false},
      // default lower-casing keeps the dotless ı of the store's own words
      {{{"desc", "Satış/Çıkış (POS Satis)"}}, false},
      {{{"desc", "SATIŞ/ÇIKIŞ (POS SATIS)"}}, true},
      {{{"desc", "Satis/Cikis"}}, true},
      {{{"desc", "satış çikiş"}}, true},
      {{{"desc", "Satış"}}, false},
      {{{"event", nullptr}, {"desc", "SATIS CIKIS"}}, true},
      {json::object(), false},
      {json::array({"sell"}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(BarcodeHistoryManager::_is_sell_movement(c.movement), c.sale) << c.movement.dump();
}

}  // namespace
