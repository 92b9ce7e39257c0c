// What a depot holds and how stock moves between depots, over a real server: the content rows and
// their total, the stock test of a delete, the transfer form's refusals, the bulk move with its log
// row in one transaction, and the gold pieces moved together or not at all.

#include "core/decimal.h"
#include "core/errors.h"
#include "core/ids.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_content.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/depot_transfer.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "test_profile_db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using core::db::StockItem;

namespace {

// Common ground for the depot tests: one profile, the depot "Şube" added on top of the base
// set-up, and one manager for each table or stock kind the transfers touch. Tests write rows with
// put, act through the managers or the stock functions, and read the tables back with row,
// log_rows, count or snapshot.
class DepotDb : public managertest::ProfileDb {
 protected:
  DepotDb() : ProfileDb(QStringLiteral("22222222-2222-4222-8222-222222222222"), QStringLiteral("Dükkan")) {}
  void SetUp() override {
    // The base set-up comes first because the managers below are built on *dm.
    ProfileDb::SetUp();
    depots = std::make_unique<stock::DepotManager>(*dm);
    depots->add_item(core::db::Depot{.name = QStringLiteral("Şube")});
    product = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Product"));
    scrap = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Scrap"));
    ziynet = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Ziynet"));
    history = std::make_unique<stock::BarcodeHistoryManager>(*dm);
    log = std::make_unique<stock::StockMovementManager>(*dm);
  }
  void TearDown() override {
    // The managers are released in reverse order of creation and before the base tear-down, since
    // they were built on *dm.
    log.reset();
    history.reset();
    ziynet.reset();
    scrap.reset();
    product.reset();
    depots.reset();
    ProfileDb::TearDown();
  }

  // An unknown name gives an empty id instead of a failure, so a misspelt depot in put would write
  // a row with no depot.
  QString depot_id(const QString& name) { return depots->get_id_by_name(name).value_or(QString()); }
  // A row written directly, aged so the oldest-first order is fixed.
  QString put(const QString& type, const QString& item, double qty, double price, const QString& depot,
              const QString& barcode = QString(), double grams = 0.0, int age_days = 0) {
    // The id is made here, not by the server, so a test can follow this very row after a move. A
    // larger age_days means an older row: 3 is taken before 1.
    const QString id = core::new_uuid();
    db().execute_non_query(
        "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr, "
        "purchase_price_base, unique_barcode, created_at) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, "
        "NOW() - INTERVAL %s DAY)",
        {id, pid, depot_id(depot), type, item, qty, grams, price, barcode, age_days});
    return id;
  }
  // An unknown id gives an empty row, so a test sees a wrong value here rather than an exception.
  core::Row row(const QString& id) {
    return db().fetch_one("SELECT * FROM stock_items WHERE id = %s", {id}).value_or(core::Row());
  }
  double number(const core::Row& r, const char* column) {
    return r.value(QString::fromLatin1(column)).value<core::Decimal>().to_double();
  }
  qint64 count(const QString& sql, const core::Params& params = {}) {
    // The text is placed right after FROM, so it may carry a WHERE clause along with the table
    // name. COUNT without grouping returns one row even for an empty table, which is why the
    // result is read without a check.
    return db().fetch_one("SELECT COUNT(*) AS n FROM " + sql, params)->value("n").toLongLong();
  }
  core::Rows log_rows() { return db().fetch_all("SELECT * FROM stock_movements ORDER BY created_at"); }
  // Every stock row and history record as text, to compare before and after a failed move.
  QString snapshot() {
    QStringList out;
    // Sorting by id makes two snapshots comparable. updated_at is included so that a row written
    // and then set back to its old quantity still shows as touched.
    for (const core::Row& r : db().fetch_all("SELECT id, depot_id, quantity, updated_at FROM stock_items ORDER BY id"))
      out << r.value("id").toString() + r.value("depot_id").toString() + r.value("quantity").toString() +
                 r.value("updated_at").toString();
    for (const core::Row& r : db().fetch_all("SELECT barcode, movements_json FROM barcode_history ORDER BY barcode"))
      out << r.value("barcode").toString() + r.value("movements_json").toString();
    // The two counts reveal a log row or a queued sync entry left behind by a move whose stock
    // changes were undone.
    out << QString::number(count("stock_movements")) << QString::number(count("local_sync_queue"));
    return out.join('\n');
  }

