// Deleting, editing and exporting lines of the customer statement from the accounts page of a
// signed-in window on the real server: what each path undoes (stock, sold pieces, money, debt,
// the transfer's other line), the exact change events it queues, the questions and status texts,
// the edit dialog accepted and cancelled, whole rollbacks of failed changes, and the exported files
// read back.

#include "quick_dialog_fixture.h"

#include "core/database/db_adapters.h"
#include "core/records/records_money.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/cash_sale.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/quick_entry.h"
#include "modules/crm/statement/entry_changes.h"
#include "modules/crm/statement/statement_export.h"
#include "modules/reports/general_report_balances.h"
#include "modules/sales/pos_cart.h"
#include "modules/sales/pos_completion.h"
#include "modules/sales/transaction_service.h"
#include "modules/services/repair_delivery.h"
#include "modules/services/repair_manager.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/fixed_clock.h"
#include "support/query_lines.h"
#include "support/quick_entry_data.h"
#include "support/report_files.h"
#include "support/scoped_desktop_locale.h"
#include "support/shown_texts.h"
#include "support/statement_filled.h"
#include "support/typed_amounts.h"
#include "support/window_parts.h"
#include "tests/core/test_manager_helpers.h"
#include "ui/context/quick_entry_services.h"
#include "ui/context/app_services.h"
#include "ui/customers/advanced_edit_transaction_dialog.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/payment/payment_dialog.h"
#include "ui/customers/statement_table_model.h"
#include "ui/reports/action_cell_delegate.h"
#include "ui/services/trade_in_ledger.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

using cash::AdvancedEditTransactionDialog;
using core::db::CustomerHistoryEvent;
using testsupport::PromptCall;

// Drives the statement's delete, edit and export commands and compares database rows, queued
// change events, message boxes and status texts before and after. StatementEntryActions holds the
// shared tools: posting helpers write a deal and find its line, select puts that line under the
// command, and delete_selected, edit_selected or undo_line run it. Its readers render tables as
// short strings, so a test can compare whole states. StatementCorrections adds reading the editor
// as it opened, and StatementExport a folder and a fixed clock. The box for stock and cash must be
// set before a queue mark is taken.
const char* const kAyse = "Ayşe Yılmaz";
const char* const kZeynep = "Zeynep Kaya";
// Names of the routines that queued a change, as the event's payload carries them under
// meta.source. The expected queue lists use them to tell two ways of removing the same kind of row
// apart: a money row deleted with its line is queued under kOurs, while one replaced by an edit is
// queued under kRecord.
const QString kOurs = QStringLiteral("CRMManager._acc_excel_delete_transaction");
const QString kRecord = QStringLiteral("BaseManager.delete_item");
const QString kAdd = QStringLiteral("StockManager._execute_add_stock_sql");
const QString kRemove = QStringLiteral("StockManager._execute_remove_stock_sql");
// The movement log's row telling an undo.
const QString kLogged = QStringLiteral("stock_movements ADD BaseManager.add_item");

// Undone by deleting its line or by editing it into an empty money line, both with the box ticked.
enum class Undo { Delete, Edit };

// Keeps the tools for one signed-in window and its database. Posting helpers answer with the id of
// the statement line they caused, or an empty string after a recorded failure, so a test can
// assert on the id before going on. Reading helpers go to the database rather than to the page,
// except select and status, which work on what the window shows.
class StatementEntryActions : public quicktest::QuickDialogTest {
 protected:
  void SetUp() override {
    QuickDialogTest::SetUp();
    if (!testsupport::part<AppServices>(*win).depot_manager->get_id_by_name(QStringLiteral("Merkez")))
      testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Merkez")});
    // Reopened: the window builds one transaction manager per account and lists the persons.
    open(std::nullopt);
    // The helpers below use these three widgets without a null check, so a page that did not build
    // them stops the test here rather than in the middle of a helper.
    ASSERT_TRUE(testsupport::part<CustomersWidgets>(*win).excel_table &&
                testsupport::part<CustomersWidgets>(*win).acc_search_combo &&
                testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox);
    // The till is looked up by its name because its id is made by the database; every payment the
    // helpers book goes to this one account.
    for (const auto& account : testsupport::part<AppServices>(*win).cash_account_manager->get_all())
      if (account.name == QStringLiteral("Çekmece")) cash_id = account.id;
    // An empty id would let the payments be booked against no account, and the till comparisons
    // would then say nothing.
    ASSERT_FALSE(cash_id.isEmpty());
  }

  // Posts a quick entry and gives the id of the new line of `person`.
  QString post(const char* mode, QVariantMap data, const char* person = kAyse) {
    // The new line is recognised by comparison: ids that existed before are remembered, and
    // afterwards the first id of this person that is not among them is the answer. The search is
    // narrowed to the person because a transfer also writes a line for the other side, and that id
    // must not come back in place of the sender's.
    const std::set<QString> before = event_ids();
    try {
      crm::post_quick_entry(crm::quick_entry_services(testsupport::part<AppServices>(*win)), QString::fromLatin1(mode),
                            QString::fromUtf8(person), data);
    } catch (const std::exception& e) {
      // An exception is turned into a recorded failure with an empty id, so the test tells which
      // mode failed instead of ending in an uncaught exception.
      ADD_FAILURE() << mode << ": " << e.what();
      return {};
    }
    for (const core::Row& row : db().fetch_all(
             QStringLiteral("SELECT id FROM customer_history_events WHERE person_full_name = %s"), {QString::fromUtf8(person)}))
      if (!before.count(row.value(QStringLiteral("id")).toString())) return row.value(QStringLiteral("id")).toString();
    ADD_FAILURE() << mode << ": no new line";
    return {};
  }

  // Covers the lines of all persons, which is what the before-and-after comparisons of the posting
  // helpers need.
  std::set<QString> event_ids() {
    std::set<QString> ids;
    for (const core::Row& row : db().fetch_all(QStringLiteral("SELECT id FROM customer_history_events")))
      ids.insert(row.value(QStringLiteral("id")).toString());
    return ids;
  }

  // Writes a statement line through the history manager alone, without posting a deal. Tests use
  // it for lines of older wording or with a related id that matches nothing, which a posted deal
  // would not produce. The id is read from the same object that was handed to add_item.
  QString add_event(CustomerHistoryEvent event) {
    testsupport::part<AppServices>(*win).customer_history_manager->add_item(event);
    return event.id;
  }

  // Data of a quick entry that goes on the person's account: the action is "save", where the deals
  // paid on the spot pass "payment" instead. With pieces given, the price argument is mostly 0,
  // since each piece brings its own price.
  static QVariantMap stock(const char* product, double quantity, double price, const char* depot,
                           const QVariantList& pieces = {}) {
    return testsupport::quick_stock_entry(product, quantity, price, pieces, depot, "save");
  }

  // One piece bought from the wholesaler into "Vitrin" under `code`, by default a 10 g Bilezik at
  // 3000 a gram.
  void buy_piece(const char* code, const char* product = "Bilezik", double grams = 10.0, double cost = 3000) {
    // A barcoded piece lives in two places, and both are written here: a stock row of quantity 1
    // with its weight, and a card in the barcode history with its buy movement. The cost is per
    // gram, so the default piece of 10 g at 3000 is worth 30000 in stock_value. An undo is judged
    // by both the row and the card.
    core::db::StockItem item{.item_type = QString::fromUtf8(product), .quantity = 1.0, .depot_name = QStringLiteral("Vitrin")};
    item.unique_barcode = QString::fromLatin1(code);
    item.quantity_gr = grams;
    item.purchase_price_base = cost;
    testsupport::part<AppServices>(*win).stock_manager->add_item(item);
    testsupport::part<AppServices>(*win).barcode_history_manager->register_buy(
        QString::fromLatin1(code), QString::fromUtf8(product), grams, QStringLiteral("22"), QStringLiteral("Toptancı"),
        cost, QStringLiteral("Alış"));
  }

  // A counter cart line as the counter adds it: a barcoded piece priced per gram, or coins.
  static sales::CartLine counter_piece(const char* code, const char* product, double grams, double per_gram,
                                       double cost) {
    // The quantity is 1 while the price is per gram, so the subtotal comes from the weight: 10 g
    // at 3500 gives 35000. The barcode is wrapped in an array, the form the tests read back when
    // they walk the codes of a cart.
    return sales::CartLine(sales::Json{{"type", product},
                                       {"quantity", 1.0},
                                       {"quantity_gr", grams},
                                       {"unique_barcode", sales::Json::array({code})},
                                       {"unit_price", per_gram},
                                       {"currency", "TRY"},
                                       {"subtotal", grams * per_gram},
                                       {"depot_name", "Vitrin"},
                                       {"is_product_mode", true},
                                       {"karat", "22"},
                                       {"cost_price_base", cost}});
  }
  static sales::CartLine counter_coins(const char* product, int count, double price, double cost,
                                       const char* depot = "Vitrin") {
    // Coins are counted, not weighed: the gram field repeats the count, no barcode is present, and
    // the subtotal is count times price, so 2 at 4500 give 9000. The cost is what the cart
    // believes the coins cost, which need not be what the stock rows say.
    return sales::CartLine(sales::Json{{"type", product},
                                       {"quantity", count},
                                       {"quantity_gr", count},
                                       {"unit_price", price},
                                       {"currency", "TRY"},
                                       {"subtotal", count * price},
                                       {"depot_name", depot},
                                       {"is_product_mode", false},
                                       {"line_count", count},
                                       {"cost_price_base", cost}});
  }

  // Sells the cart at the counter to Ayşe, 1000 in cash and the rest on her account; the id of
  // the counter's statement line.
  QString sell_at_counter(const char* stock_type, const sales::Cart& cart) {
    // The fixed 1000 makes a sale that leaves both a money row and a debt. A cart of 35000 puts
    // 34000 on the account, so an undo has to clear the till and the balance alike.
    return post_at_counter(stock_type, cart, true, 1000.0);
  }

  // Posts the cart at the counter, `cash` of it paid from or into "Çekmece" and the rest on the
  // person's account (the whole of it in cash when none is given); the id of the counter's line.
  QString post_at_counter(const char* stock_type, const sales::Cart& cart, bool sale,
                          std::optional<double> cash = std::nullopt, const char* person = kAyse) {
    // The cart's total is summed from the lines' subtotals, and it is also the default payment, so
    // a call without a cash amount settles the deal completely.
    double total = 0;
    for (const sales::CartLine& line : cart) total += line.json().at("subtotal").get<double>();
    const double paid = cash.value_or(total);
    // The same figure stands in the part three times, as amount, total and base amount, because
    // currency and display currency are both TRY and no conversion comes between them.
    sales::Json parts = sales::Json::array(
        {sales::Json{{"method_type", "cash"}, {"account_id", cash_id.toStdString()}, {"account_name", "Çekmece"},
                     {"amount", paid}, {"currency", "TRY"}, {"total_val", paid}, {"amount_base", paid}}});
    // The credit part is added just when something is left to owe. With a total of 35000 and 1000
    // paid it carries 34000; with the whole sum paid there is no such part.
    if (paid < total) parts.push_back(sales::Json{{"method_type", "On Credit"}, {"amount_base", total - paid}});
    const sales::Json lines = sales::cart_json(cart);
    // The ids are compared over all persons here and the first new one is returned, which fits a
    // deal that writes one statement line.
    const std::set<QString> before = event_ids();
    testsupport::part<AppServices>(*win).transaction_service->process_pos_transaction(
        sales::Json{{"cart", lines},
                    {"person_name", person},
                    {"stock_type", stock_type},
                    {"is_sale", sale},
                    {"payment_breakdown", parts},
                    {"products_sold_data", lines},
                    {"display_currency", "TRY"},
                    {"details_json", sales::serialize_cart_details(cart, QStringLiteral("TRY"))}});
    for (const QString& id : event_ids())
      if (!before.count(id)) return id;
    ADD_FAILURE() << "no counter line";
    return {};
  }

  // Settled on the spot from the customer screen: a cash sale ("ProductOut") or purchase
  // ("ProductIn") of pieces of "Yüzük" in "Vitrin", the whole of it in cash from or into
  // "Çekmece"; the id of its line.
  QString cash_deal(const char* mode, const QVariantList& pieces, const char* person = kAyse) {
    // Quotes and posts the deal directly, without the payment dialog. The quantity follows from
    // the number of pieces, and the entry's price is 0 because every piece has its line price. The
    // same data object goes into the quote and the posting, so both speak of the same goods.
    const crm::QuickEntryServices services = crm::quick_entry_services(testsupport::part<AppServices>(*win));
    QVariantMap data = testsupport::quick_stock_entry("Yüzük", static_cast<double>(pieces.size()), 0, pieces, "Vitrin",
                                                      "payment");
    try {
      const crm::CashSaleQuote quote =
          crm::quote_cash_sale(services, QString::fromLatin1(mode), QString::fromUtf8(person), data);
      // Pays exactly what the quote asks, so nothing is left for the person's account.
      const sales::Json parts = sales::Json::array({sales::Json{{"method_type", "cash"},
                                                                {"account_id", cash_id.toStdString()},
                                                                {"amount", quote.payable},
                                                                {"currency", "TRY"}}});
      return crm::post_cash_sale(services, QString::fromLatin1(mode), QString::fromUtf8(person), data, quote, parts);
    } catch (const std::exception& e) {
      // The failure is recorded but does not stop the test; callers assert that the returned id is
      // not empty before they rely on the deal.
      ADD_FAILURE() << mode << ": " << e.what();
      return {};
    }
  }

  // Settled on the spot through the customer screen's payment flow, the real payment dialog paid
  // with one cash part of its whole total from or into "Çekmece"; the id of the new line, empty
  // when none was written.
  QString cash_deal_on_screen(const char* mode, QVariantMap data) {
    // The flow returns no id, so the line is found by comparing ids before and after. A payment
    // that is not accepted leaves no new id, and the empty string returned then is what the
    // callers assert on.
    const std::set<QString> before = event_ids();
    // Shared between this function and the handler, which runs later from inside the dialog's own
    // event loop. The handler keeps its copy of the pointer, so the flag stays valid whenever it
    // is called.
    auto opened = std::make_shared<bool>(false);
    const QString account = cash_id;
    // The handler has to be in place before the payment flow starts, because the flow does not
    // return until its dialog is closed.
    testsupport::on_next_modal([opened, account](QWidget* modal) {
      auto* d = dynamic_cast<counter::PaymentDialog*>(modal);
      // If some other dialog comes up, it is closed at once. Left open it would block the flow and
      // hang the test; the opened flag stays false and the expectation below reports it.
      if (!d) {
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        return;
      }
      *opened = true;
      // The part is put straight into the dialog's list instead of being typed, so the table and
      // the totals have to be refreshed by hand before accept looks at them. Its amount is the
      // dialog's own total, which leaves no remainder.
      d->payments.push_back(std::make_shared<sales::Json>(sales::cash_part({.method_type = QStringLiteral("cash"),
                                                                           .account_id = account,
                                                                           .account_name = QStringLiteral("Çekmece"),
                                                                           .amount = d->total_amount,
                                                                           .currency = QStringLiteral("TRY"),
                                                                           .amount_base = d->total_amount,
                                                                           .base_amount = d->total_amount})));
      d->_update_payments_table();
      d->_update_totals();
      d->accept();
      // A dialog still visible after accept has refused the payment. Rejecting it lets the blocked
      // flow return, and the missing line then shows the failure.
      if (d->isVisible()) d->reject();
    });
    testsupport::part<crm::CRMManager>(*win)._handle_pos_payment_flow(QString::fromLatin1(mode),
                                                                      QString::fromUtf8(kAyse), data);
    // The last prompt is part of the message because a flow that stops before the dialog usually
    // says why in a box.
    EXPECT_TRUE(*opened) << mode << ": " << last_prompt().toStdString();
    for (const QString& id : event_ids())
      if (!before.count(id)) return id;
    return {};
  }

  // A repair of Ayşe's for `fee` TRY delivered now and paid in full in cash into "Çekmece"; the id
  // of its payment's line.
  QString deliver_repair(double fee) {
    // A repair is stored first and delivered next, since the delivery works on an existing record.
    // The books handed over are the window's own managers, so the payment lands in the same till
    // and statement that the tests read through the window.
    AppServices& app = testsupport::part<AppServices>(*win);
    core::db::RepairRecord record{.customer_full_name = QString::fromUtf8(kAyse),
                                  .product_description = QStringLiteral("Kolye zinciri"),
                                  .complaint_request = QStringLiteral("Kopuk"),
                                  .receipt_date = QStringLiteral("01.03.2024")};
    record.estimated_fee = fee;
    record.fee_currency = QStringLiteral("TRY");
    app.repair_manager->add_item(record);
    const repair::RepairDeliveryBooks books{.db = app.data_manager->db,
                                            .repair_manager = *app.repair_manager,
                                            .customer_history_manager = *app.customer_history_manager,
                                            .debt_manager = *app.debt_manager,
                                            .cash_managers = *app.cash_managers,
                                            .card_managers = *app.card_managers,
                                            .trade_in = trade_in_ledger(app),
                                            .display_currency = QStringLiteral("TRY")};
    // The single cash part covers the fee, so a repair of 750 raises the till by 750. The delivery
    // also writes a line for the fee itself, which is why the payment's line is looked up by its
    // type afterwards.
    repair::post_repair_delivery(
        books, record,
        sales::Json::array({sales::Json{{"method_type", "cash"}, {"account_id", cash_id.toStdString()},
                                        {"account_name", "Nakit - Çekmece"}, {"amount", fee}, {"currency", "TRY"},
                                        {"amount_base", fee}}}),
        core::now());
    // Found by its type alone, so there must be one repair payment in the books; the test that
    // uses it clears them before each case.
    const auto line = db().fetch_one(
        QStringLiteral("SELECT id FROM customer_history_events WHERE event_type = 'Tamir Tahsilatı'"));
    return line ? line->value(QStringLiteral("id")).toString() : QString();
  }

  // The movements of a piece's card.
  nlohmann::ordered_json movements(const char* code) {
    // A code without a card gives a null JSON value, whose size is 0, so the size comparisons work
    // for a piece that has not been seen yet.
    const auto card = testsupport::part<AppServices>(*win).barcode_history_manager->get_history(QString::fromLatin1(code));
    return card ? card->movements : nlohmann::ordered_json();
  }

