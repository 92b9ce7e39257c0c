// The window's handlers behind the repair screen: the intake form, the status change, deleting
// and the filtered, sorted list.

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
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
#include "ui/customers/crm_manager.h"
#include "ui/definitions/definition_pages.h"
#include "ui/window/main_window.h"

using core::db::RepairRecord;

namespace {

QString today_text() { return core::now().date().toString(QStringLiteral("dd.MM.yyyy")); }

// "<field> eksik bilgi." under the title of `missing_info`.
void warn_missing(ZivazezEdovaRaz& w, const QString& field_key) {
  const QString missing = w.lang[QStringLiteral("missing_info")];
  prompts::warning(&w, missing,
                   w.lang[field_key] + QLatin1Char(' ') + core::unicode_lower(missing) + QLatin1Char('.'));
}

bool has_selection(const QTableWidget* table) { return table && !table->selectedItems().isEmpty(); }

}  // namespace

void ZivazezEdovaRaz::_add_repair_record() {
  definitions::run_action(this, QStringLiteral("_add_repair_record"), definitions::kWriteFailed, [this] {
    if (!repair_manager || !person_manager || !repair_customer_combo || !repair_product_description_entry ||
        !repair_complaint_entry || !repair_estimated_fee_entry || !repair_fee_currency_combo)
      return;
    QString customer = repair_customer_combo->currentText().trimmed();
    if (customer.isEmpty()) {
      warn_missing(*this, QStringLiteral("customer_name"));
      return;
    }
    // The server matches names case-blind; the record takes the person's own spelling so that the
    // delivery's account lines land on the statement, which matches names exactly.
    if (const auto person = person_manager->find_by_attribute(QStringLiteral("full_name"), customer)) {
      customer = person->full_name;
    } else {
      if (!_show_confirm_dialog(lang[QStringLiteral("info")],
                                QStringLiteral("Customer '") + customer + QStringLiteral("' not found. Add new customer?")))
        return;
      person_manager->add_item(core::db::Person{.full_name = customer});
      if (crm_manager) crm_manager->update_person_comboboxes();
    }

    const QString description = repair_product_description_entry->text().trimmed();
    if (description.isEmpty()) {
      warn_missing(*this, QStringLiteral("product_desc"));
      return;
    }
    const std::optional<double> fee =
        get_float_from_entry(repair_estimated_fee_entry, lang[QStringLiteral("estimated_fee")], true);
    if (!fee) return;

    RepairRecord record{.customer_full_name = customer,
                        .product_description = description,
                        .complaint_request = repair_complaint_entry->toPlainText().trimmed(),
                        .receipt_date = today_text()};
    record.estimated_fee = *fee;
    record.fee_currency = repair_fee_currency_combo->currentText();
    record.status = repair::STATUS_RECEIVED;
    repair_manager->add_item(record);

    update_all_displays();
    _show_status_message(QStringLiteral("Repair record added for ") + customer + QLatin1Char('.'));
    _clear_repair_form();
  });
}

void ZivazezEdovaRaz::_clear_repair_form() {
  if (repair_customer_combo) {
    repair_customer_combo->setCurrentIndex(-1);
    repair_customer_combo->setEditText(QString());
  }
  if (repair_product_description_entry) repair_product_description_entry->clear();
  if (repair_complaint_entry) repair_complaint_entry->clear();
  if (repair_estimated_fee_entry) repair_estimated_fee_entry->clear();
  if (repair_table) repair_table->clearSelection();
}

void ZivazezEdovaRaz::_repair_record_selected() {
  definitions::run_action(this, QStringLiteral("_repair_record_selected"), definitions::kReadFailed, [this] {
    if (!has_selection(repair_table)) {
      _clear_repair_form();
      return;
    }
    if (!repair_manager) return;
    const std::optional<RepairRecord> record = repair_manager->find_by_id(_get_selected_row_id(repair_table));
    if (!record) return;
    if (repair_customer_combo) repair_customer_combo->setCurrentText(record->customer_full_name);
    if (repair_product_description_entry) repair_product_description_entry->setText(record->product_description);
    if (repair_complaint_entry) repair_complaint_entry->setPlainText(record->complaint_request);
    if (repair_estimated_fee_entry) repair_estimated_fee_entry->setText(QString::number(record->estimated_fee, 'f', 2));
    if (repair_fee_currency_combo) repair_fee_currency_combo->setCurrentText(record->fee_currency);
    if (repair_status_combo) {
      const int index = repair_status_combo->findText(repair::status_display_text(lang, record->status));
      if (index >= 0) repair_status_combo->setCurrentIndex(index);
    }
  });
}