  // The content view's three collections joined: products, scrap, coins.
  std::vector<stock::DepotContentRow> content(const QString& depot) {
    std::vector<stock::DepotContentRow> rows = stock::collect_depot_content(*product, "Altın", "product", depot);
    for (const auto& more : {stock::collect_depot_content(*scrap, "Hurda", "scrap", depot),
                             stock::collect_depot_content(*ziynet, "Ziynet", "ziynet", depot)})
      rows.insert(rows.end(), more.begin(), more.end());
    return rows;
  }

  std::unique_ptr<stock::DepotManager> depots;
  // The same class serves all three kinds; the stock type passed in SetUp is what tells these
  // managers apart.
  std::unique_ptr<stock::StockManager> product, scrap, ziynet;
  std::unique_ptr<stock::BarcodeHistoryManager> history;
  std::unique_ptr<stock::StockMovementManager> log;
};

TEST_F(DepotDb, ContentRowsTextsAndTotal) {
  const QString weighed = put("Product", "Bilezik", 1, 100, "Merkez", "B-1", 12.5);
  put("Product", "Yüzük", 3, 10, "Merkez");
  put("Product", "Küpe", 0, 10, "Merkez");          // emptied: not listed
  put("Product", "Kolye", 1, 999, "Şube", "B-9");    // another depot
  put("Scrap", "Hurda 22", 12.5, 2000, "Merkez");
  // The fraction is cut for display but not for the value: 2.9 shows as 2 pieces and is worth 2.9
  // x 100 = 290.
  put("Ziynet", "Çeyrek", 2.9, 100, "Merkez");
  put("Ziynet", "", 1, 0, "Merkez", "Z-1");

  const core::SafeLangDict lang;
  const auto rows = content("Merkez");
  // Kinds come in order; within a kind the ledger's order, which the server does not fix.
  QStringList kinds, listed;
  double total = 0;
  for (const stock::DepotContentRow& r : rows) {
    // A kind is added just when it changes from the row before, so rows of mixed kinds would
    // repeat a name and break the comparison below.
    if (kinds.isEmpty() || kinds.last() != r.type) kinds << r.type;
    listed << QStringList{r.type, r.name, stock::depot_content_detail_text(r), stock::depot_content_quantity_text(r, lang),
                          QString::number(r.value)}
                  .join(" | ");
    total += r.value;
  }
  EXPECT_EQ(kinds.join(",").toStdString(), "Altın,Hurda,Ziynet");
  // Sorting takes the server's free order within a kind out of the comparison; the expected list
  // is written in sorted order, with "Ç" after the plain letters.
  listed.sort();
  const QStringList expected{
      "Altın | Bilezik | B-1 | 1 Pieces | 1250",  // 12.5 g x 100 per gram, not 1 x 100
      "Altın | Yüzük | (Yığın) | 3 Pieces | 30",
      "Hurda | Hurda 22 | (Yığın) | 12.500 gr | 25000",
      "Ziynet | Bilinmeyen | Z-1 | 1 Pieces | 0",
      "Ziynet | Çeyrek | (Adet) | 2 Pieces | 290",
  };
  EXPECT_EQ(listed.join("\n").toStdString(), expected.join("\n").toStdString());
  // 1250 + 30 + 25000 + 0 + 290. The emptied "Küpe" and the "Kolye" of the other depot add
  // nothing.
  EXPECT_DOUBLE_EQ(total, 26570);
  const auto weighed_row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == weighed; });
  ASSERT_NE(weighed_row, rows.end());
  const QVariantMap record = weighed_row->to_map();
  EXPECT_EQ(record.value("id").toString(), weighed);
  EXPECT_EQ(record.value("manager").toString(), "product");
  EXPECT_DOUBLE_EQ(record.value("gram").toDouble(), 12.5);
  EXPECT_DOUBLE_EQ(record.value("qty").toDouble(), 1);
  for (const auto& r : rows) {
    if (r.name == "Yüzük") {
      EXPECT_DOUBLE_EQ(r.gram, 3);  // no grams: the quantity
    }
  }
  // The name is compared exactly: case and trailing blanks count.
  EXPECT_TRUE(content("merkez").empty());
  EXPECT_TRUE(content("Merkez ").empty());
}

