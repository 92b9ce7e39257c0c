// Two tills of one shop reprice one depot's coins before they meet, and book the position again
// after a repricing merged its row away: every till keeps the same rows under the same ids, at
// the books' count, with no notice. The keeper of a merge is what both tills hold alike.

#include "../core/profile_sync_cloud_fixture.h"

#include "core/decimal.h"
#include "core/records/base_manager.h"
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/records/stock_row_change.h"
#include "core/sync/sync_worker.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/depot_transfer.h"
#include "modules/stock/manual_stock.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_repricing.h"
#include "support/server_clock.h"
#include "support/synced_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace repricing {

const QString kKasa = QStringLiteral("Kasa");
const QString kVitrin = QStringLiteral("Vitrin");
const QString kCeyrek = QStringLiteral("Çeyrek");
const QString kCoins = QStringLiteral("Ziynet");
// Row ids both tills hold alike, one below the other.
const QString kLow = QStringLiteral("10000000-0000-4000-8000-000000000001");
const QString kHigh = QStringLiteral("f0000000-0000-4000-8000-000000000002");

// A row as `rows` gives it, live and plain, and one merged into `keeper`.
QString row(const QString& id, const char* quantity, const char* price) {
  return id + QLatin1Char(' ') + QLatin1String(quantity) + QLatin1Char(' ') + QLatin1String(price) + " 0 ";
}
QString merged(const QString& id, const QString& keeper, const char* price) {
  return id + " 0.0000 " + QLatin1String(price) + " 1 " + core::db::merged_stock_barcode(id, keeper);
}

class SyncRepricing : public profiletest::ProfileSyncCloud {
 protected:
  struct Side {
    core::BaseDBAdapter* db = nullptr;
    std::unique_ptr<core::db::DataManager> data;
    std::unique_ptr<stock::StockManager> coins;
    std::unique_ptr<stock::StockMovementManager> log;
    std::unique_ptr<core::SyncWorker> worker;

