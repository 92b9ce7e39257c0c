// The reports tab: filters, the summary cards, the standard results table and the panes of the
// general report. Every widget a report reads is handed to `reports_widgets`; every combo is filled
// before its signal is connected, so building the page runs no report.

#include "core/clock.h"
#include "core/config.h"
#include "modules/reports/report_types.h"
#include "modules/stock/depot_manager.h"
#include "modules/reports/general_report_pages.h"
#include "ui/reports/action_cell_delegate.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"
#include "ui/reports/summary_card.h"
#include "ui/context/app_services.h"
#include "ui/widgets/header_fit.h"
#include "ui/widgets/name_picker.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// An editable picker of person names that completes as every name search does.
QComboBox* searchable_combo(const QStringList& items) {
  // Adding items to an empty combo makes the first one current, which would emit
  // currentIndexChanged. The combo is returned already filled, so a caller that connects
  // afterwards misses that signal.
  auto* combo = new QComboBox;
  combo->setEditable(true);
  combo->addItems(items);
  set_name_completion(combo, items);
  return combo;
}

QDateEdit* date_field(const QDate& date) {
  auto* edit = new QDateEdit(date);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  return edit;
}

// A read-only view over a lazy report model with these column titles, selecting whole rows.
QTableView* report_view(const QStringList& headers, QAbstractItemView::SelectionMode selection) {
  auto* table = new QTableView;
  // setModel does not take ownership, so the model gets the table as its parent and is deleted
  // with it.
  auto* model = new reports::ReportTableModel(table);
  model->set_headers(headers);
  table->setModel(model);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(selection);
  return table;
}

}  // namespace

