/*
 * Runs barcode cards through buys, sales and movements, then reads back the card, its stored
 * movement text and the queued change events. The database tests share a fixture that supplies the
 * connection, the profile id, the history manager and the helpers that read raw rows and events. A
 * write given a cursor belongs to the caller's transaction and falls with it; without one it
 * stands alone. A card has to be entered before it can be sold, because a sale of an unknown
 * barcode does nothing. Date parsing is tested on its own, without a database.
 */
#include "core/config.h"
#include "core/records/data_manager.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/system_barcode.h"
#include "support/fixed_clock.h"
#include "tests/core/scoped_home.h"
#include "test_barcode_history_db.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using stock::BarcodeHistoryManager;

namespace {

using barcodetest::BarcodeHistoryDb;

TEST_F(BarcodeHistoryDb, BuyThenSellWritesRowsMovementsAndEvents) {
  // The weight comes as text and the price as an integer; both are read back as doubles, 12.5 and
  // 15000.0.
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

  // The target, method and depot carry outer spaces on purpose: the row and the movement below
  // must hold them trimmed.
  history->register_sell(QStringLiteral("BLZ/001"), QStringLiteral("  Ayşe Kaya "), QStringLiteral("1250.5"),
                         QStringLiteral(" POS Satis "), nullptr, QStringLiteral(" Vitrin "),
                         QStringLiteral("2024-03-05T14:30:00Z"));
  const core::Row row = stored(QStringLiteral("BLZ/001"));
  EXPECT_EQ(row.value(QStringLiteral("is_sold")).toInt(), 1);
  EXPECT_EQ(row.value(QStringLiteral("sell_to")).toString(), QStringLiteral("Ayşe Kaya"));
  // The "Z" does not shift the time: 14:30 is stored as 14:30, whatever zone the machine is in.
  EXPECT_EQ(row.value(QStringLiteral("sell_date")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
  // The stored movement text: compact, Turkish letters raw, whole numbers with ".0".
  const std::string text = row.value(QStringLiteral("movements_json")).toString().toStdString();
  const std::string sale =
      R"x({"date": "05.03.2024 14:30", "from": "Vitrin", "to": "Ayşe Kaya", "desc": "Satış/Çıkış (POS Satis)", )x"
      R"x("user": "Sistem", "event": "sell", "depot": "Vitrin", "target": "Ayşe Kaya", "method": "POS Satis", )x"
      R"x("price": 1250.5, "gram": 12.5, "cost": 15000.0}])x";
  // The sale is searched for inside the text because the entry's movement stands before it; the
  // expected piece ends with the bracket that closes the list.
  EXPECT_NE(text.find(sale), std::string::npos) << text;
  // rfind with position 0 can match only at the start, so this is a starts-with check on the first
  // key and its spacing.
  EXPECT_EQ(text.rfind("[{\"date\": ", 0), 0u) << text;

  // Re-entry keeps the sale fields and the first entry's buy fields.
  history->register_buy(QStringLiteral("BLZ/001"), QStringLiteral("Başka"), QStringLiteral("x"), QStringLiteral("14"),
                        QStringLiteral("Mehmet"), QStringLiteral("y"), QStringLiteral("Takas"));
  rec = history->get_history(QStringLiteral("BLZ/001"));
  EXPECT_FALSE(rec->is_sold);
  EXPECT_EQ(rec->sell_to, QStringLiteral("Ayşe Kaya"));
  EXPECT_EQ(rec->product_type, QStringLiteral("Bilezik"));
  ASSERT_EQ(rec->movements.size(), 3u);
  // A re-entry goes to "Depo", while the first entry went to "Merkez".
  EXPECT_EQ(rec->movements[2]["to"], "Depo");
  EXPECT_EQ(rec->movements[2]["desc"], "Tekrar Giriş (Takas)");

  // One event for each write: the new card is an ADD, and the sale and the re-entry are UPDATEs of
  // that same row.
  const core::Rows ev = events();
  ASSERT_EQ(ev.size(), 3);
  EXPECT_EQ(ev[0].value(QStringLiteral("action_type")).toString(), QStringLiteral("ADD"));
  EXPECT_EQ(ev[1].value(QStringLiteral("action_type")).toString(), QStringLiteral("UPDATE"));
  EXPECT_EQ(ev[2].value(QStringLiteral("action_type")).toString(), QStringLiteral("UPDATE"));
}

// The exception leaves the scope after two writes, so both must vanish together with their events.
TEST_F(BarcodeHistoryDb, WritesOnTheCallersCursorShareItsFate) {
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    history->register_buy(QStringLiteral("K/1"), QStringLiteral("Künye"), 3, QStringLiteral("22"),
                          QStringLiteral("A"), 100, QStringLiteral("POS Alis"), &cur);
    // the second call sees the first record inside the same transaction
    history->register_buy(QStringLiteral("K/1"), QStringLiteral("Künye"), 3, QStringLiteral("22"),
                          QStringLiteral("A"), 100, QStringLiteral("POS Alis"), &cur);
    // The read takes the same cursor, since the rows are not committed yet. A failed ASSERT
    // returns only from the lambda; the throw below is then skipped and EXPECT_THROW fails too.
    ASSERT_EQ(history->get_history(QStringLiteral("K/1"), &cur)->movements.size(), 2u);
    throw core::RidodaError(QStringLiteral("iptal"));
  }),
               core::RidodaError);
  EXPECT_FALSE(history->get_history(QStringLiteral("K/1")));
  // Events are queued in the same transaction as the card, so a rolled back write leaves none to
  // send.
  EXPECT_TRUE(events().isEmpty());
}