  // The movements a piece's card gained after `before`, which it must still begin with: "sell" for
  // a sale, "undone <n>" for the movement telling the sale at position n undone, "buy undone <n>"
  // for one telling the entry at n undone, "" for an entry.
  QStringList movements_since(const char* code, const nlohmann::ordered_json& before) {
    // Positions are what matter here. A card holding one buy movement that is then sold and undone
    // gives "sell" and "undone 1": the sale stands at index 1 and the undo points back to it. The
    // card is a log that grows, so an undo is expected to add a movement and leave the earlier
    // ones untouched.
    const nlohmann::ordered_json now = movements(code);
    QStringList out;
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (i < before.size()) {
        // A movement that existed before and now differs is reported as "changed", which matches
        // none of the expected lists, so a rewritten history fails the comparison.
        if (now[i] != before[i]) out << QStringLiteral("changed");
        continue;
      }
      // A movement without an event key is an entry and comes out as the empty string, which
      // explains the "" at the head of some expected lists.
      const std::string event = now[i].value("event", std::string());
      if (event == "sell_undone")
        out << QStringLiteral("undone ") + QString::number(now[i].value("undoes", -1));
      else if (event == "buy_undone")
        out << QStringLiteral("buy undone ") + QString::number(now[i].value("undoes", -1));
      else
        out << QString::fromStdString(event);
    }
    return out;
  }

  // "buyer|depot|quantity" of the movement log's rows telling a piece's sale undone.
  QStringList sales_undone_logged() {
    // A row with an empty depot and quantity 0 tells a sale undone while the piece stayed with a
    // later buyer, for example "Ayşe Yılmaz||0"; with the piece back on the shelf it reads "Ayşe
    // Yılmaz|Vitrin|1".
    QStringList out;
    for (const core::Row& row : db().fetch_all(QStringLiteral(
             "SELECT source, destination, quantity FROM stock_movements WHERE operation_type = 'Satış İptali' "
             "ORDER BY `date`, id")))
      out << row.value(QStringLiteral("source")).toString() + '|' + row.value(QStringLiteral("destination")).toString() +
                 '|' + QString::number(row.value(QStringLiteral("quantity")).toDouble());
    return out;
  }

  // "depot|seller|quantity|code" of the movement log's rows telling a purchase undone.
  QStringList purchases_undone_logged() {
    // The direction is the reverse of a sale's undo: the goods leave the depot and go back to the
    // seller. The description column holds the barcode, which is how the log names the piece.
    QStringList out;
    for (const core::Row& row : db().fetch_all(QStringLiteral(
             "SELECT source, destination, quantity, description FROM stock_movements WHERE operation_type = "
             "'Alış İptali' ORDER BY `date`, id")))
      out << row.value(QStringLiteral("source")).toString() + '|' + row.value(QStringLiteral("destination")).toString() +
                 '|' + QString::number(row.value(QStringLiteral("quantity")).toDouble()) + '|' +
                 row.value(QStringLiteral("description")).toString();
    return out;
  }

  // The buyers of the piece's sales the sold list shows (every day: the counter dates its sales by
  // the wall clock).
  QStringList listed_buyers(const char* code) {
    // A buyer appears once for each sale the list still shows, so the same name can occur twice
    // and an undone sale must be gone from the list.
    QStringList out;
    for (const stock::SoldEntry& entry : testsupport::part<AppServices>(*win).barcode_history_manager->get_sold_entries())
      if (entry.barcode == QString::fromLatin1(code)) out << entry.sell_to;
    return out;
  }

  // Every row a line's change can reach, gone, so a table's cases start alike.
  void clear_books() {
    // Rows are really deleted, flagged ones included, so counts over whole tables start at zero.
    // Persons, accounts and depots stay, and so does the queue, which is why queue comparisons
    // work from a mark rather than from an empty table.
    for (const char* table : {"customer_history_events", "stock_items", "barcode_history", "debt_records",
                              "financial_transactions", "sales", "repair_records", "stock_movements"})
      db().execute_non_query(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
  }

  // Scrap weighed at the counter, as the counter adds it.
  static sales::CartLine counter_scrap(const char* product, double grams, double per_gram) {
    // Scrap is measured by weight, so quantity and grams are the same and may be fractions: 5.5 g
    // at 2800 give 15400. Price and cost are equal, as the metal is bought at the price it is
    // stocked at.
    return sales::CartLine(sales::Json{{"type", product},
                                       {"quantity", grams},
                                       {"quantity_gr", grams},
                                       {"unit_price", per_gram},
                                       {"currency", "TRY"},
                                       {"subtotal", grams * per_gram},
                                       {"depot_name", "Vitrin"},
                                       {"is_product_mode", true},
                                       {"line_count", 1},
                                       {"cost_price_base", per_gram}});
  }

  // The till's net in TRY.
  double till() {
    // Asks the account's manager for a freshly calculated balance, so a test sees the effect of
    // money rows that were added, removed or flagged. Tests compare it with an earlier reading or,
    // after clear_books, with a plain figure.
    return testsupport::part<AppServices>(*win).cash_managers->value(cash_id)->calculate_balance().value(
        QStringLiteral("TRY"));
  }

  // One piece inside a quick entry. The price is for the whole piece, not per gram: 27000 for 9 g
  // is stocked at 3000 a gram. The fine weight is derived as grams times 0.916, so 10 g give 9.16.
  static QVariantMap piece(const char* barcode, double price, double grams = 10.0) {
    return QVariantMap{{QStringLiteral("barcode"), QString::fromLatin1(barcode)},
                       {QStringLiteral("gram"), grams},
                       {QStringLiteral("milyem"), 0.916},
                       {QStringLiteral("has_gram"), grams * 0.916},
                       {QStringLiteral("karat"), QStringLiteral("22")},
                       {QStringLiteral("line_price"), price},
                       {QStringLiteral("line_currency"), QStringLiteral("TRY")}};
  }

  // One piece of `product` in "Vitrin" dealt with Ayşe from the customer screen: by the quick
  // entry dialog's save, or as a cash deal paid through the payment dialog. The new line's id.
  QString deal_on_screen(bool cash, const char* mode, const char* product, const QVariantMap& one) {
    // Two ways to the same kind of deal: paid through the payment dialog, or saved on the account
    // by the routine that takes the quick entry's data. The tests run both, because the two write
    // their lines by different code and an undo must treat them alike.
    if (cash)
      return cash_deal_on_screen(mode, testsupport::quick_stock_entry(product, 1, 0, {one}, "Vitrin", "payment"));
    const std::set<QString> before = event_ids();
    QVariantMap data = testsupport::quick_stock_entry(product, 1, 0, {one}, "Vitrin", "save");
    testsupport::part<crm::CRMManager>(*win)._process_excel_data(QString::fromLatin1(mode), QString::fromUtf8(kAyse),
                                                                 data);
    // The status text is checked before the id is searched, so an entry that was refused shows its
    // prompt in the failure message rather than just an empty id.
    EXPECT_EQ(status(), "İşlem başarıyla kaydedildi.") << last_prompt().toStdString();
    for (const QString& id : event_ids())
      if (!before.count(id)) return id;
    return {};
  }

  // "grams|unit cost" of the piece's live stock row; empty when it has none.
  std::string piece_row(const char* code) {
    // Looks at live rows alone: once the piece has been sold, and its row flagged or emptied, the
    // result is an empty string, which tests use to assert that it has left. QString::number keeps
    // six significant digits, so a cost of 2857.1429 reads "2857.14"; expected values are
    // formatted the same way.
    const auto row = db().fetch_one(QStringLiteral("SELECT quantity_gr, purchase_price_base FROM stock_items WHERE "
                                                   "unique_barcode = %s AND is_deleted = 0 AND quantity > 0"),
                                    {QString::fromLatin1(code)});
    if (!row) return {};
    return (QString::number(row->value(QStringLiteral("quantity_gr")).toDouble()) + '|' +
            QString::number(row->value(QStringLiteral("purchase_price_base")).toDouble()))
        .toStdString();
  }

  // What the product stock held is worth: each row's grams (its quantity when it has none) at its
  // unit cost, as the stock page sums it.
  double stock_value() {
    // Coins and plain goods without a weight count by quantity, weighed pieces by grams. A 10.5 g
    // piece at 2857.1429 counts as about 30000, not as 2857. An empty stock gives 0, and -1 stands
    // for a query that returned no row.
    const auto row = db().fetch_one(QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN COALESCE(quantity_gr, 0) > 0 THEN quantity_gr ELSE quantity END * "
        "purchase_price_base), 0) AS v FROM stock_items WHERE stock_type = 'Product' AND is_deleted = 0 AND "
        "quantity > 0"));
    return row ? row->value(QStringLiteral("v")).toDouble() : -1;
  }

  // The status a line's undo leaves.
  static const char* undone_status(Undo undo) {
    // Both texts belong to an undo that moved stock or money. A line that goes from the list alone
    // leaves another text, so comparing with these also proves which path was taken.
    return undo == Undo::Delete ? "İşlem geri alındı (Stok/Kasa iade edildi)."
                                : "İşlem yeniden düzenlendi ve stok/kasa güncellendi.";
  }

  // The piece as the sale movements of its card tell it removed, as sales stored before they did.
  void forget_what_sales_took() {
    // Turns sale movements into the older form by cutting the weight and the cost out of the
    // stored JSON text. The pattern expects the two keys side by side in this order and with this
    // spacing. It runs over all cards, so it is called after the sale whose movement should lose
    // them.
    db().execute_non_query(
        QStringLiteral("UPDATE barcode_history SET movements_json = "
                       "REGEXP_REPLACE(movements_json, ', \"gram\": [0-9.]+, \"cost\": [0-9.]+', '')"));
  }

  // Data of a money entry on the till. The account is given as a pair of kind and id, and both
  // affect flags are set, so the entry books a money row beside its statement line.
  QVariantMap cash(const char* mode, double amount) const {
    return QVariantMap{{QStringLiteral("date"), QStringLiteral("05.03.2024")},
                       {QStringLiteral("description"), QStringLiteral("Peşinat")},
                       {QStringLiteral("mode"), QString::fromLatin1(mode)},
                       {QStringLiteral("action_type"), QStringLiteral("save")},
                       {QStringLiteral("account_data"), QStringList{QStringLiteral("cash"), cash_id}},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("currency"), QStringLiteral("TRY")},
                       {QStringLiteral("affect_real"), true},
                       {QStringLiteral("affect_cash"), true}};
  }

  // Ayşe is the sender through post's default person and Zeynep the target. Money transfers leave
  // weight and karat at their defaults; a transfer of goods names the product in the asset and
  // gives both.
  static QVariantMap transfer(const char* asset, double amount, double gram = 0.0, const char* karat = "") {
    return QVariantMap{{QStringLiteral("date"), QStringLiteral("05.03.2024")},
                       {QStringLiteral("description"), QString()},
                       {QStringLiteral("action_type"), QStringLiteral("save")},
                       {QStringLiteral("target_person"), QString::fromUtf8(kZeynep)},
                       {QStringLiteral("source_asset"), QString::fromUtf8(asset)},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("source_gram"), gram},
                       {QStringLiteral("source_karat"), QString::fromLatin1(karat)}};
  }

  // The person's statement on the page, the line with `id` selected.
  void select(const QString& id, const char* person = kAyse) {
    // Brings the person's statement up and selects the line by its id, not by its position, since
    // the order and number of rows differ between tests. The statement is filled asynchronously,
    // so the search must wait for it. The commands under test act on whatever row is selected,
    // which makes select the step before each of them.
    testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(QString::fromUtf8(person));
    testsupport::part<crm::CRMManager>(*win)._update_excel_account_view();
    ASSERT_TRUE(testsupport::wait_for_statement(testsupport::part<crm::CRMManager>(*win)));
    QTableView* table = testsupport::part<CustomersWidgets>(*win).excel_table;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      // The line's id is kept in the first column under Qt::UserRole, so two lines with the same
      // text can still be told apart.
      if (table->model()->index(row, 0).data(Qt::UserRole).toString() == id) {
        // Cleared first so that a row selected earlier does not stay selected beside the new one.
        table->clearSelection();
        table->selectRow(row);
        ASSERT_FALSE(table->selectionModel()->selectedRows().isEmpty());
        return;
      }
    }
    // The message carries the row count and the person in the search box, which tells a line that
    // is not in the statement from a statement of the wrong person.
    FAIL() << "line not shown: " << id.toStdString() << " (" << table->model()->rowCount() << " rows of "
           << testsupport::part<CustomersWidgets>(*win).acc_search_combo->currentText().toStdString() << ")";
  }

  // The switch is stored when it changes, so it is set before the queue is marked.
  void set_switch(bool on) { testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox->setChecked(on); }
  // Stock the shop holds in a depot, put in through one of the window's stock managers.
  void stock_in(stock::StockManager* AppServices::*manager, const char* name, double quantity, double cost,
                const char* depot = "Vitrin") {
    (testsupport::part<AppServices>(*win).*manager)->add_or_update_stock(QString::fromUtf8(name), quantity, cost,
                                                                       QString::fromUtf8(depot));
  }

  // The answer is laid down before the command, because the question is answered while the command
  // runs. 0 stands for the first button, which deletes, and 1 for the second, which keeps the
  // line.
  void delete_selected(bool yes = true) {
    prompts().answer(yes ? 0 : 1);
    testsupport::part<crm::CRMManager>(*win)._acc_excel_delete_transaction();
  }

  // Undoes the line `id` one way or the other; gives how many message boxes that showed.
  qsizetype undo_line(const QString& id, Undo undo) {
    // The box count starts after the line is selected. A delete that works shows 1 box, its
    // question, and an edit that works shows 0; a refusal adds one to either, so 2 and 1 are the
    // numbers of a refused undo.
    select(id);
    const qsizetype before = boxes().size();
    if (undo == Undo::Delete)
      delete_selected();
    else
      edit_selected(as_cash(0));
    return boxes().size() - before;
  }

  // Opens the editor on the selected line, lets `fill` set it, then saves or cancels.
  void edit_selected(const std::function<void(AdvancedEditTransactionDialog&)>& fill, bool save = true) {
    // Carries the title of an unexpected dialog out of the handler. It is checked after the
    // command has returned, because a failure inside the nested event loop would not stop the
    // command.
    auto wrong = std::make_shared<QString>();
    // Registered before the command, since opening the editor blocks until it is closed. The real
    // save or cancel button is clicked, so the dialog's own checks run as they would for a user.
    testsupport::on_next_modal([fill, save, wrong](QWidget* modal) {
      auto* dialog = dynamic_cast<AdvancedEditTransactionDialog*>(modal);
      if (!dialog) {
        *wrong = modal->windowTitle();
        // Any other dialog is rejected so that the command can return; the recorded title then
        // fails the expectation below.
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        return;
      }
      fill(*dialog);
      QTest::mouseClick(save ? dialog->btn_save : dialog->btn_cancel, Qt::LeftButton);
    });
    testsupport::part<crm::CRMManager>(*win)._acc_excel_edit_transaction();
    EXPECT_TRUE(wrong->isEmpty()) << wrong->toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }

  // Gives a function that fills the editor with a money line. Index 0 of the type box is money. An
  // amount of 0 turns the edit into a pure undo: the old deal is taken back and the new line books
  // nothing.
  static std::function<void(AdvancedEditTransactionDialog&)> as_cash(double amount, const char* account = "Kasa: Çekmece") {
    return [amount, account](AdvancedEditTransactionDialog& d) {
      d.date_edit->setDate(QDate(2024, 3, 5));
      d.desc_edit->setText(QStringLiteral("düzeltme"));
      d.type_combo->setCurrentIndex(0);
      d.account_combo->setCurrentIndex(d.account_combo->findText(QString::fromUtf8(account)));
      d.cash_amount->setText(QString::number(amount));
      d.cash_curr->setCurrentText(QStringLiteral("TRY"));
    };
  }

  // Gives a function that fills the editor with a stock line, index 1 of the type box. Whether the
  // goods go in or out is not set here; it follows from the line being edited. A quantity of 0
  // moves nothing, which leaves the undo of the old line as the one stock change to look at.
  static std::function<void(AdvancedEditTransactionDialog&)> as_stock(const char* product, double quantity,
                                                                     const char* depot) {
    return [product, quantity, depot](AdvancedEditTransactionDialog& d) {
      d.date_edit->setDate(QDate(2024, 3, 5));
      d.desc_edit->setText(QStringLiteral("düzeltme"));
      d.type_combo->setCurrentIndex(1);
      d.depot_combo->setCurrentIndex(d.depot_combo->findText(QString::fromUtf8(depot)));
      d.prod_combo->setCurrentText(QString::fromUtf8(product));
      d.qty_edit->setText(QString::number(quantity));
    };
  }

  // The highest id so far, or 0 for an empty queue, so queue_after lists just what came later.
  // Setting the switch may itself queue an event, hence the rule to mark after it.
  qint64 queue_mark() {
    const auto row = db().fetch_one(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS m FROM local_sync_queue"));
    return row ? row->value(QStringLiteral("m")).toLongLong() : 0;
  }

  // "table ACTION source" of the change events queued after `mark`, in queue order.
  QStringList queue_after(qint64 mark) {
    // The order by id is part of what the tests check: goods and money are expected before the
    // line's own DELETE, and in an edit the old line's removal before the new line's writes.
    QStringList out;
    for (const core::Row& row : db().fetch_all(
             QStringLiteral("SELECT table_name, action_type, "
                            "JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.meta.source')) AS source "
                            "FROM local_sync_queue WHERE id > %s ORDER BY id"),
             {mark}))
      out << row.value(QStringLiteral("table_name")).toString() + QLatin1Char(' ') +
                 row.value(QStringLiteral("action_type")).toString() + QLatin1Char(' ') +
                 row.value(QStringLiteral("source")).toString();
    return out;
  }

  // Every row of every table a change of a line can reach, the queue included.
  QStringList everything() {
    // A complete picture of the books as text, used to prove that a cancelled or failed command
    // changed nothing. With the queue included, a change rolled back in the tables but left in the
    // queue would still be noticed, and so would a row that was just flagged.
    QStringList out;
    for (const char* table : {"customer_history_events", "stock_items", "barcode_history", "debt_records",
                              "financial_transactions", "sales", "repair_records", "stock_movements",
                              "local_sync_queue"}) {
      for (const core::Row& row : db().fetch_all(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(table) +
                                                 QStringLiteral(" ORDER BY id"))) {
        QStringList cells;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) cells << it.key() + '=' + it.value().toString();
        out << QString::fromLatin1(table) + ": " + cells.join(',');
      }
    }
    return out;
  }

  // "item|depot|quantity|unit cost|barcode" of live stock rows of a kind.
  QStringList stock_rows(const char* kind = "Product") {
    // Rows are not added up, so two rows of one product at different costs stay visible:
    // "Bilezik|Vitrin|3|1200|" and "Bilezik|Vitrin|1|1600|". Sorted by depot, product, barcode and
    // cost, which is the order the expected lists are written in. A row without a barcode ends in
    // an empty last field.
    QStringList out;
    for (const core::Row& row : db().fetch_all(
             QStringLiteral("SELECT s.item_type_name, d.name AS depot, s.quantity, s.purchase_price_base, "
                            "COALESCE(s.unique_barcode, '') AS barcode FROM stock_items s LEFT JOIN depots d ON "
                            "d.id = s.depot_id WHERE s.stock_type = %s AND s.is_deleted = 0 AND s.quantity > 0 "
                            "ORDER BY d.name, s.item_type_name, barcode, s.purchase_price_base"),
             {QString::fromLatin1(kind)}))
      out << QStringList{row.value(QStringLiteral("item_type_name")).toString(), row.value(QStringLiteral("depot")).toString(),
                         QString::number(row.value(QStringLiteral("quantity")).toDouble()),
                         QString::number(row.value(QStringLiteral("purchase_price_base")).toDouble()),
                         row.value(QStringLiteral("barcode")).toString()}
                 .join('|');
    return out;
  }

  // "item|depot|quantity" of a kind's live stock, summed over its rows: a purchase taken out again
  // leaves the oldest rows first, whichever it added.
  QStringList stock_totals(const char* kind) {
    // Sorted by depot first and product second, so "Çeyrek|Merkez|12" stands before "Ata
    // Lira|Vitrin|1". Costs are left out on purpose: after a purchase and its undo the quantities
    // must match, while the split over rows may differ.
    QStringList out;
    for (const core::Row& row : db().fetch_all(
             QStringLiteral("SELECT s.item_type_name, d.name AS depot, SUM(s.quantity) AS quantity FROM stock_items s "
                            "LEFT JOIN depots d ON d.id = s.depot_id WHERE s.stock_type = %s AND s.is_deleted = 0 AND "
                            "s.quantity > 0 GROUP BY s.item_type_name, d.name ORDER BY d.name, s.item_type_name"),
             {QString::fromLatin1(kind)}))
      out << QStringList{row.value(QStringLiteral("item_type_name")).toString(), row.value(QStringLiteral("depot")).toString(),
                         QString::number(row.value(QStringLiteral("quantity")).toDouble())}
                 .join('|');
    return out;
  }

  // The flag means the piece is not in stock, not strictly that somebody bought it: a card whose
  // purchase was undone is listed here too, although the sold list shows no buyer for it.
  QStringList sold_barcodes() {
    QStringList out;
    for (const core::Row& row : db().fetch_all(
             QStringLiteral("SELECT barcode FROM barcode_history WHERE is_sold = 1 ORDER BY barcode")))
      out << row.value(QStringLiteral("barcode")).toString();
    return out;
  }

  // "person|type|debt|credit|currency|related?" of every line, by person and type.
  QStringList ledger() {
    // For goods corrected in the editor, the currency field holds the product's name and debt or
    // credit holds the quantity, so "2|0|Bilezik" reads as two pieces owed. The last field just
    // says whether a related row is named, because the id differs from run to run.
    QStringList out;
    for (const core::Row& row : db().fetch_all(QStringLiteral(
             "SELECT * FROM customer_history_events ORDER BY person_full_name, event_type, debt_original")))
      out << QStringList{row.value(QStringLiteral("person_full_name")).toString(),
                         row.value(QStringLiteral("event_type")).toString(),
                         QString::number(row.value(QStringLiteral("debt_original")).toDouble()),
                         QString::number(row.value(QStringLiteral("credit_original")).toDouble()),
                         row.value(QStringLiteral("currency")).toString(),
                         row.value(QStringLiteral("related_id")).isNull() ? QStringLiteral("-") : QStringLiteral("rel")}
                 .join('|');
    return out;
  }

  // The condition is put into the statement as it stands, so callers write complete SQL with
  // quoted values. The count includes flagged rows unless the condition excludes them, which
  // separates rows removed for good from rows marked deleted. -1 stands for a query without a
  // result.
  qint64 rows(const char* table, const char* where = "1 = 1") {
    const auto row = db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table) +
                                    QStringLiteral(" WHERE ") + QString::fromUtf8(where));
    return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
  }

  // The latest text the window has shown. It is read right after a command, before another one can
  // replace it.
  QString status() const { return testsupport::shown_texts(*win).last(); }

  QList<PromptCall> boxes() {
    // Keeps message boxes alone. File dialogs are recorded as prompts too, and counting them would
    // spoil the box numbers the tests compare.
    QList<PromptCall> out;
    for (const PromptCall& call : prompts().calls())
      if (call.kind == PromptCall::Kind::Message) out << call;
    return out;
  }

  // Makes the database itself refuse one kind of queue entry, by a trigger that raises an error
  // for the given table and action. Choosing the last event of a delete or an edit makes the
  // failure come when the other writes have been made, the hardest moment for a rollback. The
  // trigger's name is fixed, so a test drops it when done.
  void refuse_queue_writes(const char* table, const char* action) {
    db().execute_non_query(QStringLiteral(
                               "CREATE TRIGGER refuse_last BEFORE INSERT ON local_sync_queue FOR EACH ROW "
                               "IF NEW.table_name = '%1' AND NEW.action_type = '%2' THEN "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kuyruk kapali'; END IF")
                               .arg(QString::fromLatin1(table), QString::fromLatin1(action)));
  }

  // Id of the account "Çekmece", looked up in SetUp and used for every cash part the helpers
  // build.
  QString cash_id;
};

// ---------------------------------------------------------------- deleting

TEST_F(StatementEntryActions, NothingSelectedOrAnsweredNoChangesNothing) {
  // Five in stock and three sold, so a delete or edit that ran without a selection would have
  // stock, debt and a line to change.
  stock_in(&AppServices::stock_manager, "Bilezik", 5, 1000);
  const QString id = post("ProductOut", stock("Bilezik", 3, 2000, "Vitrin"));
  testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(QString::fromUtf8(kAyse));
  testsupport::part<crm::CRMManager>(*win)._update_excel_account_view();
  ASSERT_TRUE(testsupport::wait_for_statement(testsupport::part<crm::CRMManager>(*win)));
  // The commands are called with the statement filled but no row selected; they must return
  // without a prompt, a dialog or a write.
  testsupport::part<CustomersWidgets>(*win).excel_table->clearSelection();
  const QStringList before = everything();
  testsupport::part<crm::CRMManager>(*win)._acc_excel_delete_transaction();
  testsupport::part<crm::CRMManager>(*win)._acc_excel_edit_transaction();
  EXPECT_TRUE(prompts().calls().isEmpty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(everything(), before);

  // A row whose line has no id.
  select(id);
  {
    // The id is emptied in the table model alone, while the database still holds the line. All
    // events are copied out, one is changed and the whole set is put back, so the row looks normal
    // but cannot be traced to a record.
    QTableView* table = testsupport::part<CustomersWidgets>(*win).excel_table;
    auto* model = qobject_cast<crm::StatementTableModel*>(table->model());
    const int row = table->selectionModel()->selectedRows().first().row();
    std::vector<core::db::CustomerHistoryEvent> lines;
    for (int r = 0; r < model->rowCount(); ++r) lines.push_back(model->event(r));
    lines[static_cast<std::size_t>(row)].id.clear();
    model->set_events(lines);
    // Selected again after the model was refilled, so the silence of the command comes from the
    // empty id and not from an empty selection.
    table->selectRow(row);
  }
  testsupport::part<crm::CRMManager>(*win)._acc_excel_delete_transaction();
  EXPECT_TRUE(prompts().calls().isEmpty());

  set_switch(true);
  // A second snapshot, taken with the switch on, because storing the switch could change the queue
  // and the first snapshot would then differ for the wrong reason.
  const QStringList with_switch = everything();
  select(id);
  delete_selected(false);
  // The commands before this one showed no box, so the count of 1 is the question just answered
  // with no.
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes().first().title, "İşlemi Sil");
  EXPECT_EQ(everything(), with_switch);
}

TEST_F(StatementEntryActions, DeletingNeedsTheRightToDelete) {
  // Written while the owner is signed in; the window is then reopened for an employee who may see
  // accounts but has no right to delete.
  const QString id = add_event(CustomerHistoryEvent{.person_full_name = QString::fromUtf8(kAyse),
                                                    .event_date = QStringLiteral("05.03.2024 10:00"),
                                                    .event_type = QStringLiteral("Nakit"),
                                                    .description = QStringLiteral("Elden"),
                                                    .debt_original = 100});
  open(employee_user(QStringLiteral("Can"), {QStringLiteral("perm_accounts")}));
  const QStringList before = everything();
  select(id);
  testsupport::part<crm::CRMManager>(*win)._acc_excel_delete_transaction();
  // One prompt in total: the refusal comes in place of the question, so the employee is not asked
  // about something that will not be done.
  ASSERT_EQ(prompts().calls().size(), 1);
  EXPECT_EQ(prompts().calls().first().title, "Yetki Hatası");
  EXPECT_EQ(everything(), before);
}

TEST_F(StatementEntryActions, TheQuestionCarriesExactlyOneNote) {
  // A line type, the state of the box and the note expected for the pair.
  struct Case {
    const char* type;
    bool ticked;
    const char* note;
  };
  // A transfer's note wins over the state of the box, since its other line goes either way. For
  // other lines the box decides between the two remaining notes.
  const Case cases[] = {
      {"VİRMAN (GÖNDERİLEN)", true, "(DİKKAT: Bu bir VİRMAN işlemidir. Karşı taraftaki kayıt da silinecektir.)"},
      {"VİRMAN (ALINAN)", false, "(DİKKAT: Bu bir VİRMAN işlemidir. Karşı taraftaki kayıt da silinecektir.)"},
      {"Altın Satış", true, "(DİKKAT: Stok ve Kasa bakiyeleri de geri alınacak!)"},
      {"Altın Satış", false, "(NOT: Sadece listeden silinecek, bakiyeler etkilenmeyecek.)"},
      // Upper-cased by the default mapping: a small dotted i is a plain I, so this is no transfer.
      {"virman (alınan)", true, "(DİKKAT: Stok ve Kasa bakiyeleri de geri alınacak!)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const CustomerHistoryEvent event{.person_full_name = QString::fromUtf8(kAyse),
                                     .event_date = QStringLiteral("2024-03-05T10:00:00"),
                                     .event_type = QString::fromUtf8(c.type),
                                     .description = QStringLiteral("3 Bilezik")};
    EXPECT_EQ(crm::entry_delete_question(event, c.ticked),
              QStringLiteral("'3 Bilezik' işlemini silmek istediğinize emin misiniz?\n\n") + QString::fromUtf8(c.note));
  }
  // The same texts reach the box through the window.
  for (const bool ticked : {true, false}) {
    // Answered with no, so the line stays and the next pass adds a second one; the last box is the
    // one to read.
    const QString id = add_event({.person_full_name = QString::fromUtf8(kAyse),
                                  .event_date = QStringLiteral("2024-03-05T10:00:00"),
                                  .event_type = QStringLiteral("Nakit"),
                                  .description = QStringLiteral("Elden")});
    set_switch(ticked);
    select(id);
    delete_selected(false);
    EXPECT_EQ(boxes().last().text,
              QStringLiteral("'Elden' işlemini silmek istediğinize emin misiniz?\n\n") +
                  (ticked ? QStringLiteral("(DİKKAT: Stok ve Kasa bakiyeleri de geri alınacak!)")
                          : QStringLiteral("(NOT: Sadece listeden silinecek, bakiyeler etkilenmeyecek.)")));
  }
  // The box is still unticked from the loop's last pass, yet the question must warn about the
  // other side's line.
  const QString transfer_id = post("VirmanReceivable", transfer("TRY", 100));
  select(transfer_id);
  delete_selected(false);
  EXPECT_TRUE(boxes().last().text.endsWith(
      QStringLiteral("\n\n(DİKKAT: Bu bir VİRMAN işlemidir. Karşı taraftaki kayıt da silinecektir.)")));
}

TEST_F(StatementEntryActions, ListOnlyDeletesTheLineAlone) {
  // Three of five are sold, leaving two. With the box unticked the two must stay two and the debt
  // record must stay live; the one queued event is the line's own.
  stock_in(&AppServices::stock_manager, "Bilezik", 5, 1000);
  const QString id = post("ProductOut", stock("Bilezik", 3, 2000, "Vitrin"));
  set_switch(false);
  const QStringList stock_before = stock_rows();
  const qint64 mark = queue_mark();
  select(id);
  delete_selected();
  EXPECT_EQ(status(), "İşlem kaydı silindi.");
  EXPECT_EQ(rows("customer_history_events"), 0);
  EXPECT_EQ(stock_rows(), stock_before);
  EXPECT_EQ(rows("debt_records", "is_deleted = 0"), 1);
  EXPECT_EQ(queue_after(mark), QStringList{"customer_history_events DELETE " + kRecord});
  // The statement was refilled without the line.
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).excel_table->model()->rowCount(), 0);
}

