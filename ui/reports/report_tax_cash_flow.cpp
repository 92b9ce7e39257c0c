// The tax and cash flow reports: rows worked out by modules/reports, shown through the lazy table
// model, totals in the three cards. Also the account managers that the money reports read.

#include "core/config.h"
#include "core/errors.h"
#include "core/text_case.h"
#include "modules/cash/currency_manager.h"
#include "modules/reports/standard_reports.h"
#include "modules/tax/tax_managers.h"
#include "modules/tax/tax_period_reads.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"
#include "ui/context/app_services.h"

#include <QHash>

#include <memory>

namespace reports {
namespace {

QString number_text(const core::Decimal& value) { return core::format_number(QVariant::fromValue(value)); }

}  // namespace

// Lists the cash managers first and then the card managers. A null list is skipped, so the result
// can be empty. The vector borrows the pointers and must not outlive the managers.
std::vector<cash::FinancialTransactionManager*> ReportManager::_account_transaction_managers() const {
  std::vector<cash::FinancialTransactionManager*> managers;
  for (const AppServices::TransactionManagers* accounts : {main_app->cash_managers, main_app->card_managers})
    if (accounts)
      for (cash::FinancialTransactionManager* manager : *accounts) managers.push_back(manager);
  return managers;
}

DisplayRates ReportManager::_display_rates() const {
  // Without a currency manager the rates are built on a null cache, with the display currency
  // still given.
  return DisplayRates(currency_manager ? currency_manager->rates_cache() : nullptr, main_app->display_currency);
}

void ReportManager::_update_money_card(QFrame* card, const QString& title, const MoneyTotal& total,
                                       const QString& color) {
  // Trimmed once and used for both the caption and the figure, so the two name the currency alike:
  // " USD " gives "güncel kurla USD" with the fallback caption.
  const QString display = main_app->display_currency.trimmed();
  const QString caption = core::fill_placeholders(main_app->lang.get(QStringLiteral("report_live_rate_caption"),
                                                                     QStringLiteral("güncel kurla {currency}")),
                                                  {{QStringLiteral("currency"), display}});
  _update_card(card, titled_with_rate(title, {&total}, caption), total.text(display), color);
}

void ReportManager::_generate_tax_report() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  const auto [start, end] = _get_report_date_range();
  if (!start || !end) return;
  const QStringList headers{QStringLiteral("Tarih"), QStringLiteral("İşlem"), QStringLiteral("Matrah"),
                            QStringLiteral("Vergi"), QStringLiteral("Genel Toplam")};
  if (!app.tax_application_manager) {
    // Starting the table before the throw puts this report's titles up even when the run ends in
    // an error.
    _start_report_table(headers);
    throw core::RidodaError(QStringLiteral("Vergi kayıtlarına ulaşılamıyor."));
  }
  // Only the period's applications come from the server; the exact local-time bounds apply here.
  tax::TaxApplicationPeriodReader reader(app.tax_application_manager->data_manager);
  // The finished report is const and shared: the cell function below keeps it alive by its own
  // copy of the pointer, and nothing can change a row while the view is painting it.
  std::shared_ptr<const TaxReport> report;
  run_work(QStringLiteral("Rapor hazırlanıyor..."), [&](const core::backup_service::BackupProgress&) {
    report = std::make_shared<const TaxReport>(
        build_tax_report(reader.created_around(start->date(), end->date()), start->date(), end->date()));
  });

