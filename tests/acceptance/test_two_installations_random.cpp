// Two or three installations of one shop, each on a database server of its own, the last one's
// clock an hour ahead, meeting through the cloud stand-in in seeded rounds. In each round the tills
// post what a counter posts that moves stock: coin sales and purchases (some into a row the depot
// holds), a depot's coins repriced (with a merge of its rows or without; in some rounds every till
// reprices one depot before they meet), barcoded pieces bought on one till and sold or moved to the
// other depot on any, coins moved between depots, cash taken in, sale lines deleted from the
// statement with "Kasayı Etkilesin" ticked, payments in coins, goods debts, debts paid with coins and
// product debts settled; one statement line may be taken back or edited on one till or on several
// before they meet; in a crowded round they may sell a scarce coin past what the shop held. Then
// they sync while the line, the cloud and the servers fail: a till's server killed during its push
// or its pull, a push reply lost after the cloud stored the change, the cloud going down mid-push, a
// pull reply cut halfway; the cloud's pull replies hold a few events each, and it answers a few
// steps out of its rule (a push answer that is none, an operation's first change given alone and
// sized wrong). In the backlog run C is away for the first round, queueing 10,000 changes, and
// catches up while the others post; in the away runs B or C is away for a quarter of the rounds, at
// times behind more than one push, buying coins at a few round prices and repricing a depot while
// the others buy at those prices, and syncs again the round after. Once all
// have synced cleanly, all must hold the same rows of every synced table, every stock position the
// count the test keeps of the postings themselves, every posting's sale, money and ledger rows once,
// and of each contested line the one change that stood. RIDODA_SYNC_SEED replays one seed.

#include "cloud_standin/standin_server.h"
#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/database/db_adapters.h"
#include "core/database/db_embedded.h"
#include "core/database/db_factory.h"
#include "core/errors.h"
#include "core/records/data_manager.h"
#include "core/records/record.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_worker.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/debt_product_payment.h"
#include "modules/crm/legacy/debt_entry_posting.h"
#include "modules/crm/legacy/legacy_payments.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/product_debt_settlement.h"
#include "modules/crm/quick_entry.h"
#include "modules/crm/statement/entry_changes.h"
#include "modules/sales/cart_line.h"
#include "modules/sales/pos_completion.h"
#include "modules/sales/sale_manager.h"
#include "modules/sales/transaction_service.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/depot_transfer.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_repricing.h"
#include "modules/tax/tax_engine.h"
#include "modules/tax/tax_managers.h"
#include "support/quick_entry_data.h"
#include "support/scripted_prompts.h"
#include "support/standin_session.h"
#include "support/synced_row.h"
#include "support/test_database.h"
#include "tests/core/scoped_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kRounds = 6;
constexpr int kSettlePasses = 40;
const std::vector<std::uint64_t> kCiSeeds{20261230, 7, 4242, 3, 9};
const std::vector<std::uint64_t> kTwoTillSeeds{2027, 1, 4, 7};
const std::vector<std::uint64_t> kAwayAtTimesSeeds{9, 41, 100, 125};

const QString kCentral = QStringLiteral("Merkez");
const QString kShowcase = QStringLiteral("Vitrin");
const QString kQuarter = QStringLiteral("Çeyrek");
const QString kBracelet = QStringLiteral("Bilezik");
// A scarce coin: a few in Vitrin in one cost row, which both tills may sell out at once.
const QString kHalf = QStringLiteral("Yarım");
constexpr int kHalvesAtStart = 5;
const QString kCustomer = QStringLiteral("Ayşe Kaya");
const QString kSupplier = QStringLiteral("Mehmet Usta");
const QString kUser = QStringLiteral("Kasiyer Ali");
const QString kCashId = QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000a1");
const QStringList kDepots{kCentral, kShowcase};
// The tables of a profile the tills sync, whose rows all must hold alike.
const QStringList kSyncedTables{
    QStringLiteral("app_settings"),       QStringLiteral("document_counters"),
    QStringLiteral("users"),              QStringLiteral("depots"),
    QStringLiteral("categories"),         QStringLiteral("persons"),
    QStringLiteral("product_definitions"), QStringLiteral("stock_items"),
    QStringLiteral("barcode_history"),    QStringLiteral("stock_movements"),
    QStringLiteral("financial_accounts"), QStringLiteral("financial_transactions"),
    QStringLiteral("sales"),              QStringLiteral("taxes"),
    QStringLiteral("tax_profiles"),       QStringLiteral("tax_profile_items"),
    QStringLiteral("tax_applications"),   QStringLiteral("debt_records"),
    QStringLiteral("customer_history_events"), QStringLiteral("repair_records"),
    QStringLiteral("scheduled_transactions"), QStringLiteral("service_definitions"),
    QStringLiteral("service_jobs"),       QStringLiteral("agenda_notes"),
    QStringLiteral("audit_logs")};
// The tables whose live rows the test follows posting by posting.
const QStringList kPostingTables{QStringLiteral("sales"), QStringLiteral("financial_transactions"),
                                 QStringLiteral("customer_history_events"), QStringLiteral("debt_records")};

// A seed, how many tills meet (two or three), how many changes the last till queues while it is
// away for the first round (0: none is), and whether a till other than A is away for a quarter of
// the rounds, repricing what it bought meanwhile.
struct Run {
  std::uint64_t seed = 0;
  int tills = 3;
  int backlog = 0;
  bool away_at_times = false;
};

std::vector<Run> run_seeds(const std::vector<std::uint64_t>& seeds, int tills, int backlog,
                           bool away_at_times = false) {
  bool ok = false;
  const std::uint64_t seed = qgetenv("RIDODA_SYNC_SEED").trimmed().toULongLong(&ok);
  std::vector<Run> out;
  for (const std::uint64_t each : ok ? std::vector<std::uint64_t>{seed} : seeds)
    out.push_back(Run{each, tills, backlog, away_at_times});
  return out;
}

std::string s(const QString& text) { return text.toStdString(); }

struct Rng {
  std::mt19937_64 engine;
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(engine() % static_cast<std::uint64_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool one_in(int n) { return below(n) == 0; }
};

// One installation: its own server and database, the managers its screens post through, and its
// sync worker, whose steps the test runs one at a time.
struct Till {
  explicit Till(QString label) : name(std::move(label)) {}

  QString name;
  QTemporaryDir folder{QStringLiteral("/tmp/ridoda-sr-XXXXXX")};
  std::shared_ptr<core::MariaDBAdapter> db;
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<stock::DepotManager> depots;
  std::unique_ptr<stock::StockManager> pieces, coins, scrap;
  std::unique_ptr<stock::ProductDefinitionManager> products, ziynets, scraps;
  std::unique_ptr<crm::CustomerHistoryManager> history;
  std::unique_ptr<stock::BarcodeHistoryManager> barcodes;
  std::unique_ptr<stock::StockMovementManager> movements;
  std::unique_ptr<sales::SaleManager> sale_records;
  std::unique_ptr<tax::TaxApplicationManager> tax_apps;
  std::unique_ptr<tax::TaxEngine> taxes;
  std::unique_ptr<crm::PersonManager> persons;
  std::unique_ptr<crm::DebtManager> debts;
  std::unique_ptr<cash::CashAccountManager> cash_accounts;
  std::unique_ptr<cash::CardAccountManager> card_accounts;
  std::unique_ptr<cash::FinancialTransactionManager> till_cash;
  std::unique_ptr<sales::TransactionService> counter;
  std::unique_ptr<core::SyncWorker> worker;
  core::SafeLangDict lang;
  int applied = 0;  // events the worker's pulls applied

  void start_server() {
    core::EmbeddedDBManager::Options options = testsupport::seeded_server_options(folder.path());
    // What was committed before a kill must survive it, as in the shop.
    options.extra_server_arguments.removeAll(QStringLiteral("--innodb-flush-log-at-trx-commit=0"));
    db = std::make_shared<core::MariaDBAdapter>(testsupport::unique_database_name(), QString(), [options] {
      return std::make_unique<core::EmbeddedDBManager>(options);
    });
    db->connect();
  }
  void open_worker(const QString& profile_id) {
    worker = std::make_unique<core::SyncWorker>(*db, profile_id, nullptr, 1, 8);
    QObject::connect(
        worker.get(), &core::SyncWorker::events_applied, worker.get(),
        [this](const QVariantList& events) { applied += static_cast<int>(events.size()); }, Qt::DirectConnection);
  }
  void load() {
    dm = std::make_unique<core::db::DataManager>(*db, kCentral);
    depots = std::make_unique<stock::DepotManager>(*dm);
    pieces = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Product"));
    coins = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Ziynet"));
    scrap = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Scrap"));
    products = std::make_unique<stock::ProductDefinitionManager>(*dm, QStringLiteral("Product"));
    ziynets = std::make_unique<stock::ProductDefinitionManager>(*dm, QStringLiteral("Ziynet"));
    scraps = std::make_unique<stock::ProductDefinitionManager>(*dm, QStringLiteral("Scrap"));
    history = std::make_unique<crm::CustomerHistoryManager>(*dm);
    barcodes = std::make_unique<stock::BarcodeHistoryManager>(*dm);
    movements = std::make_unique<stock::StockMovementManager>(*dm);
    sale_records = std::make_unique<sales::SaleManager>(*dm);
    tax_apps = std::make_unique<tax::TaxApplicationManager>(*dm);
    taxes = std::make_unique<tax::TaxEngine>(*dm);
    persons = std::make_unique<crm::PersonManager>(*dm);
    debts = std::make_unique<crm::DebtManager>(*dm);
    cash_accounts = std::make_unique<cash::CashAccountManager>(*dm);
    card_accounts = std::make_unique<cash::CardAccountManager>(*dm);
    till_cash =
        std::make_unique<cash::FinancialTransactionManager>(*dm, QStringLiteral("cash_transactions_") + kCashId);
    sales::PosManagers m;
    m.stock_manager = pieces.get();
    m.product_manager = products.get();
    m.ziynet_stock_manager = coins.get();
    m.ziynet_manager = ziynets.get();
    m.scrap_stock_manager = scrap.get();
    m.scrap_manager = scraps.get();
    m.customer_history_manager = history.get();
    m.cash_managers = sales::TransactionManagers{{kCashId, till_cash.get()}};
    m.barcode_history_manager = barcodes.get();
    m.stock_movement_manager = movements.get();
    m.sale_manager = sale_records.get();
    m.tax_application_manager = tax_apps.get();
    counter =
        std::make_unique<sales::TransactionService>(*dm, m, nullptr, QVariantMap{{QStringLiteral("name"), kUser}});
  }
  void close() {
    worker.reset();
    counter.reset();
    till_cash.reset();
    card_accounts.reset();
    cash_accounts.reset();
    debts.reset();
    persons.reset();
    taxes.reset();
    tax_apps.reset();
    sale_records.reset();
    movements.reset();
    barcodes.reset();
    history.reset();
    scraps.reset();
    ziynets.reset();
    products.reset();
    scrap.reset();
    coins.reset();
    pieces.reset();
    depots.reset();
    dm.reset();
    if (db) db->close();
    db.reset();
  }

