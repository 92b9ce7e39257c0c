// Posting counter sales (three lines, a cash and a card part) against the raw floor: the statement
// log of one posting (its reads, row locks and writes) replayed through Connector/C, one transaction
// per posting, on a shop with 100,000 stock rows. Both are measured in the same run; the posting
// reports its time as a ratio to the floor.

#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/database/db_adapters.h"
#include "core/database/db_factory.h"
#include "core/ids.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/sales/sale_manager.h"
#include "modules/sales/transaction_service.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/tax/tax_engine.h"
#include "modules/tax/tax_managers.h"
#include "support/test_database.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kPostings = 1000;
constexpr int kStockRows = 100000;

const QString kProfile = QStringLiteral("55555555-5555-4555-8555-555555555555");
const QString kCash = QStringLiteral("aaaaaaaa-1111-4111-8111-11111111111a");
const QString kCard = QStringLiteral("cccccccc-1111-4111-8111-11111111111c");

// One plain Connector/C session: statements go out as prepared text, results are read and freed.
class RawSession {
 public:
  RawSession(const testsupport::TestServer& server, const QString& database) {
    mysql_ = mysql_init(nullptr);
    if (!mysql_ || !mysql_real_connect(mysql_, server.host.toUtf8().constData(), server.user.toUtf8().constData(),
                                       server.password.toUtf8().constData(),
                                       database.isEmpty() ? nullptr : database.toUtf8().constData(),
                                       static_cast<unsigned int>(server.port), nullptr, 0)) {
      throw std::runtime_error(std::string("raw connect: ") + (mysql_ ? mysql_error(mysql_) : "init"));
    }
    mysql_set_character_set(mysql_, "utf8mb4");
  }
  ~RawSession() { mysql_close(mysql_); }
  RawSession(const RawSession&) = delete;
  RawSession& operator=(const RawSession&) = delete;

  void run(const QByteArray& sql) {
    if (mysql_real_query(mysql_, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
      throw std::runtime_error(std::string("raw query: ") + mysql_error(mysql_) + " | " + sql.left(200).toStdString());
    }
    if (mysql_field_count(mysql_) > 0) {
      MYSQL_RES* res = mysql_store_result(mysql_);
      if (res) {
        while (mysql_fetch_row(res)) {
        }
        mysql_free_result(res);
      }
    }
  }

  std::vector<QByteArray> column(const QByteArray& sql) {
    run_no_store(sql);
    std::vector<QByteArray> out;
    MYSQL_RES* res = mysql_store_result(mysql_);
    if (!res) return out;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      unsigned long* lengths = mysql_fetch_lengths(res);
      out.emplace_back(row[0] ? QByteArray(row[0], static_cast<qsizetype>(lengths[0])) : QByteArray());
    }
    mysql_free_result(res);
    return out;
  }

 private:
  void run_no_store(const QByteArray& sql) {
    if (mysql_real_query(mysql_, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
      throw std::runtime_error(std::string("raw query: ") + mysql_error(mysql_));
    }
  }
  MYSQL* mysql_ = nullptr;
};

struct Shop {
  QString database;
  std::shared_ptr<core::BaseDBAdapter> adapter;
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<stock::DepotManager> depots;
  std::unique_ptr<stock::StockManager> stock, ziynet_stock, scrap_stock;
  std::unique_ptr<stock::ProductDefinitionManager> products, ziynets, scraps;
  std::unique_ptr<crm::CustomerHistoryManager> history;
  std::unique_ptr<stock::BarcodeHistoryManager> barcodes;
  std::unique_ptr<stock::StockMovementManager> movements;
  std::unique_ptr<sales::SaleManager> sale_manager;
  std::unique_ptr<tax::TaxApplicationManager> tax_apps;
  std::unique_ptr<cash::FinancialTransactionManager> cash_tx, card_tx;
  std::unique_ptr<sales::TransactionService> service;
  Json context;

  // The statements of one warm posting and the ids that must stay as they are when replayed.
  std::vector<QByteArray> statement_log;
  QSet<QByteArray> fixed_ids;
};

Shop& shop() {
  static Shop s;
  return s;
}

void fill_stock(core::BaseDBAdapter& db, const QString& depot_id) {
  // Filler rows of other products so the removals look their rows up among a realistic ledger.
  const int batch = 1000;
  for (int start = 0; start < kStockRows; start += batch) {
    QStringList values;
    core::Params params;
    for (int i = start; i < start + batch; ++i) {
      values << QStringLiteral("(%s, %s, %s, 'Product', %s, 1, %s, %s, %s)");
      params << core::new_uuid() << kProfile << depot_id << QStringLiteral("Ürün %1").arg(i % 500)
             << (i % 40) / 4.0 << 100 + i % 900 << QStringLiteral("F-%1").arg(i, 6, 10, QLatin1Char('0'));
    }
    db.execute_non_query(QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, "
                                        "quantity, quantity_gr, purchase_price_base, unique_barcode) VALUES ") +
                             values.join(QStringLiteral(", ")),
                         params);
  }
}