TEST_F(DepotDb, ContentIsTheDepotsRowsAsTheirMappingNamesThemAcrossPages) {
  const QString shop = depot_id("Şube");
  // More rows than one page of the read, each listed once.
  db().execute_non_query(
      "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, purchase_price_base) "
      "SELECT UUID(), %s, %s, 'Product', CONCAT('P', seq), 1, 2 FROM seq_1_to_5003",
      {pid, shop});
  // A deleted row in the same depot: were it read, the list below would have 5004 rows instead of
  // 5003.
  db().execute_non_query(
      "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, purchase_price_base, "
      "is_deleted) VALUES (%s, %s, %s, 'Product', 'Silinmiş', 1, 2, 1)",
      {core::new_uuid(), pid, shop});
  // No depot at all: the default depot's, whether NULL or empty.
  for (const QVariant& none : {QVariant(), QVariant(QString())})
    db().execute_non_query(
        "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, purchase_price_base) "
        "VALUES (%s, %s, %s, 'Product', 'Depo yok', 1, 5)",
        {core::new_uuid(), pid, none});
  // A depot that is gone names its rows "Unknown".
  depots->add_item(core::db::Depot{.name = QStringLiteral("Eski")});
  // The row is put while "Eski" is still live, because put finds the depot by its name.
  const QString gone = put("Product", "Eski yüzük", 1, 7, "Eski");
  // The flag is set directly in the table, which leaves a live stock row pointing at a deleted
  // depot.
  db().execute_non_query("UPDATE depots SET is_deleted = 1 WHERE id = %s", {depot_id("Eski")});

  const auto rows = content("Şube");
  ASSERT_EQ(rows.size(), 5003u);
  QSet<QString> ids;
  double total = 0;
  for (const stock::DepotContentRow& r : rows) {
    ids.insert(r.id);
    total += r.value;
  }
  // With 5003 rows listed, 5003 different ids prove that no row is repeated where one page ends
  // and the next begins; a repeat could otherwise hide a skipped row.
  EXPECT_EQ(ids.size(), 5003);
  EXPECT_DOUBLE_EQ(total, 10006);
  const auto no_depot = content(core::get_default_depot_name());
  // Both rows count here, the one with a NULL depot and the one with an empty text.
  EXPECT_EQ(std::count_if(no_depot.begin(), no_depot.end(), [](const auto& r) { return r.name == "Depo yok"; }), 2);
  const auto unknown = content("Unknown");
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown.front().id, gone);
  EXPECT_TRUE(content("Eski").empty());
}

TEST_F(DepotDb, StockTestOfADeleteGoesByNameOverTheThreeKinds) {
  depots->add_item(core::db::Depot{.name = QStringLiteral("Depo A")});
  depots->add_item(core::db::Depot{.name = QStringLiteral("Depo B")});
  depots->add_item(core::db::Depot{.name = QStringLiteral("Depo B")});
  put("Ziynet", "Çeyrek", 0, 100, "Depo A");  // emptied row: still ties the depot
  put("Scrap", "Hurda", 4, 100, "Depo B");     // held by one of two depots named "Depo B"
  // All three kinds must be passed, since "Depo A" is tied by a coin row and "Depo B" by a scrap
  // row. The last case, "depo a", shows that the name is compared with its case.
  const std::vector<stock::StockManager*> all{product.get(), scrap.get(), ziynet.get()};
  struct Case {
    const char* depot;
    bool holds;
  } cases[] = {{"Depo A", true}, {"Depo B", true}, {"Şube", false}, {"depo a", false}};
  for (const Case& c : cases) EXPECT_EQ(stock::depot_holds_stock(all, c.depot), c.holds) << c.depot;

  // The limit counts characters, not bytes: "Ş" takes two bytes in UTF-8, so these 100 letters
  // make 200 bytes and still pass.
  EXPECT_NO_THROW(stock::check_depot_name_length(QString(100, QChar(0x015E))));
  EXPECT_THROW(stock::check_depot_name_length(QString(101, 'a')), core::ValidationError);
}

