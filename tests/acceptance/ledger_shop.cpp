/*
 * Builds a stocked shop in the test database and compares what is stored there with an in-memory
 * model of what should be there. Seeding gives each stock amount to a manager and to the model
 * side by side, and the checks later read the tables and the managers back and return one text
 * line per difference. Faults are triggers that make a chosen write fail; the table checksums and
 * the sync queue count give the state around such a write. The fixture's database must be up
 * before anything here runs, and a fault has to be removed before the next one is injected.
 */
#include "ledger_shop.h"

#include <cmath>
#include <functional>
#include <set>

#include "core/records/records_stock.h"

namespace ledger {
namespace {

// Absorbs floating-point noise from long sums; a difference has to be larger than this to be
// reported.
constexpr double kTolerance = 1e-6;
// One fixed name means one fault at a time: a second CREATE TRIGGER fails while the first still
// exists.
const QString kFaultTrigger = QStringLiteral("ledger_injected_fault");
// SQLSTATE 45000 is the state for user-raised errors; raised in a BEFORE trigger, it makes the
// statement fail and the row is not written.
const QString kSignal = QStringLiteral("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected ledger fault'");

// Four decimals are coarser than kTolerance, so a difference of 0.00001 is reported with both
// numbers looking alike.
QString number(double v) { return QString::number(v, 'f', 4); }

// Both maps, key by key; an entry missing on one side counts as 0.
template <typename Key>
void compare_maps(const std::map<Key, double>& expected, const std::map<Key, double>& stored, const QString& what,
                  const std::function<QString(const Key&)>& name, QStringList& out) {
  // The union of both key sets catches entries that only one side has, and counting the missing
  // side as 0 lets a product the model has run down to 0 agree with a table that has no row for
  // it.
  std::set<Key> keys;
  for (const auto& [k, v] : expected) keys.insert(k);
  for (const auto& [k, v] : stored) keys.insert(k);
  for (const Key& k : keys) {
    const auto e = expected.find(k);
    const auto s = stored.find(k);
    const double ev = e == expected.end() ? 0.0 : e->second;
    const double sv = s == stored.end() ? 0.0 : s->second;
    if (std::abs(ev - sv) > kTolerance)
      out << what + QStringLiteral(" ") + name(k) + QStringLiteral(": expected ") + number(ev) +
                 QStringLiteral(", stored ") + number(sv);
  }
}

QString pair_name(const std::pair<QString, QString>& k) { return k.first + QLatin1Char('/') + k.second; }

}  // namespace

// Reads numeric columns of either kind: a core::Decimal is taken out by its type and converted by
// its own method, other values go through QVariant. NULL, which SUM gives when there is nothing to
// add, becomes 0.
double Shop::dec(const QVariant& v) {
  if (v.isNull()) return 0.0;
  if (v.metaType() == QMetaType::fromType<core::Decimal>()) return v.value<core::Decimal>().to_double();
  return v.toDouble();
}

// The order matters: the base fixture supplies the database and `dm`, and the second depot, the
// definitions and the two managers must exist before `seed` uses them.
void Shop::SetUp() {
  QuickEntryDb::SetUp();
  depots->add_item(core::db::Depot{.name = kShowcase});
  db().execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s)"),
                         {QStringLiteral("bbbbbbbb-0000-4000-8000-0000000000b3"), pid, persons_list[2]});
  core::db::ProductDefinition trade{.product_name = kTradeBracelet};
  trade.default_purchase_price = 1400;
  products->add_item(trade);
  repairs = std::make_unique<repair::RepairManager>(*dm);
  service_store = std::make_unique<services::ServiceManager>(*dm);
  service_store->add_definition(core::db::ServiceDefinition{.name = kServiceName, .id = service_def_id});
  seed();
}

// The trigger is dropped while the database is still open, and the managers built on `dm` go
// before the base fixture is torn down.
void Shop::TearDown() {
  remove_fault();
  service_store.reset();
  repairs.reset();
  QuickEntryDb::TearDown();
}

