// A shop on a Turkish desktop (tr_TR.UTF-8: a decimal comma in the C library, Turkish in Qt's
// default locale) sees the figures a shop under C sees: the dashboard rates, the stock page, the
// cash page and profit and loss over a seeded sale of a weighed piece, on screen and in the PDF and
// workbook written from it. One process reads every screen under C, then again under the shop's
// locale.

#include "core/config.h"
#include "core/json_writer.h"
#include "modules/sales/cart_line.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/report_files.h"
#include "support/scoped_desktop_locale.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "tests/ui/reports/report_tab_fixture.h"
#include "ui/context/app_services.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_widgets.h"
#include "ui/stock_status/stock_status_screen.h"
#include "ui/window/main_window.h"
#include "ui/window/shell_widgets.h"
#include "ui/window/ui_builder.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

namespace {

using testsupport::part;

// Handed to choose() before the report is filtered, so the rows and cards read afterwards are
// those of profit and loss.
constexpr int kProfitLoss = 1;

// One fixture object serves both passes of the test. The window is built and destroyed in each
// pass, while the seeded rows stay in the database between them, so both passes read the same
// records and can differ only in how figures are parsed and written.
class ShopLocaleScreens : public reporttest::ReportTabTest {
 protected:
  void SetUp() override {
    ReportTabTest::SetUp();
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
    // The dashboard shows the rates the window fetches; every amount here is in lira, so a refresh
    // of the window's own changes no figure.
    serve_rates(true);
  }

