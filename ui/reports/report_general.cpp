// The general report's mode, run, activity table and its two panels. Each read runs on a worker
// behind the loading overlay. The three tables are views over ReportTableModel: each run hands a
// model its rows once and the cells are made when painted or read, so 100,000 rows cost one
// collection, not 900,000 items.

#include "core/config.h"
#include "core/errors.h"
#include "core/release_later.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/prompts.h"
#include "modules/reports/general_report_balances.h"
#include "modules/reports/general_report_depot.h"
#include "modules/reports/general_report_pages.h"
#include "modules/reports/general_report_table.h"
#include "modules/reports/row_blocks.h"
#include "modules/stock/stock_manager.h"
#include "ui/barcodes/stock_barcode_list_dialog.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/view_contents.h"
#include "ui/reports/reports_widgets.h"
#include "ui/widgets/bedel_details_dialog.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/widgets/header_fit.h"
#include "ui/widgets/name_picker.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTableView>

#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace reports {
namespace {

// Refills a combo from a shared list instead of one item per name: a shop can have a hundred
// thousand persons.
void refill_combo(QComboBox* combo, const QStringList& entries) {
  if (auto* model = qobject_cast<QStringListModel*>(combo->model()); model && model->parent() == combo)
    model->setStringList(entries);
  else
    combo->setModel(new QStringListModel(entries, combo));
}

QString show_all_text(const AppServices& app) {
  return app.lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster"));
}

// Each read runs on a worker behind the loading overlay.
const QString kReadingText = QStringLiteral("Rapor hazırlanıyor...");

using PanelLines = RowBlocks<core::db::CustomerHistoryEvent>;

// The accounts panel's lines of `state`, read a block at a time by id as they are shown. Made on
// the worker with its first block read there, so the first paint asks the server nothing.
std::shared_ptr<const PanelLines> panel_lines(std::shared_ptr<const general::AccountsPanelState> state,
                                              crm::CustomerHistoryManager* ledger) {
  auto lines = std::make_shared<const PanelLines>(state->rows.size(), [state, ledger](std::size_t from, std::size_t to) {
    QStringList ids;
    for (std::size_t i = from; i < to; ++i) ids << state->rows.event_id(i);
    const auto found = records_by_id([ledger](const QStringList& asked) { return ledger->get_by_ids(asked); }, ids);
    std::vector<core::db::CustomerHistoryEvent> events(to - from);
    for (std::size_t i = from; i < to; ++i)
      if (const auto it = found.constFind(ids[static_cast<qsizetype>(i - from)]); it != found.constEnd())
        events[i - from] = *it;
    return events;
  });
  lines->at(0, "Cari hesap satırları");
  return lines;
}

// Reads on this thread the blocks of `pages` that the activity table's first paint and the fit of
// its column sized to contents ask for: the rows from the top up to the header's precision, at
// most five blocks so that all of them stay held.
void read_first_blocks(const general::GeneralReportPages& pages, int precision) {
  const std::size_t measured = precision < 0 ? pages.size() : static_cast<std::size_t>(precision);
  const std::size_t rows = std::min({pages.size(), measured, 5 * general::GeneralReportPages::kBlockRows});
  for (std::size_t first = 0; first < std::max<std::size_t>(rows, 1); first += general::GeneralReportPages::kBlockRows)
    pages.row(first);
}

}  // namespace

void ReportManager::_set_report_display_mode(bool is_general) {
  ReportsWidgets& tab = reports_widgets;
  if (tab.report_standard_results_widget) tab.report_standard_results_widget->setVisible(!is_general);
  if (tab.general_report_dashboard_widget) tab.general_report_dashboard_widget->setVisible(is_general);
  if (tab.report_summary_widget) tab.report_summary_widget->setVisible(!is_general);
}

void ReportManager::_refresh_general_report_filter_sources() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  const QString show_all = show_all_text(app);
  QComboBox* depot_combo = tab.general_report_depot_combo;
  QComboBox* combo = tab.general_report_customer_combo;
  crm::PersonManager* persons = combo ? app.person_manager : nullptr;
  // The depots and every person of the shop, read on a worker: the list may be long.
  QStringList depots;
  QStringList names;
  if (depot_combo || persons)
    run_work(kReadingText, [&](const core::backup_service::BackupProgress&) {
      if (depot_combo) depots = app._get_accessible_depots();
      if (persons) names = persons->get_person_names();
    });
  if (depot_combo) {
    const QString remembered = depot_combo->currentText();
    const QSignalBlocker blocker(depot_combo);
    refill_combo(depot_combo, depots.isEmpty() ? QStringList{show_all} : depots);
    const auto kept = depots.indexOf(remembered);
    depot_combo->setCurrentIndex(kept >= 0 ? static_cast<int>(kept) : 0);
  }
  if (!combo) return;
  const QString remembered = combo->currentText().trimmed();
  const QSignalBlocker blocker(combo);
  const QStringList entries = QStringList{show_all} + names;
  refill_combo(combo, entries);
  set_name_completion(combo, entries);
  const auto kept = !remembered.isEmpty() && remembered != show_all ? names.indexOf(remembered) : -1;
  combo->setCurrentIndex(kept >= 0 ? static_cast<int>(kept) + 1 : 0);
}