  crm::QuickEntryServices quick_services() {
    crm::QuickEntryServices q;
    q.data_manager = dm.get();
    q.person_manager = persons.get();
    q.debt_manager = debts.get();
    q.customer_history_manager = history.get();
    q.stock_manager = pieces.get();
    q.ziynet_stock_manager = coins.get();
    q.scrap_stock_manager = scrap.get();
    q.product_manager = products.get();
    q.ziynet_manager = ziynets.get();
    q.scrap_manager = scraps.get();
    q.barcode_history_manager = barcodes.get();
    q.stock_movement_manager = movements.get();
    q.cash_managers = crm::TransactionManagers{{kCashId, till_cash.get()}};
    q.tax_engine = taxes.get();
    q.tax_application_manager = tax_apps.get();
    q.lang = &lang;
    q.user_name = kUser;
    q.display_currency = QStringLiteral("TRY");
    return q;
  }

  qint64 count(const QString& table_and_condition) {
    return db->fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table_and_condition)->value("n").toLongLong();
  }
  bool answers() {
    try {
      return db->fetch_one(QStringLiteral("SELECT 1 AS one")).has_value();
    } catch (const std::exception&) {
      return false;
    }
  }
};

// What the postings leave, counted by the test from what it posted: coins per depot, the pieces in
// stock with their depots, and the live rows every posting wrote and did not take back.
struct Books {
  std::map<QString, int> coins;
  int halves = kHalvesAtStart;  // in Vitrin; may go below zero
  std::map<QString, QString> pieces;
  std::map<QString, std::set<QString>> rows;
};

// A coin sale a later round may take back from the statement.
struct CoinSale {
  QString line_id;
  QString depot;
  int quantity = 0;
};

// A product debt of coins the shop owes, which a later round may settle.
struct OwedCoins {
  QString debt_id;
  int quantity = 0;
};

class TwoInstallationsRandom : public ::testing::TestWithParam<Run> {
 protected:
  void SetUp() override {
    if (GetParam().tills == 3) all.push_back(&C);
    standin.start();
    cloud_url.emplace("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
    testsupport::sign_in_to_standin(standin, core::TenantManager());
    for (Till* till : all) till->start_server();
    core::reset_database_adapter(A.db);
  }
  void TearDown() override {
    for (Till* till : all) till->close();
    core::_reset_database_adapter_for_tests();
    core::TenantManager().clear_account_record();
    cloud_url.reset();
    standin.stop();
  }

  // ---- the shop before the first round ----

  // A opens the shop: two depots, the till's cash, the people, the coin and bracelet definitions, 3
  // coins bought at 3800 and 397 at 4000 in Merkez, 120 in Vitrin, eight bracelets, and for each
  // till a money debt to one person it pays with coins. B then gets the profile.
  void open_shop() {
    profile = core::ProfileSyncService(*A.db).create_local_profile(kCentral).value("id").toString();
    A.load();
    for (const QString& depot : kDepots)
      if (!A.depots->find_by_attribute(QStringLiteral("name"), depot))
        A.depots->add_item(core::db::Depot{.name = depot});
    A.cash_accounts->add_item(core::db::CashAccount{.name = QStringLiteral("Ana Kasa"), .id = kCashId});
    for (const QString& person : {kCustomer, kSupplier, creditor(A), creditor(B), creditor(C)})
      A.persons->add_item(core::db::Person{.full_name = person});
    if (!A.products->find_by_attribute(QStringLiteral("product_name"), kBracelet))
      A.products->add_item(core::db::ProductDefinition{.product_name = kBracelet});
    if (const auto old = A.ziynets->find_by_attribute(QStringLiteral("product_name"), kQuarter)) {
      A.ziynets->update_item(old->id, {{QStringLiteral("default_purchase_price"), 4000.0},
                                       {QStringLiteral("default_sale_price"), 4200.0}});
    } else {
      core::db::ProductDefinition quarter{.product_name = kQuarter, .stock_type = QStringLiteral("Ziynet")};
      quarter.default_purchase_price = 4000;
      quarter.default_sale_price = 4200;
      A.ziynets->add_item(quarter);
    }
    A.coins->add_or_update_stock(kQuarter, 3, 3800, kCentral);
    A.coins->add_or_update_stock(kQuarter, 397, 4000, kCentral);
    A.coins->add_or_update_stock(kQuarter, 120, 4000, kShowcase);
    if (!A.ziynets->find_by_attribute(QStringLiteral("product_name"), kHalf)) {
      core::db::ProductDefinition half{.product_name = kHalf, .stock_type = QStringLiteral("Ziynet")};
      half.default_purchase_price = 8000;
      half.default_sale_price = 8400;
      A.ziynets->add_item(half);
    }
    A.coins->add_or_update_stock(kHalf, kHalvesAtStart, 8000, kShowcase);
    books.coins = {{kCentral, 400}, {kShowcase, 120}};
    for (int i = 0; i < 8; ++i) {
      const QString code = new_barcode();
      const QString depot = i < 6 ? kCentral : kShowcase;
      core::db::StockItem item{.item_type = kBracelet, .quantity = 1.0, .depot_name = depot};
      item.unique_barcode = code;
      item.quantity_gr = 10.0 + i;
      item.purchase_price_base = 30000;
      A.pieces->add_item(item);
      A.barcodes->register_buy(code, kBracelet, 10.0 + i, QStringLiteral("22"), QStringLiteral("Toptancı"), 30000,
                               QStringLiteral("Alış"));
      books.pieces[code] = depot;
    }
    for (Till* till : all) {
      core::db::DebtRecord owed{.record_type = QStringLiteral("Payable"),
                                .person_full_name = creditor(*till),
                                .transaction_date = QStringLiteral("01.12.2026"),
                                .debt_type = QStringLiteral("Cash"),
                                .original_amount = 10000000,
                                .currency = QStringLiteral("TRY"),
                                .total_amount_base = 10000000};
      A.debts->add_item(owed);
      paid_with_coins[till] = owed.id;
    }
    for (const QString& table : kPostingTables) books.rows[table] = live_ids(A, table);

    for (Till* till : all) till->open_worker(profile);
    for (Till* till : all) till->worker->_run_profile_reconciliation_if_due(true);
    for (Till* till : all) {
      if (till == &A) continue;
      ASSERT_TRUE(till->db->fetch_one(QStringLiteral("SELECT id FROM profiles WHERE id = %s"), {profile}).has_value());
      till->load();
    }
    // The last till's clock runs an hour ahead of the others'.
    set_clock_ahead(*all.back());
  }

  static QString creditor(const Till& till) {
    return till.name == QLatin1String("A")   ? QStringLiteral("Veli Can")
           : till.name == QLatin1String("B") ? QStringLiteral("Zeynep Ak")
                                             : QStringLiteral("Cem Er");
  }
  QString new_barcode() { return QStringLiteral("SR-%1").arg(++next_code, 5, 10, QLatin1Char('0')); }

  // The ids of the table's rows the profile holds, those marked removed left out.
  std::set<QString> live_ids(Till& till, const QString& table) {
    if (!soft_deleted.contains(table)) {
      const auto marked = till.db->fetch_one(
          QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.columns WHERE table_schema = DATABASE() "
                         "AND table_name = %s AND column_name = 'is_deleted'"),
          {table});
      soft_deleted[table] = marked->value("n").toLongLong() > 0;
    }
    QString sql = QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE profile_id = %s");
    if (soft_deleted.at(table)) sql += QStringLiteral(" AND COALESCE(is_deleted, 0) = 0");
    std::set<QString> out;
    for (const core::Row& row : till.db->fetch_all(sql, {profile})) out.insert(row.value("id").toString());
    return out;
  }

  // ---- postings ----

  // How many coins a till may take out of a depot this round: its share of what all held when the
  // round began, plus what it put in itself, less what it took. All together never take a position
  // below zero.
  int budget(const Till& till, const QString& depot) {
    return round_start.at(depot) / static_cast<int>(all.size()) + put_in[&till][depot] - took_out[&till][depot] -
           held_back[&till][depot];
  }
  void take(const Till& till, const QString& depot, int n) {
    took_out[&till][depot] += n;
    books.coins[depot] -= n;
  }
  void give(const Till& till, const QString& depot, int n) {
    put_in[&till][depot] += n;
    books.coins[depot] += n;
  }
  QString pick_depot() { return kDepots[rng.below(2)]; }

  static Json cash_part(double amount) {
    return Json{{"method_type", "cash"}, {"account_id", s(kCashId)}, {"account_name", "Ana Kasa"}, {"amount", amount},
                {"total_val", amount},   {"amount_base", amount},    {"base_amount", amount},      {"currency", "TRY"}};
  }
  // A cart of one line paid in cash at the counter; the sale's id for a sale.
  QString post_counter(Till& till, bool sale, const QString& stock_type, const Json& line, const Json& details) {
    const double total = line.at("subtotal").get<double>();
    const Json result =
        till.counter->process_pos_transaction(Json{{"cart", Json::array({line})},
                                                   {"person_name", s(kCustomer)},
                                                   {"stock_type", s(stock_type)},
                                                   {"is_sale", sale},
                                                   {"payment_breakdown", Json::array({cash_part(total)})},
                                                   {"products_sold_data", Json::array({line})},
                                                   {"display_currency", "TRY"},
                                                   {"details_json", details}});
    return QString::fromStdString(result.value("sale_id", std::string()));
  }