TEST_F(StatementEntryActions, SaleOfThreeComesBackAtWhatItsRowsCostAndItsDebtGoes) {
  // The second call has another cost and so makes a second row: two at 1000 and two at 1600 in
  // "Vitrin". The four in "Atölye" at 900 are there to show that neither the sale nor its undo
  // touches another depot.
  stock_in(&AppServices::stock_manager, "Bilezik", 2, 1000);
  stock_in(&AppServices::stock_manager, "Bilezik", 2, 1600);
  stock_in(&AppServices::stock_manager, "Bilezik", 4, 900, "Atölye");
  // Rows made in the same second would be taken in id order.
  db().execute_non_query(QStringLiteral("UPDATE stock_items SET created_at = '2024-01-01 10:00:00' WHERE "
                                        "purchase_price_base = 1000"));
  const QString id = post("ProductOut", stock("Bilezik", 3, 2000, "Vitrin"));
  // First in, first out: the 1000 row is gone, one of the 1600 row is left.
  ASSERT_EQ(stock_rows(), (QStringList{"Bilezik|Atölye|4|900|", "Bilezik|Vitrin|1|1600|"}));
  const auto debt = db().fetch_one(QStringLiteral("SELECT id FROM debt_records"));
  ASSERT_TRUE(debt);
  // The statement line names its debt record through the related id; that link is how the delete
  // finds the record to remove.
  const auto event = testsupport::part<AppServices>(*win).customer_history_manager->find_by_id(id);
  ASSERT_TRUE(event && event->related_id == debt->value(QStringLiteral("id")).toString());

  set_switch(true);
  // Taken after the switch and before the delete, so the list below holds the delete's events
  // alone.
  const qint64 mark = queue_mark();
  select(id);
  delete_selected();
  EXPECT_TRUE(boxes().size() == 1) << boxes().last().text.toStdString();
  EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
  // Back into the named depot at what a unit of the rows it left cost (two at 1000, one at 1600),
  // not at the depot's average now.
  EXPECT_EQ(stock_rows(), (QStringList{"Bilezik|Atölye|4|900|", "Bilezik|Vitrin|3|1200|", "Bilezik|Vitrin|1|1600|"}));
  // The debt record goes for good, not flagged.
  EXPECT_EQ(rows("debt_records"), 0);
  EXPECT_EQ(rows("customer_history_events"), 0);
  // Goods first, then the debt, and the line last. Deleting the line at the end means that a
  // failure in an earlier step still finds the line in place.
  EXPECT_EQ(queue_after(mark), (QStringList{"stock_items ADD " + kAdd, kLogged,
                                            "debt_records DELETE " + kOurs,
                                            "customer_history_events DELETE " + kRecord}));
  // Reads the queued event itself: a delete must carry the row as it was under before and a null
  // under after, so a receiver can tell what was removed.
  const auto deleted = db().fetch_one(QStringLiteral(
      "SELECT record_id, JSON_EXTRACT(payload_json, '$.before.id') AS before_id, "
      "JSON_TYPE(JSON_EXTRACT(payload_json, '$.after')) AS after_type FROM local_sync_queue "
      "WHERE table_name = 'debt_records' AND action_type = 'DELETE'"));
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->value(QStringLiteral("record_id")).toString(), debt->value(QStringLiteral("id")).toString());
  // JSON_EXTRACT returns a string with its quotation marks, so they are added to the expected id.
  EXPECT_EQ(deleted->value(QStringLiteral("before_id")).toString(), '"' + debt->value(QStringLiteral("id")).toString() + '"');
  EXPECT_EQ(deleted->value(QStringLiteral("after_type")).toString(), "NULL");
}

TEST_F(StatementEntryActions, OnlyTheLinesOwnSoldPiecesComeBackAsThemselves) {
  for (const char* code : {"P-1", "P-2", "P-3", "P-4"}) buy_piece(code);
  const nlohmann::ordered_json bought = movements("P-1");
  // The line says 2.5 while three pieces are attached. The undo has to follow the pieces, which
  // tells it apart from one that puts a bare quantity back.
  QVariantMap sale = stock("Bilezik", 2.5, 0, "Vitrin", {piece("P-1", 4000), piece("P-2", 4000), piece("P-3", 4000)});
  const QString id = post("ProductOut", sale);
  // Another customer buys a piece later: the newest sale of the product is not Ayşe's.
  testsupport::FixedClock later(QDateTime(QDate(2030, 1, 1), QTime(12, 0)));
  // Zeynep's purchase is dated later than Ayşe's, so an undo that took the product's newest sales
  // would bring P-4 back instead of Ayşe's three.
  QVariantMap other = stock("Bilezik", 1, 0, "Vitrin", {piece("P-4", 4000)});
  other.insert(QStringLiteral("date"), QStringLiteral("01.01.2030"));
  post("ProductOut", other, kZeynep);
  ASSERT_EQ(sold_barcodes(), (QStringList{"P-1", "P-2", "P-3", "P-4"}));
  ASSERT_EQ(stock_rows(), QStringList{});

  set_switch(true);
  const qint64 mark = queue_mark();
  select(id);
  delete_selected();
  EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
  // Every piece the line sold comes back as its own row, at its card's cost since the depot holds
  // none of the product; no plain quantity, whatever the line's quantity says.
  EXPECT_EQ(stock_rows(), (QStringList{"Bilezik|Vitrin|1|3000|P-1", "Bilezik|Vitrin|1|3000|P-2",
                                       "Bilezik|Vitrin|1|3000|P-3"}));
  EXPECT_EQ(sold_barcodes(), QStringList{"P-4"});
  const QString piece_back = QStringLiteral("stock_items ADD BaseManager.add_item");
  // Three events per piece, in turn: its stock row, its card, its log row. The debt and the line
  // follow once after the last piece.
  EXPECT_EQ(queue_after(mark), (QStringList{piece_back, "barcode_history UPDATE " + kOurs, kLogged, piece_back,
                                            "barcode_history UPDATE " + kOurs, kLogged, piece_back,
                                            "barcode_history UPDATE " + kOurs, kLogged, "debt_records DELETE " + kOurs,
                                            "customer_history_events DELETE " + kRecord}));
  // The pieces' histories tell the sale undone.
  EXPECT_EQ(movements_since("P-1", bought), (QStringList{"sell", "undone " + QString::number(bought.size())}));
  const auto p1 = db().fetch_one(QStringLiteral("SELECT sell_to FROM barcode_history WHERE barcode = 'P-1'"));
  EXPECT_EQ(p1->value(QStringLiteral("sell_to")).toString(), QString());

  // A line without pieces rolls back none, whatever others sold.
  stock_in(&AppServices::stock_manager, "Bilezik", 5, 1000);
  // A plain sale of the same product, with no barcodes. Undoing it must leave P-4 sold, since the
  // line itself says nothing about pieces.
  const QString plain = post("ProductOut", stock("Bilezik", 2, 2000, "Vitrin"));
  select(plain);
  delete_selected();
  EXPECT_EQ(sold_barcodes(), QStringList{"P-4"});
}

TEST_F(StatementEntryActions, ACounterSaleComesBackAsThePiecesAndCoinsItSold) {
  // A cart with the summary its line shows and the stock expected after the undo. The stock list
  // is written out and also compared with the reading before the sale.
  struct Case {
    const char* name;
    const char* stock_type;
    sales::Cart cart;
    const char* summary;
    const char* kind;
    QStringList stock_after;
  };
  const std::vector<Case> cases = {
      {"two barcoded pieces", "Product",
       {counter_piece("D-1", "Bilezik", 10.0, 3500, 3000), counter_piece("D-2", "Yüzük", 4.0, 3600, 2000)},
       "Bilezik, Yüzük", "Product", {"Bilezik|Vitrin|1|3000|D-1", "Yüzük|Vitrin|1|2000|D-2"}},
      {"two kinds of coins", "Ziynet", {counter_coins("Çeyrek", 2, 4500, 4000), counter_coins("Ata Lira", 1, 30000, 28000)},
       "Çeyrek, Ata Lira", "Ziynet", {"Ata Lira|Vitrin|3|28000|", "Çeyrek|Vitrin|5|4000|"}},
  };
  // Goods for both cases are put in once; since each case must end with the stock it began with,
  // nothing is cleared between them.
  buy_piece("D-1");
  buy_piece("D-2", "Yüzük", 4.0, 2000);
  stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 5, 4000);
  stock_in(&AppServices::ziynet_stock_manager, "Ata Lira", 3, 28000);
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList stock_before = stock_rows(c.kind);
    const QString id = sell_at_counter(c.stock_type, c.cart);
    // Makes sure the sale really moved goods, because otherwise the comparison after the delete
    // would hold without any undo.
    ASSERT_NE(stock_rows(c.kind), stock_before);
    ASSERT_EQ(rows("financial_transactions"), 1);
    ASSERT_EQ(rows("sales"), 1);
    const qint64 mark = queue_mark();
    select(id);
    const qsizetype boxes_before = boxes().size();
    delete_selected();
    EXPECT_TRUE(boxes().size() == boxes_before + 1) << boxes().last().text.toStdString();
    EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
    EXPECT_EQ(stock_rows(c.kind), c.stock_after);
    EXPECT_EQ(stock_rows(c.kind), stock_before);
    // The line's own text joins the products, as in "Bilezik, Yüzük". A stock row with a comma in
    // its name would mean that the joined text was taken for one product.
    EXPECT_EQ(rows("stock_items", "item_type_name LIKE '%,%'"), 0) << c.summary;
    EXPECT_EQ(sold_barcodes(), QStringList{});
    // The cash taken, the sale and the line owing the rest all go.
    EXPECT_EQ(rows("financial_transactions"), 0);
    EXPECT_EQ(rows("sales"), 0);
    EXPECT_EQ(rows("customer_history_events"), 0);
    // Both balances read 0 again: the 1000 taken in cash and the rest owed must go together, or
    // one side would be left standing.
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text(), "0");
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_alacakli_val->text(), "0");
    const QStringList queued = queue_after(mark);
    // One money row, one sale, and the line at the very end; the message prints the whole queue
    // when a count differs.
    EXPECT_EQ(queued.filter(QStringLiteral("financial_transactions DELETE ")).size(), 1) << queued.join('\n').toStdString();
    EXPECT_EQ(queued.filter(QStringLiteral("sales DELETE ")).size(), 1) << queued.join('\n').toStdString();
    EXPECT_EQ(queued.last(), "customer_history_events DELETE " + kRecord);
  }
  // The pieces sell again as themselves.
  const QString again = sell_at_counter("Product", {counter_piece("D-1", "Bilezik", 10.0, 3500, 3000)});
  ASSERT_FALSE(again.isEmpty());
  EXPECT_EQ(sold_barcodes(), QStringList{"D-1"});
  // Bought back before that line goes: the piece is not stocked twice.
  post("ProductIn", stock("Bilezik", 1, 0, "Vitrin", {piece("D-1", 30000)}));
  // D-1 is already in stock through the buy-back when the sale's line is deleted. The undo finds
  // it there and must not add a second row for the same barcode.
  select(again);
  delete_selected();
  EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
  EXPECT_EQ(stock_rows(), (QStringList{"Bilezik|Vitrin|1|3000|D-1", "Yüzük|Vitrin|1|2000|D-2"}));
  EXPECT_EQ(sold_barcodes(), QStringList{});
}

TEST_F(StatementEntryActions, EditingACounterSalePutsItsPiecesBack) {
  // Two pieces of different products go in one sale, while the editor is filled with just one of
  // the products and quantity 0. Both pieces must still come back, since the undo works from what
  // was sold and not from what the editor was given.
  buy_piece("D-1");
  buy_piece("D-2", "Yüzük", 4.0, 2000);
  const QString id = sell_at_counter("Product", {counter_piece("D-1", "Bilezik", 10.0, 3500, 3000),
                                                 counter_piece("D-2", "Yüzük", 4.0, 3600, 2000)});
  ASSERT_EQ(stock_rows(), QStringList{});
  set_switch(true);
  select(id);
  edit_selected(as_stock("Bilezik", 0, "Vitrin"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().last().text.toStdString();
  EXPECT_EQ(stock_rows(), (QStringList{"Bilezik|Vitrin|1|3000|D-1", "Yüzük|Vitrin|1|2000|D-2"}));
  EXPECT_EQ(sold_barcodes(), QStringList{});
  // The new line is empty on both sides, 0 and 0, because the edit asked for a quantity of 0.
  EXPECT_EQ(ledger(), QStringList{"Ayşe Yılmaz|DÜZENLENDİ (ÇIKIŞ)|0|0|Bilezik|-"});
  // As its delete would: the cash taken and the sale go too.
  EXPECT_EQ(rows("financial_transactions"), 0);
  EXPECT_EQ(rows("sales"), 0);
}

// Coins sold at the counter from rows of two prices cost what they took, first in first out; taken
// back with the box ticked they come back at that cost, so the stock is worth what it was.
TEST_F(StatementEntryActions, CoinsSoldAtTheCounterComeBackAtWhatTheyCost) {
  set_switch(true);
  // Both ways of undoing run on the same stock, each from cleared books, and must end with the
  // same rows.
  for (const Undo undo : {Undo::Delete, Undo::Edit}) {
    SCOPED_TRACE(undo == Undo::Delete ? "deleted" : "edited");
    clear_books();
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 3, 5050);
    // Backdates the first row, so the 5050 coins are clearly the oldest and the sale takes them
    // before the 4800 ones.
    db().execute_non_query(QStringLiteral("UPDATE stock_items SET created_at = '2024-01-01 10:00:00'"));
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 5, 4800);
    const auto value = [this] {
      return db().fetch_one(QStringLiteral("SELECT SUM(quantity * purchase_price_base) AS v FROM stock_items WHERE "
                                           "stock_type = 'Ziynet' AND is_deleted = 0"))
          ->value(QStringLiteral("v"))
          .toDouble();
    };
    // 3 at 5050 are 15150 and 5 at 4800 are 24000, together 39150.
    ASSERT_EQ(value(), 39150);
    // The cart guessed the depot's average; the sale took three at 5050 and one at 4800.
    const QString id = sell_at_counter("Ziynet", {counter_coins("Çeyrek", 4, 5500, 4893.75)});
    // The four coins that left cost 3 x 5050 + 4800 = 19950, so 19200 remain, which is four coins
    // at 4800.
    ASSERT_EQ(value(), 19200);
    const auto booked = db().fetch_one(QStringLiteral(
        "SELECT JSON_VALUE(products_json, '$[0].cost_price_base') AS cost FROM sales"));
    ASSERT_TRUE(booked);
    // 19950 over four coins is 4987.5. The sale must book that and not the 4893.75 the cart
    // brought along, which is 39150 over eight.
    EXPECT_EQ(booked->value(QStringLiteral("cost")).toDouble(), 4987.5);

    undo_line(id, undo);
    EXPECT_EQ(status(), undone_status(undo));
    // The coins come back as a row of their own at 4987.5 instead of joining the 4800 row. 4 x
    // 4800 and 4 x 4987.5 add up to 39150 again.
    EXPECT_EQ(stock_rows("Ziynet"), (QStringList{"Çeyrek|Vitrin|4|4800|", "Çeyrek|Vitrin|4|4987.5|"}));
    EXPECT_EQ(value(), 39150);
  }
}

