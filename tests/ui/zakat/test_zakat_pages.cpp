// The zakat tab as the user meets it: the store page's Calculate button with its cards, table and
// boxes, the guest form's rows and result, the pages each permission opens, and both pages without
// prices.

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "support/fixed_clock.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/window/main_window.h"
#include "ui/window/ui_builder.h"
#include "zakat_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace zakattest {
namespace {

// Positions in a guest row's type combo, passed to setCurrentIndex by fill_row. They have to
// follow the order of the combo's entries, or the tests fill in another kind of asset than they
// name.
constexpr int kCash = 0;
constexpr int kGold = 1;
constexpr int kSilver = 2;

// Builds the exact rich text the guest label is compared with, spaces and line breaks included.
// `amounts` needs six formatted entries in this order: gold, silver, cash, debt, net wealth,
// nisab. The text ends in eight spaces after a newline, and the due box of a positive result is
// appended straight after them.
QString result_block(const QString& colour, const QString& status, const QStringList& amounts) {
  const QString i8(8, ' '), i12(12, ' ');
  return "\n" + i8 + "<h2 style=\"color:" + colour + "; text-align:center;\">" + status + "</h2>\n" + i8 +
         "<table border=\"0\" cellpadding=\"5\" width=\"100%\" style=\"font-size:14px;\">\n" + i12 +
         "<tr><td><b>Altın Değeri:</b></td><td align=\"right\">" + amounts[0] + "</td></tr>\n" + i12 +
         "<tr><td><b>Gümüş Değeri:</b></td><td align=\"right\">" + amounts[1] + "</td></tr>\n" + i12 +
         "<tr><td><b>Nakit Varlık:</b></td><td align=\"right\">" + amounts[2] + "</td></tr>\n" + i12 +
         "<tr><td style=\"color:red;\"><b>Düşülen Borç:</b></td><td align=\"right\" style=\"color:red;\">" +
         amounts[3] + "</td></tr>\n" + i12 + "<tr><td colspan=\"2\"><hr></td></tr>\n" + i12 +
         "<tr><td><b>NET VARLIK:</b></td><td align=\"right\"><b>" + amounts[4] + "</b></td></tr>\n" + i12 +
         "<tr><td><i>Nisap Sınırı (85g):</i></td><td align=\"right\"><i>" + amounts[5] + "</i></td></tr>\n" + i8 +
         "</table>\n" + i8;
}

// Adds the guest form's steps to the shared fixture, which supplies the window, the screen, the
// database helpers and the recorded message boxes.
class ZakatPagesTest : public ZakatTest {
 protected:
  // The guest row at `index` set to a type, detail entry and amount, as the user does.
  void fill_row(int index, int type, int detail, double amount) {
    const auto& row = screen().guest_asset_rows.at(index);
    // The type goes first because changing it refills the detail combo and sets the spin box's
    // decimals. A detail chosen earlier would be lost, and grams such as 1.234 would be rounded to
    // two places while the row still stood on cash.
    row.type_combo->setCurrentIndex(type);
    row.detail_combo->setCurrentIndex(detail);
    row.amount_spin->setValue(amount);
  }
  // Calculate as the button does: disabled until the rates fetch has answered and the summary is in.
  static void calculate_guest(ZakatScreen& page) {
    page._calculate_guest_zakat();
    // The button going off is the sign that the calculation has started. Without this check the
    // wait below could pass at once on a button that was never disabled, and the caller would read
    // the previous result. A failed ASSERT leaves this helper, not the calling test.
    ASSERT_FALSE(page.guest_calculate_button->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&page] { return page.guest_calculate_button->isEnabled(); }, 60000));
  }
  // Reads the entries in combo order, so comparing the list checks their order as well as their
  // texts.
  QStringList detail_texts(int index) {
    QStringList out;
    const auto& row = screen().guest_asset_rows.at(index);
    for (int i = 0; i < row.detail_combo->count(); ++i) out << row.detail_combo->itemText(i);
    return out;
  }
};

