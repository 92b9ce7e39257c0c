#include "core/errors.h"
#include "test_sale_posting_fixture.h"

#include "core/database/db_connector.h"
#include "core/database/db_embedded.h"
#include "core/database/server_supervisor.h"
#include "cloud_standin/loopback_server.h"
#include "core/config.h"
#include "modules/cash/currency_manager.h"
#include "support/other_session.h"
#include "support/test_database.h"

#include <QDate>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cmath>
#include <csignal>
#include <httplib.h>
#include <limits>
#include <thread>

using saletest::cash_part;
using saletest::card_part;
using saletest::credit_part;
using saletest::Json;
using saletest::PosDb;

namespace {

// Writes its row and its change event, then fails: the last write of a sale.
class FailingTaxApplicationManager : public tax::TaxApplicationManager {
 public:
  using TaxApplicationManager::TaxApplicationManager;
  void add_item(const core::db::TaxApplication& item, core::Cursor* cursor = nullptr) override {
    TaxApplicationManager::add_item(item, cursor);
    throw core::DatabaseError(QStringLiteral("disk dolu"));
  }
};

class SaleFaults : public PosDb {
 protected:
  void SetUp() override {
    PosDb::SetUp();
    stock_mgr->add_or_update_stock(QStringLiteral("Yüzük"), 5, 750, QStringLiteral("Merkez"));
    put_piece(QStringLiteral("Bilezik"), QStringLiteral("B-100"), 10.5, 2000);
  }

  static Json line(const char* type, double qty, double subtotal, const Json& barcodes = Json()) {
    Json l{{"type", type}, {"quantity", qty}, {"unit_price", subtotal / qty}, {"subtotal", subtotal},
           {"currency", "TRY"}, {"depot_name", "Merkez"}};
    if (!barcodes.is_null()) l["unique_barcode"] = barcodes;
    return l;
  }

  Json context(const Json& lines, const Json& parts, bool is_sale = true) {
    return Json{{"cart", lines},          {"person_name", "Ayşe Yılmaz"}, {"stock_type", "Product"},
                {"is_sale", is_sale},     {"payment_breakdown", parts},   {"products_sold_data", lines},
                {"display_currency", "TRY"}};
  }

  Json ring_sale() {
    return context(Json::array({line("Yüzük", 2, 2000), line("Bilezik", 1, 2500, Json::array({"B-100"}))}),
                   Json::array({cash_part(cash_id, 2500), card_part(card_id, 2000)}));
  }

  // Runs the posting, expects it to fail with `message` and to leave every table as it was.
  void expect_refused(sales::TransactionService& service, const Json& ctx, const QString& message) {
    const QMap<QString, qint64> before = counts();
    const double rings = stock_qty(QStringLiteral("Yüzük"));
    try {
      service.process_pos_transaction(ctx);
      ADD_FAILURE() << "posting succeeded";
    } catch (const std::exception& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), message);
    }
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), rings);
    EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT is_sold FROM barcode_history WHERE barcode = 'B-100'"))
                  ->value(QStringLiteral("is_sold")).toLongLong(),
              0);
  }
};

TEST_F(SaleFaults, FailureAtTheLastWriteLeavesNothingBehind) {
  sales::PosManagers m = all_managers();
  FailingTaxApplicationManager failing(*dm);
  m.tax_application_manager = &failing;
  expect_refused(make_service(m), ring_sale(), QStringLiteral("Veritabanı hatası: disk dolu"));
  // The same posting goes through once the last write works.
  make_service().process_pos_transaction(ring_sale());
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 3.0);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("tax_applications")), 1);
}

TEST_F(SaleFaults, PaymentAccountWithoutTransactionManagerFailsThePosting) {
  Json ctx = ring_sale();
  ctx["payment_breakdown"][1] = card_part(QStringLiteral("unknown-card"), 2000, "Eski Kart");
  expect_refused(make_service(), ctx, QStringLiteral("Ödeme hesabı bulunamadı: Eski Kart"));
}