// Stock written in the transaction that created its depot finds that depot: added, removed first in
// first out, a piece added and removed by its barcode, all before the commit.
TEST_F(DepotDb, StockWritesFindTheDepotTheirTransactionCreated) {
  // Each call is given the same cursor. The new depot is not committed yet, so a lookup made on
  // another connection would not find "Vitrin" by the usual isolation rules.
  db().transaction_scope([&](core::Cursor& cur) {
    depots->add_item(core::db::Depot{.name = QStringLiteral("Vitrin")}, &cur);
    product->add_or_update_stock(QStringLiteral("Yüzük"), 3, 100, QStringLiteral("Vitrin"), &cur);
    EXPECT_TRUE(product->remove_stock(QStringLiteral("Yüzük"), 1, QStringLiteral("Vitrin"), &cur));
    StockItem piece{.item_type = QStringLiteral("Bilezik"), .quantity = 1.0, .depot_name = QStringLiteral("Vitrin")};
    piece.unique_barcode = QStringLiteral("V-1");
    product->add_item(piece, &cur);
    EXPECT_TRUE(product->remove_stock_by_barcodes({QStringLiteral("V-1")}, QStringLiteral("Vitrin"), &cur));
  });
  const core::Rows rows = db().fetch_all(QStringLiteral(
      "SELECT s.item_type_name, s.quantity FROM stock_items s JOIN depots d ON d.id = s.depot_id "
      "WHERE d.name = 'Vitrin' AND s.is_deleted = 0"));
  // Just the bulk row is left: 3 rings less 1 make 2, and the piece "V-1" no longer counts as live
  // stock.
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value(QStringLiteral("item_type_name")).toString(), QStringLiteral("Yüzük"));
  EXPECT_EQ(rows[0].value(QStringLiteral("quantity")).value<core::Decimal>().to_double(), 2.0);
}

TEST_F(DepotDb, FormRefusalsComeInOrder) {
  struct Case {
    stock::TransferForm form;
    QString title, text;
    double quantity;
  };
  const QString empty = "Lütfen tüm alanları doldurun (ürün ve Miktar).";
  // Each form breaks one rule or several, and the first broken one decides: empty fields, then
  // equal depots, then the quantity. The fifth form has equal depots and a quantity of 0 and gets
  // the depot message. Comma and point are both taken as the decimal sign, so "1,5" is 1.5 and
  // "12.125" keeps its three places.
  const Case cases[] = {
      {{"Merkez", "Merkez", "", "1"}, "Uyarı", empty, 0},  // empty product before equal depots
      {{"Merkez", "Şube", "  ", "1"}, "Uyarı", empty, 0},
      {{"Merkez", "Şube", "Çeyrek", ""}, "Uyarı", empty, 0},
      {{"", "Şube", "Çeyrek", "1"}, "Uyarı", empty, 0},
      {{"Merkez", "Merkez", "Çeyrek", "0"}, "Uyarı", "Kaynak ve hedef depolar farklı olmalıdır.", 0},
      {{"Merkez", "Şube", "Çeyrek", "0"}, "Hata", "Geçersiz miktar.", 0},
      {{"Merkez", "Şube", "Çeyrek", "0,000"}, "Hata", "Geçersiz miktar.", 0},
      {{"Merkez", "Şube", "Çeyrek", "1,5"}, "", "", 1.5},
      {{"Merkez", "Şube", " Çeyrek ", "12.125"}, "", "", 12.125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.product.toStdString() + "/" + c.form.quantity_text.toStdString());
    const stock::TransferCheck check = stock::check_transfer_form(c.form);
    if (c.title.isEmpty()) {
      EXPECT_FALSE(check.refusal);
      EXPECT_DOUBLE_EQ(check.quantity, c.quantity);
    } else {
      ASSERT_TRUE(check.refusal);
      EXPECT_EQ(check.refusal->title, c.title);
      EXPECT_EQ(check.refusal->text, c.text);
    }
  }
  // The argument is a position in a list of kinds, so changing that order would move stock of the
  // wrong kind.
  EXPECT_EQ(stock::depot_transfer_stock_type(0), "Product");
  EXPECT_EQ(stock::depot_transfer_stock_type(1), "Scrap");
  EXPECT_EQ(stock::depot_transfer_stock_type(2), "Ziynet");
}