  // A weighed bracelet in stock, a sale of another one at 37,012.50 paid into the main cash
  // account, and a rent of 1,250.25 paid out of it in March 2025.
  void seed() {
    // Needs an open window: the depot name, the stock manager and the database rows below all go
    // through services that exist once open() has run.
    AppServices& app = part<AppServices>(*win);
    core::db::StockItem piece{.item_type = QStringLiteral("Bilezik"), .quantity = 1,
                              .depot_name = app.depot_manager->get_depot_names().value(0)};
    // The stock value comes from weight times price per gram: 8.75 × 2857.142857 =
    // 24,999.99999875, which the screens show as 25,000.00. Both numbers have a fraction, so a
    // decimal point misread on the way would change the total.
    piece.quantity_gr = 8.75;
    piece.purchase_price_base = 2857.142857;
    piece.unique_barcode = QStringLiteral("BLZ-875");
    app._get_stock_manager(QStringLiteral("Product"))->add_item(piece);

    // The figures agree with each other: 8.75 g × 4230 = 37012.5 for the subtotal, and 8.75 × 916
    // / 1000 = 8.015 for has_gram. The barcode differs from that of the stocked piece, which
    // therefore stays on the stock page beside the sale.
    sales::CartLine::Piece sold{.product_id = core::new_uuid(), .type = QStringLiteral("Bilezik"), .grams = 8.75,
                                .barcode = QStringLiteral("BLZ-874"), .unit_price = 4230, .currency = QStringLiteral("TRY"),
                                .subtotal = 37012.5, .depot_name = piece.depot_name, .karat = QStringLiteral("22"),
                                .milyem = 916, .has_gram = 8.015, .cost_price_base = 2857.142857};
    const QString products = QString::fromStdString(
        core::json::dumps_compact(sales::Json::array({sales::CartLine::piece(sold).json()})));
    // Three records hang together by id: the history event points to the sale through related_id,
    // and the income entry below points to the event, not to the sale, through related_record_id.
    const QString sale = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO sales (id, profile_id, sale_date, customer_full_name, total_amount, currency, "
                       "products_json) VALUES (%s, %s, '2025-03-05', 'Ayşe Yılmaz', 37012.50, 'TRY', %s)"),
        {sale, profile_id, products});
    const QString event = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                       "description, currency, related_id) VALUES (%s, %s, 'Ayşe Yılmaz', '2025-03-05 11:00:00', "
                       "'Product Satis (POS)', '', 'TRY', %s)"),
        {event, profile_id, sale});
    // Amounts are passed as text with a decimal point, so no number is formatted under the current
    // locale while seeding. Since the currency is TRY, the same text serves as amount and
    // base_amount.
    const auto money = [&](const char* date, const char* type, const char* amount, const QString& description,
                           const QVariant& related) {
      db().execute_non_query(
          QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                         "transaction_type, amount, currency, base_amount, description, related_record_id, created_at) "
                         "VALUES (%s, %s, %s, %s, %s, %s, 'TRY', %s, %s, %s, %s)"),
          {core::new_uuid(), profile_id, cash_account_id(), QString::fromLatin1(date), QString::fromLatin1(type),
           QString::fromLatin1(amount), QString::fromLatin1(amount), description, related,
           QString::fromLatin1(date) + " 11:00:00"});
    };
    money("2025-03-05", "Income", "37012.50", QStringLiteral("Satış"), event);
    // The null QVariant leaves the rent without a related record. It lowers the net profit and the
    // cash balance but belongs to no sale.
    money("2025-03-20", "Expense", "1250.25", QStringLiteral("Kira"), QVariant());
  }

  // Joins the cells of a row with a bar and keeps empty ones, so a missing cell shifts nothing:
  // the stock line ends in a bare bar because its last cell is empty.
  static void add_rows(std::vector<std::string>& out, const std::string& label, const QList<QStringList>& rows) {
    for (const QStringList& row : rows) out.push_back(label + ": " + row.join(QLatin1Char('|')).toStdString());
  }
  static QList<QStringList> table_rows(QTableWidget* table) {
    QList<QStringList> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
      QStringList cells;
      // A cell that was never given an item reads as empty text, so the row keeps its full width.
      for (int c = 0; c < table->columnCount(); ++c) cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
      rows << cells;
    }
    return rows;
  }
  static QList<QStringList> model_rows(const QAbstractItemModel* model) {
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
      rows << cells;
    }
    return rows;
  }
  // Gives no rows when the widget is null or its layout is not a form. A field that is not a label
  // is written as "?", which keeps its place in the line.
  static QList<QStringList> form_rows(QWidget* widget) {
    QList<QStringList> rows;
    auto* form = qobject_cast<QFormLayout*>(widget ? widget->layout() : nullptr);
    for (int r = 0; form && r < form->rowCount(); ++r) {
      QStringList cells;
      for (const QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole}) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(r, role)->widget());
        cells << (label ? label->text() : QStringLiteral("?"));
      }
      rows << cells;
    }
    return rows;
  }

  // Opens a window (seeding on the first one) and reads every figure of the four screens and of
  // the profit and loss files, one line each.
  void read_screens(const QString& folder, std::vector<std::string>& out) {
    // Goes before open(), so that the window of this pass cannot start from rates the previous
    // pass left on disk.
    QFile::remove(core::get_app_data_directory() + QStringLiteral("/rates_cache.json"));
    open();
    // Seeding a second time would double the sale and the rent, so the flag lets only the first
    // pass do it.
    if (!seeded_) seed();
    seeded_ = true;
    AppServices& app = part<AppServices>(*win);
    app.display_currency = QStringLiteral("TRY");

    // An ASSERT here leaves only this function. The test has to ask HasFatalFailure() itself
    // before it goes on to the next pass.
    ASSERT_TRUE(win->currency_manager->_fetch_all_rates());
    win->_refresh_dashboard_widgets();
    QTableWidget* rates = win->ui_builder->dash_rates_table;
    // Keeps the event loop running until the table holds exactly nine rows, for at most a minute,
    // so the rates are not read from a half-filled table.
    ASSERT_TRUE(QTest::qWaitFor([rates] { return rates->rowCount() == 9; }, 60000));
    add_rows(out, "rates", table_rows(rates));

    part<StockStatusScreen>(*win)._update_generic_stock_list(QStringLiteral("Product"));
    const QVariantMap stock = testsupport::stock_widgets(*win).value(QStringLiteral("Product"));
    add_rows(out, "stock", table_rows(AppServices::registry_widget<QTableWidget>(stock, QStringLiteral("stock_table"))));
    out.push_back("stock total: " +
                  AppServices::registry_widget<QLabel>(stock, QStringLiteral("total_stock_value_label"))->text().toStdString());

    auto& finance = part<cash::FinanceManager>(*win);
    // The combo has to be filled first: findData() returns -1 for an account not yet listed, and
    // that index would clear the selection. The display is then updated for the account chosen
    // here.
    finance.update_all_account_combos();
    QComboBox* accounts = part<MoneyWidgets>(*win).cash_account_selector_combo;
    accounts->setCurrentIndex(accounts->findData(cash_account_id()));
    finance.update_cash_transaction_display();
    add_rows(out, "cash", model_rows(part<MoneyWidgets>(*win).cash_transaction_table->model()));
    add_rows(out, "cash summary", form_rows(part<MoneyWidgets>(*win).cash_summary_widget));

    // On screen, so that the files carry the summary of the cards in sight.
    win->show();
    part<ShellWidgets>(*win).tabs->setCurrentWidget(part<ShellWidgets>(*win).tools_tab_widget);
    // The period covers both seeded dates, 5 and 20 March. Period and report are set before
    // _filter_report(), which fills the model and the cards read below.
    set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    choose(kProfitLoss);
    manager()._filter_report();
    add_rows(out, "profit and loss", model_rows(&model()));
    for (QFrame* card : {part<ReportsWidgets>(*win).card1.data(), part<ReportsWidgets>(*win).card2.data(),
                         part<ReportsWidgets>(*win).card3.data()})
      out.push_back("card: " + card_title(card).toStdString() + "|" + card_value(card).toStdString());

    const QString pdf = folder + QStringLiteral("/kar-zarar.pdf");
    // The answer is put in place before the export, which takes its file name from the prompt.
    prompts.answer(pdf);
    manager()._export_report(QStringLiteral("pdf"));
    // Page layout breaks the text into lines; simplified() turns every run of white space into one
    // space, so the whole page compares as a single line.
    const QString pdf_words = testsupport::pdf_text(pdf).simplified();
    // Two empty texts would be equal and hide an export that wrote nothing readable.
    ASSERT_FALSE(pdf_words.isEmpty());
    out.push_back("pdf: " + pdf_words.toStdString());
    const QString xlsx = folder + QStringLiteral("/kar-zarar.xlsx");
    prompts.answer(xlsx);
    manager()._export_report(QStringLiteral("excel"));
    ASSERT_TRUE(QFile::exists(xlsx));
    // Lines come out six cells wide, which is why the summary row in the expected list ends in
    // four bars.
    add_rows(out, "xlsx", testsupport::xlsx_rows(xlsx, 10, 6));
    // Destroys the window while the locale of this pass is still in force; the next pass opens its
    // own.
    win.reset();
  }

  static bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  bool seeded_ = false;
};

