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
#include "ui/widgets/batched_table_fill.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace crm {
namespace {

using core::db::Person;

constexpr int MAX_NAME_LENGTH = 150;
constexpr const char* NAME_TOO_LONG = "Ad Soyad çok uzun. Maksimum 150 karakter olmalıdır.";

QString error_text(const std::exception& e) { return QString::fromUtf8(e.what()); }

QString first_line(const QString& text) {
  const qsizetype cut = text.indexOf(QLatin1Char('\n'));
  return cut < 0 ? text : text.left(cut);
}

// UTF-16 units weighed so that comparing them compares code points: surrogates (beyond U+FFFF)
// come after U+E000..U+FFFF.
char16_t code_point_weight(char16_t unit) {
  if (unit >= 0xD800 && unit < 0xE000) return static_cast<char16_t>(unit + 0x2000);
  if (unit >= 0xE000) return static_cast<char16_t>(unit - 0x800);
  return unit;
}

bool code_point_less(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
    if (x != y) return code_point_weight(x) < code_point_weight(y);
  }
  return a.size() < b.size();
}

// Code-point order of the lower-cased names; the sort is stable for equal keys.
std::vector<PersonListRow> sorted_by_lowered_name(std::vector<PersonListRow> persons) {
  std::vector<std::pair<QString, std::size_t>> keys;
  keys.reserve(persons.size());
  for (std::size_t i = 0; i < persons.size(); ++i) keys.emplace_back(core::unicode_lower(persons[i].full_name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return code_point_less(a.first, b.first); });
  std::vector<PersonListRow> sorted;
  sorted.reserve(persons.size());
  for (const auto& key : keys) sorted.push_back(std::move(persons[key.second]));
  return sorted;
}

}  // namespace

// ---- list ----

void CRMManager::update_person_list_display() {
  QTableWidget* table = customers_widgets.person_table;
  if (!table) return;
  table->setRowCount(0);
  std::vector<PersonListRow> persons = sorted_by_lowered_name(person_manager->get_person_list_rows());
  const int last_row = static_cast<int>(persons.size()) - 1;
  QPointer<CRMManager> self = this;
  QPointer<QTableWidget> guarded_table = table;
  ui_widgets::populate_table_in_batches<PersonListRow>(
      table, std::move(persons), [table, last_row, self, guarded_table](int row, const PersonListRow& person) {
        if (row == last_row) {
          QTimer::singleShot(0, self, [self, guarded_table] {
            if (self && guarded_table) emit self->person_list_refilled(guarded_table);
          });
        }
        auto* name_item = new QTableWidgetItem(person.full_name);
        name_item->setData(Qt::UserRole, person.id);
        table->setItem(row, 0, name_item);
        table->setItem(row, 1, new QTableWidgetItem(person.phone_number));
        table->setItem(row, 2, new QTableWidgetItem(first_line(person.address)));
      });
}

void CRMManager::_filter_person_list(const QString& text) {
  QTableWidget* table = customers_widgets.person_table;
  if (!table) return;
  const QString wanted = core::unicode_lower(text);
  for (int row = 0; row < table->rowCount(); ++row) {
    // A row the batch filler has not reached yet stays as it is until the next change of the text.
    const QTableWidgetItem* name_item = table->item(row, 0);
    if (!name_item) continue;
    table->setRowHidden(row, !core::unicode_lower(name_item->text()).contains(wanted));
  }
}

void CRMManager::_person_selected() {
  _update_person_button_states();
  CustomersWidgets& w = customers_widgets;
  if (!w.person_table) return;
  if (w.person_table->selectedItems().isEmpty()) {
    _clear_person_form();
    return;
  }
  try {
    const std::optional<Person> person = person_manager->find_by_id(AppServices::_get_selected_row_id(w.person_table));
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
    if (!w.person_table || w.person_table->selectedItems().isEmpty()) {
      prompts::warning(main_app->dialog_parent(), lang[QStringLiteral("warning")],
                       core::fill_placeholders(
                           lang[QStringLiteral("no_selection")],
                           {{QStringLiteral("item_type"), core::unicode_lower(lang[QStringLiteral("person")])}}));
      return;
    }
    person_id = AppServices::_get_selected_row_id(w.person_table);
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
  if (w.person_table->selectedItems().isEmpty()) {
    prompts::warning(
        main_app->dialog_parent(), lang[QStringLiteral("warning")],
        core::fill_placeholders(lang[QStringLiteral("no_selection")],
                                {{QStringLiteral("item_type"), core::unicode_lower(lang[QStringLiteral("person")])}}));
    return;
  }
  QString full_name;
  try {
    const std::optional<Person> person = person_manager->find_by_id(AppServices::_get_selected_row_id(w.person_table));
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