TEST_F(DepotDb, PieceCountAndProductList) {
  put("Product", "Bilezik", 1, 100, "Merkez", "B-1", 5);
  // An emptied piece is not available: with "B-0" at 0, just "B-1" counts, hence the "Mevcut: 1
  // Adet" below.
  put("Product", "Bilezik", 0, 100, "Merkez", "B-0", 5);
  put("Product", "bilezik", 1, 100, "Merkez", "B-2", 5);  // another name to the exact count
  put("Product", "Çanta", 1, 1, "Merkez");
  put("Product", "Zincir", 1, 1, "Merkez");
  put("Product", "ayar", 2, 1, "Merkez");
  put("Product", "Zincir", 2, 2, "Merkez");
  put("Product", "Kolye", 1, 1, "Şube");

  // 1.5 of "Bilezik" breaks both rules, as it is not whole and more than the one piece held, and
  // the whole-number message wins. "Zincir" passes with 2.0 because its two rows are summed, 1 + 2
  // = 3.
  struct Case {
    QString item;
    double qty;
    QString text;
  } cases[] = {
      {"Bilezik", 1.5, "Altın transferi tam sayı (Adet) olmalıdır."},
      {"Bilezik", 2, "'Merkez' deposunda yeterli 'Bilezik' yok.\nMevcut: 1 Adet"},
      {"Yazılmış", 1, "'Merkez' deposunda yeterli 'Yazılmış' yok.\nMevcut: 0 Adet"},
      {"Bilezik", 1, ""},
      {"Zincir", 2.0, ""},
  };
  for (const Case& c : cases) {
    const stock::PieceCheck check = stock::check_piece_transfer(*product, c.item, "Merkez", c.qty);
    if (c.text.isEmpty()) {
      EXPECT_FALSE(check.refusal) << c.item.toStdString();
      EXPECT_EQ(check.pieces, static_cast<int>(c.qty));
    } else {
      ASSERT_TRUE(check.refusal) << c.item.toStdString();
      EXPECT_EQ(check.refusal->text, c.text);
    }
  }
  // Each name is listed once even when several rows carry it. The order goes by character code, so
  // capitals come before small letters and "Çanta" comes last.
  EXPECT_EQ(stock::depot_transfer_products(*product, "Merkez"),
            (QStringList{"Bilezik", "Zincir", "ayar", "bilezik", "Çanta"}));
  EXPECT_TRUE(stock::depot_transfer_products(*product, "").isEmpty());
}

TEST_F(DepotDb, BulkTransferOldestFirstAtAverageCostWithItsLogRow) {
  const QString older = put("Scrap", "Hurda 22", 5, 100, "Merkez", QString(), 0, 3);
  const QString newer = put("Scrap", "Hurda 22", 5, 200, "Merkez", QString(), 0, 1);
  const QString piece = put("Scrap", "Hurda 22", 1, 900, "Merkez", "H-1", 0, 5);  // barcoded: not walked
  // The 7 are taken as all 5 of the older row and 2 of the newer, which leaves 0 and 3. The
  // barcoded row is the oldest of all, so it would be the first to go if the walk did not pass
  // over it.
  stock::transfer_bulk(*scrap, *log, "Scrap", "Hurda 22", 7, "Merkez", "Şube", "Ayşe");

  EXPECT_DOUBLE_EQ(number(row(older), "quantity"), 0);
  EXPECT_DOUBLE_EQ(number(row(newer), "quantity"), 3);
  EXPECT_DOUBLE_EQ(number(row(piece), "quantity"), 1);
  const core::Rows moved = db().fetch_all("SELECT * FROM stock_items WHERE depot_id = %s", {depot_id("Şube")});
  // Two source rows arrive as a single row in the target, priced at the weighted average: (500 +
  // 400) / 7, about 128.5714.
  ASSERT_EQ(moved.size(), 1);
  EXPECT_DOUBLE_EQ(number(moved[0], "quantity"), 7);
  EXPECT_NEAR(number(moved[0], "purchase_price_base"), (5 * 100 + 2 * 200) / 7.0, 1e-4);  // kept to 4 places

  const core::Rows logged = log_rows();
  // One transfer gives one log row with the full 7, however many rows it drew from.
  ASSERT_EQ(logged.size(), 1);
  EXPECT_EQ(logged[0].value("item_type").toString(), "Scrap");
  EXPECT_EQ(logged[0].value("product_name").toString(), "Hurda 22");
  EXPECT_EQ(logged[0].value("operation_type").toString(), "Transfer");
  EXPECT_DOUBLE_EQ(number(logged[0], "quantity"), 7);
  EXPECT_EQ(logged[0].value("source").toString(), "Merkez");
  EXPECT_EQ(logged[0].value("destination").toString(), "Şube");
  EXPECT_EQ(logged[0].value("description").toString(), "Yığın Transferi");
  EXPECT_EQ(logged[0].value("user").toString(), "Ayşe");
}

