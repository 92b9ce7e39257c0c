// The ledger balance run: a seeded random sequence of operations over the posting paths (counter
// sales and purchases with trade-ins, manual stock, depot transfers, quick entries of money, stock,
// person-to-person transfers and exchanges, cash deals, gold batches, the money pages' postings,
// money and product debt settlements, repair and service deliveries), each through the function
// its screen calls. After every operation the stock per depot and type, the accounts and every
// person's balances must equal a model of what the operations did (the cheap reads after each,
// the raw sums, piece rows and stock reads every 50 and at the end); one operation in 20 meets a
// write failure part-way and must leave every table as it was. RIDODA_LEDGER_SEED replays a run.

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "core/errors.h"
#include "core/records/record.h"
#include "ledger_shop.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/cash/postings.h"
#include "modules/crm/cash_sale.h"
#include "modules/crm/debt_settlement.h"
#include "modules/crm/product_debt_settlement.h"
#include "modules/services/repair_delivery.h"
#include "modules/services/service_delivery.h"
#include "modules/stock/depot_transfer.h"
#include "modules/stock/gold_batch_posting.h"
#include "modules/stock/manual_stock.h"

namespace ledger {
namespace {

constexpr int kOperations = 2000;
// With 2000 operations this gives 40 full checks; the cheaper check runs after each of the others.
constexpr int kFullCheckEvery = 50;
// The draw is made for operations that are expected to succeed. Those marked as refused are left
// out of it.
constexpr int kFaultOneIn = 20;
constexpr std::uint64_t kDefaultSeed = 80202612;
const QString kUser = QStringLiteral("Kasiyer Ali");
const QString kTry = QStringLiteral("TRY");

// An unset or empty variable gives the default seed. Otherwise the text is read as a decimal
// number, and text that does not start with one gives 0.
std::uint64_t run_seed() {
  const char* text = std::getenv("RIDODA_LEDGER_SEED");
  if (!text || !*text) return kDefaultSeed;
  return std::strtoull(text, nullptr, 10);
}

// The sequence of mt19937_64 is fixed by the C++ standard, and the draws are reduced by plain
// modulo. A seed therefore gives the same numbers with any standard library, which the std
// distributions do not promise.
struct Rng {
  std::mt19937_64 engine;
  // Gives 0 to n - 1. For n of 1 or less it returns 0 without using up a number from the engine,
  // so adding or removing such a call does not shift later draws.
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(engine() % static_cast<std::uint64_t>(n)); }
  // Both ends are included: between(1, 3) gives 1, 2 or 3. If high is below low the result is low.
  int between(int low, int high) { return low + below(high - low + 1); }
  bool one_in(int n) { return below(n) == 0; }
  template <typename T>
  const T& pick(const QList<T>& items) {
    // The list must not be empty, as below(0) gives index 0. The result refers into the list, so
    // callers that pass a temporary list copy the item within the same statement.
    return items[below(static_cast<int>(items.size()))];
  }
};

std::string s(const QString& text) { return text.toStdString(); }

// One operation: what it does, its effects on the model once stored, and the writes it is sure
// to make (where a fault can be injected).
struct Op {
  QString description;
  // Calls the real posting code. It has to throw when the posting is refused or fails, since the
  // test recognises failure by the exception alone.
  std::function<void()> run;
  // Runs on the model after run() has succeeded, and not at all after a fault or a refusal. The
  // default changes nothing.
  std::function<void(Model&)> apply = [](Model&) {};
  // Each entry must be a write the operation is certain to make. If the faulted write never came,
  // the operation would succeed and the test would report that it was stored. Builders therefore
  // leave out writes that depend on whether a stock row already exists.
  std::vector<Fault> faults;
  // A lower bound for the change events the operation queues. The test may let between 1 and
  // min_events - 1 of them through before the queue refuses one, so a bound set too high could
  // place the fault after the last event.
  int min_events = 0;
  // Filled in by next_op() and used for the tally printed at the end.
  QString kind;
  bool refused = false;  // must be refused and store nothing
};

// A payment split over the parts present: cash, card, trade-in goods and credit.
struct Split {
  double cash = 0, card = 0, trade = 0, credit = 0;
};

// Each operation is drawn from the current state of the model, run against the database, and then
// applied to the model. Because the draws depend on the model, a seed replays a run only while the
// builders make the same draws in the same order; an added draw changes all that follows it.
class LedgerBalance : public Shop {
 protected:
  // Left unseeded here; the test seeds it before the first draw.
  Rng rng;

  QString other_depot(const QString& depot) const { return depot == kCentral ? kShowcase : kCentral; }

  // `total` spread over the parts asked for: whole liras, at least 1, to each part but the last,
  // which takes the rest with its kuruş.
  Split split(double total, bool cash, bool card, bool trade, bool credit) {
    // Holds pointers to the chosen fields of "out", in a fixed order, so that the loop below can
    // treat them alike.
    std::vector<double*> parts;
    Split out;
    if (cash) parts.push_back(&out.cash);
    if (card) parts.push_back(&out.card);
    if (trade) parts.push_back(&out.trade);
    if (credit) parts.push_back(&out.credit);
    // With no part asked for, everything is paid in cash. A split of a positive total thus has at
    // least one part.
    if (parts.empty()) parts.push_back(&out.cash);
    double left = total;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      // Keeps one lira back for each part still to come. For 100.75 over three parts the first may
      // take up to 100 - 2 = 98; if it takes 40, the second may take up to 60 - 1 = 59, and if
      // that takes 20, the last gets 40.75.
      const int room = static_cast<int>(left) - static_cast<int>(parts.size() - i - 1);
      // With one lira or less to spare the share is 1 without a draw. The total must be large
      // enough to give each part its lira.
      const double share = room <= 1 ? 1 : rng.between(1, room);
      *parts[i] = share;
      left -= share;
    }
    *parts.back() = left;
    return out;
  }

  // The amount, the total value and both base amounts are equal because these parts are in lira.
  // The method is compared as a std::string, since comparing two char pointers would compare
  // addresses and not text.
  static Json money_part(const char* method, const QString& account, double amount) {
    return Json{{"method_type", method},
                {"account_id", s(account)},
                {"account_name", method == std::string("cash") ? "Ana Kasa" : "Ziraat Kart"},
                {"amount", amount},
                {"total_val", amount},
                {"amount_base", amount},
                {"base_amount", amount},
                {"currency", "TRY"}};
  }

  // The amount is the number of pieces, while the unit price is the value of the whole part. The
  // two agree because the parts built here hold a single piece: one new bracelet, or the one piece
  // that counter() picks for a purchase.
  static Json goods_part(const QString& product, const QString& depot, const Json& pieces, double value) {
    return Json{{"method_type", "product"},   {"account_id", s(product)},
                {"account_name", s(product)}, {"amount", static_cast<double>(pieces.size())},
                {"total_val", value},         {"amount_base", value},
                {"unit_price", value},        {"currency", "TRY"},
                {"depot_name", s(depot)},     {"gold_details", pieces}};
  }

  QString split_text(const Split& sp) const {
    return QStringLiteral("nakit %1 kart %2 takas %3 veresiye %4")
        .arg(sp.cash)
        .arg(sp.card)
        .arg(sp.trade)
        .arg(sp.credit);
  }

  // The parts of `sp` as the payment dialog hands them over; trade goods in as new pieces (a sale,
  // a delivery) or out as `out_pieces` (a purchase); `trade_effect` gets the trade's stock effect.
  Json breakdown(const Split& sp, const QString& trade_depot, const QStringList& out_pieces,
                 std::function<void(Model&)>& trade_effect, QString& trade_text) {
    // Parts with no amount are left out, and the rest go in as cash, card, goods and credit.
    // Without trade goods, trade_effect is not touched, so callers set it to an empty action
    // first; calling a std::function that holds nothing would throw.
    Json parts = Json::array();
    if (sp.cash > 0) parts.push_back(money_part("cash", cash_id, sp.cash));
    if (sp.card > 0) parts.push_back(money_part("card", card_id, sp.card));
    if (sp.trade > 0) {
      Json pieces = Json::array();
      // An empty list means that the goods come into the shop, so a new piece of 1.5 to 12.0 g
      // with a fresh barcode is made up for them.
      if (out_pieces.isEmpty()) {
        const QString code = new_barcode();
        const double grams = rng.between(15, 120) / 10.0;
        pieces.push_back(Json{{"barcode", s(code)}, {"gram", grams}, {"karat", "22"}});
        parts.push_back(goods_part(kTradeBracelet, trade_depot, pieces, sp.trade));
        // The lambda copies the barcode, depot and weight, because it runs after this function has
        // returned. The piece enters the model only when the whole operation has been stored.
        trade_effect = [=](Model& m) { m.add_piece(code, kTradeBracelet, trade_depot, grams); };
        trade_text = QStringLiteral(" takas parçası %1 %2 g -> %3").arg(code).arg(grams).arg(trade_depot);
      } else {
        // The product is taken from the first piece, so the pieces passed in must be of one
        // product and lie in trade_depot.
        const QString product = model.pieces.at(out_pieces.front()).product;
        for (const QString& code : out_pieces)
          pieces.push_back(Json{{"barcode", s(code)}, {"gram", model.pieces.at(code).grams}, {"karat", "22"}});
        parts.push_back(goods_part(product, trade_depot, pieces, sp.trade));
        trade_effect = [=](Model& m) {
          for (const QString& code : out_pieces) m.remove_piece(code);
        };
        trade_text = QStringLiteral(" takas çıkışı %1 (%2)").arg(out_pieces.join(QLatin1Char(','))).arg(trade_depot);
      }
    }
    // Credit names no account, only the method and the amount left owing.
    if (sp.credit > 0) parts.push_back(Json{{"method_type", "On Credit"}, {"amount_base", sp.credit}});
    return parts;
  }