TEST_F(BarcodeHistoryDb, UnknownBarcodesAndBadNumbers) {
  // Neither a sale nor a movement of an unknown barcode raises, creates a card or queues an event.
  history->register_sell(QStringLiteral("YOK"), QStringLiteral("A"), 1, QStringLiteral("m"));
  history->log_movement(QStringLiteral("YOK"), QStringLiteral("Merkez"), QStringLiteral("Vitrin"), QStringLiteral("x"));
  EXPECT_TRUE(events().isEmpty());

  // A decimal comma does not read as a number. On a first entry that raises and no card is made,
  // whereas a re-entry with unreadable numbers keeps the card's own.
  EXPECT_THROW(history->register_buy(QStringLiteral("N/1"), QStringLiteral("Bilezik"), QStringLiteral("12,5"),
                                     QStringLiteral("22"), QStringLiteral("A"), 1, QStringLiteral("m")),
               core::ValidationError);
  EXPECT_FALSE(history->get_history(QStringLiteral("N/1")));

  history->register_buy(QStringLiteral("N/2"), QStringLiteral("Bilezik"), 1, QStringLiteral("22"), QStringLiteral("A"),
                        1, QStringLiteral("m"));
  // A sale is more lenient than an entry: the price "abc" becomes 0.0, a null target an empty
  // name, and a depot of blanks "Depo".
  history->register_sell(QStringLiteral("N/2"), QVariant(), QStringLiteral("abc"), QVariant(), nullptr,
                         QStringLiteral("   "));
  auto rec = history->get_history(QStringLiteral("N/2"));
  EXPECT_EQ(rec->sell_price, 0.0);
  EXPECT_EQ(rec->sell_to, QString());
  EXPECT_EQ(rec->movements[1]["from"], "Depo");
  EXPECT_EQ(rec->movements[1]["price"], 0.0);

  // A movement only adds to the list: the card stays sold. Its default user is "Admin", where a
  // sale or an entry writes "Sistem".
  history->log_movement(QStringLiteral("N/2"), QStringLiteral("Merkez"), QStringLiteral("Vitrin"),
                        QStringLiteral("Transfer"));
  rec = history->get_history(QStringLiteral("N/2"));
  ASSERT_EQ(rec->movements.size(), 3u);
  EXPECT_EQ(rec->movements[2]["user"], "Admin");
  EXPECT_TRUE(rec->is_sold);
}

