// The customer management screen's person list, its form, and the save, delete and stepping
// actions behind its buttons.

#include "ui/customers/crm_manager.h"

#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/widgets/selection_buttons.h"

#include "core/config.h"
#include "core/errors.h"
#include "core/text_case.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/person_rename.h"
#include "modules/crm/text_rules.h"
#include "modules/prompts.h"
#include "ui/customers/person_list_model.h"
#include "ui/customers/person_list_read_worker.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextEdit>

#include <exception>

namespace crm {
namespace {

using core::db::Person;

constexpr int MAX_NAME_LENGTH = 150;
constexpr const char* NAME_TOO_LONG = "Ad Soyad çok uzun. Maksimum 150 karakter olmalıdır.";

QString error_text(const std::exception& e) { return QString::fromUtf8(e.what()); }

PersonListModel* person_model(const QAbstractItemView* table) {
  return table ? qobject_cast<PersonListModel*>(table->model()) : nullptr;
}

// Selects the person's name cell again after the model changed under the view, quietly: the
// person is the one already loaded into the form. False when the person is not shown.
bool reselect(QAbstractItemView* table, const QString& person_id) {
  const int row = person_model(table)->row_of(person_id);
  if (row < 0) return false;
  QItemSelectionModel* selection = table->selectionModel();
  const QSignalBlocker quiet(selection);
  const QModelIndex cell = table->model()->index(row, 0);
  selection->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
  return true;
}

}  // namespace

// ---- list ----

void CRMManager::update_person_list_display() {
  QTableView* table = customers_widgets.person_table;
  if (!person_model(table)) return;
  // The rows, the search and the person picked stay as they are until the read is in.
  // Whatever a read under way brings is older than what is asked for now.
  start_database_read(this, person_list_read_, new PersonListReadWorker(*person_manager),
                      [this](PersonListReadWorker& read) { _show_person_list_read(read); });
}

bool CRMManager::person_list_read_pending() const { return person_list_read_ != nullptr; }

void CRMManager::_show_person_list_read(PersonListReadWorker& read) {
  // The page may have been built again meanwhile: its list takes the rows.
  QTableView* table = customers_widgets.person_table;
  PersonListModel* model = person_model(table);
  if (!model) return;
  if (!read.error_text.isEmpty()) {
    main_app->_log_ui_call_failure(QStringLiteral("update_person_list_display"), read.error_text);
    model->clear();
    _person_selected();
    emit person_list_refilled(table);
    return;
  }
  // The person picked, or kept through the search, stays so while the new rows hold them; the
  // search in force applies to the new rows, and the form keeps what it shows.
  const QString picked =
      ui_widgets::has_selection(table) ? ui_widgets::selected_row_key(table, 0) : person_kept_by_search_;
  model->set_persons(std::move(read.persons));
  person_kept_by_search_.clear();
  if (!picked.isEmpty() && !reselect(table, picked)) {
    if (model->holds(picked))
      person_kept_by_search_ = picked;
    else
      _person_selected();
  }
  _update_person_button_states();
  emit person_list_refilled(table);
}

void CRMManager::_filter_person_list(const QString& text) {
  QTableView* table = customers_widgets.person_table;
  PersonListModel* model = person_model(table);
  if (!model) return;
  const QString picked =
      ui_widgets::has_selection(table) ? ui_widgets::selected_row_key(table, 0) : person_kept_by_search_;
  model->show_matching(core::name_search_key(text));
  // The form keeps what it shows; the buttons follow whether its row is in the list.
  person_kept_by_search_.clear();
  if (!picked.isEmpty() && !reselect(table, picked)) person_kept_by_search_ = picked;
  _update_person_button_states();
}

void CRMManager::_person_selected() {
  person_kept_by_search_.clear();
  _update_person_button_states();
  CustomersWidgets& w = customers_widgets;
  if (!w.person_table) return;
  if (!ui_widgets::has_selection(w.person_table)) {
    _clear_person_form();
    return;
  }
  try {
    const std::optional<Person> person = person_manager->find_by_id(ui_widgets::selected_row_key(w.person_table, 0));
    if (!person) return;
    if (w.contact_full_name_entry) w.contact_full_name_entry->setText(person->full_name);
    if (w.contact_phone_entry) w.contact_phone_entry->setText(person->phone_number);
    if (w.contact_address_text_edit) w.contact_address_text_edit->setPlainText(person->address);
    if (w.contact_notes_text_edit) w.contact_notes_text_edit->setPlainText(person->notes);
  } catch (const std::exception& e) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Person selection error: ") + error_text(e);
  }
}

