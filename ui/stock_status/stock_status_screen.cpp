// The stock status screen's fills: one page of the stock list, the pieces sold on a day and the
// movement log. A failure of the query reaches the caller before any widget changes.

#include "ui/stock_status/stock_status_screen.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>

#include <cmath>

#include "core/config.h"
#include "core/logging.h"
#include "modules/cash/currency_manager.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_status.h"
#include "ui/stock_status/movement_log_model.h"
#include "ui/stock_status/stock_status_line.h"
#include "ui/stock_status/stock_status_widgets.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/context/app_services.h"

namespace {

// Page number, row offset and page count all rest on this one size; with it, page 3 starts after
// 100 rows.
constexpr int kStockPageSize = 50;

using RecordPage = std::pair<stock::StockManager::RecordList, qint64>;

void set_cell(QTableWidget* table, int row, int column, const QString& text) {
  // The table takes ownership of the item and deletes the one that was in the cell.
  table->setItem(row, column, new QTableWidgetItem(text));
}

void set_branch_cell(QTableWidget* table, int row, const std::optional<QString>& branch) {
  // A missing branch and an empty one are shown alike, as kUnknownBranch.
  auto* item = new QTableWidgetItem(branch && !branch->isEmpty() ? *branch : stock::kUnknownBranch);
  item->setBackground(QColor(QStringLiteral("#4CAF50")));
  item->setForeground(QColor(Qt::white));
  table->setItem(row, 0, item);
}

// Cuts toward zero instead of rounding: 2.9 becomes "2".
QString whole_text(double value) { return QString::number(static_cast<qint64>(std::trunc(value))); }

// The current entry's data: a name, or nothing for the entry that stands for all.
std::optional<QString> chosen_name(QComboBox* combo) {
  // A page without this combo is treated like one where nothing is chosen, so callers can pass the
  // lookup's result unchecked.
  if (!combo) return std::nullopt;
  const QVariant data = combo->currentData();
  if (!data.isValid() || data.isNull() || data.toString().isEmpty()) return std::nullopt;
  return data.toString();
}

}  // namespace

StockStatusScreen::StockStatusScreen(AppServices& app_in, StockStatusWidgets& stock_status_widgets_in,
                                     counter::PageRegistry& pages_in, QObject* parent)
    : QObject(parent), app(app_in), stock_status_widgets(stock_status_widgets_in), pages(pages_in) {
  setObjectName(QStringLiteral("stock_status_screen"));
}