  // A posting drawn for a till, its effect on the books already counted: its line in the log, the
  // call its screen makes, and what it books once the lines it wrote are known.
  // One till's change of a line other tills may change too before they meet: the call its screen
  // makes, the coins it moves per depot and the live rows it adds and removes per table.
  struct Side {
    Till* till = nullptr;
    QString text;
    std::function<void()> run;
    std::map<QString, int> coins;
    std::map<QString, std::set<QString>> added, removed;
  };
  struct Contest {
    QString line_id;
    std::vector<Side> sides;
  };
  struct Posting {
    QString text;
    std::function<void()> run;
    std::function<void(const std::set<QString>& added_lines)> booked = [](const std::set<QString>&) {};
    // Set instead of `run`: the line's changes on each of its tills, booked once it is known which
    // stood.
    std::shared_ptr<Contest> contest;
  };

  std::optional<Posting> coin_counter(Till& till, bool sale) {
    const QString depot = pick_depot();
    const int most = sale ? std::min(6, budget(till, depot)) : 6;
    if (most < 1) return std::nullopt;
    const int n = rng.between(1, most);
    // With a till away at times, purchases take a few round prices, so that a till buys at the
    // price of a row another booked and merged away while it was away, under that row's id.
    double price = sale                          ? rng.between(4100, 4400)
                   : GetParam().away_at_times ? rng.between(76, 82) * 50.0
                                              : rng.between(3800, 4100);
    // Half the purchases go into a row the depot holds already, at its price.
    if (!sale && rng.one_in(2))
      if (const std::vector<double> held = held_prices(till, kQuarter, depot); !held.empty())
        price = held[static_cast<std::size_t>(rng.below(static_cast<int>(held.size())))];
    const Json line{{"type", s(kQuarter)},   {"quantity", n},     {"unit_price", price},
                    {"subtotal", n * price}, {"currency", "TRY"}, {"depot_name", s(depot)}};
    Posting p;
    p.text = QStringLiteral("%1 %2 %3 Çeyrek (%4) %5 TL")
                 .arg(till.name, sale ? QStringLiteral("satış") : QStringLiteral("alış"))
                 .arg(n)
                 .arg(depot)
                 .arg(price);
    auto sale_id = std::make_shared<QString>();
    p.run = [this, &till, sale, line, sale_id] {
      *sale_id = post_counter(till, sale, QStringLiteral("Ziynet"), line,
                              sales::serialize_cart_details(sales::Cart{sales::CartLine(line)}, QStringLiteral("TRY")));
    };
    if (sale)
      take(till, depot, n);
    else
      give(till, depot, n);
    // The statement line of the sale is the one that names it.
    if (sale)
      p.booked = [this, &till, depot, n, sale_id](const std::set<QString>& lines) {
        for (const QString& id : lines) {
          const auto line = till.history->find_by_id(id);
          if (line && line->related_id.value_or(QString()) == *sale_id) {
            sales_made.push_back(CoinSale{id, depot, n});
            return;
          }
        }
        for (const QString& id : lines) {
          const auto line = till.history->find_by_id(id);
          if (line && line->description.trimmed().startsWith(QLatin1Char('{'))) {
            sales_made.push_back(CoinSale{id, depot, n});
            return;
          }
        }
      };
    return p;
  }

  // The scarce coin sold at the counter, as many as the till holds itself: both tills together may
  // sell more than the shop had.
  std::optional<Posting> half_sale(Till& till) {
    const int held = halves_at_start - halves_sold[&till];
    if (held < 1) return std::nullopt;
    const int n = rng.between(1, std::min(3, held));
    const double price = rng.between(8300, 8600);
    const Json line{{"type", s(kHalf)},      {"quantity", n},       {"unit_price", price},
                    {"subtotal", n * price}, {"currency", "TRY"}, {"depot_name", s(kShowcase)}};
    Posting p;
    p.text = QStringLiteral("%1 satış %2 Yarım (%3) %4 TL").arg(till.name).arg(n).arg(kShowcase).arg(price);
    p.run = [this, &till, line] {
      post_counter(till, true, QStringLiteral("Ziynet"), line,
                   sales::serialize_cart_details(sales::Cart{sales::CartLine(line)}, QStringLiteral("TRY")));
    };
    halves_sold[&till] += n;
    books.halves -= n;
    return p;
  }

  std::optional<Posting> piece_purchase(Till& till) {
    const QString depot = pick_depot();
    const int n = rng.between(1, 2);
    const double price = rng.between(25000, 40000);
    Json codes = Json::array(), details = Json::array();
    QStringList bought;
    for (int i = 0; i < n; ++i) {
      bought << new_barcode();
      codes.push_back(s(bought.back()));
      details.push_back(Json{{"barkod", s(bought.back())},
                             {"birim_fiyat", price},
                             {"gram", rng.between(80, 200) / 10.0},
                             {"saflik", "22"}});
    }
    const Json line{{"type", s(kBracelet)}, {"quantity", n},          {"unit_price", price},    {"subtotal", n * price},
                    {"currency", "TRY"},    {"depot_name", s(depot)}, {"unique_barcode", codes}};
    Posting p;
    p.text = QStringLiteral("%1 alış Bilezik %2 (%3)").arg(till.name, bought.join(QLatin1Char(',')), depot);
    p.run = [this, &till, line, details] { post_counter(till, false, QStringLiteral("Product"), line, details); };
    for (const QString& code : bought) fresh_pieces[code] = {depot, &till};
    return p;
  }

  std::optional<Posting> piece_sale(Till& till) {
    const QString depot = pick_depot();
    QStringList free;
    for (const auto& [code, where] : books.pieces)
      if (where == depot && !claimed.contains(code) && !fresh_pieces.contains(code)) free << code;
    if (free.isEmpty()) return std::nullopt;
    const int n = rng.between(1, std::min<int>(2, static_cast<int>(free.size())));
    QStringList sold;
    Json codes = Json::array();
    for (int i = 0; i < n; ++i) {
      sold << free.takeAt(rng.below(static_cast<int>(free.size())));
      codes.push_back(s(sold.back()));
      claimed.insert(sold.back());
    }
    const double price = rng.between(35000, 50000);
    const Json line{{"type", s(kBracelet)}, {"quantity", n},          {"unit_price", price},    {"subtotal", n * price},
                    {"currency", "TRY"},    {"depot_name", s(depot)}, {"unique_barcode", codes}};
    Posting p;
    p.text = QStringLiteral("%1 satış Bilezik %2 (%3)").arg(till.name, sold.join(QLatin1Char(',')), depot);
    p.run = [this, &till, line] {
      post_counter(till, true, QStringLiteral("Product"), line,
                   sales::serialize_cart_details(sales::Cart{sales::CartLine(line)}, QStringLiteral("TRY")));
    };
    for (const QString& code : sold) {
      books.pieces.erase(code);
      sold_by[&till].insert(code);
    }
    return p;
  }

  std::optional<Posting> coin_transfer(Till& till) {
    const QString source = pick_depot();
    const QString target = source == kCentral ? kShowcase : kCentral;
    const int most = std::min(8, budget(till, source));
    if (most < 1) return std::nullopt;
    const int n = rng.between(1, most);
    Posting p;
    p.text = QStringLiteral("%1 transfer %2 Çeyrek %3 -> %4").arg(till.name).arg(n).arg(source, target);
    p.run = [&till, n, source, target] {
      stock::transfer_bulk(*till.coins, *till.movements, QStringLiteral("Ziynet"), kQuarter, n, source, target, kUser);
    };
    take(till, source, n);
    give(till, target, n);
    return p;
  }