TEST_F(DepotDb, BulkRefusalsAndAFailingLogLeaveTheStockAsItWas) {
  put("Ziynet", "Çeyrek", 5, 100, "Merkez");
  // Taken once for both cases: as each refusal must change nothing, the same text has to hold
  // after every one.
  const QString before = snapshot();
  struct Case {
    double qty;
    QString target;
    QString text;
  } cases[] = {
      {6, "Şube", "Yetersiz stok! İstenen: 6.0, Mevcut: 5.0"},
      {1, "Yok", "Depo bulunamadı."},
  };
  for (const Case& c : cases) {
    try {
      stock::transfer_bulk(*ziynet, *log, "Ziynet", "Çeyrek", c.qty, "Merkez", c.target, "Ayşe");
      // Reached just when the transfer returns normally, so a missing refusal is reported instead
      // of passing silently.
      ADD_FAILURE() << "no refusal";
    } catch (const core::ValidationError& e) {
      EXPECT_EQ(e.qmessage(), c.text);
    }
    EXPECT_EQ(snapshot(), before);
  }

  // The trigger makes the log insert fail on the server, so the stock writes of the same
  // transaction have to be rolled back with it.
  db().execute_non_query(
      "CREATE TRIGGER refuse_log BEFORE INSERT ON stock_movements FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'log refused'");
  try {
    stock::transfer_bulk(*ziynet, *log, "Ziynet", "Çeyrek", 2, "Merkez", "Şube", "Ayşe");
    ADD_FAILURE() << "the failing log passed";
  } catch (const core::ValidationError&) {
    ADD_FAILURE() << "a failed log write read as a stock refusal";
  } catch (const std::exception&) {
  }
  db().execute_non_query("DROP TRIGGER refuse_log");
  EXPECT_EQ(snapshot(), before);
}

// Adds four barcoded bracelets, B1 to B4, to the depot fixture, each in "Merkez" with a history
// that starts with its purchase.
class PieceTransfer : public DepotDb {
 protected:
  void SetUp() override {
    DepotDb::SetUp();
    for (int i = 1; i <= 4; ++i) {
      const QString code = QStringLiteral("B%1").arg(i);
      // ids counts from 0 while the codes count from 1, so ids[0] is the row of B1.
      ids << put("Product", "Bilezik", 1, 100, "Merkez", code, 5 + i);
      history->register_buy(code, "Bilezik", 5 + i, "22", "Tedarikçi", 100, "Nakit");
    }
  }
  QJsonArray movements(const QString& code) {
    // A barcode without a history makes value() throw, so the test fails instead of reading it as
    // an empty list.
    const core::Row r = db().fetch_one("SELECT movements_json FROM barcode_history WHERE barcode = %s", {code}).value();
    return QJsonDocument::fromJson(r.value("movements_json").toString().toUtf8()).array();
  }
  QStringList ids;
};