ReportTableModel& ReportManager::_general_model(QTableView* view, const char* name) {
  auto* model = view ? qobject_cast<ReportTableModel*>(view->model()) : nullptr;
  if (!model)
    throw core::RidodaError(QStringLiteral("Rapor ekranında '") + QString::fromLatin1(name) +
                            QStringLiteral("' bulunamadı."));
  return *model;
}

void ReportManager::_generate_general_report() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  const auto [start_dt, end_dt] = _get_report_date_range();
  if (!start_dt || !end_dt) return;
  const bool panel_shown = tab.general_report_accounts_table && tab.general_report_customer_combo;
  const std::optional<QString> person = _general_report_panel_person();
  crm::CustomerHistoryManager* ledger = app.customer_history_manager;
  std::shared_ptr<const general::GeneralReportPages> rows;
  std::shared_ptr<const general::AccountsPanelState> panel;
  std::shared_ptr<const PanelLines> panel_rows;
  const int precision = tab.general_report_transactions_table
                            ? tab.general_report_transactions_table->horizontalHeader()->resizeContentsPrecision()
                            : 0;
  // The rows the tables paint first are read here too, so painting them asks the server nothing.
  const auto read_shown = [&] {
    read_first_blocks(*rows, precision);
    if (!panel) return;
    panel = core::released_later(std::move(panel));
    panel_rows = panel_lines(panel, ledger);
  };
  const auto work = [&](const core::backup_service::BackupProgress& progress) {
    // For all persons the panel reads the years before the period while the rows are read, and
    // takes the period's ledger pages the rows read; one person's lines are read on a thread of
    // their own.
    const bool whole_minutes = start_dt->time() == QTime(start_dt->time().hour(), start_dt->time().minute());
    if (panel_shown && ledger && !person && whole_minutes) {
      general::AccountsPanelRead panel_read(*ledger, *start_dt, *end_dt, progress);
      rows = _collect_general_report_rows(*start_dt, *end_dt, [&](std::vector<core::db::CustomerHistoryEvent> lines) {
        panel_read.add_period_lines(std::move(lines));
      });
      panel = std::make_shared<const general::AccountsPanelState>(panel_read.finish());
      read_shown();
      return;
    }
    std::future<general::AccountsPanelState> folded;
    if (panel_shown)
      folded = std::async(std::launch::async,
                          [&] { return general::read_accounts_panel(ledger, *start_dt, *end_dt, person, progress); });
    rows = _collect_general_report_rows(*start_dt, *end_dt);
    if (folded.valid()) panel = std::make_shared<const general::AccountsPanelState>(folded.get());
    read_shown();
  };
  run_work(kReadingText, work);
  rows = core::released_later(std::move(rows));
  tab._general_report_rows = rows;
  ReportTableModel& model =
      _general_model(tab.general_report_transactions_table, "general_report_transactions_table");
  // One step, no event pump: a run started meanwhile would reset this same table under the fill.
  model.set_rows(static_cast<int>(rows->size()), [this, rows](int row, int column) {
    return _general_report_cell(rows->row(static_cast<std::size_t>(row)), column);
  });
  if (panel) _show_general_report_accounts_panel(std::move(panel), std::move(panel_rows), person.has_value());
  _update_general_report_depot_panel();
}

ViewContents ReportManager::_general_report_contents(const QAbstractItemView& table) {
  ReportsWidgets& tab = reports_widgets;
  ViewContents contents;
  contents.headers = view_headers(table);
  const std::shared_ptr<const general::GeneralReportPages> pages = tab._general_report_rows;
  const int columns = static_cast<int>(contents.headers.size());
  // Every row is read again from its record, a block at a time on a worker: a block that cannot
  // be read fails the export instead of leaving its rows blank.
  run_work(kReadingText, [&](const core::backup_service::BackupProgress& progress) {
    constexpr std::size_t block = general::GeneralReportPages::kBlockRows;
    const std::size_t total = pages->size();
    contents.rows.reserve(static_cast<qsizetype>(total));
    for (std::size_t first = 0; first < total; first += block) {
      for (const general::GeneralReportRow& row : pages->rows(first, block)) {
        ReportRow cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) {
          const QString text = general::general_report_table_cell(row, c).text;
          cells.append(text.isNull() ? QString() : text);
        }
        contents.rows.append(std::move(cells));
      }
      progress(static_cast<qint64>(std::min(total, first + block)), static_cast<qint64>(total));
    }
  });
  return contents;
}