TEST_F(StatementEntryActions, AnEditedCashSaleLeavesNeitherThePieceSoldNorItsMoneyInTheTill) {
  buy_piece("D-1");
  const double till_before = till();
  // No cash amount is given, so the whole 35000 is paid into the till and nothing is owed; the
  // sale's traces are the piece, the money and the sale row.
  const QString id = post_at_counter("Product", {counter_piece("D-1", "Bilezik", 10.0, 3500, 3000)}, true);
  ASSERT_EQ(till(), till_before + 35000);
  ASSERT_EQ(sold_barcodes(), QStringList{"D-1"});
  set_switch(true);
  const qint64 mark = queue_mark();
  select(id);
  edit_selected(as_stock("Bilezik", 0, "Vitrin"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().last().text.toStdString();
  EXPECT_EQ(stock_rows(), QStringList{"Bilezik|Vitrin|1|3000|D-1"});
  EXPECT_EQ(sold_barcodes(), QStringList{});
  EXPECT_EQ(till(), till_before);
  EXPECT_EQ(rows("financial_transactions"), 0);
  EXPECT_EQ(rows("sales"), 0);
  EXPECT_EQ(ledger(), QStringList{"Ayşe Yılmaz|DÜZENLENDİ (ÇIKIŞ)|0|0|Bilezik|-"});
  const QStringList queued = queue_after(mark);
  // One event of each kind: the piece is stocked once, its card updated once, and its money and
  // sale removed once. A second one would mean that the edit undid the sale twice.
  EXPECT_EQ(queued.filter(QStringLiteral("stock_items ADD ")).size(), 1) << queued.join('\n').toStdString();
  EXPECT_EQ(queued.filter(QStringLiteral("barcode_history UPDATE ") + kOurs).size(), 1) << queued.join('\n').toStdString();
  EXPECT_EQ(queued.filter(QStringLiteral("financial_transactions DELETE ") + kOurs).size(), 1)
      << queued.join('\n').toStdString();
  EXPECT_EQ(queued.filter(QStringLiteral("sales DELETE ") + kOurs).size(), 1) << queued.join('\n').toStdString();
}

TEST_F(StatementEntryActions, APieceSoldAgainSinceIsNotStockedByTheFirstSalesDelete) {
  buy_piece("D-1");
  // The same cart is used for both sales, so the two sales differ in buyer and line but not in
  // goods or price.
  const sales::Cart cart{counter_piece("D-1", "Bilezik", 10.0, 3500, 3000)};
  const QString first = post_at_counter("Product", cart, true);
  // Bought back from Ayşe, then sold to Zeynep.
  post("ProductIn", stock("Bilezik", 1, 0, "Vitrin", {piece("D-1", 30000)}));
  ASSERT_EQ(stock_rows(), QStringList{"Bilezik|Vitrin|1|3000|D-1"});
  const QString second = post_at_counter("Product", cart, true, std::nullopt, kZeynep);
  ASSERT_EQ(stock_rows(), QStringList{});
  ASSERT_EQ(sold_barcodes(), QStringList{"D-1"});
  // Two counter sales paid in cash; the buy-back between them went on the account and added no
  // money row.
  ASSERT_EQ(rows("financial_transactions"), 2);

  set_switch(true);
  // Ayşe's sale is undone while Zeynep holds the piece. Taking the money back and putting the
  // piece back are separate questions here: the first happens, the second must not.
  select(first);
  delete_selected();
  EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
  // Zeynep's piece stays hers; only Ayşe's sale and its money go.
  EXPECT_EQ(stock_rows(), QStringList{});
  EXPECT_EQ(sold_barcodes(), QStringList{"D-1"});
  EXPECT_EQ(rows("financial_transactions"), 1);
  EXPECT_EQ(rows("sales"), 1);

  // With Zeynep's sale undone as well, no sale holds the piece any longer, and it returns as one
  // row.
  select(second, kZeynep);
  delete_selected();
  EXPECT_EQ(stock_rows(), QStringList{"Bilezik|Vitrin|1|3000|D-1"});
  EXPECT_EQ(rows("stock_items", "unique_barcode = 'D-1' AND is_deleted = 0 AND quantity > 0"), 1);
  EXPECT_EQ(sold_barcodes(), QStringList{});
  EXPECT_EQ(rows("financial_transactions"), 0);
}

// A ring sold, bought back and sold again within one minute, by cash sales or at the counter, the
// second time to the same buyer or another; one sale's line deleted with the box ticked, then the
// other's. The ring is in stock, as its own row and card, exactly when no standing sale holds it.
TEST_F(StatementEntryActions, ARingSoldBoughtBackAndSoldAgainInOneMinuteIsWhereItsStandingSaleLeavesIt) {
  // Three choices make eight cases: how the deals are made, who buys the second time, and which
  // line is deleted first.
  struct Case {
    const char* name;
    bool counter;
    const char* second_buyer;
    bool first_deleted_first;
  };
  const Case cases[] = {
      {"cash, same buyer, first line first", false, kAyse, true},
      {"cash, same buyer, second line first", false, kAyse, false},
      {"cash, another buyer, first line first", false, kZeynep, true},
      {"cash, another buyer, second line first", false, kZeynep, false},
      {"counter, same buyer, first line first", true, kAyse, true},
      {"counter, same buyer, second line first", true, kAyse, false},
      {"counter, another buyer, first line first", true, kZeynep, true},
      {"counter, another buyer, second line first", true, kZeynep, false},
  };
  const QStringList in_stock{"Yüzük|Vitrin|1|3000|P-1"};
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    // With the clock standing still, all deals bear the same minute. Dates cannot tell the two
    // sales apart, and with the same buyer neither can names, so the undo has to go by the line
    // each sale movement names.
    testsupport::FixedClock at(QDateTime(QDate(2024, 3, 5), QTime(10, 15)));
    // Sells P-1 by the path under test for 35000: a counter cart of 10 g at 3500, or a cash deal
    // with that line price.
    const auto sell = [&](const char* buyer) {
      return c.counter ? post_at_counter("Product", {counter_piece("P-1", "Yüzük", 10.0, 3500, 3000)}, true,
                                         std::nullopt, buyer)
                       : cash_deal("ProductOut", {piece("P-1", 35000)}, buyer);
    };
    // Buys the ring back for 30000, 3000 a gram, so its cost is the same as before and the
    // expected stock row does not change between steps.
    const auto buy_back = [&](const char* seller) {
      return c.counter ? post_at_counter("Product", {counter_piece("P-1", "Yüzük", 10.0, 3000, 3000)}, false,
                                         std::nullopt, seller)
                       : cash_deal("ProductIn", {piece("P-1", 30000)}, seller);
    };
    const auto card = [this] {
      return testsupport::part<AppServices>(*win).barcode_history_manager->get_history(QStringLiteral("P-1"));
    };
    const auto sales_logged = [this] { return rows("stock_movements", "operation_type = 'Satis'"); };
    buy_piece("P-1", "Yüzük", 10.0, 3000);
    const QString first = sell(kAyse);
    ASSERT_FALSE(buy_back(kAyse).isEmpty());
    // The card after purchase, sale and buy-back. With one movement for each, its size is 3, the
    // first sale stands at 1 and the second sale will be added at 3.
    const nlohmann::ordered_json back_in = movements("P-1");
    ASSERT_EQ(stock_rows(), in_stock);
    const QString second = sell(c.second_buyer);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    const nlohmann::ordered_json sold_again = movements("P-1");
    // A second sale adds one movement and leaves the older ones, which is what makes the positions
    // below reliable.
    ASSERT_EQ(sold_again.size(), back_in.size() + 1);
    ASSERT_EQ(stock_rows(), QStringList{});
    ASSERT_EQ(sold_barcodes(), QStringList{"P-1"});
    // Both sales are logged (the server reads "Satis" and "Satış" alike).
    const qint64 logged = sales_logged();
    ASSERT_EQ(logged, 2);

    // Derived from the card's length: with 3 movements before the second sale, the first sale is
    // "undone 1" and the second "undone 3".
    const QString first_sale = "undone " + QString::number(back_in.size() - 2);
    const QString second_sale = "undone " + QString::number(back_in.size());

    if (c.first_deleted_first) {
      select(first, kAyse);
      delete_selected();
      EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
      // The second sale holds the ring: nothing comes back, and its history and the movement log
      // tell the first sale undone with the ring left where it is.
      EXPECT_EQ(stock_rows(), QStringList{});
      EXPECT_EQ(sold_barcodes(), QStringList{"P-1"});
      // The card goes on naming the buyer of the sale that stands, even where the undone sale was
      // the earlier one.
      EXPECT_EQ(card()->sell_to, QString::fromUtf8(c.second_buyer));
      EXPECT_EQ(movements_since("P-1", sold_again), QStringList{first_sale});
      EXPECT_EQ(listed_buyers("P-1"), QStringList{QString::fromUtf8(c.second_buyer)});
      EXPECT_EQ(sales_undone_logged(), QStringList{QString::fromUtf8(kAyse) + "||0"});
      // The undo writes its own row and leaves the two sale rows of the log, so their number does
      // not move.
      EXPECT_EQ(sales_logged(), logged);
      select(second, c.second_buyer);
      delete_selected();
      EXPECT_EQ(movements_since("P-1", sold_again), (QStringList{first_sale, second_sale}));
    } else {
      // In the other order the sale that holds the ring is undone first, so the ring returns at
      // once and the deletion of the first line finds it in stock.
      select(second, c.second_buyer);
      delete_selected();
      EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
      // Back as itself, its card naming the sale before, which alone the day still lists.
      EXPECT_EQ(stock_rows(), in_stock);
      EXPECT_EQ(sold_barcodes(), QStringList{});
      EXPECT_EQ(card()->sell_to, QString::fromUtf8(kAyse));
      EXPECT_EQ(movements_since("P-1", sold_again), QStringList{second_sale});
      EXPECT_EQ(listed_buyers("P-1"), QStringList{QString::fromUtf8(kAyse)});
      EXPECT_EQ(sales_undone_logged(), QStringList{QString::fromUtf8(c.second_buyer) + "|Vitrin|1"});
      EXPECT_EQ(sales_logged(), logged);
      select(first, kAyse);
      delete_selected();
      // The movements are added in the order of the undoing, not of the sales, so the second
      // sale's undo comes first.
      EXPECT_EQ(movements_since("P-1", sold_again), (QStringList{second_sale, first_sale}));
    }
    EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
    // Either way the ring ends in stock once, unsold, both sales told undone and listed no more.
    EXPECT_EQ(stock_rows(), in_stock);
    // Counts flagged and emptied rows too, so the barcode may have a single row altogether: sales
    // and returns must not leave old copies of it behind.
    EXPECT_EQ(rows("stock_items", "unique_barcode = 'P-1'"), 1);
    EXPECT_EQ(sold_barcodes(), QStringList{});
    EXPECT_EQ(listed_buyers("P-1"), QStringList{});
    EXPECT_TRUE(card()->sell_to.isEmpty());
    EXPECT_EQ(sales_undone_logged().size(), 2);
    EXPECT_EQ(sales_logged(), logged);
    // It sells again by its code.
    EXPECT_FALSE(cash_deal("ProductOut", {piece("P-1", 35000)}, kZeynep).isEmpty());
    EXPECT_EQ(stock_rows(), QStringList{});
    EXPECT_EQ(sold_barcodes(), QStringList{"P-1"});
  }
}

// A piece's only sale undone: the piece back as itself (its own row and card), its history as it
// was before the sale; also for a sale stored before sale movements named their line.
TEST_F(StatementEntryActions, APiecesOnlySaleUndoneBringsThePieceItselfBack) {
  // stored_without_line strips the line's id from the sale movement, which leaves the undo to find
  // the movement by other means.
  struct Case {
    const char* name;
    bool counter;
    Undo undo;
    bool stored_without_line;
  };
  const Case cases[] = {
      {"cash sale deleted", false, Undo::Delete, false},
      {"cash sale edited", false, Undo::Edit, false},
      {"counter sale deleted", true, Undo::Delete, false},
      {"counter sale edited", true, Undo::Edit, false},
      {"older cash sale deleted", false, Undo::Delete, true},
      {"older counter sale deleted", true, Undo::Delete, true},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    testsupport::FixedClock at(QDateTime(QDate(2024, 3, 5), QTime(10, 15)));
    buy_piece("P-1", "Yüzük", 10.0, 3000);
    const nlohmann::ordered_json bought = movements("P-1");
    const QString id = c.counter ? post_at_counter("Product", {counter_piece("P-1", "Yüzük", 10.0, 3500, 3000)}, true)
                                 : cash_deal("ProductOut", {piece("P-1", 35000)});
    ASSERT_FALSE(id.isEmpty());
    const nlohmann::ordered_json sold = movements("P-1");
    // The sale must add exactly one movement, so that bought.size() is its position in the
    // expected undo.
    ASSERT_EQ(sold.size(), bought.size() + 1);
    // The sale movement names the statement line it belongs to; this link is what the undo
    // follows.
    EXPECT_EQ(sold.back().value("record", std::string()), id.toStdString());
    if (c.stored_without_line) {
      // Cuts the record key out of the stored text, giving a card as it looked before movements
      // named their line. The assertion after it makes sure the pattern really matched.
      db().execute_non_query(QStringLiteral(
          "UPDATE barcode_history SET movements_json = REGEXP_REPLACE(movements_json, ', \"record\": \"[^\"]*\"', '')"));
      ASSERT_FALSE(movements("P-1").back().contains("record"));
    }
    // Read after the sale, so for a counter sale the undo must lower the figure by 35000.
    const double till_before = till();
    undo_line(id, c.undo);
    EXPECT_EQ(stock_rows(), QStringList{"Yüzük|Vitrin|1|3000|P-1"});
    // No row without a barcode may exist: a piece returned as a plain quantity would show up here
    // even if the row above were right.
    EXPECT_EQ(rows("stock_items", "COALESCE(unique_barcode, '') = ''"), 0);
    EXPECT_EQ(sold_barcodes(), QStringList{});
    EXPECT_EQ(movements_since("P-1", bought), (QStringList{"sell", "undone " + QString::number(bought.size())}));
    const auto card = testsupport::part<AppServices>(*win).barcode_history_manager->get_history(QStringLiteral("P-1"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->sell_to.isEmpty());
    // With its only sale undone the card has neither a buyer nor a sale date left, as before the
    // sale.
    EXPECT_TRUE(card->sell_date.isEmpty());
    EXPECT_EQ(listed_buyers("P-1"), QStringList{});
    // The sale's row stays (the server reads "Satis" and "Satış" alike), and one tells it undone.
    EXPECT_EQ(rows("stock_movements", "operation_type = 'Satis'"), 1);
    EXPECT_EQ(sales_undone_logged(), QStringList{QString::fromUtf8(kAyse) + "|Vitrin|1"});
    if (c.counter) {
      EXPECT_EQ(till(), till_before - 35000);
    }
    // Sold again by its code.
    EXPECT_FALSE(cash_deal("ProductOut", {piece("P-1", 35000)}, kZeynep).isEmpty());
    EXPECT_EQ(stock_rows(), QStringList{});
    EXPECT_EQ(sold_barcodes(), QStringList{"P-1"});
  }
}

// A barcoded bracelet sold from the customer screen and taken back with the box ticked comes back
// at its own cost, as its row left the stock, never at the other bracelets' average; a sale stored
// before its movement told the piece gives the card's price.
TEST_F(StatementEntryActions, APieceTakenBackComesBackAtItsOwnCost) {
  // repriced changes the stock row before the sale and leaves the card alone, so the two disagree
  // about the cost; stored_untold removes weight and cost from the sale movement.
  struct Case {
    const char* name;
    bool cash;
    Undo undo;
    // Priced anew before the sale: its row, not its card, is what left.
    std::optional<double> repriced;
    bool stored_untold;
  };
  const Case cases[] = {
      {"quick entry deleted", false, Undo::Delete, std::nullopt, false},
      {"quick entry edited", false, Undo::Edit, std::nullopt, false},
      {"cash sale deleted", true, Undo::Delete, std::nullopt, false},
      {"cash sale edited", true, Undo::Edit, std::nullopt, false},
      {"repriced row, quick entry deleted", false, Undo::Delete, 3000.0, false},
      {"repriced row, cash sale edited", true, Undo::Edit, 3000.0, false},
      {"older quick sale deleted", false, Undo::Delete, std::nullopt, true},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    // 30,000 for 10.5 g; the two others average 2,852.38 a gram.
    buy_piece("BLZ001", "Bilezik", 10.5, 2857.1429);
    // Two more bracelets of the same product give the depot an average that differs from BLZ001's
    // own cost. An undo that used the average would be caught by the row and by the total value.
    buy_piece("BLZ002", "Bilezik", 10.0, 2800);
    buy_piece("BLZ003", "Bilezik", 11.0, 2900);
    if (c.repriced)
      db().execute_non_query(QStringLiteral("UPDATE stock_items SET purchase_price_base = %s WHERE unique_barcode = "
                                            "'BLZ001'"),
                             {*c.repriced});
    // The expected cost is the row's at the moment of the sale: 3000 when it was repriced,
    // otherwise the purchase price.
    const double cost = c.repriced.value_or(2857.1429);
    const double value_before = stock_value();
    const QString id = deal_on_screen(c.cash, "ProductOut", "Bilezik", piece("BLZ001", 35000, 10.5));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(piece_row("BLZ001"), "");
    // Done after the sale, so this movement loses its figures and the undo has to turn to the
    // card's price, which in this case equals the row's.
    if (c.stored_untold) forget_what_sales_took();

    undo_line(id, c.undo);
    EXPECT_EQ(status(), undone_status(c.undo));
    EXPECT_EQ(piece_row("BLZ001"), "10.5|" + QString::number(cost).toStdString());
    EXPECT_EQ(piece_row("BLZ002"), "10|2800");
    EXPECT_EQ(piece_row("BLZ003"), "11|2900");
    // The comparison allows half a kuruş, because 10.5 times 2857.1429 is 30000.00045 and the
    // value passes through the database on its way.
    EXPECT_NEAR(stock_value(), value_before, 0.005);
    const auto card =
        testsupport::part<AppServices>(*win).barcode_history_manager->get_history(QStringLiteral("BLZ001"));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->is_sold);
    EXPECT_EQ(card->gram, 10.5);
    // The card keeps the price it was bought at even when the row came back at 3000: the undo
    // restores the row, not the card's purchase price.
    EXPECT_EQ(card->buy_price, 2857.1429);
  }
}

// A ring sold at 5 g and bought back at 9 g is a 9 g ring: sold again and taken back with the box
// ticked, it comes back as that sale took it, at its cost a gram. Also when the card was left at
// the first weight by an older buy-back, and for a sale stored before its movement told the piece.
TEST_F(StatementEntryActions, APieceBoughtBackAtAnotherWeightComesBackAtThatWeight) {
  // card_left_at_first_weight sets the card back to 5 g after the buy-back, so the card and the
  // sale disagree about the weight.
  struct Case {
    const char* name;
    bool cash;
    Undo undo;
    bool card_left_at_first_weight;
    bool stored_untold;
  };
  const Case cases[] = {
      {"quick entry deleted", false, Undo::Delete, false, false},
      {"quick entry edited", false, Undo::Edit, false, false},
      {"cash sale deleted", true, Undo::Delete, false, false},
      {"cash sale edited", true, Undo::Edit, false, false},
      {"stale card, quick entry deleted", false, Undo::Delete, true, false},
      {"stale card, cash sale edited", true, Undo::Edit, true, false},
      {"older quick sale deleted", false, Undo::Delete, false, true},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    buy_piece("YZK1", "Yüzük", 5.0, 3000);
    // The ring first leaves at 5 g for 17500, then returns heavier. From then on 9 g is the weight
    // that any undo has to bring back.
    ASSERT_FALSE(deal_on_screen(false, "ProductOut", "Yüzük", piece("YZK1", 17500, 5.0)).isEmpty());
    // Bought back at 9 g for 27,000: 3,000 a gram.
    ASSERT_FALSE(deal_on_screen(false, "ProductIn", "Yüzük", piece("YZK1", 27000, 9.0)).isEmpty());
    ASSERT_EQ(piece_row("YZK1"), "9|3000");
    const auto card = [this] {
      return testsupport::part<AppServices>(*win).barcode_history_manager->get_history(QStringLiteral("YZK1"));
    };
    // The buy-back updates the card's weight too; without that the untold case below would come
    // back at 5 g.
    EXPECT_EQ(card()->gram, 9.0);
    if (c.card_left_at_first_weight)
      db().execute_non_query(QStringLiteral("UPDATE barcode_history SET gram = 5 WHERE barcode = 'YZK1'"));
    // Sold again at 9 g for 31500. The sale takes the live row, whatever weight the card claims.
    const QString id = deal_on_screen(c.cash, "ProductOut", "Yüzük", piece("YZK1", 31500, 9.0));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(piece_row("YZK1"), "");
    if (c.stored_untold) forget_what_sales_took();

    undo_line(id, c.undo);
    EXPECT_EQ(status(), undone_status(c.undo));
    EXPECT_EQ(piece_row("YZK1"), "9|3000");
    // 9 g at 3000 make 27000, what was paid at the buy-back. With 5 g the stock would be worth
    // 15000.
    EXPECT_EQ(stock_value(), 27000);
    EXPECT_FALSE(card()->is_sold);
    // The stale card stays at 5 g: the undo uses the weight the sale movement kept and does not
    // rewrite the card's.
    EXPECT_EQ(card()->gram, c.card_left_at_first_weight ? 5.0 : 9.0);
  }
}

// A cash sale or purchase from the customer screen, undone with the box ticked: the goods, the
// money rows it booked and the movement log all tell the same story; also for rows stored before
// the money named its line.
TEST_F(StatementEntryActions, ACashDealFromTheScreenUndoneTakesItsMoneyBackWithItsGoods) {
  // amount is the change of the till: positive for a sale, negative for a purchase.
  // stored_unlinked clears the link from the money row to the line.
  struct Case {
    const char* name;
    const char* mode;
    const char* kind;
    QVariantMap data;
    double amount;
    Undo undo;
    bool stored_unlinked;
  };
  // The deals' data are built once and copied into the cases: two coins at 4500 bring 9000, the
  // ring 35000, and two coins bought at 4000 take 8000 out.
  const QVariantMap coins_sold = testsupport::quick_stock_entry("Çeyrek", 2, 4500, {}, "Vitrin", "payment");
  const QVariantMap ring_sold =
      testsupport::quick_stock_entry("Yüzük", 1, 0, {piece("P-1", 35000)}, "Vitrin", "payment");
  const QVariantMap coins_bought = testsupport::quick_stock_entry("Çeyrek", 2, 4000, {}, "Vitrin", "payment");
  const Case cases[] = {
      {"coins sold, deleted", "ZiynetOut", "Ziynet", coins_sold, 9000, Undo::Delete, false},
      {"coins sold, edited", "ZiynetOut", "Ziynet", coins_sold, 9000, Undo::Edit, false},
      {"piece sold, deleted", "ProductOut", "Product", ring_sold, 35000, Undo::Delete, false},
      {"piece sold, edited", "ProductOut", "Product", ring_sold, 35000, Undo::Edit, false},
      {"coins bought, deleted", "ZiynetIn", "Ziynet", coins_bought, -8000, Undo::Delete, false},
      {"coins bought, edited", "ZiynetIn", "Ziynet", coins_bought, -8000, Undo::Edit, false},
      {"older coins sale", "ZiynetOut", "Ziynet", coins_sold, 9000, Undo::Delete, true},
      {"older piece sale", "ProductOut", "Product", ring_sold, 35000, Undo::Delete, true},
      {"older coins purchase", "ZiynetIn", "Ziynet", coins_bought, -8000, Undo::Delete, true},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 5, 4000);
    buy_piece("P-1", "Yüzük", 10.0, 3000);
    // The reading is taken for the case's own kind of stock, before the deal, and must be found
    // again after the undo, unit costs included.
    const QStringList stock_before = stock_rows(c.kind);
    const double till_before = till();
    const QString id = cash_deal_on_screen(c.mode, c.data);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(till(), till_before + c.amount);
    // The money names the line it was booked by.
    ASSERT_EQ(rows("financial_transactions", ("related_record_id = '" + id.toStdString() + "'").c_str()), 1);
    // Putting the stock in wrote no movement, so the one row belongs to the deal; after the undo
    // the count must be 2.
    ASSERT_EQ(rows("stock_movements"), 1);
    // Without the link the undo has to find the money by what the deal wrote, and with a single
    // deal in the books there is one row it can be.
    if (c.stored_unlinked) db().execute_non_query(QStringLiteral("UPDATE financial_transactions SET related_record_id = NULL"));

    undo_line(id, c.undo);
    if (c.undo == Undo::Delete) {
      EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
    }
    EXPECT_EQ(till(), till_before);
    EXPECT_EQ(rows("financial_transactions"), 0);
    EXPECT_EQ(stock_rows(c.kind), stock_before);
    EXPECT_EQ(sold_barcodes(), QStringList{});
    // The deal's movement stays, and one of its own tells it undone.
    EXPECT_EQ(rows("stock_movements"), 2);
    // The sign of the amount tells the direction: a sale's undo is logged as a cancelled sale, a
    // purchase's undo as a cancelled purchase.
    EXPECT_EQ(rows("stock_movements", c.amount > 0 ? "operation_type = 'Satış İptali'" : "operation_type = 'Alış İptali'"),
              1);
  }
}

// A purchase of a barcoded piece undone with the box ticked: the piece leaves as its own row, not
// as a quantity of its product (an older plain row and a row whose code differs only in case stay),
// its card tells the purchase undone, and the movement log gains a row of its own.
TEST_F(StatementEntryActions, APurchasedPieceUndoneLeavesAsItselfAndItsHistoryTellsIt) {
  // method is the word the undo's description carries in brackets: one for a purchase paid at
  // once, another for one on the account.
  struct Case {
    const char* name;
    bool cash;
    Undo undo;
    bool stored_without_line;
    const char* method;
  };
  const Case cases[] = {
      {"cash purchase deleted", true, Undo::Delete, false, "Peşin Alış"},
      {"cash purchase edited", true, Undo::Edit, false, "Peşin Alış"},
      {"quick entry deleted", false, Undo::Delete, false, "Cari Alış"},
      {"quick entry edited", false, Undo::Edit, false, "Cari Alış"},
      {"older cash purchase deleted", true, Undo::Delete, true, "Peşin Alış"},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    testsupport::FixedClock at(QDateTime(QDate(2024, 3, 5), QTime(10, 15)));
    // An older plain row of the same product at another cost. A removal by quantity would start
    // with the oldest row and take from this one instead of the piece.
    stock_in(&AppServices::stock_manager, "Yüzük", 2, 2500);
    db().execute_non_query(QStringLiteral("UPDATE stock_items SET created_at = '2024-01-01 10:00:00'"));
    // A second piece whose code differs from Y-1 just in the letter's case. The database may
    // compare text without regard to case, so an undo that trusts such a match could remove the
    // wrong ring.
    core::db::StockItem twin{.item_type = QStringLiteral("Yüzük"), .quantity = 1.0, .depot_name = QStringLiteral("Vitrin")};
    twin.unique_barcode = QStringLiteral("y-1");
    twin.quantity_gr = 8.0;
    twin.purchase_price_base = 2800;
    testsupport::part<AppServices>(*win).stock_manager->add_item(twin);
    const QStringList stock_before = stock_rows();
    const double till_before = till();
    const QString id = c.cash ? cash_deal("ProductIn", {piece("Y-1", 30000)})
                              : post("ProductIn", stock("Yüzük", 1, 30000, "Vitrin", {piece("Y-1", 30000)}));
    ASSERT_FALSE(id.isEmpty());
    // One more row than before: the piece came in on its own and was not added to the plain row of
    // its product.
    ASSERT_EQ(stock_rows().size(), stock_before.size() + 1);
    const nlohmann::ordered_json bought = movements("Y-1");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought.back().value("record", std::string()), id.toStdString());
    if (c.stored_without_line) {
      // Removes the line's id from the movement, so the purchase has to be recognised without it.
      db().execute_non_query(QStringLiteral(
          "UPDATE barcode_history SET movements_json = REGEXP_REPLACE(movements_json, ', \"record\": \"[^\"]*\"', '')"));
      ASSERT_FALSE(movements("Y-1").back().contains("record"));
    }
    const qint64 mark = queue_mark();
    // The delete's question is the only box.
    EXPECT_EQ(undo_line(id, c.undo), c.undo == Undo::Delete ? 1 : 0) << boxes().last().text.toStdString();
    EXPECT_EQ(stock_rows(), stock_before);
    EXPECT_EQ(till(), till_before);
    const nlohmann::ordered_json after = movements("Y-1");
    // The card keeps the purchase and gains one movement telling it undone.
    ASSERT_EQ(after.size(), 2u);
    // The first movement is wrapped in an array to serve as the earlier state, so the result holds
    // the second one alone, pointing back to position 0.
    EXPECT_EQ(movements_since("Y-1", nlohmann::ordered_json::array({after[0]})), QStringList{"buy undone 0"});
    EXPECT_EQ(after[1].value("desc", std::string()), "Alış İptali (" + std::string(c.method) + ")");
    EXPECT_EQ(after[1].value("from", std::string()), "Vitrin");
    EXPECT_EQ(after[1].value("to", std::string()), kAyse);
    // The undo names the line just when the purchase did; the older form stays without it.
    EXPECT_EQ(after[1].contains("record"), !c.stored_without_line);
    // Out of stock again: the card no longer says it is here.
    EXPECT_EQ(sold_barcodes(), QStringList{"Y-1"});
    // Marked as out of stock, but nobody bought it, so the sold list must not show a buyer.
    EXPECT_EQ(listed_buyers("Y-1"), QStringList{});
    EXPECT_EQ(purchases_undone_logged(), QStringList{"Vitrin|" + QString::fromUtf8(kAyse) + "|1|Y-1"});
    const QStringList queued = queue_after(mark);
    ASSERT_GE(queued.size(), 3);
    // The piece's own row is deleted, its card updated and the log written before anything else.
    // The expectation after it rules out the removal by quantity that plain goods go through.
    EXPECT_EQ(queued.mid(0, 3), (QStringList{"stock_items DELETE " + kOurs, "barcode_history UPDATE " + kOurs, kLogged}));
    EXPECT_FALSE(queued.contains("stock_items UPDATE " + kRemove));
  }
}

// A piece sold, bought back and the buy-back undone: it is the first buyer's again, her sale
// listed and standing, so undoing that sale still brings it back.
TEST_F(StatementEntryActions, ABuyBackUndoneLeavesThePieceWithItsBuyer) {
  set_switch(true);
  // The clock is replaced step by step. emplace ends the old fixed clock before it makes the new
  // one, so two do not overlap, and the deals get separate hours that the dates below can be
  // checked against.
  std::optional<testsupport::FixedClock> at;
  at.emplace(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  buy_piece("P-1", "Yüzük", 10.0, 3000);
  at.emplace(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  const QString sale = cash_deal("ProductOut", {piece("P-1", 35000)}, kZeynep);
  const nlohmann::ordered_json sold = movements("P-1");
  at.emplace(QDateTime(QDate(2024, 3, 5), QTime(11, 0)));
  const QString buy_back = cash_deal("ProductIn", {piece("P-1", 30000)});
  ASSERT_FALSE(sale.isEmpty() || buy_back.isEmpty());
  // The bought-back ring is the one row in stock, and it is what undoing the buy-back has to take
  // out.
  ASSERT_EQ(stock_rows().size(), 1);
  at.emplace(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));

  EXPECT_EQ(undo_line(buy_back, Undo::Delete), 1) << boxes().last().text.toStdString();
  EXPECT_EQ(stock_rows(), QStringList{});
  EXPECT_EQ(sold_barcodes(), QStringList{"P-1"});
  auto card = testsupport::part<AppServices>(*win).barcode_history_manager->get_history(QStringLiteral("P-1"));
  ASSERT_TRUE(card);
  // Undoing the buy-back returns the card to the state after Zeynep's sale, so her name is there
  // although Ayşe was the last to sell it.
  EXPECT_EQ(card->sell_to, QString::fromUtf8(kZeynep));
  // The buy date the first entry gave it.
  EXPECT_EQ(card->buy_date, "05.03.2024 09:00");
  EXPECT_EQ(listed_buyers("P-1"), QStringList{QString::fromUtf8(kZeynep)});
  // Buy, sale, buy-back: with two movements in sold the buy-back sits at position 2, so the list
  // reads "" for the entry and "buy undone 2".
  EXPECT_EQ(movements_since("P-1", sold), (QStringList{"", "buy undone " + QString::number(sold.size())}));

  select(sale, kZeynep);
  delete_selected();
  EXPECT_EQ(stock_rows(), QStringList{"Yüzük|Vitrin|1|3000|P-1"});
  EXPECT_EQ(sold_barcodes(), QStringList{});
  // Her sale stands at position 1, and its undo is added after the two movements of the buy-back.
  EXPECT_EQ(movements_since("P-1", sold),
            (QStringList{"", "buy undone " + QString::number(sold.size()), "undone " + QString::number(sold.size() - 1)}));
}

// A bought piece no longer in stock, or bought again by another deal since, is not taken out: the
// undo is refused naming the piece, and no other row of the product leaves in its place.
TEST_F(StatementEntryActions, APurchasedPieceGoneSinceRefusesItsUndoNamingIt) {
  // box is the heading of the refusal, which differs between delete and edit; error is the reason
  // and names the barcode.
  struct Case {
    const char* name;
    Undo undo;
    bool bought_again;
    const char* box;
    const char* error;
  };
  const Case cases[] = {
      {"sold since, deleted", Undo::Delete, false, "Silme işlemi geri alındı:",
       "Alış geri alınamadı: Y-1 barkodlu parça artık stokta değil (satılmış ya da stoktan çıkmış)."},
      {"sold since, edited", Undo::Edit, false, "Düzenleme geri alındı:",
       "Alış geri alınamadı: Y-1 barkodlu parça artık stokta değil (satılmış ya da stoktan çıkmış)."},
      {"sold and bought again", Undo::Delete, true, "Silme işlemi geri alındı:",
       "Alış geri alınamadı: Y-1 barkodlu parça bu alıştan sonra yeniden alınmış."},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    // Two plain rings stay in the depot the whole time. They would satisfy a removal by quantity,
    // which is the wrong way out that the test watches for.
    stock_in(&AppServices::stock_manager, "Yüzük", 2, 2500);
    const QString id = cash_deal("ProductIn", {piece("Y-1", 30000)});
    ASSERT_FALSE(id.isEmpty());
    ASSERT_FALSE(cash_deal("ProductOut", {piece("Y-1", 35000)}, kZeynep).isEmpty());
    if (c.bought_again) {
      // Now a ring with the same barcode is in stock, but it came in by a later purchase, so the
      // first purchase still may not take it out.
      ASSERT_FALSE(cash_deal("ProductIn", {piece("Y-1", 32000)}, kZeynep).isEmpty());
    }
    const QStringList before = everything();
    // The refusal, after the delete's question.
    EXPECT_EQ(undo_line(id, c.undo), c.undo == Undo::Delete ? 2 : 1);
    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_EQ(boxes().last().title, "Hata");
    EXPECT_EQ(boxes().last().text, QString::fromUtf8(c.box) + '\n' + QString::fromUtf8(c.error));
    // The picture was taken after the sale, so refusing must leave stock, cards, money and queue
    // as that sale left them.
    EXPECT_EQ(everything(), before);
  }
}

// An edit that writes a new stock line logs its stock change, as the quick entry does.
TEST_F(StatementEntryActions, AnEditedStockLineLogsItsNewStockChange) {
  // logged is the one movement row expected for the new line, with source and destination swapped
  // between goods out and goods in.
  struct Case {
    const char* name;
    const char* mode;
    QString logged;
  };
  const Case cases[] = {
      {"goods out", "ProductOut", "Product|Bilezik|Satış|2|Atölye|" + QString::fromUtf8(kAyse) + "|düzeltme"},
      {"goods in", "ProductIn", "Product|Bilezik|Alış|2|" + QString::fromUtf8(kAyse) + "|Atölye|düzeltme"},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    stock_in(&AppServices::stock_manager, "Bilezik", 5, 1000);
    stock_in(&AppServices::stock_manager, "Bilezik", 4, 900, "Atölye");
    // The old line works on "Vitrin" and the edit on "Atölye", so the rows of both can be told
    // apart by their depot.
    const QString id = post(c.mode, stock("Bilezik", 3, 2000, "Vitrin"));
    ASSERT_FALSE(id.isEmpty());
    select(id);
    edit_selected(as_stock("Bilezik", 2, "Atölye"));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().last().text.toStdString();
    QStringList logged;
    // The filter keeps rows between "Atölye" and Ayşe. The old line's row names "Vitrin" and the
    // undo's row has a type of its own, so neither gets into the list.
    for (const core::Row& row : db().fetch_all(QStringLiteral(
             "SELECT item_type, product_name, operation_type, quantity, source, destination, description "
             "FROM stock_movements WHERE operation_type IN ('Alış', 'Satış') AND source IN ('Atölye', %s) AND "
             "destination IN ('Atölye', %s)"),
             {QString::fromUtf8(kAyse), QString::fromUtf8(kAyse)}))
      logged << QStringList{row.value(QStringLiteral("item_type")).toString(),
                            row.value(QStringLiteral("product_name")).toString(),
                            row.value(QStringLiteral("operation_type")).toString(),
                            QString::number(row.value(QStringLiteral("quantity")).toDouble()),
                            row.value(QStringLiteral("source")).toString(),
                            row.value(QStringLiteral("destination")).toString(),
                            row.value(QStringLiteral("description")).toString()}
                    .join('|');
    EXPECT_EQ(logged, QStringList{c.logged});
  }
}

// Two deals of the same goods to one person stored within the same seconds before their money
// named the line: whose row is whose cannot be told, so the undo takes no money rather than the
// other deal's.
TEST_F(StatementEntryActions, OlderCashDealsThatCannotBeToldApartKeepTheirMoney) {
  // Two sales of one coin each, at 4500 and 4600, leave three of five in stock.
  stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 5, 4000);
  const QString first = cash_deal_on_screen("ZiynetOut", testsupport::quick_stock_entry("Çeyrek", 1, 4500, {}, "Vitrin", "payment"));
  const QString second = cash_deal_on_screen("ZiynetOut", testsupport::quick_stock_entry("Çeyrek", 1, 4600, {}, "Vitrin", "payment"));
  ASSERT_FALSE(first.isEmpty() || second.isEmpty());
  // Links are cleared and all creation times set to the same moment, so product, person and time
  // are alike for both money rows and neither can be assigned to its line.
  db().execute_non_query(QStringLiteral("UPDATE financial_transactions SET related_record_id = NULL"));
  db().execute_non_query(QStringLiteral("UPDATE customer_history_events SET created_at = NOW()"));
  db().execute_non_query(QStringLiteral("UPDATE financial_transactions SET created_at = NOW()"));
  set_switch(true);
  select(first);
  delete_selected();
  // One coin comes back, three plus one, because the goods are known from the line itself; the
  // doubt concerns the money alone.
  EXPECT_EQ(stock_rows("Ziynet"), QStringList{"Çeyrek|Vitrin|4|4000|"});
  EXPECT_EQ(rows("financial_transactions"), 2);
}

