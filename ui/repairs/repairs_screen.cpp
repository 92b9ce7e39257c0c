// The repair screen's handlers: the intake form, the status change, deleting and the filtered,
// sorted list.

#include "ui/repairs/repairs_screen.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include "core/clock.h"
#include "core/logging.h"
#include "core/records/records_people.h"
#include "core/text_case.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/prompts.h"
#include "modules/services/repair_list.h"
#include "modules/services/repair_manager.h"
#include "ui/widgets/user_action.h"
#include "ui/repairs/repairs_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"
#include "ui/context/window_requests.h"
#include "ui/widgets/selection_buttons.h"

using core::db::RepairRecord;

namespace {

// Day first, two digits for day and month: 5 March 2025 gives "05.03.2025". The receipt date and
// the delivery date are both written through here, so the two stored texts share one format.
QString today_text() { return core::now().date().toString(QStringLiteral("dd.MM.yyyy")); }

// "<field> eksik bilgi." under the title of `missing_info`.
void warn_missing(AppServices& app, const QString& field_key) {
  const QString missing = app.lang[QStringLiteral("missing_info")];
  prompts::warning(app.dialog_parent(), missing,
                   app.lang[field_key] + QLatin1Char(' ') + core::unicode_lower(missing) + QLatin1Char('.'));
}

}  // namespace

// The screen keeps references, not copies, so the services, the window requests and the widget set
// must all outlive it. No list is read here. The bus is only told what to run when repair records
// change, and the last lambda limits that to times when the repair tab is shown.
RepairsScreen::RepairsScreen(AppServices& app, WindowRequests& requests, RepairsWidgets& repairs_widgets,
                             QObject* parent)
    : QObject(parent), app(app), requests(requests), repairs_widgets(repairs_widgets) {
  // A commit refreshes the list while the page is shown; the tab change's refresh fills it otherwise.
  app.refresh_bus->watch(this, QStringLiteral("repairs"), {QStringLiteral("repair_records")}, [this] {
    // Inside the constructor the bare name `app` is the parameter, which this lambda does not
    // capture. Going through `this->` reaches the member, which is still there when the bus calls
    // long after the constructor has returned.
    this->app._safe_ui_call(QStringLiteral("update_repair_list_display"), &RepairsScreen::update_repair_list_display,
                            this);
    AppServices::_safe_repaint(this->repairs_widgets.repair_table);
  }, [this] { return this->requests._page_shown(QStringLiteral("repair_tab_widget")); });
}