TEST_F(PieceTransfer, ThreePiecesMoveWithTheirHistoriesAndOneLogRow) {
  // The codes are given out of order on purpose of the check: the log description below must
  // repeat them as B3, B1, B2.
  stock::transfer_pieces(*product, *history, *log, "Bilezik", 3, {"B3", "B1", "B2"}, "Merkez", "Şube", "Ayşe");
  const QString sube = depot_id("Şube");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(row(ids[i]).value("depot_id").toString() == sube, i < 3) << i;
  for (const char* code : {"B1", "B2", "B3"}) {
    const QJsonArray m = movements(code);
    // The purchase from SetUp plus the transfer; B4, which was not picked, keeps its single entry.
    ASSERT_EQ(m.size(), 2) << code;
    EXPECT_EQ(m.last()["from"].toString(), "Merkez");
    EXPECT_EQ(m.last()["to"].toString(), "Şube");
    EXPECT_EQ(m.last()["desc"].toString(), "Depo Transferi (Bilezik)");
    EXPECT_EQ(m.last()["user"].toString(), "Ayşe");
  }
  EXPECT_EQ(movements("B4").size(), 1);
  const core::Rows logged = log_rows();
  ASSERT_EQ(logged.size(), 1);
  EXPECT_EQ(logged[0].value("item_type").toString(), "Product");
  EXPECT_DOUBLE_EQ(number(logged[0], "quantity"), 3);
  EXPECT_EQ(logged[0].value("description").toString(), "Barkodlu Transfer: B3, B1, B2");
  // Every moved piece queues its own update for the sync, although the three share one log row.
  EXPECT_EQ(count("local_sync_queue WHERE table_name = 'stock_items' AND action_type = 'UPDATE'"), 3);
}

TEST_F(PieceTransfer, OneBrokenPieceLeavesEveryRowAndHistoryUnchanged) {
  const QString before = snapshot();
  // The second piece's row refuses its write, after the first one has been moved.
  db().execute_non_query(
      "CREATE TRIGGER stop_b2 BEFORE UPDATE ON stock_items FOR EACH ROW "
      "BEGIN IF NEW.unique_barcode = 'B2' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
  // Any exception will do here; what counts is the snapshot below, where B1, moved before the
  // failure, must be back in "Merkez" with its history unchanged.
  EXPECT_ANY_THROW(
      stock::transfer_pieces(*product, *history, *log, "Bilezik", 3, {"B1", "B2", "B3"}, "Merkez", "Şube", "Ayşe"));
  db().execute_non_query("DROP TRIGGER stop_b2");
  EXPECT_EQ(snapshot(), before);

  // A picked piece that left the source meanwhile: refused by its code, nothing moves.
  db().execute_non_query("UPDATE stock_items SET depot_id = %s WHERE unique_barcode = 'B3'", {depot_id("Şube")});
  // A new snapshot is needed because the direct update above has itself changed the row of B3.
  const QString moved_away = snapshot();
  try {
    // B1 is still in the source and comes first in the list, so it would show as moved if the
    // missing B3 did not undo or stop the whole transfer.
    stock::transfer_pieces(*product, *history, *log, "Bilezik", 2, {"B1", "B3"}, "Merkez", "Şube", "Ayşe");
    ADD_FAILURE() << "a missing piece passed";
  } catch (const core::ValidationError& e) {
    EXPECT_TRUE(e.qmessage().contains("B3")) << e.qmessage().toStdString();
  }
  EXPECT_EQ(snapshot(), moved_away);
}

TEST_F(PieceTransfer, ADeletedTwinOfTheTargetNeverReceivesThePiece) {
  // "Şube" deleted and added again: the live one must get the piece.
  const QString old_id = depot_id("Şube");
  depots->delete_item(old_id);
  depots->add_item(core::db::Depot{.name = QStringLiteral("Şube")});
  const QString live_id = depot_id("Şube");
  // If both ids were equal, the last check could not tell the live depot from the deleted one, so
  // the test stops here.
  ASSERT_NE(live_id, old_id);
  stock::transfer_pieces(*product, *history, *log, "Bilezik", 1, {"B1"}, "Merkez", "Şube", "Ayşe");
  EXPECT_EQ(row(ids[0]).value("depot_id").toString(), live_id);
}

}  // namespace