void set_up_shop() {
  Shop& s = shop();
  s.database = testsupport::unique_database_name();
  s.adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), s.database);
  s.adapter->connect();
  core::reset_database_adapter(s.adapter);
  core::BaseDBAdapter& db = *s.adapter;
  db.execute_non_query(QStringLiteral("INSERT INTO profiles (id, name, is_deleted) VALUES (%s, 'Bench', 0)"), {kProfile});
  s.dm = std::make_unique<core::db::DataManager>(db, QStringLiteral("Bench"));
  core::db::DataManager& dm = *s.dm;
  s.depots = std::make_unique<stock::DepotManager>(dm);
  s.stock = std::make_unique<stock::StockManager>(dm, QStringLiteral("Product"));
  s.ziynet_stock = std::make_unique<stock::StockManager>(dm, QStringLiteral("Ziynet"));
  s.scrap_stock = std::make_unique<stock::StockManager>(dm, QStringLiteral("Scrap"));
  s.products = std::make_unique<stock::ProductDefinitionManager>(dm, QStringLiteral("Product"));
  s.ziynets = std::make_unique<stock::ProductDefinitionManager>(dm, QStringLiteral("Ziynet"));
  s.scraps = std::make_unique<stock::ProductDefinitionManager>(dm, QStringLiteral("Scrap"));
  s.history = std::make_unique<crm::CustomerHistoryManager>(dm);
  s.barcodes = std::make_unique<stock::BarcodeHistoryManager>(dm);
  s.movements = std::make_unique<stock::StockMovementManager>(dm);
  s.sale_manager = std::make_unique<sales::SaleManager>(dm);
  s.tax_apps = std::make_unique<tax::TaxApplicationManager>(dm);
  cash::CashAccountManager(dm).add_item(core::db::CashAccount{.name = QStringLiteral("Ana Kasa"), .id = kCash});
  cash::CardAccountManager(dm).add_item(core::db::CardAccount{.name = QStringLiteral("Kart"), .id = kCard});
  s.cash_tx = std::make_unique<cash::FinancialTransactionManager>(dm, QStringLiteral("cash_transactions_") + kCash);
  s.card_tx = std::make_unique<cash::FinancialTransactionManager>(dm, QStringLiteral("card_transactions_") + kCard);
  db.execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, 'Ayşe Yılmaz')"),
                       {core::new_uuid(), kProfile});

  const QString depot_id = s.depots->get_id_by_name(QStringLiteral("Merkez")).value_or(QString());
  fill_stock(db, depot_id);
  const char* names[] = {"Yüzük", "Kolye", "Küpe"};
  for (const char* name : names) {
    s.stock->add_or_update_stock(QString::fromUtf8(name), 10 * kPostings, 500, QStringLiteral("Merkez"));
  }

  sales::PosManagers m;
  m.stock_manager = s.stock.get();
  m.product_manager = s.products.get();
  m.ziynet_stock_manager = s.ziynet_stock.get();
  m.ziynet_manager = s.ziynets.get();
  m.scrap_stock_manager = s.scrap_stock.get();
  m.scrap_manager = s.scraps.get();
  m.customer_history_manager = s.history.get();
  m.cash_managers = sales::TransactionManagers{{kCash, s.cash_tx.get()}};
  m.card_managers = sales::TransactionManagers{{kCard, s.card_tx.get()}};
  m.barcode_history_manager = s.barcodes.get();
  m.stock_movement_manager = s.movements.get();
  m.sale_manager = s.sale_manager.get();
  m.tax_application_manager = s.tax_apps.get();
  s.service = std::make_unique<sales::TransactionService>(dm, m, nullptr,
                                                          QVariantMap{{QStringLiteral("name"), QStringLiteral("Kasiyer")}});

  Json lines = Json::array();
  Json items = Json::array();
  const double prices[] = {1000, 2500, 750};
  for (int i = 0; i < 3; ++i) {
    lines.push_back(Json{{"type", names[i]}, {"quantity", 1}, {"unit_price", prices[i]}, {"subtotal", prices[i]},
                         {"currency", "TRY"}, {"depot_name", "Merkez"}});
    items.push_back(Json{{"name", names[i]}, {"qty", 1}, {"unit_price", prices[i]}});
  }
  const Json snapshot = tax::TaxEngine(dm).compute_snapshot(
      items, QStringLiteral("TRY"), Json::array({Json{{"id", "kdv"}, {"name", "KDV"}, {"rate", 20}, {"type", "percent"}}}),
      QStringLiteral("Ayşe Yılmaz"));
  const double grand = snapshot["grand_total"].get<double>();
  auto part = [](const char* method, const QString& account, double amount) {
    return Json{{"method_type", method}, {"account_id", account.toStdString()}, {"account_name", method},
                {"amount", amount},      {"total_val", amount},                 {"amount_base", amount},
                {"base_amount", amount}, {"currency", "TRY"}};
  };
  s.context = Json{{"cart", lines},
                   {"person_name", "Ayşe Yılmaz"},
                   {"stock_type", "Product"},
                   {"is_sale", true},
                   {"payment_breakdown", Json::array({part("cash", kCash, 2000), part("card", kCard, grand - 2000)})},
                   {"products_sold_data", lines},
                   {"display_currency", "TRY"},
                   {"tax_snapshot", snapshot}};
}