// Checks the form from top to bottom and stops at the first thing missing, so nothing is stored
// for the repair until customer, description and fee are all settled. After storing, the bus is
// told and the form emptied. An early return leaves the typed values where they are for the user
// to correct.
void RepairsScreen::_add_repair_record() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_add_repair_record"), definitions::kWriteFailed, [this] {
    if (!app.repair_manager || !app.person_manager || !repairs_widgets.repair_customer_combo ||
        !repairs_widgets.repair_product_description_entry || !repairs_widgets.repair_complaint_entry ||
        !repairs_widgets.repair_estimated_fee_entry || !repairs_widgets.repair_fee_currency_combo)
      return;
    // Trimmed first, so a name made only of blanks counts as missing.
    QString customer = repairs_widgets.repair_customer_combo->currentText().trimmed();
    if (customer.isEmpty()) {
      warn_missing(app, QStringLiteral("customer_name"));
      return;
    }
    // The server matches names case-blind; the record takes the person's own spelling so that the
    // delivery's account lines land on the statement, which matches names exactly.
    if (const auto person = app.person_manager->find_by_attribute(QStringLiteral("full_name"), customer)) {
      customer = person->full_name;
    } else {
      // A name nobody has yet may be a typing slip, so it is confirmed before a person is made of
      // it. Declining ends the action with nothing stored.
      if (!app._show_confirm_dialog(
              app.lang[QStringLiteral("info")],
              QStringLiteral("Customer '") + customer + QStringLiteral("' not found. Add new customer?")))
        return;
      // The new person gets exactly the text that the record below takes as its customer, so the
      // two spellings agree from the start.
      app.person_manager->add_item(core::db::Person{.full_name = customer});
      emit person_added();
    }

    const QString description = repairs_widgets.repair_product_description_entry->text().trimmed();
    if (description.isEmpty()) {
      warn_missing(app, QStringLiteral("product_desc"));
      return;
    }
    const std::optional<double> fee = app.get_float_from_entry(repairs_widgets.repair_estimated_fee_entry,
                                                               app.lang[QStringLiteral("estimated_fee")], true);
    // No value means the entry gave no usable number, and the action ends before a record is
    // built.
    if (!fee) return;

    // No id is set here, and members not named keep their defaults. Fee, currency and status
    // follow below.
    RepairRecord record{.customer_full_name = customer,
                        .product_description = description,
                        .complaint_request = repairs_widgets.repair_complaint_entry->toPlainText().trimmed(),
                        .receipt_date = today_text()};
    record.estimated_fee = *fee;
    record.fee_currency = repairs_widgets.repair_fee_currency_combo->currentText();
    // A new repair starts as received whatever the status box shows; that box serves only the
    // change of an existing record.
    record.status = repair::STATUS_RECEIVED;
    app.repair_manager->add_item(record);

    // Told only after the record is stored, because the refresh reads the manager again. The table
    // is not touched here: the watch set up in the constructor refills it if the page is shown.
    app.refresh_bus->tell_committed({QStringLiteral("repair_records")});
    app._show_status_message(QStringLiteral("Repair record added for ") + customer + QLatin1Char('.'));
    _clear_repair_form();
  });
}

// Empties the entries and drops the table's selection. The currency and status boxes keep their
// choice. Each widget is tested because a page that is not built leaves it null.
void RepairsScreen::_clear_repair_form() {
  if (repairs_widgets.repair_customer_combo) {
    // Index -1 chooses no entry, and the edit text is emptied as well because the picker is
    // editable and may hold a name that is not in its list.
    repairs_widgets.repair_customer_combo->setCurrentIndex(-1);
    repairs_widgets.repair_customer_combo->setEditText(QString());
  }
  if (repairs_widgets.repair_product_description_entry) repairs_widgets.repair_product_description_entry->clear();
  if (repairs_widgets.repair_complaint_entry) repairs_widgets.repair_complaint_entry->clear();
  if (repairs_widgets.repair_estimated_fee_entry) repairs_widgets.repair_estimated_fee_entry->clear();
  // Dropping a selection fires the table's selection signals, which lead through
  // `_repair_record_selected` back into this method. The second pass finds nothing selected, so
  // clearing again changes nothing and the round ends there.
  if (repairs_widgets.repair_table) repairs_widgets.repair_table->clearSelection();
}

// Shows the selected record in the form. It only reads: nothing typed over the shown values
// reaches the record, since the add button makes a new one and the status button writes status and
// delivery date alone.
void RepairsScreen::_repair_record_selected() {
  definitions::run_action(
      app.dialog_parent(), QStringLiteral("_repair_record_selected"), definitions::kReadFailed, [this] {
        if (!ui_widgets::has_selection(repairs_widgets.repair_table)) {
          // With no row chosen the form is emptied, so it does not go on showing a record that is
          // no longer selected.
          _clear_repair_form();
          return;
        }
        if (!app.repair_manager) return;
        // Read from the manager by id rather than from the table's cells, which hold the fee as
        // formatted currency text and the status in its display wording.
        const std::optional<RepairRecord> record =
            app.repair_manager->find_by_id(app._get_selected_row_id(repairs_widgets.repair_table));
        if (!record) return;
        // The picker is editable, so a customer missing from its list is still shown as text.
        if (repairs_widgets.repair_customer_combo)
          repairs_widgets.repair_customer_combo->setCurrentText(record->customer_full_name);
        if (repairs_widgets.repair_product_description_entry)
          repairs_widgets.repair_product_description_entry->setText(record->product_description);
        if (repairs_widgets.repair_complaint_entry)
          repairs_widgets.repair_complaint_entry->setPlainText(record->complaint_request);
        // Two decimals with a point whatever the system's locale: 150 shows as "150.00" and 99.5
        // as "99.50".
        if (repairs_widgets.repair_estimated_fee_entry)
          repairs_widgets.repair_estimated_fee_entry->setText(QString::number(record->estimated_fee, 'f', 2));
        // This box is not editable, so a currency it does not list leaves the present choice
        // standing.
        if (repairs_widgets.repair_fee_currency_combo)
          repairs_widgets.repair_fee_currency_combo->setCurrentText(record->fee_currency);
        if (repairs_widgets.repair_status_combo) {
          // The box holds display texts, so the stored status is translated before the search. No
          // match gives -1, and the box then keeps its choice instead of going blank.
          const int index =
              repairs_widgets.repair_status_combo->findText(repair::status_display_text(app.lang, record->status));
          if (index >= 0) repairs_widgets.repair_status_combo->setCurrentIndex(index);
        }
      });
}

