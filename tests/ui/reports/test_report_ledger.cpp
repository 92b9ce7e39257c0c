// The customer statement and the service report over real rows, read from the table model.

#include "support/window_parts.h"
#include "tests/ui/reports/report_tab_fixture.h"
#include "ui/context/app_services.h"
#include "ui/reports/reports_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace reporttest {
namespace {

// Runs the customer statement and the service report over inserted rows and reads back the table's
// texts and colours and the summary cards. Events and jobs go in through the helpers after open();
// the period and the report type are then chosen, and for the statement the customer is typed in
// before _filter_report() runs. Ids are drawn from a counter, so among records of one moment the
// order of insertion decides their place. A further test checks the statement's window against a
// small screen size.
class LedgerReportTest : public ReportTabTest {
 protected:
  QList<QStringList> all_rows() {
    QList<QStringList> rows;
    for (int r = 0; r < model().rowCount(); ++r) rows << row_texts(r);
    return rows;
  }
  // Ids in the order given, so that the manager's order (the primary key's) is known.
  QString next_id() { return QStringLiteral("00000000-0000-4000-8000-%1").arg(++serial_, 12, 10, QChar('0')); }

  // `moment` as "YYYY-MM-DD HH:MM:SS", or a null QVariant for an event without a date.
  void add_event(const QString& person, const QVariant& moment, const QString& event_type, const QString& description,
                 const QString& debt, const QString& credit, const QString& currency) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                       "description, debt_original, credit_original, currency) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s)"),
        {next_id(), profile_id, person, moment, event_type, description, debt, credit, currency});
  }
  void plain(const QVariant& moment, const QString& debt, const QString& credit, const QString& currency) {
    add_event(kCustomer, moment, QStringLiteral("Borç Kaydı"), QStringLiteral("Elden"), debt, credit, currency);
  }

  QString add_definition(const QString& name) {
    const QString id = next_id();
    db().execute_non_query(QStringLiteral("INSERT INTO service_definitions (id, profile_id, name) VALUES (%s, %s, %s)"),
                           {id, profile_id, name});
    return id;
  }
  // A null definition stands for a job whose service type no longer exists, a null start for a job
  // without a date.
  void add_job(const QVariant& definition, const QVariant& start, const QString& customer, const QString& status,
               const QString& fee, const QString& currency) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO service_jobs (id, profile_id, service_def_id, customer_name, description, status, "
                       "fee, currency, start_date) VALUES (%s, %s, %s, %s, 'Temizlik', %s, %s, %s, %s)"),
        {next_id(), profile_id, definition, customer, status, fee, currency, start});
  }

  const QString kCustomer = QStringLiteral("Ayşe Kaya");
  int serial_ = 0;
};