  // Money rows are certain only when cash or card is part of the split. A payment made wholly in
  // goods or on credit gets no such fault.
  static void add_money_faults(Op& op, const Split& sp) {
    if (sp.cash > 0 || sp.card > 0)
      op.faults.push_back({QStringLiteral("financial_transactions"), QStringLiteral("INSERT")});
  }

  // ---- counter ----

  Op counter(bool sale) {
    // Builds one sale or purchase at the counter in three steps: the cart line and its stock
    // effect, the split of the total with an optional trade, and the context handed to the
    // posting. Nothing is stored until run() is called.
    const QString person = rng.pick(persons_list);
    const QString depot = rng.pick(depot_names);
    QStringList sold = model.pieces_in(depot, kBracelet);
    // A sale of bracelets needs one in the drawn depot and is then chosen two times in three. A
    // purchase chooses between bracelets and coins evenly.
    const bool pieces = sale ? !sold.isEmpty() && !rng.one_in(3) : rng.one_in(2);
    Json lines = Json::array();
    Json details = Json::array();
    double total = 0;
    std::function<void(Model&)> stock_effect;
    QString what;
    if (pieces) {
      const int n = sale ? rng.between(1, std::min<int>(3, static_cast<int>(sold.size()))) : rng.between(1, 3);
      const double price = rng.between(150000, 600000) / 100.0;
      QStringList codes;
      std::vector<double> grams;
      for (int i = 0; i < n; ++i) {
        if (sale) {
          // The chosen code is removed from the candidates at once, so a sale cannot name the same
          // piece twice.
          codes << sold[rng.below(static_cast<int>(sold.size()))];
          sold.removeAll(codes.back());
        } else {
          codes << new_barcode();
          grams.push_back(rng.between(20, 150) / 10.0);
          // Only new pieces need these details, because their weight is not known yet. For a sale
          // the list stays empty.
          details.push_back(
              Json{{"barkod", s(codes.back())}, {"birim_fiyat", price}, {"gram", grams.back()}, {"saflik", "22"}});
        }
      }
      Json code_list = Json::array();
      for (const QString& c : codes) code_list.push_back(s(c));
      // The pieces share one cart line: n is the quantity, and the barcodes go along as a list.
      lines.push_back(Json{{"type", s(kBracelet)},
                           {"quantity", n},
                           {"unit_price", price},
                           {"subtotal", n * price},
                           {"currency", "TRY"},
                           {"depot_name", s(depot)},
                           {"unique_barcode", code_list}});
      total = n * price;
      // Built for both directions: the captured sale flag decides whether the pieces leave the
      // model or enter it. Grams are filled only for a purchase, and only that branch reads them.
      stock_effect = [=](Model& m) {
        for (int i = 0; i < n; ++i) {
          if (sale)
            m.remove_piece(codes[i]);
          else
            m.add_piece(codes[i], kBracelet, depot, grams[static_cast<std::size_t>(i)]);
        }
      };
      what = QStringLiteral("%1 parça Bilezik %2").arg(n).arg(codes.join(QLatin1Char(',')));
    } else {
      const int held = static_cast<int>(model.held(depot, QStringLiteral("Ziynet"), kQuarter));
      // With no coin to sell, the operation becomes a purchase. The condition requires a sale, so
      // the second call cannot come back here and the recursion is one level deep.
      if (sale && held < 1) return counter(!sale);
      const int n = sale ? rng.between(1, std::min(held, 5)) : rng.between(1, 5);
      const double price = rng.between(380000, 440000) / 100.0;
      lines.push_back(Json{{"type", s(kQuarter)},
                           {"quantity", n},
                           {"unit_price", price},
                           {"subtotal", n * price},
                           {"currency", "TRY"},
                           {"depot_name", s(depot)}});
      total = n * price;
      // Coins are kept as a quantity per depot and type, so a sale of 3 is simply -3.
      stock_effect = [=](Model& m) { m.add_stock(depot, QStringLiteral("Ziynet"), kQuarter, sale ? -n : n); };
      what = QStringLiteral("%1 Çeyrek").arg(n);
    }

    // A purchase pays in goods out of the shop's own pieces; a sale takes a piece in.
    const QString trade_depot = rng.pick(depot_names);
    // For a purchase, one piece from the drawn trade depot is offered as payment. That depot is
    // drawn apart from the depot of the cart, so the two may differ.
    QStringList out_pieces;
    if (!sale) {
      QStringList spare = model.pieces_in(trade_depot);
      if (!spare.isEmpty()) out_pieces << spare[rng.below(static_cast<int>(spare.size()))];
    }
    // A purchase can include a trade only if a piece was found to give away. A sale can take one
    // in at any time.
    const bool trade = rng.one_in(3) && (sale || !out_pieces.isEmpty());
    const Split sp = split(total, rng.one_in(2), rng.one_in(2), trade, rng.one_in(3));
    std::function<void(Model&)> trade_effect = [](Model&) {};
    QString trade_text;
    const Json parts = breakdown(sp, trade_depot, out_pieces, trade_effect, trade_text);
    const QString stock_type = pieces ? QStringLiteral("Product") : QStringLiteral("Ziynet");
    const Json context{{"cart", lines},
                       {"person_name", s(person)},
                       {"stock_type", s(stock_type)},
                       {"is_sale", sale},
                       {"payment_breakdown", parts},
                       {"products_sold_data", lines},
                       {"display_currency", "TRY"},
                       {"details_json", details}};

    Op op;
    op.description = QStringLiteral("%1 %2: %3 (%4), %5%6")
                         .arg(sale ? QStringLiteral("tezgah satışı") : QStringLiteral("tezgah alışı"), person, what,
                              depot, split_text(sp), trade_text);
    // The context is copied into the lambda, since the local objects are gone when it runs.
    op.run = [this, context] { make_service().process_pos_transaction(context); };
    // A positive ledger balance means that the person owes the shop. A sale of 5000 with 3000 in
    // cash and 2000 on credit adds 3000 to the cash account and 2000 to the person; a purchase
    // takes both off. The traded part moves stock only.
    op.apply = [=, this](Model& m) {
      stock_effect(m);
      trade_effect(m);
      m.money[{cash_id, kTry}] += sale ? sp.cash : -sp.cash;
      m.money[{card_id, kTry}] += sale ? sp.card : -sp.card;
      m.ledger[{person, kTry}] += sale ? sp.credit : -sp.credit;
    };
    // These two writes belong to a sale as well as to a purchase; the lines below add those that
    // depend on the direction and on the goods.
    op.faults = {{QStringLiteral("customer_history_events"), QStringLiteral("INSERT")},
                 {QStringLiteral("stock_movements"), QStringLiteral("INSERT")}};
    if (sale) op.faults.push_back({QStringLiteral("sales"), QStringLiteral("INSERT")});
    if (sale) op.faults.push_back({QStringLiteral("tax_applications"), QStringLiteral("INSERT")});
    if (pieces && sale) op.faults.push_back({QStringLiteral("barcode_history"), QStringLiteral("UPDATE")});
    if (pieces && !sale) op.faults.push_back({QStringLiteral("barcode_history"), QStringLiteral("INSERT")});
    // Coins bought merge into a row or make one: no write there is certain.
    if (pieces || sale)
      op.faults.push_back({QStringLiteral("stock_items"), !pieces ? QStringLiteral("UPDATE")
                                                          : sale  ? QStringLiteral("DELETE")
                                                                  : QStringLiteral("INSERT")});
    add_money_faults(op, sp);
    // A sale queues at least its statement line, stock movement, sales row and tax row. A purchase
    // has the first two and a stock row, whether that row is new or merged.
    op.min_events = sale ? 4 : 3;
    return op;
  }

  // ---- manual stock and transfers ----