TEST_F(StatementEntryActions, ACounterPurchaseTakesOutEveryKindItTookInAndItsMoneyComesBack) {
  // A cart and the kind of stock it enters; cost equals price throughout, as goods bought are
  // stocked at what was paid.
  struct Case {
    const char* name;
    const char* stock_type;
    sales::Cart cart;
  };
  const std::vector<Case> cases = {
      {"one kind of coins", "Ziynet", {counter_coins("Çeyrek", 3, 4200, 4200)}},
      {"two kinds of coins", "Ziynet", {counter_coins("Çeyrek", 2, 4200, 4200), counter_coins("Ata Lira", 1, 29000, 29000)}},
      {"two kinds of scrap", "Scrap", {counter_scrap("22 Ayar Hurda", 5.5, 2800), counter_scrap("14 Ayar Hurda", 3.0, 1700)}},
      {"two pieces", "Product",
       {counter_piece("A-1", "Bilezik", 10.0, 3000, 3000), counter_piece("A-2", "Yüzük", 4.0, 3100, 3100)}},
  };
  // Stock of the same kinds the shop had before, which stays.
  stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 5, 4000);
  // Older rows at other costs. The undo takes coins and scrap out by quantity, oldest first, so it
  // may consume part of these rows and leave the new ones; totals are compared for that reason.
  stock_in(&AppServices::scrap_stock_manager, "22 Ayar Hurda", 2, 2500);
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList stock_before = stock_totals(c.stock_type);
    const double till_before = till();
    const QString id = post_at_counter(c.stock_type, c.cart, false);
    ASSERT_NE(stock_totals(c.stock_type), stock_before);
    // Proves that the purchase took money out of the till, so the later equality means that it
    // came back.
    ASSERT_LT(till(), till_before);
    const qint64 mark = queue_mark();
    select(id);
    const qsizetype boxes_before = boxes().size();
    delete_selected();
    EXPECT_EQ(boxes().size(), boxes_before + 1) << boxes().last().text.toStdString();
    EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
    EXPECT_EQ(stock_totals(c.stock_type), stock_before);
    EXPECT_EQ(till(), till_before);
    EXPECT_EQ(rows("financial_transactions"), 0);
    EXPECT_EQ(rows("customer_history_events"), 0);
    const QStringList queued = queue_after(mark);
    EXPECT_EQ(queued.filter(QStringLiteral("financial_transactions DELETE ") + kOurs).size(), 1)
        << queued.join('\n').toStdString();
    EXPECT_EQ(queued.last(), "customer_history_events DELETE " + kRecord);
    // A bought piece's card tells its purchase undone, and the log names it.
    for (const sales::CartLine& line : c.cart)
      for (const sales::Json& code : line.json().value("unique_barcode", sales::Json::array())) {
        const std::string text = code.get<std::string>();
        EXPECT_EQ(movements(text.c_str()).back().value("event", std::string()), "buy_undone") << text;
        EXPECT_TRUE(purchases_undone_logged().contains("Vitrin|" + QString::fromUtf8(kAyse) + "|1|" +
                                                       QString::fromStdString(text)))
            << text;
      }
  }
}

TEST_F(StatementEntryActions, ACounterPurchaseWhoseGoodsHaveGoneIsNotUndone) {
  struct Case {
    const char* name;
    const char* stock_type;
    sales::Cart cart;
    // What happens to the goods between the purchase and its undo; it captures the fixture and
    // runs after the purchase is posted.
    std::function<void()> goods_leave;
    const char* error;
  };
  // In the first case just one of two kinds is gone. The Çeyrek coins could still be taken out, so
  // a refusal that left them removed would be a half-made undo.
  const std::vector<Case> cases = {
      {"coins of one kind sold since", "Ziynet",
       {counter_coins("Çeyrek", 2, 4200, 4200), counter_coins("Ata Lira", 1, 29000, 29000)},
       [this] {
         ASSERT_TRUE(testsupport::part<AppServices>(*win).ziynet_stock_manager->remove_stock(QStringLiteral("Ata Lira"), 1,
                                                                                            QStringLiteral("Vitrin")));
       },
       "Stok düşümü yapılamadı: Ata Lira / Vitrin / 1.0"},
      {"a piece sold since", "Product", {counter_piece("A-1", "Bilezik", 10.0, 3000, 3000)},
       [this] { post_at_counter("Product", {counter_piece("A-1", "Bilezik", 10.0, 3500, 3000)}, true, std::nullopt, kZeynep); },
       "Alış geri alınamadı: A-1 barkodlu parça artık stokta değil (satılmış ya da stoktan çıkmış)."},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The purchase comes first, then the goods leave, and the snapshot follows both, so it shows
    // exactly the state the refused delete has to keep.
    const QString id = post_at_counter(c.stock_type, c.cart, false);
    c.goods_leave();
    const QStringList before = everything();
    prompts().answer(0);
    select(id);
    testsupport::part<crm::CRMManager>(*win)._acc_excel_delete_transaction();
    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_EQ(boxes().last().title, "Hata");
    EXPECT_EQ(boxes().last().text, QStringLiteral("Silme işlemi geri alındı:\n") + QString::fromUtf8(c.error));
    // Nothing may have moved: not the coins that were still there, not the money, and no event in
    // the queue.
    EXPECT_EQ(everything(), before);
  }
}

TEST_F(StatementEntryActions, ACounterPurchaseIntoTwoDepotsLeavesEachDepotItEntered) {
  stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 10, 4000, "Merkez");
  stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 10, 4000, "Vitrin");
  stock_in(&AppServices::ziynet_stock_manager, "Ata Lira", 4, 28000, "Merkez");
  const QStringList before = stock_totals("Ziynet");
  // The starting totals have no Ata Lira in "Vitrin", so the undo must make that stock disappear
  // again and not take the coin from "Merkez".
  ASSERT_EQ(before, (QStringList{"Ata Lira|Merkez|4", "Çeyrek|Merkez|10", "Çeyrek|Vitrin|10"}));
  set_switch(true);
  for (const Undo undo : {Undo::Delete, Undo::Edit}) {
    SCOPED_TRACE(undo == Undo::Delete ? "deleted" : "edited");
    const double till_before = till();
    // Çeyrek goes into both depots in different numbers, 2 and 3, so an undo that took all five
    // from one depot or swapped them would not add up.
    const QString id = post_at_counter("Ziynet",
                                       {counter_coins("Çeyrek", 2, 4200, 4200, "Merkez"),
                                        counter_coins("Ata Lira", 1, 29000, 29000, "Vitrin"),
                                        counter_coins("Çeyrek", 3, 4200, 4200, "Vitrin")},
                                       false);
    ASSERT_EQ(stock_totals("Ziynet"),
              (QStringList{"Ata Lira|Merkez|4", "Çeyrek|Merkez|12", "Ata Lira|Vitrin|1", "Çeyrek|Vitrin|13"}));
    // One log row per cart line, which is what allows the undo to name quantity and depot for
    // each.
    ASSERT_EQ(rows("stock_movements", "operation_type = 'Alis'"), 3);
    const qint64 mark = queue_mark();
    const qsizetype shown = undo_line(id, undo);
    // The delete's question alone.
    EXPECT_EQ(shown, undo == Undo::Delete ? 1 : 0) << boxes().last().text.toStdString();
    EXPECT_EQ(stock_totals("Ziynet"), before);
    EXPECT_EQ(till(), till_before);
    EXPECT_EQ(rows("financial_transactions"), 0);
    // The purchase's lines stay in the stock log, and each line's return is logged as its own.
    EXPECT_EQ(rows("stock_movements", "operation_type = 'Alis'"), 3);
    // Three undo rows: the 2 from "Merkez" and the 3 from "Vitrin" stay separate although product
    // and seller are the same.
    EXPECT_EQ(testsupport::query_lines(db(), QStringLiteral("SELECT * FROM stock_movements WHERE operation_type = "
                                                            "'Alış İptali' ORDER BY product_name, source"),
                                       {QStringLiteral("product_name"), QStringLiteral("quantity"),
                                        QStringLiteral("source"), QStringLiteral("destination")}),
              (QStringList{"Ata Lira|1|Vitrin|Ayşe Yılmaz", "Çeyrek|2|Merkez|Ayşe Yılmaz",
                           "Çeyrek|3|Vitrin|Ayşe Yılmaz"}));
    EXPECT_EQ(queue_after(mark).filter(QStringLiteral("stock_movements DELETE")).size(), 0)
        << queue_after(mark).join('\n').toStdString();
    // The log is cleared so that the second pass finds its own three purchase rows and not six.
    db().execute_non_query(QStringLiteral("DELETE FROM stock_movements"));
  }
}

TEST_F(StatementEntryActions, ACounterPurchaseOneOfWhoseDepotsNoLongerHoldsItsPartIsNotUndone) {
  // "Merkez" holds ten of its own beside the two bought, more than enough for the whole purchase.
  // Success by borrowing from there is what must not happen.
  stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 10, 4000, "Merkez");
  set_switch(true);
  for (const Undo undo : {Undo::Delete, Undo::Edit}) {
    SCOPED_TRACE(undo == Undo::Delete ? "deleted" : "edited");
    const QString id = post_at_counter(
        "Ziynet", {counter_coins("Çeyrek", 2, 4200, 4200, "Merkez"), counter_coins("Çeyrek", 3, 4200, 4200, "Vitrin")},
        false);
    // Vitrin sells two of its three; Merkez, which would cover all five, still holds its two.
    ASSERT_TRUE(testsupport::part<AppServices>(*win).ziynet_stock_manager->remove_stock(QStringLiteral("Çeyrek"), 2,
                                                                                       QStringLiteral("Vitrin")));
    // Taken after the two coins left "Vitrin", where one of the three remains; the refusal must
    // keep that one too.
    const QStringList before = everything();
    const qsizetype shown = undo_line(id, undo);
    // The delete's question, then the refusal.
    ASSERT_EQ(shown, undo == Undo::Delete ? 2 : 1);
    EXPECT_EQ(boxes().last().title, "Hata");
    // The message names the depot that fell short and the part it should have given, 3.0, not the
    // purchase's total of 5.
    EXPECT_EQ(boxes().last().text, (undo == Undo::Delete ? QStringLiteral("Silme işlemi geri alındı:\n")
                                                         : QStringLiteral("Düzenleme geri alındı:\n")) +
                                       QStringLiteral("Stok düşümü yapılamadı: Çeyrek / Vitrin / 3.0"));
    EXPECT_EQ(everything(), before);
  }
}

TEST_F(StatementEntryActions, AnUndoneCounterSaleLeavesTheDaysSoldListAndThePiecesMovements) {
  stock::BarcodeHistoryManager& history = *testsupport::part<AppServices>(*win).barcode_history_manager;
  // The piece's entries of the day's list (every day when none is given).
  const auto listed = [&history](const QString& code, const QString& day = QString()) {
    // The barcode is compared in code and the day is passed on; an empty day gives the whole list.
    std::vector<stock::SoldEntry> out;
    for (const stock::SoldEntry& entry : history.get_sold_entries(day))
      if (entry.barcode == code) out.push_back(entry);
    return out;
  };
  set_switch(true);
  for (const Undo undo : {Undo::Delete, Undo::Edit}) {
    SCOPED_TRACE(undo == Undo::Delete ? "deleted" : "edited");
    // Each pass uses a piece of its own, because the first pass leaves its card and its log rows
    // in the books.
    const char* code = undo == Undo::Delete ? "D-1" : "D-2";
    const QString barcode = QString::fromLatin1(code);
    const sales::Cart cart{counter_piece(code, "Bilezik", 10.0, 3500, 3000)};
    buy_piece(code);
    // Sold to Zeynep and bought back: a sale that stands, and the piece in stock.
    post_at_counter("Product", cart, true, std::nullopt, kZeynep);
    post("ProductIn", stock("Bilezik", 1, 0, "Vitrin", {piece(code, 30000)}));
    const nlohmann::ordered_json in_stock = history.get_history(barcode)->movements;
    const std::vector<stock::SoldEntry> standing = listed(barcode);
    // Kept as whole entries, not just as a count, so that the comparison afterwards also covers
    // the buyer, the date and the other fields.
    ASSERT_EQ(standing.size(), 1u);
    ASSERT_EQ(standing.front().sell_to, QString::fromUtf8(kZeynep));
    const qint64 sales_logged = rows("stock_movements", "operation_type = 'Satis'");

    const double till_before = till();
    const QString id = post_at_counter("Product", cart, true);
    const std::vector<stock::SoldEntry> sold = listed(barcode);
    ASSERT_EQ(sold.size(), 2u);
    // The order of the list is not relied on; Ayşe's entry is found by her name and gives the day
    // to look up.
    const auto ayse = std::find_if(sold.begin(), sold.end(), [](const stock::SoldEntry& entry) {
      return entry.sell_to == QString::fromUtf8(kAyse);
    });
    ASSERT_NE(ayse, sold.end());
    // The date and time are separated by a space, and the part before it is the day that
    // get_sold_entries expects.
    const QString day = ayse->sell_date.section(QLatin1Char(' '), 0, 0);
    // Read before the undo, because an edit removes the line this date belongs to.
    const QString line_at = testsupport::part<AppServices>(*win).customer_history_manager->find_by_id(id)->event_date;
    const qsizetype shown = undo_line(id, undo);
    EXPECT_EQ(shown, undo == Undo::Delete ? 1 : 0) << boxes().last().text.toStdString();
    EXPECT_EQ(rows("stock_items", (QStringLiteral("is_deleted = 0 AND quantity > 0 AND unique_barcode = '") + barcode +
                                   QLatin1Char('\'')).toUtf8().constData()),
              1);

    // The day lists only the sale that stands, the movements end where the piece is, and the card
    // names that sale.
    for (const stock::SoldEntry& entry : listed(barcode, day)) EXPECT_EQ(entry, standing.front());
    EXPECT_EQ(listed(barcode), standing);
    const std::optional<core::db::BarcodeHistory> card = history.get_history(barcode);
    ASSERT_TRUE(card);
    // A sale is added and then told undone at the position it took, which is the card's length
    // before it.
    EXPECT_EQ(movements_since(code, in_stock), (QStringList{"sell", "undone " + QString::number(in_stock.size())}));
    EXPECT_FALSE(card->is_sold);
    EXPECT_EQ(card->sell_to, QString::fromUtf8(kZeynep));
    EXPECT_EQ(card->sell_date, standing.front().sell_date);
    // One more than before: the undone sale's own log row is kept, and the undo is told by a row
    // of another type.
    EXPECT_EQ(rows("stock_movements", "operation_type = 'Satis'"), sales_logged + 1);
    EXPECT_EQ(till(), till_before);
    if (undo == Undo::Edit) {
      // The new line keeps the old one's time on the chosen day, and no empty money row is written.
      QStringList edited;
      for (const CustomerHistoryEvent& line :
           testsupport::part<AppServices>(*win).customer_history_manager->get_all_with_person_name(
               QString::fromUtf8(kAyse)))
        if (line.event_type == QStringLiteral("DÜZENLENDİ (NAKİT)")) edited << line.event_date;
      // The editor's day with the time of the replaced line. The part after the space in the old
      // date is the time.
      EXPECT_EQ(edited, QStringList{QStringLiteral("05.03.2024 ") + line_at.section(QLatin1Char(' '), 1)});
      // The edit was made with an amount of 0, which gives a statement line but must not leave a
      // money row of nothing.
      EXPECT_EQ(rows("financial_transactions", "amount = 0"), 0);
    }
  }
}

TEST_F(StatementEntryActions, AnUndoneSaleAndOneThatStandsLeaveTheStandingOneListed) {
  stock::BarcodeHistoryManager& history = *testsupport::part<AppServices>(*win).barcode_history_manager;
  const sales::Cart cart{counter_piece("D-1", "Bilezik", 10.0, 3500, 3000)};
  buy_piece("D-1");
  // The card as bought; two undo steps later its length is used to count what was added.
  const nlohmann::ordered_json bought = history.get_history(QStringLiteral("D-1"))->movements;
  set_switch(true);
  const QString first = post_at_counter("Product", cart, true);
  select(first);
  delete_selected();
  ASSERT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
  const std::optional<core::db::BarcodeHistory> back = history.get_history(QStringLiteral("D-1"));
  // Sold and undone without another sale before it, so the card's buyer and sale date become empty
  // instead of going back to an older sale.
  EXPECT_EQ(movements_since("D-1", bought), (QStringList{"sell", "undone " + QString::number(bought.size())}));
  EXPECT_TRUE(back->sell_date.isEmpty());
  EXPECT_TRUE(back->sell_to.isEmpty());
  EXPECT_TRUE(history.get_sold_entries().empty());

  post_at_counter("Product", cart, true, std::nullopt, kZeynep);
  const std::vector<stock::SoldEntry> listed = history.get_sold_entries();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front().sell_to, QString::fromUtf8(kZeynep));
  // Three movements more than after the purchase: the first sale, its undo and the second sale.
  EXPECT_EQ(history.get_history(QStringLiteral("D-1"))->movements.size(), bought.size() + 3);
  EXPECT_EQ(rows("stock_movements", "operation_type = 'Satis'"), 2);
  EXPECT_EQ(sold_barcodes(), QStringList{"D-1"});
}

TEST_F(StatementEntryActions, TheQuestionQuotesACounterLineAsTheStatementShowsIt) {
  buy_piece("D-1");
  const QString id = sell_at_counter("Product", {counter_piece("D-1", "Bilezik", 10.0, 3500, 3000)});
  set_switch(true);
  select(id);
  QTableView* table = testsupport::part<CustomersWidgets>(*win).excel_table;
  // Column 2 is the description as the statement renders it, taken from the row select has just
  // chosen.
  const QString shown =
      table->model()->index(table->selectionModel()->selectedRows().first().row(), 2).data().toString();
  // The line is stored as a JSON record; a brace in the cell would mean that the raw record is
  // shown and would end up in the question.
  ASSERT_FALSE(shown.contains(QLatin1Char('{')));
  delete_selected(false);
  ASSERT_EQ(boxes().size(), 1);
  // The question must quote the rendered text word for word, so the user recognises the row that
  // was clicked.
  EXPECT_EQ(boxes().last().text, QLatin1Char('\'') + shown +
                                     QStringLiteral("' işlemini silmek istediğinize emin misiniz?\n\n"
                                                    "(DİKKAT: Stok ve Kasa bakiyeleri de geri alınacak!)"));
  EXPECT_EQ(shown, QStringLiteral("1 Adet (10 gr) Bilezik | Bedel: 1,000.000 TRY")) << shown.toStdString();
}

TEST_F(StatementEntryActions, AStockMoveThatCannotBeMadeRollsTheDeleteBack) {
  // Data for a purchase on account whose goods leave again before it is deleted; kind selects the
  // stock manager that takes them out.
  struct Case {
    const char* name;
    const char* mode;
    const char* product;
    const char* depot;
    const char* kind;
    const char* error;
  };
  const Case cases[] = {
      {"scrap bought, since gone", "ScrapIn", "22 Ayar Hurda", "Vitrin", "Scrap",
       "Stok düşümü yapılamadı: 22 Ayar Hurda / Vitrin / 5.0"},
      {"coins bought, since gone", "ZiynetIn", "Çeyrek", "Atölye", "Ziynet", "Stok düşümü yapılamadı: Çeyrek / Atölye / 5.0"},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = post(c.mode, stock(c.product, 5, 1000, c.depot));
    stock::StockManager& manager = QString::fromLatin1(c.kind) == "Scrap"
                                       ? *testsupport::part<AppServices>(*win).scrap_stock_manager
                                       : *testsupport::part<AppServices>(*win).ziynet_stock_manager;
    // Takes the five out by the manager directly, without any statement line, so the purchase's
    // undo finds the depot empty.
    ASSERT_TRUE(manager.remove_stock(QString::fromUtf8(c.product), 5, QString::fromUtf8(c.depot)));
    const QStringList before = everything();
    prompts().answer(0);
    select(id);
    testsupport::part<crm::CRMManager>(*win)._acc_excel_delete_transaction();
    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_EQ(boxes().last().title, "Hata");
    EXPECT_EQ(boxes().last().text, QStringLiteral("Silme işlemi geri alındı:\n") + QString::fromUtf8(c.error));
    // The picture was taken after the goods had gone, so the refused delete must add nothing to
    // it, not even a queue entry.
    EXPECT_EQ(everything(), before);
  }
  // Unticked, the same line goes from the list alone.
  set_switch(false);
  // The same situation with the box off: no goods are to be taken out, so their absence is no
  // reason to refuse.
  const QString id = post("ScrapIn", stock("22 Ayar Hurda", 1, 1000, "Vitrin"));
  ASSERT_TRUE(testsupport::part<AppServices>(*win).scrap_stock_manager->remove_stock(QStringLiteral("22 Ayar Hurda"), 1,
                                                                                    QStringLiteral("Vitrin")));
  select(id);
  delete_selected();
  EXPECT_EQ(status(), "İşlem kaydı silindi.");
  EXPECT_FALSE(testsupport::part<AppServices>(*win).customer_history_manager->find_by_id(id));
}