TEST_F(LedgerReportTest, StatementShowsThePeriodNewestFirstWithBalancesOverAllTime) {
  open();
  // Under the mode Sale the items count as credit: this one takes 10 from the USD balance and 5
  // from the EUR balance.
  const QString sale = QStringLiteral(R"({"mode": "Sale", "exchange_items": [{"type": "USD", "amount": 10}, )"
                                      R"({"type": "EUR", "amount": 5}]})");
  // Under ProductIn the items count as debt. A missing amount and the text abc count as 0, the
  // items without a usable type and the bare string add nothing, and the 200 TRY after them is
  // still counted.
  const QString odd_items =
      QStringLiteral(R"({"mode": "ProductIn", "exchange_items": [{"type": "USD"}, {"type": "EUR", "amount": "abc"}, )"
                     R"({"amount": 7}, {"type": 5, "amount": 3}, "x", {"type": "TRY", "amount": 200}]})");
  plain(QVariant(), "1", "0", "EUR");                        // unreadable date: first in the balance, never a row
  plain("2025-02-10 10:00:00", "100", "0", "TRY");           // before the period
  plain("2025-02-11 10:00:00", "0.0005", "0", "GBP");        // inside the dead band
  plain("2025-03-05 09:00:00", "100", "40", "TRY");
  // A debt in Karma without items leaves the running balance alone, though the debt card still
  // totals it as 30 Karma.
  plain("2025-03-10 12:00:00", "30", "0", "Karma");
  add_event(kCustomer, "2025-03-15 14:30:00", "Satış", sale, "0", "0", "Karma");
  plain("2025-03-15 14:30:00", "0", "25", "TRY");            // same moment, returned after the sale
  // The description can't be read as JSON, so the row falls back on the event's own amounts and
  // shows the text as it stands.
  add_event(kCustomer, "2025-03-20 11:00:00", "Not", "{broken", "10", "0", "TRY");
  add_event(kCustomer, "2025-03-25 16:00:00", "Alış", odd_items, "0", "0", "Karma");
  plain("2025-03-31 23:59:00", "5", "0", "TRY");
  plain("2025-04-01 00:00:00", "1000", "0", "TRY");          // after the period: card 3 only
  // These two names differ from the customer's by the case of one letter and by a trailing space.
  // Neither 999 is counted, so the match is exact.
  add_event(QStringLiteral("Ayşe kaya"), "2025-03-12 10:00:00", "Borç Kaydı", "", "999", "0", "TRY");
  add_event(QStringLiteral("Ayşe Kaya "), "2025-03-12 10:00:00", "Borç Kaydı", "", "999", "0", "TRY");

  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("filtered_total_receivable_in"),
                                                  QStringLiteral("Alacak"));
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  choose(kStatement);
  // The customer is set after choose(), so the report has to be run explicitly afterwards; in the
  // service test choose() alone fills the table.
  testsupport::part<ReportsWidgets>(*win).report_customer_combo->setEditText(kCustomer);
  manager()._filter_report();

  EXPECT_EQ(headers().size(), 6);
  // Newest first, and each balance covers all events up to and including its row. Read upwards
  // from 160 TRY: less 25 is 135, plus 10 is 145, plus 200 is 345, plus 5 is 350. Where an event
  // has several items, a cell shows the first and (+...) for the rest. Of the two rows at 14:30
  // the later insertion stands higher.
  const QList<QStringList> expected = {
      {"31.03.2025 23:59", "Borç Kaydı", "Elden", "5 TRY", "", "-4 EUR | 350 TRY | -10 USD"},
      {"25.03.2025 16:00", "", odd_items, "0 USD (+...)", " (+...)", "-4 EUR | 345 TRY | -10 USD"},
      {"20.03.2025 11:00", "Not", "{broken", "10 TRY", "", "-4 EUR | 145 TRY | -10 USD"},
      {"15.03.2025 14:30", "Borç Kaydı", "Elden", "", "25 TRY", "-4 EUR | 135 TRY | -10 USD"},
      {"15.03.2025 14:30", "Satış", sale, " (+...)", "10 USD (+...)", "-4 EUR | 160 TRY | -10 USD"},
      {"10.03.2025 12:00", "Borç Kaydı", "Elden", "30 Karma", "", "1 EUR | 160 TRY"},
      {"05.03.2025 09:00", "Borç Kaydı", "Elden", "100 TRY", "40 TRY", "1 EUR | 160 TRY"},
  };
  QList<QStringList> rows = all_rows();
  // Must stop on a wrong count, because the next line indexes the second row.
  ASSERT_EQ(rows.size(), expected.size());
  rows[1][1].clear();  // the stock title of the language table, not this report's
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(foreground(0, 3), QColor(QStringLiteral("#D32F2F")));
  EXPECT_EQ(foreground(3, 4), QColor(QStringLiteral("#388E3C")));
  const QFont balance_font = model().data(model().index(0, 5), Qt::FontRole).value<QFont>();
  EXPECT_EQ(balance_font.family(), QStringLiteral("Segoe UI"));
  EXPECT_TRUE(balance_font.bold());
  EXPECT_EQ(balance_font.pointSize(), 9);

  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("Alacak"));
  // Credits inside the period: 40 and 25 TRY, and the sale's 10 USD and 5 EUR.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("5 EUR | 65 TRY | 10 USD"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("#388E3C"));
  // Debts inside the period: 100, 10, 5 and the 200 from the items make 315 TRY; the 30 Karma stay
  // separate.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("30 Karma | 315 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("#D32F2F"));
  // The balance ignores the end of the period, so the 1000 of 1 April is added to 350.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("-4 EUR | 1,350 TRY | -10 USD"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("#1976D2"));

  // A period without events: no rows, zero totals, the balance over all time.
  set_period(QDate(2024, 1, 1), QDate(2024, 1, 31));
  manager()._filter_report();
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("0"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("-4 EUR | 1,350 TRY | -10 USD"));

  // No customer: no rows, no cards.
  testsupport::part<ReportsWidgets>(*win).report_customer_combo->setEditText(QString());
  manager()._filter_report();
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).card1->isHidden());
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).card3->isHidden());
}