void StockStatusScreen::_update_generic_stock_list(const QString& stock_type, int page) {
  // A refresh runs over all stock types, and a type whose page was not registered is passed over
  // here.
  if (!pages.contains(stock_type)) return;
  const QVariantMap entry = pages.value(stock_type);
  auto* table = AppServices::registry_widget<QTableWidget>(entry, QStringLiteral("stock_table"));
  if (!table) return;
  stock::StockManager* manager = app._get_stock_manager(stock_type);
  StockStatusWidgets& w = stock_status_widgets;

  // The filters go into the query itself, so the count, the page number and the number of pages
  // all refer to the filtered rows.
  core::db::ColumnMap filters;
  if (const auto depot =
          chosen_name(AppServices::registry_widget<QComboBox>(entry, QStringLiteral("depot_filter_combo")))) {
    // A name that matches no depot adds no condition: every depot is listed.
    if (const auto found = app.depot_manager->find_by_attribute(QStringLiteral("name"), *depot))
      filters.insert(QStringLiteral("depot_id"), found->id);
  }
  const bool is_product = stock_type == QLatin1String("Product");
  // The type filter is read for "Product" alone; the other types are narrowed by depot only.
  if (is_product) {
    if (const auto name =
            chosen_name(AppServices::registry_widget<QComboBox>(entry, QStringLiteral("type_filter_combo"))))
      filters.insert(QStringLiteral("item_type_name"), *name);
  }
  // Zero and negative page numbers become the first page, which also keeps the row offset below
  // from going negative.
  page = std::max(page, 1);
  // The first count of a ten-year stock reads every index entry: the window paints meanwhile.
  RecordPage read;
  // The lambda fills read and uses the filters through references to locals, and the result is
  // needed on the next line, so this call must not return before the query is done.
  run_while_painting([&read, manager, page, &filters] { read = manager->get_page(page, kStockPageSize, filters); });
  const auto& [rows, counted] = read;
  // Set only after the query has succeeded, so a failed read leaves the old page number together
  // with the old table.
  w.current_stock_page = page;
  // A count older than the rows read never hides them.
  const qint64 rows_read = static_cast<qint64>(page - 1) * kStockPageSize + static_cast<qint64>(rows.size());
  // Page 2 with 30 rows proves at least 50 + 30 = 80 rows; if the count still says 75, 80 is used.
  const qint64 total = std::max(counted, rows_read);
  // Rounds up: 101 rows give (101 + 49) / 50 = 3 pages. An empty stock still counts as one page,
  // so the status line reads 1/1.
  w.total_stock_pages = total > 0 ? static_cast<int>((total + kStockPageSize - 1) / kStockPageSize) : 1;

  table->setRowCount(0);
  const bool boss = app.is_boss_mode;
  // In boss mode column 0 holds the branch and the data columns move one to the right. Every
  // column below is counted from c, so a product's quantity is in column 3, or in column 4 for the
  // boss.
  const int c = boss ? 1 : 0;
  const QString& display_currency = app.display_currency;
  // Converts for display only. Sums are kept in the base currency and converted once at the end.
  const auto shown = [this](double amount) {
    return app.currency_manager->_convert_to_display_currency(amount, app.display_currency);
  };
  double page_total = 0.0;
  if (is_product) {
    // The rows must exist before their cells are set, since setItem cannot place an item outside
    // the table's size.
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const core::db::StockItem& row = rows[static_cast<size_t>(r)];
      // Caught per row, so one row that cannot be shown is logged and the rest of the page is
      // still filled.
      try {
        if (boss) set_branch_cell(table, r, row._branch_name);
        const double value = stock::purchase_value(row);
        page_total += value;
        set_cell(table, r, c, row.item_type);
        set_cell(table, r, c + 1, row.unique_barcode.isEmpty() ? QStringLiteral("-") : row.unique_barcode);
        set_cell(table, r, c + 2, row.depot_name);
        // Pieces are shown whole, the weight with three decimals.
        set_cell(table, r, c + 3, whole_text(row.quantity));
        set_cell(table, r, c + 4, core::format_number(row.quantity_gr, 3));
        // The price carries " /gr" only when the row has a weight; with quantity_gr at 0 it is
        // shown without a unit.
        set_cell(table, r, c + 5,
                 core::format_number(shown(row.purchase_price_base)) + QLatin1Char(' ') + display_currency +
                     (row.quantity_gr > 0 ? QStringLiteral(" /gr") : QString()));
        set_cell(table, r, c + 6, core::format_number(shown(value)));
        set_cell(table, r, c + 7, QString());
        // The row's id travels with its first data cell. The button handlers read it back from
        // column 0, which is that cell only outside boss mode.
        table->item(r, c)->setData(Qt::UserRole, row.id);
      } catch (const std::exception& e) {
        qCCritical(lc_config).noquote() << QStringLiteral("Tablo satır hatası (Product): ") + QString::fromUtf8(e.what());
      }
    }
  } else {
    // Groups are formed from this page's rows alone, so 50 rows may give far fewer table rows, and
    // an item whose rows fall on two pages shows up on both with partial sums.
    const std::vector<stock::StockGroup> groups = stock::group_stock_page(rows, boss);
    const bool ziynet = stock_type == QLatin1String("Ziynet");
    table->setRowCount(static_cast<int>(groups.size()));
    for (int r = 0; r < static_cast<int>(groups.size()); ++r) {
      const stock::StockGroup& group = groups[static_cast<size_t>(r)];
      page_total += group.val;
      if (boss) set_branch_cell(table, r, group.branch);
      set_cell(table, r, c, group.item);
      set_cell(table, r, c + 1, group.depot);
      // "Ziynet" is counted in whole pieces; the other grouped type is shown with three decimals.
      set_cell(table, r, c + 2, ziynet ? whole_text(group.qty) : core::format_number(group.qty, 3));
      set_cell(table, r, c + 3, core::format_number(shown(group.average())) + QLatin1Char(' ') + display_currency);
      set_cell(table, r, c + 4, core::format_number(shown(group.val)));
      // A grouped row carries only the first of its ids, which is enough for the price button to
      // find a record of the group. value(0) gives an empty id rather than failing when the group
      // has none.
      table->item(r, c)->setData(Qt::UserRole, group.ids.value(0));
    }
  }

  if (auto* label = AppServices::registry_widget<QLabel>(entry, QStringLiteral("total_stock_value_label"))) {
    // The label covers the rows of this page, not the whole stock, while the status line below
    // gives the count over all pages.
    const QString amount = app.currency_manager->format_currency(shown(page_total), display_currency);
    label->setText(is_product ? QStringLiteral("Sayfa Toplamı: ") + amount : amount);
  }
  // The stock rows of every page, however the table groups them; only the page on screen writes the bar.
  if (auto* line = AppServices::registry_widget<StockStatusLine>(entry, QStringLiteral("status_line")))
    line->set(QStringLiteral("Veriler yüklendi. Sayfa: %1/%2 (Toplam: %3)")
                  .arg(w.current_stock_page)
                  .arg(w.total_stock_pages)
                  .arg(total));
}