    void load(core::BaseDBAdapter& database, const QString& profile_id) {
      db = &database;
      data = std::make_unique<core::db::DataManager>(database, QStringLiteral("Merkez"));
      coins = std::make_unique<stock::StockManager>(*data, core::StockType::ZIYNET);
      log = std::make_unique<stock::StockMovementManager>(*data);
      if (!worker) worker = std::make_unique<core::SyncWorker>(database, profile_id, nullptr, 1, 8);
    }
    void close() {
      worker.reset();
      log.reset();
      coins.reset();
      data.reset();
    }
    QString depot_id(const QString& name = kKasa) { return *coins->depot_manager.get_id_by_name(name); }
    // Coins booked in or out by hand from the stock page, with their movement row.
    void by_hand(const QString& mode, double count, double price, const QString& depot = kKasa) {
      EXPECT_TRUE(stock::post_manual_stock(*coins, *log, kCoins, mode,
                                           stock::ManualStockEntry{.product = kCeyrek,
                                                                   .depot = depot,
                                                                   .quantity = count,
                                                                   .description = QStringLiteral("sayım"),
                                                                   .price = price,
                                                                   .currency = QStringLiteral("TL")},
                                           QStringLiteral("Kasiyer")));
    }
    void buy(double count, double price, const QString& depot = kKasa) { by_hand(QStringLiteral("In"), count, price, depot); }
    void sell(double count) { by_hand(QStringLiteral("Out"), count, 0); }
    void transfer(double count) {
      stock::transfer_bulk(*coins, *log, kCoins, kCeyrek, count, kKasa, kVitrin, QStringLiteral("Kasiyer"));
    }
    void reprice(double price, const QString& depot = kKasa) {
      stock::reprice_stock_group(*coins, kCoins, kCeyrek, depot_id(depot), price, QStringLiteral("test"));
    }
    // A week of other work queued while the till is away: `changes` people added, one change each.
    void queue_backlog(int changes) {
      core::db::BaseManager<core::db::Person> persons(*data, QStringLiteral("persons"));
      for (int i = 0; i < changes; ++i)
        persons.add_item(core::db::Person{.full_name = QStringLiteral("Müşteri %1").arg(i)});
    }
    // The depot's live count of the position, as a sale sees it.
    double live_count(const QString& depot = kKasa) {
      return db->fetch_one("SELECT COALESCE(SUM(s.quantity), 0) AS q FROM stock_items s JOIN depots d ON d.id = "
                           "s.depot_id WHERE d.name = %s AND s.item_type_name = %s AND COALESCE(s.is_deleted, 0) = 0",
                           {depot, kCeyrek})
          ->value("q")
          .toDouble();
    }
    // A row of the position booked under a given id, as the booking writes it: its ADD queued.
    void book_row(const QString& id, double count, double price, const QString& depot = kKasa) {
      db->transaction_scope([&](core::Cursor& cur) {
        cur.execute("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                    "purchase_price_base, unique_barcode, created_at) VALUES (%s, %s, %s, 'Ziynet', %s, %s, %s, '', NOW())",
                    {id, data->profile_id, depot_id(depot), kCeyrek, count, price});
        core::db::queue_row_sync_event(*db, "stock_items", data->profile_id, "ADD", id, std::nullopt,
                                       core::db::fetch_row_snapshot_by_id(*db, "stock_items", id, data->profile_id, &cur),
                                       &cur);
      });
    }
  };

  void TearDown() override {
    A.close();
    B.close();
    ProfileSyncCloud::TearDown();
  }

  // A opens the shop with the depots Kasa and Vitrin; B takes it.
  void open_shop() {
    profile = a().create_local_profile(QStringLiteral("Merkez")).value("id").toString();
    A.load(db_a(), profile);
    for (const QString& name : {kKasa, kVitrin}) stock::DepotManager(*A.data).add_item(core::db::Depot{.name = name});
    testsupport::share_profile(A, B, db_b(), profile);
    settle();
    ASSERT_TRUE(B.coins->depot_manager.get_id_by_name(kVitrin));
  }

  // A books Kasa's two rows, both tills take them: kHigh at 4,500 first (the oldest, which a sale
  // takes from), a second later kLow at 4,450.
  void book_two_rows(testsupport::ServerClock& clock, double high, double low) {
    A.book_row(kHigh, high, 4500);
    ASSERT_TRUE(clock.move_by(1));
    A.book_row(kLow, low, 4450);
    settle();
  }

  // Every queued change of both out and every pulled change in, `first` pushing first.
  void settle(bool a_first = true) { testsupport::settle_sides(a_first ? A : B, a_first ? B : A, 3); }

  // The position's rows in one depot, in id order: "id quantity price deleted barcode".
  static QStringList rows(core::BaseDBAdapter& db, const QString& depot = kKasa) {
    QStringList out;
    for (const core::Row& row :
         db.fetch_all("SELECT s.id, s.quantity, s.purchase_price_base, s.is_deleted, s.unique_barcode FROM stock_items s "
                      "JOIN depots d ON d.id = s.depot_id WHERE d.name = %s AND s.item_type_name = %s ORDER BY s.id",
                      {depot, kCeyrek}))
      out << QStringList{row.value("id").toString(), row.value("quantity").toString(),
                         row.value("purchase_price_base").toString(), row.value("is_deleted").toString(),
                         row.value("unique_barcode").toString()}
                 .join(' ');
    return out;
  }
  static QString id_at(core::BaseDBAdapter& db, double price, const QString& depot = kKasa) {
    const auto found = db.fetch_one("SELECT s.id FROM stock_items s JOIN depots d ON d.id = s.depot_id WHERE d.name = %s "
                                    "AND ABS(s.purchase_price_base - %s) < 0.0001 AND s.unique_barcode = ''",
                                    {depot, price});
    return found ? found->value("id").toString() : QString();
  }

  // The last event of the cloud's log a till pulls: one it did not send itself.
  qint64 last_event_for(core::BaseDBAdapter& db) {
    const QString device = db.fetch_one("SELECT device_id FROM sync_state LIMIT 1")->value("device_id").toString();
    qint64 last = 0;
    for (const auto& event : standin.sync_events())
      if (QString::fromStdString(event.value("device_id", std::string())) != device) last = event.at("id").get<qint64>();
    return last;
  }

  // Both tills hold the same stock, movement, money and people rows, the depot's rows as
  // `expected`, `movements` movement rows, nothing left to send, no notice, and each has pulled the
  // cloud's last change of the other.
  void expect_alike(const QStringList& expected, qint64 movements, const QString& depot = kKasa) {
    for (const QString& table : {QStringLiteral("stock_items"), QStringLiteral("stock_movements"),
                                 QStringLiteral("financial_transactions"), QStringLiteral("persons")})
      EXPECT_EQ(testsupport::synced_rows(db_a(), {table}).join('\n').toStdString(),
                testsupport::synced_rows(db_b(), {table}).join('\n').toStdString())
          << table.toStdString();
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
      SCOPED_TRACE(db == &db_a() ? "A" : "B");
      EXPECT_EQ(rows(*db, depot).join('\n').toStdString(), expected.join('\n').toStdString());
      EXPECT_EQ(testsupport::count_of(*db, "stock_movements"), movements);
      EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
      EXPECT_EQ(testsupport::conflict_notices(*db).join('\n').toStdString(), "");
      EXPECT_EQ(cursor_of(*db, profile), last_event_for(*db));
    }
  }

  QString profile;
  Side A, B;
};