void capture_statement_log() {
  Shop& s = shop();
  // Warm caches (column lists, pools) first: the floor replays what a posting sends in steady state.
  for (int i = 0; i < 3; ++i) s.service->process_pos_transaction(s.context);

  const testsupport::TestServer& server = testsupport::test_server();
  RawSession admin(server, QString());
  admin.run("SET GLOBAL log_output = 'TABLE'");
  admin.run("TRUNCATE TABLE mysql.general_log");
  admin.run("SET GLOBAL general_log = 1");
  s.service->process_pos_transaction(s.context);
  admin.run("SET GLOBAL general_log = 0");
  const std::vector<QByteArray> logged = admin.column(
      "SELECT argument FROM mysql.general_log WHERE command_type = 'Query' AND argument NOT LIKE '%general_log%'");
  admin.run("TRUNCATE TABLE mysql.general_log");

  // Transaction control and session set-up are the replay's own; everything else is the posting.
  static const QRegularExpression control(
      QStringLiteral(R"(^\s*(START\s+TRANSACTION|BEGIN|COMMIT|ROLLBACK|SET\s|USE\s|SELECT\s+@@|SHOW\s+WARNINGS))"),
      QRegularExpression::CaseInsensitiveOption);
  for (const QByteArray& sql : logged) {
    if (!control.match(QString::fromUtf8(sql)).hasMatch()) s.statement_log.push_back(sql);
  }

  RawSession reader(server, s.database);
  for (const char* table : {"profiles", "depots", "persons", "financial_accounts", "stock_items",
                            "product_definitions", "categories"}) {
    for (const QByteArray& id : reader.column(QByteArray("SELECT id FROM ") + table)) s.fixed_ids.insert(id);
  }
}

// The logged statements with every id the posting made replaced by a fresh one, consistently
// within one replay, so inserts never collide.
std::vector<QByteArray> fresh_statements() {
  static const QRegularExpression uuid(
      QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
  Shop& s = shop();
  QHash<QString, QString> mapping;
  std::vector<QByteArray> out;
  out.reserve(s.statement_log.size());
  for (const QByteArray& sql : s.statement_log) {
    QString text = QString::fromUtf8(sql);
    QString result;
    qsizetype last = 0;
    auto it = uuid.globalMatch(text);
    while (it.hasNext()) {
      const auto m = it.next();
      const QString id = m.captured(0);
      result += text.mid(last, m.capturedStart(0) - last);
      if (s.fixed_ids.contains(id.toUtf8())) {
        result += id;
      } else {
        auto found = mapping.find(id);
        if (found == mapping.end()) found = mapping.insert(id, core::new_uuid());
        result += found.value();
      }
      last = m.capturedEnd(0);
    }
    result += text.mid(last);
    out.push_back(result.toUtf8());
  }
  return out;
}

void tear_down_shop() {
  Shop& s = shop();
  s.service.reset();
  s.cash_tx.reset();
  s.card_tx.reset();
  s.tax_apps.reset();
  s.sale_manager.reset();
  s.movements.reset();
  s.barcodes.reset();
  s.history.reset();
  s.scraps.reset();
  s.ziynets.reset();
  s.products.reset();
  s.scrap_stock.reset();
  s.ziynet_stock.reset();
  s.stock.reset();
  s.depots.reset();
  s.dm.reset();
  core::_reset_database_adapter_for_tests();
  if (s.adapter) s.adapter->close();
  s.adapter.reset();
  if (!s.database.isEmpty()) testsupport::drop_database(s.database);
}

double g_floor_seconds_per_posting = 0.0;

void BM_RawFloor(benchmark::State& state) {
  Shop& s = shop();
  RawSession raw(testsupport::test_server(), s.database);
  std::vector<std::vector<QByteArray>> prepared;
  prepared.reserve(kPostings);
  for (int i = 0; i < kPostings; ++i) prepared.push_back(fresh_statements());
  size_t next = 0;
  double total = 0.0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    raw.run("START TRANSACTION");
    for (const QByteArray& sql : prepared[next++ % prepared.size()]) raw.run(sql);
    raw.run("COMMIT");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  g_floor_seconds_per_posting = total / static_cast<double>(state.iterations());
  state.counters["statements"] = static_cast<double>(s.statement_log.size());
}

void BM_PostCounterSale(benchmark::State& state) {
  Shop& s = shop();
  double total = 0.0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.service->process_pos_transaction(s.context));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  const double per_posting = total / static_cast<double>(state.iterations());
  if (g_floor_seconds_per_posting > 0) state.counters["ratio_to_floor"] = per_posting / g_floor_seconds_per_posting;
}

BENCHMARK(BM_RawFloor)->Iterations(kPostings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostCounterSale)->Iterations(kPostings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  int rc = 0;
  try {
    set_up_shop();
    capture_statement_log();
    std::fprintf(stderr, "statement log of one posting: %zu statements\n", shop().statement_log.size());
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_sale_posting: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  tear_down_shop();
  testsupport::finish();
  return rc;
}