// The opening stock, the open product debts, repairs and service jobs the run works through.
// Written straight through the managers: these are the shop's state before the run, not postings.
void Shop::seed() {
  for (const QString& depot : depot_names) {
    for (int i = 0; i < 12; ++i) {
      const QString code = new_barcode();
      // Weights run from 8 g to 17 g in steps of 1.5 and start again at the eighth piece, so the
      // twelve bracelets of a depot come to 142.5 g.
      const double grams = 8.0 + (i % 7) * 1.5;
      put_piece(kBracelet, code, grams, 2000, depot);
      model.add_piece(code, kBracelet, depot, grams);
    }
    // For coins, scrap and rings the model records a quantity and leaves grams at 0, so
    // `check_stock` expects their quantity_gr to sum to 0 as well. Scrap's 150.5 is therefore a
    // quantity.
    ziynet_stock->add_or_update_stock(kQuarter, 40, 4000, depot);
    model.add_stock(depot, QStringLiteral("Ziynet"), kQuarter, 40);
    scrap_stock->add_or_update_stock(kScrap, 150.5, 2500, depot);
    model.add_stock(depot, QStringLiteral("Scrap"), kScrap, 150.5);
    stock_mgr->add_or_update_stock(kSilverRing, 30, 300, depot);
    model.add_stock(depot, QStringLiteral("Product"), kSilverRing, 30);
  }
  // The remainders mix the cases: i % 4 gives a receivable bracelet, receivable ring, payable
  // bracelet and payable ring in turn, and i % 3 gives the person, so twelve rows cover all
  // combinations. For i = 5 that is a receivable of 3 rings for the third person. Nothing here is
  // added to the model, so the checks expect these records to leave stock, accounts and person
  // balances untouched.
  for (int i = 0; i < 110; ++i) {
    const QString person = persons_list[i % 3];
    const bool pieces = i % 2 == 0;
    core::db::DebtRecord debt{.record_type = i % 4 < 2 ? QStringLiteral("Receivable") : QStringLiteral("Payable"),
                              .person_full_name = person,
                              .transaction_date = QStringLiteral("01.03.2024"),
                              .debt_type = QStringLiteral("Product")};
    debt.product_type = pieces ? kBracelet : kSilverRing;
    debt.product_quantity = 1 + i % 3;
    debt.description = QStringLiteral("Ürün borcu %1").arg(i, 3, 10, QLatin1Char('0'));
    debts->add_item(debt);

    core::db::RepairRecord record{.customer_full_name = person,
                                  .product_description = QStringLiteral("Tamir %1").arg(i, 3, 10, QLatin1Char('0')),
                                  .complaint_request = QStringLiteral("Kopuk"),
                                  .receipt_date = QStringLiteral("01.03.2024")};
    // Fees spread over 150 to 1049; i = 25 gives 925 % 900 = 25, so 175.
    record.estimated_fee = 150 + (i * 37) % 900;
    record.fee_currency = QStringLiteral("TRY");
    repairs->add_item(record);
    open_repairs.push_back(record);

    // The customer is shifted by one, so the job and the repair of the same i belong to different
    // people.
    core::db::ServiceJob job{.service_def_id = service_def_id,
                             .customer_name = persons_list[(i + 1) % 3],
                             .description = QStringLiteral("İş %1").arg(i, 3, 10, QLatin1Char('0')),
                             .status = QStringLiteral("Hazir"),
                             .fee = 200.0 + (i * 53) % 1200,
                             .currency = QStringLiteral("TRY"),
                             .start_date = QStringLiteral("01.03.2024")};
    service_store->add_job(job);
    open_jobs.push_back(job);
  }
}

// An empty list means that everything compared agreed. The three cheap checks run on each call,
// the row-by-row ones only with `full`.
QStringList Shop::check(bool full) {
  QStringList out = check_stock();
  out << check_accounts() << check_persons();
  if (full) out << check_raw_sums() << check_pieces() << check_stock_reads();
  return out;
}