// A books 3 at 4,450 (still queued); B books 20 at 4,500 and A pulls it; B books 2 at 4,450 (A's
// position and row id, a later stamp on B). Both reprice Kasa to 4,550 before they meet: by their
// stamps each kept another row and merged the other's keeper into its own, and both rows went.
TEST_F(SyncRepricing, BothTillsRepriceOneDepotBeforeTheyMeet) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  testsupport::ServerClock clock(db_a(), 2);
  A.buy(3, 4450);
  ASSERT_TRUE(clock.move_by(1));
  B.buy(20, 4500);
  B.worker->push_to_vps();
  A.worker->pull_from_vps();
  ASSERT_TRUE(clock.move_by(1));
  B.buy(2, 4450);
  const QString at_4450 = id_at(db_a(), 4450), at_4500 = id_at(db_a(), 4500);
  ASSERT_EQ(id_at(db_b(), 4450), at_4450);
  A.reprice(4550);
  B.reprice(4550);
  settle();
  const QString keeper = std::min(at_4450, at_4500), other = std::max(at_4450, at_4500);
  expect_alike({row(keeper, "25.0000", "4550.0000"), merged(other, keeper, other == at_4450 ? "4450.0000" : "4500.0000")},
               3);
}

// B, its clock an hour on, sells coins from a row that A merged away meanwhile, and pulls A's merge
// while a sale is still queued (one sent before it, or none). The cloud hands every sale on to the
// keeper and the merged row takes each sale's stamp as it arrives; B moves its queued sale onto the
// keeper when the merge lands, and its merged row must end with the stamp of the sale it sends last,
// as the cloud holds it and A pulls it: every column of both rows alike on both tills.
class ASaleQueuedOnARowMergedAway : public SyncRepricing, public testing::WithParamInterface<int> {};

TEST_P(ASaleQueuedOnARowMergedAway, EndsWithTheCloudsStampOnBothTills) {
  const int sent_before = GetParam();
  ASSERT_NO_FATAL_FAILURE(open_shop());
  testsupport::ServerClock clock(db_a(), 63);
  ASSERT_NO_FATAL_FAILURE(book_two_rows(clock, 5, 60));
  A.reprice(4550);
  A.worker->push_to_vps();
  ASSERT_TRUE(clock.move_by(60));
  for (int sale = 0; sale < sent_before; ++sale) {
    B.sell(1);
    B.worker->push_to_vps();
    ASSERT_TRUE(clock.move_by(1));
  }
  B.sell(1);
  ASSERT_EQ(testsupport::count_of(db_b(), "local_sync_queue WHERE table_name = 'stock_items' AND record_id = %s", {kHigh}),
            1);
  B.worker->pull_from_vps();
  ASSERT_TRUE(clock.move_by(1));
  settle(false);
  const QString kept = QString::number(64 - sent_before, 'f', 4);
  expect_alike({row(kLow, kept.toLatin1().constData(), "4550.0000"), merged(kHigh, kLow, "4500.0000")},
               1 + sent_before);
}

INSTANTIATE_TEST_SUITE_P(SentBefore, ASaleQueuedOnARowMergedAway, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("NoneSent") : std::string("OneSent");
                         });

