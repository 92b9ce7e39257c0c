// The product, scrap and coin stock reports: the stock as stored now in the depots the user may
// see, read and worked out by modules/reports on a worker while the window paints, then shown
// through the lazy table model in one step.

#include "core/config.h"
#include "core/errors.h"
#include "modules/cash/currency_manager.h"
#include "modules/reports/standard_reports.h"
#include "modules/stock/stock_manager.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"
#include "ui/context/app_services.h"

#include <QComboBox>

#include <memory>

namespace reports {

void ReportManager::_generate_stock_report(const QString& stock_type) {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  stock::StockManager* manager = stock_type == QLatin1String("Product")  ? app.stock_manager
                                 : stock_type == QLatin1String("Ziynet") ? app.ziynet_stock_manager
                                                                         : app.scrap_stock_manager;
  const core::SafeLangDict& lang = app.lang;
  const QStringList headers{lang[QStringLiteral("product_type")], lang[QStringLiteral("depot")],
                            lang[QStringLiteral("quantity")],
                            lang[QStringLiteral("average_purchase")] + QStringLiteral(" (Giriş)"),
                            lang[QStringLiteral("total_value")] + QStringLiteral(" (Giriş)")};
  if (!manager) {
    _start_report_table(headers);
    throw core::RidodaError(QStringLiteral("Stok kayıtlarına ulaşılamıyor."));
  }

  const QString chosen = tab.report_depot_combo ? tab.report_depot_combo->currentText() : QString();
  const QString show_all = lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster"));
  const QStringList accessible = app._get_accessible_depots();
  // A hidden selector (another report was shown, or the tab is off screen) chooses nothing.
  std::optional<QString> depot;
  if (tab.report_depot_combo && tab.report_depot_combo->isVisible() && !chosen.isEmpty() && chosen != show_all)
    depot = chosen;
  std::shared_ptr<const StockReport> report;
  run_work(QStringLiteral("Rapor hazırlanıyor..."), [&](const core::backup_service::BackupProgress&) {
    report = std::make_shared<const StockReport>(build_stock_report(*manager, accessible, depot));
  });

  // Headers, rows and cards in one step with no event pump: a run started while this one read has
  // filled the table already, and this run's table replaces it whole.
  ReportTableModel& model = _start_report_table(headers);
  model.set_rows(static_cast<int>(report->rows.size()), [report](int row, int column) -> ReportCell {
    const stock::StockReportLine& r = report->rows[static_cast<size_t>(row)];
    switch (column) {
      case 0: return {r.item_type.isNull() ? QStringLiteral("") : r.item_type};
      case 1: return {r.depot_name.isNull() ? QStringLiteral("") : r.depot_name};
      case 2: return {core::format_number(r.quantity, 3)};
      case 3: return {core::format_number(r.purchase_price_base, 2)};
      default: return {core::format_number(QVariant::fromValue(stock_row_value(r)), 2)};
    }
  });

  const QString depot_title =
      depot ? *depot : lang.get(QStringLiteral("all_authorized_depots"), QStringLiteral("All Authorized Depots"));
  _update_card(tab.card1, depot_title + QStringLiteral(" - ") + lang.get(QStringLiteral("variety_count"), QStringLiteral("Variety")),
               QString::number(report->rows.size()));
  _update_card(tab.card2, lang.get(QStringLiteral("total_quantity"), QStringLiteral("Total Quantity")),
               core::format_number(QVariant::fromValue(report->total_quantity), 3));
  _update_card(tab.card3, lang.get(QStringLiteral("total_raw_value"), QStringLiteral("Total Value (Raw)")),
               currency_manager->format_currency(QVariant::fromValue(report->total_value), app.display_currency),
               QStringLiteral("#D4AF37"));
}

}  // namespace reports
