// The summary cards of the money reports on a 1024 x 768 screen with the shipped Turkish texts:
// captions that carry the live-rate note and a five-figure expense total, and figures in two
// currencies, each read whole, wrapped between words where the card is narrow.

#include "modules/sales/sale_manager.h"
#include "support/screenshot.h"
#include "support/text_fit.h"
#include "support/window_parts.h"
#include "tests/ui/reports/report_tab_fixture.h"
#include "ui/context/app_services.h"
#include "ui/reports/reports_widgets.h"
#include "ui/widgets/word_wrap_label.h"
#include "ui/window/shell_widgets.h"
#include "support/header_check.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace reporttest {
namespace {

// Opens a window with the shipped texts, fills March 2025 with sales and cash movements in lira
// and dollars, and checks that the three summary cards can be read whole at a width of 1024. The
// order matters: seed_month opens the window and fetches the rates, show_reports makes it visible
// and sets the period, and only then does choosing an entry fill the cards. expect_cards_whole
// then gathers reading faults from the settled layout. The second test replaces one caption with a
// long one to force a line break.
constexpr int kProfitLoss = 1;

class ReportCardsWhole : public ReportTabTest {
 protected:
  // The language is chosen before any window exists, since the window is opened later by
  // seed_month.
  void SetUp() override {
    ReportTabTest::SetUp();
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
  }

  // Needs an open window, whose sale manager stores the sale. The date is day first, unlike the
  // ISO dates of add_transaction. The sale has one line of quantity 1, and the total is in the
  // sale's own currency.
  void add_sale(const char* date, const char* customer, double total, const char* currency, double cost) {
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    lines.push_back({{"quantity", 1}, {"cost_price_base", cost}});
    testsupport::part<AppServices>(*win).sale_manager->add_item(
        core::db::Sale{.sale_date = QString::fromLatin1(date),
                       .customer_full_name = QString::fromUtf8(customer),
                       .products_sold = lines,
                       .total_amount = total,
                       .currency = QString::fromLatin1(currency),
                       .payment_method = QStringLiteral("Nakit")});
  }

  // A March of sales in two currencies, incomes and expenses: every money card converts at the
  // live rate, so each caption carries the rate note.
  void seed_month() {
    // Written before open(), so the account is already in the database when the window loads.
    const QString card = add_account(QStringLiteral("POS"), QStringLiteral("card"));
    open();
    // The base fixture keeps the feeds down, so they are turned on here and the rates fetched
    // explicitly before any report is chosen.
    serve_rates(true);
    ASSERT_TRUE(testsupport::part<AppServices>(*win).currency_manager->_fetch_all_rates());
    add_sale("03.03.2025", "Ayşe Kaya", 45250.5, "TRY", 30100);
    add_sale("12.03.2025", "Mehmet Öztürk", 1250, "USD", 38000);
    add_sale("28.03.2025", "Zeynep Kaya", 186400, "TRY", 151230.75);
    const QString cash = cash_account_id();
    add_transaction(cash, "2025-03-05", "Income", "750", "USD", "Döviz bozdurma", "2025-03-05 10:00:00");
    add_transaction(card, "2025-03-14", "Income", "12500", "TRY", "Tamir ücreti", "2025-03-14 15:00:00");
    // The two expenses make the figure in the captions: 98,310 + 9,500 = 107,810.
    add_transaction(cash, "2025-03-20", "Expense", "98310", "TRY", "Kira ve maaşlar", "2025-03-20 09:00:00");
    add_transaction(card, "2025-03-25", "Expense", "9500", "TRY", "Elektrik", "2025-03-25 09:00:00");
  }

  void show_reports() {
    testsupport::part<QMainWindow>(*win).resize(1024, 740);
    testsupport::part<QMainWindow>(*win).show();
    // Label fit is measured on visible cards, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&testsupport::part<QMainWindow>(*win)));
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(
        testsupport::part<ShellWidgets>(*win).tools_tab_widget);
    set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  }