// Both tills merge the same row into the same keeper, B an hour on, and A pulls B's merge while its
// own is still queued: the cloud takes A's merge last, stamp and all, and so must both tills.
TEST_F(SyncRepricing, AMergeStillQueuedWhenTheOtherTillsMergeOfTheRowLands) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  testsupport::ServerClock clock(db_a(), 62);
  ASSERT_NO_FATAL_FAILURE(book_two_rows(clock, 5, 60));
  A.reprice(4550);
  ASSERT_TRUE(clock.move_by(60));
  B.reprice(4550);
  B.worker->push_to_vps();
  A.worker->pull_from_vps();
  ASSERT_TRUE(clock.move_by(1));
  settle();
  expect_alike({row(kLow, "65.0000", "4550.0000"), merged(kHigh, kLow, "4500.0000")}, 0);
}

// A books coins into the row B's repricing merges away, or sells from it, and B pulls that change
// before its merge goes: the cloud still holds the row live and hands what A's change did on to
// the keeper once B's merge arrives, so the merged row keeps nothing on B, as at the cloud and on A.
struct OnTheMergedRow {
  const char* name;
  bool purchase;
  const char* kept;
};

class AChangeOfARowWhoseMergeIsQueued : public SyncRepricing, public testing::WithParamInterface<OnTheMergedRow> {};

TEST_P(AChangeOfARowWhoseMergeIsQueued, ReachesTheKeeperOnEveryTill) {
  const OnTheMergedRow& change = GetParam();
  ASSERT_NO_FATAL_FAILURE(open_shop());
  testsupport::ServerClock clock(db_a(), 2);
  ASSERT_NO_FATAL_FAILURE(book_two_rows(clock, 60, 5));
  if (change.purchase)
    A.buy(5, 4500);
  else
    A.sell(3);
  A.worker->push_to_vps();
  B.reprice(4550);
  B.worker->pull_from_vps();
  settle(false);
  expect_alike({row(kLow, change.kept, "4550.0000"), merged(kHigh, kLow, "4500.0000")}, 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, AChangeOfARowWhoseMergeIsQueued,
                         testing::Values(OnTheMergedRow{"Purchase", true, "70.0000"},
                                         OnTheMergedRow{"Sale", false, "62.0000"}),
                         [](const testing::TestParamInfo<OnTheMergedRow>& info) { return std::string(info.param.name); });

// The rows of `ids` as `expected` gives them by id, in id order.
QStringList in_id_order(std::vector<std::pair<QString, QString>> expected) {
  std::sort(expected.begin(), expected.end());
  QStringList out;
  for (const auto& [id, text] : expected) out << text;
  return out;
}

// B comes back with more queued than one push sends, its repricing of Kasa (kHigh merged into
// kLow) behind the rest, while A books 10 into kHigh and sends them. B's first pass sends 200 of
// its changes and pulls A's purchase into the row it merged away: the purchase counts in the
// keeper at once, so Kasa shows the books' 18 and a sale of 12 is taken there and then, and the
// merge that reaches the cloud later carries those coins, so both tills end alike.
TEST_F(SyncRepricing, APurchaseIntoARowMergedAwayHereCountsAtOnceInTheKeeper) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  testsupport::ServerClock clock(db_a(), 3);
  ASSERT_NO_FATAL_FAILURE(book_two_rows(clock, 5, 3));
  B.queue_backlog(205);
  B.reprice(4550);
  ASSERT_TRUE(clock.move_by(1));
  A.buy(10, 4500);
  A.worker->push_to_vps();
  B.worker->push_to_vps();
  ASSERT_GT(testsupport::count_of(db_b(), "local_sync_queue WHERE table_name = 'stock_items'"), 0);
  B.worker->pull_from_vps();
  EXPECT_EQ(B.live_count(), 18.0);
  ASSERT_TRUE(clock.move_by(1));
  B.sell(12);
  EXPECT_EQ(B.live_count(), 6.0);
  settle(false);
  expect_alike({row(kLow, "6.0000", "4550.0000"), merged(kHigh, kLow, "4500.0000")}, 2);
}

