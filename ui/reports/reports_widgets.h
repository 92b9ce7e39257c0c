#pragma once

// The reports tab: the standard reports and the general report. The window inherits it: each member
// keeps its name on the window, and a page that is not built leaves its widgets null.

#include <QPointer>

#include <memory>

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QTableView;
class QWidget;

namespace reports::general {
class GeneralReportPages;
}

struct ReportsWidgets {
  QPointer<QComboBox> report_type_combo;
  QPointer<QDateEdit> report_start_date_entry, report_end_date_entry;
  // The standard reports' table: a view over reports::ReportTableModel, which can hold 100,000 rows.
  QPointer<QTableView> report_transactions_table;
  // The general report's three tables are views over reports::ReportTableModel as well.
  QPointer<QTableView> general_report_transactions_table;
  QPointer<QFrame> card1, card2, card3;
  // report_depot_combo is refilled by update_depot_displays: the show-all entry, then the
  // accessible depot names.
  QPointer<QComboBox> report_depot_combo, general_report_depot_combo, general_report_customer_combo;
  QPointer<QWidget> report_date_filter_widget, report_summary_widget, report_standard_results_widget,
      general_report_dashboard_widget;
  QPointer<QGroupBox> report_results_group;
  QPointer<QTableView> general_report_depot_table, general_report_accounts_table;
  QPointer<QLabel> general_report_depot_total_value_label, general_report_borclu_label, general_report_alacakli_label;
  // The rows of the latest general report run; row i of its table shows element i.
  std::shared_ptr<const reports::general::GeneralReportPages> _general_report_rows;
  QPointer<QComboBox> report_customer_combo;
};