void StockStatusScreen::_update_sold_barcodes_table() {
  // The QPointer turns null when the date edit is destroyed, so a late refresh stops here instead
  // of using a dead widget.
  const QPointer<QDateEdit>& sold_barcode_date_edit = stock_status_widgets.sold_barcode_date_edit;
  if (!sold_barcode_date_edit || !pages.contains(QStringLiteral("Product"))) return;
  const QVariantMap entry = pages.value(QStringLiteral("Product"));
  auto* table = AppServices::registry_widget<QTableWidget>(entry, QStringLiteral("sold_barcodes_table"));
  if (!table) return;
  table->setRowCount(0);
  // The manager is given the day as text with leading zeros and a four-digit year: 7 March 2024 is
  // "07.03.2024".
  const QString day = sold_barcode_date_edit->date().toString(QStringLiteral("dd.MM.yyyy"));
  const QString depot =
      chosen_name(AppServices::registry_widget<QComboBox>(entry, QStringLiteral("sold_depot_filter"))).value_or(QString());
  const std::vector<stock::SoldEntry> sold = app.barcode_history_manager->get_sold_entries(day, depot);
  table->setRowCount(static_cast<int>(sold.size()));
  for (int r = 0; r < static_cast<int>(sold.size()); ++r) {
    const stock::SoldEntry& sale = sold[static_cast<size_t>(r)];
    set_cell(table, r, 0, stock::sold_time_text(sale.sell_date));
    set_cell(table, r, 1, sale.barcode);
    set_cell(table, r, 2, sale.product_type);
    set_cell(table, r, 3, sale.sell_to);
    set_cell(table, r, 4, sale.sell_method);
  }
}

void StockStatusScreen::_update_stock_movement_table(const QString& stock_type) {
  if (!pages.contains(stock_type)) return;
  const QVariantMap entry = pages.value(stock_type);
  auto* view = AppServices::registry_widget<QTableView>(entry, QStringLiteral("movement_table"));
  auto* depot_filter = AppServices::registry_widget<QComboBox>(entry, QStringLiteral("movement_depot_filter"));
  if (!view || !depot_filter) return;
  // The page must have put a MovementLogModel on its view; with another model, or none, the log is
  // left alone.
  auto* model = qobject_cast<MovementLogModel*>(view->model());
  if (!model) return;
  const std::optional<QString> depot = chosen_name(depot_filter);
  std::optional<QDate> day;
  auto* enabled = AppServices::registry_widget<QCheckBox>(entry, QStringLiteral("movement_date_filter_enabled"));
  auto* date_edit = AppServices::registry_widget<QDateEdit>(entry, QStringLiteral("movement_date_filter"));
  // The date edit always holds some date, so the check box decides whether it counts; unticked,
  // day stays empty and sets no limit.
  if (enabled && enabled->isChecked() && date_edit) day = date_edit->date();
  stock::StockMovementManager* log = app.stock_movement_manager;
  const stock::StockMovementManager::LogFilter filter{stock_type, depot, day};
  // The model calls this again for later pages as the view scrolls, so the filter is copied into
  // it. Changing a filter widget has no effect until this method runs again. The manager is held
  // by plain pointer and must outlive the source.
  model->set_source([log, filter](const std::optional<MovementLogModel::LogKey>& after, int limit) {
    return log->get_log_page(filter, after, limit);
  });
}

void StockStatusScreen::_refresh_stock_status_lists() {
  for (const QString& type : counter::registry_stock_types()) {
    // Each fill is a call of its own, so one that fails does not keep the following ones from
    // running. The page is passed as 1 because a default argument does not apply through a member
    // pointer.
    app._safe_ui_call(QStringLiteral("_update_generic_stock_list"), &StockStatusScreen::_update_generic_stock_list,
                      this, type, 1);
    // The log reads its first page again: a sale, its undo or a transfer shows at once.
    app._safe_ui_call(QStringLiteral("_update_stock_movement_table"), &StockStatusScreen::_update_stock_movement_table,
                      this, type);
  }
  // Sold pieces exist for the "Product" page only, so their table is filled once, after the loop.
  app._safe_ui_call(QStringLiteral("_update_sold_barcodes_table"), &StockStatusScreen::_update_sold_barcodes_table,
                    this);
}
