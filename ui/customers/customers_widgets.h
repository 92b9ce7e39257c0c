#pragma once

// The customer screens: the persons sub-tab, the accounts screen with its statement, the older
// accounts screen and the debt tables. The window inherits it: each member keeps its name on the
// window, and a page that is not built leaves its widgets null.

#include "core/records/records_people.h"
#include "modules/crm/statement/statement_balance.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTextEdit;
class QWidget;

struct CustomersWidgets {
  // The customer statement table, over a crm::StatementTableModel.
  QPointer<QTableView> excel_table;
  // The older accounts screen's history table; no screen builds it, so it stays null unless a host sets it.
  QPointer<QTableWidget> acc_tab_history_table;
  // The customer accounts screen's switch: whether quick entries also move cash and stock.
  QPointer<QCheckBox> affect_cash_checkbox;
  // The older accounts screen's widgets; no screen builds them, so they stay null unless a host sets them.
  QPointer<QDateEdit> acc_tab_start_date, acc_tab_end_date;
  QPointer<QPushButton> acc_tab_filter_btn;
  QPointer<QLabel> acc_tab_name_label, acc_tab_phone_label, acc_tab_address_label;
  QPointer<QLabel> acc_tab_borclu_label, acc_tab_alacakli_label;
  QPointer<QTableWidget> acc_tab_history_table_legacy;
  QPointer<QPushButton> acc_tab_nakit_giris_btn, acc_tab_nakit_cikis_btn, acc_tab_urun_giris_btn,
      acc_tab_urun_cikis_btn;
  QPointer<QPushButton> acc_tab_edit_btn, acc_tab_delete_btn, acc_tab_print_pdf_btn, acc_tab_print_excel_btn;
  // The rest of the customer accounts screen; every build of the screen replaces them.
  QPointer<QLabel> lbl_ad_soyad, lbl_telefon, lbl_adres;
  QPointer<QLabel> lbl_borclu_val, lbl_alacakli_val;
  QPointer<QPushButton> acc_excel_edit_btn, acc_excel_delete_btn;
  QPointer<QPushButton> acc_balance_up_btn, acc_balance_down_btn;
  QPointer<QLabel> acc_balance_position_lbl;
  // The person dialog of the compact layouts; each build of the screen closes and drops it.
  QPointer<QDialog> acc_info_dialog;
  // The statement shown: its events in row order and what each adds to the balances, whose they
  // are, and the balance cutoff row with its event. The syncing flag is up only while the cutoff
  // moves the table's selection.
  std::vector<core::db::CustomerHistoryEvent> _excel_account_sorted_events;
  std::vector<crm::BalanceParts> _excel_account_balance_parts;
  std::optional<QString> acc_balance_person_name;
  int acc_balance_cutoff_row = 0;
  std::optional<QString> acc_balance_cutoff_event_id;
  bool _acc_balance_syncing = false;
  QPointer<QComboBox> acc_search_combo;
  // The person list, over a crm::PersonListModel.
  QPointer<QTableView> person_table;
  QPointer<QLineEdit> contact_full_name_entry, contact_phone_entry, contact_search_entry;
  QPointer<QTextEdit> contact_address_text_edit, contact_notes_text_edit;
  QPointer<QPushButton> update_person_btn, delete_person_btn;
  QPointer<QWidget> accounts_tab_widget;
  QPointer<QTableWidget> receivables_table, payables_table;
  // The debt tables' person filter and open-balance labels, and the quick payment's other fields;
  // no screen lays them out, so they stay null until one (or a test) sets them.
  QPointer<QComboBox> accounts_person_combo;
  QPointer<QLabel> receivables_summary_label, payables_summary_label;
  QPointer<QLineEdit> quick_acc_payment_amount, quick_acc_payment_desc;
  QPointer<QComboBox> quick_acc_payment_currency;
  QPointer<QComboBox> acc_tab_person_combo, quick_acc_person_combo;
};