// B, away with 205 changes queued, buys 2 at 4,470 and 2 at 4,480 into Kasa and reprices Kasa to
// 4,490: the row of the larger id merges into the other. A, apart, buys 3 at that row's price,
// under its id. When they meet, the merged row holds nothing on either till and the keeper all 7,
// every column alike.
TEST_F(SyncRepricing, APurchaseIntoARowMergedAwayOnATillAwayEndsInTheKeeperOnBoth) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  testsupport::ServerClock clock(db_a(), 4);
  B.queue_backlog(205);
  B.buy(2, 4470);
  ASSERT_TRUE(clock.move_by(1));
  B.buy(2, 4480);
  const QString at_4470 = id_at(db_b(), 4470), at_4480 = id_at(db_b(), 4480);
  const QString keeper = std::min(at_4470, at_4480), gone = std::max(at_4470, at_4480);
  const double gone_price = gone == at_4470 ? 4470 : 4480;
  ASSERT_TRUE(clock.move_by(1));
  B.reprice(4490);
  ASSERT_TRUE(clock.move_by(1));
  A.buy(3, gone_price);
  ASSERT_EQ(id_at(db_a(), gone_price), gone);
  settle();
  expect_alike(in_id_order({{keeper, row(keeper, "7.0000", "4490.0000")},
                            {gone, merged(gone, keeper, gone == at_4470 ? "4470.0000" : "4480.0000")}}),
               3);
}

// A repricing merged the position's rows; then A books 4 and B books 3 at the price of a merged
// row while apart, A sells 3 and B reprices again: one booked row with one id on both, at 10.
TEST_F(SyncRepricing, APositionBookedAfterItsRowWasMergedAwayIsOneRow) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  testsupport::ServerClock clock(db_a(), 1);
  A.buy(2, 4400);
  ASSERT_TRUE(clock.move_by(1));
  A.buy(4, 4500);
  const QString at_4400 = id_at(db_a(), 4400), at_4500 = id_at(db_a(), 4500);
  settle();
  A.reprice(4600);
  settle();
  A.buy(4, 4400);
  B.buy(3, 4400);
  const QString booked = id_at(db_a(), 4400);
  EXPECT_EQ(id_at(db_b(), 4400), booked);
  EXPECT_NE(booked, at_4400);
  A.sell(3);
  B.reprice(4600);
  settle();
  const QString first = std::min(at_4400, at_4500), second = std::min(first, booked);
  const QString merged_first = std::max(at_4400, at_4500), merged_second = std::max(first, booked);
  expect_alike(in_id_order({{second, row(second, "10.0000", "4600.0000")},
                            {merged_first, merged(merged_first, first, merged_first == at_4400 ? "4400.0000" : "4500.0000")},
                            {merged_second, merged(merged_second, second, merged_second == booked ? "4400.0000" : "4600.0000")}}),
               5);
}

// The same for coins moved into a depot whose row at their cost was merged away: both tills' moves
// land in one row with one id.
TEST_F(SyncRepricing, ATransferIntoARowMergedAwayIsOneRow) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  A.buy(10, 4400);
  const QString kasa_row = id_at(db_a(), 4400);
  settle();
  A.transfer(2);
  A.buy(3, 4500, kVitrin);
  const QString at_4400 = id_at(db_a(), 4400, kVitrin), at_4500 = id_at(db_a(), 4500, kVitrin);
  settle();
  A.reprice(4600, kVitrin);
  settle();
  A.transfer(2);
  B.transfer(3);
  const QString booked = id_at(db_a(), 4400, kVitrin);
  EXPECT_EQ(id_at(db_b(), 4400, kVitrin), booked);
  settle();
  const QString keeper = std::min(at_4400, at_4500), gone = std::max(at_4400, at_4500);
  expect_alike(in_id_order({{keeper, row(keeper, "5.0000", "4600.0000")},
                            {gone, merged(gone, keeper, gone == at_4400 ? "4400.0000" : "4500.0000")},
                            {booked, row(booked, "5.0000", "4400.0000")}}),
               5, kVitrin);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(rows(*db), QStringList{row(kasa_row, "3.0000", "4400.0000")});
}

// Vitrin's one row, booked at 4,000 under the id of that position, and Kasa at 4,000. A sells one
// from Vitrin; B, before it pulls that sale, reprices Vitrin to 4,300 and moves 2 from Kasa into
// it at 4,000, a row of the next id. The sale's version of the repriced row still reads 4,000, but
// here it lands at the price still queued: two rows at two prices on both tills, nothing merged.
TEST_F(SyncRepricing, ASaleSentBeforeARepricingQueuedHereMeetsNoRow) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  A.buy(5, 4000, kVitrin);
  A.buy(10, 4000);
  const QString held = id_at(db_a(), 4000, kVitrin), kasa_row = id_at(db_a(), 4000);
  settle();
  A.by_hand(QStringLiteral("Out"), 1, 0, kVitrin);
  A.worker->push_to_vps();
  B.reprice(4300, kVitrin);
  B.transfer(2);
  const QString moved = id_at(db_b(), 4000, kVitrin);
  ASSERT_FALSE(moved.isEmpty());
  ASSERT_NE(moved, held);
  B.worker->pull_from_vps();
  settle(false);
  expect_alike(in_id_order({{held, row(held, "4.0000", "4300.0000")}, {moved, row(moved, "2.0000", "4000.0000")}}), 4,
               kVitrin);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(rows(*db), QStringList{row(kasa_row, "8.0000", "4000.0000")});
}