  // Headers and rows together after the read: a run started meanwhile is replaced whole.
  ReportTableModel& model = _start_report_table(headers);
  model.set_rows(static_cast<int>(report->rows.size()), [report](int row, int column) -> ReportCell {
    const TaxReportRow& r = report->rows[static_cast<size_t>(row)];
    switch (column) {
      case 0: return {r.date_text};
      // An empty text instead of a null one keeps this a text cell, since data returns no value at
      // all for a null text.
      case 1: return {r.source_table.isNull() ? QStringLiteral("") : r.source_table};
      case 2: return {core::format_number(r.subtotal)};
      case 3: return {core::format_number(r.tax_total)};
      default: return {core::format_number(r.grand_total)};
    }
  });
  _update_card(tab.card1, QStringLiteral("Raporlanan Vergi"), number_text(report->total_tax), QStringLiteral("#D32F2F"));
  _update_card(tab.card2, QStringLiteral("İşlem Sayısı"), QString::number(report->rows.size()));
  // This report has two figures. The third card is overwritten with dashes so that it does not go
  // on showing the figure of an earlier report, such as the net of the cash flow.
  _update_card(tab.card3, QStringLiteral("-"), QStringLiteral("-"));
}

void ReportManager::_generate_cash_flow_report() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  const auto [start, end] = _get_report_date_range();
  if (!start || !end) return;

  // The rates and the account list are gathered before the work starts, so the lambda itself reads
  // nothing from main_app. It borrows both by reference, and they have to stay in place until
  // run_work returns.
  const DisplayRates rates = _display_rates();
  const std::vector<cash::FinancialTransactionManager*> accounts = _account_transaction_managers();
  std::shared_ptr<CashFlowReport> report;
  run_work(QStringLiteral("Rapor hazırlanıyor..."), [&](const core::backup_service::BackupProgress&) {
    report = std::make_shared<CashFlowReport>(build_cash_flow_report(accounts, start->date(), end->date(), rates));
  });

  const core::SafeLangDict& lang = app.lang;
  ReportTableModel& model = _start_report_table({lang[QStringLiteral("date")], lang[QStringLiteral("transaction_type")],
                                                 lang[QStringLiteral("amount")], lang[QStringLiteral("description")]});
  // The type texts once per distinct type, not once per painted cell.
  auto type_texts = std::make_shared<QHash<QString, QString>>();
  // The lower-cased type is the language key and the type itself the fallback: "Sale" is looked up
  // as "sale" and shown as "Sale" when there is no such entry.
  for (const core::db::FinancialTransaction& t : report->rows)
    if (!type_texts->contains(t.transaction_type))
      type_texts->insert(t.transaction_type, lang.get(core::unicode_lower(t.transaction_type), t.transaction_type));

  // Captures both shared pointers, because the view asks for cells long after this method has
  // returned. Each type among the rows was put into the hash above, so the lookup for column 1
  // finds its text.
  model.set_rows(static_cast<int>(report->rows.size()), [report, type_texts](int row, int column) -> ReportCell {
    const core::db::FinancialTransaction& t = report->rows[static_cast<size_t>(row)];
    switch (column) {
      case 0: return {t.transaction_date.isNull() ? QStringLiteral("") : t.transaction_date};
      case 1: return {type_texts->value(t.transaction_type, QStringLiteral(""))};
      case 2:
        // The amount stays in the transaction's own currency, while the cards give their totals in
        // the display currency, so adding up this column by eye need not match them. A row that
        // is_cash_flow_income does not accept is red.
        return {core::format_number(t.original_amount) + QLatin1Char(' ') + t.currency,
                QColor(is_cash_flow_income(t) ? QStringLiteral("green") : QStringLiteral("red"))};
      default: return {t.description.isNull() ? QStringLiteral("") : t.description};
    }
  });

  // Worked out once, so the figure on the card and the choice of its colour rest on the same
  // value.
  const MoneyTotal net = report->net();
  _update_money_card(tab.card1, lang[QStringLiteral("filtered_income_sales")], report->total_income,
                     QStringLiteral("#388E3C"));
  _update_money_card(tab.card2, lang[QStringLiteral("filtered_expense_cost")], report->total_expense,
                     QStringLiteral("#D32F2F"));
  _update_money_card(tab.card3, lang[QStringLiteral("filtered_net")], net,
                     net.is_negative() ? QStringLiteral("#D32F2F") : QStringLiteral("#388E3C"));
}

}  // namespace reports