void CRMManager::_update_person_button_states() {
  CustomersWidgets& w = customers_widgets;
  const bool selected = ui_widgets::has_selection(w.person_table);
  ui_widgets::set_enabled(w.update_person_btn, selected);
  ui_widgets::set_enabled(w.delete_person_btn, selected);
}

// ---- save ----

void CRMManager::_add_update_person(bool update) {
  CustomersWidgets& w = customers_widgets;
  const core::SafeLangDict& lang = main_app->lang;
  if (!w.contact_full_name_entry) return;
  QString name = PersonManager::_clean_person_name(w.contact_full_name_entry->text());
  if (PersonManager::_person_lookup_key(name).isEmpty()) {
    prompts::warning(main_app->dialog_parent(), lang[QStringLiteral("missing_info")],
                     lang[QStringLiteral("first_name_last_name")] + QLatin1Char(' ') +
                         core::unicode_lower(lang[QStringLiteral("missing_info")]) + QLatin1Char('.'));
    return;
  }
  if (code_point_count(name) > MAX_NAME_LENGTH) {
    prompts::warning(main_app->dialog_parent(), QStringLiteral("Uyarı"), QString::fromUtf8(NAME_TOO_LONG));
    return;
  }
  QString person_id;
  if (update) {
    if (!ui_widgets::has_selection(w.person_table)) {
      prompts::warning(main_app->dialog_parent(), lang[QStringLiteral("warning")],
                       core::fill_placeholders(
                           lang[QStringLiteral("no_selection")],
                           {{QStringLiteral("item_type"), core::unicode_lower(lang[QStringLiteral("person")])}}));
      return;
    }
    person_id = ui_widgets::selected_row_key(w.person_table, 0);
  }
  const QString phone = w.contact_phone_entry ? w.contact_phone_entry->text().trimmed() : QString();
  const QString address = w.contact_address_text_edit ? w.contact_address_text_edit->toPlainText().trimmed() : QString();
  const QString notes = w.contact_notes_text_edit ? w.contact_notes_text_edit->toPlainText().trimmed() : QString();
  const bool updating = !person_id.isEmpty();
  const auto refuse_existing = [&] {
    prompts::warning(main_app->dialog_parent(), lang[QStringLiteral("existing_item")],
                     lang[QStringLiteral("person")] + QStringLiteral(" '") + name + QStringLiteral("' ") +
                         lang[QStringLiteral("existing_item")] + QLatin1Char('.'));
  };

  try {
    if (updating) {
      if (const std::optional<Person> person = person_manager->find_by_id(person_id)) {
        const std::optional<Person> found = person_manager->find_by_attribute(QStringLiteral("full_name"), name);
        if (found && found->id != person->id) {
          refuse_existing();
          return;
        }
        // The stored spelling wins over a typed variant of the same name.
        if (found) name = found->full_name;
        const core::db::ColumnMap data{{QStringLiteral("full_name"), name},
                                       {QStringLiteral("phone_number"), phone},
                                       {QStringLiteral("address"), address},
                                       {QStringLiteral("notes"), notes}};
        update_person_with_rename(*person_manager, person->id, data, person->full_name);
        main_app->_show_status_message(QStringLiteral("Person '") + name + QStringLiteral("' updated."));
      }
    } else {
      if (person_manager->find_by_attribute(QStringLiteral("full_name"), name)) {
        refuse_existing();
        return;
      }
      Person person;
      person.full_name = name;
      person.phone_number = phone;
      person.address = address;
      person.notes = notes;
      person_manager->add_item(person);
      main_app->_show_status_message(QStringLiteral("Person '") + name + QStringLiteral("' added."));
    }
  } catch (const std::exception& e) {
    QString text = error_text(e);
    qCCritical(lc_crm).noquote() << QStringLiteral("Person save error: ") + text;
    if (text.contains(QLatin1String("Data too long")) || text.contains(QLatin1String("data too long")))
      text = QString::fromUtf8(NAME_TOO_LONG);
    else if (core::is_database_failure(e))
      text = core::database_failure_message(e);
    prompts::critical(
        main_app->dialog_parent(), QStringLiteral("Hata"),
        (updating ? QStringLiteral("Kişi güncellenemedi: ") : QStringLiteral("Kişi eklenemedi: ")) + text);
    return;
  }

  update_person_comboboxes();
  requests->refresh_current_account_table();
  _clear_person_form();
}