TEST_F(SaleFaults, MissingStockFailsWithTheLedgerText) {
  expect_refused(make_service(),
                 context(Json::array({line("Yüzük", 9, 9000)}), Json::array({cash_part(cash_id, 9000)})),
                 QStringLiteral("Stok düşümü yapılamadı: Yüzük / Merkez / 9.0"));
  expect_refused(make_service(),
                 context(Json::array({line("Bilezik", 1, 2500, Json::array({"B-999"}))}),
                         Json::array({cash_part(cash_id, 2500)})),
                 QStringLiteral("Barkodlu stok düşümü yapılamadı: B-999 / Merkez"));
  Json elsewhere = line("Bilezik", 1, 2500, Json("B-100"));
  elsewhere["depot_name"] = "Vitrin";
  expect_refused(make_service(), context(Json::array({elsewhere}), Json::array({cash_part(cash_id, 2500)})),
                 QStringLiteral("Barkodlu stok düşümü yapılamadı: B-100 / Vitrin"));
}

TEST_F(SaleFaults, FailedStockAddFailsThePurchase) {
  Json nowhere = line("Yüzük", 3, 2400);
  nowhere["depot_name"] = "Olmayan Depo";
  const QMap<QString, qint64> before = counts();
  EXPECT_THROW(make_service().process_pos_transaction(
                   context(Json::array({nowhere}), Json::array({cash_part(cash_id, 2400)}), false)),
               core::ValidationError);
  EXPECT_EQ(counts(), before);

  Json pieces = line("Kolye", 1, 900, Json::array({"K-1"}));
  pieces["depot_name"] = "Olmayan Depo";
  expect_refused(make_service(), context(Json::array({pieces}), Json::array({cash_part(cash_id, 900)}), false),
                 QStringLiteral("Depo bulunamadı: Olmayan Depo"));
  expect_refused(make_service(),
                 context(Json::array({line("Yüzük", 0.0, 0.0)}), Json::array({cash_part(cash_id, 1)}), false),
                 QStringLiteral("Stok eklenemedi: Yüzük / Merkez / 0.0"));
}

TEST_F(SaleFaults, UnwritableMovementLogFailsThePosting) {
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER refuse_moves BEFORE INSERT ON stock_movements FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'log kapalı'"));
  const QMap<QString, qint64> before = counts();
  EXPECT_THROW(make_service().process_pos_transaction(ring_sale()), core::DatabaseError);
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 5.0);
}

TEST_F(SaleFaults, TradeInPieceWithoutBarcodeOrWeightIsRefusedBeforePosting) {
  core::db::ProductDefinition gold{.product_name = QStringLiteral("Hurda")};
  products->add_item(gold);
  for (const Json& piece : {Json{{"barcode", "T-1"}, {"gram", 0}}, Json{{"barcode", " "}, {"gram", 2.5}}}) {
    Json ctx = ring_sale();
    ctx["payment_breakdown"].push_back(Json{{"method_type", "product"},
                                            {"account_id", "Hurda"},
                                            {"amount", 2},
                                            {"amount_base", 1000},
                                            {"gold_details", Json::array({Json{{"barcode", "T-9"}, {"gram", 3.5}}, piece})}});
    expect_refused(make_service(), ctx,
                   QStringLiteral("Takas altın parçası geçersiz (barkod veya gram eksik): Hurda"));
  }
}

// A negative or unreadable cash or card amount would book money the wrong way while the debt
// stays whole: the posting refuses it before any write.
TEST_F(SaleFaults, InvalidCashOrCardAmountIsRefusedBeforePosting) {
  struct Case {
    const char* name;
    const char* key;
    Json value;
  };
  const Case cases[] = {
      {"negative cash", "amount", -500.0},
      {"negative original", "total_val", -1.0},
      {"negative base", "base_amount", "-500"},
      {"unreadable text", "amount_base", "beş yüz"},
      {"list", "total_val", Json::array({500})},
      {"not a number", "amount", std::numeric_limits<double>::quiet_NaN()},
      {"infinite", "base_amount", std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json ctx = ring_sale();
    ctx["payment_breakdown"][0][c.key] = c.value;
    expect_refused(make_service(), ctx, QStringLiteral("Geçersiz ödeme tutarı: Ana Kasa"));
  }
  Json card = ring_sale();
  card["payment_breakdown"][1]["amount"] = -2000;
  expect_refused(make_service(), card, QStringLiteral("Geçersiz ödeme tutarı: Ziraat Kart"));
  // Zero and texts the screens read as numbers still post.
  Json fine = ring_sale();
  fine["payment_breakdown"][0]["amount"] = "2.500,00";
  fine["payment_breakdown"].push_back(cash_part(cash_id, 0));
  EXPECT_NO_THROW(make_service().process_pos_transaction(fine));
}

// Movements name the customer or supplier: every name a person may have fits, sold to or bought from.
TEST_F(SaleFaults, LongestPersonNamePostsBothWays) {
  const QString name = QString(QStringLiteral("Şükrü Öztürk Ğ")).repeated(11).left(150);
  ASSERT_EQ(name.size(), 150);
  Json sale = ring_sale();
  sale["person_name"] = name.toStdString();
  make_service().process_pos_transaction(sale);
  Json purchase = context(Json::array({line("Yüzük", 1, 700)}), Json::array({cash_part(cash_id, 700)}), false);
  purchase["person_name"] = name.toStdString();
  make_service().process_pos_transaction(purchase);
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM stock_movements WHERE destination = %s"), {name})
                ->value(QStringLiteral("n")).toLongLong(),
            2);
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM stock_movements WHERE source = %s"), {name})
                ->value(QStringLiteral("n")).toLongLong(),
            1);
}