// Writes the status picked in the box to the selected record, with the date when it becomes
// delivered. No payment is taken on this path; that belongs to `_deliver_and_collect_repair`.
void RepairsScreen::_update_repair_status() {
  definitions::run_action(
      app.dialog_parent(), QStringLiteral("_update_repair_status"), definitions::kWriteFailed, [this] {
        if (!ui_widgets::has_selection(repairs_widgets.repair_table) || !app.repair_manager ||
            !repairs_widgets.repair_status_combo)
          return;
        const QString repair_id = app._get_selected_row_id(repairs_widgets.repair_table);
        const std::optional<RepairRecord> record = app.repair_manager->find_by_id(repair_id);
        if (!record) return;
        const QString box_text = repairs_widgets.repair_status_combo->currentText();
        // The box gives wording in the user's language, while the record is compared and stored
        // with the status value, so the text is turned back first.
        const QString new_status = repair::status_from_box_text(app.lang, box_text);
        // An unchanged status writes nothing. Marking a delivered record as delivered again
        // therefore keeps its first delivery date.
        if (new_status == record->status) return;

        core::db::ColumnMap changes{{QStringLiteral("status"), new_status}};
        if (new_status == repair::STATUS_DELIVERED) changes.insert(QStringLiteral("delivery_date"), today_text());
        // A false result means the record was not changed, so the user is warned, the list is not
        // refreshed and no success message is shown.
        if (!app.repair_manager->update_item(repair_id, changes)) {
          prompts::warning(app.dialog_parent(), app.lang.get(QStringLiteral("warning"), QStringLiteral("Uyarı")),
                           QStringLiteral("Repair record status could not be updated."));
          return;
        }
        app.refresh_bus->tell_committed({QStringLiteral("repair_records")});
        app._show_status_message(QStringLiteral("Repair record status updated to ") + box_text + QLatin1Char('.'));
      });
}

// The permission comes first, so a user without it is never asked to confirm. Then come the
// selection, the question and the deletion.
void RepairsScreen::_delete_repair_record() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_delete_repair_record"), definitions::kWriteFailed,
                          [this] {
                            if (!app._ensure_delete_permission()) return;
                            if (!ui_widgets::has_selection(repairs_widgets.repair_table) || !app.repair_manager) return;
                            // The id is taken before the question opens, so the answer applies to
                            // the record that was selected when the button was pressed, even if
                            // the list is refilled meanwhile.
                            const QString repair_id = app._get_selected_row_id(repairs_widgets.repair_table);
                            if (!app._show_confirm_dialog(app.lang[QStringLiteral("delete")],
                                                          app.lang[QStringLiteral("confirm_delete_prompt")]))
                              return;
                            // The ledger lines, money and stock a delivery wrote stay as they are.
                            if (!app.repair_manager->delete_item(repair_id)) return;
                            app.refresh_bus->tell_committed({QStringLiteral("repair_records")});
                            app._show_status_message(QStringLiteral("Repair record deleted."));
                            // The form may still show the deleted record, so it is emptied too.
                            _clear_repair_form();
                          });
}