TEST_F(ZakatPagesTest, StorePageFillsCardsAndTable) {
  // Today equals the start date set below, so no day of the year has passed and the result card
  // counts the full 354 days.
  testsupport::FixedClock clock(QDateTime(QDate(2025, 6, 15), QTime(9, 0)));
  open();
  // The stock entry added next carries only a type, a name and quantities; the 22 karat gold shown
  // in its table row comes from this definition.
  define(testsupport::part<AppServices>(*win).product_manager, QStringLiteral("Bilezik"), QStringLiteral("Altın"),
         QStringLiteral("22"));
  add_stock(QStringLiteral("Product"), QStringLiteral("Bilezik"), 1, 10);
  add_stock(QStringLiteral("Ziynet"), QStringLiteral("Çeyrek Altın"), 2);
  add_balance(1234.5, QStringLiteral("USD"));
  add_debt(QStringLiteral("Payable"), QStringLiteral("Toptancı"), QStringLiteral("Cash"), 1000, 0,
           QStringLiteral("TRY"));
  ZakatScreen& page = screen();
  page.zakat_start_date->setDate(QDate(2025, 6, 15));

  // The answer is queued before the call because the calculation ends in a message box, which
  // takes its reply from here.
  prompts.answer(0);
  page._calculate_zakat();

  // Calculating also stores the chosen start date, as day.month.year text.
  EXPECT_EQ(testsupport::part<AppServices>(*win).settings_manager->get_setting("zakat_nisap_date").toString(),
            "15.06.2025");
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Information);
  EXPECT_EQ(prompts.calls()[0].title, "Hesaplama Tamamlandı");
  EXPECT_EQ(prompts.calls()[0].text, "Nisap sınırının altındasınız.\n\nDetaylı döküm tabloya yansıtılmıştır.");

  // 10 g at 916 and 2 × 1.75 g at 916: 12.366 g at 3,000; 1,234.50 dollars at 30; 1,000 owed.
  const double gross = 12.366 * 3000 + 37035;
  // Gross is 12.366 × 3,000 = 37,098 plus 37,035, so 74,133; less the debt of 1,000 the net is
  // 73,133. That is under the nisab of 85 g × 3,000 = 255,000, so the result card shows a grey
  // text in place of an amount.
  const struct {
    QFrame* card;
    QString title;
    QString value;
    QString colour;
  } cards[] = {
      {page.lbl_zakat_assets, "Brüt Varlık", core::format_number(gross) + " TRY", "#388E3C"},
      {page.lbl_zakat_debts, "Düşülecek Borçlar", "-1,000 TRY", "#D32F2F"},
      {page.lbl_zakat_net, "Net Zekât Matrahı", core::format_number(gross - 1000) + " TRY", "#1976D2"},
      {page.lbl_zakat_result, "Ödenecek (354 gün kaldı)", "NİSAP ALTI", "gray"},
  };
  for (const auto& c : cards) {
    EXPECT_EQ(card_title(c.card), c.title);
    EXPECT_EQ(card_value(c.card), c.value) << c.title.toStdString();
    EXPECT_EQ(card_style(c.card), "font-size: 16px; color: " + c.colour + "; font-weight: bold;");
  }

  // Pure weight is weight times fineness: 10 × 0.916 = 9.160 g gives 27,480, and 2 × 1.75 × 0.916
  // = 3.206 g gives 9,618. Dollars are turned into lira at 30. The debt comes last with a minus,
  // and the four values add up to the net card's 73,133.
  const QList<QStringList> expected{
      {"Altın", "Bilezik", "22 (916)", "10 gr", "9.160 gr", "27,480 TRY"},
      {"Ziynet", "Çeyrek Altın (2 Adet)", "22 (x1.75g)", "3.50", "3.206 gr", "9,618 TRY"},
      {"Nakit", "Ana Kasa", "USD", "1,234.50 USD", "-", "37,035 TRY"},
      {"Borç", "Toptancı", "-", "0 gr", "-", "-1,000 TRY"},
  };
  EXPECT_EQ(table_rows(), expected);
  // Column 5 holds the value. The debt in row 3 is red, while the cash in row 2 stands for an
  // asset that must not be.
  EXPECT_EQ(cell_colour(3, 5), QColor("red"));
  EXPECT_NE(cell_colour(2, 5), QColor("red"));
  EXPECT_EQ(table_model().headerData(5, Qt::Horizontal).toString(), "Value (TRY)");

  // A second run over the same records must replace the rows; a table that was appended to would
  // hold eight.
  prompts.answer(0);
  page._calculate_zakat();
  EXPECT_EQ(table_rows(), expected);
}