TEST_F(SaleFaults, SaleNeedsTheTaxApplicationManagerButAPurchaseDoesNot) {
  sales::PosManagers m = all_managers();
  m.tax_application_manager = nullptr;
  expect_refused(make_service(m), ring_sale(), QStringLiteral("tax_application_manager is required for POS sales."));
  const Json bought = make_service(m).process_pos_transaction(
      context(Json::array({line("Yüzük", 1, 700)}), Json::array({cash_part(cash_id, 700)}), false));
  EXPECT_EQ(bought, Json({{"generated_barcodes", Json::array()}}));
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 6.0);
}

TEST_F(SaleFaults, MissingKeysAreNamedInQuotes) {
  for (const char* key : {"cart", "person_name", "stock_type", "is_sale", "payment_breakdown", "products_sold_data",
                          "display_currency"}) {
    Json ctx = ring_sale();
    ctx.erase(key);
    expect_refused(make_service(), ctx, QLatin1Char('\'') + QString::fromLatin1(key) + QLatin1Char('\''));
  }
  sales::PosManagers m = all_managers();
  m.customer_history_manager = nullptr;
  expect_refused(make_service(m), ring_sale(), QStringLiteral("'customer_history_manager'"));
  m = all_managers();
  m.card_managers.reset();
  expect_refused(make_service(m), ring_sale(), QStringLiteral("'card_managers'"));
  m = all_managers();
  m.ziynet_manager = nullptr;
  Json coins = ring_sale();
  coins["stock_type"] = "Ziynet";
  expect_refused(make_service(m), coins, QStringLiteral("'ziynet_manager'"));
}

TEST_F(SaleFaults, MixedCurrencyCartWithoutARateIsRefused) {
  Json ctx = ring_sale();
  ctx["cart"][0]["currency"] = "USD";
  expect_refused(make_service(), ctx, QStringLiteral("Kur bulunamadı: USD -> TRY"));
}

// A part in another currency that comes without its display value is counted through the rate:
// read at one to one, 100 USD would have settled 100 TRY of the cart.
TEST_F(SaleFaults, ForeignPaymentPartWithoutDisplayValueNeedsARate) {
  Json ctx = ring_sale();
  Json dollars = cash_part(cash_id, 100);
  dollars.erase("amount_base");
  dollars["currency"] = "USD";
  ctx["payment_breakdown"][0] = dollars;
  expect_refused(make_service(), ctx, QStringLiteral("Kur bulunamadı: USD -> TRY"));

  // The same part in the cart's own currency needs no rate.
  Json lira = cash_part(cash_id, 2500);
  lira.erase("amount_base");
  ctx["payment_breakdown"][0] = lira;
  make_service().process_pos_transaction(ctx);
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 3.0);
}

TEST_F(SaleFaults, ForeignPaymentPartWithoutDisplayValueCountsAtTheRate) {
  cloud_standin::LoopbackServer feed;
  feed.server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"USD": {"Alış": "30,00", "Satış": "30,00"}})", "application/json");
  });
  feed.start();
  qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(feed.base_url() + "/kurlar.json"));
  qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(feed.base_url() + "/today.json"));
  const QString cache = core::get_app_data_directory() + QStringLiteral("/rates_cache.json");
  QFile::remove(cache);
  {
    cash::CurrencyManager rates;
    sales::TransactionService service(*dm, all_managers(), &rates);
    Json dollars = cash_part(cash_id, 100);
    dollars.erase("amount_base");
    dollars["currency"] = "USD";
    Json ctx = context(Json::array({Json{{"type", "Hizmet"}, {"quantity", 1}, {"subtotal", 5000}}}),
                       Json::array({dollars}));
    ctx["products_sold_data"] = Json::array();
    service.process_pos_transaction(ctx);
  }
  QFile::remove(cache);
  qunsetenv("RIDODA_RATES_URL");
  qunsetenv("RIDODA_RATES_FALLBACK_URL");
  const auto event = db().fetch_one(QStringLiteral("SELECT debt_original FROM customer_history_events"));
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(dec(event->value(QStringLiteral("debt_original"))), 2000.0) << "100 USD settle 3,000 of 5,000";
}