// Rebuilds the whole table from the manager, through the person filter. The bus calls it after a
// commit and the filter box when its choice changes. Failures are logged here and do not reach the
// caller.
void RepairsScreen::update_repair_list_display() {
  if (!repairs_widgets.repair_filter_combo || !repairs_widgets.repair_table) return;
  try {
    if (!app.repair_manager) return;
    // The filter works on the box's text, not its index. The text for "all" is looked up with the
    // same key and fallback that `build_page` uses for the first entry; if the two differed, that
    // entry would be taken for a person's name.
    const std::vector<RepairRecord> records =
        repair::repair_list_rows(app.repair_manager->get_all(), repairs_widgets.repair_filter_combo->currentText(),
                                 app.lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster")));
    QTableWidget* table = repairs_widgets.repair_table;
    // Dropping the rows makes the table delete the items of the last fill and ends any selection
    // on them.
    table->setRowCount(0);
    // Painting is held back while the cells go in. Both ways out, the end of the fill and the
    // catch, must turn it on again.
    table->setUpdatesEnabled(false);
    table->setRowCount(static_cast<int>(records.size()));
    // A list holds few statuses and currencies: each text is made once.
    QHash<QString, QString> status_texts;
    const QBrush delivered_colour{QColor(QStringLiteral("gray"))};
    const QBrush ready_colour{QColor(0, 128, 0)};
    int row = 0;
    for (const RepairRecord& record : records) {
      // Looked up by the stored status: 500 records in four statuses call `status_display_text`
      // four times, not 500.
      auto status_text = status_texts.constFind(record.status);
      if (status_text == status_texts.cend())
        status_text = status_texts.insert(record.status, repair::status_display_text(app.lang, record.status));
      auto* customer = new QTableWidgetItem(record.customer_full_name);
      // The id rides unseen on the first cell, so a selected row can be traced back to its record.
      customer->setData(Qt::UserRole, record.id);
      // The order must match the header labels in `build_page`, and the count must match the loop
      // bound of 6 below and the table's six columns.
      QTableWidgetItem* cells[] = {
          customer,
          new QTableWidgetItem(record.product_description),
          new QTableWidgetItem(record.complaint_request),
          new QTableWidgetItem(record.receipt_date),
          new QTableWidgetItem(app.currency_manager->format_currency(record.estimated_fee, record.fee_currency)),
          new QTableWidgetItem(*status_text)};
      // Delivered rows are gray and ready ones green. For other statuses the pointer stays null
      // and the cells keep the table's own colour.
      const QBrush* colour = record.status == repair::STATUS_DELIVERED ? &delivered_colour
                             : record.status == repair::STATUS_READY   ? &ready_colour
                                                                       : nullptr;
      for (int column = 0; column < 6; ++column) {
        if (colour) cells[column]->setForeground(*colour);
        // The table owns the item from here on and deletes it with its row.
        table->setItem(row, column, cells[column]);
      }
      ++row;
    }
    table->setUpdatesEnabled(true);
  } catch (const std::exception& e) {
    // The error may have come halfway through the fill. Without this line the table would stay
    // frozen on screen.
    if (repairs_widgets.repair_table) repairs_widgets.repair_table->setUpdatesEnabled(true);
    app._log_ui_call_failure(QStringLiteral("update_repair_list_display"), QString::fromUtf8(e.what()));
  }
}

// Runs on each change of the table's selection and once at the end of `build_page`, so the buttons
// start out disabled on the empty table. It finishes by bringing the form in line with the same
// selection.
void RepairsScreen::_update_repair_button_states() {
  const bool selected = ui_widgets::has_selection(repairs_widgets.repair_table);
  ui_widgets::set_enabled(repairs_widgets.repair_change_status_btn, selected);
  ui_widgets::set_enabled(repairs_widgets.repair_deliver_collect_btn, selected);
  ui_widgets::set_enabled(repairs_widgets.repair_delete_btn, selected);
  _repair_record_selected();
}
