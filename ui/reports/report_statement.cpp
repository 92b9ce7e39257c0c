// The customer statement report: one customer's ledger of the period with running balances,
// worked out by modules/reports and shown through the lazy table model in one step.

#include "core/errors.h"
#include "core/logging.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/statement/statement_texts.h"
#include "modules/reports/statement_report.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QComboBox>

#include <algorithm>
#include <exception>
#include <memory>

namespace reports {
namespace {

// Keeps the report and its titles in one shared object, so the model's cell function can hold both
// after the method has returned. titles[i] belongs to report.rows[i], so the two lists must stay
// equally long.
struct ShownStatement {
  CustomerStatementReport report;
  QStringList titles;  // column 1, worked out while the rows are filled
};

}  // namespace

void ReportManager::_generate_customer_statement_report() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  const QString customer = tab.report_customer_combo ? tab.report_customer_combo->currentText() : QString();
  if (customer.isEmpty()) {
    // A null source makes set_rows count zero rows, so the table empties under the titles it has.
    _report_table_model().set_rows(0, nullptr);
    _hide_cards();
    return;
  }
  const auto [start, end] = _get_report_date_range();
  // Both ends are dereferenced below, so a range that lacks one ends the run here.
  if (!start || !end) return;

  const core::SafeLangDict& lang = app.lang;
  ReportTableModel& model = _start_report_table({lang[QStringLiteral("date")], lang[QStringLiteral("transaction_type")],
                                                 lang[QStringLiteral("description")], lang[QStringLiteral("debt_col")],
                                                 lang[QStringLiteral("credit_col")], lang[QStringLiteral("balance_col")]});
  if (!app.customer_history_manager) throw core::RidodaError(QStringLiteral("Cari hareketlere ulaşılamıyor."));
  auto shown = std::make_shared<ShownStatement>();
  crm::CustomerHistoryManager& ledger = *app.customer_history_manager;
  // The lambda borrows the locals by reference and shown->report is read right after the call, so
  // this relies on run_work returning once the work is done.
  run_work(QStringLiteral("Rapor hazırlanıyor..."), [&](const core::backup_service::BackupProgress&) {
    // The ledger hands the lines over newest first; the balance runs from the oldest.
    std::vector<core::db::CustomerHistoryEvent> lines = ledger.get_all_with_person_name(customer);
    std::reverse(lines.begin(), lines.end());
    // The ledger read takes no dates, so the period is applied here, on lines already put oldest
    // first.
    shown->report = build_customer_statement_report(std::move(lines), customer, start->date(), end->date());
  });

  shown->titles.reserve(static_cast<qsizetype>(shown->report.rows.size()));
  for (const StatementReportRow& row : shown->report.rows) {
    // The raw event type stands in when no display text can be worked out, so one bad row is
    // logged and the rest of the report still appears.
    QString title = row.event.event_type;
    try {
      title = crm::_get_display_event_type(app.lang, row.event);
    } catch (const std::exception& e) {
      qCWarning(lc_config).noquote() << QStringLiteral("Ekstre işlem türü okunamadı: ") + QString::fromUtf8(e.what());
    }
    // Runs for a failed row too, which keeps titles in step with the rows. An empty text replaces
    // a null one because the model takes null to mean that the cell has no text.
    shown->titles << (title.isNull() ? QStringLiteral("") : title);
  }

  QFont balance_font(QStringLiteral("Segoe UI"), 9);
  balance_font.setBold(true);
  // The copied shared_ptr keeps the rows alive until the model gets another source. The indexes
  // need no check here, since ReportTableModel::cell refuses those out of range before calling.
  model.set_rows(static_cast<int>(shown->report.rows.size()), [shown, balance_font](int row, int column) -> ReportCell {
    const StatementReportRow& r = shown->report.rows[static_cast<size_t>(row)];
    switch (column) {
      case 0: return {r.date_text};
      case 1: return {shown->titles[row]};
      case 2: return {r.event.description.isNull() ? QStringLiteral("") : r.event.description};
      case 3: return {r.debt_text.isNull() ? QStringLiteral("") : r.debt_text, QColor(QStringLiteral("#D32F2F"))};
      case 4: return {r.credit_text.isNull() ? QStringLiteral("") : r.credit_text, QColor(QStringLiteral("#388E3C"))};
      // Column 5, the balance: bold, with no colour of its own.
      default: return {r.balance_text, std::nullopt, balance_font};
    }
  });

  _update_card(tab.card1,
               lang.get(QStringLiteral("filtered_total_receivable_in"), QStringLiteral("Filtered Total Receivable (In)")),
               statement_total_text(shown->report.total_credit), QStringLiteral("#388E3C"));
  _update_card(tab.card2, lang.get(QStringLiteral("filtered_total_payable_out"), QStringLiteral("Filtered Total Payable (Out)")),
               statement_total_text(shown->report.total_debt), QStringLiteral("#D32F2F"));
  _update_card(tab.card3, lang.get(QStringLiteral("general_net_balance"), QStringLiteral("General Net Balance")),
               statement_balance_text(shown->report.net_balance), QStringLiteral("#1976D2"));
}

}  // namespace reports