// Vitrin holds 120 at 4,000 (and, for a merge, 10 at 3,900). A books 5 at 4,100 into it, bought or
// moved from Kasa at its cost, while B reprices Vitrin to 4,100, before they meet: the two rows of
// the position at 4,100 end as the one of the smaller id on both tills, with all 125 (135) in it
// and the other marked merged into it. The ids the rows are booked under put the keeper on either
// side: the held row's id below every derived one, or above it.
enum class Posting { Purchase, Transfer };
enum class Order { AFirst, BFirst, APullsFirst, BPullsFirst };
struct Vitrin {
  Posting posting;
  bool merge;
  bool held_keeps;
  Order order;
};

class VitrinRepricedWhileBooked : public SyncRepricing, public testing::WithParamInterface<Vitrin> {};

TEST_P(VitrinRepricedWhileBooked, EndsAsOneRow) {
  const Vitrin& c = GetParam();
  const QString lowest = QStringLiteral("00000000-0000-4000-8000-000000000001");
  const QString top = QStringLiteral("fffffffe-0000-4000-8000-000000000002");
  const QString topmost = QStringLiteral("ffffffff-0000-4000-8000-000000000003");
  ASSERT_NO_FATAL_FAILURE(open_shop());
  testsupport::ServerClock clock(db_a(), 2);
  const QString held = c.held_keeps ? lowest : topmost, other_held = c.held_keeps ? topmost : top;
  A.book_row(held, 120, 4000, kVitrin);
  if (c.merge) A.book_row(other_held, 10, 3900, kVitrin);
  if (c.posting == Posting::Transfer) A.buy(10, 4100);
  settle();
  ASSERT_TRUE(clock.move_by(1));
  if (c.posting == Posting::Purchase)
    A.buy(5, 4100, kVitrin);
  else
    A.transfer(5);
  const QString booked = id_at(db_a(), 4100, kVitrin);
  ASSERT_FALSE(booked.isEmpty());
  ASSERT_TRUE(lowest < booked && booked < top) << booked.toStdString();
  const qint64 movements = testsupport::count_of(db_a(), "stock_movements");
  ASSERT_TRUE(clock.move_by(1));
  B.reprice(4100, kVitrin);
  if (c.order == Order::APullsFirst) {
    B.worker->push_to_vps();
    A.worker->pull_from_vps();
  } else if (c.order == Order::BPullsFirst) {
    A.worker->push_to_vps();
    B.worker->pull_from_vps();
  }
  settle(c.order != Order::BFirst);
  const QString b_keeper = c.merge ? std::min(held, other_held) : held;
  const QString keeper = std::min(b_keeper, booked);
  std::vector<std::pair<QString, QString>> expected{{keeper, row(keeper, c.merge ? "135.0000" : "125.0000", "4100.0000")}};
  for (const QString& id : {b_keeper, booked})
    if (id != keeper) expected.emplace_back(id, merged(id, keeper, "4100.0000"));
  // B's repricing merged the other held row into its keeper, at the price it had.
  if (c.merge) {
    const QString b_merged = b_keeper == held ? other_held : held;
    expected.emplace_back(b_merged, merged(b_merged, b_keeper, b_merged == held ? "4000.0000" : "3900.0000"));
  }
  expect_alike(in_id_order(expected), movements, kVitrin);
  if (c.posting == Posting::Transfer) {
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(rows(*db), QStringList{row(id_at(*db, 4100), "5.0000", "4100.0000")});
  }
}

const char* order_name(Order order) {
  switch (order) {
    case Order::AFirst: return "AFirst";
    case Order::BFirst: return "BFirst";
    case Order::APullsFirst: return "APullsFirst";
    case Order::BPullsFirst: return "BPullsFirst";
  }
  return "";
}