// The amount left on the account, through the ledger line of postings without stock lines.
TEST_F(SaleFaults, OutstandingAmountTable) {
  struct Case {
    double grand_total;
    Json parts;
    double debt;
  };
  Json goods{{"method_type", "product"}, {"account_id", "Ürün"}, {"amount", 1}, {"amount_base", 1000}};
  const Case cases[] = {
      {1000, Json::array({cash_part(cash_id, 1000)}), 0.0},
      {1000, Json::array({goods}), 0.0},
      {1000, Json::array({cash_part(cash_id, 600), credit_part(400)}), 400.0},
      {1000, Json::array({cash_part(cash_id, 995.5)}), 4.5},
      {1000.005, Json::array({cash_part(cash_id, 1000)}), 0.0},
      {1000, Json::array({cash_part(cash_id, 0), credit_part(1000)}), 1000.0},
  };
  for (const Case& c : cases) {
    Json ctx = context(Json::array({Json{{"type", "Hizmet"}, {"quantity", 1}, {"subtotal", c.grand_total}}}), c.parts);
    ctx["products_sold_data"] = Json::array();
    make_service().process_pos_transaction(ctx);
  }
  // Queue order is posting order.
  const core::Rows events = db().fetch_all(QStringLiteral(
      "SELECT e.debt_original FROM customer_history_events e JOIN local_sync_queue q ON q.record_id = e.id "
      "AND q.table_name = 'customer_history_events' ORDER BY q.id"));
  ASSERT_EQ(events.size(), static_cast<qsizetype>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(dec(events[static_cast<qsizetype>(i)].value(QStringLiteral("debt_original"))), cases[i].debt) << i;
  }
}

TEST_F(SaleFaults, LongProductSummaryIsCut) {
  // "Bilezik, " x5 + "Yüzükk" joins to 51 characters; 50 would be taken whole.
  Json lines = Json::array();
  for (int i = 0; i < 5; ++i) lines.push_back(Json{{"type", "Bilezik"}, {"subtotal", 0}});
  lines.push_back(Json{{"type", "Yüzükk"}, {"subtotal", 0}});
  Json ctx = context(lines, Json::array());
  ctx["products_sold_data"] = Json::array();
  ctx["is_sale"] = false;
  make_service().process_pos_transaction(ctx);
  const auto ev = db().fetch_one(QStringLiteral("SELECT description FROM customer_history_events"));
  const Json desc = core::json::parse(ev->value(QStringLiteral("description")).toString().toStdString());
  EXPECT_EQ(desc["main_product"], "Bilezik, Bilezik, Bilezik, Bilezik, Bilezik, Yü...");
  EXPECT_EQ(desc["mode"], "ProductPurchase (POS)");
  EXPECT_FALSE(desc.contains("exchange_items"));
  EXPECT_FALSE(desc.contains("tax_snapshot"));
}