// The statement on the smallest screen, saved as a picture with RIDODA_SCREENSHOT_DIR set.
TEST_F(LedgerReportTest, StatementFitsTheSmallestScreen) {
  open();
  // One event a day with hours from 10 to 17: day 9 gives 2025-03-09 11:15:00. Days divisible by 4
  // become a sale in two currencies, such as 600 TRY and 20 USD on day 4; of the others, days
  // divisible by 3 carry a credit (day 9: 810) and the rest a debt (day 5: 627.5).
  for (int day = 1; day <= 28; ++day) {
    const QString moment = QStringLiteral("2025-03-%1 1%2:15:00").arg(day, 2, 10, QChar('0')).arg(day % 8);
    if (day % 4 == 0)
      add_event(kCustomer, moment, QStringLiteral("Satış"),
                QStringLiteral(R"({"mode": "Sale", "exchange_items": [{"type": "TRY", "amount": %1}, )"
                               R"({"type": "USD", "amount": 20}]})").arg(day * 150),
                "0", "0", "Karma");
    else
      plain(moment, QString::number(day % 3 ? day * 125.5 : 0), QString::number(day % 3 ? 0 : day * 90), "TRY");
  }
  testsupport::part<QMainWindow>(*win).resize(1024, 740);
  testsupport::part<QMainWindow>(*win).show();
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(testsupport::part<ShellWidgets>(*win).tools_tab_widget);
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  choose(kStatement);
  testsupport::part<ReportsWidgets>(*win).report_customer_combo->setEditText(kCustomer);
  manager()._filter_report();
  QApplication::processEvents();
  // The larger of the hint and the explicit minimum, taken separately for width and height, is
  // what the window needs at least; its current size would not show whether that fits.
  const QSize minimum = testsupport::part<QMainWindow>(*win).minimumSizeHint().expandedTo(
      testsupport::part<QMainWindow>(*win).minimumSize());
  EXPECT_LE(minimum.width(), 1024);
  EXPECT_LE(minimum.height(), 740);
  EXPECT_EQ(model().rowCount(), 28);
  const QString folder = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(testsupport::part<QMainWindow>(*win).grab().save(folder + QStringLiteral("/reports_statement.png")));
  }
}

TEST_F(LedgerReportTest, ServiceReportListsTheJobsStartedInThePeriodNewestFirst) {
  open();
  testsupport::part<AppServices>(*win).display_currency = QStringLiteral("TRY");
  const QString cleaning = add_definition(QStringLiteral("Temizlik"));
  add_job(cleaning, "2025-03-01", "Ali", "Hazır", "100", "TRY");
  // The status is spelt with a dotted i and gets no colour, unlike the Hazır above, which is
  // green.
  add_job(cleaning, "2025-03-31", "Veli", "Hazir", "50", "USD");
  add_job(QVariant(), "2025-03-31", "Can", "Teslim Edildi", "0", "TRY");  // its type is gone
  // This job and the two below stay out of the March report: one day after it, one day before it
  // and without a date.
  add_job(cleaning, "2025-04-01", "Nisan", "Alindi", "7", "TRY");
  add_job(cleaning, "2025-02-28", "Şubat", "Alindi", "7", "TRY");
  add_job(cleaning, QVariant(), "Tarihsiz", "Alindi", "7", "TRY");
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  choose(kService);

  EXPECT_EQ(headers(), (QStringList{"Tarih", "Hizmet Türü", "Müşteri", "Açıklama", "Tutar", "Durum"}));
  // Veli and Can started on the same day and keep their order of insertion. A job without a
  // definition shows Bilinmeyen as its type.
  const QList<QStringList> expected = {
      {"31.03.2025", "Temizlik", "Veli", "Temizlik", "50 USD", "Hazir"},
      {"31.03.2025", "Bilinmeyen", "Can", "Temizlik", "0 TRY", "Teslim Edildi"},
      {"01.03.2025", "Temizlik", "Ali", "Temizlik", "100 TRY", "Hazır"},
  };
  EXPECT_EQ(all_rows(), expected);
  EXPECT_FALSE(model().data(model().index(0, 5), Qt::ForegroundRole).isValid());
  EXPECT_EQ(foreground(1, 5), QColor(QStringLiteral("gray")));
  EXPECT_EQ(foreground(2, 5), QColor(QStringLiteral("green")));
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("Toplam Hizmet"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("3"));
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("Teslim Edilen"));
  // Of the statuses used here only Teslim Edildi counts as delivered; the April run below shows
  // Alindi giving 0.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("1"));
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("Toplam Tahmini Tutar"));
  // No rate for USD is loaded: its fee is totalled on its own, never added to lira as 50.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("100 TRY | 50 USD"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("#388E3C"));

  // The entry's default English text runs the same report.
  core::SafeLangDict without;
  // Copies the language table except for the entry rep_gen_service, as the table is replaced whole
  // below; the report must then be recognised by the English entry text.
  for (const QString& key : testsupport::part<AppServices>(*win).lang.keys())
    if (key != QLatin1String("rep_gen_service"))
      without.insert(key, testsupport::part<AppServices>(*win).lang.value(key));
  testsupport::part<AppServices>(*win).lang = without;
  testsupport::part<ReportsWidgets>(*win).report_type_combo->setItemText(kService,
                                                                         QStringLiteral("General Service Report"));
  set_period(QDate(2025, 4, 1), QDate(2025, 4, 30));
  manager()._filter_report();
  EXPECT_EQ(all_rows(), (QList<QStringList>{{"01.04.2025", "Temizlik", "Nisan", "Temizlik", "7 TRY", "Alindi"}}));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("0"));
}

}  // namespace
}  // namespace reporttest