  void expect_cards_whole() {
    // The layout settles from the event loop once the texts change.
    const auto faults = [this] {
      // Built anew on each call, so the cards can be measured again while the layout settles. A
      // hidden card is a fault of its own, because its labels would otherwise be judged without
      // being seen.
      QStringList found;
      for (QFrame* card :
           {testsupport::part<ReportsWidgets>(*win).card1.data(), testsupport::part<ReportsWidgets>(*win).card2.data(),
            testsupport::part<ReportsWidgets>(*win).card3.data()}) {
        if (!card->isVisible()) found << QStringLiteral("card hidden: ") + card->objectName();
        for (const char* part : {"cardTitle", "cardValue"})
          found << testsupport::unread_label(card->findChild<QLabel*>(QString::fromLatin1(part)));
      }
      return found;
    };
    // ADD_FAILURE does not stop the test, so one run reports each unreadable label.
    for (const QString& problem : testsupport::settled_faults(faults)) ADD_FAILURE() << problem.toStdString();
  }
};

TEST_F(ReportCardsWhole, MoneyReportCardsReadWholeOnTheSmallestScreen) {
  seed_month();
  show_reports();
  // The middle card's caption is not compared with a text, but expect_cards_whole still checks
  // that it can be read.
  const struct {
    const char* name;
    int entry;
    QString first_caption;
    QString last_caption;
  } reports[] = {
      {"profit and loss", kProfitLoss, QStringLiteral("Toplam Gelir (güncel kurla TRY)"),
       QStringLiteral("NET KÂR (Giderler: 107,810) (güncel kurla TRY)")},
      {"cash flow", kCashFlow, QStringLiteral("Gelir / Satış (güncel kurla TRY)"), QStringLiteral("Net (güncel kurla TRY)")},
  };
  for (const auto& report : reports) {
    SCOPED_TRACE(report.name);
    choose(report.entry);
    EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1), report.first_caption);
    EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card3), report.last_caption);
    expect_cards_whole();
    // A minimum width above 1024 would stop the window from shrinking to the screen, however well
    // the labels fit.
    EXPECT_LE(testsupport::part<QMainWindow>(*win).minimumSizeHint().width(), 1024)
        << "the cards never widen the window";
    testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win),
                                 QStringLiteral("report-cards-%1.png").arg(report.entry));
  }
}

// A caption longer than its card can hold on one line (a shop's own wording) takes more lines,
// broken between words: the expense figure stays whole on its line.
TEST_F(ReportCardsWhole, ALongCaptionWrapsBetweenWords) {
  seed_month();
  // Possible only after seed_month, as the texts belong to the open window, and needed before
  // choose, which builds the caption. The {expenses} mark is replaced by the total.
  testsupport::part<AppServices>(*win).lang.insert(
      QStringLiteral("net_profit_expenses"),
      QStringLiteral("NET KÂR, bütün dükkân giderleri ve personel ödemeleri düşüldükten sonra (Giderler: {expenses})"));
  show_reports();
  choose(kProfitLoss);
  expect_cards_whole();
  // The cast gives null if the caption is a plain QLabel, which has no shown_lines to ask; the
  // ASSERT stops the test there.
  const auto* caption = dynamic_cast<const ui_widgets::WordWrapLabel*>(
      testsupport::part<ReportsWidgets>(*win).card3->findChild<QLabel*>(QStringLiteral("cardTitle")));
  ASSERT_TRUE(caption);
  const QStringList lines = caption->shown_lines();
  EXPECT_GE(lines.size(), 2) << lines.join(QStringLiteral(" / ")).toStdString();
  // Looks for the figure and its bracket within a single line: a break into "107," and "810)"
  // would leave no line that matches.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) { return line.contains(QStringLiteral("107,810)")); }))
      << lines.join(QStringLiteral(" / ")).toStdString();
  EXPECT_LE(testsupport::part<QMainWindow>(*win).minimumSizeHint().width(), 1024);
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("report-cards-long-caption.png"));
}

}  // namespace
}  // namespace reporttest