QStringList Shop::check_stock() {
  std::map<QString, double> expected;
  std::map<QString, double> stored;
  // Flattens the model's three-part key and adds the measure, so quantity and grams share one map,
  // as in "Merkez/Product/Bilezik grams".
  const auto key = [](const QString& depot, const QString& type, const QString& product, const char* what) {
    return depot + QLatin1Char('/') + type + QLatin1Char('/') + product + QLatin1Char(' ') + QLatin1String(what);
  };
  for (const auto& [k, a] : model.stock) {
    const auto& [depot, type, product] = k;
    expected[key(depot, type, product, "quantity")] = a.quantity;
    expected[key(depot, type, product, "grams")] = a.grams;
  }
  const core::Rows rows = db().fetch_all(
      QStringLiteral("SELECT d.name AS depot, s.stock_type AS kind, s.item_type_name AS product, "
                     "SUM(s.quantity) AS q, SUM(s.quantity_gr) AS g FROM stock_items s "
                     "LEFT JOIN depots d ON d.id = s.depot_id WHERE s.profile_id = %s AND s.is_deleted = 0 "
                     "GROUP BY d.name, s.stock_type, s.item_type_name"),
      {pid});
  for (const core::Row& r : rows) {
    const QString depot = r.value(QStringLiteral("depot")).toString();
    const QString type = r.value(QStringLiteral("kind")).toString();
    const QString product = r.value(QStringLiteral("product")).toString();
    // Added rather than assigned because a NULL depot name becomes an empty string, which could
    // meet another group under the same key. Stock without a depot gets a key starting with "/",
    // which the seeded model does not hold, so it is reported.
    stored[key(depot, type, product, "quantity")] += dec(r.value(QStringLiteral("q")));
    stored[key(depot, type, product, "grams")] += dec(r.value(QStringLiteral("g")));
  }
  QStringList out;
  compare_maps<QString>(
      expected, stored, QStringLiteral("stock"), [](const QString& k) { return k; }, out);
  return out;
}

QStringList Shop::check_accounts() {
  std::map<std::pair<QString, QString>, double> stored;
  // Only these two accounts are read; model money booked to another account would show as stored
  // 0.
  for (const auto& [id, manager] : {std::pair{cash_id, cash_tx.get()}, std::pair{card_id, card_tx.get()}}) {
    const QMap<QString, double> balance = manager->calculate_balance();
    for (auto it = balance.begin(); it != balance.end(); ++it) stored[{id, it.key()}] = it.value();
  }
  // The balance read leaves out nets within 0.001 of zero.
  std::map<std::pair<QString, QString>, double> expected;
  // The same cut has to be made on the model: a leftover of 0.0005 would otherwise be compared
  // with a missing entry and reported, being above kTolerance.
  for (const auto& [k, v] : model.money)
    if (std::abs(v) > 0.001) expected[k] = v;
  QStringList out;
  compare_maps<std::pair<QString, QString>>(expected, stored, QStringLiteral("account balance"), pair_name, out);
  return out;
}

// Asks the program's own balance query for each known person, without the near-zero cut that the
// account check makes. A model entry under another name has no stored counterpart and is reported
// unless it is about 0.
QStringList Shop::check_persons() {
  std::map<std::pair<QString, QString>, double> stored;
  for (const QString& person : persons_list) {
    const QMap<QString, double> balance = history->get_person_balance_sql(person);
    for (auto it = balance.begin(); it != balance.end(); ++it) stored[{person, it.key()}] = it.value();
  }
  QStringList out;
  compare_maps<std::pair<QString, QString>>(model.ledger, stored, QStringLiteral("person balance"), pair_name, out);
  return out;
}