TEST_F(ShopLocaleScreens, EveryFigureReadsAsUnderC) {
  QTemporaryDir c_folder, shop_folder;
  std::vector<std::string> under_c, under_shop;
  {
    const testsupport::ScopedDesktopLocale c("C");
    ASSERT_TRUE(c.taken());
    ASSERT_EQ(QLocale().language(), QLocale::C);
    read_screens(c_folder.path(), under_c);
  }
  // Stops here if the first pass broke off, as a partial list is no basis for comparison.
  ASSERT_FALSE(HasFatalFailure());
  {
    const testsupport::ScopedDesktopLocale shop(testsupport::kShopLocale);
    ASSERT_TRUE(shop.taken()) << testsupport::kShopLocale << " is not generated on this machine (scripts/setup makes it)";
    ASSERT_EQ(QLocale().language(), QLocale::Turkish);
    // Checks the C library apart from Qt, since each keeps its own locale. Without the comma in
    // force, equal lists would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    read_screens(shop_folder.path(), under_shop);
  }
  EXPECT_EQ(under_shop, under_c);

  // The figures themselves, so that a fault both runs share still shows.
  const std::vector<std::string> expected = {
      "rates: USD|34.12|34.20",
      "rates: Gram Altin|2,950.12|2,958.40",
      "stock: Bilezik|BLZ-875|Merkez|1|8.750|2,857.14 TRY /gr|25,000.00|",
      "stock total: Sayfa Toplamı: 25,000.00 TRY",
      "cash: |05.03.2025|Gelir|37,012.50 TRY|Satış",
      "cash: |20.03.2025|Gider|1,250.25 TRY|Kira",
      "cash summary: <b>TRY Net:</b>|35,762.25",
      "profit and loss: 05.03.2025|Ayşe Yılmaz|37,012.50 TRY|25,000.00|12,012.50|%32.5",
      "card: Toplam Gelir|37,012.50 TRY",
      "card: Brüt Kâr|12,012.50 TRY",
      "card: NET KÂR (Giderler: 1,250.25)|10,762.25 TRY",
      "xlsx: 05.03.2025|Ayşe Yılmaz|37,012.50 TRY|25,000.00|12,012.50|%32.5",
      "xlsx: ÖZET 3|NET KÂR (Giderler: 1,250.25): 10,762.25 TRY||||",
      "pdf: Kâr / Zarar Raporu Tarih Müşteri Satış Tutarı Maliyet Brüt Kâr Marj % 05.03.2025 Ayşe Yılmaz "
      "37,012.50 TRY 25,000.00 12,012.50 %32.5 ÖZET 1: Toplam Gelir: 37,012.50 TRY ÖZET 2: Brüt Kâr: 12,012.50 TRY "
      "ÖZET 3: NET KÂR (Giderler: 1,250.25): 10,762.25 TRY Sayfa 1",
  };
  // Worked from the seed: gross profit is 37,012.50 − 25,000.00 = 12,012.50, a margin of 12,012.50
  // / 37,012.50 = 32.5 %. Less the rent of 1,250.25 the net is 10,762.25, and the cash account
  // keeps 37,012.50 − 1,250.25 = 35,762.25.
  for (const std::string& line : expected) EXPECT_TRUE(has_line(under_shop, line)) << line;
}

}  // namespace