ReportCell ReportManager::_general_report_cell(const general::GeneralReportRow& row, int column) {
  const general::GeneralTableCell shown = general::general_report_table_cell(row, column);
  ReportCell cell(shown.text);
  cell.tooltip = shown.tooltip;
  switch (shown.action) {
    case general::CellAction::None:
      break;
    case general::CellAction::Remaining:
      cell.look = CellLook::Link;
      cell.on_click = [this, person = row.person_name, detail = general::remaining_detail_of(row)] {
        _show_general_report_remaining_detail(person, detail);
      };
      break;
    case general::CellAction::Barcodes:
      cell.look = CellLook::Button;
      cell.on_click = [this, title = row.product_detail, entries = general::barcode_entries_of(row)] {
        _show_general_report_barcodes(title, entries);
      };
      break;
    case general::CellAction::Detail:
      cell.look = CellLook::Button;
      cell.on_click = [this, raw = row.raw_json] {
        crm::BedelDetailsDialog dialog(raw, main_app->dialog_parent());
        dialog.exec();
      };
      break;
  }
  return cell;
}

void ReportManager::_focus_general_report_customer(const std::optional<QString>& person_name) {
  QComboBox* combo = reports_widgets.general_report_customer_combo;
  if (!combo) return;
  // The field is editable: a name that is no entry of the list stands as typed.
  combo->setEditText(person_name.value_or(QString()).trimmed());
  _update_general_report_accounts_panel();
}

void ReportManager::_show_general_report_barcodes(const QString& title, const QStringList& barcode_entries) {
  stock::StockBarcodeListDialog dialog(title.isEmpty() ? QStringLiteral("Barkodlar") : title, QString(),
                                       barcode_entries, main_app->dialog_parent());
  dialog.exec();
}

void ReportManager::_show_general_report_remaining_detail(const QString& person_name, const QString& detail_text) {
  _focus_general_report_customer(person_name);
  const QString detail = detail_text.trimmed();
  if (detail.isEmpty()) return;
  prompts::information(main_app->dialog_parent(), QStringLiteral("Cari Kalan"), detail);
}

std::optional<QString> ReportManager::_general_report_panel_person() const {
  QComboBox* combo = reports_widgets.general_report_customer_combo;
  if (!combo) return std::nullopt;
  const QString chosen = combo->currentText().trimmed();
  return chosen.isEmpty() || chosen == show_all_text(*main_app) ? std::nullopt : std::optional<QString>(chosen);
}

void ReportManager::_update_general_report_accounts_panel() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  if (!tab.general_report_accounts_table || !tab.general_report_customer_combo) return;
  const auto [start_dt, end_dt] = _get_report_date_range();
  if (!start_dt || !end_dt) return;
  const std::optional<QString> person = _general_report_panel_person();

  // Only what can count is read: the person's lines, or every line up to the last day a page at
  // a time. The panel's rules then apply the exact name and limits.
  crm::CustomerHistoryManager* ledger = app.customer_history_manager;
  std::shared_ptr<const general::AccountsPanelState> state;
  std::shared_ptr<const PanelLines> lines;
  run_work(kReadingText, [&](const core::backup_service::BackupProgress& progress) {
    state = core::released_later(std::make_shared<const general::AccountsPanelState>(
        general::read_accounts_panel(ledger, *start_dt, *end_dt, person, progress)));
    lines = panel_lines(state, ledger);
  });
  _show_general_report_accounts_panel(std::move(state), std::move(lines), person.has_value());
}

