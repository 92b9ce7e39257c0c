// The person management sub-tab of the customers category: the person form with its four
// buttons, the search box and the person list, wired to the customer controller.

#include "ui/customers/customers_pages.h"

#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/person_list_model.h"
#include "ui/widgets/header_fit.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace contacts_page {

// Returns a page without a parent, which the caller must place or delete. The widgets are built
// first, then published in `widgets`, then connected, because the controller works on the
// published ones. Connections use the page as context and end with it.
QWidget* build_manage_subtab(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets) {
  const core::SafeLangDict& lang = app.lang;
  const auto text = [&lang](const char* key) { return lang[QString::fromLatin1(key)]; };

  auto* page = new QWidget;
  auto* page_layout = new QVBoxLayout(page);

  auto* form_group = new QGroupBox(text("add_person"));
  auto* form = new QFormLayout(form_group);
  auto* name_entry = new QLineEdit;
  name_entry->setMaxLength(150);
  name_entry->setPlaceholderText(lang.get(QStringLiteral("max_150_chars"), QStringLiteral("Max. 150 characters")));
  auto* phone_entry = new QLineEdit;
  phone_entry->setMaxLength(50);
  auto* address_edit = new QTextEdit;
  address_edit->setFixedHeight(60);
  // Tab leaves the field rather than typing a tab: the form is filled from the keyboard.
  address_edit->setTabChangesFocus(true);
  // Pasted text loses its formatting, so the address stays plain text; the notes field does the
  // same.
  address_edit->setAcceptRichText(false);
  auto* notes_edit = new QTextEdit;
  notes_edit->setFixedHeight(60);
  notes_edit->setTabChangesFocus(true);
  notes_edit->setAcceptRichText(false);
  form->addRow(text("first_name_last_name") + QStringLiteral("*:"), name_entry);
  form->addRow(text("phone") + QStringLiteral(":"), phone_entry);
  form->addRow(text("address_first_line") + QStringLiteral(":"), address_edit);
  form->addRow(text("notes") + QStringLiteral(":"), notes_edit);

  auto* buttons = new QHBoxLayout;
  auto* add_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogApplyButton")), text("add"));
  add_btn->setObjectName(QStringLiteral("primaryButton"));
  // Outside a dialog a push button does not answer to Enter by default. With this set, Enter
  // presses it while it has the focus, which suits a form filled from the keyboard.
  add_btn->setAutoDefault(true);
  auto* update_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogSaveButton")), text("update"));
  auto* delete_btn = new QPushButton(app._get_icon(QStringLiteral("SP_TrashIcon")), text("delete"));
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  auto* clear_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogResetButton")), text("clear_form"));
  for (QPushButton* button : {add_btn, update_btn, delete_btn, clear_btn}) buttons->addWidget(button);
  form->addRow(buttons);
  page_layout->addWidget(form_group);

  auto* list_group = new QGroupBox(text("registered_persons"));
  auto* list_layout = new QVBoxLayout(list_group);
  auto* search_row = new QHBoxLayout;
  auto* search_entry = new QLineEdit;
  search_entry->setPlaceholderText(text("search"));
  search_row->addWidget(new QLabel(text("search") + QStringLiteral(":")));
  search_row->addWidget(search_entry);
  list_layout->addLayout(search_row);
  auto* table = new QTableView;
  // The table owns the model as its parent. The model has to be set before the selection model is
  // connected below: setModel gives the view a new selection model, so a connection made earlier
  // would listen to the old one.
  table->setModel(new crm::PersonListModel(
      {text("first_name_last_name"), text("phone"), text("address_first_line")}, table));
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_layout->addWidget(table);
  page_layout->addWidget(list_group);

  // These must be stored before the first call to the controller below, which finds the form and
  // the table through this struct.
  widgets.contact_full_name_entry = name_entry;
  widgets.contact_phone_entry = phone_entry;
  widgets.contact_address_text_edit = address_edit;
  widgets.contact_notes_text_edit = notes_edit;
  widgets.update_person_btn = update_btn;
  widgets.delete_person_btn = delete_btn;
  widgets.contact_search_entry = search_entry;
  widgets.person_table = table;

  // Add and update find the controller when clicked; the others are bound now.
  WindowRequests* window = &requests;
  // Asking on each click means a controller created after this page still works; while there is
  // none, the click does nothing. The window is held by plain pointer and must outlive the page.
  QObject::connect(add_btn, &QPushButton::clicked, page, [window] {
    if (crm::CRMManager* controller = window->crm_controller()) controller->_add_update_person();
  });
  QObject::connect(update_btn, &QPushButton::clicked, page, [window] {
    // The true argument selects the update; the add button relies on the default of false.
    if (crm::CRMManager* controller = window->crm_controller()) controller->_add_update_person(true);
  });
  // Taken once: if there is no controller yet, delete, clear, search and selection stay
  // unconnected for the life of this page. The lambdas keep the plain pointer, so the controller
  // must stay alive as long as the page can send signals.
  crm::CRMManager* crm = requests.crm_controller();
  if (crm) {
    QObject::connect(delete_btn, &QPushButton::clicked, page, [crm] { crm->_delete_person(); });
    QObject::connect(clear_btn, &QPushButton::clicked, page, [crm] { crm->_clear_person_form(); });
    // textChanged also fires when code sets or clears the search text, so the list is filtered
    // again then, not just on typing.
    QObject::connect(search_entry, &QLineEdit::textChanged, page, [crm](const QString& typed) { crm->_filter_person_list(typed); });
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, page,
                     [crm] { crm->_person_selected(); });
    // Sets the buttons for the starting state, since no selection signal has arrived yet.
    crm->_update_person_button_states();
  }

  // Each call puts its second widget right after its first, so the pairs must run as one chain in
  // this order. They come last because tab order needs the widgets to share a window, which the
  // layouts have arranged by now.
  QWidget::setTabOrder(name_entry, phone_entry);
  QWidget::setTabOrder(phone_entry, address_edit);
  QWidget::setTabOrder(address_edit, notes_edit);
  QWidget::setTabOrder(notes_edit, add_btn);
  QWidget::setTabOrder(add_btn, update_btn);
  QWidget::setTabOrder(update_btn, delete_btn);
  QWidget::setTabOrder(delete_btn, clear_btn);
  QWidget::setTabOrder(clear_btn, search_entry);
  QWidget::setTabOrder(search_entry, table);
  return page;
}

// The tab widget takes ownership of the page through addTab and is itself returned without a
// parent. `widgets` is filled as a side effect.
QTabWidget* build_contacts_tab(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets) {
  auto* tabs = new QTabWidget;
  tabs->addTab(build_manage_subtab(app, requests, widgets), app.lang[QStringLiteral("customer_management")]);
  return tabs;
}

}  // namespace contacts_page
