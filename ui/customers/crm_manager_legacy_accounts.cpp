// The older customer accounts screen: its refresh with the balance pass over the person's whole
// history, its summary labels, the button rules and its cleared state. No screen builds its
// widgets; they are window members that stay null until a host sets them.

#include "ui/customers/crm_manager.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/records/records_people.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/legacy/legacy_balances.h"
#include "modules/crm/person_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"
#include "ui/widgets/selection_buttons.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace crm {
namespace {

// A null label is skipped, so callers can pass widgets that no host has set. The plain format is
// set before the text, because QLabel otherwise detects rich text by itself: a name typed as
// <b>ABC</b> then appears with its brackets instead of in bold.
void set_plain_text(QLabel* label, const QString& text) {
  if (!label) return;
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
}

// The range of the date fields, both bounds inclusive; the current month so far when they do not read.
std::pair<QDateTime, QDateTime> date_range(const CustomersWidgets& app) {
  try {
    // The throws serve as jumps inside this function: a missing field and an invalid date both
    // land in the handler below, so callers get a usable range in either case.
    if (!app.acc_tab_start_date || !app.acc_tab_end_date) throw std::runtime_error("date fields missing");
    const QDate start = app.acc_tab_start_date->date();
    const QDate end = app.acc_tab_end_date->date();
    if (!start.isValid() || !end.isValid()) throw std::runtime_error("date fields unreadable");
    // The end bound is the last second of the day, so an entry made at 18:30 on the end date is
    // still inside the range.
    return {QDateTime(start, QTime(0, 0, 0)), QDateTime(end, QTime(23, 59, 59))};
  } catch (const std::exception&) {
    // The clock is read once, so month start and end come from the same instant. On 17 May at
    // 10:00 the range runs from 1 May 00:00 to 17 May 10:00.
    const QDateTime now = core::now();
    return {QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0, 0)), now};
  }
}

}  // namespace

// Edit and delete follow the table selection only; the four entry buttons are switched separately,
// by whether a person is shown.
void CRMManager::_acc_tab_update_manage_buttons() {
  const bool selected = ui_widgets::has_selection(customers_widgets.acc_tab_history_table_legacy);
  ui_widgets::set_enabled(customers_widgets.acc_tab_edit_btn, selected);
  ui_widgets::set_enabled(customers_widgets.acc_tab_delete_btn, selected);
}

void CRMManager::_acc_tab_set_buttons_enabled(bool enabled) {
  for (QPushButton* button :
       {customers_widgets.acc_tab_nakit_giris_btn.data(), customers_widgets.acc_tab_nakit_cikis_btn.data(),
        customers_widgets.acc_tab_urun_giris_btn.data(), customers_widgets.acc_tab_urun_cikis_btn.data()})
    ui_widgets::set_enabled(button, enabled);
}

// Resets labels and rows and locks the four entry buttons, since those need a person. The date
// fields stay as they are, so the next person is shown with the same range.
void CRMManager::_acc_tab_clear_view() {
  for (QLabel* label : {customers_widgets.acc_tab_name_label.data(), customers_widgets.acc_tab_phone_label.data(),
                        customers_widgets.acc_tab_address_label.data()})
    set_plain_text(label, QStringLiteral("-----"));
  set_plain_text(customers_widgets.acc_tab_borclu_label, QStringLiteral("0.00"));
  set_plain_text(customers_widgets.acc_tab_alacakli_label, QStringLiteral("0.00"));
  if (QTableWidget* table = customers_widgets.acc_tab_history_table_legacy) table->setRowCount(0);
  _acc_tab_set_buttons_enabled(false);
}

void CRMManager::_update_new_accounts_tab_view() {
  if (!customers_widgets.acc_tab_person_combo) return;
  // The name is trimmed, so a combo text of blanks alone counts as no person and clears the view.
  const QString person_name = customers_widgets.acc_tab_person_combo->currentText().trimmed();
  if (person_name.isEmpty()) {
    _acc_tab_clear_view();
    return;
  }
  const auto [start_dt, end_dt] = date_range(customers_widgets);

  const std::vector<core::db::CustomerHistoryEvent> all_events = customer_history_manager->get_all_by_person(person_name);
  // The pass runs over the whole history before the date filter. Totals and per-entry snapshots
  // therefore include entries older than the start date; filtering first would make the balances
  // depend on the chosen dates.
  const legacy::BalancePass pass = legacy::run_balance_pass(all_events);
  _display_summary_labels(person_name, pass.final_balances);

  // Newest first; an entry whose date does not read is never shown (it still counts above).
  std::vector<const core::db::CustomerHistoryEvent*> shown;
  // Walking backwards gives newest first only because the history is taken to arrive oldest first.
  // The collected pointers refer into all_events, which must stay unchanged until the rows are
  // filled.
  for (auto it = all_events.crbegin(); it != all_events.crend(); ++it) {
    const std::optional<QDateTime> at = core::parse_date_from_display(it->event_date);
    if (at && start_dt <= *at && *at <= end_dt) shown.push_back(&*it);
  }

  QTableWidget* table = customers_widgets.acc_tab_history_table_legacy;
  // The summary labels are already up to date here, so a missing table costs only the rows.
  if (!table) return;
  table->setUpdatesEnabled(false);
  table->setRowCount(static_cast<int>(shown.size()));
  for (int row = 0; row < static_cast<int>(shown.size()); ++row) {
    const core::db::CustomerHistoryEvent& event = *shown[static_cast<std::size_t>(row)];
    // The snapshot is looked up by event id and not by row, because the rows are filtered and
    // reversed against the order of the pass.
    _fill_acc_history_row(row, event, pass.snapshots.value(event.id), table);
  }
  table->setUpdatesEnabled(true);
}

void CRMManager::_process_event_balance(const core::db::CustomerHistoryEvent& event,
                                        QMap<QString, double>& running_balances) {
  legacy::process_event_balance(event, running_balances);
}

void CRMManager::_display_summary_labels(const QString& person_name, const QMap<QString, double>& balances) {
  const legacy::SummaryEntries entries = legacy::summary_entries(balances);
  if (const std::optional<core::db::Person> person =
          person_manager->find_by_attribute(QStringLiteral("full_name"), person_name)) {
    set_plain_text(customers_widgets.acc_tab_name_label, person->full_name);
    set_plain_text(customers_widgets.acc_tab_phone_label,
                   person->phone_number.isEmpty() ? QStringLiteral("-") : person->phone_number);
    set_plain_text(customers_widgets.acc_tab_address_label,
                   person->address.isEmpty() ? QStringLiteral("-") : person->address);
  }
  set_plain_text(customers_widgets.acc_tab_borclu_label, legacy::summary_label_text(entries.debtor));
  set_plain_text(customers_widgets.acc_tab_alacakli_label, legacy::summary_label_text(entries.creditor));
  // Counterpart of the cleared view, which locks these buttons again.
  _acc_tab_set_buttons_enabled(true);
}

}  // namespace crm
