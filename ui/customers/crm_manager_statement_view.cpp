// The customer statement on the accounts screen: the chosen person's events newest first, the
// balance as it stood at the cutoff row, the faded rows above it, and the navigation and edit
// buttons that follow the cutoff and the selection.

#include "ui/customers/crm_manager.h"

#include "modules/crm/statement/statement_balance.h"
#include "modules/crm/person_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/person_list_read_worker.h"
#include "ui/customers/statement_read_worker.h"
#include "ui/customers/statement_table_model.h"
#include "ui/context/app_services.h"
#include "ui/widgets/selection_buttons.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <span>
#include <utility>

namespace crm {
namespace {

using core::db::CustomerHistoryEvent;

// Each list becomes one label, a line per entry, and an empty list shows "0". That differs from a
// blank label, which the update below uses while a balance is still being read.
void set_balance_texts(CustomersWidgets& w, const QStringList& debtor, const QStringList& creditor) {
  if (w.lbl_borclu_val) w.lbl_borclu_val->setText(debtor.isEmpty() ? QStringLiteral("0") : debtor.join(QLatin1Char('\n')));
  if (w.lbl_alacakli_val)
    w.lbl_alacakli_val->setText(creditor.isEmpty() ? QStringLiteral("0") : creditor.join(QLatin1Char('\n')));
}

// Gives null both for a missing table and for a table with some other model, so callers need a
// single check.
StatementTableModel* statement_model(QTableView* table) {
  return table ? qobject_cast<StatementTableModel*>(table->model()) : nullptr;
}

}  // namespace

// Both reads are told to stop before any is waited for, so they can wind down at the same time.
// The wait is needed because a QThread must not be destroyed while it runs, and child objects are
// deleted after this body. Searching the children can also reach a worker that neither pointer
// holds any more.
CRMManager::~CRMManager() {
  if (statement_read_) statement_read_->stop();
  if (person_list_read_) person_list_read_->stop();
  for (DatabaseReadThread* worker : findChildren<DatabaseReadThread*>(Qt::FindDirectChildrenOnly)) worker->wait();
}

// Runs in two halves. This one resolves the person, fills the contact labels and starts a read;
// the rows and balances arrive later through _show_statement_read, so the table is not up to date
// when this returns. Code that needs the finished statement must wait for statement_filled, which
// is emitted here when there is no person and otherwise after the read.
void CRMManager::_update_excel_account_view(bool reset_selection_to_top) {
  CustomersWidgets& w = customers_widgets;
  QComboBox* combo = w.acc_search_combo;
  StatementTableModel* model = statement_model(w.excel_table);
  if (!combo || !w.lbl_ad_soyad || !w.lbl_telefon || !w.lbl_adres || !model || !w.lbl_borclu_val ||
      !w.lbl_alacakli_val)
    return;
  // Whatever a read under way brings is for a screen no longer asked for.
  stop_database_read(statement_read_);

  const QString raw_name = combo->currentText().trimmed();
  std::optional<QString> person_name;
  if (!raw_name.isEmpty()) person_name = person_manager->resolve_person_name(raw_name);
  if (!person_name || person_name->isEmpty()) {
    // Without a valid person the statement is emptied, both sums show "0" and the remembered
    // person is dropped, so the next choice counts as a new one.
    _clear_statement();
    set_balance_texts(w, {}, {});
    w.acc_balance_person_name.reset();
    emit statement_filled();
    return;
  }
  if (*person_name != raw_name) {
    // Signals are blocked because writing the resolved name into the box would otherwise announce
    // a change and could start this update again.
    const QSignalBlocker blocker(combo);
    combo->setCurrentText(*person_name);
  }

  if (const std::optional<core::db::Person> person =
          person_manager->find_by_attribute(QStringLiteral("full_name"), *person_name)) {
    w.lbl_ad_soyad->setText(person->full_name);
    w.lbl_telefon->setText(person->phone_number);
    w.lbl_adres->setText(person->address);
  }
  // Another person's rows and balances go at once (and a rebuilt page's table has none yet); the
  // same person's stay until the new read is in.
  if (w.acc_balance_person_name != person_name ||
      model->rowCount() != static_cast<int>(w._excel_account_sorted_events.size())) {
    _clear_statement();
    // Blank rather than "0", since this person's balance is not known until the read is in.
    w.lbl_borclu_val->clear();
    w.lbl_alacakli_val->clear();
    // Recorded before the read ends, so a second call for the same person does not clear the
    // statement again while the row counts agree.
    w.acc_balance_person_name = *person_name;
  }

  // The reset flag travels with the worker, so _show_statement_read acts on the request that
  // started this very read.
  start_database_read(this, statement_read_,
                      new StatementReadWorker(*customer_history_manager, *person_name, reset_selection_to_top),
                      [this](StatementReadWorker& read) {
                        _show_statement_read(read);
                        emit statement_filled();
                      });
}

// Empties the model, the events and the balance parts together, because all three are addressed by
// the same row number. The cutoff is set to 0 before the navigation update, which reads it. The
// sums and the remembered person are left to the caller.
void CRMManager::_clear_statement() {
  CustomersWidgets& w = customers_widgets;
  if (StatementTableModel* model = statement_model(w.excel_table)) model->set_events({});
  w._excel_account_sorted_events.clear();
  w._excel_account_balance_parts.clear();
  w.acc_balance_cutoff_row = 0;
  w.acc_balance_cutoff_event_id.reset();
  _update_excel_account_navigation_state(0);
  _acc_excel_update_buttons();
}

// Takes over a finished read: it swaps in the new rows, then decides which row the cutoff returns
// to. An error text is logged and empties the statement instead.
void CRMManager::_show_statement_read(StatementReadWorker& read) {
  CustomersWidgets& w = customers_widgets;
  StatementTableModel* model = statement_model(w.excel_table);
  if (!model || !w.lbl_borclu_val || !w.lbl_alacakli_val) return;
  if (!read.error_text.isEmpty()) {
    main_app->_log_ui_call_failure(QStringLiteral("_update_excel_account_view"), read.error_text);
    _clear_statement();
    return;
  }
  // The old person, row and event id are copied first because the lines below overwrite them.
  const std::optional<QString> previous_person = w.acc_balance_person_name;
  const int previous_row = w.acc_balance_cutoff_row;
  const std::optional<QString> previous_event_id = w.acc_balance_cutoff_event_id;

  // The rows' texts are worked out as the view shows them.
  model->set_events(read.lines.events);
  w._excel_account_sorted_events = std::move(read.lines.events);
  w._excel_account_balance_parts = std::move(read.lines.balance_parts);
  w.acc_balance_person_name = read.person_name;

  const std::vector<CustomerHistoryEvent>& events = w._excel_account_sorted_events;
  if (events.empty()) {
    w.acc_balance_cutoff_row = 0;
    w.acc_balance_cutoff_event_id.reset();
    w.excel_table->clearSelection();
    set_balance_texts(w, {}, {});
    _update_excel_account_navigation_state(0);
    _acc_excel_update_buttons();
    return;
  }

  int target_row = 0;
  // The old place is kept only for the same person and when no reset was asked for. After a change
  // of person the name already matches here, but _clear_statement has set the row to 0 and dropped
  // the id, so the statement still opens at the top.
  if (!read.reset_selection_to_top && previous_person == read.person_name) {
    // The fallback if the old event is gone: the same row number, held inside the new list. With
    // the cutoff at row 5 and only 4 events left, min(5, 3) gives row 3.
    target_row = std::min(previous_row, static_cast<int>(events.size()) - 1);
    if (previous_event_id) {
      // The id wins over the row number. If the cutoff was at row 5 and one newer event has been
      // added above it, the same event is found at row 6 and the cutoff moves there. Events
      // without an id never match.
      const auto same = std::find_if(events.begin(), events.end(), [&previous_event_id](const CustomerHistoryEvent& e) {
        return !e.id.isEmpty() && e.id == *previous_event_id;
      });
      if (same != events.end()) target_row = static_cast<int>(same - events.begin());
    }
  }
  _set_excel_account_balance_cutoff_row(target_row, true);
}

// Relies on the pointer being null whenever no read is under way.
bool CRMManager::statement_read_pending() const { return statement_read_ != nullptr; }

// The single place where the cutoff is moved: navigation, selection and a finished read all come
// through here. It settles the row, optionally selects it in the table, and then has the balance,
// buttons and colours redone. Pass false for sync_selection when the selection is what caused the
// move.
void CRMManager::_set_excel_account_balance_cutoff_row(int row, bool sync_selection) {
  CustomersWidgets& w = customers_widgets;
  const std::vector<CustomerHistoryEvent>& events = w._excel_account_sorted_events;
  if (events.empty()) {
    w.acc_balance_cutoff_row = 0;
    w.acc_balance_cutoff_event_id.reset();
    _update_excel_account_navigation_state(0);
    _acc_excel_update_buttons();
    return;
  }
  // Callers may pass a row outside the list: with 40 events, -1 becomes 0 and 40 becomes 39.
  row = std::clamp(row, 0, static_cast<int>(events.size()) - 1);
  w.acc_balance_cutoff_row = row;
  QTableView* table = w.excel_table;
  if (sync_selection && table && table->model() && table->model()->rowCount() > row) {
    // The selection handler must not move the cutoff again while the cutoff moves the selection.
    struct Syncing {
      // Refers to the flag shared with the selection handler. The destructor resets it, so an
      // exception while selecting cannot leave the handler switched off.
      bool& flag;
      explicit Syncing(bool& f) : flag(f) { flag = true; }
      ~Syncing() { flag = false; }
    } syncing(w._acc_balance_syncing);
    // Silences the table's own signals only. Its selection model is a separate object and still
    // emits, which is why the flag is needed as well.
    const QSignalBlocker blocker(table);
    table->clearSelection();
    table->selectRow(row);
  }
  _refresh_excel_account_balance_from_cutoff();
}

// Events are ordered newest first, so the balance at the cutoff is the sum of that row and
// everything below it. With 10 events and the cutoff at row 3, rows 3 to 9 count and the three
// newer ones are left out.
void CRMManager::_refresh_excel_account_balance_from_cutoff() {
  CustomersWidgets& w = customers_widgets;
  const std::vector<CustomerHistoryEvent>& events = w._excel_account_sorted_events;
  if (events.empty()) {
    set_balance_texts(w, {}, {});
    w.acc_balance_cutoff_event_id.reset();
    _update_excel_account_navigation_state(0);
    _apply_excel_account_cutoff_visuals();
    _acc_excel_update_buttons();
    return;
  }
  const int row = std::clamp(w.acc_balance_cutoff_row, 0, static_cast<int>(events.size()) - 1);
  w.acc_balance_cutoff_row = row;
  const QString& id = events[static_cast<std::size_t>(row)].id;
  // Remembered so that the next read can find the same event again even if its row has shifted. An
  // empty id is stored as none.
  w.acc_balance_cutoff_event_id = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  const std::span<const BalanceParts> parts(w._excel_account_balance_parts);
  // The start is capped at the number of parts because subspan must not begin past the end. With
  // row 5 and only 3 parts, it starts at 3 and yields an empty range, which shows as "0".
  const auto [debtor, creditor] = balance_lines(parts.subspan(std::min(static_cast<std::size_t>(row), parts.size())));
  set_balance_texts(w, debtor, creditor);
  _update_excel_account_navigation_state(static_cast<int>(events.size()));
  _apply_excel_account_cutoff_visuals();
  _acc_excel_update_buttons();
}

// Row 0 is the newest event, so up leads to newer and down to older ones. With 10 events and the
// cutoff at row 0 the label reads "1 / 10" with up disabled; at row 9 it reads "10 / 10" with down
// disabled. Without an argument, the stored events are counted.
void CRMManager::_update_excel_account_navigation_state(std::optional<int> total_rows) {
  CustomersWidgets& w = customers_widgets;
  const int total = total_rows.value_or(static_cast<int>(w._excel_account_sorted_events.size()));
  const int current = w.acc_balance_cutoff_row;
  if (w.acc_balance_up_btn) w.acc_balance_up_btn->setEnabled(total > 0 && current > 0);
  if (w.acc_balance_down_btn) w.acc_balance_down_btn->setEnabled(total > 0 && current < total - 1);
  if (w.acc_balance_position_lbl)
    w.acc_balance_position_lbl->setText(total > 0 ? QStringLiteral("%1 / %2").arg(current + 1).arg(total)
                                                  : QStringLiteral("0 / 0"));
}

// Gives the model a function that returns a row's colours: rows from the cutoff down look normal,
// the newer ones above it are faded because they are not part of the balance.
void CRMManager::_apply_excel_account_cutoff_visuals() {
  QTableView* table = customers_widgets.excel_table;
  StatementTableModel* model = statement_model(table);
  if (!model || model->rowCount() == 0) return;
  const int cutoff = std::max(0, std::min(customers_widgets.acc_balance_cutoff_row, model->rowCount() - 1));
  const QPalette palette = table->palette();
  const QColor base = palette.color(QPalette::Base);
  const QColor alternate = palette.color(QPalette::AlternateBase);
  const QColor text = palette.color(QPalette::Text);
  // Lightness runs from 0 to 255, so above 128 the table counts as light and gets the paler gray;
  // a dark table gets the darker one.
  const QColor gray = base.lightness() > 128 ? QColor(160, 160, 160) : QColor(110, 110, 110);
  const bool alternating = table->alternatingRowColors();
  // Worked out for the rows the view paints, so moving the cutoff costs the same on any statement.
  model->set_row_looks([=](int row) {
    const QColor row_background = alternating && row % 2 == 1 ? alternate : base;
    if (row >= cutoff) return StatementTableModel::RowLook{QBrush(row_background), QBrush(text)};
    // The background keeps 84 percent of its own colour and the text 46 percent, the rest of the
    // text coming from the row's background. On a white row the background channel is 255 * 0.84 +
    // 160 * 0.16 = 239.8, stored as 239; black text becomes 255 * 0.54 = 137.7, stored as 137.
    return StatementTableModel::RowLook{QBrush(_blend_table_colors(row_background, gray, 0.84)),
                                        QBrush(_blend_table_colors(text, row_background, 0.46))};
  });
}

// Mixes red, green and blue separately. Clamping the ratio keeps each result between the two
// inputs and so inside 0 to 255; fractions are cut off, not rounded. Alpha is not carried over, so
// the result is opaque.
QColor CRMManager::_blend_table_colors(const QColor& primary, const QColor& secondary, double primary_ratio) {
  const double ratio = std::clamp(primary_ratio, 0.0, 1.0);
  const double rest = 1.0 - ratio;
  const auto mix = [ratio, rest](int a, int b) { return static_cast<int>(a * ratio + b * rest); };
  return QColor(mix(primary.red(), secondary.red()), mix(primary.green(), secondary.green()),
                mix(primary.blue(), secondary.blue()));
}

// Lets the user's selection move the cutoff. It does nothing while the cutoff itself is moving the
// selection, and passes false because the row is already selected.
void CRMManager::_sync_excel_account_cutoff_from_selection() {
  if (customers_widgets._acc_balance_syncing) return;
  QTableView* table = customers_widgets.excel_table;
  if (!table || !table->model() || table->model()->rowCount() == 0) return;
  QItemSelectionModel* selection = table->selectionModel();
  if (!selection) return;
  // Lists only rows selected across all their columns, so a single selected cell does not move the
  // cutoff.
  const QModelIndexList rows = selection->selectedRows();
  if (rows.isEmpty()) return;
  _set_excel_account_balance_cutoff_row(rows.first().row(), false);
}

// A positive step goes to older events and a negative one to newer. The sum may fall outside the
// list, since the setter clamps it: a step at either end stays on that row.
void CRMManager::_navigate_excel_account_balance(int step) {
  if (customers_widgets._excel_account_sorted_events.empty()) return;
  _set_excel_account_balance_cutoff_row(customers_widgets.acc_balance_cutoff_row + step, true);
}

void CRMManager::_focus_account_history_table_top() {
  QTableView* table = customers_widgets.excel_table ? customers_widgets.excel_table.data()
                                                     : customers_widgets.acc_tab_history_table.data();
  if (!table) return;
  if (table->model() && table->model()->rowCount() > 0) {
    _set_excel_account_balance_cutoff_row(0, true);
    // Selecting a row with the view's signals blocked is not enough for the keyboard: the current
    // index decides where the arrow keys start. The cutoff is already at 0 here, so a selection
    // change from this line leads to the same row.
    table->setCurrentIndex(table->model()->index(0, 0));
    if (QScrollBar* bar = table->verticalScrollBar()) bar->setValue(bar->minimum());
  } else {
    table->clearSelection();
  }
  table->setFocus(Qt::ShortcutFocusReason);
}

// Edit and delete act on the selected row, so both follow the selection together. Code that
// changes the rows or the cutoff calls this at its end, because the selection may have changed
// while signals were blocked.
void CRMManager::_acc_excel_update_buttons() {
  CustomersWidgets& w = customers_widgets;
  if (!w.excel_table || !w.acc_excel_edit_btn || !w.acc_excel_delete_btn) return;
  const bool selected = ui_widgets::has_selection(w.excel_table);
  w.acc_excel_edit_btn->setEnabled(selected);
  w.acc_excel_delete_btn->setEnabled(selected);
}

}  // namespace crm