// The reply to COMMIT never arrives: the posting looks its sale row up to say what happened.
TEST_F(SaleFaults, LostCommitReplyIsSettledByTheSaleRow) {
  const QMap<QString, qint64> before = counts();
  std::atomic<int> commits{0};
  db().set_commit_probe_for_tests([&](bool committed, unsigned long) {
    if (committed && commits++ == 0)
      throw core::DatabaseError(QStringLiteral("2013 (HY000): Lost connection to server during query"), 2013);
  });
  const Json result = make_service().process_pos_transaction(ring_sale());
  db().set_commit_probe_for_tests({});
  const QString sale_id = QString::fromStdString(result.at("sale_id").get<std::string>());
  EXPECT_EQ(managertest::count(db(), QStringLiteral("sales")), before.value(QStringLiteral("sales")) + 1);
  EXPECT_TRUE(db().fetch_one(QStringLiteral("SELECT id FROM sales WHERE id = %s"), {sale_id}));
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 3.0);

  // The connection is killed with the COMMIT not yet sent: the server drops the whole sale.
  const QMap<QString, qint64> after_first = counts();
  put_piece(QStringLiteral("Bilezik"), QStringLiteral("B-101"), 10.5, 2000);
  const QMap<QString, qint64> with_piece = counts();
  std::atomic<bool> armed{true};
  db().set_commit_probe_for_tests([&](bool committed, unsigned long connection_id) {
    if (!committed && armed.exchange(false))
      testsupport::run_admin_statement(QStringLiteral("KILL %1").arg(connection_id));
  });
  Json again = context(Json::array({line("Yüzük", 1, 1000), line("Bilezik", 1, 2500, Json::array({"B-101"}))}),
                       Json::array({cash_part(cash_id, 3500)}));
  try {
    make_service().process_pos_transaction(again);
    ADD_FAILURE() << "a sale the server dropped was reported as posted";
  } catch (const core::DatabaseError& error) {
    const QString text = error.qmessage();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Veritabanı hatası: "))) << error.what();
    EXPECT_TRUE(text.endsWith(QStringLiteral("İşlem kaydedilmedi; yeniden deneyebilirsiniz."))) << error.what();
    EXPECT_FALSE(text.contains(QStringLiteral("Stok"))) << error.what();
  }
  db().set_commit_probe_for_tests({});
  EXPECT_EQ(counts(), with_piece);
  EXPECT_NE(after_first, with_piece);
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 3.0);
}

// Other sessions holding the stock rows. A lock wait that runs out on every try: the cashier reads a
// database text, never a shortage. A deadlock the server breaks by undoing the posting: the
// posting begins again, waits its turn and is written once.
TEST_F(SaleFaults, LockWaitAndDeadlockAreDatabaseFailuresNotShortages) {
  testsupport::run_admin_statement(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 1"));
  const std::shared_ptr<void> restore(nullptr, [](void*) {
    testsupport::run_admin_statement(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 50"));
  });
  // Connections made now take the short wait; the fixture's keep the long one.
  auto adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), database_name());
  adapter->connect();
  core::db::DataManager shop(*adapter, QStringLiteral("Kuyumcu"));
  sales::TransactionService service(shop, all_managers(), nullptr);
  const QMap<QString, qint64> before = counts();

  {
    testsupport::OtherSession other(database_name());
    other.run(QStringLiteral("SELECT id FROM stock_items WHERE item_type_name = 'Yüzük' FOR UPDATE"));
    try {
      service.process_pos_transaction(ring_sale());
      ADD_FAILURE() << "posted past another session's lock";
    } catch (const core::DatabaseError& error) {
      const QString text = error.qmessage();
      EXPECT_TRUE(text.startsWith(QStringLiteral("Veritabanı hatası: Lock wait timeout exceeded"))) << error.what();
      EXPECT_TRUE(text.endsWith(QStringLiteral("İşlem yeniden denenebilir."))) << error.what();
      EXPECT_FALSE(text.contains(QStringLiteral("stok düşümü"), Qt::CaseInsensitive)) << error.what();
    }
    EXPECT_EQ(counts(), before);
  }
  {
    // The other session has done more work, so the server picks the posting as the victim.
    testsupport::run_admin_statement(QStringLiteral("CREATE TABLE `") + database_name() +
                                     QStringLiteral("`.heavy (id INT PRIMARY KEY)"));
    testsupport::run_admin_statement(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 50"));
    std::optional<testsupport::OtherSession> other(std::in_place, database_name());
    other->run(QStringLiteral("INSERT INTO heavy SELECT seq FROM seq_1_to_500"));
    // By its key: a scan would lock the rings' rows as well.
    const QString piece = db().fetch_one(QStringLiteral("SELECT id FROM stock_items WHERE unique_barcode = 'B-100'"))
                              ->value(QStringLiteral("id"))
                              .toString();
    other->run(QStringLiteral("SELECT id FROM stock_items WHERE id = '%1' FOR UPDATE").arg(piece));
    const qint64 deadlocks_before = testsupport::server_status_value("Innodb_deadlocks");
    sales::TransactionService& patient = make_service();
    std::optional<Json> posted;
    QString refused;
    std::thread posting([&] {
      try {
        posted = patient.process_pos_transaction(ring_sale());
      } catch (const std::exception& e) {
        refused = QString::fromUtf8(e.what());
      }
    });
    EXPECT_TRUE(testsupport::some_session_waits_for_a_lock()) << "the posting never waited for the other session's lock";
    other->run(QStringLiteral("SELECT id FROM stock_items WHERE item_type_name = 'Yüzük' FOR UPDATE"));
    EXPECT_EQ(testsupport::server_status_value("Innodb_deadlocks"), deadlocks_before + 1);
    // The posting, begun again, waits for the rows the other session now holds.
    EXPECT_TRUE(testsupport::some_session_waits_for_a_lock());
    other.reset();
    posting.join();
    EXPECT_EQ(refused, QString());
    ASSERT_TRUE(posted);
    EXPECT_TRUE(db().fetch_one(QStringLiteral("SELECT id FROM sales WHERE id = %s"),
                               {QString::fromStdString(posted->at("sale_id").get<std::string>())}));
  }
  EXPECT_EQ(managertest::count(db(), QStringLiteral("sales")), before.value(QStringLiteral("sales")) + 1);
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 3.0);
  EXPECT_FALSE(db().fetch_one(QStringLiteral("SELECT id FROM stock_items WHERE unique_barcode = 'B-100'")));
  adapter->close();
}