void ReportManager::_show_general_report_accounts_panel(
    std::shared_ptr<const general::AccountsPanelState> state,
    std::shared_ptr<const RowBlocks<core::db::CustomerHistoryEvent>> lines, bool one_person) {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  QTableView* view = tab.general_report_accounts_table;
  if (!view) return;
  QStringList headers;
  if (!one_person) headers << QStringLiteral("Müşteri");
  headers << QStringLiteral("Tarih") << QStringLiteral("İşlem") << QStringLiteral("Açıklama") << QStringLiteral("Borç")
          << QStringLiteral("Alacak") << QStringLiteral("Bakiye");
  ReportTableModel& model = _general_model(view, "general_report_accounts_table");
  model.set_headers(headers);
  ui_widgets::fit_columns_to_headers(view, view->horizontalHeader());

  const general::EventTextRules rules = _general_event_text_rules();
  const int first = one_person ? 0 : 1;
  model.set_rows(static_cast<int>(state->rows.size()), [state, lines, rules, first](int row, int column) -> ReportCell {
    const core::db::CustomerHistoryEvent event = lines->at(static_cast<std::size_t>(row), "Cari hesap satırları");
    const auto tooltipped = [](const QString& text, std::optional<QColor> colour = std::nullopt,
                               std::optional<QFont> font = std::nullopt) {
      ReportCell cell(general::make_tooltipped_item(text).text, std::move(colour), std::move(font));
      cell.tooltip = cell.text;
      return cell;
    };
    if (column < first) return tooltipped(event.person_full_name.trimmed());
    switch (column - first) {
      case 0:
        return tooltipped(state->rows.moment(static_cast<std::size_t>(row)).toString(QStringLiteral("dd.MM.yyyy HH:mm")));
      case 1: {
        QString title = event.event_type;
        if (rules.display_event_type) {
          try {
            title = rules.display_event_type(event);
          } catch (const std::exception&) {
            title = event.event_type;
          }
        }
        return tooltipped(title);
      }
      case 2: {
        QString text = general::normalize_text(event.description);
        if (event.description.trimmed().startsWith(QLatin1Char('{')) && rules.bedelli_desc) {
          try {
            text = rules.bedelli_desc(event);
          } catch (const std::exception&) {
            // The description itself stands in.
          }
        }
        return tooltipped(text);
      }
      case 3:
        return tooltipped(general::format_account_event_sides(event).first, QColor(QStringLiteral("#D32F2F")));
      case 4:
        return tooltipped(general::format_account_event_sides(event).second, QColor(QStringLiteral("#388E3C")));
      default: {
        QFont font(QStringLiteral("Segoe UI"), 9);
        font.setBold(true);
        return tooltipped(general::format_balance_summary(state->rows.balance(static_cast<std::size_t>(row))), std::nullopt,
                          font);
      }
    }
  });

  if (tab.general_report_borclu_label)
    tab.general_report_borclu_label->setText(app.lang.get(QStringLiteral("debtor"), QStringLiteral("Borçlu")) +
                                             QStringLiteral(": ") + general::format_balance_summary(state->debtor_totals));
  if (tab.general_report_alacakli_label)
    tab.general_report_alacakli_label->setText(app.lang.get(QStringLiteral("creditor"), QStringLiteral("Alacaklı")) +
                                               QStringLiteral(": ") +
                                               general::format_balance_summary(state->creditor_totals));
}

void ReportManager::_update_general_report_depot_panel() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  QComboBox* combo = tab.general_report_depot_combo;
  QTableView* view = tab.general_report_depot_table;
  QLabel* label = tab.general_report_depot_total_value_label;
  if (!combo || !view || !label) return;
  ReportTableModel& model = _general_model(view, "general_report_depot_table");
  QString depot = combo->currentText().trimmed();
  const QString total_text = app.lang.get(QStringLiteral("total_value_lbl"), QStringLiteral("Total Value"));
  std::shared_ptr<const general::DepotHoldings> holdings;
  stock::StockManager* const kinds[] = {app.stock_manager, app.scrap_stock_manager, app.ziynet_stock_manager};
  // Without a choice the first accessible depot is shown; its list is read with the holdings.
  run_work(kReadingText, [&](const core::backup_service::BackupProgress&) {
    if (depot.isEmpty())
      if (const QStringList accessible = app._get_accessible_depots(); !accessible.isEmpty()) depot = accessible.first();
    if (!depot.isEmpty())
      holdings = std::make_shared<const general::DepotHoldings>(
          general::read_depot_holdings(kinds[0], kinds[1], kinds[2], depot));
  });
  if (!holdings) {
    model.set_rows(0, nullptr);
    label->setText(total_text + QStringLiteral(": 0.00"));
    return;
  }
  holdings = core::released_later(std::move(holdings));

  const QString currency = app.display_currency;
  cash::CurrencyManager* money = currency_manager;
  model.set_rows(static_cast<int>(holdings->rows.size()), [holdings, money, currency](int row, int column) {
    const general::DepotHolding& holding = holdings->rows[static_cast<std::size_t>(row)];
    QString text;
    switch (column) {
      case 0: text = holding.type; break;
      case 1: text = holding.name; break;
      case 2: text = holding.detail; break;
      case 3: text = holding.quantity_text; break;
      default: text = money->format_currency(QVariant::fromValue(holding.value), currency); break;
    }
    ReportCell cell(general::make_tooltipped_item(text).text);
    cell.tooltip = cell.text;
    return cell;
  });
  label->setText(total_text + QStringLiteral(": ") + money->format_currency(QVariant::fromValue(holdings->total), currency));
}

}  // namespace reports