  std::pair<QString, QString> bulk_kind() {
    return rng.one_in(2) ? std::pair{QStringLiteral("Ziynet"), kQuarter} : std::pair{QStringLiteral("Scrap"), kScrap};
  }
  // As typed into a form: grams of scrap with one decimal, whole coins; never more than `most`.
  double bulk_amount(const QString& type, double most) {
    // Scrap is drawn from 0.5 to 30.0 in steps of 0.1, coins from 1 to 6. The result is then
    // limited to what is held, rounded down to the same step: 7.46 g of scrap allows 7.4.
    const bool scrap = type == QLatin1String("Scrap");
    const double wanted = scrap ? rng.between(5, 300) / 10.0 : rng.between(1, 6);
    // The small addition keeps a stock of 7 that is stored as 6.9999999999 from being rounded down
    // to 6. The result can be 0 when less than one step is held.
    const double typed_most = scrap ? std::floor(most * 10 + 1e-6) / 10 : std::floor(most + 1e-6);
    return std::min(wanted, typed_most);
  }
  stock::StockManager& manager_for(const QString& type) {
    return type == QLatin1String("Ziynet") ? *ziynet_stock : type == QLatin1String("Scrap") ? *scrap_stock : *stock_mgr;
  }

  // Builds an entry typed on the manual stock page. With less than one unit held it is an intake;
  // otherwise the direction is drawn.
  Op manual_stock() {
    const auto [type, product] = bulk_kind();
    const QString depot = rng.pick(depot_names);
    const double held = model.held(depot, type, product);
    const bool in = held < 1 || rng.one_in(2);
    Op op;
    // One withdrawal in ten asks for more than is held and must be refused. An intake is not built
    // as a refusal.
    op.refused = !in && rng.one_in(10);
    // The large bound leaves an intake practically unlimited. A refused withdrawal asks for 1 to 5
    // more than is held, so a stock of 4 gives a request of 5 to 9.
    const double quantity = in           ? bulk_amount(type, 1e9)
                            : op.refused ? held + rng.between(1, 5)
                                         : bulk_amount(type, held);
    const stock::ManualStockEntry entry{.product = product,
                                        .depot = depot,
                                        .quantity = quantity,
                                        .description = QStringLiteral("Sayım"),
                                        .price = type == QLatin1String("Scrap") ? 2500.0 : 4000.0,
                                        .currency = kTry};
    op.description = QStringLiteral("elle stok %1: %2 %3 %4 (%5)")
                         .arg(in ? QStringLiteral("girişi") : QStringLiteral("çıkışı"))
                         .arg(quantity)
                         .arg(product, type, depot);
    // The posting reports a refusal by its return value. It is turned into an exception here
    // because the test looks for one.
    op.run = [this, type, in, entry] {
      if (!stock::post_manual_stock(manager_for(type), *movements, type,
                                    in ? QStringLiteral("In") : QStringLiteral("Out"), entry, kUser))
        throw core::ValidationError(QStringLiteral("elle stok reddedildi"));
    };
    op.apply = [=](Model& m) { m.add_stock(depot, type, product, in ? quantity : -quantity); };
    // An intake may add a row or update one, so its stock write cannot be named. A withdrawal has
    // to change an existing row.
    op.faults = {{QStringLiteral("stock_movements"), QStringLiteral("INSERT")}};
    if (!in) op.faults.push_back({QStringLiteral("stock_items"), QStringLiteral("UPDATE")});
    // One event for the stock row and one for the movement.
    op.min_events = 2;
    return op;
  }

  // Moves goods between the two depots, either barcoded pieces by code or coins and scrap by
  // quantity. Only the second kind is also built as a refusal.
  Op transfer() {
    const QString source = rng.pick(depot_names);
    const QString target = other_depot(source);
    const QStringList pieces = model.pieces_in(source);
    Op op;
    if (!pieces.isEmpty() && rng.one_in(2)) {
      // A drawn piece settles the product, and the codes are then drawn among the pieces of that
      // product, because one call moves pieces of a single product.
      const QString product = model.pieces.at(pieces[rng.below(static_cast<int>(pieces.size()))]).product;
      QStringList of_product = model.pieces_in(source, product);
      const int n = rng.between(1, std::min<int>(3, static_cast<int>(of_product.size())));
      QStringList codes;
      // takeAt() removes the code it returns, so no code is drawn twice, and n is at most the
      // number of pieces available.
      for (int i = 0; i < n; ++i) codes << of_product.takeAt(rng.below(static_cast<int>(of_product.size())));
      op.description =
          QStringLiteral("depo transferi %1 -> %2: %3 %4").arg(source, target, product, codes.join(QLatin1Char(',')));
      op.run = [=, this] {
        stock::transfer_pieces(*stock_mgr, *barcodes, *movements, product, n, codes, source, target, kUser);
      };
      op.apply = [=](Model& m) {
        for (const QString& code : codes) m.move_piece(code, target);
      };
      op.faults = {{QStringLiteral("stock_items"), QStringLiteral("UPDATE")},
                   {QStringLiteral("stock_movements"), QStringLiteral("INSERT")}};
      // One stock row changes for each piece, and at least one movement is written.
      op.min_events = n + 1;
      return op;
    }
    const auto [type, product] = bulk_kind();
    const double held = model.held(source, type, product);
    // With less than one unit in the source depot no regular transfer is built. The request then
    // goes 1 to 4 above what is held: with 0.6 g of scrap it asks for 1.6 to 4.6 g, which must be
    // refused.
    op.refused = held < 1 || rng.one_in(12);
    const double quantity = op.refused ? held + rng.between(1, 4) : bulk_amount(type, held);
    op.description =
        QStringLiteral("depo transferi %1 -> %2: %3 %4 %5").arg(source, target).arg(quantity).arg(product, type);
    op.run = [=, this] {
      stock::transfer_bulk(manager_for(type), *movements, type, product, quantity, source, target, kUser);
    };
    // The total over both depots stays the same.
    op.apply = [=](Model& m) {
      m.add_stock(source, type, product, -quantity);
      m.add_stock(target, type, product, quantity);
    };
    op.faults = {{QStringLiteral("stock_movements"), QStringLiteral("INSERT")},
                 {QStringLiteral("stock_items"), QStringLiteral("UPDATE")}};
    // The source row, the target row and the movement each queue an event.
    op.min_events = 3;
    return op;
  }

  // ---- quick entries ----

  QVariantMap entry_base(int index) const {
    // The fields shared by the quick entries; each builder adds its own or overwrites these. The
    // number is padded to four digits, so operation 7 becomes op#0007. open_debts() sorts by
    // description, and the padding keeps the order of the text the same as the order of the
    // numbers.
    return QVariantMap{{QStringLiteral("date"), core::db::today_display_date()},
                       {QStringLiteral("description"), QStringLiteral("op#%1").arg(index, 4, 10, QLatin1Char('0'))},
                       {QStringLiteral("mode"), QString()},
                       {QStringLiteral("action_type"), QStringLiteral("save")},
                       {QStringLiteral("affect_real"), true},
                       {QStringLiteral("affect_cash"), true},
                       {QStringLiteral("currency"), kTry},
                       {QStringLiteral("live_rate"), 0.0},
                       {QStringLiteral("apply_taxes"), false},
                       {QStringLiteral("selected_taxes"), QVariantList()}};
  }

  Op quick_cash(int index) {
    const QString person = rng.pick(persons_list);
    const bool in = rng.one_in(2);
    const bool card = rng.one_in(3);
    // Lira is listed twice, so it is drawn half of the time and the other two currencies a quarter
    // each.
    const QString currency = rng.pick(QStringList{kTry, kTry, QStringLiteral("USD"), QStringLiteral("EUR")});
    const double amount = rng.between(5000, 500000) / 100.0;
    QVariantMap data = entry_base(index);
    data.insert(QStringLiteral("currency"), currency);
    data.insert(QStringLiteral("debt_type"), QStringLiteral("NAKİT"));
    // The account is given as its kind followed by its id, and the two must agree.
    data.insert(QStringLiteral("account_data"),
                QStringList{card ? QStringLiteral("card") : QStringLiteral("cash"), card ? card_id : cash_id});
    data.insert(QStringLiteral("amount"), amount);
    const QString mode = in ? QStringLiteral("CashIn") : QStringLiteral("CashOut");
    Op op;
    op.description = QStringLiteral("hızlı nakit %1 %2: %3 %4 %5")
                         .arg(mode, person)
                         .arg(amount)
                         .arg(currency, card ? QStringLiteral("kart") : QStringLiteral("kasa"));
    op.run = [=, this]() mutable { crm::post_quick_entry(quick_services(), mode, person, data); };
    // Money received lowers what the person owes, and money paid out raises it. A CashIn of 200
    // USD adds 200 to the account and takes 200 off the person, both in USD: balances are kept
    // apart by currency and are not converted.
    op.apply = [=, this](Model& m) {
      m.money[{card ? card_id : cash_id, currency}] += in ? amount : -amount;
      m.ledger[{person, currency}] += in ? -amount : amount;
    };
    op.faults = {{QStringLiteral("financial_transactions"), QStringLiteral("INSERT")},
                 {QStringLiteral("customer_history_events"), QStringLiteral("INSERT")}};
    op.min_events = 2;
    return op;
  }