  // A coin sale of an earlier round taken back from the customer's statement, "Kasayı Etkilesin"
  // ticked: its coins come back, its sale, money and ledger rows go.
  std::optional<Posting> statement_delete(Till& till) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < sales_made.size(); ++i)
      if (!claimed.contains(sales_made[i].line_id) && synced_lines.contains(sales_made[i].line_id)) open.push_back(i);
    if (open.empty()) return std::nullopt;
    const CoinSale sale = sales_made[open[static_cast<std::size_t>(rng.below(static_cast<int>(open.size())))]];
    claimed.insert(sale.line_id);
    Posting p;
    p.text =
        QStringLiteral("%1 ekstreden satış silme %2 Çeyrek (%3)").arg(till.name).arg(sale.quantity).arg(sale.depot);
    p.run = [&till, sale] {
      const auto line = till.history->find_by_id(sale.line_id);
      if (!line) throw core::RidodaError(QStringLiteral("ekstre satırı yok: ") + sale.line_id);
      crm::delete_statement_entry(till.quick_services(), *till.depots, *line, true);
    };
    give(till, sale.depot, sale.quantity);
    return p;
  }

  // Paid to the supplier in coins on the older accounts screen.
  std::optional<Posting> coin_payment(Till& till) {
    const QString depot = pick_depot();
    const int most = std::min(4, budget(till, depot));
    if (most < 1) return std::nullopt;
    const int n = rng.between(1, most);
    Posting p;
    p.text = QStringLiteral("%1 cari ödeme %2 Çeyrek (%3)").arg(till.name).arg(n).arg(depot);
    p.run = [&till, n, depot] {
      const crm::AccountManagers cash{{kCashId, till.till_cash.get()}};
      const crm::legacy::PaymentServices services{.db = *till.db,
                                                  .debts = *till.debts,
                                                  .history = *till.history,
                                                  .stock = *till.coins,
                                                  .products = *till.ziynets,
                                                  .barcode_history = till.barcodes.get(),
                                                  .cash_managers = &cash,
                                                  .display_currency = QStringLiteral("TRY")};
      const double value = n * 4000.0;
      const sales::PaymentParts parts{std::make_shared<Json>(Json{{"method_type", "product"},
                                                                  {"account_id", s(kQuarter)},
                                                                  {"account_name", s(kQuarter)},
                                                                  {"amount", n},
                                                                  {"total_val", value},
                                                                  {"amount_base", value},
                                                                  {"currency", "TRY"},
                                                                  {"depot_name", s(depot)}})};
      crm::legacy::post_advanced_payment(
          services, crm::legacy::AdvancedPayment{
                        .record_type = QStringLiteral("Payable"), .person_name = kSupplier, .breakdown = parts});
    };
    take(till, depot, n);
    return p;
  }

  // A goods debt on the older accounts screen: coins lent to the customer (out of the depot), or
  // coins taken on credit from the till's creditor (into it, owed back as a product debt).
  std::optional<Posting> goods_debt(Till& till) {
    const QString depot = pick_depot();
    const bool lent = rng.one_in(2);
    const int most = lent ? std::min(4, budget(till, depot)) : 4;
    if (most < 1) return std::nullopt;
    const int n = rng.between(1, most);
    const QString person = lent ? kCustomer : creditor(till);
    Posting p;
    p.text = QStringLiteral("%1 %2 %3 Çeyrek (%4)")
                 .arg(till.name, lent ? QStringLiteral("alacak") : QStringLiteral("borç"))
                 .arg(n)
                 .arg(depot);
    auto debt_id = std::make_shared<QString>();
    p.run = [&till, n, depot, lent, person, debt_id] {
      const crm::legacy::TransactionManagers cash{{kCashId, till.till_cash.get()}};
      const crm::legacy::DebtEntryServices services{.db = *till.db,
                                                    .debts = *till.debts,
                                                    .history = *till.history,
                                                    .stock = *till.coins,
                                                    .products = *till.ziynets,
                                                    .cash_accounts = *till.cash_accounts,
                                                    .card_accounts = *till.card_accounts,
                                                    .cash_managers = &cash};
      const QVariantMap data{{QStringLiteral("transaction_date"), core::db::today_display_date()},
                             {QStringLiteral("description"), QStringLiteral("Çeyrek emanet")},
                             {QStringLiteral("debt_type"), QStringLiteral("Product")},
                             {QStringLiteral("product_type"), kQuarter},
                             {QStringLiteral("quantity"), n},
                             {QStringLiteral("depot_name"), depot},
                             {QStringLiteral("affect_stock"), true}};
      *debt_id =
          crm::legacy::post_debt_entry(
              services,
              crm::legacy::DebtEntry{.record_type = lent ? QStringLiteral("Receivable") : QStringLiteral("Payable"),
                                     .person_full_name = person,
                                     .data = data,
                                     .event_type = lent ? QStringLiteral("Alacak") : QStringLiteral("Borç")})
              .debt_id;
    };
    if (lent)
      take(till, depot, n);
    else
      give(till, depot, n);
    if (!lent) p.booked = [this, n, debt_id](const std::set<QString>&) { owed.push_back(OwedCoins{*debt_id, n}); };
    return p;
  }

  // The till's money debt to its creditor paid with coins.
  std::optional<Posting> debt_paid_in_coins(Till& till) {
    const QString depot = pick_depot();
    const int most = std::min(3, budget(till, depot));
    if (most < 1) return std::nullopt;
    const int n = rng.between(1, most);
    Posting p;
    p.text = QStringLiteral("%1 borç ödemesi %2 Çeyrek (%3)").arg(till.name).arg(n).arg(depot);
    const QString debt_id = paid_with_coins.at(&till);
    p.run = [this, &till, n, depot, debt_id] {
      std::optional<core::db::DebtRecord> debt = till.debts->find_by_id(debt_id);
      if (!debt) throw core::RidodaError(QStringLiteral("borç kaydı yok: ") + debt_id);
      const qsizetype prompts_before = prompts.calls().size();
      const sales::PaymentParts parts{std::make_shared<Json>(
          Json{{"method_type", "product"}, {"product_name", s(kQuarter)}, {"quantity", n}, {"depot_name", s(depot)}})};
      const crm::DebtSettlement outcome = crm::settle_debt_with_products(
          *debt, parts,
          crm::DebtPaymentServices{
              .products = *till.ziynets, .stock = *till.coins, .debts = *till.debts, .history = *till.history},
          nullptr);
      if (outcome != crm::DebtSettlement::Done || prompts.calls().size() != prompts_before)
        throw core::RidodaError(QStringLiteral("ürünle ödeme kaydedilmedi"));
    };
    take(till, depot, n);
    return p;
  }

  // A product debt of coins of an earlier round closed by handing the coins over.
  std::optional<Posting> product_settlement(Till& till) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < owed.size(); ++i)
      if (!claimed.contains(owed[i].debt_id) && !settled.contains(owed[i].debt_id) &&
          synced_debts.contains(owed[i].debt_id))
        open.push_back(i);
    if (open.empty()) return std::nullopt;
    const std::size_t at = open[static_cast<std::size_t>(rng.below(static_cast<int>(open.size())))];
    const OwedCoins debt = owed[at];
    const QString depot = budget(till, kCentral) >= debt.quantity ? kCentral : kShowcase;
    if (budget(till, depot) < debt.quantity) return std::nullopt;
    claimed.insert(debt.debt_id);
    settled.insert(debt.debt_id);
    Posting p;
    p.text = QStringLiteral("%1 ürün borcu kapama %2 Çeyrek (%3)").arg(till.name).arg(debt.quantity).arg(depot);
    p.run = [&till, debt, depot] {
      const std::optional<core::db::DebtRecord> record = till.debts->find_by_id(debt.debt_id);
      if (!record) throw core::RidodaError(QStringLiteral("ürün borcu yok: ") + debt.debt_id);
      crm::ProductDebtSettlement st{.debt = *record,
                                    .is_collection = false,
                                    .product_name = kQuarter,
                                    .depot = depot,
                                    .settled_quantity = crm::product_debt_remaining(*record),
                                    .transaction_date = core::db::today_display_date(),
                                    .event_time = core::db::creation_stamp()};
      const crm::ProductSettlementServices services{
          .stock = *till.coins, .barcodes = *till.barcodes, .debts = *till.debts, .history = *till.history};
      const QString text = crm::product_settlement_description(st);
      till.db->transaction_scope(
          [&](core::Cursor& cursor) { crm::post_product_debt_settlement(st, text, services, cursor); });
    };
    take(till, depot, debt.quantity);
    return p;
  }

  // The prices of the position's plain rows on the till, lowest first.
  std::vector<double> held_prices(Till& till, const QString& product, const QString& depot) {
    std::vector<double> out;
    for (const core::Row& row : till.db->fetch_all(
             QStringLiteral("SELECT DISTINCT s.purchase_price_base AS p FROM stock_items s JOIN depots d ON d.id = "
                            "s.depot_id WHERE s.profile_id = %s AND s.stock_type = 'Ziynet' AND s.item_type_name = %s "
                            "AND d.name = %s AND COALESCE(s.unique_barcode, '') = '' AND COALESCE(s.is_deleted, 0) = 0 "
                            "ORDER BY p"),
             {profile, product, depot}))
      out.push_back(row.value("p").toDouble());
    return out;
  }

  // The stock page's new price for a coin in a depot: its plain rows become one at that price (a
  // merge) or, with one row, only the price changes. The price is one of the till's own or that of
  // one of the rows, the everyday case of the latest purchase's price.
  std::optional<Posting> repricing(Till& till, const std::optional<QString>& depot_wanted = std::nullopt) {
    const bool half = !depot_wanted && rng.one_in(4);
    const QString product = half ? kHalf : kQuarter;
    const QString depot = half ? kShowcase : depot_wanted.value_or(pick_depot());
    const std::vector<double> held = held_prices(till, product, depot);
    if (held.empty()) return std::nullopt;
    double price = rng.between(39, 47) * 100.0 + (half ? 4000.0 : 0.0);
    if (held.size() > 1 && rng.one_in(3)) price = held[static_cast<std::size_t>(rng.below(static_cast<int>(held.size())))];
    Posting p;
    p.text = QStringLiteral("%1 fiyat güncelleme %2 (%3) %4 TL, %5 fiyatta")
                 .arg(till.name, product, depot)
                 .arg(price)
                 .arg(held.size());
    p.run = [&till, product, depot, price] {
      const std::optional<QString> depot_id = till.depots->get_id_by_name(depot);
      if (!depot_id) throw core::RidodaError(QStringLiteral("depo yok: ") + depot);
      stock::reprice_stock_group(*till.coins, QStringLiteral("Ziynet"), product, *depot_id, price,
                                 QStringLiteral("ZivazezEdovaRaz._update_stock_item_price"));
    };
    return p;
  }

  // Barcoded pieces moved by hand to the other depot.
  std::optional<Posting> piece_transfer(Till& till) {
    const QString source = pick_depot();
    const QString target = source == kCentral ? kShowcase : kCentral;
    QStringList free;
    for (const auto& [code, where] : books.pieces)
      if (where == source && !claimed.contains(code) && !fresh_pieces.contains(code)) free << code;
    if (free.isEmpty()) return std::nullopt;
    const int n = rng.between(1, std::min<int>(2, static_cast<int>(free.size())));
    QStringList moved;
    for (int i = 0; i < n; ++i) {
      moved << free.takeAt(rng.below(static_cast<int>(free.size())));
      claimed.insert(moved.back());
      books.pieces[moved.back()] = target;
      moved_by[&till][moved.back()] = target;
    }
    Posting p;
    p.text = QStringLiteral("%1 transfer Bilezik %2 %3 -> %4").arg(till.name, moved.join(QLatin1Char(',')), source, target);
    p.run = [&till, n, moved, source, target] {
      stock::transfer_pieces(*till.pieces, *till.barcodes, *till.movements, kBracelet, n, moved, source, target, kUser);
    };
    return p;
  }

  // Cash the customer pays in on the statement's quick entry: a money line a later round may take
  // back or edit.
  std::optional<Posting> money_in(Till& till) {
    const double amount = rng.between(5, 50) * 100.0;
    Posting p;
    p.text = QStringLiteral("%1 tahsilat %2 TL").arg(till.name).arg(amount);
    p.run = [&till, amount] {
      QVariantMap data =
          testsupport::quick_cash_entry(core::db::today_display_date(), QStringLiteral("CashIn"), amount, kCashId);
      crm::post_quick_entry(till.quick_services(), QStringLiteral("CashIn"), kCustomer, data);
    };
    p.booked = [this](const std::set<QString>& lines) {
      for (const QString& id : lines) money_lines.push_back(id);
    };
    return p;
  }

  // ---- one line changed on several tills before they meet ----

  // The coins a contested change moves on its till: counted for the till's own check and its
  // budget, but in the books only once the sync shows which change stood. What it puts back the
  // till may not spend: it may not stand.
  void move_for(Side& side, const Till& till, const QString& depot, int n) {
    side.coins[depot] += n;
    if (n > 0) {
      put_in[&till][depot] += n;
      held_back[&till][depot] += n;
    } else {
      took_out[&till][depot] -= n;
    }
  }

  // The statement's "Seçili İşlemi Sil" of the line with "Kasayı Etkilesin" ticked.
  Side delete_side(Till& till, const QString& line_id, const std::optional<CoinSale>& sale) {
    Side side;
    side.till = &till;
    side.text = QStringLiteral("%1 ekstreden sil").arg(till.name);
    side.run = [&till, line_id] {
      const auto line = till.history->find_by_id(line_id);
      if (!line) throw core::RidodaError(QStringLiteral("ekstre satırı yok: ") + line_id);
      crm::delete_statement_entry(till.quick_services(), *till.depots, *line, true);
    };
    if (sale) move_for(side, till, sale->depot, sale->quantity);
    return side;
  }

  // The statement's edit of the line, the box ticked: a coin sale's coins come back and the line
  // becomes cash, or coins of another count out of a depot; a money line gets another amount.
  Side edit_side(Till& till, const QString& line_id, const std::optional<CoinSale>& sale) {
    Side side;
    side.till = &till;
    QVariantMap result{{QStringLiteral("date"), core::db::today_display_date()},
                       {QStringLiteral("description"), QStringLiteral("düzeltme %1").arg(till.name)}};
    if (sale) move_for(side, till, sale->depot, sale->quantity);
    const QString depot = pick_depot();
    const int most = sale ? std::min(6, budget(till, depot)) : 0;
    if (most >= 1 && rng.one_in(2)) {
      const int n = rng.between(1, most);
      result.insert({{QStringLiteral("type"), QStringLiteral("Stock")},
                     {QStringLiteral("depot"), depot},
                     {QStringLiteral("product"), kQuarter},
                     {QStringLiteral("quantity"), n}});
      move_for(side, till, depot, -n);
      side.text = QStringLiteral("%1 ekstrede düzelt: %2 Çeyrek (%3)").arg(till.name).arg(n).arg(depot);
    } else {
      const double amount = rng.between(5, 50) * 100.0;
      result.insert({{QStringLiteral("type"), QStringLiteral("Cash")},
                     {QStringLiteral("account_data"), QStringList{QStringLiteral("cash"), kCashId}},
                     {QStringLiteral("amount"), amount},
                     {QStringLiteral("currency"), QStringLiteral("TRY")}});
      side.text = QStringLiteral("%1 ekstrede düzelt: %2 TL").arg(till.name).arg(amount);
    }
    side.run = [&till, line_id, result] {
      const auto line = till.history->find_by_id(line_id);
      if (!line) throw core::RidodaError(QStringLiteral("ekstre satırı yok: ") + line_id);
      crm::edit_statement_entry(till.quick_services(), *till.depots, *line, result, true);
    };
    return side;
  }

  // A coin sale's or a money line of an earlier round, which every till holds, taken back or edited
  // on one till, or on two or three before they meet: delete and delete, edit and edit, edit and
  // delete.
  std::optional<Posting> contested_line(Till& till) {
    std::vector<std::pair<QString, std::optional<CoinSale>>> open;
    for (const CoinSale& sale : sales_made)
      if (!claimed.contains(sale.line_id) && synced_lines.contains(sale.line_id)) open.emplace_back(sale.line_id, sale);
    for (const QString& id : money_lines)
      if (!claimed.contains(id) && synced_lines.contains(id)) open.emplace_back(id, std::nullopt);
    if (open.empty()) return std::nullopt;
    const auto [line_id, sale] = open[static_cast<std::size_t>(rng.below(static_cast<int>(open.size())))];
    claimed.insert(line_id);
    std::vector<Till*> others;
    for (Till* other : online())
      if (other != &till && other != returning) others.push_back(other);
    std::shuffle(others.begin(), others.end(), rng.engine);
    const int sides = rng.one_in(3) ? 1 : others.size() > 1 && rng.one_in(3) ? 3 : 2;
    others.resize(std::min<std::size_t>(others.size(), static_cast<std::size_t>(sides - 1)));
    others.insert(others.begin(), &till);
    auto contest = std::make_shared<Contest>();
    contest->line_id = line_id;
    QStringList texts;
    for (Till* side_till : others) {
      contest->sides.push_back(rng.one_in(2) ? edit_side(*side_till, line_id, sale)
                                             : delete_side(*side_till, line_id, sale));
      texts << contest->sides.back().text;
    }
    Posting p;
    p.text = (sale ? QStringLiteral("satış satırı %1 Çeyrek (%2): ").arg(sale->quantity).arg(sale->depot)
                   : QStringLiteral("para satırı: ")) +
             texts.join(QStringLiteral(" | "));
    p.contest = contest;
    return p;
  }

  // The away till's week at the counter: coins bought and sold, as its budget lets it, until
  // `backlog` changes wait in its queue.
  void post_backlog(Till& till, int backlog, const std::string& replay, QStringList& log) {
    int postings = 0;
    while (till.count(QStringLiteral("local_sync_queue")) < backlog) {
      std::optional<Posting> posting = coin_counter(till, postings % 2 == 1);
      if (!posting) posting = coin_counter(till, false);
      const QString error = post(till, *posting);
      ASSERT_TRUE(error.isEmpty()) << replay << ": " << s(posting->text) << " was refused while away: " << s(error);
      ++postings;
    }
    log << QStringLiteral("  %1 uzakta: %2 işlem, %3 değişiklik kuyrukta")
               .arg(till.name)
               .arg(postings)
               .arg(till.count(QStringLiteral("local_sync_queue")));
  }

  // The away till's day when it is away for a round: at times first enough other work that its
  // queue runs past one push, then coins bought at prices of their own and into held rows, a
  // depot's coins repriced (merging its rows), and a few more sales and purchases.
  void post_away(Till& till, const std::string& replay, QStringList& log) {
    if (rng.one_in(2)) post_backlog(till, rng.between(180, 240), replay, log);
    std::vector<std::optional<Posting>> day;
    for (int i = rng.between(1, 3); i > 0; --i) day.push_back(coin_counter(till, false));
    const QString depot = pick_depot();
    if (held_prices(till, kQuarter, depot).size() < 2) day.push_back(coin_counter(till, false));
    for (std::optional<Posting>& posting : day) {
      if (!posting) continue;
      log << QStringLiteral("  (uzakta) ") + posting->text;
      const QString error = post(till, *posting);
      ASSERT_TRUE(error.isEmpty()) << replay << ": " << s(posting->text) << " was refused while away: " << s(error);
    }
    day.clear();
    day.push_back(repricing(till, depot));
    for (int i = rng.between(0, 2); i > 0; --i) day.push_back(coin_counter(till, rng.one_in(2)));
    for (std::optional<Posting>& posting : day) {
      if (!posting) continue;
      log << QStringLiteral("  (uzakta) ") + posting->text;
      const QString error = post(till, *posting);
      ASSERT_TRUE(error.isEmpty()) << replay << ": " << s(posting->text) << " was refused while away: " << s(error);
    }
  }

  std::optional<Posting> next_posting(Till& till) {
    for (int tries = 0; tries < 20; ++tries) {
      std::optional<Posting> p;
      switch (rng.below(crowded_round ? 18 : 16)) {
        case 0:
        case 1:
          p = coin_counter(till, true);
          break;
        case 2:
          p = coin_counter(till, false);
          break;
        case 3:
          p = piece_purchase(till);
          break;
        case 4:
          p = piece_sale(till);
          break;
        case 5:
          p = coin_transfer(till);
          break;
        case 6:
        case 7:
          p = statement_delete(till);
          break;
        case 8:
          p = coin_payment(till);
          break;
        case 9:
          p = goods_debt(till);
          break;
        case 10:
          p = debt_paid_in_coins(till);
          break;
        case 11:
          p = product_settlement(till);
          break;
        case 12:
          p = repricing(till);
          break;
        case 13:
          p = rng.one_in(2) ? piece_transfer(till) : money_in(till);
          break;
        case 14:
        case 15:
          p = contested_line(till);
          break;
        default:
          p = half_sale(till);
          break;
      }
      if (p) return p;
    }
    return std::nullopt;
  }

  // Posts and books one posting; the error text when it could not be posted.
  QString post(Till& till, Posting& posting) {
    std::map<QString, std::set<QString>> before;
    for (const QString& table : kPostingTables) before[table] = live_ids(till, table);
    try {
      posting.run();
    } catch (const std::exception& error) {
      return QString::fromUtf8(error.what());
    }
    std::set<QString> added_lines;
    for (const QString& table : kPostingTables) {
      const std::set<QString> after = live_ids(till, table);
      for (const QString& id : after)
        if (!before[table].contains(id)) {
          books.rows[table].insert(id);
          if (table == QLatin1String("customer_history_events")) added_lines.insert(id);
        }
      for (const QString& id : before[table])
        if (!after.contains(id)) books.rows[table].erase(id);
    }
    posting.booked(added_lines);
    return {};
  }

  // Posts each side of a contest on its till; the books take none of them yet. The first error.
  QString post_contest(Contest& contest) {
    for (Side& side : contest.sides) {
      const std::map<QString, std::set<QString>> rows_before = books.rows;
      Posting posting;
      posting.text = side.text;
      posting.run = side.run;
      if (const QString error = post(*side.till, posting); !error.isEmpty()) return side.text + QStringLiteral(": ") + error;
      for (const auto& [table, ids] : books.rows) {
        const std::set<QString>& before = rows_before.at(table);
        for (const QString& id : ids)
          if (!before.contains(id)) side.added[table].insert(id);
        for (const QString& id : before)
          if (!ids.contains(id)) side.removed[table].insert(id);
      }
      books.rows = rows_before;
    }
    contests.push_back(contest);
    return {};
  }

  // After a clean sync: which change of each contested line stood, on A (the others are compared
  // with A row for row), booked; what tells that none or more than one did.
  QStringList resolve_contests(QStringList& log) {
    QStringList out;
    std::map<QString, std::set<QString>> live;
    for (const QString& table : kPostingTables) live[table] = live_ids(A, table);
    const auto stood = [&](const Side& side) {
      for (const auto& [table, ids] : side.added)
        for (const QString& id : ids)
          if (!live.at(table).contains(id)) return false;
      for (const auto& [table, ids] : side.removed)
        for (const QString& id : ids)
          if (live.at(table).contains(id)) return false;
      return true;
    };
    for (const Contest& contest : contests) {
      std::vector<const Side*> edits, deletes;
      for (const Side& side : contest.sides)
        if (stood(side)) (side.added.empty() ? deletes : edits).push_back(&side);
      if (edits.size() > 1) {
        QStringList texts;
        for (const Side* side : edits) texts << side->text;
        out << QStringLiteral("satır %1: birden çok düzeltme kaldı: %2").arg(contest.line_id, texts.join(QStringLiteral(" | ")));
        continue;
      }
      const Side* winner = !edits.empty() ? edits.front() : !deletes.empty() ? deletes.front() : nullptr;
      if (!winner) {
        out << QStringLiteral("satır %1: hiçbir değişiklik kalmadı").arg(contest.line_id);
        continue;
      }
      log << QStringLiteral("  kalan: ") + winner->text;
      for (const auto& [depot, n] : winner->coins) books.coins[depot] += n;
      for (const auto& [table, ids] : winner->added) books.rows[table].insert(ids.begin(), ids.end());
      for (const auto& [table, ids] : winner->removed)
        for (const QString& id : ids) books.rows[table].erase(id);
      // The tills whose change did not stand are told, one notice each; of two equal take-backs
      // either may be the one.
      notices_due += static_cast<int>(contest.sides.size()) - 1;
      for (const Side& side : contest.sides)
        if (&side != winner || deletes.size() > 1) ++may_notify[side.till];
    }
    contests.clear();
    return out;
  }

  // ---- syncing with faults ----

  enum class Step { Push, Pull };
  // One fault of a round: where it strikes and how.
  struct Planned {
    enum class Kind {
      KillAtCommit,      // the till's server, at the nth commit of the step (before or after it)
      KillAtPassPoint,   // the till's server, when the nth push was answered or a pull reply came
      LosePushReply,     // the cloud stores the push, its reply is lost
      CutPullReply,      // the pull reply stops halfway
      CloudDown,         // the cloud stops answering pushes after the nth was answered
    };
    Till* till = nullptr;
    Step step = Step::Push;
    Kind kind = Kind::KillAtCommit;
    int nth = 1;
    bool after_commit = false;

    QString text() const {
      const QString where = step == Step::Push ? QStringLiteral("push") : QStringLiteral("pull");
      switch (kind) {
        case Kind::KillAtCommit:
          return QStringLiteral("%1: sunucu %2 sırasında %3. commit %4 öldürüldü")
              .arg(till->name, where)
              .arg(nth)
              .arg(after_commit ? QStringLiteral("sonrası") : QStringLiteral("öncesi"));
        case Kind::KillAtPassPoint:
          return step == Step::Push
                     ? QStringLiteral("%1: sunucu %2. push cevabı gelince, kuyruk satırı kapanmadan öldürüldü")
                           .arg(till->name)
                           .arg(nth)
                     : QStringLiteral("%1: sunucu pull cevabı gelince, hiçbiri yazılmadan öldürüldü").arg(till->name);
        case Kind::LosePushReply:
          return QStringLiteral("%1: merkezin kaydettiği push'un cevabı kayboldu").arg(till->name);
        case Kind::CloudDown:
          return QStringLiteral("%1: merkez %2. push cevabından sonra çöktü").arg(till->name).arg(nth);
        case Kind::CutPullReply:
          break;
      }
      return QStringLiteral("%1: pull cevabı yarıda kesildi").arg(till->name);
    }
  };

  static void run_step(Till& till, Step step) {
    try {
      if (step == Step::Push)
        till.worker->push_to_vps();
      else
        till.worker->pull_from_vps();
    } catch (const std::exception&) {
      // a failed pass; the next one goes on from what was committed
    }
  }

  // Ended, or ended and not yet reaped by the server's manager.
  static bool process_gone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype after_name = text.lastIndexOf(')');
    const char state = after_name >= 0 && after_name + 2 < text.size() ? text.at(after_name + 2) : 'X';
    return state == 'Z' || state == 'X';
  }

  static void kill_server(qint64 pid) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!process_gone(pid) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // The till's server started again by its adapter, as the program's watch does.
  static void wait_for_server(Till& till) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (;;) {
      try {
        till.db->check_server();
      } catch (const std::exception&) {
        // still coming up
      }
      if (till.answers()) return;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the server of " << s(till.name) << " did not come back";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  cloud_standin::SyncFaults line_faults(int lost_push_replies = 0, int cut_pull_replies = 0) const {
    return cloud_standin::SyncFaults{
        .lost_push_replies = lost_push_replies, .cut_pull_replies = cut_pull_replies, .pull_event_cap = pull_cap};
  }

  // Runs `step` of `till` with `fault` on it; whether the fault met its moment.
  bool run_with_fault(Till& till, Step step, const Planned& fault) {
    using Kind = Planned::Kind;
    if (fault.kind == Kind::LosePushReply || fault.kind == Kind::CutPullReply) {
      standin.set_sync_faults(fault.kind == Kind::LosePushReply ? line_faults(1, 0) : line_faults(0, 1));
      run_step(till, step);
      const cloud_standin::SyncFaults left = standin.sync_faults();
      standin.set_sync_faults(line_faults());
      return left.lost_push_replies == 0 && left.cut_pull_replies == 0;
    }
    int seen = 0;
    bool killed = false;
    const qint64 pid = till.db->embedded_db_server()->child_pid();
    if (fault.kind == Kind::KillAtCommit) {
      till.db->set_commit_probe_for_tests([&](bool committed, unsigned long) {
        if (committed != fault.after_commit || killed || ++seen != fault.nth) return;
        killed = true;
        kill_server(pid);
      });
    } else if (fault.kind == Kind::CloudDown) {
      till.worker->_at_pass_point_for_tests = [&](core::SyncWorker::PassPoint point) {
        if (point != core::SyncWorker::PassPoint::PushAnswered || killed || ++seen != fault.nth) return;
        killed = true;
        standin.queue_reply("/api/sync/push/index.php", cloud_standin::CannedReply{503, {}, "Service Unavailable", {}});
      };
      run_step(till, step);
      till.worker->_at_pass_point_for_tests = {};
      return killed;
    } else {
      const auto wanted =
          step == Step::Push ? core::SyncWorker::PassPoint::PushAnswered : core::SyncWorker::PassPoint::PullReceived;
      till.worker->_at_pass_point_for_tests = [&](core::SyncWorker::PassPoint point) {
        if (point != wanted || killed || ++seen != fault.nth) return;
        killed = true;
        kill_server(pid);
      };
    }
    run_step(till, step);
    till.db->set_commit_probe_for_tests({});
    till.worker->_at_pass_point_for_tests = {};
    if (killed) wait_for_server(till);
    // A restarted server has lost the clock it was set to.
    if (killed && &till == all.back()) set_clock_ahead(till);
    return killed;
  }

  std::vector<Planned> plan_faults() {
    using Kind = Planned::Kind;
    std::vector<Planned> out;
    for (Till* till : all) {
      if (rng.one_in(4)) continue;
      Planned f{.till = till};
      switch (rng.below(7)) {
        case 0:
          f.kind = Kind::KillAtCommit;
          f.step = Step::Push;
          f.nth = rng.between(1, 3);
          f.after_commit = rng.one_in(2);
          break;
        case 1:
          f.kind = Kind::KillAtCommit;
          f.step = Step::Pull;
          f.after_commit = rng.one_in(2);
          break;
        case 2:
          f.kind = Kind::KillAtPassPoint;
          f.step = Step::Push;
          f.nth = rng.between(1, 3);
          break;
        case 3:
          f.kind = Kind::KillAtPassPoint;
          f.step = Step::Pull;
          break;
        case 4:
          f.kind = Kind::LosePushReply;
          f.step = Step::Push;
          break;
        case 5:
          f.kind = Kind::CloudDown;
          f.step = Step::Push;
          f.nth = rng.between(1, 3);
          break;
        default:
          f.kind = Kind::CutPullReply;
          f.step = Step::Pull;
          break;
      }
      out.push_back(f);
    }
    return out;
  }

  // A step of `till` with the cloud answering out of its rule where it keeps every posting: a push
  // whose second change gets an answer that is none ({}, a deferral, a page), or a pull reply that
  // gives an operation's first change alone, sized wrong. What it did, for the log.
  QString run_out_of_rule(Till& till, Step step) {
    if (step == Step::Push) {
      static const char* const kAnswers[] = {"{}", R"({"status": "deferred", "code": "PROFILE_NOT_READY"})",
                                             "<html>Wi-Fi girişi</html>"};
      const char* answer = kAnswers[cloud_rng.below(3)];
      int seen = 0;
      till.worker->_at_pass_point_for_tests = [&](core::SyncWorker::PassPoint point) {
        if (point == core::SyncWorker::PassPoint::PushAnswered && ++seen == 1)
          standin.queue_reply("/api/sync/push/index.php", cloud_standin::CannedReply{200, {}, answer, {}});
      };
      run_step(till, step);
      till.worker->_at_pass_point_for_tests = {};
      // An answer this push did not ask for goes to the next push of any till: it keeps postings too.
      return QStringLiteral("%1: push cevabı %2").arg(till.name, QString::fromLatin1(answer));
    }
    static const nlohmann::ordered_json kSizes[] = {nullptr, 1, 2, "4"};
    cloud_standin::SyncFaults faults = line_faults();
    faults.lone_first_events = 1;
    faults.lone_first_size = kSizes[cloud_rng.below(4)];
    standin.set_sync_faults(faults);
    run_step(till, step);
    standin.set_sync_faults(line_faults());
    return QStringLiteral("%1: işlemin ilk değişikliği tek başına, boyu %2")
        .arg(till.name, QString::fromStdString(faults.lone_first_size.dump()));
  }

  // The tills sync once with this round's faults, in a drawn order; then they sync without faults
  // until nothing is queued and nothing more arrives.
  bool sync_round(const std::vector<Planned>& faults, QStringList& log) {
    std::vector<Till*> order = online();
    std::shuffle(order.begin(), order.end(), rng.engine);
    for (const Step step : {Step::Push, Step::Pull})
      for (Till* till : order) {
        const auto fault =
            std::ranges::find_if(faults, [&](const Planned& f) { return f.till == till && f.step == step; });
        if (fault == faults.end()) {
          if (cloud_rng.one_in(3)) log << QStringLiteral("  merkez kuralsız: ") + run_out_of_rule(*till, step);
          else run_step(*till, step);
          continue;
        }
        const bool met = run_with_fault(*till, step, *fault);
        log << QStringLiteral("  hata: ") + fault->text() + (met ? QString() : QStringLiteral(" (an gelmedi)"));
      }
    return settle();
  }

  // The tills that sync this round: all but one away with its backlog.
  std::vector<Till*> online() const {
    std::vector<Till*> out;
    for (Till* till : all)
      if (till != away) out.push_back(till);
    return out;
  }
  int applied_so_far() const {
    int n = 0;
    for (const Till* till : all) n += till->applied;
    return n;
  }
  qint64 queued() {
    qint64 n = 0;
    for (Till* till : online()) n += till->count(QStringLiteral("local_sync_queue"));
    return n;
  }

  bool settle() {
    // A backlog goes 200 changes a push.
    const qint64 passes = kSettlePasses + queued() / 200;
    for (qint64 pass = 0; pass < passes; ++pass) {
      const int applied = applied_so_far();
      for (Till* till : online()) run_step(*till, Step::Push);
      for (Till* till : online()) run_step(*till, Step::Pull);
      if (queued() == 0 && applied_so_far() == applied) return true;
    }
    return false;
  }

  // The till's server clock an hour ahead of the others' (Istanbul is three hours east).
  static void set_clock_ahead(Till& till) {
    till.db->execute_non_query(QStringLiteral("SET GLOBAL time_zone = '+04:00'"));
  }

  // ---- the checks ----

  // Row for row, every column, stamps and prices included; the write order is each
  // installation's own numbering. Sorted by the row's text: some tables have no id.
  QStringList rows_of(Till& till, const QString& table) {
    QStringList out;
    for (core::Row row :
         till.db->fetch_all(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE profile_id = %s"), {profile}))
      out << testsupport::synced_row_text(std::move(row));
    out.sort();
    return out;
  }

  // The till's coins per depot and its pieces against `coins` and `pieces`.
  QStringList stock_differences(Till& till, const std::map<QString, int>& coins,
                                const std::map<QString, QString>& pieces_held, int halves) {
    QStringList out;
    const auto half_row = till.db->fetch_one(
        QStringLiteral("SELECT COALESCE(SUM(s.quantity), 0) AS q FROM stock_items s JOIN depots d ON d.id = "
                       "s.depot_id WHERE s.profile_id = %s AND s.stock_type = 'Ziynet' AND s.item_type_name = %s "
                       "AND d.name = %s AND COALESCE(s.is_deleted, 0) = 0"),
        {profile, kHalf, kShowcase});
    if (half_row->value("q").toDouble() != halves)
      out << QStringLiteral("%1: %2 Yarım %3, defterde %4")
                 .arg(till.name, kShowcase)
                 .arg(half_row->value("q").toDouble())
                 .arg(halves);
    for (const QString& depot : kDepots) {
      const auto row = till.db->fetch_one(QStringLiteral("SELECT COALESCE(SUM(s.quantity), 0) AS q, COUNT(*) "
                                                         "AS n FROM stock_items s "
                                                         "JOIN depots d ON d.id = s.depot_id WHERE "
                                                         "s.profile_id = %s AND s.stock_type = 'Ziynet' "
                                                         "AND s.item_type_name = %s AND d.name = %s AND "
                                                         "COALESCE(s.is_deleted, 0) = 0"),
                                          {profile, kQuarter, depot});
      const double held = row->value("q").toDouble();
      if (held != coins.at(depot))
        out << QStringLiteral("%1: %2 Çeyrek %3, defterde %4 (%5 satırda)")
                   .arg(till.name, depot)
                   .arg(held)
                   .arg(coins.at(depot))
                   .arg(row->value("n").toLongLong());
    }
    std::map<QString, QStringList> pieces;
    for (const core::Row& row : till.db->fetch_all(QStringLiteral("SELECT s.unique_barcode AS code, d.name AS depot, "
                                                                  "s.quantity AS q FROM stock_items s "
                                                                  "LEFT JOIN depots d ON d.id = s.depot_id WHERE "
                                                                  "s.profile_id = %s AND "
                                                                  "s.stock_type = 'Product' AND "
                                                                  "COALESCE(s.unique_barcode, '') <> '' AND "
                                                                  "COALESCE(s.is_deleted, 0) = 0"),
                                                   {profile}))
      pieces[row.value("code").toString()]
          << row.value("depot").toString() + QLatin1Char('x') + QString::number(row.value("q").toDouble());
    for (const auto& [code, depot] : pieces_held)
      if (pieces[code] != QStringList{depot + QStringLiteral("x1")})
        out << QStringLiteral("%1: parça %2 %3 olmalı, stokta: %4")
                   .arg(till.name, code, depot, pieces[code].join(QLatin1Char(',')));
    for (const auto& [code, where] : pieces)
      if (!pieces_held.contains(code) && !where.isEmpty())
        out << QStringLiteral("%1: satılan parça %2 stokta: %3").arg(till.name, code, where.join(QLatin1Char(',')));
    return out;
  }

  // Each till against what it posted itself since the last clean sync: the postings, before any
  // sync.
  QStringList local_differences() {
    QStringList out;
    for (Till* till : all) {
      if (till == returning) continue;  // it holds what it posted while away, not the round's start
      std::map<QString, int> coins;
      for (const QString& depot : kDepots)
        coins[depot] = round_start.at(depot) - away_moved[depot] + put_in[till][depot] - took_out[till][depot];
      std::map<QString, QString> held = pieces_at_start;
      for (const QString& code : sold_by[till]) held.erase(code);
      for (const auto& [code, target] : moved_by[till]) held[code] = target;
      for (const auto& [code, bought] : fresh_pieces)
        if (bought.second == till) held[code] = bought.first;
      out << stock_differences(*till, coins, held, halves_at_start - halves_sold[till]);
    }
    return out;
  }

  // The tills that synced against each other, and, once none is away, against the books.
  QStringList differences(bool halves_moved = false) {
    QStringList out = notice_differences(halves_moved);
    const std::vector<Till*> synced = online();
    for (const QString& table : kSyncedTables) {
      const QStringList on_a = rows_of(A, table);
      const QSet<QString> a_set(on_a.begin(), on_a.end());
      for (Till* other : synced) {
        if (other == &A) continue;
        const QStringList on_other = rows_of(*other, table);
        if (on_a == on_other) continue;
        const QSet<QString> other_set(on_other.begin(), on_other.end());
        int shown = 0;
        for (const QString& row : on_a)
          if (!other_set.contains(row) && shown++ < 4)
            out << table + QStringLiteral(" A'da, %1'de yok: ").arg(other->name) + row;
        shown = 0;
        for (const QString& row : on_other)
          if (!a_set.contains(row) && shown++ < 4)
            out << table + QStringLiteral(" yalnız %1'de: ").arg(other->name) + row;
        out << QStringLiteral("%1: A %2 satır, %3 %4 satır")
                   .arg(table)
                   .arg(on_a.size())
                   .arg(other->name)
                   .arg(on_other.size());
      }
    }
    if (away) return out;  // the books hold what the away till posted
    for (Till* till : all) {
      out << stock_differences(*till, books.coins, books.pieces, books.halves);
      for (const QString& table : kPostingTables) {
        const std::set<QString> held = live_ids(*till, table);
        for (const QString& id : books.rows.at(table))
          if (!held.contains(id)) out << QStringLiteral("%1: %2 kaydı %3 yok").arg(till->name, table, id);
        for (const QString& id : held)
          if (!books.rows.at(table).contains(id))
            out << QStringLiteral("%1: %2 kaydı %3 fazla").arg(till->name, table, id);
      }
    }
    return out;
  }

  // Every till's, the away one's too: it keeps those of the rounds before.
  QStringList notices() {
    QStringList out;
    for (Till* till : all)
      for (const QString& notice : testsupport::conflict_notices(*till->db))
        out << till->name + QStringLiteral(" uyarısı: ") + notice;
    return out;
  }

  // Only the scarce coin can go below zero; each notice must be that it did, naming the count it
  // fell to, and once the round left it below zero some till must have told its count. Besides,
  // each till whose change of a contested line did not stand is told once; any other notice would
  // tell the shop that something it posted did not stand.
  QStringList notice_differences(bool halves_moved) {
    static const QString kBelowZero = QStringLiteral("DİKKAT: Stok sıfırın altına düştü: ");
    // The count as the notice writes it: a number of its own, the minus sign its first character.
    const auto names_count = [](const QString& text, int count) {
      return QRegularExpression(QStringLiteral("(^|[^0-9,.])%1($|[^0-9,])").arg(count)).match(text).hasMatch();
    };
    QStringList out, contest_notices;
    bool told = false;
    int contest_told = 0;
    bool too_many = false;
    for (Till* till : all) {
      int on_till = 0;
      for (const QString& text : testsupport::conflict_notices(*till->db)) {
        const bool scarce_below_zero = text.startsWith(kBelowZero) && text.contains(kHalf) &&
                                       text.contains(kShowcase) &&
                                       QRegularExpression(QStringLiteral("(^|[^0-9,.])-[1-9]")).match(text).hasMatch();
        told = told || (scarce_below_zero && names_count(text, books.halves));
        if (scarce_below_zero) continue;
        contest_notices << till->name + QStringLiteral(" uyarısı: ") + text;
        ++on_till;
      }
      contest_told += on_till;
      too_many = too_many || on_till > may_notify[till];
    }
    if (too_many || contest_told != notices_due) {
      out << QStringLiteral("çekişmeli satır uyarıları: %1 bekleniyordu, %2 var").arg(notices_due).arg(contest_told);
      out << contest_notices;
    }
    if (halves_moved && books.halves < 0 && !told)
      out << QStringLiteral("hiçbir kasa Yarım (%1) %2 uyarısı vermedi").arg(kShowcase).arg(books.halves);
    return out;
  }

  cloud_standin::CloudStandin standin{cloud_standin::StandinSettings{}};
  std::optional<ScopedEnv> cloud_url;
  testsupport::ScriptedPrompts prompts;
  Till A{QStringLiteral("A")}, B{QStringLiteral("B")}, C{QStringLiteral("C")};
  std::vector<Till*> all{&A, &B};
  // The till away this round with its backlog, and the one back from it, which only syncs.
  Till* away = nullptr;
  Till* returning = nullptr;
  // The coins the away till's postings moved, which the others do not hold before the round it
  // comes back in.
  std::map<QString, int> away_moved;
  std::map<const Till*, std::map<QString, int>> last_put_in, last_took_out;
  QString profile;
  Rng rng;
  // Draws where the cloud answers out of its rule, apart from `rng`, so a seed posts as before.
  Rng cloud_rng;
  // Events one pull reply holds at most, drawn per seed: small, so a round's changes come in
  // several replies.
  std::size_t pull_cap = 500;
  Books books;
  int next_code = 0;
  std::map<QString, bool> soft_deleted;  // whether a table marks its removed rows
  std::map<const Till*, QString> paid_with_coins;
  std::vector<CoinSale> sales_made;
  std::vector<OwedCoins> owed;
  // Lines and debts both installations held after the last clean sync.
  std::set<QString> synced_lines, synced_debts;
  std::set<QString> settled;
  // Per round: the coins both held when it began, what each till put in and took out, the pieces,
  // sales and debts one till has taken for itself, and the pieces bought in it.
  std::map<QString, int> round_start;
  std::map<const Till*, std::map<QString, int>> put_in, took_out;
  std::set<QString> claimed;
  std::map<QString, std::pair<QString, const Till*>> fresh_pieces;
  std::map<const Till*, std::set<QString>> sold_by;
  // Per round: what a till's contested changes put back, which it may not spend, and the pieces it
  // moved to another depot.
  std::map<const Till*, std::map<QString, int>> held_back;
  std::map<const Till*, std::map<QString, QString>> moved_by;
  // Money lines a later round may change; this round's contested lines; the notices the tills
  // whose change of a contested line did not stand are due, in all and at most per till.
  std::vector<QString> money_lines;
  std::vector<Contest> contests;
  int notices_due = 0;
  std::map<const Till*, int> may_notify;
  std::map<QString, QString> pieces_at_start;
  // A crowded round also sells the scarce coin; what each till sold of it this round.
  bool crowded_round = false;
  int halves_at_start = kHalvesAtStart;
  std::map<const Till*, int> halves_sold;
};

TEST_P(TwoInstallationsRandom, EveryPostingStandsOnEveryTillAndEveryCountIsTheBooks) {
  const std::uint64_t seed = GetParam().seed;
  const int backlog = GetParam().backlog;
  rng.engine.seed(seed);
  cloud_rng.engine.seed(seed ^ 0x9e3779b97f4a7c15ULL);
  // A backlog comes in replies of a size a cloud would send.
  pull_cap = backlog > 0 ? 500 : static_cast<std::size_t>(rng.between(3, 12));
  standin.set_sync_faults(line_faults());
  const std::string replay = "RIDODA_SYNC_SEED=" + std::to_string(seed);
  QElapsedTimer clock;
  clock.start();
  ASSERT_NO_FATAL_FAILURE(open_shop());
  QStringList log;
  ASSERT_TRUE(settle()) << replay << ": the shop did not reach B and C";
  {
    const QStringList differ = differences();
    ASSERT_TRUE(differ.isEmpty()) << replay << ", before the first round:\n" << s(differ.join(QLatin1Char('\n')));
  }
  for (int round = 1; round <= kRounds; ++round) {
    log << QStringLiteral("tur %1:").arg(round);
    round_start = books.coins;
    crowded_round = rng.one_in(3);
    halves_at_start = books.halves;
    halves_sold.clear();
    put_in.clear();
    took_out.clear();
    held_back.clear();
    moved_by.clear();
    claimed.clear();
    fresh_pieces.clear();
    sold_by.clear();
    pieces_at_start = books.pieces;
    returning = away;
    away_moved.clear();
    if (returning)
      for (const QString& depot : kDepots) away_moved[depot] = last_put_in[returning][depot] - last_took_out[returning][depot];
    away = backlog > 0 && round == 1 ? all.back() : nullptr;
    // Away for a quarter of the rounds, back for the last.
    if (GetParam().away_at_times && !returning && round < kRounds && rng.one_in(4))
      away = all[1 + static_cast<std::size_t>(rng.below(static_cast<int>(all.size()) - 1))];
    // A morning's price: every till at the counter reprices one depot's coins before they meet.
    const std::optional<QString> repriced_by_all = rng.one_in(3) ? std::optional(pick_depot()) : std::nullopt;
    for (Till* till : all) {
      if (till == returning) continue;
      if (till == away) {
        if (backlog > 0)
          ASSERT_NO_FATAL_FAILURE(post_backlog(*till, backlog, replay, log));
        else
          ASSERT_NO_FATAL_FAILURE(post_away(*till, replay, log));
        continue;
      }
      const int postings = rng.between(2, 4);
      for (int i = repriced_by_all ? -1 : 0; i < postings; ++i) {
        std::optional<Posting> posting = i < 0 ? repricing(*till, repriced_by_all) : next_posting(*till);
        if (!posting) continue;
        log << QStringLiteral("  ") + posting->text;
        const QString error = posting->contest ? post_contest(*posting->contest) : post(*till, *posting);
        ASSERT_TRUE(error.isEmpty()) << replay << " round " << round << ": " << s(posting->text)
                                     << " was refused: " << s(error) << "\n"
                                     << s(log.join(QLatin1Char('\n')));
      }
    }
    for (const auto& [code, bought] : fresh_pieces) books.pieces[code] = bought.first;
    last_put_in = put_in;
    last_took_out = took_out;
    const QStringList local = local_differences();
    ASSERT_TRUE(local.isEmpty()) << replay << " round " << round << ", before syncing:\n"
                                 << s(local.join(QLatin1Char('\n'))) << "\n\n"
                                 << s(log.join(QLatin1Char('\n')));
    log << QStringLiteral("  (%1 s)").arg(clock.elapsed() / 1000);
    const bool settled = sync_round(plan_faults(), log);
    log << QStringLiteral("  eşitlendi (%1 s)").arg(clock.elapsed() / 1000);
    ASSERT_TRUE(settled) << replay << " round " << round << ": still sending (" << queued() << " queued)\n"
                         << s(log.join(QLatin1Char('\n'))) << "\n"
                         << s(notices().join(QLatin1Char('\n')));
    QStringList differ = resolve_contests(log);
    differ << differences(books.halves != halves_at_start);
    ASSERT_TRUE(differ.isEmpty()) << replay << " round " << round << ":\n"
                                  << s(differ.join(QLatin1Char('\n'))) << "\n\n"
                                  << s(log.join(QLatin1Char('\n')));
    if (away) {
      // The away till's lines and debts are not everywhere yet; those taken back meanwhile are gone.
      std::erase_if(synced_lines, [&](const QString& id) { return !books.rows.at(QStringLiteral("customer_history_events")).contains(id); });
      std::erase_if(synced_debts, [&](const QString& id) { return !books.rows.at(QStringLiteral("debt_records")).contains(id); });
      continue;
    }
    synced_lines = books.rows.at(QStringLiteral("customer_history_events"));
    synced_debts = books.rows.at(QStringLiteral("debt_records"));
  }
}

std::string run_name(const ::testing::TestParamInfo<Run>& info) {
  return (info.param.backlog > 0 ? "backlog_seed_" : info.param.away_at_times ? "away_seed_" : "seed_") +
         std::to_string(info.param.seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoInstallationsRandom, ::testing::ValuesIn(run_seeds(kCiSeeds, 3, 0)), run_name);
INSTANTIATE_TEST_SUITE_P(TwoTills, TwoInstallationsRandom, ::testing::ValuesIn(run_seeds(kTwoTillSeeds, 2, 0)),
                         run_name);
// B or C away for a quarter of the rounds, repricing while away.
INSTANTIATE_TEST_SUITE_P(AwayAtTimes, TwoInstallationsRandom,
                         ::testing::ValuesIn(run_seeds(kAwayAtTimesSeeds, 3, 0, true)), run_name);
// C away for the first round while it queues 10,000 changes, then back while the others post.
INSTANTIATE_TEST_SUITE_P(Backlog, TwoInstallationsRandom,
                         ::testing::ValuesIn(run_seeds({kCiSeeds.front()}, 3, 10000)), run_name);

}  // namespace

