/*
 * Handles the form and the row actions of a job page: saving, clearing, changing a status and
 * deleting. A save goes by current_job_id: when set, that job is updated, otherwise a new one is
 * added. The row actions go by the table selection instead and look the job up through the
 * manager. After a write the list is reloaded by _reload_after_write, which handles its own
 * failures so that a stored change is not reported as a failed one.
 */
#include "ui/services/service_tab_widget.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/services/service_manager.h"
#include "ui/context/app_services.h"
#include "ui/widgets/selection_buttons.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

using core::db::ServiceJob;

namespace {

// Jobs carry their dates as text in this form, so the fifth of March gives "05.03." and then the
// year. MM must stay in capitals, as mm means minutes.
QString job_date_text(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// What the user is told of a failure: a refusal of our own rules as it is written, anything else
// (database, library) as the sentence of what could not be done; the detail goes to the log.
QString job_failure_text(const std::exception& e, const QString& what_failed) {
  // The casts test the real type of the thrown object, so subclasses of the two count as well,
  // while any other RidodaError gives what_failed. The static_cast relies on both types deriving
  // from RidodaError.
  if (dynamic_cast<const core::ReadOnlyError*>(&e) || dynamic_cast<const core::ValidationError*>(&e))
    return static_cast<const core::RidodaError&>(e).qmessage();
  return what_failed;
}

const QString kListUnread = QStringLiteral("Servis kayıtları okunamadı.");

}  // namespace

// Stops exceptions here, since they must not travel through Qt's event loop. The name goes to the
// log only; what_failed is the sentence the user may see.
void ServiceTabWidget::_run_action(const char* name, const QString& what_failed,
                                   const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Service tab action failed (") + QString::fromLatin1(name) +
                                           QStringLiteral("): ") + QString::fromUtf8(e.what());
    prompts::critical(this, QStringLiteral("Hata"), job_failure_text(e, what_failed));
  }
}

// Has its own handler because the caller's write is already over: a list that cannot be read gets
// its own message, and the caller still goes on to report the outcome of the write.
void ServiceTabWidget::_reload_after_write() {
  try {
    _load_data();
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Service list reload failed: ") + QString::fromUtf8(e.what());
    prompts::critical(this, QStringLiteral("Hata"), job_failure_text(e, kListUnread));
  }
}

void ServiceTabWidget::_save_record() {
  const QString customer = customer_combo->currentText().trimmed();
  if (customer.isEmpty()) {
    prompts::warning(this, QStringLiteral("Eksik Bilgi"), QStringLiteral("Musteri adi zorunludur."));
    return;
  }
  const QString record_date = job_date_text(date_edit->date());
  // Starting from object() makes a type without custom fields give {} rather than null. The
  // ordered variant keeps the fields in the order of dynamic_inputs instead of sorting them by
  // name.
  nlohmann::ordered_json dynamic_data = nlohmann::ordered_json::object();
  for (const auto& [column, input] : dynamic_inputs) {
    QString value;
    // At most one of the two casts succeeds, so their order does not matter. An input of another
    // kind would give an empty text.
    if (auto* date = qobject_cast<QDateEdit*>(input)) value = job_date_text(date->date());
    if (auto* line = qobject_cast<QLineEdit*>(input)) value = line->text().trimmed();
    dynamic_data[column.toStdString()] = value.toStdString();
  }

  QString message;
  if (current_job_id) {
    // status and delivery_date are not among these columns, so editing a job's details leaves its
    // progress as it was.
    const bool stored = manager.update_job(
        *current_job_id, {{QStringLiteral("customer_name"), customer},
                          {QStringLiteral("description"), desc_edit->text().trimmed()},
                          {QStringLiteral("fee"), fee_spin->value()},
                          {QStringLiteral("currency"), currency_combo->currentText()},
                          {QStringLiteral("dynamic_data"), QVariant::fromValue(dynamic_data)},
                          {QStringLiteral("start_date"), record_date}});
    if (!stored) {
      // The form keeps what was typed, so nothing is lost.
      _reload_after_write();
      prompts::warning(this, QStringLiteral("Uyari"), QStringLiteral("Kayit guncellenemedi."));
      return;
    }
    message = QStringLiteral("Kayit guncellendi.");
  } else {
    ServiceJob job{.service_def_id = service_def.id,
                   .customer_name = customer,
                   .description = desc_edit->text().trimmed(),
                   .status = service_def.stages.isEmpty() ? QStringLiteral("Alindi") : service_def.stages.first(),
                   .fee = fee_spin->value(),
                   .currency = currency_combo->currentText(),
                   .dynamic_data = dynamic_data,
                   .start_date = record_date};
    manager.add_job(job);
    message = QStringLiteral("Yeni kayit eklendi.");
  }
  // Reached only when the write did not throw. An exception from update_job or add_job skips the
  // clearing, so the typed input and current_job_id survive for another try.
  _clear_form();
  _reload_after_write();
  main_app._show_status_message(message);
}

void ServiceTabWidget::_clear_form() {
  // Dropping the id is what returns the form to adding; the title, button text and icon set below
  // merely show it.
  current_job_id.reset();
  customer_combo->setCurrentIndex(-1);
  // When the index is already -1, setCurrentIndex changes nothing, so a name typed by hand has to
  // be removed separately.
  customer_combo->setEditText(QString());
  desc_edit->clear();
  fee_spin->setValue(0);
  currency_combo->setCurrentText(main_app.display_currency);
  const QDate today = core::now().date();
  date_edit->setDate(today);
  for (const auto& [column, input] : dynamic_inputs) {
    if (auto* date = qobject_cast<QDateEdit*>(input)) date->setDate(today);
    if (auto* line = qobject_cast<QLineEdit*>(input)) line->clear();
  }
  form_group->setTitle(QStringLiteral("Yeni ") + service_def.name + QStringLiteral(" Kaydi"));
  add_update_btn->setText(QStringLiteral("Ekle"));
  add_update_btn->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
  // Must come before _update_button_states, which reads the selection to decide whether the row
  // buttons are enabled.
  table->clearSelection();
  _update_button_states();
}

void ServiceTabWidget::_update_button_states() {
  const bool selected = ui_widgets::has_selection(table);
  change_status_btn->setEnabled(selected);
  deliver_btn->setEnabled(selected);
  delete_btn->setEnabled(selected);
}

// Any selected cell leads by its row to column 0, whose user data holds the job id. With several
// rows selected, the first item returned decides. An empty result covers no selection, no id and
// no job found, and the callers simply return on it.
std::optional<ServiceJob> ServiceTabWidget::_get_selected_job() {
  const QList<QTableWidgetItem*> selected = table->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  const QTableWidgetItem* first = table->item(selected.first()->row(), 0);
  if (!first) return std::nullopt;
  const QString job_id = first->data(Qt::UserRole).toString();
  if (job_id.isEmpty()) return std::nullopt;
  return manager.find_job(job_id);
}

void ServiceTabWidget::_change_status() {
  const std::optional<ServiceJob> job = _get_selected_job();
  if (!job) return;
  const QString new_status = status_action_combo->currentText();
  // Besides sparing a write, this keeps the delivery date of a delivered job from being replaced
  // by today's when the same status is chosen again.
  if (new_status == job->status) return;
  core::db::ColumnMap changes{{QStringLiteral("status"), new_status}};
  // Only the status and the date are written on this path; taking payment belongs to
  // _deliver_and_pay.
  if (new_status == QLatin1String("Teslim Edildi"))
    changes.insert(QStringLiteral("delivery_date"), job_date_text(core::now().date()));
  const bool stored = manager.update_job(job->id, changes);
  // Runs whether or not the update was stored, so that after a refusal too the table shows what
  // the store holds.
  _reload_after_write();
  if (!stored) {
    prompts::warning(this, QStringLiteral("Uyari"), QStringLiteral("Durum guncellenemedi."));
    return;
  }
  main_app._show_status_message(QStringLiteral("Durum guncellendi: ") + new_status);
}

void ServiceTabWidget::_delete_record() {
  const std::optional<ServiceJob> job = _get_selected_job();
  if (!job) return;
  if (!prompts::confirm(this, QStringLiteral("Sil"), QStringLiteral("Bu kaydi silmek istediginize emin misiniz?"),
                        main_app.lang.get(QStringLiteral("yes"), QStringLiteral("Evet")),
                        main_app.lang.get(QStringLiteral("no"), QStringLiteral("Hayır"))))
    return;
  const bool deleted = manager.delete_job(job->id);
  _reload_after_write();
  if (!deleted) {
    prompts::warning(this, QStringLiteral("Uyari"), QStringLiteral("Kayit silinemedi."));
    return;
  }
  // The form may still be editing the deleted job. Clearing it drops current_job_id, so the next
  // save adds a job instead of updating one that is gone.
  _clear_form();
  main_app._show_status_message(QStringLiteral("Kayit silindi."));
}