// Two cards under one barcode: a sale, on the caller's cursor or in its own transaction, is the
// first card's by id, whichever was written first, with one change event whose before is that card
// as it stood; the other card is left as it was.
TEST_F(BarcodeHistoryDb, SaleOfADuplicatedBarcodeIsTheFirstCardsById) {
  for (const bool on_cursor : {true, false}) {
    // Each pass has its own barcode and ids, so the cards of the first pass cannot be met in the
    // second.
    const QString code = on_cursor ? QStringLiteral("D/1") : QStringLiteral("D/2");
    const QString first = on_cursor ? QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001")
                                    : QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
    const QString second = on_cursor ? QStringLiteral("bbbbbbbb-0000-4000-8000-000000000001")
                                     : QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");
    // The card with the higher id is written first, so insertion order and id order disagree and
    // only a choice by id picks the right one.
    for (const QString& id : {second, first}) {
      db().execute_non_query(QStringLiteral("INSERT INTO barcode_history (id, profile_id, barcode, product_type, "
                                            "is_sold, movements_json) VALUES (%s, %s, %s, 'Bilezik', 0, '[]')"),
                             {id, pid, code});
    }
    // Events of the first pass are still queued in the second, so the count is compared with this
    // start and not with zero.
    const qsizetype events_before = events().size();
    if (on_cursor) {
      db().transaction_scope([&](core::Cursor& cur) {
        history->register_sell(code, QStringLiteral("Ayşe"), 100, QStringLiteral("POS Satis"), &cur);
      });
    } else {
      history->register_sell(code, QStringLiteral("Ayşe"), 100, QStringLiteral("POS Satis"));
    }
    // Sorted by id, cards[0] is the "aaaaaaaa" card that must be sold and cards[1] the one that
    // must stay untouched.
    const core::Rows cards = db().fetch_all(
        QStringLiteral("SELECT id, is_sold, sell_to, sell_order FROM barcode_history WHERE barcode = %s ORDER BY id"),
        {code});
    ASSERT_EQ(cards.size(), 2) << code.toStdString();
    EXPECT_EQ(cards[0].value(QStringLiteral("is_sold")).toInt(), 1) << code.toStdString();
    EXPECT_EQ(cards[0].value(QStringLiteral("sell_to")).toString(), QStringLiteral("Ayşe"));
    // sell_order is null until a card is sold, so it also tells which of the two the sale wrote
    // to.
    EXPECT_FALSE(cards[0].value(QStringLiteral("sell_order")).isNull());
    EXPECT_EQ(cards[1].value(QStringLiteral("is_sold")).toInt(), 0) << code.toStdString();
    EXPECT_TRUE(cards[1].value(QStringLiteral("sell_order")).isNull());

    const core::Rows queued = events();
    ASSERT_EQ(queued.size(), events_before + 1) << code.toStdString();
    // The last event is the sale's. Its before and after must name the same card, with is_sold
    // going from 0 to 1.
    const auto payload = core::json::parse(queued.back().value(QStringLiteral("payload_json")).toString().toStdString());
    EXPECT_EQ(queued.back().value(QStringLiteral("action_type")).toString(), QStringLiteral("UPDATE"));
    EXPECT_EQ(payload["before"]["id"], first.toStdString());
    EXPECT_EQ(payload["before"]["is_sold"], 0);
    EXPECT_EQ(payload["before"]["movements_json"], "[]");
    EXPECT_EQ(payload["after"]["id"], first.toStdString());
    EXPECT_EQ(payload["after"]["is_sold"], 1);
    // The unsold card's before image has no sell_order key at all, not a key with a null.
    EXPECT_FALSE(payload["before"].contains("sell_order"));
  }
}

TEST_F(BarcodeHistoryDb, UnreadableMovementsAreNeverOverwritten) {
  history->register_buy(QStringLiteral("B/1"), QStringLiteral("Bilezik"), 1, QStringLiteral("22"), QStringLiteral("A"),
                        1, QStringLiteral("m"));
  db().execute_non_query(QStringLiteral("UPDATE barcode_history SET movements_json = '{bozuk' WHERE barcode = 'B/1'"));
  // Reading tolerates the broken text and shows an empty list, so an empty list from get_history
  // does not prove that nothing is stored.
  EXPECT_TRUE(history->get_history(QStringLiteral("B/1"))->movements.empty());
  // Writing does not tolerate it: a new list in its place would lose the old text, so the sale
  // raises and both the text and is_sold stay.
  EXPECT_THROW(history->register_sell(QStringLiteral("B/1"), QStringLiteral("A"), 1, QStringLiteral("m")),
               core::RidodaError);
  EXPECT_EQ(stored(QStringLiteral("B/1")).value(QStringLiteral("movements_json")).toString(), QStringLiteral("{bozuk"));
  EXPECT_EQ(stored(QStringLiteral("B/1")).value(QStringLiteral("is_sold")).toInt(), 0);
}

TEST_F(BarcodeHistoryDb, RowMappingDefaults) {
  // Written by plain SQL, because the manager would fill in the columns that must stay NULL or
  // empty here.
  db().execute_non_query(QStringLiteral(
      "INSERT INTO barcode_history (id, profile_id, barcode, buy_date, is_sold, movements_json) "
      "VALUES ('aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa', %s, 'R/1', '2024-03-05 14:30:59', 1, '')"),
                         {pid});
  const auto rec = history->get_history(QStringLiteral("R/1"));
  ASSERT_TRUE(rec);
  // Seconds are cut off, not rounded: 14:30:59 shows as 14:30.
  EXPECT_EQ(rec->buy_date, QStringLiteral("05.03.2024 14:30"));
  EXPECT_EQ(rec->sell_date, QString());
  EXPECT_TRUE(rec->is_sold);
  // Empty stored text still gives a JSON array, so callers can take its size or walk it without a
  // type check.
  EXPECT_TRUE(rec->movements.is_array());
  EXPECT_TRUE(rec->movements.empty());
  // The insert names no weight; an absent one reads as 0.0.
  EXPECT_EQ(rec->gram, 0.0);
}

