// A day at the counter pages, stored byte for byte: every column of every row a fixed set of sales
// and purchases writes, against the rows the same day wrote when this test was made. The counter
// builds its posting from typed values now; the stored text must not notice. Ids, drawn barcodes
// and the clock differ on every run and are replaced by their order of appearance.

#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "modules/crm/person_manager.h"
#include "modules/tax/tax_managers.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_fixture.h"
#include "ui/counter/counter_modals.h"
#include "ui/widgets/counter_page.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/counter/transaction_worker.h"

#include <QCheckBox>
#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using countertest::kVitrin;

// The tables a counter posting writes, in the order the dump lists them.
const QStringList kTables = {"customer_history_events", "financial_transactions", "sales", "tax_applications",
                             "stock_items", "barcode_history", "stock_movements"};

// The fixture joins three steps that must run in this order: SetUp() stores the persons, the scrap
// product and the opening coins, run_the_day() drives the counter pages through their widgets, and
// dump() turns the resulting tables into one text. The text depends on each earlier step, so
// changing a name, a price or the order of the transactions changes the expected rows as well.
class CounterRows : public countertest::CounterTest {
 protected:
  void SetUp() override {
    // The base SetUp() has to come first, because the lines after it reach the managers through
    // *win.
    CounterTest::SetUp();
    for (const char* name : {"Ayşe Kaya", "Toptancı Ali"})
      testsupport::part<AppServices>(*win).person_manager->add_item(
          core::db::Person{.full_name = QString::fromUtf8(name)});
    // The last transaction of the day takes in "14 Ayar Hurda" as payment, so its definition is
    // stored here. The dump shows the piece taken in as a Product row with quantity 1 and cost
    // 1500, the price typed in the payment, not the 1400 given here as the default.
    testsupport::part<AppServices>(*win).scrap_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("14 Ayar Hurda"),
                                    .default_purchase_price = 1400,
                                    .purchase_milyem = 0.585,
                                    .sale_milyem = 0.585,
                                    .stock_type = QStringLiteral("Scrap")});
    // Five coins at a cost of 3900 are on hand before the day starts. The sale of two leaves 3 in
    // this row and carries 3900 as its cost price. The three coins bought later at 4000 get a row
    // of their own, so both costs can be seen in the dump.
    add_stock("Ziynet", "Çeyrek", 5, 5, 3900, kVitrin);
  }

  // Completes the page's cart and waits for the posting to end. The result is true once the worker
  // pointer is cleared and false after 60 seconds. It does not say whether anything was stored;
  // the checks on prompts and rows in the test cover that.
  bool complete(const QString& type, const QString& dir, std::function<void(counter::PaymentDialog&)> pay) {
    // The payment script is put in place before the transaction starts, since the payment dialog
    // is opened from there. It stays set until the next call replaces it.
    modals.pay = std::move(pay);
    testsupport::part<CounterScreen>(*win)._complete_transaction(type, dir);
    // qWaitFor() keeps the event loop running while it polls, so events queued for this thread
    // still reach the window. A plain sleep here would hold them back.
    return QTest::qWaitFor([this] { return !testsupport::part<CounterWidgets>(*win)._tx_worker; }, 60000);
  }
  // Fills the page's fields and adds them to its cart, with kVitrin as the depot. For weighed
  // bracelets the answers for the gold dialog must be prepared with fill_gold_dialog() before this
  // call, as barcodes and weights are not among the arguments.
  void add_line(const QString& type, const QString& dir, const QString& product, const QString& quantity,
                const QString& price) {
    fill(type, dir, product, kVitrin, quantity, price);
    testsupport::part<CounterScreen>(*win)._add_to_cart(type, dir);
  }
  // The name is typed as edit text, not chosen from the list. The dump shows that typed names are
  // still resolved: the money rows for Ayşe Kaya share one id, while the purchase without a party
  // has <null> there and N/A as its name.
  void party(const QString& type, const QString& dir, const QString& name) {
    widget<QComboBox>(type, dir, "person_combo")->setEditText(name);
  }

  // Runs six transactions, the later ones living on what the earlier ones stored: B-2 must be
  // bought before it is sold, and "22 Ayar Hurda" before part of it goes out. A failing ASSERT
  // only leaves this function, so the caller has to check for a fatal failure itself.
  void run_the_day() {
    // Two weighed bracelets from the wholesaler, paid cash.
    countertest::fill_gold_dialog({"B-1", "B-2"}, {"10.50", "12.30"});
    // The price is per gram and the quantity matches the two pieces prepared for the dialog:
    // (10.50 + 12.30) g x 2800 = 63840, the sum paid below.
    add_line("Product", "Purchase", "Bilezik", "2", "2800");
    // One add gives a cart line for each weighed piece. The last prompt goes into the message so
    // that a refused entry explains itself.
    ASSERT_EQ(cart("Product", "Purchase").size(), 2u) << last_prompt_text().toStdString();
    party("Product", "Purchase", "Toptancı Ali");
    ASSERT_TRUE(complete("Product", "Purchase", countertest::paying("cash - Ana Kasa", "63840")));

    // One of them sold by the gram, part cash, the rest on credit.
    countertest::fill_gold_dialog({"B-2"}, {});
    // The piece is named by barcode alone, and its weight is the one stored by the purchase. 12.3
    // g x 3250 = 39975, of which 25000 is paid in cash and 14975 is stored as the customer's debt.
    add_line("Product", "Sale", "Bilezik", "1", "3250");
    ASSERT_EQ(cart("Product", "Sale").size(), 1u) << last_prompt_text().toStdString();
    party("Product", "Sale", "Ayşe Kaya");
    ASSERT_TRUE(complete("Product", "Sale", countertest::paying("cash - Ana Kasa", "25000", true)));

    // Two coins with the profile's tax on them.
    testsupport::part<AppServices>(*win).tax_definition_manager->add_item(
        core::db::TaxDefinition{.name = "KDV", .rate = 20, .type = "percent"});
    // The id is drawn when the definition is stored, so it has to be read back before the page's
    // tax list can name it. The dump then shows the same id in the tax application's list of taxes
    // and on its line.
    const auto tax = testsupport::part<AppServices>(*win).tax_definition_manager->get_all().front();
    widget<QCheckBox>("Ziynet", "Sale", "apply_taxes_checkbox")->setChecked(true);
    counter::set_page_value(
        testsupport::stock_widgets(*win), "Ziynet", "Sale", "selected_taxes",
        QVariantList{QVariantMap{{"id", tax.id}, {"name", "KDV"}, {"rate", 20}, {"type", "percent"}}});
    // 2 x 4500 = 9000, and 20 percent tax of 1800 makes the 10800 paid below. The sales row and
    // the money row store the total with tax, while the line details keep 9000.
    add_line("Ziynet", "Sale", "Çeyrek", "2", "4500");
    party("Ziynet", "Sale", "Ayşe Kaya");
    ASSERT_TRUE(complete("Ziynet", "Sale", countertest::paying("cash - Ana Kasa", "10800")));

    // Three coins bought with no party.
    add_line("Ziynet", "Purchase", "Çeyrek", "3", "4000");
    // There is no party() call before this one, and the person field of this page has not been
    // touched earlier in the day. 3 x 4000 = 12000 is paid in full, so no debt is left without a
    // person to carry it.
    ASSERT_TRUE(complete("Ziynet", "Purchase", countertest::paying("cash - Ana Kasa", "12000")));

    // Scrap bought partly on credit, then part of it sold against old gold taken in and cash.
    add_line("Scrap", "Purchase", "22 Ayar Hurda", "5.5", "2100");
    party("Scrap", "Purchase", "Toptancı Ali");
    // 5.5 x 2100 = 11550, so 5000 in cash leaves 6550 on credit. The statement line stores it in
    // the second amount column, while the 14975 owed for the bracelet stands in the first.
    ASSERT_TRUE(complete("Scrap", "Purchase", countertest::paying("cash - Ana Kasa", "5000", true)));

    // 3 x 2600 = 7800 is met by one unit of old gold at 1500 and 6300 in cash, so nothing is owed.
    // Of the 5.5 bought, 2.5 stay in stock at their cost of 2100.
    add_line("Scrap", "Sale", "22 Ayar Hurda", "3", "2600");
    party("Scrap", "Sale", "Ayşe Kaya");
    ASSERT_TRUE(complete("Scrap", "Sale", [](counter::PaymentDialog& d) {
      QCoreApplication::processEvents();
      countertest::fill_goods_part(d, QStringLiteral("14 Ayar Hurda"), kVitrin, QStringLiteral("1"),
                                   QStringLiteral("1500"));
      // Each part is added before the next one is filled in, because both go through the same
      // dialog. Goods first and cash second is also the order in the stored payment text and in
      // the exchange items.
      d._add_payment_part();
      countertest::fill_cash_part(d, QStringLiteral("cash - Ana Kasa"), QStringLiteral("6300"));
      d._add_payment_part();
      d.accept();
    }));
  }

  // Every column of every row of `table`, as the server writes it out, one line per row.
  QStringList table_rows(const QString& table) {
    // The column names come from the schema, so a column added to a table changes the dump instead
    // of going unnoticed. NULL is written as <null> because CONCAT_WS skips NULL arguments, and
    // the later columns would then move one place to the left. An empty string shows as two bars
    // side by side.
    QStringList columns;
    // The write orders number rows as they were written, which the lists' own tests check.
    for (const core::Row& row : db().fetch_all(QStringLiteral("SELECT column_name AS c FROM information_schema.columns "
                                                              "WHERE table_schema = DATABASE() AND table_name = %s "
                                                              "AND column_name NOT IN ('entry_order', 'sell_order') "
                                                              "ORDER BY ordinal_position"),
                                               {table}))
      columns << QStringLiteral("COALESCE(CAST(`%1` AS CHAR), '<null>')").arg(row.value("c").toString());
    QStringList out;
    // Table and column names cannot be bound as query parameters, so they are joined into the
    // text; they come from kTables and the schema query above. The rows arrive in no promised
    // order, and dump() sorts them.
    for (const core::Row& row :
         db().fetch_all(QStringLiteral("SELECT CONCAT_WS('|', ") + columns.join(QStringLiteral(", ")) +
                        QStringLiteral(") AS v FROM ") + table))
      out << row.value("v").toString();
    return out;
  }

  // The rows of every table with ids and drawn barcodes numbered by first appearance and clock
  // readings left out; rows of a table in the order of their text with those left blank.
  QString dump() {
    // The alternatives are, in order, a lower-case hexadecimal id, a barcode starting with SYS-, a
    // year-first date and time with an optional fraction, and a day-first date and time to the
    // minute. B-1 and B-2 match none of them and stay readable.
    static const QRegularExpression varying(QStringLiteral(
        "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}|SYS-[0-9A-Za-z]+|"
        "[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?|"
        "[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}"));
    // A date without a time is not caught by the pattern, so the current day is replaced on its
    // own, in the day-first and the year-first form.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString today_iso = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // One map serves all the tables, so an id keeps its number wherever it turns up. <id0> is the
    // statement line of the bracelet sale and returns in its money row and in the barcode's
    // history, which makes the links between rows part of the comparison. Changing the order of
    // kTables renumbers the ids.
    QMap<QString, QString> tokens;
    QString out;
    for (const QString& table : kTables) {
      QStringList rows = table_rows(table);
      // The text is taken by value because replace() changes it in place. Sorting on the blanked
      // text keeps the drawn ids from deciding the order. Rows that are equal once blanked, like
      // the two Bilezik purchases in stock_movements, may come in either order, since their own
      // ids occur nowhere else.
      const auto blank = [](QString text) { return text.replace(varying, QStringLiteral("<>")); };
      std::stable_sort(rows.begin(), rows.end(), [&](const QString& a, const QString& b) { return blank(a) < blank(b); });
      out += table + QLatin1Char('\n');
      for (QString row : rows) {
        QString numbered;
        qsizetype at = 0;
        // Rebuilds the row from left to right: the text between the previous match and this one is
        // copied, then the replacement is added. The position in "at" marks the end of what has
        // been handled.
        for (auto match = varying.globalMatch(row); match.hasNext();) {
          const QRegularExpressionMatch m = match.next();
          numbered += row.mid(at, m.capturedStart() - at);
          // Both date patterns contain a colon, while ids and drawn barcodes cannot, so the colon
          // alone tells the two groups apart.
          if (m.captured().contains(QLatin1Char(':'))) {
            numbered += QStringLiteral("<clock>");
          } else {
            // The size of the map before the insert is the next free number, so the first id found
            // becomes <id0> and a repeated one gets its old number back.
            if (!tokens.contains(m.captured()))
              tokens.insert(m.captured(), QStringLiteral("<id") + QString::number(tokens.size()) + QLatin1Char('>'));
            numbered += tokens.value(m.captured());
          }
          at = m.capturedEnd();
        }
        // Adds what follows the last match; a row without a match is copied whole here.
        numbered += row.mid(at);
        // By now dates with a time have become <clock>, so this touches only dates that stand
        // alone.
        numbered.replace(today, QStringLiteral("<today>")).replace(today_iso, QStringLiteral("<today-iso>"));
        out += numbered + QLatin1Char('\n');
      }
    }
    return out;
  }

  countertest::ModalDriver modals;
};