TEST_F(StatementEntryActions, BoughtCoinsLeaveTheirDepotAgain) {
  stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 2, 4000);
  const QString id = post("ZiynetIn", stock("Çeyrek", 3, 4200, "Atölye"));
  // The bought coins stand apart by depot and cost, which makes it visible where the undo takes
  // them from.
  ASSERT_EQ(stock_rows("Ziynet"), (QStringList{"Çeyrek|Atölye|3|4200|", "Çeyrek|Vitrin|2|4000|"}));
  set_switch(true);
  const qint64 mark = queue_mark();
  select(id);
  delete_selected();
  EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
  // Out of the depot the line names, the other depot untouched.
  EXPECT_EQ(stock_rows("Ziynet"), QStringList{"Çeyrek|Vitrin|2|4000|"});
  // Taking a quantity out updates the row, where a piece's purchase deletes it; the log, the debt
  // and the line follow in the usual order.
  EXPECT_EQ(queue_after(mark), (QStringList{"stock_items UPDATE " + kRemove, kLogged, "debt_records DELETE " + kOurs,
                                            "customer_history_events DELETE " + kRecord}));
}

TEST_F(StatementEntryActions, CashLineTakesItsMoneyRowAndRelatedIdsMatchingNothingAreHarmless) {
  const QString cash_line = post("CashIn", cash("CashIn", 500));
  // An older money line whose related id points to no row. Its delete must pass over the missing
  // row and still remove the line.
  const QString orphan = add_event({.person_full_name = QString::fromUtf8(kAyse),
                                    .event_date = QStringLiteral("2024-03-04T10:00:00"),
                                    .event_type = QStringLiteral("NAKİT GİRİŞ (TAHSİLAT)"),
                                    .description = QStringLiteral("eski"),
                                    .credit_original = 10,
                                    .currency = QStringLiteral("TRY"),
                                    .related_id = QStringLiteral("00000000-0000-4000-8000-00000000dead")});
  set_switch(true);
  ASSERT_EQ(rows("financial_transactions"), 1);

  qint64 mark = queue_mark();
  select(cash_line);
  delete_selected();
  EXPECT_EQ(status(), "İşlem geri alındı (Stok/Kasa iade edildi).");
  // Removed for good, not flagged.
  EXPECT_EQ(rows("financial_transactions"), 0);
  // The money row goes before the line. It is removed by the undo itself, hence the source kOurs,
  // while an edit flags it under kRecord.
  EXPECT_EQ(queue_after(mark), (QStringList{"financial_transactions DELETE " + kOurs,
                                            "customer_history_events DELETE " + kRecord}));

  mark = queue_mark();
  select(orphan);
  delete_selected();
  // Nothing but the line's own event is queued, so the unmatched id caused no write.
  EXPECT_EQ(queue_after(mark), QStringList{"customer_history_events DELETE " + kRecord});
  EXPECT_EQ(rows("customer_history_events"), 0);
  EXPECT_EQ(rows("financial_transactions"), 0);
}