// The shop on the program's own server, watched while it runs.
class SupervisedSale : public SaleFaults {
 protected:
  std::shared_ptr<core::BaseDBAdapter> make_adapter(const QString& name) override {
    core::EmbeddedDBManager::Options options = testsupport::seeded_server_options(folder_.path());
    // The shop set up before the kill must survive it, as it does in the program.
    options.extra_server_arguments.removeAll(QStringLiteral("--innodb-flush-log-at-trx-commit=0"));
    server_ = std::make_shared<core::MariaDBAdapter>(name, QString(), [options] {
      return std::make_unique<core::EmbeddedDBManager>(options);
    });
    return server_;
  }

  QTemporaryDir folder_{QStringLiteral("/tmp/ridoda-ls-XXXXXX")};
  std::shared_ptr<core::MariaDBAdapter> server_;
};

TEST_F(SupervisedSale, KilledServerComesBackAndTheNextSaleIsPosted) {
  core::ServerSupervisor supervisor(server_, 50);
  std::atomic<bool> restarted{false};
  QObject::connect(&supervisor, &core::ServerSupervisor::server_restarted, [&] { restarted = true; });
  ::kill(static_cast<pid_t>(server_->embedded_db_server()->child_pid()), SIGKILL);
  QElapsedTimer timer;
  timer.start();
  while (!restarted && timer.elapsed() < 90000) QThread::msleep(20);
  ASSERT_TRUE(restarted);
  const Json result = make_service().process_pos_transaction(ring_sale());
  EXPECT_TRUE(db().fetch_one(QStringLiteral("SELECT id FROM sales WHERE id = %s"),
                             {QString::fromStdString(result.at("sale_id").get<std::string>())}));
  EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), 3.0);
}

TEST(SaleReaders, NumberReaderTable) {
  struct Case {
    Json input;
    double def;
    double expected;
  };
  const Case cases[] = {
      {Json("1.234,56"), 0.0, 1234.56}, {Json("1,234.56"), 0.0, 1234.56}, {Json("12,5"), 0.0, 12.5},
      {Json("1,234,5"), 0.0, 0.0},      {Json("   "), 0.0, 0.0},         {Json(), 0.0, 0.0},
      {Json("abc"), 7.0, 7.0},          {Json(3), 0.0, 3.0},             {Json(" -2.5 "), 0.0, -2.5},
      {Json(false), 9.0, 0.0},          {Json("1e400"), 5.0, 5.0},       {Json::array(), 4.0, 4.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sales::TransactionService::_to_float(c.input, c.def), c.expected) << c.input.dump();
  }
}

TEST(SaleReaders, BarcodeListReader) {
  using sales::TransactionService;
  EXPECT_EQ(TransactionService::_to_barcode_list(Json("  A1 ")), QStringList({QStringLiteral("A1")}));
  EXPECT_EQ(TransactionService::_to_barcode_list(Json("A1,A2")), QStringList({QStringLiteral("A1,A2")}));
  EXPECT_EQ(TransactionService::_to_barcode_list(Json::array({"A1", "", "  B2 ", "A1"})),
            QStringList({QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("A1")}));
  EXPECT_TRUE(TransactionService::_to_barcode_list(Json(5)).isEmpty());
  EXPECT_TRUE(TransactionService::_to_barcode_list(Json("   ")).isEmpty());
}

}  // namespace