// Debts are shown deducted, with a minus; an amount that shows as zero has none.
TEST_F(ZakatPagesTest, StoreDebtsCardHasNoMinusBeforeZero) {
  testsupport::FixedClock clock(QDateTime(QDate(2025, 6, 15), QTime(9, 0)));
  open();
  add_balance(5000, QStringLiteral("TRY"));
  ZakatScreen& page = screen();
  page.zakat_start_date->setDate(QDate(2025, 6, 15));
  struct Case {
    const char* what;
    double total, paid;  // a payable added before the calculation; none when the total is 0
    const char* shown;
  };
  // The cases build on each other, since debts are not removed between them. The thousandth left
  // by the third is still owed in the fourth, making 750.001, which is why that card reads -750.00
  // and not -750. A remainder of 0.001 is not zero, so it shows decimals, yet it rounds to zero
  // and must lose its minus.
  const Case cases[] = {
      {"no debts", 0, 0, "0 TRY"},
      {"a debt paid in full but not closed", 1000, 1000, "0 TRY"},
      {"a thousandth left", 1000, 999.999, "0.00 TRY"},
      {"750 more owed", 750, 0, "-750.00 TRY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case adds no record at all, which differs from the second, where a record exists
    // with nothing left to pay.
    if (c.total > 0)
      add_debt(QStringLiteral("Payable"), QStringLiteral("Toptancı"), QStringLiteral("Cash"), c.total, c.paid,
               QStringLiteral("TRY"));
    prompts.answer(0);
    page._calculate_zakat();
    EXPECT_EQ(card_title(page.lbl_zakat_debts), "Düşülecek Borçlar");
    EXPECT_EQ(card_value(page.lbl_zakat_debts), QString::fromUtf8(c.shown));
  }
}

TEST_F(ZakatPagesTest, StorePageDueAndZakatYear) {
  testsupport::FixedClock clock(QDateTime(QDate(2025, 6, 15), QTime(9, 0)));
  open();
  add_balance(300000, QStringLiteral("TRY"));
  ZakatScreen& page = screen();
  page._set_zakat_date_last_year();
  // 25 June 2024 lies 355 days before the fixed today, one more than the 354 of the countdown, so
  // the year counts as complete.
  EXPECT_EQ(page.zakat_start_date->date(), QDate(2024, 6, 25));
  // Choosing the date must not store it; that happens on calculation. A setting that is missing
  // and one that is empty both count as not stored.
  EXPECT_FALSE(
      testsupport::part<AppServices>(*win).settings_manager->get_setting("zakat_nisap_date").isValid() &&
      !testsupport::part<AppServices>(*win).settings_manager->get_setting("zakat_nisap_date").toString().isEmpty());

  prompts.answer(0);
  page._calculate_zakat();
  // 300,000 lira reaches the nisab of 255,000, and 2.5% of it is 7,500. The title now says the
  // year is complete instead of counting days.
  EXPECT_EQ(card_title(page.lbl_zakat_result), "Ödenecek (Yıl Doldu (Farz))");
  EXPECT_EQ(card_value(page.lbl_zakat_result), "7,500 TRY");
  EXPECT_EQ(card_style(page.lbl_zakat_result), "font-size: 16px; color: #D32F2F; font-weight: bold;");
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].text, "ZEKÂT FARZDIR.\n\nDetaylı döküm tabloya yansıtılmıştır.");
  EXPECT_EQ(testsupport::part<AppServices>(*win).settings_manager->get_setting("zakat_nisap_date").toString(),
            "25.06.2024");

  // The stored date comes back in a tab built later, whatever today is.
  clock.set(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
  // A second screen on the same services stands in for a later start: it has to read the date from
  // the settings, as it shares no widgets with the first.
  InterfaceBuilder builder(*win);
  auto* rebuilt = new ZakatScreen(testsupport::part<AppServices>(*win), builder);
  // The tab is never put into the window, so the test owns it and deletes it through this pointer.
  std::unique_ptr<QTabWidget> tab(rebuilt->create_zakat_tab());
  // The lookup by services has to give the screen built last, not the one the window made.
  EXPECT_EQ(ZakatScreen::of(testsupport::part<AppServices>(*win)), rebuilt);
  EXPECT_EQ(rebuilt->zakat_start_date->date(), QDate(2024, 6, 25));
}