// Builds the tab from top to bottom and returns a page without a parent, which the caller has to
// place. The widgets are taken over by the page as their layouts and splitters are attached.
// reports_widgets holds QPointers, which turn null when the page is destroyed, so the reports can
// test them.
QWidget* reports::ReportManager::build_page() {
  AppServices& context = *main_app;
  ReportsWidgets& tab = reports_widgets;
  // The window: the controls' connections live as long as it does.
  QObject* app = context.dialog_parent();
  const core::SafeLangDict& lang = context.lang;
  reports::ReportManager* manager = this;
  // The same key and fallback as in _generate_stock_report, which compares the chosen text with
  // this entry. With a different wording here the entry would be taken for the name of a depot.
  const QString show_all = lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster"));
  const QStringList person_names = context._person_names_for_new_page();
  // Without a depot manager the list is empty and the depot combos offer the show-all entry alone.
  const QStringList depot_names = context.depot_manager ? context.depot_manager->get_depot_names() : QStringList();
  // Each user action of the tab runs through the controller's guard.
  const auto action = [manager](void (reports::ReportManager::*member)()) {
    // Both lambdas copy the manager and the member pointer, because they run long after this
    // method has returned; the manager must live as long as the controls can emit. They take no
    // arguments, so the index or checked flag that a signal carries is dropped.
    return [manager, member] { manager->_run_action([manager, member] { (manager->*member)(); }); };
  };

  auto* page = new QWidget;
  auto* page_layout = new QVBoxLayout(page);

  // ---- filters ----
  auto* filter_group = new QGroupBox(lang[QStringLiteral("filter_report")]);
  auto* filter_layout = new QHBoxLayout(filter_group);

  auto* type_column = new QVBoxLayout;
  type_column->addWidget(new QLabel(lang.get(QStringLiteral("report_type_bold"), QStringLiteral("<b>Report Type:</b>"))));
  auto* type_combo = new QComboBox;
  type_combo->addItems(reports::report_type_entries(lang));
  // The group headings stay in the list, as headings: they cannot be chosen.
  auto* type_items = qobject_cast<QStandardItemModel*>(type_combo->model());
  // A QComboBox that was given no model uses a QStandardItemModel, so the cast holds and item i is
  // entry i. Only the two flags are cleared and the others are kept.
  for (int i = 0; i < type_combo->count(); ++i)
    if (reports::is_report_heading(lang, type_combo->itemText(i)))
      type_items->item(i)->setFlags(type_items->item(i)->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
  tab.report_type_combo = type_combo;
  QObject::connect(type_combo, &QComboBox::currentIndexChanged, app,
                   action(&reports::ReportManager::_report_type_changed));
  type_column->addWidget(type_combo);

  QComboBox* customer_combo = searchable_combo(person_names);
  // Starts hidden, yet _generate_customer_statement_report reads its text whether it is visible or
  // not.
  customer_combo->hide();
  tab.report_customer_combo = customer_combo;
  QObject::connect(customer_combo, &QComboBox::currentIndexChanged, app, action(&reports::ReportManager::_filter_report));
  type_column->addWidget(customer_combo);

  auto* depot_combo = new QComboBox;
  depot_combo->addItem(show_all);
  depot_combo->addItems(depot_names);
  // Hiding has a meaning here: _generate_stock_report ignores this combo while it is not visible,
  // and then reports on all accessible depots.
  depot_combo->hide();
  tab.report_depot_combo = depot_combo;
  QObject::connect(depot_combo, &QComboBox::currentIndexChanged, app, action(&reports::ReportManager::_filter_report));
  type_column->addWidget(depot_combo);
  type_column->addStretch();
  // The stretch factors are 1, 2 and 1 for the type, date and action columns. Of 1200 pixels the
  // dates get about 600 and the others 300 each, before spacing and minimum widths.
  filter_layout->addLayout(type_column, 1);

  auto* date_widget = new QWidget;
  auto* date_layout = new QVBoxLayout(date_widget);
  date_layout->setContentsMargins(0, 0, 0, 0);
  auto* dates_row = new QHBoxLayout;
  // The clock is read once, so both fields come from the same day even around midnight. On 17 May
  // they start as 01.05 and 17.05.
  const QDate today = core::now().date();
  tab.report_start_date_entry = date_field(QDate(today.year(), today.month(), 1));
  tab.report_end_date_entry = date_field(today);
  dates_row->addWidget(new QLabel(lang[QStringLiteral("start_date")]));
  dates_row->addWidget(tab.report_start_date_entry);
  dates_row->addWidget(new QLabel(lang[QStringLiteral("end_date")]));
  dates_row->addWidget(tab.report_end_date_entry);
  date_layout->addLayout(dates_row);
  auto* presets_row = new QHBoxLayout;
  // One row makes one button, in this order. The key and the fallback go through fromLatin1, so
  // they must stay within Latin-1.
  const struct {
    const char* key;
    const char* default_text;
    void (reports::ReportManager::*member)();
  } presets[] = {
      {"today", "Today", &reports::ReportManager::_report_today},
      {"this_month", "This Month", &reports::ReportManager::_report_this_month},
      {"this_year", "This Year", &reports::ReportManager::_report_this_year},
  };
  for (const auto& preset : presets) {
    auto* button = new QPushButton(lang.get(QString::fromLatin1(preset.key), QString::fromLatin1(preset.default_text)));
    button->setMinimumHeight(40);
    // action copies the member pointer, so the connection does not depend on the presets array,
    // which is gone when the method returns.
    QObject::connect(button, &QPushButton::clicked, app, action(preset.member));
    presets_row->addWidget(button);
  }
  date_layout->addLayout(presets_row);
  date_layout->addStretch();
  // The fields and the preset buttons share this one widget, so showing or hiding it covers them
  // together.
  tab.report_date_filter_widget = date_widget;
  filter_layout->addWidget(date_widget, 2);

  auto* action_column = new QVBoxLayout;
  auto* filter_button = new QPushButton(context._get_icon(QStringLiteral("SP_BrowserReload")), lang[QStringLiteral("filter")]);
  filter_button->setObjectName(QStringLiteral("primaryButton"));
  filter_button->setFixedHeight(35);
  // The date fields are not connected to anything here, so a changed date has no effect until a
  // report is run, for instance with this button.
  QObject::connect(filter_button, &QPushButton::clicked, app, action(&reports::ReportManager::_filter_report));
  action_column->addWidget(filter_button);
  auto* export_row = new QHBoxLayout;
  for (const QString& format : {QStringLiteral("pdf"), QStringLiteral("excel")}) {
    auto* button = new QPushButton(format == QLatin1String("pdf") ? QStringLiteral("PDF") : QStringLiteral("Excel"));
    // format is captured by value because the list it comes from no longer exists when the button
    // is clicked.
    QObject::connect(button, &QPushButton::clicked, app, [manager, format] { manager->_export_report(format); });
    export_row->addWidget(button);
  }
  action_column->addLayout(export_row);
  action_column->addStretch();
  filter_layout->addLayout(action_column, 1);

  // ---- results ----
  auto* results_group = new QGroupBox(lang[QStringLiteral("report_results")]);
  tab.report_results_group = results_group;
  auto* results_layout = new QVBoxLayout(results_group);

  auto* summary_widget = new QWidget;
  auto* summary_layout = new QHBoxLayout(summary_widget);
  summary_layout->setSpacing(20);
  tab.card1 = manager->create_summary_card();
  tab.card2 = manager->create_summary_card();
  tab.card3 = manager->create_summary_card();
  // Reads the three pointers just set, so the cards must be created before this loop. They stand
  // from left to right in the order card1, card2, card3, and the stretch after them keeps them to
  // the left.
  for (QFrame* card : {tab.card1.data(), tab.card2.data(), tab.card3.data()}) summary_layout->addWidget(card);
  summary_layout->addStretch();
  tab.report_summary_widget = summary_widget;
  results_layout->addWidget(summary_widget);

  auto* standard_widget = new QWidget;
  auto* standard_layout = new QVBoxLayout(standard_widget);
  standard_layout->setContentsMargins(0, 0, 0, 0);
  auto* table = new QTableView;
  // No titles yet, so the table has no columns until a report sets its own. The table is the
  // model's parent and deletes it.
  table->setModel(new reports::ReportTableModel(table));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setAlternatingRowColors(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  tab.report_transactions_table = table;
  standard_layout->addWidget(table);
  tab.report_standard_results_widget = standard_widget;
  // This widget and the dashboard both have stretch 1. A hidden widget takes no room in a layout,
  // so with one of them shown, that one gets the height left under the cards.
  results_layout->addWidget(standard_widget, 1);

  // ---- general report panes ----
  auto* dashboard = new QWidget;
  auto* dashboard_layout = new QVBoxLayout(dashboard);
  dashboard_layout->setContentsMargins(0, 0, 0, 0);
  auto* vertical = new QSplitter(Qt::Vertical);
  // Keeps a pane from being dragged down to nothing; it stops at its minimum size.
  vertical->setChildrenCollapsible(false);

  auto* transactions_group =
      new QGroupBox(lang.get(QStringLiteral("rep_general_transactions"), QStringLiteral("Genel İşlemler")));
  auto* transactions_layout = new QVBoxLayout(transactions_group);
  QTableView* general_table = report_view(
      {lang.get(QStringLiteral("date_time_col"), QStringLiteral("Tarih/Saat")),
       lang.get(QStringLiteral("source_col"), QStringLiteral("Kaynak")),
       lang.get(QStringLiteral("person_account_col"), QStringLiteral("Kişi / Hesap")),
       lang.get(QStringLiteral("transaction_col"), QStringLiteral("İşlem")),
       lang.get(QStringLiteral("product_detail_col"), QStringLiteral("Ürün / Detay")),
       lang.get(QStringLiteral("payment_detail_col"), QStringLiteral("Ödeme / Bedel")),
       lang.get(QStringLiteral("remaining_account_col"), QStringLiteral("Cari Kalan")),
       lang.get(QStringLiteral("depot"), QStringLiteral("Depo")), lang.get(QStringLiteral("action"), QStringLiteral("Aksiyon"))},
      QAbstractItemView::SingleSelection);
  general_table->setAlternatingRowColors(true);
  ui_widgets::fit_columns_to_headers(general_table, general_table->horizontalHeader());
  // Section 8 is the ninth and last title, the action column, so the number has to move when a
  // column is added or removed before it. The section must exist by now, which holds because
  // report_view has set the titles. Coming after fit_columns_to_headers, this mode is the one that
  // stands.
  general_table->horizontalHeader()->setSectionResizeMode(8, QHeaderView::ResizeToContents);
  // Its rows are read a block at a time when asked for: the column is sized from the first
  // block's rows, not from reads made on the GUI thread only to measure.
  general_table->horizontalHeader()->setResizeContentsPrecision(static_cast<int>(reports::general::GeneralReportPages::kBlockRows));
  auto* cell_actions = new reports::ActionCellDelegate(general_table);
  // A click passes from the delegate through _run_action to the model, which makes the cell again
  // and runs its on_click. The model is looked up at the time of the click, so one of another type
  // is simply ignored. An invalid index or a cell without an action does nothing.
  QObject::connect(cell_actions, &reports::ActionCellDelegate::clicked, app, [manager, general_table](const QModelIndex& index) {
    manager->_run_action([general_table, index] {
      if (auto* model = qobject_cast<reports::ReportTableModel*>(general_table->model())) model->click(index);
    });
  });
  tab.general_report_transactions_table = general_table;
  transactions_layout->addWidget(general_table);
  vertical->addWidget(transactions_group);

  auto* horizontal = new QSplitter(Qt::Horizontal);
  horizontal->setChildrenCollapsible(false);

  auto* depot_group = new QGroupBox(lang.get(QStringLiteral("rep_general_depot_summary"), QStringLiteral("Genel Depo Özeti")));
  auto* depot_layout = new QVBoxLayout(depot_group);
  auto* depot_row = new QHBoxLayout;
  depot_row->addWidget(new QLabel(lang.get(QStringLiteral("depot"), QStringLiteral("Depo")) + QStringLiteral(":")));
  auto* general_depot_combo = new QComboBox;
  general_depot_combo->addItem(show_all);
  general_depot_combo->addItems(depot_names);
  tab.general_report_depot_combo = general_depot_combo;
  QObject::connect(general_depot_combo, &QComboBox::currentIndexChanged, app,
                   action(&reports::ReportManager::_update_general_report_depot_panel));
  depot_row->addWidget(general_depot_combo, 1);
  depot_layout->addLayout(depot_row);
  QTableView* depot_table =
      report_view({lang.get(QStringLiteral("type_col"), QStringLiteral("Type")),
                   lang.get(QStringLiteral("product_name_col"), QStringLiteral("Product Name")),
                   lang.get(QStringLiteral("detail_barcode_col"), QStringLiteral("Detail / Barcode")),
                   lang.get(QStringLiteral("quantity_col"), QStringLiteral("Quantity")),
                   lang.get(QStringLiteral("cost_value_col"), QStringLiteral("Cost Value"))},
                  QAbstractItemView::ExtendedSelection);
  ui_widgets::fit_columns_to_headers(depot_table, depot_table->horizontalHeader());
  tab.general_report_depot_table = depot_table;
  depot_layout->addWidget(depot_table, 1);
  // Caption and figure are a single text, so whoever updates the total has to write the caption
  // again with it.
  auto* total_label =
      new QLabel(lang.get(QStringLiteral("total_value_lbl"), QStringLiteral("Total Value")) + QStringLiteral(": 0.00"));
  total_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  tab.general_report_depot_total_value_label = total_label;
  depot_layout->addWidget(total_label);
  horizontal->addWidget(depot_group);

  auto* accounts_group = new QGroupBox(lang.get(QStringLiteral("rep_general_accounts"), QStringLiteral("Genel Cari Hesaplar")));
  auto* accounts_layout = new QVBoxLayout(accounts_group);
  auto* person_row = new QHBoxLayout;
  person_row->addWidget(new QLabel(lang.get(QStringLiteral("select_person"), QStringLiteral("Kişi Seç:"))));
  // The show-all entry goes in front of the names, which makes it the current choice at the start.
  // It is also in the completion list, so it can be found by typing.
  QComboBox* general_customer_combo = searchable_combo(QStringList{show_all} + person_names);
  tab.general_report_customer_combo = general_customer_combo;
  QObject::connect(general_customer_combo, &QComboBox::currentIndexChanged, app,
                   action(&reports::ReportManager::_update_general_report_accounts_panel));
  person_row->addWidget(general_customer_combo, 1);
  accounts_layout->addLayout(person_row);
  auto* balance_row = new QHBoxLayout;
  auto* debtor = new QLabel(lang.get(QStringLiteral("debtor"), QStringLiteral("Borçlu")) + QStringLiteral(": 0"));
  debtor->setStyleSheet(QStringLiteral("color: #D32F2F; font-weight: bold;"));
  auto* creditor = new QLabel(lang.get(QStringLiteral("creditor"), QStringLiteral("Alacaklı")) + QStringLiteral(": 0"));
  creditor->setStyleSheet(QStringLiteral("color: #388E3C; font-weight: bold;"));
  tab.general_report_borclu_label = debtor;
  tab.general_report_alacakli_label = creditor;
  balance_row->addWidget(debtor, 1);
  balance_row->addWidget(creditor, 1);
  accounts_layout->addLayout(balance_row);
  // Starts without titles and so without columns. Whoever fills this table must call set_headers
  // before set_rows, because set_headers drops the rows and cell returns an empty cell for a
  // column beyond the titles.
  QTableView* accounts_table = report_view({}, QAbstractItemView::SingleSelection);
  accounts_table->setAlternatingRowColors(true);
  tab.general_report_accounts_table = accounts_table;
  accounts_layout->addWidget(accounts_table, 1);
  horizontal->addWidget(accounts_group);

  vertical->addWidget(horizontal);
  // The sizes work as proportions once the splitter has its real height: of 850 pixels the
  // transactions get about 500 and the lower panes 350. They are set after both children have been
  // added, since sizes apply to the widgets already in the splitter.
  vertical->setSizes({600, 420});
  // A ratio of 3 to 4: of 1400 pixels the depot pane gets about 600 and the accounts pane 800.
  horizontal->setSizes({480, 640});
  dashboard_layout->addWidget(vertical);
  // The page opens with the standard results; the dashboard is complete but hidden, so it must be
  // shown before the general report can be seen.
  dashboard->hide();
  tab.general_report_dashboard_widget = dashboard;
  results_layout->addWidget(dashboard, 1);

  page_layout->addWidget(filter_group);
  // The results take the spare height, while the filters keep the height they need.
  page_layout->addWidget(results_group, 1);
  return page;
}