  // A stock line as the quick window hands it over: gold pieces, coins or scrap, in or out.
  struct StockLine {
    QVariantMap data;
    QString mode;
    QString what;
    // The value of the line in lira, which quick_stock() books to the person.
    double total = 0;
    // Tells whether the goods leave the shop. It decides the sign of both the stock and the money
    // effect.
    bool out = false;
    std::function<void(Model&)> effect;
    std::optional<Fault> stock_fault;  // the stock write it is sure to make
  };

  // Draws the goods for quick_stock() and cash_sale(). It prepares the entry, its value and its
  // stock effect, and leaves the person, the payment and the posting call to them.
  StockLine stock_line(int index, const QString& depot) {
    StockLine line;
    line.data = entry_base(index);
    line.data.insert(QStringLiteral("depot"), depot);
    line.out = rng.one_in(2);
    // 0 stands for bracelets, 1 for coins and 2 for scrap. The direction is drawn before this and
    // turned to an intake below if the depot has nothing to give.
    const int kind = rng.below(3);
    if (kind == 0) {
      QStringList held = model.pieces_in(depot, kBracelet);
      if (held.isEmpty()) line.out = false;
      const bool out = line.out;
      const int n = out ? rng.between(1, std::min<int>(2, static_cast<int>(held.size()))) : rng.between(1, 2);
      QVariantList pieces;
      QStringList codes;
      std::vector<double> grams;
      for (int i = 0; i < n; ++i) {
        // A piece that leaves keeps the weight the model has for it, while a new one gets a fresh
        // barcode and 2.0 to 15.0 g.
        const QString code = out ? held.takeAt(rng.below(static_cast<int>(held.size()))) : new_barcode();
        const double g = out ? model.pieces.at(code).grams : rng.between(20, 150) / 10.0;
        // The price is for the whole piece, not per gram. The line total is the sum of these,
        // which is why the entry's own price is set to 0 further down.
        const double price = rng.between(2000, 8000);
        codes << code;
        grams.push_back(g);
        line.total += price;
        pieces << QVariantMap{{QStringLiteral("barcode"), code},
                              {QStringLiteral("gram"), g},
                              {QStringLiteral("milyem"), 0.916},
                              {QStringLiteral("has_gram"), g * 0.916},
                              {QStringLiteral("karat"), QStringLiteral("22")},
                              {QStringLiteral("line_price"), price},
                              {QStringLiteral("line_currency"), kTry}};
      }
      line.data.insert(QStringLiteral("product"), kBracelet);
      line.data.insert(QStringLiteral("quantity"), n);
      line.data.insert(QStringLiteral("price"), 0.0);
      line.data.insert(QStringLiteral("gold_details"), pieces);
      line.mode = out ? QStringLiteral("ProductOut") : QStringLiteral("ProductIn");
      // A barcoded piece has a stock row of its own, so the write is certain in both directions.
      line.stock_fault =
          Fault{QStringLiteral("stock_items"), out ? QStringLiteral("DELETE") : QStringLiteral("INSERT")};
      line.what = QStringLiteral("%1 Bilezik %2").arg(n).arg(codes.join(QLatin1Char(',')));
      line.effect = [=](Model& m) {
        for (int i = 0; i < n; ++i) {
          if (out)
            m.remove_piece(codes[i]);
          else
            m.add_piece(codes[i], kBracelet, depot, grams[static_cast<std::size_t>(i)]);
        }
      };
      return line;
    }
    const auto [type, product] =
        kind == 1 ? std::pair{QStringLiteral("Ziynet"), kQuarter} : std::pair{QStringLiteral("Scrap"), kScrap};
    const double held = model.held(depot, type, product);
    if (held < 1) line.out = false;
    const bool out = line.out;
    // An outgoing amount is limited by what the depot holds, and held is at least 1 in that case.
    const double quantity = bulk_amount(type, out ? held : 1e9);
    const double price = type == QLatin1String("Scrap") ? rng.between(2300, 2700) : rng.between(3800, 4400);
    line.total = quantity * price;
    line.data.insert(QStringLiteral("product"), product);
    line.data.insert(QStringLiteral("quantity"), quantity);
    line.data.insert(QStringLiteral("price"), price);
    // Joins the type and the direction to the mode name the posting expects, for example ZiynetOut
    // or ScrapIn.
    line.mode = type + (out ? QStringLiteral("Out") : QStringLiteral("In"));
    // Left unset for an intake, which may either merge into a row or make a new one.
    if (out) line.stock_fault = Fault{QStringLiteral("stock_items"), QStringLiteral("UPDATE")};
    line.what = QStringLiteral("%1 %2 x %3").arg(quantity).arg(product).arg(price);
    line.effect = [=](Model& m) { m.add_stock(depot, type, product, out ? -quantity : quantity); };
    return line;
  }

  // Books a stock line on a person's account with no payment. Stock and balance therefore change
  // together.
  Op quick_stock(int index) {
    const QString person = rng.pick(persons_list);
    const QString depot = rng.pick(depot_names);
    const StockLine line = stock_line(index, depot);
    Op op;
    op.description = QStringLiteral("hızlı stok %1 %2: %3 (%4)").arg(line.mode, person, line.what, depot);
    // The entry gets a capture of its own. "line" is const, and its members would stay const even
    // inside a mutable lambda, while this copy can be changed by the posting.
    op.run = [=, this, data = line.data]() mutable {
      crm::post_quick_entry(quick_services(), line.mode, person, data);
    };
    // Goods handed out raise the person's debt by their value and goods received lower it. Two
    // coins out at 4000 add 8000.
    op.apply = [=](Model& m) {
      line.effect(m);
      m.ledger[{person, kTry}] += line.out ? line.total : -line.total;
    };
    op.faults = {{QStringLiteral("debt_records"), QStringLiteral("INSERT")},
                 {QStringLiteral("stock_movements"), QStringLiteral("INSERT")},
                 {QStringLiteral("customer_history_events"), QStringLiteral("INSERT")}};
    if (line.stock_fault) op.faults.push_back(*line.stock_fault);
    op.min_events = 3;
    return op;
  }

  // The customer screen's cash deal: priced like the quick line, paid on the spot in cash and
  // card, the ledger line carrying neither debt nor credit.
  Op cash_sale(int index) {
    const QString person = rng.pick(persons_list);
    const QString depot = rng.pick(depot_names);
    const StockLine line = stock_line(index, depot);
    // Quoting gets its own copy of the entry, and the same copy is later posted together with the
    // quote.
    QVariantMap priced = line.data;
    // The quote is taken while the operation is being built, before any fault is set up, because
    // the split needs the payable sum.
    const crm::CashSaleQuote quote = crm::quote_cash_sale(quick_services(), line.mode, person, priced);
    // Neither goods nor credit are allowed here, so cash and card together cover the whole payable
    // sum.
    const Split sp = split(quote.payable, rng.one_in(2), rng.one_in(2), false, false);
    Json parts = Json::array();
    if (sp.cash > 0) parts.push_back(money_part("cash", cash_id, sp.cash));
    if (sp.card > 0) parts.push_back(money_part("card", card_id, sp.card));
    Op op;
    op.description =
        QStringLiteral("peşin %1 %2: %3 (%4), %5").arg(line.mode, person, line.what, depot, split_text(sp));
    op.run = [=, this] { crm::post_cash_sale(quick_services(), line.mode, person, priced, quote, parts); };
    // The ledger is left alone: the goods are paid for at once, so the person's balance must not
    // move.
    op.apply = [=, this](Model& m) {
      line.effect(m);
      m.money[{cash_id, kTry}] += line.out ? sp.cash : -sp.cash;
      m.money[{card_id, kTry}] += line.out ? sp.card : -sp.card;
    };
    // The money row is certain, as the split has a cash or a card part in each case.
    op.faults = {{QStringLiteral("customer_history_events"), QStringLiteral("INSERT")},
                 {QStringLiteral("financial_transactions"), QStringLiteral("INSERT")}};
    if (line.stock_fault) op.faults.push_back(*line.stock_fault);
    op.min_events = 2;
    return op;
  }

