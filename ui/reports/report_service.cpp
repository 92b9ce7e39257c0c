// The service report: the workshop jobs started in the period, newest first, worked out by
// modules/reports and shown through the lazy table model.

#include "core/errors.h"
#include "modules/cash/currency_manager.h"
#include "modules/reports/standard_reports.h"
#include "modules/services/service_manager.h"
#include "modules/services/service_period_reads.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"
#include "ui/context/app_services.h"

#include <QHash>

#include <memory>

namespace reports {
namespace {

// What the table's cells need after the run: the worker fills it, and the cell function then
// shares ownership of it.
struct ShownServices {
  ServiceReport report;
  QHash<QString, QString> all_defs;  // definition id to name
};

}  // namespace

// The worker reads the jobs and the definition names together, so showing a cell later needs no
// further read of either.
void ReportManager::_generate_service_report() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  const auto [start, end] = _get_report_date_range();
  // _get_report_date_range has already logged the reason, so the run just stops.
  if (!start || !end) return;
  if (!app.data_manager) throw core::RidodaError(QStringLiteral("Hizmet kayıtlarına ulaşılamıyor."));

  // Stores of its own for this run: they read afresh and keep nothing. Only the period's jobs come
  // from the server.
  services::ServiceManager service_manager(*app.data_manager);
  // This reader and the service manager are locals used by the worker through references, which
  // holds because run_work does not return before the work ends.
  services::ServiceJobPeriodReader job_reader(*app.data_manager);
  const DisplayRates rates = _display_rates();
  // Shared rather than local because the table asks for cells long after this method has returned.
  auto shown = std::make_shared<ShownServices>();
  run_work(QStringLiteral("Rapor hazırlanıyor..."), [&](const core::backup_service::BackupProgress&) {
    // The same two dates bound the read and the calculation. Only the dates are passed, so the
    // last day's midnight time does not cut that day short.
    shown->report =
        build_service_report(job_reader.started_between(start->date(), end->date()), start->date(), end->date(), rates);
    // Names are gathered into a hash by id, so each cell finds its name by a lookup instead of a
    // search through the definitions.
    for (const core::db::ServiceDefinition& definition : service_manager.definitions())
      shown->all_defs.insert(definition.id, definition.name);
  });

  // Reached only after a successful run; a read that throws leaves the previous table as it was.
  ReportTableModel& model = _start_report_table({QStringLiteral("Tarih"), QStringLiteral("Hizmet Türü"),
                                                 QStringLiteral("Müşteri"), QStringLiteral("Açıklama"),
                                                 QStringLiteral("Tutar"), QStringLiteral("Durum")});

  const cash::CurrencyManager* currencies = currency_manager;
  model.set_rows(static_cast<int>(shown->report.jobs.size()), [shown, currencies](int row, int column) -> ReportCell {
    const core::db::ServiceJob& job = shown->report.jobs[static_cast<size_t>(row)];
    switch (column) {
      case 0: return {job.start_date};
      // A job whose definition id is not in the hash, for instance after the definition was
      // deleted, is still listed, under "Bilinmeyen".
      case 1: return {shown->all_defs.value(job.service_def_id, QStringLiteral("Bilinmeyen"))};
      case 2: return {job.customer_name.isNull() ? QStringLiteral("") : job.customer_name};
      case 3: return {job.description.isNull() ? QStringLiteral("") : job.description};
      // An empty currency is passed as no currency at all, which leaves the choice to
      // format_currency.
      case 4: return {currencies->format_currency(job.fee, job.currency.isEmpty() ? std::nullopt : std::optional(job.currency))};
      default: {
        const QString status = job.status.isNull() ? QStringLiteral("") : job.status;
        // Colours depend on the exact status text: delivered jobs are gray, ready ones green, and
        // any other status keeps the table's default colour.
        if (status == QLatin1String("Teslim Edildi")) return {status, QColor(QStringLiteral("gray"))};
        if (status == QStringLiteral("Hazır")) return {status, QColor(QStringLiteral("green"))};
        return {status};
      }
    }
  });

  // The count comes from the same list as the rows, so the card and the table agree.
  _update_card(tab.card1, QStringLiteral("Toplam Hizmet"), QString::number(shown->report.jobs.size()));
  _update_card(tab.card2, QStringLiteral("Teslim Edilen"), QString::number(shown->report.delivered));
  // Fees may be in different currencies, so their total goes through the money card, which shows
  // it in the display currency.
  _update_money_card(tab.card3, QStringLiteral("Toplam Tahmini Tutar"), shown->report.total_fee,
                     QStringLiteral("#388E3C"));
}

}  // namespace reports