TEST_F(StatementEntryActions, ATransferGoesWithItsMirror) {
  // delete_from says whose line is selected, because a transfer can be deleted from either side.
  struct Case {
    const char* name;
    const char* mode;
    QVariantMap data;
    const char* delete_from;
  };
  const Case cases[] = {
      {"money, from the sender's side", "VirmanReceivable", transfer("TRY", 100), kAyse},
      {"money, from the receiver's side", "VirmanPayable", transfer("USD", 40), kZeynep},
      {"gold with a record", "VirmanPayable", transfer("Bilezik", 2, 5.0, "22"), kAyse},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString sender = post(c.mode, c.data);
    // post answers with Ayşe's line. For a delete from the other side, Zeynep's line is fetched
    // from the table, where she has just this one.
    const QString line = QString::fromUtf8(c.delete_from) == QString::fromUtf8(kAyse)
                             ? sender
                             : db().fetch_one(QStringLiteral("SELECT id FROM customer_history_events WHERE "
                                                             "person_full_name = %s"),
                                              {QString::fromUtf8(kZeynep)})
                                   ->value(QStringLiteral("id"))
                                   .toString();
    ASSERT_EQ(rows("customer_history_events"), 2);
    const qint64 mark = queue_mark();
    select(line, c.delete_from);
    delete_selected();
    EXPECT_EQ(status(), "Virman işlemi silindi.");
    EXPECT_EQ(rows("customer_history_events"), 0);
    // Two equal events, since both lines go by the same routine; which of them went last is
    // checked by the record id below.
    EXPECT_EQ(queue_after(mark), (QStringList{"customer_history_events DELETE " + kRecord,
                                              "customer_history_events DELETE " + kRecord}));
    // The line itself is the last to go.
    const auto last = db().fetch_one(QStringLiteral("SELECT record_id FROM local_sync_queue ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(last->value(QStringLiteral("record_id")).toString(), line);
  }
  // A transfer moves a claim between two persons and leaves till, debts and stock alone, and so
  // does its undo.
  EXPECT_EQ(rows("financial_transactions") + rows("debt_records") + rows("stock_items"), 0);
}

TEST_F(StatementEntryActions, ATransferWithoutASingleMirrorGoesAlone) {
  // The other side is searched for with the box off too, so these texts do not depend on it.
  set_switch(false);
  // The other line's amount was changed by hand: no mirror.
  QString sender = post("VirmanReceivable", transfer("TRY", 100));
  db().execute_non_query(QStringLiteral("UPDATE customer_history_events SET credit_original = 90 WHERE "
                                        "person_full_name = %s"),
                         {QString::fromUtf8(kZeynep)});
  select(sender);
  delete_selected();
  EXPECT_EQ(status(), "Virman işlemi silindi (karşı taraftaki kayıt bulunamadı).");
  // Zeynep's line, changed from 100 to 90, stays as it is: an amount that does not fit is not
  // deleted on suspicion.
  EXPECT_EQ(ledger(), QStringList{"Zeynep Kaya|VİRMAN (ALINAN)|0|90|TRY|-"});
  db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));

  // Two identical transfers at the same moment: two candidates, so neither is taken.
  testsupport::FixedClock at(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  // With the clock fixed, both transfers agree in persons, amount and time, and each of Ayşe's
  // lines has two possible partners.
  sender = post("VirmanReceivable", transfer("TRY", 100));
  post("VirmanReceivable", transfer("TRY", 100));
  const qint64 mark = queue_mark();
  select(sender);
  delete_selected();
  EXPECT_EQ(status(), "Virman işlemi silindi (karşı taraftaki kayıt bulunamadı).");
  EXPECT_EQ(queue_after(mark), QStringList{"customer_history_events DELETE " + kRecord});
  // Both received lines are still there; one sent line was deleted alone.
  EXPECT_EQ(rows("customer_history_events", "event_type = 'VİRMAN (ALINAN)'"), 2);
}

// One person's transfers of the same amount to two others in one second: a line's mirror is the
// one naming the line's own person, from either side.
TEST_F(StatementEntryActions, ATransfersMirrorIsTheOneNamingItsPerson) {
  // A second receiver, so that there are two received lines alike in amount and time that differ
  // just in the person.
  const char* const kFatma = "Fatma Demir";
  testsupport::part<AppServices>(*win).person_manager->add_item(core::db::Person{.full_name = QString::fromUtf8(kFatma)});
  set_switch(true);
  for (const char* side : {kZeynep, kAyse}) {
    SCOPED_TRACE(side);
    clear_books();
    testsupport::FixedClock at(QDateTime(QDate(2024, 3, 5), QTime(10, 15)));
    const QString sent = post("VirmanReceivable", transfer("TRY", 100));
    QVariantMap to_fatma = transfer("TRY", 100);
    to_fatma.insert(QStringLiteral("target_person"), QString::fromUtf8(kFatma));
    post("VirmanReceivable", to_fatma);
    // Two transfers, two lines each. One pair must go and the other must stay whole.
    ASSERT_EQ(rows("customer_history_events"), 4);
    // The loop hands out the very constants compared here, so comparing the pointers tells which
    // side this pass is about.
    const QString line =
        side == kAyse ? sent
                      : db().fetch_one(QStringLiteral("SELECT id FROM customer_history_events WHERE person_full_name = %s"),
                                       {QString::fromUtf8(kZeynep)})
                            ->value(QStringLiteral("id"))
                            .toString();
    select(line, side);
    delete_selected();
    EXPECT_EQ(status(), "Virman işlemi silindi.");
    QStringList left;
    for (const core::Row& row : db().fetch_all(QStringLiteral(
             "SELECT person_full_name, description FROM customer_history_events ORDER BY person_full_name")))
      left << row.value(QStringLiteral("person_full_name")).toString() + '|' +
                  row.value(QStringLiteral("description")).toString();
    // What remains is a matching pair, Ayşe's line to Fatma and Fatma's line from Ayşe, so no half
    // transfer is left over.
    EXPECT_EQ(left, (QStringList{"Ayşe Yılmaz|VİRMAN ÇIKIŞ -> Fatma Demir", "Fatma Demir|VİRMAN GİRİŞ <- Ayşe Yılmaz"}));
  }
}

TEST_F(StatementEntryActions, AFailureAtTheLastWriteOfADeleteLeavesEverythingAsItWas) {
  for (const char* code : {"P-1", "P-2"}) buy_piece(code);
  const QString id = post("ProductOut", stock("Bilezik", 2, 0, "Vitrin", {piece("P-1", 4000), piece("P-2", 4000)}));
  set_switch(true);
  // The line's DELETE is the last event of an undo. When it is refused, the pieces, cards, log
  // rows and debt have been written already and all have to be taken back.
  refuse_queue_writes("customer_history_events", "DELETE");
  const QStringList before = everything();
  testsupport::LogLines log;
  select(id);
  delete_selected();
  // The delete's question and the error that follows it.
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_EQ(boxes().last().title, "Hata");
  EXPECT_TRUE(boxes().last().text.startsWith(QStringLiteral("Silme işlemi geri alındı:\nVeritabanı hatası: ")))
      << boxes().last().text.toStdString();
  EXPECT_EQ(log.count_containing(QStringLiteral("Silme hatası: ")), 1);
  EXPECT_EQ(everything(), before);
  // Dropped once the comparison is made, so the refusal does not outlast the test.
  db().execute_non_query(QStringLiteral("DROP TRIGGER refuse_last"));
}

// ---------------------------------------------------------------- editing

TEST_F(StatementEntryActions, EditingAQuickSaleReturnsItsStockAndTakesTheNewOneOut) {
  // Five at 1000 in one depot and four at 900 in the other: the numbers show which depot gave and
  // which got back.
  stock_in(&AppServices::stock_manager, "Bilezik", 5, 1000);
  stock_in(&AppServices::stock_manager, "Bilezik", 4, 900, "Atölye");
  const QString id = post("ProductOut", stock("Bilezik", 3, 2000, "Vitrin"));
  // The time of day is read before the edit, because the edit deletes this line and writes a new
  // one that has to keep its time.
  const QTime line_time =
      db().fetch_one(QStringLiteral("SELECT event_date FROM customer_history_events"))->value(QStringLiteral("event_date"))
          .toDateTime()
          .time();
  set_switch(true);
  const qint64 mark = queue_mark();
  select(id);
  edit_selected(as_stock("Bilezik", 2, "Atölye"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().last().text.toStdString();
  EXPECT_EQ(status(), "İşlem yeniden düzenlendi ve stok/kasa güncellendi.");
  // "Vitrin" is back at 2 + 3 = 5, and "Atölye" gives the new line's two, 4 - 2 = 2.
  EXPECT_EQ(stock_rows(), (QStringList{"Bilezik|Atölye|2|900|", "Bilezik|Vitrin|5|1000|"}));
  // The old line's debt record stays; the new line names the depot and carries no related row.
  EXPECT_EQ(rows("debt_records", "is_deleted = 0"), 1);
  EXPECT_EQ(ledger(), QStringList{"Ayşe Yılmaz|DÜZENLENDİ (ÇIKIŞ)|2|0|Bilezik|-"});
  // The line's text, and what it took out kept in its record: two from "Atölye" at 900.
  const auto line = db().fetch_one(QStringLiteral(
      "SELECT CONCAT_WS('|', JSON_VALUE(description, '$.main_desc'), JSON_VALUE(description, '$.edit_mode'), "
      "JSON_VALUE(description, '$.main_qty'), JSON_VALUE(description, '$.main_depot'), "
      "JSON_VALUE(description, '$.main_cost')) AS kept, event_date FROM customer_history_events"));
  EXPECT_EQ(line->value(QStringLiteral("kept")).toString().toStdString(), "Atölye - düzeltme|ProductOut|2.0|Atölye|900.0");
  // The chosen day, at the replaced line's time.
  EXPECT_EQ(line->value(QStringLiteral("event_date")).toDateTime(), QDateTime(QDate(2024, 3, 5), line_time));
  // The order of an edit: the old goods come back and are logged, the old line goes, then the new
  // goods leave and are logged, and the new line is written last.
  EXPECT_EQ(queue_after(mark), (QStringList{"stock_items UPDATE " + kAdd, kLogged,
                                            "customer_history_events DELETE " + kRecord,
                                            "stock_items UPDATE " + kRemove, kLogged,
                                            "customer_history_events ADD BaseManager.add_item"}));
}

TEST_F(StatementEntryActions, ASaleWhoseDepotIsGoneComesBackWhereTheProductIs) {
  // One piece in "Vitrin" is the only trace of the product, which makes that depot the place to
  // return to.
  stock_in(&AppServices::stock_manager, "Bilezik", 1, 1000);
  // A line whose record names a depot that does not exist. The quantity of 2 comes from the
  // record, not from the 4000 in the debt column.
  const QString id = add_event({.person_full_name = QString::fromUtf8(kAyse),
                                .event_date = QStringLiteral("2024-03-01T10:00:00"),
                                .event_type = QStringLiteral("Altın Satış"),
                                .description = QStringLiteral(R"({"main_desc": "2 Bilezik", "mode": "ProductOut", )"
                                                              R"("main_product": "Bilezik", "main_qty": 2, )"
                                                              R"("main_depot": "Kapanan Depo"})"),
                                .debt_original = 4000,
                                .currency = QStringLiteral("TRY")});
  set_switch(true);
  select(id);
  // The editor is set to another depot with quantity 0, so a return into "Atölye" would show that
  // the new line's depot was used for the old goods.
  edit_selected(as_stock("Bilezik", 0, "Atölye"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().last().text.toStdString();
  // The first depot holding any of the product, at its average cost.
  EXPECT_EQ(stock_rows(), QStringList{"Bilezik|Vitrin|3|1000|"});
}

TEST_F(StatementEntryActions, OlderProductLinesUndoFromTheDepotInTheirDescription) {
  // These lines carry no record: the product stands in the currency, the quantity in debt or
  // credit, and the depot at most at the start of the description.
  struct Case {
    const char* name;
    const char* type;
    double debt, credit;
    const char* description;
    QStringList stock_after;
  };
  // From six in each depot, five bought are taken out, leaving 1, and two sold are put back,
  // giving 8. Without a named depot the purchase comes out of "Vitrin", and a type that tells
  // neither buying nor selling moves nothing.
  const Case cases[] = {
      {"bought, depot named", "Altın Alış", 0, 5, "Vitrin - eski not", {"Bilezik|Merkez|6|1000|", "Bilezik|Vitrin|1|1000|"}},
      {"bought, no depot", "ALTIN ALIŞ", 0, 5, "eski not", {"Bilezik|Merkez|1|1000|", "Bilezik|Vitrin|6|1000|"}},
      {"sold, depot named", "Ürün Satış", 2, 0, "Vitrin - eski", {"Bilezik|Merkez|6|1000|", "Bilezik|Vitrin|8|1000|"}},
      {"no direction word", "Altın Kaydı", 0, 5, "Vitrin - eski", {"Bilezik|Merkez|6|1000|", "Bilezik|Vitrin|6|1000|"}},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts with six and six; otherwise the previous case's undo would shift the
    // numbers.
    db().execute_non_query(QStringLiteral("DELETE FROM stock_items"));
    stock_in(&AppServices::stock_manager, "Bilezik", 6, 1000);
    stock_in(&AppServices::stock_manager, "Bilezik", 6, 1000, "Merkez");
    const QString id = add_event({.person_full_name = QString::fromUtf8(kAyse),
                                  .event_date = QStringLiteral("2024-03-01T10:00:00"),
                                  .event_type = QString::fromUtf8(c.type),
                                  .description = QString::fromUtf8(c.description),
                                  .debt_original = c.debt,
                                  .credit_original = c.credit,
                                  .currency = QStringLiteral("Bilezik")});
    select(id);
    // The new line moves nothing: its quantity is 0.
    edit_selected(as_stock("Bilezik", 0, "Vitrin"));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().last().text.toStdString();
    EXPECT_EQ(stock_rows(), c.stock_after);
    db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
  }
}

TEST_F(StatementEntryActions, MoneyLineEditSwapsItsMoneyRow) {
  // The same edit with the box on and off: on, the money row is replaced; off, just the statement
  // line is.
  struct Case {
    const char* name;
    bool ticked;
  };
  for (const Case& c : {Case{"ticked", true}, Case{"unticked", false}}) {
    SCOPED_TRACE(c.name);
    const QString id = post("CashIn", cash("CashIn", 500));
    // The old row's id is kept, to tell it from the new one after the edit.
    const QString old_row = db().fetch_one(QStringLiteral("SELECT id FROM financial_transactions WHERE is_deleted = 0"))
                                ->value(QStringLiteral("id"))
                                .toString();
    set_switch(c.ticked);
    const qint64 mark = queue_mark();
    select(id);
    edit_selected(as_cash(600));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().last().text.toStdString();
    // Sorted by amount, so the old 500 comes first and the new 600 second.
    const core::Rows money = db().fetch_all(
        QStringLiteral("SELECT id, amount, transaction_type, description, is_deleted, transaction_date FROM "
                       "financial_transactions ORDER BY amount"));
    const auto line = db().fetch_one(QStringLiteral("SELECT * FROM customer_history_events"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->value(QStringLiteral("event_type")).toString(), "DÜZENLENDİ (NAKİT)");
    EXPECT_EQ(line->value(QStringLiteral("credit_original")).toDouble(), 600.0);
    EXPECT_EQ(line->value(QStringLiteral("debt_original")).toDouble(), 0.0);
    EXPECT_EQ(line->value(QStringLiteral("description")).toString(), "düzeltme");
    if (c.ticked) {
      EXPECT_EQ(status(), "İşlem yeniden düzenlendi ve stok/kasa güncellendi.");
      ASSERT_EQ(money.size(), 2);
      EXPECT_EQ(money[0].value(QStringLiteral("id")).toString(), old_row);
      // An edit flags the old money row as deleted instead of removing it, unlike the delete of a
      // money line, which leaves no row.
      EXPECT_EQ(money[0].value(QStringLiteral("is_deleted")).toInt(), 1);
      EXPECT_EQ(money[1].value(QStringLiteral("transaction_type")).toString(), "Income");
      EXPECT_EQ(money[1].value(QStringLiteral("amount")).toDouble(), 600.0);
      EXPECT_EQ(money[1].value(QStringLiteral("description")).toString(), "Ayşe Yılmaz - düzeltme");
      EXPECT_EQ(money[1].value(QStringLiteral("transaction_date")).toDate(), QDate(2024, 3, 5));
      // The new line names its new money row, so a later delete or edit can find it again.
      EXPECT_EQ(line->value(QStringLiteral("related_id")).toString(), money[1].value(QStringLiteral("id")).toString());
      // Old money, old line, new money, new line: the new money row has to exist before the line
      // that names it is written.
      EXPECT_EQ(queue_after(mark), (QStringList{"financial_transactions DELETE " + kRecord,
                                                "customer_history_events DELETE " + kRecord,
                                                "financial_transactions ADD BaseManager.add_item",
                                                "customer_history_events ADD BaseManager.add_item"}));
    } else {
      EXPECT_EQ(status(), "Sadece cari kayıt düzenlendi (Stok/Kasa değişmedi).");
      ASSERT_EQ(money.size(), 1);
      EXPECT_EQ(money[0].value(QStringLiteral("is_deleted")).toInt(), 0);
      // With the box off the 500 stays booked, but the new line does not point to it, because the
      // two no longer say the same thing.
      EXPECT_TRUE(line->value(QStringLiteral("related_id")).isNull());
      EXPECT_EQ(queue_after(mark), (QStringList{"customer_history_events DELETE " + kRecord,
                                                "customer_history_events ADD BaseManager.add_item"}));
    }
    // Both tables are emptied for the second pass, which looks up the single live money row and
    // the single line.
    db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
    db().execute_non_query(QStringLiteral("DELETE FROM financial_transactions"));
  }
}

// A repair payment's line names the repair; its money row names the line, so the edit replaces
// that row as a cash line's edit does. A payment stored before its row named it is found by what
// the delivery wrote.
TEST_F(StatementEntryActions, ARepairPaymentsLineEditedWithTheBoxTickedReplacesItsMoneyRow) {
  // The amounts lie around the 750 paid, so the till must end at the edited figure and not at the
  // sum or difference of old and new.
  struct Case {
    const char* name;
    double edited_to;
    bool stored_without_link;
  };
  const Case cases[] = {
      {"saved unchanged", 750, false},
      {"amount lowered", 600, false},
      {"amount raised", 900, false},
      {"stored before its money row named the line", 750, true},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    testsupport::FixedClock at(QDateTime(QDate(2024, 3, 5), QTime(10, 15)));
    const double till_before = till();
    const QString line = deliver_repair(750);
    ASSERT_FALSE(line.isEmpty());
    ASSERT_EQ(till(), till_before + 750);
    // The money row names the line, the opposite direction to a cash line, whose related id names
    // the money row. The edit has to follow this one as well.
    ASSERT_EQ(rows("financial_transactions", ("related_record_id = '" + line.toStdString() + "'").c_str()), 1);
    if (c.stored_without_link)
      db().execute_non_query(QStringLiteral("UPDATE financial_transactions SET related_record_id = NULL"));
    select(line);
    edit_selected(as_cash(c.edited_to));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().last().text.toStdString();
    // 750 out and the new figure in: an edit to 600 leaves the till 600 above its start, one to
    // 900 leaves it 900 above.
    EXPECT_EQ(till(), till_before + c.edited_to);
    EXPECT_EQ(rows("financial_transactions", "is_deleted = 0"), 1);
    // The repair's money row is still there, flagged, and is recognised by the text the delivery
    // gave it.
    EXPECT_EQ(rows("financial_transactions", "is_deleted = 1 AND description = 'Tamir Tahsilatı - Ayşe Yılmaz'"), 1);
    // The repair and its fee line stay; the payment's line is the edited one.
    EXPECT_EQ(rows("repair_records"), 1);
    EXPECT_EQ(rows("customer_history_events", "event_type = 'Tamir Hizmeti (Borç)'"), 1);
    EXPECT_EQ(rows("customer_history_events", "event_type = 'Tamir Tahsilatı'"), 0);
    // The edited line has a related row again, its new money row, in place of the repair the
    // payment's line named.
    EXPECT_EQ(rows("customer_history_events", "event_type = 'DÜZENLENDİ (NAKİT)' AND related_id IS NOT NULL"), 1);
  }
}

// "İşlemi Düzenle" typed key by key under C and under the shop's locale: the field shows the stored
// amount in the program's form, and the line and its money row are booked as the one figure the
// typed text reads as; a text of two readings is refused with a message and the line stands.
TEST_F(StatementEntryActions, TheEditBooksTheAmountAsTypedOrRefusesIt) {
  set_switch(true);
  for (const char* locale : testsupport::kDesktopLocales) {
    testsupport::ScopedDesktopLocale desktop(locale);
    ASSERT_TRUE(desktop.taken()) << locale;
    // The list pairs a typed text with the figure it should give, or with none when the text can
    // be read in two ways.
    for (const testsupport::TypedAmount& c : testsupport::kTypedAmounts) {
      SCOPED_TRACE(std::string(locale) + " " + c.typed);
      db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
      db().execute_non_query(QStringLiteral("DELETE FROM financial_transactions"));
      const QString id = post("CashIn", cash("CashIn", 5000));
      select(id);
      const qsizetype boxes_before = boxes().size();
      // The three shared values carry what was seen in the dialog out to the checks below, which
      // run after the dialog has closed.
      auto shown = std::make_shared<QString>();
      auto stayed_open = std::make_shared<bool>(false);
      auto label = std::make_shared<QString>();
      // The case is captured by reference. That holds because the editor opens and closes within
      // the same pass of the loop.
      testsupport::on_next_modal([&c, shown, stayed_open, label](QWidget* modal) {
        auto* d = dynamic_cast<AdvancedEditTransactionDialog*>(modal);
        ASSERT_TRUE(d);
        *shown = d->cash_amount->text();
        // The caption is read from the form's own label for the field and stripped of its colon,
        // so the message is compared with what the user sees beside the field.
        const auto* form = qobject_cast<QFormLayout*>(d->cash_widget->layout());
        const auto* caption = form ? qobject_cast<QLabel*>(form->labelForField(d->cash_amount)) : nullptr;
        if (caption) *label = caption->text().remove(QLatin1Char(':')).trimmed();
        d->cash_amount->selectAll();
        // Typed key by key after selecting the old text, so a validator on the field would get the
        // chance to drop characters; the next line checks that it does not.
        QTest::keyClicks(d->cash_amount, QString::fromLatin1(c.typed));
        EXPECT_EQ(d->cash_amount->text(), QString::fromLatin1(c.typed)) << "nothing is cut as it is typed";
        QTest::mouseClick(d->btn_save, Qt::LeftButton);
        *stayed_open = d->isVisible();
        // A refused save leaves the editor open. It is closed here, since the edit command would
        // otherwise not return.
        if (*stayed_open) d->reject();
      });
      testsupport::part<crm::CRMManager>(*win)._acc_excel_edit_transaction();
      EXPECT_EQ(*shown, QStringLiteral("5000.00"));
      const QStringList lines = testsupport::query_lines(
          db(), QStringLiteral("SELECT * FROM customer_history_events"), {"event_type", "credit_original"});
      const QStringList money = testsupport::query_lines(
          db(), QStringLiteral("SELECT * FROM financial_transactions WHERE is_deleted = 0"), {"amount"});
      // Just the boxes of this pass; earlier passes may have left refusals in the list.
      const QList<PromptCall> told = boxes().mid(boxes_before);
      ASSERT_EQ(lines.size(), 1);
      ASSERT_EQ(money.size(), 1);
      // With a figure, the line and the money row must both hold it. Without one, both must still
      // hold the 5000 they started with, and one message must name the field and show the two
      // readings.
      if (c.money) {
        EXPECT_FALSE(*stayed_open);
        EXPECT_EQ(lines.first().section(QLatin1Char('|'), 0, 0), QStringLiteral("DÜZENLENDİ (NAKİT)"));
        EXPECT_DOUBLE_EQ(lines.first().section(QLatin1Char('|'), 1).toDouble(), *c.money);
        EXPECT_DOUBLE_EQ(money.first().toDouble(), *c.money);
      } else {
        EXPECT_TRUE(*stayed_open);
        EXPECT_DOUBLE_EQ(lines.first().section(QLatin1Char('|'), 1).toDouble(), 5000.0) << "the line stands";
        EXPECT_DOUBLE_EQ(money.first().toDouble(), 5000.0);
        ASSERT_EQ(told.size(), 1);
        ASSERT_FALSE(label->isEmpty());
        EXPECT_TRUE(told.first().text.startsWith(QLatin1Char('\'') + *label + QStringLiteral("' ")))
            << told.first().text.toStdString() << " names the field";
        EXPECT_TRUE(told.first().text.contains(testsupport::two_readings_of(c.typed))) << told.first().text.toStdString();
      }
    }
  }
}

// "İşlemi Düzenle" on a coin line, the count typed key by key under C and under the shop's locale:
// a fraction is kept as typed and refused with the whole-pieces message naming the field; the line
// and the stock stand.
TEST_F(StatementEntryActions, TheEditRefusesAFractionOfACoin) {
  // One purchase of three coins serves all passes, since a refused edit changes nothing.
  const QString id = post("ZiynetIn", stock("Çeyrek", 3, 4200, "Vitrin"));
  const QStringList stock_before = stock_rows("Ziynet");
  set_switch(true);
  for (const char* locale : testsupport::kDesktopLocales) {
    testsupport::ScopedDesktopLocale desktop(locale);
    ASSERT_TRUE(desktop.taken()) << locale;
    // A comma and a point as decimal sign, under both locales, must be refused alike.
    for (const char* typed : {"1,5", "2.5"}) {
      SCOPED_TRACE(std::string(locale) + " " + typed);
      select(id);
      const qsizetype boxes_before = boxes().size();
      auto stayed_open = std::make_shared<bool>(false);
      auto label = std::make_shared<QString>();
      testsupport::on_next_modal([typed, stayed_open, label](QWidget* modal) {
        auto* d = dynamic_cast<AdvancedEditTransactionDialog*>(modal);
        ASSERT_TRUE(d);
        // Index 1 is the stock side of the editor, where the quantity field belongs to the form
        // whose label is read next.
        d->type_combo->setCurrentIndex(1);
        const auto* form = qobject_cast<QFormLayout*>(d->prod_widget->layout());
        const auto* caption = form ? qobject_cast<QLabel*>(form->labelForField(d->qty_edit)) : nullptr;
        if (caption) *label = caption->text().remove(QLatin1Char(':')).trimmed();
        // Cleared first so that the typed text stands alone in the field.
        d->qty_edit->clear();
        QTest::keyClicks(d->qty_edit, QString::fromLatin1(typed));
        EXPECT_EQ(d->qty_edit->text(), QString::fromLatin1(typed)) << "nothing is dropped as it is typed";
        QTest::mouseClick(d->btn_save, Qt::LeftButton);
        *stayed_open = d->isVisible();
        if (*stayed_open) d->reject();
      });
      testsupport::part<crm::CRMManager>(*win)._acc_excel_edit_transaction();
      EXPECT_TRUE(*stayed_open);
      const QList<PromptCall> told = boxes().mid(boxes_before);
      ASSERT_EQ(told.size(), 1);
      ASSERT_FALSE(label->isEmpty());
      // The message repeats the text exactly as typed, comma or point, inside quotation marks.
      EXPECT_EQ(told.first().text, QLatin1Char('\'') + *label + QStringLiteral("' alanı küsurat almaz: \"") +
                                       QString::fromLatin1(typed) + QStringLiteral("\". Tam sayı yazınız, örneğin 2500."));
      EXPECT_EQ(stock_rows("Ziynet"), stock_before);
      EXPECT_TRUE(testsupport::part<AppServices>(*win).customer_history_manager->find_by_id(id)) << "the line stands";
    }
  }
}

TEST_F(StatementEntryActions, EditedLinesAndRecordsWithoutAProductReverseNothing) {
  // Six in stock at 1000. The lines below claim three, and none of those three may be taken out or
  // put in.
  stock_in(&AppServices::stock_manager, "Bilezik", 6, 1000);
  set_switch(true);
  struct Case {
    const char* name;
    const char* type;
    const char* description;
    const char* related;
  };
  // An edited line without a record, a record that names no product, and a text that starts like a
  // record but cannot be parsed: each gives the undo too little to work on, and the edit still
  // goes through.
  const Case cases[] = {
      {"an earlier product edit", "DÜZENLENDİ (GİRİŞ)", "Vitrin - düzeltme", nullptr},
      {"a record without main_product", "Altın Alış", R"({"mode": "ProductIn", "main_qty": 3})", nullptr},
      {"a record that does not parse", "Altın Alış", "{ mode: ProductIn", nullptr},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = add_event({.person_full_name = QString::fromUtf8(kAyse),
                                  .event_date = QStringLiteral("2024-03-01T10:00:00"),
                                  .event_type = QString::fromUtf8(c.type),
                                  .description = QString::fromUtf8(c.description),
                                  .credit_original = 3,
                                  .currency = QStringLiteral("Bilezik")});
    select(id);
    // The new incoming line of 1 is the only stock change.
    const qint64 mark = queue_mark();
    edit_selected(as_stock("Bilezik", 1, "Vitrin"));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().last().text.toStdString();
    // The first new line opens a row at the definition's price, the later ones join it.
    EXPECT_EQ(queue_after(mark), (QStringList{"customer_history_events DELETE " + kRecord,
                                              (first ? "stock_items ADD " : "stock_items UPDATE ") + kAdd, kLogged,
                                              "customer_history_events ADD BaseManager.add_item"}));
    first = false;
    // The new line of 1 takes the old one's place, its direction being that of goods coming in, as
    // in the old line.
    EXPECT_EQ(ledger(), QStringList{"Ayşe Yılmaz|DÜZENLENDİ (GİRİŞ)|0|1|Bilezik|-"});
    db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
  }
  // Bought at the definition's default purchase price (0 here), merged nowhere else.
  EXPECT_EQ(stock_rows(), (QStringList{"Bilezik|Vitrin|3|0|", "Bilezik|Vitrin|6|1000|"}));
}

TEST_F(StatementEntryActions, CancellingTheEditorChangesNothing) {
  const QString id = post("CashIn", cash("CashIn", 500));
  set_switch(true);
  const QStringList before = everything();
  // Opened, filled with other values and cancelled, so the unchanged books show that filling the
  // editor writes nothing by itself.
  select(id);
  edit_selected(as_cash(600), false);
  EXPECT_EQ(everything(), before);
  EXPECT_TRUE(prompts().calls().isEmpty());
}

TEST_F(StatementEntryActions, AFailingEditIsRolledBackWhole) {
  stock_in(&AppServices::stock_manager, "Bilezik", 5, 1000);
  // Three of five sold; "Atölye" holds none, so the first edit cannot succeed there.
  const QString id = post("ProductOut", stock("Bilezik", 3, 2000, "Vitrin"));
  set_switch(true);

  // The new sale asks for more than the depot holds.
  QStringList before = everything();
  select(id);
  testsupport::LogLines log;
  // The undo of the old sale works and the new sale fails, so the goods put back have to leave
  // again in the rollback.
  edit_selected(as_stock("Bilezik", 50, "Atölye"));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes().last().title, "Hata");
  EXPECT_EQ(boxes().last().text, "Düzenleme geri alındı:\nStok düşümü yapılamadı: Bilezik / Atölye / 50.0");
  EXPECT_EQ(log.count_containing(QStringLiteral("Düzenleme hatası: Stok düşümü yapılamadı")), 1);
  EXPECT_EQ(everything(), before);

  // The last write, the new line's change event, is refused.
  refuse_queue_writes("customer_history_events", "ADD");
  // Taken anew after the first failure and with the trigger in place; it must be found unchanged
  // after the second.
  before = everything();
  select(id);
  // A sale that the stock can cover, so the failure comes from the refused queue entry of the new
  // line, the last step of the edit.
  edit_selected(as_stock("Bilezik", 1, "Vitrin"));
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_TRUE(boxes().last().text.startsWith(QStringLiteral("Düzenleme geri alındı:\nVeritabanı hatası: ")))
      << boxes().last().text.toStdString();
  EXPECT_EQ(everything(), before);
  db().execute_non_query(QStringLiteral("DROP TRIGGER refuse_last"));
}

TEST_F(StatementEntryActions, EditedLineDates) {
  // Day and month may have one digit or two; without a replaced date the time is midnight.
  EXPECT_EQ(crm::edited_entry_date(QStringLiteral("05.03.2024")), "2024-03-05T00:00:00");
  EXPECT_EQ(crm::edited_entry_date(QStringLiteral("5.3.2024")), "2024-03-05T00:00:00");
  testsupport::FixedClock at(QDateTime(QDate(2026, 1, 2), QTime(14, 22, 10)));
  // 31 February is no date, so the current moment is taken, here the fixed one; an empty text
  // gives the same.
  EXPECT_EQ(crm::edited_entry_date(QStringLiteral("31.02.2024")), "2026-01-02T14:22:10");
  EXPECT_EQ(crm::edited_entry_date(QString()), "2026-01-02T14:22:10");
  // The chosen day at the replaced line's time; a line without a time gives midnight.
  EXPECT_EQ(crm::edited_entry_date(QStringLiteral("05.03.2024"), QStringLiteral("30.12.2026 16:45")),
            "2024-03-05T16:45:00");
  // The replaced date may also be in ISO form, and its seconds are kept.
  EXPECT_EQ(crm::edited_entry_date(QStringLiteral("05.03.2024"), QStringLiteral("2026-12-30T09:05:07")),
            "2024-03-05T09:05:07");
  EXPECT_EQ(crm::edited_entry_date(QStringLiteral("05.03.2024"), QStringLiteral("30.12.2026")), "2024-03-05T00:00:00");
  // With an invalid chosen day the replaced line's time is not used either: the whole result is
  // the current moment.
  EXPECT_EQ(crm::edited_entry_date(QStringLiteral("31.02.2024"), QStringLiteral("30.12.2026 16:45")),
            "2026-01-02T14:22:10");
}

// ---------------------------------------------------------------- corrections and costs

class StatementCorrections : public StatementEntryActions {
 protected:
  // The editor as it opened on a line: its kind (0 money, 1 stock), product, quantity, depot and
  // amount.
  struct Shown {
    // -1 is no index of the type box, so a Shown that was not filled cannot pass for a money or a
    // stock line.
    int type = -1;
    QString product;
    QString quantity;
    QString depot;
    QString amount;
  };

  // A money line is described by its amount alone; the goods fields stay empty and are not
  // compared.
  static Shown money_shown(const char* amount) {
    return {.type = 0, .product = {}, .quantity = {}, .depot = {}, .amount = QString::fromLatin1(amount)};
  }
  // The quantity is a text, since its form is part of the expectation: "2" for coins, "5.000" for
  // scrap.
  static Shown goods_shown(const char* product, const char* quantity, const char* depot) {
    return {.type = 1,
            .product = QString::fromUtf8(product),
            .quantity = QString::fromLatin1(quantity),
            .depot = QString::fromUtf8(depot),
            .amount = {}};
  }

  // Opens the editor on the selected line, keeps what it shows, types `typed` into the field of
  // the line's kind (the amount of a money line, into "Kasa: Çekmece") key by key and saves.
  Shown correct_selected(const QString& typed) {
    // Shared with the handler, which copies the editor's fields before it types anything, so the
    // values show how the editor opened and not what was entered.
    auto shown = std::make_shared<Shown>();
    edit_selected([shown, typed](AdvancedEditTransactionDialog& d) {
      *shown = {.type = d.type_combo->currentIndex(),
                .product = d.prod_combo->currentText(),
                .quantity = d.qty_edit->text(),
                .depot = d.depot_combo->currentText(),
                .amount = d.cash_amount->text()};
      // The quantity field is the default; a money line switches to the amount and also chooses
      // the till, because the account has to be set for the money to be booked.
      QLineEdit* field = d.qty_edit;
      if (d.type_combo->currentIndex() == 0) {
        d.account_combo->setCurrentIndex(d.account_combo->findText(QStringLiteral("Kasa: Çekmece")));
        field = d.cash_amount;
      }
      // The old text is selected and deleted before typing, so "3" becomes 3 and not 23.
      field->selectAll();
      QTest::keyClick(field, Qt::Key_Delete);
      QTest::keyClicks(field, typed);
    });
    // If the editor did not open, the initial values come back, with type -1.
    return *shown;
  }

  // Coins sold or bought from the customer screen, paid on the spot through the payment dialog.
  QString coin_deal(const char* mode, double count, double price, const char* depot) {
    // Coins go through the payment dialog like any cash deal; mode decides whether they leave or
    // enter the given depot.
    return cash_deal_on_screen(mode, testsupport::quick_stock_entry("Çeyrek", count, price, {}, depot, "payment"));
  }

  // "item|depot|quantity" of every kind's live stock.
  QStringList all_stock() {
    // Kinds come in the order Product, Ziynet, Scrap, and each is sorted by depot and product,
    // which is the order of the expected lists.
    QStringList out;
    for (const char* kind : {"Product", "Ziynet", "Scrap"}) out << stock_totals(kind);
    return out;
  }
};

// Every kind of line corrected to more and to fewer with the box ticked: the editor shows the line
// as it is, and the correction puts the old goods back and moves the new quantity in the stock of
// the line's own product, once; a cash deal's money leaves the till with it.
TEST_F(StatementCorrections, EveryKindOfLineIsCorrectedThroughItsOwnProductsStock) {
  // post writes the line, shown is what the editor must display for it, typed is the new quantity
  // or amount, and the last three are the books afterwards.
  struct Case {
    const char* name;
    std::function<QString()> post;
    Shown shown;
    const char* typed;
    QStringList stock_after;
    double till_after;
    QString ledger_after;
  };
  // Two coins given for a counter-value of 9800 TRY on the account. The line is thus owed in
  // money, but the editor must still show the two coins.
  const auto coins_on_account = [this] {
    QVariantMap data = stock("Çeyrek", 2, 0, "Merkez");
    data.insert(QStringLiteral("exchange_items"),
                QVariantList{QVariantMap{{QStringLiteral("amount"), 9800}, {QStringLiteral("type"), QStringLiteral("TRY")}}});
    return post("ZiynetPaidOut", data);
  };
  // Buys the piece first, so the sale has its own row and card to work on; the case with plain
  // stock beside it reuses this.
  const auto piece_sold = [this] {
    buy_piece("R-1");
    return post("ProductOut", stock("Bilezik", 1, 0, "Vitrin", {piece("R-1", 40000)}));
  };
  const QStringList held{"Çeyrek|Merkez|30", "22 Ayar Hurda|Merkez|20"};
  // The starting stock is 30 coins and 20 g of scrap. Coins sold 2 and corrected to 3 leave 27,
  // not 25, since the first two return; scrap of 5 corrected to 7.25 leaves 12.75. Cash deals end
  // with an empty till, because their money goes and the corrected line is one of goods.
  const std::vector<Case> cases = {
      {"money to more", [this] { return post("CashIn", cash("CashIn", 500)); },
       money_shown("500.00"), "600", held, 600, "DÜZENLENDİ (NAKİT)|0|600|TRY|rel"},
      {"money to fewer", [this] { return post("CashIn", cash("CashIn", 500)); },
       money_shown("500.00"), "300", held, 300, "DÜZENLENDİ (NAKİT)|0|300|TRY|rel"},
      {"coins sold for cash to more", [this] { return coin_deal("ZiynetOut", 2, 4900, "Merkez"); },
       goods_shown("Çeyrek", "2", "Merkez"), "3",
       {"Çeyrek|Merkez|27", "22 Ayar Hurda|Merkez|20"}, 0, "DÜZENLENDİ (ÇIKIŞ)|3|0|Çeyrek|-"},
      {"coins sold for cash to fewer", [this] { return coin_deal("ZiynetOut", 2, 4900, "Merkez"); },
       goods_shown("Çeyrek", "2", "Merkez"), "1",
       {"Çeyrek|Merkez|29", "22 Ayar Hurda|Merkez|20"}, 0, "DÜZENLENDİ (ÇIKIŞ)|1|0|Çeyrek|-"},
      {"coins bought for cash to more", [this] { return coin_deal("ZiynetIn", 2, 4000, "Merkez"); },
       goods_shown("Çeyrek", "2", "Merkez"), "3",
       {"Çeyrek|Merkez|33", "22 Ayar Hurda|Merkez|20"}, 0, "DÜZENLENDİ (GİRİŞ)|0|3|Çeyrek|-"},
      {"coins given on account to more", coins_on_account,
       goods_shown("Çeyrek", "2", "Merkez"), "3",
       {"Çeyrek|Merkez|27", "22 Ayar Hurda|Merkez|20"}, 0, "DÜZENLENDİ (ÇIKIŞ)|3|0|Çeyrek|-"},
      {"coins given on account to fewer", coins_on_account,
       goods_shown("Çeyrek", "2", "Merkez"), "1",
       {"Çeyrek|Merkez|29", "22 Ayar Hurda|Merkez|20"}, 0, "DÜZENLENDİ (ÇIKIŞ)|1|0|Çeyrek|-"},
      {"scrap on account to more", [this] { return post("ScrapOut", stock("22 Ayar Hurda", 5, 2100, "Merkez")); },
       goods_shown("22 Ayar Hurda", "5.000", "Merkez"), "7.25",
       {"Çeyrek|Merkez|30", "22 Ayar Hurda|Merkez|12.75"}, 0, "DÜZENLENDİ (ÇIKIŞ)|7.25|0|22 Ayar Hurda|-"},
      {"scrap on account to fewer", [this] { return post("ScrapOut", stock("22 Ayar Hurda", 5, 2100, "Merkez")); },
       goods_shown("22 Ayar Hurda", "5.000", "Merkez"), "2.5",
       {"Çeyrek|Merkez|30", "22 Ayar Hurda|Merkez|17.5"}, 0, "DÜZENLENDİ (ÇIKIŞ)|2.5|0|22 Ayar Hurda|-"},
      {"barcoded piece to fewer", piece_sold, goods_shown("Bilezik", "1", "Vitrin"),
       "0", {"Bilezik|Vitrin|1", "Çeyrek|Merkez|30", "22 Ayar Hurda|Merkez|20"}, 0,
       "DÜZENLENDİ (ÇIKIŞ)|0|0|Bilezik|-"},
      {"barcoded piece to more",
       [this, piece_sold] {
         // Five plain bracelets, backdated to be the oldest. The returned piece makes six, and the
         // correction to 2 takes two of the plain ones, which leaves 4.
         stock_in(&AppServices::stock_manager, "Bilezik", 5, 2500);
         db().execute_non_query(QStringLiteral("UPDATE stock_items SET created_at = '2024-01-01 10:00:00'"));
         return piece_sold();
       },
       goods_shown("Bilezik", "1", "Vitrin"), "2",
       {"Bilezik|Vitrin|4", "Çeyrek|Merkez|30", "22 Ayar Hurda|Merkez|20"}, 0, "DÜZENLENDİ (ÇIKIŞ)|2|0|Bilezik|-"},
  };
  set_switch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The money rows go too, so the till starts at 0 and till_after can be a plain figure.
    clear_books();
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 30, 4000, "Merkez");
    stock_in(&AppServices::scrap_stock_manager, "22 Ayar Hurda", 20, 2000, "Merkez");
    const QString id = c.post();
    ASSERT_FALSE(id.isEmpty());
    select(id);
    const qsizetype before = boxes().size();
    const Shown shown = correct_selected(QString::fromLatin1(c.typed));
    EXPECT_EQ(boxes().size(), before) << boxes().last().text.toStdString();
    EXPECT_EQ(status(), "İşlem yeniden düzenlendi ve stok/kasa güncellendi.");
    EXPECT_EQ(shown.type, c.shown.type);
    // A money line and a stock line fill different fields of the editor, so just the ones that
    // belong to the kind are compared.
    if (c.shown.type == 0) {
      EXPECT_EQ(shown.amount, c.shown.amount);
    } else {
      EXPECT_EQ(shown.product, c.shown.product);
      EXPECT_EQ(shown.quantity, c.shown.quantity);
      EXPECT_EQ(shown.depot, c.shown.depot);
    }
    EXPECT_EQ(all_stock(), c.stock_after);
    EXPECT_EQ(till(), c.till_after);
    EXPECT_EQ(ledger(), QStringList{QStringLiteral("Ayşe Yılmaz|") + c.ledger_after});
    // The statement shows the corrected line alone.
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).excel_table->model()->rowCount(), 1);
  }
  // The piece the line sold came back as itself and is sold no more.
  EXPECT_EQ(sold_barcodes(), QStringList{});
  // In the last case the two bracelets came from the older plain row, so the piece itself is still
  // in stock under its barcode, at its own cost.
  EXPECT_TRUE(stock_rows().contains(QStringLiteral("Bilezik|Vitrin|1|3000|R-1"))) << stock_rows().join(' ').toStdString();
}

// A ring of no cost (taken on account for nothing) and coins bought before a price change, sold
// by a quick entry, a cash sale or at the counter, then taken back with the box ticked by deleting
// or correcting the line: they come back at what the rows they left cost, so the stock is worth
// what it was. A line stored before lines kept that cost comes back at the depot's cost now.
TEST_F(StatementCorrections, GoodsTakenBackComeBackAtWhatTheRowsTheyLeftCost) {
  // The three ways goods can be sold, each of which keeps the cost of what it took in its own
  // manner.
  enum class Path { QuickEntry, CashSale, Counter };
  const auto path_name = [](Path path) {
    return path == Path::QuickEntry ? "quick entry" : path == Path::CashSale ? "cash sale" : "counter";
  };
  set_switch(true);
  for (const Path path : {Path::QuickEntry, Path::CashSale, Path::Counter}) {
    for (const Undo undo : {Undo::Delete, Undo::Edit}) {
      SCOPED_TRACE(std::string(path_name(path)) + (undo == Undo::Delete ? ", deleted" : ", corrected"));
      {
        SCOPED_TRACE("a ring of no cost");
        clear_books();
        // A second bracelet with a real cost, so that the depot's average is not 0 and would show
        // if it were used for the ring.
        buy_piece("R-2", "Bilezik", 4.0, 2000);
        // Bought for nothing: a line price of 0 gives a stock row of 4 g at cost 0.
        post("ProductIn", stock("Bilezik", 1, 0, "Vitrin", {piece("R-1", 0, 4.0)}));
        ASSERT_EQ(piece_row("R-1"), "4|0");
        // 4 g at 2000 for the other piece and 4 g at 0 for the ring make 8000.
        ASSERT_EQ(stock_value(), 8000);
        QString id;
        if (path == Path::QuickEntry)
          id = post("ProductOut", stock("Bilezik", 1, 0, "Vitrin", {piece("R-1", 9000, 4.0)}));
        else if (path == Path::CashSale)
          id = cash_deal_on_screen("ProductOut", testsupport::quick_stock_entry("Bilezik", 1, 0, {piece("R-1", 9000, 4.0)},
                                                                               "Vitrin", "payment"));
        else
          id = sell_at_counter("Product", {counter_piece("R-1", "Bilezik", 4.0, 2250, 2000)});
        ASSERT_FALSE(id.isEmpty());
        ASSERT_EQ(piece_row("R-1"), "");
        EXPECT_EQ(undo_line(id, undo), undo == Undo::Delete ? 1 : 0);
        EXPECT_EQ(status(), undone_status(undo));
        // A cost of 0 is a real cost, not a missing one. Falling back to the card, to the depot or
        // to the 2000 the counter's cart carried would give the ring a value it did not have.
        EXPECT_EQ(piece_row("R-1"), "4|0");
        EXPECT_EQ(stock_value(), 8000);
      }
      {
        SCOPED_TRACE("coins bought before a price change");
        clear_books();
        stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 10, 4000);
        QString id;
        if (path == Path::QuickEntry)
          id = post("ZiynetOut", stock("Çeyrek", 10, 4500, "Vitrin"));
        else if (path == Path::CashSale)
          id = coin_deal("ZiynetOut", 10, 4500, "Vitrin");
        else
          id = sell_at_counter("Ziynet", {counter_coins("Çeyrek", 10, 4500, 4000)});
        ASSERT_FALSE(id.isEmpty());
        // New coins at 5000 arrive after the old ones have all been sold, so the depot's cost at
        // the time of the undo is 5000 and not what the coins left at.
        stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 10, 5000);
        undo_line(id, undo);
        EXPECT_EQ(status(), undone_status(undo));
        // Two rows of ten: the returned coins stay at 4000 and do not join the new ones.
        EXPECT_EQ(stock_rows("Ziynet"), (QStringList{"Çeyrek|Vitrin|10|4000|", "Çeyrek|Vitrin|10|5000|"}));
      }
    }
  }
  {
    SCOPED_TRACE("coins from rows of two prices, by a quick entry");
    clear_books();
    // The same rows as in the counter's case, 3 at 5050 and 5 at 4800; a quick entry must give the
    // same mixed cost of 4987.5.
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 3, 5050);
    db().execute_non_query(QStringLiteral("UPDATE stock_items SET created_at = '2024-01-01 10:00:00'"));
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 5, 4800);
    // First in, first out: three at 5050 and one at 4800.
    const QString id = post("ZiynetOut", stock("Çeyrek", 4, 5500, "Vitrin"));
    undo_line(id, Undo::Delete);
    EXPECT_EQ(stock_rows("Ziynet"), (QStringList{"Çeyrek|Vitrin|4|4800|", "Çeyrek|Vitrin|4|4987.5|"}));
  }
  {
    SCOPED_TRACE("coins of a line stored before lines kept their cost");
    clear_books();
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 10, 4000);
    const QString id = post("ZiynetOut", stock("Çeyrek", 10, 4500, "Vitrin"));
    // Takes the kept cost out of the record, as in a line stored before it was kept.
    db().execute_non_query(
        QStringLiteral("UPDATE customer_history_events SET description = JSON_REMOVE(description, '$.main_cost')"));
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 10, 5000);
    undo_line(id, Undo::Delete);
    // Without a kept cost the ten come back at the depot's 5000 and join that row, which makes
    // twenty.
    EXPECT_EQ(stock_rows("Ziynet"), QStringList{"Çeyrek|Vitrin|20|5000|"});
  }
}