// The sums of the rows themselves, over every account and every name: a line or movement that
// landed outside the accounts and persons the run knows shows here.
QStringList Shop::check_raw_sums() {
  QStringList out;
  std::map<std::pair<QString, QString>, double> money;
  // Income adds and every other type subtracts, so an Income of 500 and another row of 120 net to
  // 380. The whole model is compared here, including nets too small for the balance read.
  for (const core::Row& r : db().fetch_all(
           QStringLiteral("SELECT account_id, currency, SUM(CASE WHEN transaction_type = 'Income' THEN amount "
                          "ELSE -amount END) AS net FROM financial_transactions WHERE profile_id = %s AND "
                          "is_deleted = 0 GROUP BY account_id, currency"),
           {pid}))
    money[{r.value(QStringLiteral("account_id")).toString(), r.value(QStringLiteral("currency")).toString()}] =
        dec(r.value(QStringLiteral("net")));
  compare_maps<std::pair<QString, QString>>(model.money, money, QStringLiteral("live transactions"), pair_name, out);

  std::map<std::pair<QString, QString>, double> lines;
  for (const core::Row& r : db().fetch_all(
           QStringLiteral("SELECT person_full_name, currency, SUM(debt_original - credit_original) AS net "
                          "FROM customer_history_events WHERE profile_id = %s GROUP BY person_full_name, currency"),
           {pid}))
    lines[{r.value(QStringLiteral("person_full_name")).toString(), r.value(QStringLiteral("currency")).toString()}] =
        dec(r.value(QStringLiteral("net")));
  compare_maps<std::pair<QString, QString>>(model.ledger, lines, QStringLiteral("ledger lines"), pair_name, out);

  // The slack allows for rounding: 100.0005 paid on a total of 100 passes, 100.01 does not. A NULL
  // on either side of a comparison makes it NULL, so that half does not count the debt.
  const auto over = db().fetch_one(
      QStringLiteral("SELECT COUNT(*) AS n FROM debt_records WHERE paid_amount_base > total_amount_base + 0.001 "
                     "OR paid_quantity > product_quantity + 0.0001"));
  if (over && over->value(QStringLiteral("n")).toLongLong() != 0)
    out << QStringLiteral("debts paid beyond their total: ") + over->value(QStringLiteral("n")).toString();
  return out;
}

// Compares in both directions, since neither finds everything alone: stored rows against the model
// show unexpected or altered pieces, and the model against the counted rows shows missing or
// doubled ones. The barcode cards are then matched with the same set of pieces.
QStringList Shop::check_pieces() {
  QStringList out;
  std::map<QString, int> seen;
  for (const core::Row& r :
       db().fetch_all(QStringLiteral("SELECT s.unique_barcode AS code, s.item_type_name AS product, d.name AS depot, "
                                     "s.quantity AS q, s.quantity_gr AS g FROM stock_items s LEFT JOIN depots d "
                                     "ON d.id = s.depot_id WHERE s.profile_id = %s AND s.is_deleted = 0 AND "
                                     "s.stock_type = 'Product' AND COALESCE(s.unique_barcode, '') <> ''"),
                      {pid})) {
    const QString code = r.value(QStringLiteral("code")).toString();
    ++seen[code];
    const auto it = model.pieces.find(code);
    // There is no expected piece to compare with, so the field checks are skipped after the
    // report.
    if (it == model.pieces.end()) {
      out << QStringLiteral("piece %1 is in stock but should not be").arg(code);
      continue;
    }
    const Piece& p = it->second;
    // A barcode stands for one physical piece, so its row must hold a quantity of 1 besides the
    // right product, depot and weight.
    if (r.value(QStringLiteral("product")).toString() != p.product ||
        r.value(QStringLiteral("depot")).toString() != p.depot ||
        std::abs(dec(r.value(QStringLiteral("g"))) - p.grams) > kTolerance ||
        std::abs(dec(r.value(QStringLiteral("q"))) - 1.0) > kTolerance)
      out << QStringLiteral("piece %1 stored as %2 in %3, %4 x %5 g; expected %6 in %7, %8 g")
                 .arg(code, r.value(QStringLiteral("product")).toString(), r.value(QStringLiteral("depot")).toString(),
                      number(dec(r.value(QStringLiteral("q")))), number(dec(r.value(QStringLiteral("g")))), p.product,
                      p.depot, number(p.grams));
  }
  for (const auto& [code, p] : model.pieces) {
    // 0 means the piece has lost its row, 2 or more that its barcode was stored again.
    const int n = seen.count(code) ? seen.at(code) : 0;
    if (n != 1) out << QStringLiteral("piece %1 has %2 stock rows").arg(code).arg(n);
  }

  // A piece's card says sold exactly when the piece has left the shop.
  std::map<QString, int> cards;
  for (const core::Row& r :
       db().fetch_all(QStringLiteral("SELECT barcode, is_sold FROM barcode_history WHERE profile_id = %s"), {pid})) {
    const QString code = r.value(QStringLiteral("barcode")).toString();
    ++cards[code];
    const bool sold = r.value(QStringLiteral("is_sold")).toLongLong() != 0;
    // Equality is the faulty case: sold while the model still holds the piece, or unsold although
    // the model has let it go.
    if (sold == model.pieces.contains(code))
      out << QStringLiteral("barcode card %1 says %2")
                 .arg(code, sold ? QStringLiteral("sold") : QStringLiteral("in stock"));
  }
  // This covers cards of pieces that have left too, while the loop after it looks for missing
  // cards only among pieces still held.
  for (const auto& [code, n] : cards)
    if (n != 1) out << QStringLiteral("piece %1 has %2 barcode cards").arg(code).arg(n);
  for (const auto& [code, p] : model.pieces)
    if (!cards.contains(code)) out << QStringLiteral("piece %1 has no barcode card").arg(code);
  return out;
}