TEST(BarcodeHistoryDates, ParseAndFormat) {
  using M = BarcodeHistoryManager;
  // Day and month may have one digit, and so may the hour.
  EXPECT_EQ(*M::_parse_event_datetime(QStringLiteral("5.3.2024 9:05")), QDateTime(QDate(2024, 3, 5), QTime(9, 5)));
  EXPECT_EQ(*M::_parse_event_datetime(QStringLiteral("05.03.2024 14:30:15")),
            QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
  // Only the date is compared, since a text without a time takes the current one.
  EXPECT_EQ(M::_parse_event_datetime(QStringLiteral("05.03.2024"))->date(), QDate(2024, 3, 5));
  EXPECT_EQ(*M::_parse_event_datetime(QStringLiteral("2024-03-05 14:30")), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
  EXPECT_FALSE(M::_parse_event_datetime(QString()));
  EXPECT_FALSE(M::_parse_event_datetime(QVariant()));
  EXPECT_FALSE(M::_parse_event_datetime(QStringLiteral("yesterday")));
  // The pattern fits but the day does not exist, so no value comes back; it is not moved on to
  // March.
  EXPECT_FALSE(M::_parse_event_datetime(QStringLiteral("31.02.2024")));
  EXPECT_EQ(M::_format_event_datetime(QStringLiteral("2024-03-05T14:30:00Z")), QStringLiteral("05.03.2024 14:30"));
  EXPECT_EQ(M::_format_event_datetime(QStringLiteral("05.03.2024")).left(10), QStringLiteral("05.03.2024"));
  // Text that cannot be read formats as the present moment, not as an empty string. Only the first
  // ten characters, the date, are compared because the time moves.
  EXPECT_EQ(M::_format_event_datetime(QStringLiteral("yesterday")).left(10),
            QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

TEST_F(BarcodeHistoryDb, SystemBarcodesAvoidTakenCodes) {
  QSet<QString> batch;
  for (int i = 0; i < 20; ++i) {
    // The codes are not stored between rounds, so the database cannot know them; the batch set is
    // what keeps a code already handed out from coming again.
    const QString code = stock::new_system_barcode(db(), pid, batch);
    EXPECT_FALSE(batch.contains(code));
    batch.insert(code);
  }
  EXPECT_EQ(batch.size(), 20);
}

// Day before month, as in the dd.MM.yyyy texts below, and always in 2024.
QDateTime at(int day, int month, int hour, int minute) { return QDateTime(QDate(2024, month, day), QTime(hour, minute)); }

// A piece through its whole life, with the stored fields and the exact movement text after each
// step. The language names the default depot, which only the first entry uses.
TEST_F(BarcodeHistoryDb, LifecycleFieldsAndMovementBytes) {
  // Declared before LANG_DIR() is asked for, so that the language file is written after the scope
  // is in place.
  ScopedHome home;
  QDir().mkpath(core::LANG_DIR());
  QFile lang(core::LANG_DIR() + QStringLiteral("/TR.json"));
  ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
  lang.write(R"({"default_depot_name": "Ana Depo"})");
  // Closing flushes the text to disk before the first entry needs the depot name.
  lang.close();
  // Movement dates come from this clock. The loop moves it before each step, which makes the exact
  // texts below possible.
  testsupport::FixedClock clock(at(5, 3, 10, 0));
  const QString code = QStringLiteral("LC/1");

  // The pieces of the expected text leave the list open; each step joins those reached so far and
  // adds the "]".
  const std::string entry =
      R"x([{"date": "05.03.2024 10:00", "from": "Ahmet Yılmaz", "to": "Ana Depo", "desc": "İlk Giriş (POS Alis)", )x"
      R"x("user": "Sistem", "gram": 12.5, "price": 15000.0})x";
  const std::string sale =
      R"x(, {"date": "06.03.2024 11:15", "from": "Vitrin", "to": "Ayşe Kaya", "desc": "Satış/Çıkış (POS Satis)", )x"
      R"x("user": "Sistem", "event": "sell", "depot": "Vitrin", "target": "Ayşe Kaya", "method": "POS Satis", )x"
      R"x("price": 1500.0, "gram": 12.5, "cost": 15000.0})x";
  // No gram or price here: neither "x" nor "y" reads as a number, so the movement leaves the keys
  // out and does not write zeros.
  const std::string reentry =
      R"x(, {"date": "07.03.2024 09:30", "from": "Mehmet", "to": "Depo", "desc": "Tekrar Giriş (Takas)", )x"
      R"x("user": "Sistem"})x";
  // The cost is still the 15000.0 of the first entry, because the re-entry told no readable price.
  // The record key appears only when the sale is given one, and comes last.
  const std::string resale =
      R"x(, {"date": "08.03.2024 16:40", "from": "Depo", "to": "Veli", "desc": "Satış/Çıkış (Telefon)", )x"
      R"x("user": "Kasiyer", "event": "sell", "depot": "Depo", "target": "Veli", "method": "Telefon", )x"
      R"x("price": 2250.75, "gram": 12.5, "cost": 15000.0, "record": "satir-2"})x";

  // One write and the state expected after it. The steps build on one another, so their order is
  // part of the test and none can be run alone.
  struct Step {
    const char* name;
    QDateTime now;
    std::function<void()> act;
    bool is_sold;
    QString buy_date;
    QString sell_date, sell_to, sell_method;
    double sell_price;
    std::string movements;
  };
  const std::vector<Step> steps = {
      {"entry", at(5, 3, 10, 0),
       [&] {
         history->register_buy(code, QStringLiteral("Bilezik"), QStringLiteral("12.5"), QStringLiteral("22"),
                               QStringLiteral("Ahmet Yılmaz"), 15000, QStringLiteral("POS Alis"));
       },
       false, QStringLiteral("05.03.2024 10:00"), QString(), QString(), QString(), 0.0, entry + "]"},
      {"sale", at(6, 3, 11, 15),
       [&] {
         // No moment is given, so the sale takes the clock's 11:15.
         history->register_sell(code, QStringLiteral("Ayşe Kaya"), 1500, QStringLiteral("POS Satis"), nullptr,
                                QStringLiteral("Vitrin"));
       },
       true, QStringLiteral("05.03.2024 10:00"), QStringLiteral("06.03.2024 11:15"), QStringLiteral("Ayşe Kaya"),
       QStringLiteral("POS Satis"), 1500.0, entry + sale + "]"},
      // Re-entry of a weight and price that do not read: the card's buy fields and the last sale's
      // fields stay.
      {"re-entry", at(7, 3, 9, 30),
       [&] {
         // The type, karat and seller differ from the card's as well. They do not replace the
         // first entry's; the seller appears only as the movement's "from".
         history->register_buy(code, QStringLiteral("Başka"), QStringLiteral("x"), QStringLiteral("14"),
                               QStringLiteral("Mehmet"), QStringLiteral("y"), QStringLiteral("Takas"));
       },
       false, QStringLiteral("07.03.2024 09:30"), QStringLiteral("06.03.2024 11:15"), QStringLiteral("Ayşe Kaya"),
       QStringLiteral("POS Satis"), 1500.0, entry + sale + reentry + "]"},
      // Sold by a statement line: the sale names it, last.
      {"sale again", at(8, 3, 16, 45),
       [&] {
         // The sale tells its own moment, 16:40, while the clock stands at 16:45: the told one is
         // stored. The null depot becomes "Depo" and the spaces around the name go.
         history->register_sell(code, QStringLiteral(" Veli "), QStringLiteral("2250.75"), QStringLiteral("Telefon"),
                                nullptr, QVariant(), QStringLiteral("08.03.2024 16:40"), QStringLiteral("Kasiyer"),
                                QStringLiteral("satir-2"));
       },
       true, QStringLiteral("07.03.2024 09:30"), QStringLiteral("08.03.2024 16:40"), QStringLiteral("Veli"),
       QStringLiteral("Telefon"), 2250.75, entry + sale + reentry + resale + "]"},
  };
  // The card must not exist yet, or the first step would be a re-entry.
  EXPECT_FALSE(history->get_history(code));
  for (const Step& step : steps) {
    clock.set(step.now);
    step.act();
    const auto rec = history->get_history(code);
    ASSERT_TRUE(rec) << step.name;
    // Raw text is compared, not parsed JSON, so key order, spacing and the ".0" on whole numbers
    // count too.
    EXPECT_EQ(movements_text(code), step.movements) << step.name;
    EXPECT_EQ(rec->is_sold, step.is_sold) << step.name;
    EXPECT_EQ(rec->buy_date, step.buy_date) << step.name;
    EXPECT_EQ(rec->sell_date, step.sell_date) << step.name;
    EXPECT_EQ(rec->sell_to, step.sell_to) << step.name;
    EXPECT_EQ(rec->sell_method, step.sell_method) << step.name;
    EXPECT_EQ(rec->sell_price, step.sell_price) << step.name;
    // From here on the values are the same after every step: they belong to the first entry, and
    // neither sales nor this re-entry change them.
    EXPECT_EQ(rec->product_type, QStringLiteral("Bilezik")) << step.name;
    EXPECT_EQ(rec->gram, 12.5) << step.name;
    EXPECT_EQ(rec->karat, QStringLiteral("22")) << step.name;
    EXPECT_EQ(rec->buy_from, QStringLiteral("Ahmet Yılmaz")) << step.name;
    EXPECT_EQ(rec->buy_price, 15000.0) << step.name;
    EXPECT_EQ(rec->buy_method, QStringLiteral("POS Alis")) << step.name;
  }
  // Four steps, one event each.
  EXPECT_EQ(events().size(), 4);
}

// A piece bought back at another weight and price is that piece from then on: its card and its
// entry say so, and its next sale tells the piece it took.
TEST_F(BarcodeHistoryDb, AReEntryMakesTheCardThePieceAsItCameBack) {
  const QString code = QStringLiteral("YZK/1");
  history->register_buy(code, QStringLiteral("Yüzük"), 5, QStringLiteral("22"), QStringLiteral("Toptancı"), 3000,
                        QStringLiteral("Alış"));
  // This sale records the piece as it is now, 5 grams, which the checks below compare with the 9
  // grams it returns with.
  history->register_sell(code, QStringLiteral("Ayşe Kaya"), 3500, QStringLiteral("Cari Satış"));
  history->register_buy(code, QStringLiteral("Yüzük"), QStringLiteral("9"), QStringLiteral("22"),
                        QStringLiteral("Ayşe Kaya"), QStringLiteral("2800.5"), QStringLiteral("Cari Alış"));
  auto card = history->get_history(code);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->gram, 9.0);
  EXPECT_EQ(card->buy_price, 2800.5);
  // Weight and price follow the re-entry, but the card still names its first seller.
  EXPECT_EQ(card->buy_from, QStringLiteral("Toptancı"));
  ASSERT_EQ(card->movements.size(), 3u);
  // Movements already written are not adjusted: the old sale keeps 5 grams next to an entry of 9.
  EXPECT_EQ(card->movements[1]["gram"], 5.0);
  EXPECT_EQ(card->movements[2]["gram"], 9.0);
  EXPECT_EQ(card->movements[2]["price"], 2800.5);
  // Sold again with no stock row told: the card's piece.
  history->register_sell(code, QStringLiteral("Zeynep"), 3600, QStringLiteral("Cari Satış"));
  card = history->get_history(code);
  // Index 3 is the second sale, after entry, sale and re-entry. It takes its weight and its cost
  // from the card as the re-entry left it.
  EXPECT_EQ(card->movements[3]["gram"], 9.0);
  EXPECT_EQ(card->movements[3]["cost"], 2800.5);
  // Told by the row it left: that row.
  history->register_buy(code, QStringLiteral("Yüzük"), 9, QStringLiteral("22"), QStringLiteral("Zeynep"), 2800.5,
                        QStringLiteral("Cari Alış"));
  // The piece given here differs from the card, which holds 9 grams at 2800.5, so the result shows
  // which source wins: 8.75 and 2950.0 go into the movement.
  history->register_sell(code, QStringLiteral("Ayşe Kaya"), 3700, QStringLiteral("Cari Satış"), nullptr, QVariant(),
                         QVariant(), QStringLiteral("Sistem"), QStringLiteral("satir-3"),
                         stock::PieceHeld{.grams = 8.75, .cost = 2950.0});
  card = history->get_history(code);
  EXPECT_EQ(card->movements[5]["gram"], 8.75);
  EXPECT_EQ(card->movements[5]["cost"], 2950.0);
  EXPECT_EQ(card->movements[5]["record"], "satir-3");
}

TEST_F(BarcodeHistoryDb, TwoEntriesOnOneCursorCommit) {
  // The same two writes as in the rolled back test above, but the scope ends normally and they
  // stay.
  db().transaction_scope([&](core::Cursor& cur) {
    for (int i = 0; i < 2; ++i) {
      history->register_buy(QStringLiteral("K/2"), QStringLiteral("Künye"), 3, QStringLiteral("22"),
                            QStringLiteral("A"), 100, QStringLiteral("POS Alis"), &cur);
    }
  });
  const auto rec = history->get_history(QStringLiteral("K/2"));
  ASSERT_TRUE(rec);
  ASSERT_EQ(rec->movements.size(), 2u);
  EXPECT_EQ(rec->movements[0]["desc"], "İlk Giriş (POS Alis)");
  // The second call found the first one's uncommitted card; otherwise it would have written
  // another "İlk Giriş".
  EXPECT_EQ(rec->movements[1]["desc"], "Tekrar Giriş (POS Alis)");
  EXPECT_FALSE(rec->is_sold);
  // Counting the rows rules out a second card, which get_history by barcode would not reveal.
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM barcode_history"))->value("n").toInt(), 1);
}

TEST_F(BarcodeHistoryDb, SaleArgumentRules) {
  // The clock stands at 10.04.2024 08:07, which is where the expected 08:07 comes from. A
  // date-only "05.03.2024" becomes 05.03.2024 08:07, and an unreadable or missing moment becomes
  // the whole of now.
  testsupport::FixedClock clock(at(10, 4, 8, 7));
  // The first four values are the sale's arguments, as QVariants so that a case can leave one
  // null; the others are what must be stored.
  struct Case {
    const char* name;
    QVariant target, price, depot, sold_at;
    QString sell_date, to, from;
    double price_stored;
  };
  const std::vector<Case> cases = {
      {"date only takes the time now", "A", 1, "Merkez", "05.03.2024", "05.03.2024 08:07", "A", "Merkez", 1.0},
      {"ISO with Z", "A", 1, "Merkez", "2024-03-05T14:30:00Z", "05.03.2024 14:30", "A", "Merkez", 1.0},
      {"unreadable moment is now", "A", 1, "Merkez", "yesterday", "10.04.2024 08:07", "A", "Merkez", 1.0},
      {"date-time value", "A", 1, "Merkez", at(1, 2, 13, 5), "01.02.2024 13:05", "A", "Merkez", 1.0},
      {"blank depot, no target", QVariant(), 1, "   ", QVariant(), "10.04.2024 08:07", "", "Depo", 1.0},
      {"price text of letters", "A", "abc", QVariant(), QVariant(), "10.04.2024 08:07", "A", "Depo", 0.0},
      {"price text", "A", "1250.5", QVariant(), QVariant(), "10.04.2024 08:07", "A", "Depo", 1250.5},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A card of its own for each case, SA/1 to SA/7, so that the last movement is the sale of that
    // case.
    const QString code = QStringLiteral("SA/%1").arg(++n);
    history->register_buy(code, QStringLiteral("Bilezik"), 1, QStringLiteral("22"), QStringLiteral("A"), 1,
                          QStringLiteral("m"));
    history->register_sell(code, c.target, c.price, QStringLiteral("POS Satis"), nullptr, c.depot, c.sold_at);
    const auto rec = history->get_history(code);
    ASSERT_TRUE(rec) << c.name;
    // The sale is checked in two places, the card's columns and its movement, which must agree.
    // The movement holds target and depot twice, as "to" and "from" and under their own keys.
    const auto& sale = rec->movements.back();
    EXPECT_EQ(rec->sell_date, c.sell_date) << c.name;
    EXPECT_EQ(QString::fromStdString(sale["date"].get<std::string>()), c.sell_date) << c.name;
    EXPECT_EQ(rec->sell_to, c.to) << c.name;
    EXPECT_EQ(QString::fromStdString(sale["to"].get<std::string>()), c.to) << c.name;
    EXPECT_EQ(QString::fromStdString(sale["target"].get<std::string>()), c.to) << c.name;
    EXPECT_EQ(QString::fromStdString(sale["from"].get<std::string>()), c.from) << c.name;
    EXPECT_EQ(QString::fromStdString(sale["depot"].get<std::string>()), c.from) << c.name;
    EXPECT_EQ(rec->sell_price, c.price_stored) << c.name;
    EXPECT_EQ(sale["price"].get<double>(), c.price_stored) << c.name;
    EXPECT_EQ(sale["user"], "Sistem") << c.name;
  }
}

// Without a cursor a refused UPDATE (here a trigger) makes the sale raise, where the plain record
// manager would only log; a depot transfer keeps passing over it.
TEST_F(BarcodeHistoryDb, RefusedUpdateFailsTheSale) {
  // Entered before the trigger exists, so the card, its movement text and its one event are in
  // place to compare with.
  history->register_buy(QStringLiteral("T/1"), QStringLiteral("Bilezik"), 1, QStringLiteral("22"), QStringLiteral("A"),
                        1, QStringLiteral("m"));
  const std::string before = movements_text(QStringLiteral("T/1"));
  // SQLSTATE 45000 is the general code for an error raised by SQL itself. The trigger fires on
  // UPDATE only, so it hits every later write to the existing card.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER barcode_history_locked BEFORE UPDATE ON barcode_history FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kilitli'"));
  EXPECT_THROW(history->register_sell(QStringLiteral("T/1"), QStringLiteral("B"), 5, QStringLiteral("m")),
               core::DatabaseError);
  // A re-entry is an UPDATE of the same row, so it must fail loudly as well.
  EXPECT_THROW(history->register_buy(QStringLiteral("T/1"), QStringLiteral("Bilezik"), 1, QStringLiteral("22"),
                                     QStringLiteral("A"), 1, QStringLiteral("m")),
               core::DatabaseError);
  // The transfer does not raise, but its movement is lost: the text below is still the one from
  // before.
  EXPECT_NO_THROW(history->log_movement(QStringLiteral("T/1"), QStringLiteral("Merkez"), QStringLiteral("Vitrin"),
                                        QStringLiteral("Transfer")));
  EXPECT_EQ(movements_text(QStringLiteral("T/1")), before);
  EXPECT_EQ(stored(QStringLiteral("T/1")).value(QStringLiteral("is_sold")).toInt(), 0);
  // Only the first entry's event: a refused update queues none.
  EXPECT_EQ(events().size(), 1);
}

// A stored movement text that is not JSON, or JSON that is neither a list nor null, is never
// replaced: the write raises inside the caller's scope, which rolls back. Null and empty texts
// start a new list.
TEST_F(BarcodeHistoryDb, WritesOverUnreadableMovementsRollBack) {
  // Holds the text put in the column and whether a write over it must be refused.
  struct Case {
    const char* stored;  // nullptr: SQL NULL
    bool refused;
  };
  // Blanks are refused although the empty text is accepted: only a truly empty text, SQL NULL and
  // the JSON null count as no list yet.
  const std::vector<Case> cases = {
      {"{broken", true}, {"{}", true},  {R"({"date": "x"})", true}, {R"("metin")", true}, {"5", true},
      {"   ", true},     {"null", false}, {"", false},              {nullptr, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString code = QStringLiteral("U/%1").arg(++n);
    history->register_buy(code, QStringLiteral("Bilezik"), 1, QStringLiteral("22"), QStringLiteral("A"), 1,
                          QStringLiteral("m"));
    // The text is put in by plain SQL after a normal entry, which replaces that entry's movement.
    // A null pointer is bound as an empty QVariant and so stored as NULL.
    db().execute_non_query(QStringLiteral("UPDATE barcode_history SET movements_json = %s WHERE barcode = %s"),
                           {c.stored ? QVariant(QString::fromUtf8(c.stored)) : QVariant(), code});
    const qsizetype events_before = events().size();
    // A sale followed by a re-entry on one cursor. With a refused text the sale raises first, so
    // the buy is never reached; that is why the buy is also tried alone below.
    const auto write_both = [&](core::Cursor& cur) {
      history->register_sell(code, QStringLiteral("B"), 5, QStringLiteral("m"), &cur);
      history->register_buy(code, QStringLiteral("Bilezik"), 1, QStringLiteral("22"), QStringLiteral("A"), 1,
                            QStringLiteral("m"), &cur);
    };
    if (c.refused) {
      EXPECT_THROW(db().transaction_scope(write_both), core::RidodaError) << c.stored;
      // The buy alone is refused too, before the sale could have changed anything.
      EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
        history->register_buy(code, QStringLiteral("Bilezik"), 1, QStringLiteral("22"), QStringLiteral("A"), 1,
                              QStringLiteral("m"), &cur);
      }),
                   core::RidodaError)
          << c.stored;
      // The stored text must come back exactly as it was put in, and neither the sold flag nor the
      // event queue may have moved.
      EXPECT_EQ(stored(code).value(QStringLiteral("movements_json")).toString(), QString::fromUtf8(c.stored))
          << c.stored;
      EXPECT_EQ(stored(code).value(QStringLiteral("is_sold")).toInt(), 0) << c.stored;
      EXPECT_EQ(events().size(), events_before) << c.stored;
    } else {
      db().transaction_scope(write_both);
      const auto rec = history->get_history(code);
      // Two movements, not three: the entry's own was overwritten above, so the sale starts the
      // new list and the re-entry joins it.
      ASSERT_EQ(rec->movements.size(), 2u) << (c.stored ? c.stored : "NULL");
      EXPECT_EQ(rec->movements[0]["event"], "sell");
    }
  }
}

}  // namespace