  // An amount or goods moved from one person's account to another's.
  Op person_transfer(int index) {
    const QString source = rng.pick(persons_list);
    QStringList others = persons_list;
    // Removes the source from the choice, so nobody transfers to their own account.
    others.removeAll(source);
    const QString target = rng.pick(others);
    // Coins and bracelets are moved here as balances between two accounts. No stock changes, which
    // is why the effect below touches the ledger only.
    const QString asset = rng.pick(QStringList{kTry, kTry, kQuarter, kBracelet});
    const double amount = asset == kTry ? rng.between(10, 3000) : rng.between(1, 4);
    const bool payable = rng.one_in(2);
    const QString mode = payable ? QStringLiteral("VirmanPayable") : QStringLiteral("VirmanReceivable");
    QVariantMap data = entry_base(index);
    data.insert(QStringLiteral("target_person"), target);
    data.insert(QStringLiteral("source_asset"), asset);
    data.insert(QStringLiteral("amount"), amount);
    data.insert(QStringLiteral("source_gram"), 0.0);
    data.insert(QStringLiteral("source_karat"), QString());
    data.insert(QStringLiteral("asset_type"), QStringLiteral("Mixed"));
    Op op;
    op.description = QStringLiteral("virman %1 %2 -> %3: %4 %5").arg(mode, source, target).arg(amount).arg(asset);
    op.run = [=, this]() mutable { crm::post_quick_entry(quick_services(), mode, source, data); };
    // One side gains what the other loses, so the sum over both persons stays the same. A payable
    // transfer of 100 takes 100 off the source and adds 100 to the target; a receivable one does
    // the reverse.
    op.apply = [=](Model& m) {
      m.ledger[{source, asset}] += payable ? -amount : amount;
      m.ledger[{target, asset}] += payable ? amount : -amount;
    };
    op.faults = {{QStringLiteral("customer_history_events"), QStringLiteral("INSERT")}};
    // The transfer writes a statement line for each of the two persons.
    op.min_events = 2;
    return op;
  }

  // An exchange on a customer's account with the shop's own legs: money leaves or enters an
  // account, coins or scrap leave or enter a depot; the line itself carries no balance.
  Op exchange(int index) {
    const QString person = rng.pick(persons_list);
    const QString depot = rng.pick(depot_names);
    const QStringList assets{kTry, QStringLiteral("USD"), kQuarter, kScrap};
    const QString out_type = rng.pick(assets);
    // Takes the outgoing asset off the list, so an exchange has two different sides.
    QStringList others = assets;
    others.removeAll(out_type);
    const QString in_type = rng.pick(others);
    const auto is_money = [](const QString& a) { return a == kTry || a == QLatin1String("USD"); };
    const auto stock_type = [](const QString& a) {
      return a == kQuarter ? QStringLiteral("Ziynet") : QStringLiteral("Scrap");
    };
    // Money is drawn from 1.00 to 2000.00 and pays no heed to the limit, so an exchange may take
    // an account below zero. Goods are limited to the given amount.
    const auto amount_of = [&](const QString& a, double most) {
      if (is_money(a)) return rng.between(100, 200000) / 100.0;
      return bulk_amount(stock_type(a), most);
    };
    // For goods, the limit is what the drawn depot holds, which makes the result 0 if there is
    // nothing to hand out.
    double out_amount =
        amount_of(out_type, is_money(out_type) ? 1e9 : model.held(depot, stock_type(out_type), out_type));
    if (!is_money(out_type) && out_amount <= 0) out_amount = 0;
    const double in_amount = amount_of(in_type, 1e9);
    const bool out_card = rng.one_in(3);
    const bool in_card = rng.one_in(3);
    // A money side names an account by kind and id, a goods side names the depot in the same
    // two-item form.
    const auto account = [&](const QString& a, bool card) {
      return is_money(a) ? QStringList{card ? QStringLiteral("card") : QStringLiteral("cash"), card ? card_id : cash_id}
                         : QStringList{QStringLiteral("depot"), depot};
    };
    QVariantMap data = entry_base(index);
    data.insert(QStringLiteral("out_type"), out_type);
    data.insert(QStringLiteral("out_amount"), out_amount);
    data.insert(QStringLiteral("out_gram"), 0.0);
    data.insert(QStringLiteral("out_karat"), QString());
    data.insert(QStringLiteral("in_type"), in_type);
    data.insert(QStringLiteral("in_amount"), in_amount);
    data.insert(QStringLiteral("in_gram"), 0.0);
    data.insert(QStringLiteral("in_karat"), QString());
    data.insert(QStringLiteral("out_account"), account(out_type, out_card));
    data.insert(QStringLiteral("in_account"), account(in_type, in_card));
    const QString mode = rng.one_in(2) ? QStringLiteral("ExchangePayable") : QStringLiteral("ExchangeReceivable");
    Op op;
    // An empty outgoing side is what makes an exchange a refusal: with no coin in the depot the
    // amount is 0, and the posting has to reject it.
    op.refused = out_amount <= 0;
    op.description = QStringLiteral("çeviri %1 %2: çıkan %3 %4, giren %5 %6 (%7)")
                         .arg(mode, person)
                         .arg(out_amount)
                         .arg(out_type)
                         .arg(in_amount)
                         .arg(in_type, depot);
    op.run = [=, this]() mutable { crm::post_quick_entry(quick_services(), mode, person, data); };
    // Each side is booked on its own, as money on an account or as goods in the depot. The
    // person's balance is not touched, whichever mode was drawn.
    op.apply = [=, this](Model& m) {
      if (is_money(out_type))
        m.money[{out_card ? card_id : cash_id, out_type}] -= out_amount;
      else
        m.add_stock(depot, stock_type(out_type), out_type, -out_amount);
      if (is_money(in_type))
        m.money[{in_card ? card_id : cash_id, in_type}] += in_amount;
      else
        m.add_stock(depot, stock_type(in_type), in_type, in_amount);
    };
    op.faults = {{QStringLiteral("customer_history_events"), QStringLiteral("INSERT")}};
    if (is_money(out_type) || is_money(in_type))
      op.faults.push_back({QStringLiteral("financial_transactions"), QStringLiteral("INSERT")});
    // Goods going out must change an existing row. Goods coming in may merge or make a new row, so
    // they add no fault.
    if (!is_money(out_type)) op.faults.push_back({QStringLiteral("stock_items"), QStringLiteral("UPDATE")});
    op.min_events = 2;
    return op;
  }

  // The money pages: an income or expense on one account, or a transfer between the two.
  Op money_posting() {
    const bool card = rng.one_in(2);
    const QString account = card ? card_id : cash_id;
    // The lambdas below capture this by reference. The reference stands for a manager held by the
    // fixture, so it remains valid after this function has returned.
    cash::FinancialTransactionManager& manager = card ? *card_tx : *cash_tx;
    const double balance = model.money[{account, kTry}];
    Op op;
    if (rng.one_in(2)) {
      const QString other = card ? cash_id : card_id;
      cash::FinancialTransactionManager& dest = card ? *cash_tx : *card_tx;
      // A transfer needs at least one lira on the source account. One in ten is made too large on
      // purpose.
      op.refused = balance < 1 || rng.one_in(10);
      // The balance may be below zero after an exchange or a purchase. Raising it to 0 first keeps
      // a refused amount positive: with a balance of -40 the request is 1 to 500, which the
      // account still cannot cover.
      const double amount =
          op.refused ? std::max(balance, 0.0) + rng.between(1, 500) : rng.between(1, static_cast<int>(balance));
      const cash::TransferPosting posting{
          .source_id = account,
          .dest_id = other,
          .source_name = card ? QStringLiteral("Ziraat Kart") : QStringLiteral("Ana Kasa"),
          .amount = amount,
          .currency = kTry,
          .expense_description = QStringLiteral("Virman çıkışı"),
          .income_description = QStringLiteral("Virman girişi"),
          .transaction_date = core::db::today_display_date(),
          .insufficient_text = QStringLiteral("Yetersiz bakiye")};
      op.description = QStringLiteral("hesap transferi %1 -> %2: %3 TRY (bakiye %4)")
                           .arg(card ? QStringLiteral("kart") : QStringLiteral("kasa"),
                                card ? QStringLiteral("kasa") : QStringLiteral("kart"))
                           .arg(amount)
                           .arg(balance);
      op.run = [=, this, &manager, &dest] { cash::post_account_transfer(db(), pid, manager, dest, posting); };
      // The money only changes accounts, so the sum over both stays the same.
      op.apply = [=](Model& m) {
        m.money[{account, kTry}] -= amount;
        m.money[{other, kTry}] += amount;
      };
      op.faults = {{QStringLiteral("financial_transactions"), QStringLiteral("INSERT")}};
      // One event for the expense on the source and one for the income on the target.
      op.min_events = 2;
      return op;
    }
    const QString currency = rng.pick(QStringList{kTry, kTry, QStringLiteral("USD")});
    const double held = model.money[{account, currency}];
    // An expense is built only when at least one unit of the currency is held, so the range for
    // its amount below starts and ends at 1 or more.
    const bool income = held < 1 || rng.one_in(2);
    op.refused = !income && rng.one_in(10);
    // Income is 1.00 to 5000.00. An accepted expense is a whole amount within the balance, and a
    // refused one exceeds it by 1 to 500.
    const double amount = income       ? rng.between(100, 500000) / 100.0
                          : op.refused ? held + rng.between(1, 500)
                                       : rng.between(1, static_cast<int>(held));
    const cash::DailyPosting posting{.trans_type = income ? QStringLiteral("Income") : QStringLiteral("Expense"),
                                     .account_id = account,
                                     .amount = amount,
                                     .currency = currency,
                                     .description = QStringLiteral("Gün sonu"),
                                     .transaction_date = core::db::today_display_date(),
                                     .insufficient_text = QStringLiteral("Yetersiz bakiye")};
    op.description = QStringLiteral("%1 %2: %3 %4 (bakiye %5)")
                         .arg(income ? QStringLiteral("gelir") : QStringLiteral("gider"),
                              card ? QStringLiteral("kart") : QStringLiteral("kasa"))
                         .arg(amount)
                         .arg(currency)
                         .arg(held);
    op.run = [=, this, &manager] { cash::post_daily_transaction(db(), pid, manager, posting); };
    op.apply = [=](Model& m) { m.money[{account, currency}] += income ? amount : -amount; };
    op.faults = {{QStringLiteral("financial_transactions"), QStringLiteral("INSERT")}};
    // The single money row is the one sure event. With fewer than two the test does not use a
    // delayed queue fault and picks one of the table faults.
    op.min_events = 1;
    return op;
  }