// Captured from the day above before the counter's posting took typed values; since then a
// piece's sale movement also names the statement line that sold it ("record").
const char* const kGolden = R"GOLDEN(customer_history_events
<id0>|<id1>||Ayşe Kaya|<clock>|Product Satis (POS)|{"main_desc": "Bilezik (Satis) - Ayşe Kaya", "mode": "ProductSale (POS)", "main_product": "Bilezik", "main_qty": 1.0, "main_depot": "Vitrin", "details_json": [{"urun": "Bilezik", "miktar": 12.3, "birim_fiyat": 3250.0, "para_birimi": "TRY", "net": 39975.0, "toplam": 39975.0, "barkod": "B-2", "gram": 12.3, "saflik": "22"}], "exchange_items": [{"amount": 25000.0, "type": "TRY", "method": "cash", "currency": "TRY", "total_val": 25000.0, "amount_base": 25000.0}], "tax_snapshot": {"currency": "TRY", "subtotal": 39975.0, "tax_total": 0.0, "grand_total": 39975.0, "tax_profile_id": "", "apply_taxes": false}}|14975.0000|0.0000|TRY|14975.0000|<id2>|<clock>
<id3>|<id1>||Ayşe Kaya|<clock>|Scrap Satis (POS)|{"main_desc": "22 Ayar Hurda (Satis) - Ayşe Kaya", "mode": "ScrapSale (POS)", "main_product": "22 Ayar Hurda", "main_qty": 3.0, "main_depot": "Vitrin", "details_json": [{"urun": "22 Ayar Hurda", "miktar": 3.0, "birim_fiyat": 2600.0, "para_birimi": "TRY", "net": 7800.0, "toplam": 7800.0, "gram": 3.0}], "exchange_items": [{"amount": 1.0, "type": "14 Ayar Hurda", "method": "product", "currency": "14 Ayar Hurda", "total_val": 1500.0, "amount_base": 1500.0}, {"amount": 6300.0, "type": "TRY", "method": "cash", "currency": "TRY", "total_val": 6300.0, "amount_base": 6300.0}], "tax_snapshot": {"currency": "TRY", "subtotal": 7800.0, "tax_total": 0.0, "grand_total": 7800.0, "tax_profile_id": "", "apply_taxes": false}}|0.0000|0.0000|TRY|0.0000|<id4>|<clock>
<id5>|<id1>||Ayşe Kaya|<clock>|Ziynet Satis (POS)|{"main_desc": "Çeyrek (Satis) - Ayşe Kaya", "mode": "ZiynetSale (POS)", "main_product": "Çeyrek", "main_qty": 2.0, "main_depot": "Vitrin", "details_json": [{"urun": "Çeyrek", "miktar": 2.0, "birim_fiyat": 4500.0, "para_birimi": "TRY", "net": 9000.0, "toplam": 9000.0, "gram": 2.0}], "exchange_items": [{"amount": 10800.0, "type": "TRY", "method": "cash", "currency": "TRY", "total_val": 10800.0, "amount_base": 10800.0}], "tax_snapshot": {"currency": "TRY", "subtotal": 9000.0, "tax_total": 1800.0, "grand_total": 10800.0, "tax_profile_id": "", "apply_taxes": true}}|0.0000|0.0000|TRY|0.0000|<id6>|<clock>
<id7>|<id1>||N/A|<clock>|Ziynet Alis (POS)|{"main_desc": "Çeyrek (Alis) - N/A", "mode": "ZiynetPurchase (POS)", "main_product": "Çeyrek", "main_qty": 3.0, "main_depot": "Vitrin", "details_json": [{"urun": "Çeyrek", "miktar": 3.0, "birim_fiyat": 4000.0, "para_birimi": "TRY", "net": 12000.0, "toplam": 12000.0, "gram": 3.0}], "exchange_items": [{"amount": 12000.0, "type": "TRY", "method": "cash", "currency": "TRY", "total_val": 12000.0, "amount_base": 12000.0}], "tax_snapshot": {"currency": "TRY", "subtotal": 12000.0, "tax_total": 0.0, "grand_total": 12000.0, "tax_profile_id": "", "apply_taxes": false}}|0.0000|0.0000|TRY|0.0000|<null>|<clock>
<id8>|<id1>||Toptancı Ali|<clock>|Product Alis (POS)|{"main_desc": "Bilezik, Bilezik (Alis) - Toptancı Ali", "mode": "ProductPurchase (POS)", "main_product": "Bilezik, Bilezik", "main_qty": 2.0, "main_depot": "Vitrin", "details_json": [{"urun": "Bilezik", "miktar": 10.5, "birim_fiyat": 2800.0, "para_birimi": "TRY", "net": 29400.0, "toplam": 29400.0, "barkod": "B-1", "gram": 10.5, "saflik": "22"}, {"urun": "Bilezik", "miktar": 12.3, "birim_fiyat": 2800.0, "para_birimi": "TRY", "net": 34440.0, "toplam": 34440.0, "barkod": "B-2", "gram": 12.3, "saflik": "22"}], "exchange_items": [{"amount": 63840.0, "type": "TRY", "method": "cash", "currency": "TRY", "total_val": 63840.0, "amount_base": 63840.0}], "tax_snapshot": {"currency": "TRY", "subtotal": 63840.0, "tax_total": 0.0, "grand_total": 63840.0, "tax_profile_id": "", "apply_taxes": false}}|0.0000|0.0000|TRY|0.0000|<null>|<clock>
<id9>|<id1>||Toptancı Ali|<clock>|Scrap Alis (POS)|{"main_desc": "22 Ayar Hurda (Alis) - Toptancı Ali", "mode": "ScrapPurchase (POS)", "main_product": "22 Ayar Hurda", "main_qty": 5.5, "main_depot": "Vitrin", "details_json": [{"urun": "22 Ayar Hurda", "miktar": 5.5, "birim_fiyat": 2100.0, "para_birimi": "TRY", "net": 11550.0, "toplam": 11550.0, "gram": 5.5}], "exchange_items": [{"amount": 5000.0, "type": "TRY", "method": "cash", "currency": "TRY", "total_val": 5000.0, "amount_base": 5000.0}], "tax_snapshot": {"currency": "TRY", "subtotal": 11550.0, "tax_total": 0.0, "grand_total": 11550.0, "tax_profile_id": "", "apply_taxes": false}}|0.0000|6550.0000|TRY|6550.0000|<null>|<clock>
financial_transactions
<id10>|<id1>|<id11>|<today-iso>|Expense|12000.0000|TRY|12000.0000|Çeyrek (Alis) - N/A|<null>|<id7>|0|<clock>|<clock>
<id12>|<id1>|<id11>|<today-iso>|Expense|5000.0000|TRY|5000.0000|22 Ayar Hurda (Alis) - Toptancı Ali|<id13>|<id9>|0|<clock>|<clock>
<id14>|<id1>|<id11>|<today-iso>|Expense|63840.0000|TRY|63840.0000|Bilezik, Bilezik (Alis) - Toptancı Ali|<id13>|<id8>|0|<clock>|<clock>
<id15>|<id1>|<id11>|<today-iso>|Income|10800.0000|TRY|10800.0000|Çeyrek (Satis) - Ayşe Kaya|<id16>|<id5>|0|<clock>|<clock>
<id17>|<id1>|<id11>|<today-iso>|Income|25000.0000|TRY|25000.0000|Bilezik (Satis) - Ayşe Kaya|<id16>|<id0>|0|<clock>|<clock>
<id18>|<id1>|<id11>|<today-iso>|Income|6300.0000|TRY|6300.0000|22 Ayar Hurda (Satis) - Ayşe Kaya|<id16>|<id3>|0|<clock>|<clock>
sales
<id6>|<id1>|<today-iso>|Ayşe Kaya|10800.0000|TRY|cash - Ana Kasa|[{"product_id": "<id19>", "type": "Çeyrek", "quantity": 2, "quantity_gr": 2.0, "unit_price": 4500.0, "currency": "TRY", "subtotal": 9000.0, "depot_name": "Vitrin", "is_product_mode": false, "line_count": 2, "cost_price_base": 3900.0}]|0|<clock>|<clock>
<id2>|<id1>|<today-iso>|Ayşe Kaya|39975.0000|TRY|cash - Ana Kasa, On Credit|[{"product_id": "<id20>", "type": "Bilezik", "quantity": 1.0, "quantity_gr": 12.3, "unique_barcode": ["B-2"], "unit_price": 3250.0, "currency": "TRY", "subtotal": 39975.0, "depot_name": "Vitrin", "is_product_mode": true, "karat": "22", "milyem": 0.916, "has_gram": 11.323, "cost_price_base": 2800.0}]|0|<clock>|<clock>
<id4>|<id1>|<today-iso>|Ayşe Kaya|7800.0000|TRY|ürün: 14 Ayar Hurda, cash - Ana Kasa|[{"product_id": "<id21>", "type": "22 Ayar Hurda", "quantity": 3.0, "quantity_gr": 3.0, "unit_price": 2600.0, "currency": "TRY", "subtotal": 7800.0, "depot_name": "Vitrin", "is_product_mode": true, "line_count": 1, "cost_price_base": 2100.0}]|0|<clock>|<clock>
tax_applications
<id22>|sales|<id2>|<id1>|39975.0000|0.0000|39975.0000|TRY|{"version": 2, "apply_taxes": false, "currency": "TRY", "customer_name": "Ayşe Kaya", "note": "Product Satış", "subtotal": 39975.0, "tax_total": 0.0, "grand_total": 39975.0, "applied_taxes_summary": "", "taxes": [], "fixed_items": [], "lines": [{"name": "Bilezik", "qty": 12.3, "unit_price": 3250.0, "line_subtotal": 39975.0, "line_tax_total": 0.0, "line_total": 39975.0, "tax_items": []}], "source_table": "sales", "source_id": "<id2>", "tax_application_id": "<id22>"}|<clock>
<id23>|sales|<id4>|<id1>|7800.0000|0.0000|7800.0000|TRY|{"version": 2, "apply_taxes": false, "currency": "TRY", "customer_name": "Ayşe Kaya", "note": "Scrap Satış", "subtotal": 7800.0, "tax_total": 0.0, "grand_total": 7800.0, "applied_taxes_summary": "", "taxes": [], "fixed_items": [], "lines": [{"name": "22 Ayar Hurda", "qty": 3.0, "unit_price": 2600.0, "line_subtotal": 7800.0, "line_tax_total": 0.0, "line_total": 7800.0, "tax_items": []}], "source_table": "sales", "source_id": "<id4>", "tax_application_id": "<id23>"}|<clock>
<id24>|sales|<id6>|<id1>|9000.0000|1800.0000|10800.0000|TRY|{"version": 2, "apply_taxes": true, "currency": "TRY", "customer_name": "Ayşe Kaya", "note": "Ziynet Satış", "subtotal": 9000.0, "tax_total": 1800.0, "grand_total": 10800.0, "applied_taxes_summary": "KDV", "taxes": [{"tax_id": "<id25>", "name": "KDV", "type": "percent", "rate": 20.0, "amount": 1800.0}], "fixed_items": [], "lines": [{"name": "Çeyrek", "qty": 2.0, "unit_price": 4500.0, "line_subtotal": 9000.0, "line_tax_total": 1800.0, "line_total": 10800.0, "tax_items": [{"tax_id": "<id25>", "amount": 1800.0}]}], "source_table": "sales", "source_id": "<id6>", "tax_application_id": "<id24>"}|<clock>
stock_items
<id26>|<id1>|<id27>|Product|14 Ayar Hurda|1.0000|0.0000|1500.0000||0|<clock>|<clock>
<id28>|<id1>|<id27>|Product|Bilezik|1.0000|10.5000|2800.0000|B-1|0|<clock>|<clock>
<id29>|<id1>|<id27>|Scrap|22 Ayar Hurda|2.5000|0.0000|2100.0000||0|<clock>|<clock>
<id30>|<id1>|<id27>|Ziynet|Çeyrek|3.0000|0.0000|4000.0000||0|<clock>|<clock>
<id31>|<id1>|<id27>|Ziynet|Çeyrek|3.0000|5.0000|3900.0000||0|<clock>|<clock>
barcode_history
<id32>|<id1>|B-1|Bilezik|10.5000|22|<clock>|Toptancı Ali|2800.0000|POS Alis|0|<null>||0.0000||[{"date": "<clock>", "from": "Toptancı Ali", "to": "Merkez", "desc": "İlk Giriş (POS Alis)", "user": "Sistem", "gram": 10.5, "price": 2800.0}]|<clock>|<clock>
<id33>|<id1>|B-2|Bilezik|12.3000|22|<clock>|Toptancı Ali|2800.0000|POS Alis|1|<clock>|Ayşe Kaya|3250.0000|POS Satis|[{"date": "<clock>", "from": "Toptancı Ali", "to": "Merkez", "desc": "İlk Giriş (POS Alis)", "user": "Sistem", "gram": 12.3, "price": 2800.0}, {"date": "<clock>", "from": "Vitrin", "to": "Ayşe Kaya", "desc": "Satış/Çıkış (POS Satis)", "user": "Sistem", "event": "sell", "depot": "Vitrin", "target": "Ayşe Kaya", "method": "POS Satis", "price": 3250.0, "gram": 12.3, "cost": 2800.0, "record": "<id0>"}]|<clock>|<clock>
stock_movements
<id34>|<id1>|<clock>|Product|14 Ayar Hurda|Alis|1.0000|Ayşe Kaya|Vitrin|Takas Tahsilat|Admin|<clock>
<id35>|<id1>|<clock>|Product|Bilezik|Alis|1.0000|Toptancı Ali|Vitrin|Alis Fisi|Admin|<clock>
<id36>|<id1>|<clock>|Product|Bilezik|Alis|1.0000|Toptancı Ali|Vitrin|Alis Fisi|Admin|<clock>
<id37>|<id1>|<clock>|Product|Bilezik|Satis|1.0000|Vitrin|Ayşe Kaya|Satis Fisi|Admin|<clock>
<id38>|<id1>|<clock>|Scrap|22 Ayar Hurda|Alis|5.5000|Toptancı Ali|Vitrin|Alis Fisi|Admin|<clock>
<id39>|<id1>|<clock>|Scrap|22 Ayar Hurda|Satis|3.0000|Vitrin|Ayşe Kaya|Satis Fisi|Admin|<clock>
<id40>|<id1>|<clock>|Ziynet|Çeyrek|Alis|3.0000|N/A|Vitrin|Alis Fisi|Admin|<clock>
<id41>|<id1>|<clock>|Ziynet|Çeyrek|Satis|2.0000|Vitrin|Ayşe Kaya|Satis Fisi|Admin|<clock>
)GOLDEN";

TEST_F(CounterRows, ADayOfSalesAndPurchasesStoresTheSameRows) {
  // Without this wrapper a failed step would end run_the_day() early and the test would go on to
  // compare the rows of half a day.
  ASSERT_NO_FATAL_FAILURE(run_the_day());
  // A prompt during the day means that some step was questioned or refused, and its title and text
  // are printed to show which.
  EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt_title().toStdString() << ": " << last_prompt_text().toStdString();
  // The comparison is on UTF-8 bytes. The expected text starts right after its opening delimiter
  // and ends with a newline, matching dump(), which ends each table name and each row with one.
  EXPECT_EQ(dump().toStdString(), std::string(kGolden));
}

}  // namespace