TEST_F(ZakatPagesTest, WithoutPricesNeitherPageGivesAVerdict) {
  struct Case {
    const char* what;
    nlohmann::ordered_json rates;
    bool euro_debt;
  } cases[] = {
      {"no document and no cache", nlohmann::ordered_json::object(), false},
      {"no euro rate for a euro debt", {{"USD", {{"Alış", 30.0}}}, {"gram-altin", {{"Alış", 3000.0}}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Prices kept on disk would answer for the missing ones, so the cache goes before the window
    // opens, on every pass.
    QFile::remove(core::get_app_data_directory() + QStringLiteral("/rates_cache.json"));
    set_rates(c.rates);
    open();
    add_balance(500000, QStringLiteral("TRY"));
    // The second case has gold and dollar prices, so 500,000 lira alone could be judged. The euro
    // debt that cannot be converted must stop the whole calculation, not be left out of it.
    if (c.euro_debt)
      add_debt(QStringLiteral("Payable"), QStringLiteral("Euro Toptan"), QStringLiteral("Cash"), 20, 0,
               QStringLiteral("EUR"));
    ZakatScreen& page = screen();
    page.zakat_start_date->setDate(QDate(2025, 1, 2));
    // The recorded boxes pile up over the passes, so the checks count from here.
    const int calls_before = static_cast<int>(prompts.calls().size());
    prompts.answer(0);
    page._calculate_zakat();

    ASSERT_EQ(prompts.calls().size(), calls_before + 1);
    const auto& box = prompts.calls().last();
    EXPECT_EQ(box.icon, prompts::Icon::Warning);
    EXPECT_EQ(box.title, "Uyarı");
    EXPECT_EQ(box.text, "Güncel altın ve kur fiyatları alınamadı; zekât hesaplanamadı.");
    // The start date is stored even when the calculation gives no result.
    EXPECT_EQ(testsupport::part<AppServices>(*win).settings_manager->get_setting("zakat_nisap_date").toString(),
              "02.01.2025");
    // The cards keep their untouched placeholders; a real zero or a below-nisab text would read as
    // a verdict.
    for (QFrame* card : {page.lbl_zakat_assets.data(), page.lbl_zakat_result.data()}) {
      EXPECT_EQ(card_title(card), "-");
      EXPECT_EQ(card_value(card), "0.00");
    }
    EXPECT_EQ(table_model().rowCount(), 0);

    // The same wealth on the guest page, far above 255,000, so a wrongly given verdict would be
    // that zakat is due.
    fill_row(0, kCash, 0, 500000);
    if (c.euro_debt) {
      screen().guest_debt_spin->setValue(20);
      screen().guest_debt_currency->setCurrentText("EUR");
    }
    calculate_guest(page);
    const QString shown = page.guest_result_label->text();
    EXPECT_EQ(shown, "Güncel altın ve kur fiyatları alınamadı; zekât hesaplanamadı.");
    EXPECT_FALSE(shown.contains("FARZDIR"));
    // The guest page reports the missing prices in its result label and opens no box, so the count
    // stays where the store page left it.
    EXPECT_EQ(prompts.calls().size(), calls_before + 1);
    // The window goes before the records are deleted, and the next pass opens a new one on empty
    // tables.
    win.reset();
    db().execute_non_query(QStringLiteral("DELETE FROM financial_transactions"));
    db().execute_non_query(QStringLiteral("DELETE FROM debt_records"));
  }
}

TEST_F(ZakatPagesTest, StorePageFailureShowsErrorAndKeepsPage) {
  open();
  add_balance(1000, QStringLiteral("TRY"));
  ZakatScreen& page = screen();
  prompts.answer(0);
  page._calculate_zakat();
  const QList<QStringList> before = table_rows();
  const QString card_before = card_value(page.lbl_zakat_net);
  // One cash row has to be there first; comparing two empty tables after the failure would prove
  // nothing.
  ASSERT_EQ(before.size(), 1);

  // With the table away, reading the debts fails in the database itself. The name is put back
  // before any assertion, because a failed ASSERT ends the test and would leave later ones without
  // the table.
  db().execute_non_query(QStringLiteral("RENAME TABLE debt_records TO debt_records_away"));
  prompts.answer(0);
  page._calculate_zakat();
  db().execute_non_query(QStringLiteral("RENAME TABLE debt_records_away TO debt_records"));

  ASSERT_EQ(prompts.calls().size(), 2);
  EXPECT_EQ(prompts.calls()[1].icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts.calls()[1].title, "Hata");
  // The user sees an error, but not the database's own message with the table name in it.
  EXPECT_FALSE(prompts.calls()[1].text.contains("debt_records"));
  EXPECT_EQ(table_rows(), before);
  EXPECT_EQ(card_value(page.lbl_zakat_net), card_before);
}

TEST_F(ZakatPagesTest, GuestRowsFollowTheirType) {
  open();
  ZakatScreen& page = screen();
  ASSERT_EQ(page.guest_asset_rows.size(), 1);
  // A copy, not a reference: the list grows and shrinks below, and this row's pointers are still
  // needed after its entry has gone.
  const auto first = page.guest_asset_rows.at(0);
  EXPECT_EQ(first.detail_combo->currentText(), "TRY");
  EXPECT_EQ(first.amount_spin->suffix(), "");
  EXPECT_EQ(first.amount_spin->decimals(), 2);

  // Each step gives what the row must show after the switch. The last returns to cash, which
  // proves that the gram suffix and third decimal are taken back.
  struct Step {
    int type;
    QStringList details;
    QString current;
    QString suffix;
    int decimals;
  } steps[] = {
      {kGold,
       {"24 Ayar (995)", "22 Ayar (916)", "21 Ayar (875)", "18 Ayar (750)", "14 Ayar (585)", "8 Ayar (333)",
        "Has 999", "Has 995"},
       "24 Ayar (995)", " Gr", 3},
      {kSilver, {"Has 1000", "925", "900", "800"}, "Has 1000", " Gr", 3},
      {kCash, {"TRY", "USD", "EUR", "GBP"}, "TRY", "", 2},
  };
  // 12.5 fits both two and three decimals, so no switch may change it, not even by rounding.
  first.amount_spin->setValue(12.5);
  for (const Step& s : steps) {
    first.type_combo->setCurrentIndex(s.type);
    EXPECT_EQ(detail_texts(0), s.details);
    EXPECT_EQ(first.detail_combo->currentText(), s.current);
    EXPECT_EQ(first.amount_spin->suffix(), s.suffix);
    EXPECT_EQ(first.amount_spin->decimals(), s.decimals);
    EXPECT_DOUBLE_EQ(first.amount_spin->value(), 12.5);
  }

  // Removing the last remaining row clears its amount and keeps the row, so the form is never
  // without one.
  QTest::mouseClick(first.remove_btn, Qt::LeftButton);
  ASSERT_EQ(page.guest_asset_rows.size(), 1);
  EXPECT_EQ(first.amount_spin->value(), 0.0);

  page._add_guest_asset_row();
  ASSERT_EQ(page.guest_asset_rows.size(), 2);
  const auto second = page.guest_asset_rows.at(1);
  EXPECT_EQ(page.guest_asset_rows_layout->count(), 2);
  // With two rows the same button really removes, and the survivor must be the second row itself,
  // not a rebuilt one.
  QTest::mouseClick(first.remove_btn, Qt::LeftButton);
  ASSERT_EQ(page.guest_asset_rows.size(), 1);
  EXPECT_EQ(page.guest_asset_rows.at(0).widget, second.widget);
  EXPECT_EQ(page.guest_asset_rows_layout->count(), 1);
  // The widget leaves the list and the layout at once but is deleted later through a posted event.
  // Sending those events here makes the deletion happen before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.widget.isNull());
}

TEST_F(ZakatPagesTest, GuestResultMarkup) {
  open();
  ZakatScreen& page = screen();
  page._add_guest_asset_row();
  page._add_guest_asset_row();

  // 10 g of 22 karat, an empty silver row and 1,234.50 lira: below the nisab of 255,000; no debt, so
  // no minus before its zero.
  fill_row(0, kGold, 1, 10);
  fill_row(1, kSilver, 1, 0);
  fill_row(2, kCash, 0, 1234.5);
  calculate_guest(page);
  EXPECT_EQ(page.guest_result_label->text(),
            result_block("gray", "NiSAP ALTINDA (Gerekmez)",
                         {"27,480 TRY", "0 TRY", "1,234.50 TRY", "0 TRY", "28,714.50 TRY", "255,000 TRY"}));

  // 300,000 lira less 1,000 dollars owed (30,000): 270,000 reaches it, 6,750 due.
  fill_row(0, kCash, 0, 300000);
  // The third row held 1,234.50 lira. Turned into gold at zero it adds nothing, so the first row's
  // 300,000 is the whole wealth.
  fill_row(2, kGold, 0, 0);
  page.guest_debt_spin->setValue(1000);
  page.guest_debt_currency->setCurrentText("USD");
  calculate_guest(page);
  const QString i12(12, ' '), i16(16, ' ');
  // The due box follows the block's trailing spaces with its own newline and deeper indent, so its
  // spacing is part of the comparison. The debt carries a minus here because it is not zero.
  EXPECT_EQ(page.guest_result_label->text(),
            result_block("#2E7D32", "ZEKAT FARZDIR",
                         {"0 TRY", "0 TRY", "300,000 TRY", "-30,000 TRY", "270,000 TRY", "255,000 TRY"}) +
                "\n" + i12 +
                "<div style=\"background-color:#E8F5E9; padding:10px; margin-top:10px; border-radius:5px; "
                "text-align:center;\">\n" +
                i16 + "<span style=\"font-size:16px;\">ödenmesi Gereken Miktar (%2.5):</span><br>\n" + i16 +
                "<b style=\"font-size:24px; color:#D32F2F;\">6,750 TRY</b>\n" + i12 + "</div>\n" + i12);
  // Calculating leaves the form as filled in, rows at zero included.
  EXPECT_EQ(page.guest_asset_rows.size(), 3);
}

TEST_F(ZakatPagesTest, PagesFollowPermissions) {
  struct Case {
    const char* what;
    QStringList permissions;
    QStringList pages;
  } cases[] = {
      {"store only", {"perm_zakat"}, {"Store Calculation"}},
      {"guest only", {"perm_zakat_guest"}, {"Quick Calculate for Customer"}},
      {"both", {"perm_zakat_guest", "perm_zakat"}, {"Store Calculation", "Quick Calculate for Customer"}},
      {"neither", {"perm_agenda"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(employee_user("Ayşe", c.permissions));
    InterfaceBuilder builder(*win);
    auto* screen = new ZakatScreen(testsupport::part<AppServices>(*win), builder);
    std::unique_ptr<QTabWidget> tab(screen->create_zakat_tab());
    QStringList titles;
    for (int i = 0; i < tab->count(); ++i) titles << tab->tabText(i);
    EXPECT_EQ(titles, c.pages);
    // A page without permission is not built at all, so its widgets stay null. Code that reaches
    // for them has to allow for that.
    EXPECT_EQ(screen->zakat_start_date.isNull(), !c.permissions.contains("perm_zakat"));
    EXPECT_EQ(screen->guest_asset_rows.size(), c.permissions.contains("perm_zakat_guest") ? 1 : 0);
    win.reset();
  }
}

TEST_F(ZakatPagesTest, Screenshots) {
  testsupport::FixedClock clock(QDateTime(QDate(2025, 6, 15), QTime(9, 0)));
  open();
  define(testsupport::part<AppServices>(*win).product_manager, QStringLiteral("Bilezik"), QStringLiteral("Altın"),
         QStringLiteral("22"));
  define(testsupport::part<AppServices>(*win).product_manager, QStringLiteral("Gümüş Kolye"), QStringLiteral("Gümüş"),
         QStringLiteral("925"));
  add_stock(QStringLiteral("Product"), QStringLiteral("Bilezik"), 1, 85);
  add_stock(QStringLiteral("Product"), QStringLiteral("Gümüş Kolye"), 1, 120);
  add_stock(QStringLiteral("Ziynet"), QStringLiteral("Çeyrek Altın"), 12);
  add_stock(QStringLiteral("Scrap"), QStringLiteral("Kırık Zincir"), 14.2);
  add_balance(45000, QStringLiteral("TRY"));
  add_balance(800, QStringLiteral("USD"));
  add_debt(QStringLiteral("Receivable"), QStringLiteral("Mehmet Kaya"), QStringLiteral("Cash"), 7500, 2500,
           QStringLiteral("TRY"));
  add_debt(QStringLiteral("Payable"), QStringLiteral("Toptancı A.Ş."), QStringLiteral("Cash"), 300, 0,
           QStringLiteral("EUR"));
  ZakatScreen& page = screen();
  page._set_zakat_date_last_year();
  prompts.answer(0);
  page._calculate_zakat();
  // The zakat tab as a whole, at the smallest screen the program supports.
  QWidget* tab = page.zakat_table->parentWidget();
  while (tab && !qobject_cast<QTabWidget*>(tab)) tab = tab->parentWidget();
  ASSERT_NE(tab, nullptr);
  // Taken out of its parent, the tab becomes a window of its own that can be sized freely. It then
  // belongs to the test, which deletes it at the end.
  tab->setParent(nullptr);
  tab->resize(1024, 700);
  tab->show();
  QCoreApplication::processEvents();
  testsupport::save_screenshot(tab, "zakat-store.png");

  page._add_guest_asset_row();
  // 100 g at 916 is worth 274,800 and 2,500 dollars 75,000, together 349,800, which stays above
  // the nisab after the debt, so the picture shows the due box.
  fill_row(0, kGold, 1, 100);
  fill_row(1, kCash, 1, 2500);
  page.guest_debt_spin->setValue(15000);
  calculate_guest(page);
  qobject_cast<QTabWidget*>(tab)->setCurrentIndex(1);
  QCoreApplication::processEvents();
  testsupport::save_screenshot(tab, "zakat-guest.png");
  EXPECT_TRUE(page.guest_result_label->text().contains("ZEKAT FARZDIR"));
  delete tab;
}

// The customer calculation inside the window on a 1024 x 768 screen (its title bar off the 768),
// with the shipped Turkish texts: after HESAPLA with a due zakat, the largest result the page
// shows, the window keeps the screen's size, its status bar in sight, every line of the result
// inside the page.
TEST_F(ZakatPagesTest, GuestResultFitsOnTheSmallestScreen) {
  // 768 less 28 for the title bar, as the size set on the window does not include its frame.
  constexpr QSize kScreen(1024, 740);
  // The language has to be in place before the window is built, since the lengths of the real
  // texts decide the sizes measured here.
  ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
  open();
  win->resize(kScreen);
  win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  ZakatScreen& page = screen();
  auto* zakat_tabs = win->findChild<QTabWidget*>(QStringLiteral("zakat_tab"));
  ASSERT_NE(zakat_tabs, nullptr);
  // Each tab widget on the way up shows the page that holds the zakat tab.
  for (QWidget* shown = zakat_tabs; shown && shown != win.get(); shown = shown->parentWidget())
    if (auto* tabs = shown->parentWidget() ? qobject_cast<QTabWidget*>(shown->parentWidget()->parentWidget()) : nullptr)
      tabs->setCurrentWidget(shown);
  zakat_tabs->setCurrentIndex(1);
  ASSERT_TRUE(QTest::qWaitFor([&page] { return page.guest_result_label->isVisible(); }, 60000));

  page._add_guest_asset_row();
  fill_row(0, kGold, 1, 100);
  fill_row(1, kCash, 1, 2500);
  page.guest_debt_spin->setValue(15000);
  QTest::mouseClick(page.guest_calculate_button, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&page] { return page.guest_calculate_button->isEnabled(); }, 60000));
  // Confirms that the wait ended on a finished result with the due box, the tallest case, before
  // anything is measured.
  ASSERT_TRUE(page.guest_result_label->text().contains("ZEKAT FARZDIR"));
  auto* area = qobject_cast<QScrollArea*>(zakat_tabs->widget(1));
  ASSERT_NE(area, nullptr);
  // Gives the label's rectangle in the viewport's coordinates, worked out anew on each call,
  // because layout and scrolling move it.
  const auto result_in_view = [&page, area] {
    return QRect(page.guest_result_label->mapTo(area->viewport(), QPoint(0, 0)), page.guest_result_label->size());
  };
  // The new text's height reaches the page through a few rounds of posted layout requests.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The text wraps, so the height it needs depends on the width it got. A label lower than
        // heightForWidth would cut off its last lines even while lying wholly inside the page.
        QLabel* label = page.guest_result_label;
        return label->height() >= label->heightForWidth(label->width()) &&
               area->verticalScrollBar()->maximum() == 0 && area->viewport()->rect().contains(result_in_view());
      },
      60000));

  // A window cannot be made smaller than the larger of its layout's hint and its set minimum. This
  // is checked apart from the current height, which could still be right while the minimum has
  // already outgrown the screen.
  const QSize minimum = win->minimumSizeHint().expandedTo(win->minimumSize());
  EXPECT_LE(minimum.height(), kScreen.height()) << minimum.width() << "x" << minimum.height();
  EXPECT_LE(win->height(), kScreen.height());
  EXPECT_LE(win->width(), kScreen.width());
  QStatusBar* status = win->statusBar();
  ASSERT_TRUE(status->isVisible());
  // The status bar is a direct child of the window, so its geometry and the window's rect share
  // the same coordinates.
  EXPECT_TRUE(win->rect().contains(status->geometry()));
  // The whole result, the amount due its last line, in sight without scrolling the page.
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
  // Repeats the parts of the wait's condition one by one, so a failure tells which of them did not
  // hold.
  EXPECT_TRUE(area->viewport()->rect().contains(result_in_view()));
  EXPECT_GE(page.guest_result_label->height(), page.guest_result_label->heightForWidth(page.guest_result_label->width()));

  testsupport::save_screenshot(win.get(), "zakat-guest-1024.png");

  // A declaration of many rows scrolls inside the page; the window keeps its size.
  for (int i = 0; i < 12; ++i) page._add_guest_asset_row();
  EXPECT_TRUE(QTest::qWaitFor([area] { return area->verticalScrollBar()->maximum() > 0; }, 60000));
  // The added rows must raise the scroll range and not the window's minimum, which would push the
  // status bar off the screen.
  EXPECT_LE(win->minimumSizeHint().expandedTo(win->minimumSize()).height(), kScreen.height());
  EXPECT_LE(win->height(), kScreen.height());
}

}  // namespace
}  // namespace zakattest