void ZivazezEdovaRaz::_update_repair_status() {
  definitions::run_action(this, QStringLiteral("_update_repair_status"), definitions::kWriteFailed, [this] {
    if (!has_selection(repair_table) || !repair_manager || !repair_status_combo) return;
    const QString repair_id = _get_selected_row_id(repair_table);
    const std::optional<RepairRecord> record = repair_manager->find_by_id(repair_id);
    if (!record) return;
    const QString box_text = repair_status_combo->currentText();
    const QString new_status = repair::status_from_box_text(lang, box_text);
    if (new_status == record->status) return;

    core::db::ColumnMap changes{{QStringLiteral("status"), new_status}};
    if (new_status == repair::STATUS_DELIVERED) changes.insert(QStringLiteral("delivery_date"), today_text());
    if (!repair_manager->update_item(repair_id, changes)) {
      prompts::warning(this, lang.get(QStringLiteral("warning"), QStringLiteral("Uyarı")),
                       QStringLiteral("Repair record status could not be updated."));
      return;
    }
    update_all_displays();
    _show_status_message(QStringLiteral("Repair record status updated to ") + box_text + QLatin1Char('.'));
  });
}

void ZivazezEdovaRaz::_delete_repair_record() {
  definitions::run_action(this, QStringLiteral("_delete_repair_record"), definitions::kWriteFailed, [this] {
    if (!_ensure_delete_permission()) return;
    if (!has_selection(repair_table) || !repair_manager) return;
    const QString repair_id = _get_selected_row_id(repair_table);
    if (!_show_confirm_dialog(lang[QStringLiteral("delete")], lang[QStringLiteral("confirm_delete_prompt")])) return;
    // The ledger lines, money and stock a delivery wrote stay as they are.
    if (!repair_manager->delete_item(repair_id)) return;
    update_all_displays();
    _show_status_message(QStringLiteral("Repair record deleted."));
    _clear_repair_form();
  });
}

void ZivazezEdovaRaz::update_repair_list_display() {
  if (!repair_filter_combo || !repair_table) return;
  try {
    if (!repair_manager) return;
    const std::vector<RepairRecord> records =
        repair::repair_list_rows(repair_manager->get_all(), repair_filter_combo->currentText(),
                                 lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster")));
    QTableWidget* table = repair_table;
    table->setRowCount(0);
    table->setUpdatesEnabled(false);
    table->setRowCount(static_cast<int>(records.size()));
    // A list holds few statuses and currencies: each text is made once.
    QHash<QString, QString> status_texts;
    const QBrush delivered_colour{QColor(QStringLiteral("gray"))};
    const QBrush ready_colour{QColor(0, 128, 0)};
    int row = 0;
    for (const RepairRecord& record : records) {
      auto status_text = status_texts.constFind(record.status);
      if (status_text == status_texts.cend())
        status_text = status_texts.insert(record.status, repair::status_display_text(lang, record.status));
      auto* customer = new QTableWidgetItem(record.customer_full_name);
      customer->setData(Qt::UserRole, record.id);
      QTableWidgetItem* cells[] = {customer,
                                   new QTableWidgetItem(record.product_description),
                                   new QTableWidgetItem(record.complaint_request),
                                   new QTableWidgetItem(record.receipt_date),
                                   new QTableWidgetItem(currency_manager->format_currency(record.estimated_fee,
                                                                                          record.fee_currency)),
                                   new QTableWidgetItem(*status_text)};
      const QBrush* colour = record.status == repair::STATUS_DELIVERED ? &delivered_colour
                             : record.status == repair::STATUS_READY   ? &ready_colour
                                                                       : nullptr;
      for (int column = 0; column < 6; ++column) {
        if (colour) cells[column]->setForeground(*colour);
        table->setItem(row, column, cells[column]);
      }
      ++row;
    }
    table->setUpdatesEnabled(true);
  } catch (const std::exception& e) {
    if (repair_table) repair_table->setUpdatesEnabled(true);
    _log_ui_call_failure(QStringLiteral("update_repair_list_display"), QString::fromUtf8(e.what()));
  }
}
