#pragma once

// A signed-in window with its reports tab, the clock fixed at 31.03.2025 10:00 and every message
// box scripted; helpers that read the tab's table, cards and filters.

#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "support/fixed_clock.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"

#include <QBrush>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>

#include <memory>

namespace reporttest {

class ReportTabTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The window refreshes the rates by itself a second or so after it opens; on a busy machine
    // that lands in the middle of a test and turns its totals into lira. The feeds stay down unless
    // a test fetches rates on purpose.
    serve_rates(false);
    clock = std::make_unique<testsupport::FixedClock>(QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
  }
  void TearDown() override {
    win.reset();
    clock.reset();
    WindowTest::TearDown();
  }

  // With `settle`, returns once the window's start-up load (which runs the dispatcher once) is
  // over, so no refresh of its own comes in the middle of a test.
  void open(const std::optional<QVariantMap>& user = std::nullopt, bool settle = true) {
    win = open_window(user);
    QElapsedTimer wait;
    wait.start();
    while (settle && testsupport::part<AppServices>(*win)._startup_phase && wait.elapsed() < 60000)
      QCoreApplication::processEvents();
  }
  reports::ReportManager& manager() { return testsupport::part<reports::ReportManager>(*win); }
  reports::ReportTableModel& model() { return manager()._report_table_model(); }

  // Chooses the entry at `index` of the type list, as the user does.
  void choose(int index) { testsupport::part<ReportsWidgets>(*win).report_type_combo->setCurrentIndex(index); }
  void set_period(const QDate& first, const QDate& last) {
    testsupport::part<ReportsWidgets>(*win).report_start_date_entry->setDate(first);
    testsupport::part<ReportsWidgets>(*win).report_end_date_entry->setDate(last);
  }

  QStringList row_texts(int row) {
    QStringList out;
    for (int c = 0; c < model().columnCount(); ++c) out << model().data(model().index(row, c)).toString();
    return out;
  }
  QStringList headers() {
    QStringList out;
    for (int c = 0; c < model().columnCount(); ++c) out << model().headerData(c, Qt::Horizontal).toString();
    return out;
  }
  QColor foreground(int row, int column) {
    return model().data(model().index(row, column), Qt::ForegroundRole).value<QBrush>().color();
  }

  static QString card_title(QFrame* card) { return card->findChild<QLabel*>("cardTitle")->text(); }
  static QString card_value(QFrame* card) { return card->findChild<QLabel*>("cardValue")->text(); }
  // The colour named in the figure's style sheet.
  static QString card_colour(QFrame* card) {
    static const QRegularExpression colour(QStringLiteral("color: ([^;]*);"));
    return colour.match(card->findChild<QLabel*>("cardValue")->styleSheet()).captured(1);
  }

  QString add_account(const QString& name, const QString& type, int deleted = 0) {
    const QString id = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type, is_deleted) VALUES (%s, %s, %s, %s, %s)"),
        {id, profile_id, name, type, deleted});
    return id;
  }
  // `date` as "YYYY-MM-DD".
  void add_transaction(const QString& account, const QString& date, const QString& type, const QString& amount,
                       const QString& currency, const QString& description, const QString& created_at,
                       int deleted = 0) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                       "transaction_type, amount, currency, base_amount, description, created_at, is_deleted) "
                       "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s)"),
        {core::new_uuid(), profile_id, account, date, type, amount, currency, amount, description, created_at, deleted});
  }
  QString cash_account_id() { return testsupport::part<AppServices>(*win).cash_managers->firstKey(); }

  std::unique_ptr<testsupport::FixedClock> clock;
  testsupport::ScriptedPrompts prompts;
  testsupport::OwnedWindow win;
};

// Entries of the type list.
inline constexpr int kFinancialHeading = 0;
inline constexpr int kCashFlow = 2;
inline constexpr int kStockHeading = 4;
inline constexpr int kProductStock = 5;
inline constexpr int kScrapStock = 6;
inline constexpr int kStatement = 9;
inline constexpr int kService = 11;
inline constexpr int kTax = 13;

}  // namespace reporttest
