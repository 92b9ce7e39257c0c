// The job page's delivery with payment and its job list exports.

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/records/data_manager.h"
#include "modules/prompts.h"
#include "modules/reports/excel_report_generator.h"
#include "modules/reports/report_generator.h"
#include "modules/services/service_delivery.h"
#include "modules/services/service_manager.h"
#include "ui/payment/payment_dialog.h"
#include "ui/services/service_tab_widget.h"
#include "ui/services/trade_in_ledger.h"
#include "ui/widgets/error_text.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QPointer>

#include <memory>

using core::db::ServiceJob;

namespace {

QString delivery_date_text(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// A type's name as part of a proposed file name: no folder separators.
QString file_stem(QString name) {
  // Without this a type named Tamir/Cila would propose a file inside a folder Tamir; it becomes
  // Tamir_Cila.
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  return name;
}

}  // namespace

// The result points at the window's lang rather than holding a copy, so it must not be used after
// main_app is gone.
stock::HostAttributes ServiceTabWidget::host_attributes() const {
  // No settings of its own: dialogs go on to the window for them.
  return {&main_app.lang, nullptr, nullptr, main_app.dialog_parent()};
}

// Delivers the selected job in one of two ways: without a fee it is marked after a confirmation,
// with a fee it goes through the payment dialog to _post_delivery. Exceptions from either way end
// in the message at the bottom, except those of a redraw, which _refresh_after_delivery handles
// itself.
void ServiceTabWidget::_deliver_and_pay() {
  try {
    const std::optional<ServiceJob> job = _get_selected_job();
    if (!job) return;
    // Keeps a payment from being posted twice for one job. _post_delivery also builds on it when
    // it has to find out whether a commit went through.
    if (job->status == services::DELIVERED_STAGE) {
      prompts::information(this, QStringLiteral("Bilgi"), QStringLiteral("Bu is zaten teslim edilmis."));
      return;
    }
    if (job->fee <= 0) {
      if (!prompts::confirm(this, QStringLiteral("Ucretsiz Teslimat"),
                            QStringLiteral("Ucret 0.00 gorunuyor. Tahsilat yapmadan teslim edilsin mi?"),
                            main_app.lang.get(QStringLiteral("yes"), QStringLiteral("Evet")),
                            main_app.lang.get(QStringLiteral("no"), QStringLiteral("Hayır"))))
        return;
      // On a cursor, so that a job deleted meanwhile is told apart from a write that failed.
      main_app.data_manager->db.transaction_scope([&](core::Cursor& cursor) {
        services::mark_job_delivered(*manager.job_manager, job->id, delivery_date_text(core::now().date()), cursor);
      });
      // No money has moved, so the cash, account and dashboard screens are left alone and only the
      // job list is loaded again.
      _refresh_after_delivery(false);
      return;
    }

    // A change of the service types that sync applies while the dialog is open rebuilds the
    // pages, this one and the dialog with it: then nothing is posted.
    const QPointer<ServiceTabWidget> alive(this);
    const QPointer<counter::PaymentDialog> dialog = new counter::PaymentDialog(
        job->fee, job->currency, job->customer_name, main_app._get_accessible_cash_accounts(),
        main_app._get_accessible_card_accounts(), main_app.depot_manager, main_app.product_manager,
        main_app.stock_manager, main_app.lang, main_app.currency_manager, main_app._get_accessible_depots(),
        QStringLiteral("in"), true, true, false, this);
    const int result = dialog->exec();
    // exec runs an event loop of its own, in which either object can be deleted. The QPointers are
    // null by then, whereas a plain pointer would dangle, so both are tested before any member is
    // used.
    if (!alive || !dialog) return;
    // From here on the dialog is deleted on every way out, exceptions included. Ownership is taken
    // only after the null test: the page is the dialog's parent and may have deleted it during
    // exec, and an earlier unique_ptr would then delete it a second time.
    const std::unique_ptr<counter::PaymentDialog> owned(dialog.data());
    if (result != QDialog::Accepted) return;
    // The job is the copy read before the dialog opened, so it carries the same fee and currency
    // the dialog was given.
    _post_delivery(*job, sales::breakdown_json(owned->get_payment_breakdown()));
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Hizmet teslim hatasi: ") + QString::fromUtf8(e.what());
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Islem sirasinda hata olustu: ") + shown_error(e));
  }
}

void ServiceTabWidget::_post_delivery(const ServiceJob& job, const nlohmann::ordered_json& breakdown) {
  // Stands in for the cash or card managers when the window has none, so the books below need no
  // null case for them.
  static const AppServices::TransactionManagers no_accounts;
  // Tested before anything is posted, because pointers among these are dereferenced for the books
  // below. The exception ends up in _deliver_and_pay, which shows it to the user.
  if (!main_app.customer_history_manager || !main_app.stock_manager || !main_app.barcode_history_manager ||
      !main_app.product_manager)
    throw core::RidodaError(QStringLiteral("Teslimat için gerekli kayıtlar açılamadı."));
  const services::DeliveryBooks books{
      .db = main_app.data_manager->db,
      .job_manager = *manager.job_manager,
      .customer_history_manager = *main_app.customer_history_manager,
      .cash_managers = main_app.cash_managers ? *main_app.cash_managers : no_accounts,
      .card_managers = main_app.card_managers ? *main_app.card_managers : no_accounts,
      .trade_in = trade_in_ledger(main_app),
      .display_currency = main_app.display_currency};
  try {
    services::post_service_delivery(books, job, service_def.name, breakdown, core::now());
  } catch (const core::CommitOutcomeUnknownError&) {
    // The job was not delivered before: delivered now means the commit went through.
    const std::optional<ServiceJob> stored = manager.find_job(job.id);
    // If the job is gone or still undelivered, the bare throw passes the original exception on to
    // _deliver_and_pay. If it is found delivered, control continues as after a normal posting, so
    // the user is not led to take the payment again.
    if (!stored || stored->status != services::DELIVERED_STAGE) throw;
  }
  _refresh_after_delivery(true);
  prompts::information(this, QStringLiteral("Basarili"), QStringLiteral("Hizmet teslim edildi ve tahsilat islendi."));
}

void ServiceTabWidget::_refresh_after_delivery(bool paid) {
  // The delivery is stored: a screen that fails to redraw is logged, never reported as a failed
  // delivery.
  const auto refresh = [this](const char* name, const std::function<void()>& call) {
    // Each call gets its own try, so a screen that throws does not keep the later ones from being
    // refreshed.
    try {
      call();
    } catch (const std::exception& e) {
      qCCritical(lc_config).noquote() << QStringLiteral("Refresh after delivery failed (") + QString::fromLatin1(name) +
                                             QStringLiteral("): ") + QString::fromUtf8(e.what());
    }
  };
  if (paid) {
    refresh("refresh_cash_table", [this] { requests.refresh_cash_table(); });
    refresh("refresh_current_account_table", [this] { requests.refresh_current_account_table(); });
    refresh("refresh_dashboard_cards", [this] { requests.refresh_dashboard_cards(); });
  }
  // Runs with or without a payment, since the job's status has changed in both cases.
  refresh("_load_data", [this] { _load_data(); });
}

// A column without a header item gives an empty title instead of being skipped, so titles and the
// cells from _export_rows stay aligned by position.
QStringList ServiceTabWidget::_export_headers() const {
  QStringList headers;
  for (int column = 0; column < table->columnCount(); ++column) {
    const QTableWidgetItem* header = table->horizontalHeaderItem(column);
    headers << (header ? header->text() : QString());
  }
  return headers;
}

// Reads the table and not the store, so the export holds the rows as last loaded, in their present
// order. A missing item becomes an empty text: a row with nothing in its second of three columns
// still gives three cells.
QList<QVariantList> ServiceTabWidget::_export_rows() const {
  QList<QVariantList> rows;
  rows.reserve(table->rowCount());
  for (int row = 0; row < table->rowCount(); ++row) {
    QVariantList cells;
    cells.reserve(table->columnCount());
    for (int column = 0; column < table->columnCount(); ++column) {
      const QTableWidgetItem* item = table->item(row, column);
      cells << (item ? item->text() : QString());
    }
    rows << cells;
  }
  return rows;
}

// Both formats share the same headers, rows, summary and title; pdf only selects the dialog texts,
// the proposed file name and the generator. Exceptions are left to the caller.
void ServiceTabWidget::_export(bool pdf) {
  const QString path = prompts::active().save_file_name(
      this, pdf ? QStringLiteral("PDF Olarak Kaydet") : QStringLiteral("Excel Olarak Kaydet"),
      file_stem(service_def.name) + (pdf ? QStringLiteral("_Listesi.pdf") : QStringLiteral("_Listesi.xlsx")),
      pdf ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("Excel Files (*.xlsx)"));
  // An empty path means no file was chosen, so the method leaves before reading the table.
  if (path.isEmpty()) return;
  const QStringList headers = _export_headers();
  const reports::ReportRows rows = _export_rows();
  reports::SummaryData summary;
  summary.insert(QStringLiteral("Rapor Turu"), service_def.name + QStringLiteral(" Hizmet Listesi"));
  summary.insert(QStringLiteral("Tarih"), delivery_date_text(core::now().date()));
  // Counted from the rows just collected, so the total agrees with what the generator receives:
  // twelve rows give "12".
  summary.insert(QStringLiteral("Toplam Kayit"), QString::number(rows.size()));
  // file_stem changes only the proposed file name; the title and the summary keep the type's name
  // as it is, slashes included.
  const QString title = service_def.name + QStringLiteral(" Raporu");
  if (pdf) {
    main_app.pdf_report_generator->generate_report(title, headers, rows, summary, path);
  } else {
    main_app.excel_report_generator->generate_report(title, headers, rows, summary, path);
  }
}

void ServiceTabWidget::_export_pdf() { _export(true); }

void ServiceTabWidget::_export_excel() { _export(false); }
