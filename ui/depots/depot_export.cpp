// The chosen depot's product and scrap stock to a PDF or XLSX report through the report writers.

#include <QComboBox>

#include <algorithm>

#include "core/clock.h"
#include "core/file_names.h"
#include "modules/cash/currency_manager.h"
#include "modules/prompts.h"
#include "modules/reports/excel_report_generator.h"
#include "modules/reports/report_generator.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_status.h"
#include "ui/depots/depot_export.h"
#include "ui/depots/depots_widgets.h"
#include "ui/context/app_services.h"

namespace {

// Points into the stock lists read by the export instead of copying the items, so those vectors
// must outlive the records and must not be resized meanwhile.
struct ExportRecord {
  const core::db::StockItem* row = nullptr;
  bool scrap = false;
};

}  // namespace

namespace depots {

// Gathers the depot's rows, sorts them, builds the report lines and summary, and asks for a path
// last. A missing selector is treated like an empty choice and ends with the warning. An
// export_type other than "pdf" or "excel" goes through the gathering but writes nothing.
void _export_depot_content(AppServices& w, const DepotsWidgets& widgets, const QString& export_type) {
  QWidget* parent = w.dialog_parent();
  const QString depot = widgets.depot_selector_combo ? widgets.depot_selector_combo->currentText() : QString();
  if (depot.isEmpty()) {
    prompts::warning(parent, w.lang[QStringLiteral("warning")], w.lang[QStringLiteral("no_depot_selected")]);
    return;
  }
  const std::vector<core::db::StockItem> products = w.stock_manager->get_all();
  const std::vector<core::db::StockItem> scrap = w.scrap_stock_manager->get_all();
  std::vector<ExportRecord> records;
  // Products go in before scrap; the sort below relies on this order for equal types.
  for (const core::db::StockItem& row : products)
    if (row.depot_name == depot) records.push_back({&row, false});
  for (const core::db::StockItem& row : scrap)
    if (row.depot_name == depot) records.push_back({&row, true});
  if (records.empty()) {
    prompts::information(parent, w.lang[QStringLiteral("info")], w.lang[QStringLiteral("pdf_no_data")]);
    return;
  }
  // Stable, so within one item type products stay ahead of scrap. Product B, product A and scrap A
  // come out as product A, scrap A, product B.
  std::stable_sort(records.begin(), records.end(), [](const ExportRecord& a, const ExportRecord& b) {
    return a.row->item_type < b.row->item_type;
  });

  const core::SafeLangDict& lang = w.lang;
  const QStringList headers{lang[QStringLiteral("product_type")], lang[QStringLiteral("product_name_type")],
                            lang[QStringLiteral("quantity")], lang[QStringLiteral("total_value")]};
  const cash::CurrencyManager* money = w.currency_manager;
  const QString display_currency = w.display_currency;
  reports::ReportRows rows;
  double total = 0.0;
  for (const ExportRecord& record : records) {
    // The stock list's value: grams when weighed, else the quantity, times the unit cost.
    const double value = stock::purchase_value(*record.row);
    // Summed before conversion, while each line's text is converted on its own; the total
    // therefore never adds up formatted amounts.
    total += value;
    rows.append(reports::ReportRow{
        record.scrap ? QStringLiteral("Hurda") : QStringLiteral("Altın"), record.row->item_type,
        core::format_number(record.row->quantity, 3),
        money->format_currency(money->_convert_to_display_currency(value, display_currency), display_currency)});
  }
  // From here on total is in the display currency and must not be converted again.
  total = money->_convert_to_display_currency(total, display_currency);

  // Read once, so the report date and the date in the file name agree even when the export runs
  // across midnight.
  const QDateTime now = core::now();
  reports::SummaryData summary;
  summary.insert(QStringLiteral("Depo Adı"), depot);
  summary.insert(QStringLiteral("Rapor Tarihi"), now.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  // Counts report lines, not pieces: two rows with quantities 5 and 3 give 2.
  summary.insert(QStringLiteral("Toplam Kalem Sayısı"), QString::number(rows.size()));
  summary.insert(QStringLiteral("TOPLAM DEĞER"), money->format_currency(total, display_currency));
  const QString title = QStringLiteral("Depo Stok Raporu - ") + depot;
  // The depot name is free text, so the whole name passes through bare_file_name before it is
  // proposed; the extension is added afterwards in each branch. Depot "Merkez" goes in as
  // "Depo_Merkez_" followed by eight date digits.
  const QString proposed =
      core::bare_file_name(QStringLiteral("Depo_") + depot + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd")));

  if (export_type == QLatin1String("pdf")) {
    const QString path = prompts::active().save_file_name(parent, QStringLiteral("PDF Kaydet"),
                                                          proposed + QStringLiteral(".pdf"),
                                                          QStringLiteral("PDF Files (*.pdf)"));
    // An empty path means no file was chosen, and the export ends without a report or a message.
    if (!path.isEmpty()) w.pdf_report_generator->generate_report(title, headers, rows, summary, path);
  } else if (export_type == QLatin1String("excel")) {
    const QString path = prompts::active().save_file_name(parent, QStringLiteral("Excel Kaydet"),
                                                          proposed + QStringLiteral(".xlsx"),
                                                          QStringLiteral("Excel Files (*.xlsx)"));
    if (!path.isEmpty()) w.excel_report_generator->generate_report(title, headers, rows, summary, path);
  }
}

}  // namespace depots