  // The gold batch dialog: many barcoded pieces bought into a depot or sold out of it at once.
  Op gold_batch() {
    const QString person = rng.pick(persons_list);
    const QString depot = rng.pick(depot_names);
    QStringList held = model.pieces_in(depot);
    // With no piece in the depot only a purchase is possible; otherwise the direction is drawn.
    const bool purchase = held.isEmpty() || rng.one_in(2);
    stock::GoldBatchData batch;
    batch.action = purchase ? QStringLiteral("Purchase") : QStringLiteral("Sale");
    batch.depot = depot;
    std::vector<Piece> pieces;
    QStringList codes;
    const int n = purchase ? rng.between(1, 4) : rng.between(1, std::min<int>(4, static_cast<int>(held.size())));
    for (int i = 0; i < n; ++i) {
      const QString code = purchase ? new_barcode() : held.takeAt(rng.below(static_cast<int>(held.size())));
      // A new piece is a bracelet of 2.0 to 15.0 g. A sold one is copied from the model, because
      // the batch has to give the product and the weight it was stored with.
      const Piece p = purchase ? Piece{kBracelet, depot, rng.between(20, 150) / 10.0} : model.pieces.at(code);
      batch.items.push_back(stock::GoldBatchItem{
          .barcode = code, .gram = p.grams, .karat = QStringLiteral("22"), .price = 3000, .type = p.product});
      // The totals must agree with the items, so the weight is summed here and the count set after
      // the loop.
      batch.total_gram += p.grams;
      codes << code;
      pieces.push_back(p);
    }
    batch.total_qty = n;
    Op op;
    op.description =
        QStringLiteral("altın toplu %1 %2: %3 (%4)").arg(batch.action, person, codes.join(QLatin1Char(',')), depot);
    op.run = [=, this] {
      stock::post_gold_batch(batch.action, batch, person,
                             stock::GoldBatchLedgers{
                                 .stock = *stock_mgr, .products = *products, .history = *barcodes, .events = *history});
    };
    // Only stock changes. The batch is booked as a statement line, but neither an account nor the
    // person's balance moves.
    op.apply = [=](Model& m) {
      for (int i = 0; i < n; ++i) {
        if (purchase)
          m.add_piece(codes[i], pieces[static_cast<std::size_t>(i)].product, depot,
                      pieces[static_cast<std::size_t>(i)].grams);
        else
          m.remove_piece(codes[i]);
      }
    };
    op.faults = {{QStringLiteral("customer_history_events"), QStringLiteral("INSERT")},
                 {QStringLiteral("stock_items"), purchase ? QStringLiteral("INSERT") : QStringLiteral("DELETE")},
                 {QStringLiteral("barcode_history"), purchase ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")}};
    // One stock row for each piece, and the statement line.
    op.min_events = n + 1;
    return op;
  }

  // ---- settlements ----

  std::vector<core::db::DebtRecord> open_debts(const QString& kind) {
    std::vector<core::db::DebtRecord> out;
    for (const core::db::DebtRecord& d : debts->get_all())
      if (d.debt_type == kind && !d.is_paid && d.status == QLatin1String("Active")) out.push_back(d);
    // Sorting makes the pick repeatable. The order in which get_all() returns records is not
    // relied on, while the descriptions carry the operation number and come out the same for a
    // given seed.
    std::ranges::sort(out, [](const auto& a, const auto& b) { return a.description < b.description; });
    return out;
  }

  std::optional<Op> money_settlement() {
    std::vector<core::db::DebtRecord> open = open_debts(QStringLiteral("Cash"));
    // Debts under one lira are left out, so that the range from 1 to the whole part of the
    // remainder used below is never empty.
    std::erase_if(open, [](const core::db::DebtRecord& d) { return crm::debt_remaining_base(d) < 1.0; });
    // Nothing to settle is no error: the empty result makes next_op() draw another kind.
    if (open.empty()) return std::nullopt;
    const core::db::DebtRecord debt = open[static_cast<std::size_t>(rng.below(static_cast<int>(open.size())))];
    const double remaining = crm::debt_remaining_base(debt);
    // One in three pays the debt off to the last kuruş. The others pay a whole number of liras,
    // which may leave a part open for a later settlement.
    const double amount = rng.one_in(3) ? remaining : rng.between(1, static_cast<int>(remaining));
    const bool collection = debt.record_type == QLatin1String("Receivable");
    const Split sp = split(amount, rng.one_in(2), rng.one_in(3), false, false);
    Op op;
    // A refused settlement gets regular cash and card parts plus one on credit. A debt cannot be
    // settled with new credit, so the whole payment must be rejected, including the parts that are
    // fine by themselves.
    op.refused = rng.one_in(15);
    sales::PaymentParts parts;
    if (sp.cash > 0) parts.push_back(std::make_shared<Json>(money_part("cash", cash_id, sp.cash)));
    if (sp.card > 0) parts.push_back(std::make_shared<Json>(money_part("card", card_id, sp.card)));
    if (op.refused) parts.push_back(std::make_shared<Json>(Json{{"method_type", "On Credit"}, {"amount_base", 10.0}}));
    op.description = QStringLiteral("borç kapama %1 %2 (%3, kalan %4): %5%6")
                         .arg(debt.record_type, debt.person_full_name, debt.description)
                         .arg(remaining)
                         .arg(split_text(sp), op.refused ? QStringLiteral(" + veresiye (reddedilmeli)") : QString());
    // The account maps and the services are built for the length of the call, so the pointers to
    // them stay good throughout.
    op.run = [=, this] {
      const crm::AccountManagers cash_accounts{{cash_id, cash_tx.get()}};
      const crm::AccountManagers card_accounts{{card_id, card_tx.get()}};
      const crm::DebtPostingServices posting{
          .cash_managers = &cash_accounts, .card_managers = &card_accounts, .history = history.get()};
      // The payment rows and the change to the debt share one transaction. If the debt is not
      // found, the exception leaves the scope, so the payment is not kept without its debt being
      // reduced.
      db().transaction_scope([&](core::Cursor& cursor) {
        const double paid = crm::post_cash_card_breakdown(debt, parts, kTry, QString(), cursor, posting).first;
        if (!debts->update_item(debt.id, crm::cash_debt_paid_fields(debt, paid, core::db::today_display_date()),
                                &cursor))
          throw core::RidodaError(QString::fromUtf8(crm::kDebtNotFound));
      });
    };
    // Collecting 400 on a receivable of 1000 adds 400 to the accounts and takes 400 off the
    // person. Paying a debt of the shop does the opposite.
    op.apply = [=, this](Model& m) {
      m.money[{cash_id, kTry}] += collection ? sp.cash : -sp.cash;
      m.money[{card_id, kTry}] += collection ? sp.card : -sp.card;
      m.ledger[{debt.person_full_name, kTry}] += collection ? -amount : amount;
    };
    op.faults = {{QStringLiteral("financial_transactions"), QStringLiteral("INSERT")},
                 {QStringLiteral("customer_history_events"), QStringLiteral("INSERT")},
                 {QStringLiteral("debt_records"), QStringLiteral("UPDATE")}};
    op.min_events = 3;
    return op;
  }

  std::optional<Op> product_settlement() {
    const std::vector<core::db::DebtRecord> open = open_debts(QStringLiteral("Product"));
    if (open.empty()) return std::nullopt;
    const core::db::DebtRecord debt = open[static_cast<std::size_t>(rng.below(static_cast<int>(open.size())))];
    crm::ProductDebtSettlement st{.debt = debt,
                                  .is_collection = debt.record_type == QLatin1String("Receivable"),
                                  .product_name = debt.product_type.value_or(QString()).trimmed()};
    const double remaining = crm::product_debt_remaining(debt);
    // Of the products settled here only bracelets are handled as barcoded pieces. The others go
    // through as a plain quantity.
    const bool defined = st.product_name == kBracelet;
    st.depot = rng.pick(depot_names);
    // The open quantity is settled in full; parts are not drawn here as they are for money.
    st.settled_quantity = remaining;
    st.transaction_date = core::db::today_display_date();
    st.event_time = core::db::creation_stamp();
    std::function<void(Model&)> stock_effect;
    if (defined) {
      // The result is dereferenced without a check, which needs a whole number. The builders here
      // book bracelets on accounts in whole pieces, and a settlement clears all of them.
      const int count = *crm::whole_piece_count(remaining);
      if (st.is_collection) {
        std::vector<std::pair<QString, double>> added;
        for (int i = 0; i < count; ++i) {
          added.emplace_back(new_barcode(), rng.between(20, 150) / 10.0);
          st.pieces.push_back(stock::GoldPieceDetails{
              .barcode = added.back().first, .gram = added.back().second, .karat = QStringLiteral("22")});
        }
        // The depot is copied from "st" by name, because [=] on its own would copy the whole
        // settlement into the lambda.
        stock_effect = [=, depot = st.depot](Model& m) {
          for (const auto& [code, g] : added) m.add_piece(code, kBracelet, depot, g);
        };
      } else {
        QStringList held = model.pieces_in(st.depot, kBracelet);
        // If the drawn depot has too few pieces, the other one is tried. The pieces must come from
        // one depot, so if neither has enough, the operation is dropped and next_op() draws again.
        if (held.size() < count) st.depot = other_depot(st.depot);
        held = model.pieces_in(st.depot, kBracelet);
        if (held.size() < count) return std::nullopt;
        QStringList codes;
        for (int i = 0; i < count; ++i) {
          codes << held.takeAt(rng.below(static_cast<int>(held.size())));
          st.pieces.push_back(stock::GoldPieceDetails{
              .barcode = codes.back(), .gram = model.pieces.at(codes.back()).grams, .karat = QStringLiteral("22")});
        }
        stock_effect = [=](Model& m) {
          for (const QString& code : codes) m.remove_piece(code);
        };
      }
    } else {
      // The same search for a plain quantity. It looks under the type Product, which is also where
      // a collected quantity is added, and not under the coins or scrap that the other builders
      // handle.
      if (!st.is_collection && model.held(st.depot, QStringLiteral("Product"), st.product_name) < remaining)
        st.depot = other_depot(st.depot);
      if (!st.is_collection && model.held(st.depot, QStringLiteral("Product"), st.product_name) < remaining)
        return std::nullopt;
      stock_effect = [=, depot = st.depot, product = st.product_name, in = st.is_collection](Model& m) {
        m.add_stock(depot, QStringLiteral("Product"), product, in ? remaining : -remaining);
      };
    }
    Op op;
    op.description = QStringLiteral("ürün borcu kapama %1 %2 (%3): %4 %5 (%6)")
                         .arg(debt.record_type, debt.person_full_name, debt.description)
                         .arg(remaining)
                         .arg(st.product_name, st.depot);
    op.run = [=, this] {
      const crm::ProductSettlementServices books{
          .stock = *stock_mgr, .barcodes = *barcodes, .debts = *debts, .history = *history};
      const QString text = crm::product_settlement_description(st);
      // Pieces, debt and statement line are written with the same cursor, so a failure in one of
      // them undoes the others.
      db().transaction_scope([&](core::Cursor& cursor) { crm::post_product_debt_settlement(st, text, books, cursor); });
    };
    op.apply = [=, person = debt.person_full_name, product = st.product_name, in = st.is_collection](Model& m) {
      stock_effect(m);
      // The balance is kept in units of the product and not in lira: collecting 3 owed bracelets
      // takes 3 off the person's bracelet balance.
      m.ledger[{person, product}] += in ? -remaining : remaining;
    };
    op.faults = {{QStringLiteral("debt_records"), QStringLiteral("UPDATE")},
                 {QStringLiteral("customer_history_events"), QStringLiteral("INSERT")}};
    // A plain quantity taken in merges into a row or makes one: no write there is certain.
    if (defined || !st.is_collection)
      op.faults.push_back({QStringLiteral("stock_items"), !defined          ? QStringLiteral("UPDATE")
                                                          : st.is_collection ? QStringLiteral("INSERT")
                                                                             : QStringLiteral("DELETE")});
    // The debt record, the statement line and at least one stock row.
    op.min_events = 3;
    return op;
  }

  // ---- deliveries ----

  // The fee split for a delivery: `credit` is a receivable for a repair and nothing for a job.
  Split delivery_split(double fee) { return split(fee, rng.one_in(2), rng.one_in(3), rng.one_in(3), rng.one_in(4)); }

  // Hands a finished repair back and takes the fee. There is no refused form of this operation,
  // and without an open repair it gives no result.
  std::optional<Op> repair_delivery() {
    if (open_repairs.empty()) return std::nullopt;
    // The lambda below uses this position to remove the record. It stays correct because no other
    // operation is applied between building this one and applying it.
    const std::size_t at = static_cast<std::size_t>(rng.below(static_cast<int>(open_repairs.size())));
    // Copied, since the entry is erased from the list when the operation is applied.
    const core::db::RepairRecord record = open_repairs[at];
    const double fee = record.estimated_fee;
    const Split sp = delivery_split(fee);
    std::function<void(Model&)> trade_effect = [](Model&) {};
    QString trade_text;
    // The empty list means that goods come in, as for a sale: a customer may pay part of the fee
    // with a bracelet.
    const Json parts = breakdown(sp, rng.pick(depot_names), {}, trade_effect, trade_text);
    Op op;
    op.description = QStringLiteral("tamir teslimi %1 %2 ücret %3: %4%5")
                         .arg(record.customer_full_name, record.product_description)
                         .arg(fee)
                         .arg(split_text(sp), trade_text);
    op.run = [=, this] {
      const crm::AccountManagers cash_accounts{{cash_id, cash_tx.get()}};
      const crm::AccountManagers card_accounts{{card_id, card_tx.get()}};
      const repair::RepairDeliveryBooks books{
          .db = db(),
          .repair_manager = *repairs,
          .customer_history_manager = *history,
          .debt_manager = *debts,
          .cash_managers = cash_accounts,
          .card_managers = card_accounts,
          .trade_in = {.stock_manager = *stock_mgr,
                       .barcode_history_manager = *barcodes,
                       .product_manager = *products,
                       .stock_movement_manager = *movements},
          .display_currency = kTry};
      repair::post_repair_delivery(books, record, parts, QDateTime::currentDateTime());
    };
    // For a fee of 500 paid with 200 in cash, a piece worth 100 and 200 on credit, the person's
    // balance rises by 200. After a fault this does not run, so the repair stays open and can be
    // drawn again.
    op.apply = [=, this](Model& m) {
      trade_effect(m);
      m.money[{cash_id, kTry}] += sp.cash;
      m.money[{card_id, kTry}] += sp.card;
      // The fee is owed, what was paid is credited; the credit part stays owed as a receivable.
      m.ledger[{record.customer_full_name, kTry}] += fee - sp.cash - sp.card - sp.trade;
      open_repairs.erase(open_repairs.begin() + static_cast<std::ptrdiff_t>(at));
    };
    op.faults = {{QStringLiteral("customer_history_events"), QStringLiteral("INSERT")},
                 {QStringLiteral("repair_records"), QStringLiteral("UPDATE")}};
    // The receivable and the stock row are written only if the split has credit or goods, so these
    // faults depend on it.
    if (sp.credit > 0) op.faults.push_back({QStringLiteral("debt_records"), QStringLiteral("INSERT")});
    if (sp.trade > 0) op.faults.push_back({QStringLiteral("stock_items"), QStringLiteral("INSERT")});
    add_money_faults(op, sp);
    op.min_events = 2;
    return op;
  }

  // Works like repair_delivery(), with the job's own fee and store. The difference in the list of
  // faults is that credit adds no debt record here.
  std::optional<Op> service_delivery() {
    if (open_jobs.empty()) return std::nullopt;
    const std::size_t at = static_cast<std::size_t>(rng.below(static_cast<int>(open_jobs.size())));
    // A copy, because applying the operation erases the entry it came from.
    const core::db::ServiceJob job = open_jobs[at];
    const Split sp = delivery_split(job.fee);
    std::function<void(Model&)> trade_effect = [](Model&) {};
    QString trade_text;
    const Json parts = breakdown(sp, rng.pick(depot_names), {}, trade_effect, trade_text);
    Op op;
    op.description = QStringLiteral("servis teslimi %1 %2 ücret %3: %4%5")
                         .arg(job.customer_name, job.description)
                         .arg(job.fee)
                         .arg(split_text(sp), trade_text);
    op.run = [=, this] {
      const crm::AccountManagers cash_accounts{{cash_id, cash_tx.get()}};
      const crm::AccountManagers card_accounts{{card_id, card_tx.get()}};
      const services::DeliveryBooks books{
          .db = db(),
          .job_manager = *service_store->job_manager,
          .customer_history_manager = *history,
          .cash_managers = cash_accounts,
          .card_managers = card_accounts,
          .trade_in = {.stock_manager = *stock_mgr,
                       .barcode_history_manager = *barcodes,
                       .product_manager = *products,
                       .stock_movement_manager = *movements},
          .display_currency = kTry};
      services::post_service_delivery(books, job, kServiceName, parts, QDateTime::currentDateTime());
    };
    // The unpaid part of the fee still stays on the person's balance, although no separate debt is
    // written for it. Removing the job keeps it from being delivered twice.
    op.apply = [=, this](Model& m) {
      trade_effect(m);
      m.money[{cash_id, kTry}] += sp.cash;
      m.money[{card_id, kTry}] += sp.card;
      m.ledger[{job.customer_name, kTry}] += job.fee - sp.cash - sp.card - sp.trade;
      open_jobs.erase(open_jobs.begin() + static_cast<std::ptrdiff_t>(at));
    };
    op.faults = {{QStringLiteral("customer_history_events"), QStringLiteral("INSERT")},
                 {QStringLiteral("service_jobs"), QStringLiteral("UPDATE")}};
    if (sp.trade > 0) op.faults.push_back({QStringLiteral("stock_items"), QStringLiteral("INSERT")});
    add_money_faults(op, sp);
    op.min_events = 2;
    return op;
  }

  // The next operation, the kinds weighted roughly as a shop's day mixes them.
  Op next_op(int index) {
    // Settlements and deliveries may have nothing to work on and give no result; then a new kind
    // is drawn. The loop ends because the other builders return an operation in each case.
    for (;;) {
      const int roll = rng.below(29);
      std::optional<Op> op;
      // Names the kinds for the tally by the upper bound of their rolls. The bounds must match the
      // chain of conditions below: for a roll of 17 the first larger bound is 18, "money
      // settlement", and the chain also stops at roll < 18. Sales and purchases share the name
      // "counter".
      static const std::pair<int, const char*> kinds[] = {
          {4, "counter"},          {7, "counter"},           {9, "manual stock"},      {11, "depot transfer"},
          {13, "quick cash"},      {16, "quick stock"},      {18, "money settlement"}, {19, "product settlement"},
          {20, "repair delivery"}, {21, "service delivery"}, {23, "cash deal"},        {24, "person transfer"},
          {25, "gold batch"},      {26, "exchange"},         {29, "money page"}};
      if (roll < 4)
        op = counter(true);
      else if (roll < 7)
        op = counter(false);
      else if (roll < 9)
        op = manual_stock();
      else if (roll < 11)
        op = transfer();
      else if (roll < 13)
        op = quick_cash(index);
      else if (roll < 16)
        op = quick_stock(index);
      else if (roll < 18)
        op = money_settlement();
      else if (roll < 19)
        op = product_settlement();
      else if (roll < 20)
        op = repair_delivery();
      else if (roll < 21)
        op = service_delivery();
      else if (roll < 23)
        op = cash_sale(index);
      else if (roll < 24)
        op = person_transfer(index);
      else if (roll < 25)
        op = gold_batch();
      else if (roll < 26)
        op = exchange(index);
      else
        op = money_posting();
      if (op) {
        // The number goes in front, so a failure message tells which step of the run to look at.
        op->description = QStringLiteral("#%1 ").arg(index) + op->description;
        op->kind =
            QString::fromLatin1(std::ranges::find_if(kinds, [&](const auto& k) { return roll < k.first; })->second);
        return std::move(*op);
      }
    }
  }
};

// For each step the test builds an operation, may set up a write failure, runs it and compares. A
// step that must fail is held against the table checksums taken before it, and each step is then
// held against the model.
TEST_F(LedgerBalance, EveryPostingPathKeepsStockMoneyAndBalancesTrue) {
  const std::uint64_t seed = run_seed();
  // Must come before the first draw, or the printed seed would not replay the run.
  rng.engine.seed(seed);
  std::printf("[ledger] RIDODA_LEDGER_SEED=%llu, %d operations\n", static_cast<unsigned long long>(seed), kOperations);
  // Flushed at once, so the seed is on record even if the process dies during the run.
  std::fflush(stdout);
  const auto replay = [&](const Op& op) {
    return "RIDODA_LEDGER_SEED=" + std::to_string(seed) + " operation " + s(op.description) + "\n";
  };
  // A full check before the first operation shows that model and database start out equal.
  // Otherwise a later difference could be blamed on the wrong step.
  const QStringList opening = check(true);
  ASSERT_TRUE(opening.isEmpty()) << "the opening stock:\n" << s(opening.join(QLatin1Char('\n')));

  int faults = 0, refusals = 0;
  std::map<QString, int> by_kind;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < kOperations; ++i) {
    const Op op = next_op(i);
    ++by_kind[op.kind];
    // An operation built to be refused gets no fault, since it would fail either way and the test
    // could not tell which of the two stopped it.
    const bool with_fault = !op.refused && rng.one_in(kFaultOneIn);
    std::optional<Fault> fault;
    if (with_fault) {
      // The draw has one slot more than there are table faults. With three of them, 0 to 2 pick a
      // table and 3 picks the sync queue, which then fails after some events have been accepted.
      const int choice = rng.below(static_cast<int>(op.faults.size()) + 1);
      // If the extra slot is drawn but fewer than two events are certain, the last table fault is
      // used. The list of faults must not be empty, which each builder sees to.
      if (choice < static_cast<int>(op.faults.size()) || op.min_events < 2)
        fault = op.faults[static_cast<std::size_t>(std::min(choice, static_cast<int>(op.faults.size()) - 1))];
      else
        fault = Fault{QStringLiteral("local_sync_queue"), QStringLiteral("INSERT"), rng.between(1, op.min_events - 1)};
    }
    QMap<QString, QString> before;
    // The checksums are taken only for steps that must leave the tables as they were.
    if (fault || op.refused) before = table_checksums();
    if (fault) inject(*fault, sync_events());

    QString error;
    // Any exception counts as a failed posting, and its text is kept for the messages.
    try {
      op.run();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    // Removed before anything else is read, so that the checks and the next operation meet a
    // database without the fault.
    if (fault) remove_fault();

    if (fault || op.refused) {
      const QString why = fault ? QStringLiteral("fault on %1 %2 (after %3 events)")
                                      .arg(fault->event, fault->table)
                                      .arg(fault->after_events)
                                : QStringLiteral("refusal");
      // A step that was to fail but raised nothing has been stored; the model would be wrong from
      // here on, so the run stops.
      ASSERT_FALSE(error.isEmpty()) << replay(op) << s(why) << ": the operation was stored";
      const QMap<QString, QString> after = table_checksums();
      for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value())
            << replay(op) << s(why) << " (" << s(error) << "): table " << s(it.key()) << " changed";
      // The loop above names each changed table before the run stops here, which shows how far the
      // failed write got.
      ASSERT_FALSE(HasFailure());
      ++(fault ? faults : refusals);
    } else {
      ASSERT_TRUE(error.isEmpty()) << replay(op) << "failed: " << s(error);
      // Only now does the model take over the effects, so after a failed step it still describes
      // the database as it was.
      op.apply(model);
    }
    // The argument asks for the full check, after operations 50, 100 and so on and after the last
    // one. The check also runs after a failed step, where the unchanged model must still fit.
    const QStringList violations = check((i + 1) % kFullCheckEvery == 0 || i + 1 == kOperations);
    ASSERT_TRUE(violations.isEmpty()) << replay(op) << s(violations.join(QLatin1Char('\n')));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("[ledger] %d operations, %d with an injected fault, %d refused, %.1f s\n", kOperations, faults, refusals,
              seconds);
  QStringList mix;
  for (const auto& [kind, n] : by_kind) mix << kind + QStringLiteral(" ") + QString::number(n);
  std::printf("[ledger] %s\n", s(mix.join(QStringLiteral(", "))).c_str());
  // A run in which no fault was set up would not have tested the rollback at all.
  EXPECT_GT(faults, 0);
}

}  // namespace
}  // namespace ledger
