// The statement's PDF and spreadsheet exports: the table exactly as shown, with the person's
// summary, through the window's report writers to a file the user names.

#include "ui/customers/crm_manager.h"

#include "core/clock.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/statement/statement_export.h"
#include "modules/prompts.h"
#include "modules/reports/excel_report_generator.h"
#include "modules/reports/report_generator.h"
#include "ui/customers/customers_widgets.h"
#include "ui/reports/action_cell_delegate.h"
#include "ui/context/app_services.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>

#include <exception>

namespace crm {
namespace {

// A label that does not exist gives an empty text, so a page without it can still be exported.
QString label_text(const QLabel* label) { return label ? label->text() : QString(); }

// Headers are collected in model column order, the same order in which table_rows collects cells,
// so header and cell positions match in the report.
QStringList table_headers(const QAbstractItemModel& model) {
  QStringList headers;
  for (int column = 0; column < model.columnCount(); ++column)
    headers << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  return headers;
}

// Every row top to bottom, as the model gives it; a "Detay" button's cell is empty, as the
// button holds no cell text.
reports::ReportRows table_rows(const QAbstractItemModel& model) {
  reports::ReportRows rows;
  const int columns = model.columnCount();
  rows.reserve(model.rowCount());
  for (int row = 0; row < model.rowCount(); ++row) {
    reports::ReportRow cells;
    cells.reserve(columns);
    for (int column = 0; column < columns; ++column) {
      const QModelIndex index = model.index(row, column);
      cells << (reports::is_action_cell(index) ? QString() : index.data(Qt::DisplayRole).toString());
    }
    rows << cells;
  }
  return rows;
}

// Gathers everything from the screen and leaves the writing to one of two report writers. All of
// the model's rows are exported, the faded ones included, whereas the debtor and creditor sums are
// the label texts and so stand at the cutoff row. With the cutoff at the third row, the file lists
// the first two rows as well, but its sums leave them out.
void export_statement_file(AppServices& app, const CustomersWidgets& w, bool pdf) {
  const QString person = w.acc_search_combo ? w.acc_search_combo->currentText().trimmed() : QString();
  if (person.isEmpty()) {
    prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"), QStringLiteral("Lütfen önce bir kişi seçin."));
    return;
  }
  // The proposed name carries the person, today's date and the extension of the chosen format; the
  // user may change it in the file dialog.
  const QString proposed =
      statement_export_file_name(person, core::now().date(), pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx"));
  const QString path = prompts::active().save_file_name(
      app.dialog_parent(), pdf ? QStringLiteral("PDF Kaydet") : QStringLiteral("Excel Kaydet"), proposed,
      pdf ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("Excel Files (*.xlsx)"));
  // An empty path means the dialog was cancelled, so the export ends quietly.
  if (path.isEmpty()) return;

  QStringList headers;
  reports::ReportRows rows;
  // Without a table or a model the headers and rows stay empty, and the writer is still called
  // with the summary.
  if (w.excel_table && w.excel_table->model()) {
    headers = table_headers(*w.excel_table->model());
    rows = table_rows(*w.excel_table->model());
  }
  // Only the PDF summary is given a time; the spreadsheet passes nullopt in its place.
  const reports::SummaryData summary =
      statement_export_summary(person, label_text(w.lbl_telefon), label_text(w.lbl_borclu_val),
                               label_text(w.lbl_alacakli_val), pdf ? std::optional(core::now()) : std::nullopt);
  const QString title = statement_export_title(person);
  // Each writer reports its own outcome in a box.
  if (pdf)
    app.pdf_report_generator->generate_report(title, headers, rows, summary, path);
  else
    app.excel_report_generator->generate_report(title, headers, rows, summary, path);
}

// The outer guard for both exports: an exception from reading the table, choosing the file or
// writing the report is logged and shown instead of leaving the button's handler.
void run_export(AppServices& app, const CustomersWidgets& w, bool pdf) {
  try {
    export_statement_file(app, w, pdf);
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Ekstre aktarma hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Ekstre aktarılamadı: ") + shown_failure_text(error));
  }
}

}  // namespace

// Both exports take the same path; the flag picks the file type, the dialog texts and the writer.
void CRMManager::_export_account_pdf() { run_export(*main_app, customers_widgets, true); }
void CRMManager::_export_account_excel() { run_export(*main_app, customers_widgets, false); }

}  // namespace crm