// The stock ledger's own total per product and depot, as the counter and the forms read it.
QStringList Shop::check_stock_reads() {
  QStringList out;
  for (const auto& [k, a] : model.stock) {
    const auto& [depot, type, product] = k;
    // Each manager answers for its own stock type; a type other than Ziynet or Scrap falls to the
    // product manager.
    stock::StockManager& manager = type == QLatin1String("Ziynet")  ? *ziynet_stock
                                   : type == QLatin1String("Scrap") ? *scrap_stock
                                                                    : *stock_mgr;
    const std::optional<core::db::StockItem> held = manager.get_stock_by_type_and_depot(product, depot);
    // No item counts as 0, which matches a product the model has run down to nothing. Grams are
    // not compared here.
    const double q = held ? held->quantity : 0.0;
    if (std::abs(q - a.quantity) > kTolerance)
      out << QStringLiteral("stock read %1/%2/%3: expected %4, read %5")
                 .arg(depot, type, product, number(a.quantity), number(q));
  }
  return out;
}

// Two of these maps can be compared to see whether an operation left a trace in any table. Views
// are left out, and the names are put in backticks so that reserved words work too.
QMap<QString, QString> Shop::table_checksums() {
  QStringList tables;
  for (const core::Row& r : db().fetch_all(
           QStringLiteral("SELECT table_name AS t FROM information_schema.tables WHERE table_schema = DATABASE() "
                          "AND table_type = 'BASE TABLE' ORDER BY table_name")))
    tables << QLatin1Char('`') + r.value(QStringLiteral("t")).toString() + QLatin1Char('`');
  QMap<QString, QString> out;
  for (const core::Row& r : db().fetch_all(QStringLiteral("CHECKSUM TABLE ") + tables.join(QStringLiteral(", "))))
    out.insert(r.value(QStringLiteral("Table")).toString(), r.value(QStringLiteral("Checksum")).toString());
  // Row counts go in beside the checksums under a key ending in " rows", so a difference also
  // tells whether rows were added or removed.
  for (const QString& t : tables) {
    const auto n = db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + t);
    out.insert(t + QStringLiteral(" rows"), n ? n->value(QStringLiteral("n")).toString() : QString());
  }
  return out;
}

// -1 stands for a count that returned no row, which keeps it apart from an empty queue at 0.
qint64 Shop::sync_events() {
  const auto n = db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM local_sync_queue"));
  return n ? n->value(QStringLiteral("n")).toLongLong() : -1;
}

// `events_before` has to be the queue's length right before the operation, or the threshold is
// off. MySQL commits an open transaction on CREATE TRIGGER, so this belongs outside one.
void Shop::inject(const Fault& fault, qint64 events_before) {
  QString body = kSignal;
  // The trigger counts the rows queued before the current insert. With 10 events before and
  // after_events = 2 the threshold is 12: the inserts that find 10 and 11 rows pass, and the third
  // finds 12 and fails. At 0 the bare signal fails the first matching write.
  if (fault.after_events > 0)
    body = QStringLiteral("BEGIN IF (SELECT COUNT(*) FROM local_sync_queue) >= %1 THEN %2; END IF; END")
               .arg(events_before + fault.after_events)
               .arg(kSignal);
  db().execute_non_query(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON `%3` FOR EACH ROW %4")
                             .arg(kFaultTrigger, fault.event, fault.table, body));
}

// IF EXISTS lets `TearDown` call this whether or not a fault was injected.
void Shop::remove_fault() { db().execute_non_query(QStringLiteral("DROP TRIGGER IF EXISTS ") + kFaultTrigger); }

}  // namespace ledger