// A corrected line keeps what its correction moved: deleted with the box ticked it takes that back
// whole and once (goods at what the rows they left cost, its money row out), and the shop is told
// so. A line that moved nothing, or one corrected before lines kept their move, goes alone, and the
// shop is told there was nothing to take back.
TEST_F(StatementCorrections, ACorrectedLineDeletedTakesBackWhatItsCorrectionMoved) {
  // The two status texts a case can expect. The pointers themselves are compared further down, to
  // pick out the cases where nothing was moved.
  const char* const kTakenBack = "İşlem geri alındı (Stok/Kasa iade edildi).";
  const char* const kNothing =
      "İşlem kaydı silindi. Bu kayıt stok ya da kasa hareketi taşımadığından geri alınacak bir şey yoktu.";
  // One line, its corrections in order, the state after them and the state after the delete. The
  // middle state matters, since the delete has to take back the last correction and not the
  // original deal.
  struct Case {
    const char* name;
    std::function<QString()> post;
    // Typed into the editor of the line, one correction after the other.
    std::vector<const char*> corrections;
    bool box_on_correction;
    // "edit_mode|product|quantity|depot|cost" the corrected line keeps, "-" for plain text.
    const char* kept;
    // Its statement row: title, description, detail cell.
    QStringList shown;
    QStringList coins_corrected;
    double till_corrected;
    const char* status;
    QStringList coins_after;
    double till_after;
  };
  const QStringList held{"Çeyrek|Merkez|30|4000|"};
  const auto coins_sold = [this] { return coin_deal("ZiynetOut", 2, 4900, "Merkez"); };
  // A corrected line in the older form: plain text and no record of what it moved.
  const auto older_corrected = [this] {
    return add_event({.person_full_name = QString::fromUtf8(kAyse),
                      .event_date = QStringLiteral("2024-03-01T10:00:00"),
                      .event_type = QStringLiteral("DÜZENLENDİ (ÇIKIŞ)"),
                      .description = QStringLiteral("Merkez - düzeltme"),
                      .debt_original = 3,
                      .currency = QStringLiteral("Çeyrek")});
  };
  // Corrected to 3 and then to 1, the coins stand at 29, and the delete must give back one, not
  // three or two. In the unticked case the first sale of 2 keeps its 28 coins and its 9800 in the
  // till, before and after the delete.
  const std::vector<Case> cases = {
      {"coins sold for cash, corrected", coins_sold, {"3"}, true, "ZiynetOut|Çeyrek|3.0|Merkez|4000.0",
       {"DÜZENLENDİ (ÇIKIŞ)", "Merkez - 2.0 Çeyrek (Satış) - Peşin", "-"}, {"Çeyrek|Merkez|27|4000|"}, 0, kTakenBack, held, 0},
      {"coins sold for cash, corrected twice", coins_sold, {"3", "1"}, true, "ZiynetOut|Çeyrek|1.0|Merkez|4000.0",
       {"DÜZENLENDİ (ÇIKIŞ)", "Merkez - Merkez - 2.0 Çeyrek (Satış) - Peşin", "-"}, {"Çeyrek|Merkez|29|4000|"}, 0, kTakenBack,
       held, 0},
      {"money, corrected", [this] { return post("CashIn", cash("CashIn", 500)); }, {"600"}, true, "-",
       {"DÜZENLENDİ (NAKİT)", "Peşinat", "-"}, held, 600, kTakenBack, held, 0},
      {"coins sold for cash, corrected with the box not ticked", coins_sold, {"3"}, false, "-",
       {"DÜZENLENDİ (ÇIKIŞ)", "Merkez - 2.0 Çeyrek (Satış) - Peşin", "-"}, {"Çeyrek|Merkez|28|4000|"}, 9800, kNothing,
       {"Çeyrek|Merkez|28|4000|"}, 9800},
      {"corrected before lines kept their move", older_corrected, {}, true, "-",
       {"DÜZENLENDİ (ÇIKIŞ)", "Merkez - düzeltme", "-"}, held, 0, kNothing, held, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_books();
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 30, 4000, "Merkez");
    QString id = c.post();
    ASSERT_FALSE(id.isEmpty());
    // Set for the corrections here and switched on again before the delete, so a line corrected
    // with the box off is deleted with it on.
    set_switch(c.box_on_correction);
    for (const char* typed : c.corrections) {
      select(id);
      correct_selected(QString::fromLatin1(typed));
      // A correction replaces the line, so its id changes. The books hold one line, and its id is
      // fetched for the next round.
      const auto line = db().fetch_one(QStringLiteral("SELECT id FROM customer_history_events"));
      ASSERT_TRUE(line);
      id = line->value(QStringLiteral("id")).toString();
    }
    EXPECT_EQ(stock_rows("Ziynet"), c.coins_corrected) << stock_rows("Ziynet").join(' ').toStdString();
    EXPECT_EQ(till(), c.till_corrected);
    // A line that kept its move has a JSON description, of which five fields are joined; plain
    // text reads as "-".
    const auto stored = db().fetch_one(
        QStringLiteral("SELECT CASE WHEN JSON_VALID(description) THEN CONCAT_WS('|', "
                       "JSON_VALUE(description, '$.edit_mode'), JSON_VALUE(description, '$.main_product'), "
                       "JSON_VALUE(description, '$.main_qty'), JSON_VALUE(description, '$.main_depot'), "
                       "JSON_VALUE(description, '$.main_cost')) ELSE '-' END AS kept FROM customer_history_events"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(QStringLiteral("kept")).toString().toStdString(), c.kept);

    select(id);
    const QTableView* table = testsupport::part<CustomersWidgets>(*win).excel_table;
    const QModelIndex current = table->selectionModel()->selectedRows().value(0);
    const QAbstractItemModel* model = table->model();
    QStringList shown;
    // Title, description and the last column, which may hold a button instead of text; a button is
    // written as "[Detay]". No case expects one, so a corrected line must not offer details of its
    // record.
    for (const int column : {0, 2, model->columnCount() - 1}) {
      const QModelIndex cell = model->index(current.row(), column);
      shown << (reports::is_action_cell(cell) ? QStringLiteral("[Detay]") : cell.data().toString());
    }
    EXPECT_EQ(shown, c.shown) << shown.join(" / ").toStdString();
    // The general report counts the line by its own columns, as the plain line it stands for.
    {
      // A copy of the stored line is counted twice, once with its record and once with plain text
      // in its place. Equal results show that the record does not change the balance, and the
      // check for not being empty keeps two empty maps from passing as equal.
      CustomerHistoryEvent line = *testsupport::part<AppServices>(*win).customer_history_manager->find_by_id(id);
      reports::general::BalanceMap kept, plain;
      reports::general::apply_event_to_balance_state(line, kept);
      line.description = QStringLiteral("düzeltme");
      reports::general::apply_event_to_balance_state(line, plain);
      EXPECT_EQ(kept, plain);
      EXPECT_FALSE(kept.empty());
    }

    // Coins bought at another price since: what comes back comes back at what it left at.
    stock_in(&AppServices::ziynet_stock_manager, "Çeyrek", 10, 5000, "Merkez");
    set_switch(true);
    // The line is still selected from the check of its row, so the delete can follow directly.
    const qsizetype before = boxes().size();
    const qint64 mark = queue_mark();
    delete_selected();
    EXPECT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(rows("customer_history_events"), 0);
    // The coins put in at 5000 must stay a row of their own behind the returned ones, so they are
    // added to the expected list here.
    QStringList coins = c.coins_after;
    coins << QStringLiteral("Çeyrek|Merkez|10|5000|");
    EXPECT_EQ(stock_rows("Ziynet"), coins) << stock_rows("Ziynet").join(' ').toStdString();
    EXPECT_EQ(till(), c.till_after);
    // Just the unticked case still has money in the till, that of the original sale, and it has
    // one live row; elsewhere no live money row is left.
    EXPECT_EQ(rows("financial_transactions", "COALESCE(is_deleted, 0) = 0"), c.till_after > 0 ? 1 : 0);
    if (c.status == kNothing) {
      // Nothing to take back means nothing else written: the line's own event is the whole queue.
      EXPECT_EQ(queue_after(mark), QStringList{"customer_history_events DELETE " + kRecord});
    }
  }
}

// ---------------------------------------------------------------- exporting

class StatementExport : public StatementEntryActions {
 protected:
  // Adds a person with two lines in different currencies, brings the statement up and fixes the
  // clock last, so file names and creation dates are known while the lines keep the dates given to
  // them.
  void SetUp() override {
    StatementEntryActions::SetUp();
    testsupport::part<AppServices>(*win).person_manager->add_item(
        core::db::Person{.full_name = QStringLiteral("Ali Veli"), .phone_number = QStringLiteral("0532 111 22 33")});
    add_event({.person_full_name = QStringLiteral("Ali Veli"),
               .event_date = QStringLiteral("2025-03-01T10:00:00"),
               .event_type = QStringLiteral("Nakit"),
               .description = QStringLiteral("Elden"),
               .debt_original = 100,
               .currency = QStringLiteral("TRY")});
    // The record names a counter-value of 2 USD, and the debt column repeats it. The line also has
    // details to show, which gives its row a button in the last column.
    add_event({.person_full_name = QStringLiteral("Ali Veli"),
               .event_date = QStringLiteral("2025-03-02T10:00:00"),
               .event_type = QStringLiteral("Altın Satış"),
               .description = QStringLiteral(R"({"main_desc": "1 Bilezik", "mode": "ProductPaidOut", )"
                                             R"("main_product": "Bilezik", "main_qty": 1, )"
                                             R"("exchange_items": [{"type": "USD", "amount": 2}]})"),
               .debt_original = 2,
               .currency = QStringLiteral("USD")});
    testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(QStringLiteral("Ali Veli"));
    testsupport::part<crm::CRMManager>(*win)._update_excel_account_view();
    ASSERT_TRUE(testsupport::wait_for_statement(testsupport::part<crm::CRMManager>(*win)));
    // Both lines must be on the page, since the export writes what is shown there.
    ASSERT_EQ(testsupport::part<CustomersWidgets>(*win).excel_table->model()->rowCount(), 2);
    // Two currencies put two lines into the balance label; the export has to join them, and that
    // would go untested with a single one.
    ASSERT_TRUE(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text().contains(QLatin1Char('\n')))
        << testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text().toStdString();
    clock = std::make_unique<testsupport::FixedClock>(QDateTime(QDate(2025, 3, 5), QTime(14, 30)));
  }

  QString export_to(bool pdf, const QString& file) {
    // The path is queued as the answer to the save dialog before the export starts; the same path
    // is returned for reading the file back.
    const QString path = folder.filePath(file);
    prompts().answer(path);
    pdf ? testsupport::part<crm::CRMManager>(*win)._export_account_pdf()
        : testsupport::part<crm::CRMManager>(*win)._export_account_excel();
    return path;
  }

  // The row as the export should write it: the texts on the page, with an empty string where the
  // cell holds a button.
  QStringList shown_row(int row) const {
    QStringList cells;
    const QAbstractItemModel* model = testsupport::part<CustomersWidgets>(*win).excel_table->model();
    // A "Detay" button's cell holds no text of its own.
    for (int column = 0; column < model->columnCount(); ++column) {
      const QModelIndex cell = model->index(row, column);
      cells << (reports::is_action_cell(cell) ? QString() : cell.data().toString());
    }
    return cells;
  }

  // The fixed clock is released before the base fixture is torn down, so that part runs on the
  // normal clock again.
  void TearDown() override {
    clock.reset();
    StatementEntryActions::TearDown();
  }

  // Created with the fixture and removed with it, files included.
  QTemporaryDir folder;
  std::unique_ptr<testsupport::FixedClock> clock;
};

TEST_F(StatementExport, FileNamesTitleAndSummary) {
  // Spaces, slashes and backslashes become underscores, so the name is usable as a file name; the
  // date follows as year, month and day without separators.
  EXPECT_EQ(crm::statement_export_file_name(QStringLiteral("Ali Veli"), QDate(2025, 3, 5), QStringLiteral(".pdf")),
            "Ekstre_Ali_Veli_20250305.pdf");
  EXPECT_EQ(crm::statement_export_file_name(QStringLiteral("A/B\\C D"), QDate(2025, 3, 5), QStringLiteral(".xlsx")),
            "Ekstre_A_B_C_D_20250305.xlsx");
  EXPECT_EQ(crm::statement_export_title(QStringLiteral("Ali Veli")), "Müşteri Ekstresi - Ali Veli");
  // Both kinds of line break, with and without a carriage return, are replaced by the same
  // separator.
  EXPECT_EQ(crm::one_line_balance(QStringLiteral("100 TRY\n2 USD\r\n3 EUR")), "100 TRY | 2 USD | 3 EUR");
  const reports::SummaryData summary = crm::statement_export_summary(
      QStringLiteral("Ali"), QStringLiteral("1"), QStringLiteral("a\nb"), QStringLiteral("0"),
      QDateTime(QDate(2025, 3, 5), QTime(9, 5)));
  QStringList entries;
  // Rendered as key and value in order, because the order of the entries is the order of the lines
  // in the exported file.
  for (const auto& [key, value] : summary) entries << key + '=' + value.toString();
  EXPECT_EQ(entries, (QStringList{"Müşteri=Ali", "Telefon=1", "Borçlu Bakiye=a | b", "Alacaklı Bakiye=0",
                                  "Oluşturma Tarihi=05.03.2025 09:05"}));
}

TEST_F(StatementExport, NoPersonIsWarnedAndACancelledSaveWritesNothing) {
  // Blanks count as no person; both exports must warn and ask for no file name.
  testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(QStringLiteral("  "));
  testsupport::part<crm::CRMManager>(*win)._export_account_pdf();
  testsupport::part<crm::CRMManager>(*win)._export_account_excel();
  ASSERT_EQ(prompts().calls().size(), 2);
  for (const PromptCall& call : prompts().calls()) {
    EXPECT_EQ(call.kind, PromptCall::Kind::Message);
    EXPECT_EQ(call.title, "Uyarı");
    EXPECT_EQ(call.text, "Lütfen önce bir kişi seçin.");
  }
  testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(QStringLiteral("Ali Veli"));
  // An invalid QVariant stands for a save dialog that was cancelled.
  prompts().answer(QVariant());
  testsupport::part<crm::CRMManager>(*win)._export_account_excel();
  ASSERT_EQ(prompts().calls().size(), 3);
  EXPECT_EQ(prompts().calls().last().kind, PromptCall::Kind::SaveFile);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(StatementExport, PdfHoldsTheStatementAsShownAndTheSummary) {
  const QString path = export_to(true, QStringLiteral("ekstre.pdf"));
  const PromptCall save = prompts().calls().first();
  EXPECT_EQ(save.kind, PromptCall::Kind::SaveFile);
  EXPECT_EQ(save.title, "PDF Kaydet");
  // The proposed name takes its date from the fixed clock.
  EXPECT_EQ(save.proposed, "Ekstre_Ali_Veli_20250305.pdf");
  EXPECT_EQ(save.filter, "PDF Files (*.pdf)");
  // The dialog belongs to the main window, so it opens in front of it.
  EXPECT_EQ(save.parent, &testsupport::part<QMainWindow>(*win));
  ASSERT_TRUE(QFileInfo(path).size() > 0);

  const QString text = testsupport::pdf_text(path);
  QStringList expected{"Müşteri Ekstresi - Ali Veli", "İŞLEM", "TARİH", "AÇIKLAMA", "TÜR", "TUTAR"};
  // Both rows' own cells, newest first; the detail button's cell is empty, "-" is written.
  expected << shown_row(0).mid(0, 5) << shown_row(1).mid(0, 5);
  expected << "Müşteri: Ali Veli"
           << "Telefon: 0532 111 22 33"
           << "Borçlu Bakiye: " +
                  crm::one_line_balance(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text())
           << "Alacaklı Bakiye: 0"
           << "Oluşturma Tarihi: 05.03.2025 14:30";
  // The pieces are searched for one after another, each from the end of the one before, so the
  // text must hold them in this order and not just somewhere. A piece that is not found is
  // reported and the search goes on from the same place.
  qsizetype at = 0;
  for (const QString& piece : expected) {
    const qsizetype found = text.indexOf(piece, at);
    EXPECT_GE(found, 0) << piece.toStdString() << "\n" << text.toStdString();
    if (found >= 0) at = found + piece.size();
  }
  // The newest line comes first and has a button, which leaves an empty cell; the plain line's
  // cell holds "-".
  EXPECT_EQ(shown_row(0).last(), "");
  EXPECT_EQ(shown_row(1).last(), "-");
}

TEST_F(StatementExport, GoodsSoldOnAccountAreOwedOnTheStatementAndInItsPdf) {
  // A line with counter-values counts by them alone, its own columns aside: 2 USD, not 4.
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text(), "2 USD\n100 TRY");
  stock_in(&AppServices::stock_manager, "Bilezik", 2, 1000);
  // Two at 2800 on the account, 5600 TRY, which must appear as a debt and not as a credit.
  ASSERT_FALSE(post("ProductOut", stock("Bilezik", 2, 2800, "Vitrin"), kZeynep).isEmpty());
  testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(QString::fromUtf8(kZeynep));
  testsupport::part<crm::CRMManager>(*win)._update_excel_account_view();
  ASSERT_TRUE(testsupport::wait_for_statement(testsupport::part<crm::CRMManager>(*win)));
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text(), "5,600 TRY");
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_alacakli_val->text(), "0");
  // The PDF takes its balances from the page, so they are read there first and then looked for in
  // the file.
  const QString text = testsupport::pdf_text(export_to(true, QStringLiteral("zeynep.pdf")));
  EXPECT_TRUE(text.contains(QStringLiteral("Borçlu Bakiye: 5,600 TRY"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Alacaklı Bakiye: 0"))) << text.toStdString();
}

TEST_F(StatementExport, SpreadsheetHoldsHeadersRowsAndFourSummaryLines) {
  const QString path = export_to(false, QStringLiteral("ekstre.xlsx"));
  const PromptCall save = prompts().calls().first();
  EXPECT_EQ(save.title, "Excel Kaydet");
  EXPECT_EQ(save.proposed, "Ekstre_Ali_Veli_20250305.xlsx");
  EXPECT_EQ(save.filter, "Excel Files (*.xlsx)");

  // Nine rows are asked for: the header, two lines, a blank one, four of summary and one more that
  // has to be empty.
  const QList<QStringList> sheet = testsupport::xlsx_rows(path, 9, 6);
  EXPECT_EQ(sheet[0], (QStringList{"İŞLEM", "TARİH", "AÇIKLAMA", "TÜR", "TUTAR", "DETAIL"}));
  EXPECT_EQ(sheet[1], shown_row(0));
  EXPECT_EQ(sheet[1][5], "");
  EXPECT_EQ(sheet[2], shown_row(1));
  EXPECT_EQ(sheet[2][5], "-");
  EXPECT_EQ(sheet[3], QStringList(6, QString()));
  EXPECT_EQ(sheet[4].mid(0, 2), (QStringList{"Müşteri", "Ali Veli"}));
  EXPECT_EQ(sheet[5].mid(0, 2), (QStringList{"Telefon", "0532 111 22 33"}));
  EXPECT_EQ(sheet[6].mid(0, 2),
            (QStringList{"Borçlu Bakiye",
                         crm::one_line_balance(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text())}));
  // The two currencies stand in one cell, joined by the separator rather than by a line break.
  EXPECT_TRUE(sheet[6][1].contains(QStringLiteral(" | ")));
  EXPECT_EQ(sheet[7].mid(0, 2), (QStringList{"Alacaklı Bakiye", "0"}));
  // The summary ends with the credit balance: the creation date that the PDF shows has no row in
  // the sheet.
  EXPECT_EQ(sheet[8], QStringList(6, QString()));
  // The title has 27 characters here and fits the sheet's name uncut.
  EXPECT_TRUE(testsupport::xlsx_part(path, QStringLiteral("xl/workbook.xml"))
                  .contains(QStringLiteral("name=\"Müşteri Ekstresi - Ali Veli\"")));
}

TEST_F(StatementExport, LongNamesAndEmptyStatements) {
  // Together with the 19 characters before it, the name makes the title longer than a sheet's name
  // may be; the cut falls right after "Abdurrahman".
  const QString long_name = QStringLiteral("Abdurrahman Şerafettin Karaosmanoğlu");
  testsupport::part<AppServices>(*win).person_manager->add_item(core::db::Person{.full_name = long_name});
  testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(long_name);
  testsupport::part<crm::CRMManager>(*win)._update_excel_account_view();
  ASSERT_TRUE(testsupport::wait_for_statement(testsupport::part<crm::CRMManager>(*win)));
  // A person without lines has an empty statement, which can still be exported.
  ASSERT_EQ(testsupport::part<CustomersWidgets>(*win).excel_table->model()->rowCount(), 0);

  const QString xlsx = export_to(false, QStringLiteral("uzun.xlsx"));
  EXPECT_EQ(prompts().calls().first().proposed, "Ekstre_Abdurrahman_Şerafettin_Karaosmanoğlu_20250305.xlsx");
  // The sheet takes the title's first 30 characters.
  EXPECT_TRUE(testsupport::xlsx_part(xlsx, QStringLiteral("xl/workbook.xml"))
                  .contains(QStringLiteral("name=\"Müşteri Ekstresi - Abdurrahman\"")));
  // Header, a blank row, four rows of summary and an empty one: with no lines the summary moves up
  // by two.
  const QList<QStringList> sheet = testsupport::xlsx_rows(xlsx, 7, 6);
  EXPECT_EQ(sheet[0], (QStringList{"İŞLEM", "TARİH", "AÇIKLAMA", "TÜR", "TUTAR", "DETAIL"}));
  EXPECT_EQ(sheet[1], QStringList(6, QString()));
  EXPECT_EQ(sheet[2].mid(0, 2), (QStringList{"Müşteri", long_name}));
  EXPECT_EQ(sheet[5].mid(0, 2), (QStringList{"Alacaklı Bakiye", "0"}));
  EXPECT_EQ(sheet[6], QStringList(6, QString()));

  const QString pdf = export_to(true, QStringLiteral("uzun.pdf"));
  const QString text = testsupport::pdf_text(pdf);
  // An empty statement gets the language file's own sentence in place of the table, so the column
  // titles must be absent while the summary is still written.
  EXPECT_TRUE(text.contains(testsupport::part<AppServices>(*win).lang[QStringLiteral("pdf_no_data")]))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("TARİH")));
  EXPECT_TRUE(text.contains(QStringLiteral("Oluşturma Tarihi: 05.03.2025 14:30")));
}

}  // namespace
