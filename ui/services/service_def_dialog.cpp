/*
 * Builds the form for a service type and turns its widgets into a ServiceDefinition when asked.
 * The two list widgets are the working data themselves: the add and delete slots edit them
 * directly and get_data reads them in row order. Three methods look after the delivered stage:
 * _add_stage keeps it behind new stages when it is last, _del_stage refuses to remove it, and
 * get_data adds it when it is absent.
 */
#include "ui/services/service_def_dialog.h"

#include "modules/prompts.h"
#include "modules/services/service_delivery.h"
#include "ui/services/service_tab_widget.h"
#include "ui/services/services_widget.h"
#include "ui/context/app_services.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The language of the window behind the opener; none leaves every default text.
core::SafeLangDict lang_of(QWidget* parent) {
  // qobject_cast gives null for a null parent as well as for one of another type, so a dialog
  // opened without a parent falls through to the empty dictionary.
  if (auto* page = qobject_cast<ServicesWidget*>(parent)) return page->main_app.lang;
  if (auto* page = qobject_cast<ServiceTabWidget*>(parent)) return page->main_app.lang;
  return {};
}

QStringList texts_of(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

}  // namespace

// lang is set in the initialiser list because the text calls in the body read it, beginning with
// the window title.
ServiceDefDialog::ServiceDefDialog(QWidget* parent) : QDialog(parent), lang(lang_of(parent)) {
  setWindowTitle(text("define_new_service", "Define New Service Type"));
  setMinimumSize(450, 450);
  auto* layout = new QVBoxLayout(this);

  auto* form = new QFormLayout;
  name_edit = new QLineEdit;
  name_edit->setPlaceholderText(text("service_name_ph", "e.g. Repair, Custom Order, Diamond Setting"));
  form->addRow(text("service_name_colon", "Service Name:"), name_edit);
  layout->addLayout(form);

  // Takes the list pointer by reference so that the member itself is set. Until its call has run,
  // col_list or stage_list is still null.
  const auto list_group = [&](const char* key, const char* title, QListWidget*& list, const char* add_key,
                              const char* add_text, const char* del_key, const char* del_text, void (ServiceDefDialog::*add)(),
                              void (ServiceDefDialog::*del)()) {
    auto* group = new QGroupBox(text(key, title));
    auto* group_layout = new QVBoxLayout(group);
    list = new QListWidget;
    group_layout->addWidget(list);
    auto* row = new QHBoxLayout;
    auto* add_btn = new QPushButton(text(add_key, add_text));
    auto* del_btn = new QPushButton(text(del_key, del_text));
    // Enter in the name field accepts the dialog, never one of these.
    add_btn->setAutoDefault(false);
    del_btn->setAutoDefault(false);
    row->addWidget(add_btn);
    row->addWidget(del_btn);
    group_layout->addLayout(row);
    connect(add_btn, &QPushButton::clicked, this, add);
    connect(del_btn, &QPushButton::clicked, this, del);
    layout->addWidget(group);
  };
  list_group("custom_fields", "Custom Fields (Information requested from Customer)", col_list, "add_field",
             "Add Field", "delete_field", "Delete Field", &ServiceDefDialog::_add_column, &ServiceDefDialog::_del_column);
  list_group("stages_workflow", "Stages / Statuses (Workflow)", stage_list, "add_stage", "Add Stage", "delete_stage",
             "Delete Stage", &ServiceDefDialog::_add_stage, &ServiceDefDialog::_del_stage);
  // Needs the stage_list created by the call just above. The custom fields, by contrast, start out
  // empty.
  stage_list->addItems(core::db::default_service_stages());

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(name_edit, &QLineEdit::returnPressed, this, &QDialog::accept);
  layout->addWidget(buttons);
}

QString ServiceDefDialog::text(const char* key, const char* default_text) const {
  return lang.get(QString::fromLatin1(key), QString::fromUtf8(default_text));
}

void ServiceDefDialog::_add_column() {
  const std::optional<QString> name =
      prompts::active().text_input(this, QStringLiteral("Alan Ekle"), QStringLiteral("Kolon Adi (Orn: Model No, Renk, Boyut):"));
  if (name && !name->isEmpty()) col_list->addItem(*name);
}

void ServiceDefDialog::_del_column() {
  // takeItem hands the item over to the caller, so without the delete it would leak. currentRow is
  // -1 when no row is current.
  if (const int row = col_list->currentRow(); row >= 0) delete col_list->takeItem(row);
}

void ServiceDefDialog::_add_stage() {
  const std::optional<QString> name = prompts::active().text_input(
      this, QStringLiteral("Asama Ekle"), QStringLiteral("Asama Adi (Orn: Cilada, Atolyeye Gonderildi):"));
  if (!name || name->isEmpty()) return;
  const int count = stage_list->count();
  // With four stages and the delivered one at row 3, the new stage takes row 3 and the delivered
  // one moves to row 4. The count is tested first because item(-1) on an empty list is null and
  // must not be dereferenced.
  if (count > 0 && stage_list->item(count - 1)->text() == services::DELIVERED_STAGE) {
    stage_list->insertItem(count - 1, *name);
  } else {
    stage_list->addItem(*name);
  }
}

void ServiceDefDialog::_del_stage() {
  const int row = stage_list->currentRow();
  if (row < 0) return;
  // The match is on the text, so a row with this name is protected wherever it stands in the list.
  if (stage_list->item(row)->text() == services::DELIVERED_STAGE) {
    prompts::warning(this, QStringLiteral("Uyari"),
                     QStringLiteral("'Teslim Edildi' asamasi sistemin ana kapatma mekanizmasidir, silinemez!"));
    return;
  }
  delete stage_list->takeItem(row);
}

core::db::ServiceDefinition ServiceDefDialog::get_data() const {
  QStringList stages = texts_of(stage_list);
  // Works on a copy, so the dialog's own list does not change and repeated calls give the same
  // result. Even an emptied list yields a definition with one stage.
  if (!stages.contains(services::DELIVERED_STAGE)) stages << services::DELIVERED_STAGE;
  return core::db::ServiceDefinition{
      .name = name_edit->text().trimmed(), .custom_columns = texts_of(col_list), .stages = stages};
}