// ---- delete, clear, step ----

void CRMManager::_delete_person() {
  CustomersWidgets& w = customers_widgets;
  const core::SafeLangDict& lang = main_app->lang;
  if (!w.person_table) return;
  if (!ui_widgets::has_selection(w.person_table)) {
    prompts::warning(
        main_app->dialog_parent(), lang[QStringLiteral("warning")],
        core::fill_placeholders(lang[QStringLiteral("no_selection")],
                                {{QStringLiteral("item_type"), core::unicode_lower(lang[QStringLiteral("person")])}}));
    return;
  }
  QString full_name;
  try {
    const std::optional<Person> person = person_manager->find_by_id(ui_widgets::selected_row_key(w.person_table, 0));
    if (!person) return;
    full_name = person->full_name;
    if (!debt_manager->get_pending_debts_by_person(full_name).empty()) {
      prompts::warning(main_app->dialog_parent(), lang[QStringLiteral("warning")],
                       QStringLiteral("Cannot delete person with active debt/credit records."));
      return;
    }
    if (!main_app->_show_confirm_dialog(
            lang[QStringLiteral("delete_person")],
            QLatin1Char('\'') + full_name + QStringLiteral("' - ") + lang[QStringLiteral("confirm_delete_prompt")]))
      return;
    if (!person_manager->delete_item(person->id)) {
      prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"), QStringLiteral("Kişi silinemedi."));
      return;
    }
  } catch (const std::exception& e) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Person delete error: ") + error_text(e);
    prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Kişi silinemedi: ") +
                          (core::is_database_failure(e) ? core::database_failure_message(e) : error_text(e)));
    return;
  }

  if (w.acc_search_combo) {
    w.acc_search_combo->setCurrentIndex(-1);
    w.acc_search_combo->setEditText(QString());
  }
  if (QComboBox* transfer_combo = other_screens.transfer_customer_select_combo)
    transfer_combo->setCurrentIndex(-1);
  requests->refresh_current_account_table();
  main_app->_show_status_message(QStringLiteral("Person '") + full_name + QStringLiteral("' deleted."));
  _clear_person_form();
  _update_new_accounts_tab_view();
}

void CRMManager::_clear_person_form() {
  CustomersWidgets& w = customers_widgets;
  person_kept_by_search_.clear();
  if (w.contact_full_name_entry) w.contact_full_name_entry->clear();
  if (w.contact_phone_entry) w.contact_phone_entry->clear();
  if (w.contact_address_text_edit) w.contact_address_text_edit->clear();
  if (w.contact_notes_text_edit) w.contact_notes_text_edit->clear();
  if (w.person_table) w.person_table->clearSelection();
  if (w.contact_full_name_entry) w.contact_full_name_entry->setFocus();
}

void CRMManager::_select_previous_person() {
  QComboBox* combo = customers_widgets.acc_search_combo;
  if (!combo || combo->count() == 0) return;
  const int index = combo->currentIndex();
  combo->setCurrentIndex(index > 0 ? index - 1 : combo->count() - 1);
}

void CRMManager::_select_next_person() {
  QComboBox* combo = customers_widgets.acc_search_combo;
  if (!combo || combo->count() == 0) return;
  const int index = combo->currentIndex();
  combo->setCurrentIndex(index < combo->count() - 1 ? index + 1 : 0);
}

}  // namespace crm