std::vector<Vitrin> vitrin_cases() {
  std::vector<Vitrin> out;
  for (const Posting posting : {Posting::Purchase, Posting::Transfer})
    for (const bool merge : {false, true})
      for (const bool held_keeps : {true, false})
        for (const Order order : {Order::AFirst, Order::BFirst, Order::APullsFirst, Order::BPullsFirst})
          out.push_back(Vitrin{posting, merge, held_keeps, order});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Bookings, VitrinRepricedWhileBooked, testing::ValuesIn(vitrin_cases()),
                         [](const testing::TestParamInfo<Vitrin>& info) {
                           const Vitrin& c = info.param;
                           return std::string(c.posting == Posting::Purchase ? "Purchase" : "Transfer") +
                                  (c.merge ? "_Merge" : "_PriceOnly") + (c.held_keeps ? "_HeldRowKeeps" : "_BookedRowKeeps") +
                                  "_" + order_name(c.order);
                         });

// An older row of 2 at 4,400 and a newer one of 60 at 4,500, repriced to 4,500 (the price of the
// latest purchase) while B sells one: the merged rows leave the position before the keeper takes
// the price, so the stock index never sees two rows at it.
struct ToANewerPrice {
  const char* name;
  QString older, newer;  // the rows at 4,400 and 4,500
  bool newer_deleted;    // the row at 4,500 was deleted from the stock page before
  QStringList expected;
};

class RepricingToANewerRowsPrice : public SyncRepricing, public testing::WithParamInterface<ToANewerPrice> {};

TEST_P(RepricingToANewerRowsPrice, NeverCollides) {
  const ToANewerPrice& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(open_shop());
  testsupport::ServerClock clock(db_a(), 1);
  A.book_row(c.older, 2, 4400);
  ASSERT_TRUE(clock.move_by(1));
  A.book_row(c.newer, 60, 4500);
  if (c.newer_deleted) {
    ASSERT_TRUE(A.coins->delete_item(c.newer));
  }
  settle();
  B.sell(1);
  EXPECT_NO_THROW(A.reprice(4500));
  settle();
  expect_alike(c.expected, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RepricingToANewerRowsPrice,
    testing::Values(ToANewerPrice{"OlderKeeps", kLow, kHigh, false,
                                  {row(kLow, "61.0000", "4500.0000"),
                                   merged(kHigh, kLow, "4500.0000")}},
                    ToANewerPrice{"NewerKeeps", kHigh, kLow, false,
                                  {row(kLow, "61.0000", "4500.0000"),
                                   merged(kHigh, kLow, "4400.0000")}},
                    ToANewerPrice{"ADeletedRowHoldsThePrice", kLow, kHigh, true,
                                  {row(kLow, "1.0000", "4500.0000"),
                                   merged(kHigh, kLow, "4500.0000")}}),
    [](const testing::TestParamInfo<ToANewerPrice>& info) { return std::string(info.param.name); });

// A merge made by a till that chose its keeper by its own stamp, against this till's merge of the
// same rows: a cycle, which ends at its smallest id on every till with all the coins in it. Either
// till meets the cloud first, or A pulls B's merge before it sends its own and holds the cycle a
// while itself.
enum class Meeting { AFirst, BFirst, APullsFirst };

class OlderTillMerge : public SyncRepricing, public testing::WithParamInterface<Meeting> {
 protected:
  // The merge as such a till writes it: the keeper first, then the merged row.
  void older_merge(Side& side, const QString& keeper, const QString& gone, double price) {
    side.db->transaction_scope([&](core::Cursor& cur) {
      const core::db::OrderedRow meta{{QStringLiteral("source"), QStringLiteral("test")}};
      const core::Decimal held =
          *core::Decimal::parse(side.db->fetch_one("SELECT quantity FROM stock_items WHERE id = %s", {gone})
                                    ->value("quantity")
                                    .toString());
      core::db::write_stock_row_change(*side.db, cur, profile, keeper,
                                       {held, 0, {QStringLiteral("purchase_price_base = %s"), QStringLiteral("is_deleted = 0")},
                                        {price}},
                                       meta);
      core::db::write_stock_row_change(
          *side.db, cur, profile, gone,
          {-held, 0, {QStringLiteral("is_deleted = 1"), QStringLiteral("unique_barcode = %s")},
           {core::db::merged_stock_barcode(gone, keeper)}},
          meta);
    });
  }
};

TEST_P(OlderTillMerge, EndsAtOneRowWithEveryCoin) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  A.book_row(kLow, 60, 4450);
  A.book_row(kHigh, 5, 4500);
  settle();
  A.buy(3, 4450);
  B.buy(2, 4500);
  A.reprice(4550);
  older_merge(B, kHigh, kLow, 4550);
  if (GetParam() == Meeting::APullsFirst) {
    B.worker->push_to_vps();
    A.worker->pull_from_vps();
  }
  settle(GetParam() != Meeting::BFirst);
  expect_alike({row(kLow, "70.0000", "4550.0000"), merged(kHigh, kLow, "4550.0000")}, 2);
}

INSTANTIATE_TEST_SUITE_P(Meetings, OlderTillMerge, testing::Values(Meeting::AFirst, Meeting::BFirst, Meeting::APullsFirst),
                         [](const testing::TestParamInfo<Meeting>& info) {
                           return info.param == Meeting::AFirst   ? "AFirst"
                                  : info.param == Meeting::BFirst ? "BFirst"
                                                                  : "APullsFirst";
                         });

// Two repricings of one depot on two tills, before they meet.
struct Twice {
  bool merge;         // the depot holds the position at two prices
  bool on_both;       // its rows were booked on both tills before they met, else on A and settled
  bool older_keeps;   // the row booked first has the smaller id
  bool a_first;       // A reaches the cloud first
  bool clock_off;     // B's clock is an hour on
};

class TwoRepricings : public SyncRepricing, public testing::WithParamInterface<Twice> {};

TEST_P(TwoRepricings, EndAsOne) {
  const Twice& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString older = c.older_keeps ? kLow : kHigh, newer = c.older_keeps ? kHigh : kLow;
  testsupport::ServerClock clock(db_a(), 70);
  int minute = 0, offset = 0;
  // Each step a minute after the one before, on B's clock an hour on when it is off.
  const auto step = [&](Side& side) {
    const int wanted = ++minute + (&side == &B && c.clock_off ? 60 : 0);
    EXPECT_TRUE(clock.move_by(wanted - offset));
    offset = wanted;
    return &side;
  };
  double total = 0;
  if (c.on_both) {
    step(A)->book_row(older, 3, 4450);
    if (c.merge) {
      step(B)->book_row(newer, 20, 4500);
      B.worker->push_to_vps();
      A.worker->pull_from_vps();
    }
    step(B)->book_row(older, 2, 4450);
    total = c.merge ? 25 : 5;
  } else {
    step(A)->book_row(older, 60, 4450);
    if (c.merge) step(A)->book_row(newer, 5, 4500);
    settle();
    step(A)->buy(3, 4450);
    step(B)->buy(2, c.merge ? 4500 : 4450);
    total = c.merge ? 70 : 65;
  }
  step(A)->reprice(4550);
  step(B)->reprice(4550);
  settle(c.a_first);
  const QString count = QString::number(total, 'f', 4);
  QStringList expected{row(c.merge ? kLow : older, count.toLatin1().constData(), "4550.0000")};
  if (c.merge) expected << merged(kHigh, kLow, c.older_keeps ? "4500.0000" : "4450.0000");
  expect_alike(expected, c.on_both ? 0 : 2);
}

std::vector<Twice> twice_cases() {
  std::vector<Twice> out;
  for (const bool merge : {true, false})
    for (const bool on_both : {true, false})
      for (const bool older_keeps : {true, false})
        for (const bool a_first : {true, false})
          for (const bool clock_off : {false, true})
            if (merge || older_keeps) out.push_back(Twice{merge, on_both, older_keeps, a_first, clock_off});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Repricings, TwoRepricings, testing::ValuesIn(twice_cases()),
                         [](const testing::TestParamInfo<Twice>& info) {
                           const Twice& c = info.param;
                           return std::string(c.merge ? "Merge" : "PriceOnly") + (c.on_both ? "_BookedOnBoth" : "_Settled") +
                                  (c.merge ? (c.older_keeps ? "_OlderKeeps" : "_NewerKeeps") : "") +
                                  (c.a_first ? "_AFirst" : "_BFirst") + (c.clock_off ? "_ClockAnHourOn" : "");
                         });

}  // namespace repricing
