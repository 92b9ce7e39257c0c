// The repair tracking page: the intake form, the repair list with its person filter, and the
// actions on the chosen record. It only lays out and wires; the screen's handlers do the work.

#include "ui/repairs/repairs_screen.h"

#include "core/config.h"
#include "ui/repairs/repairs_widgets.h"
#include "ui/widgets/name_picker.h"
#include "ui/widgets/header_fit.h"
#include "ui/context/app_services.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// An editable person picker over `items`, completing over `completion` case-blind and anywhere in
// a name, as the person refill later renews it.
QComboBox* person_picker(const QStringList& items, const QStringList& completion) {
  auto* combo = new QComboBox;
  combo->setEditable(true);
  set_picker_names(combo, items, completion);
  // The first entry is the neutral one for both callers: the empty name in the form, "show all" in
  // the filter.
  combo->setCurrentIndex(0);
  return combo;
}

}  // namespace

// Builds the form and the list, hands the widgets over, then connects the signals and sets the
// buttons' first state. The handlers reach the widgets only through `repairs_widgets`, so the
// handover must come before anything that can call them.
QWidget* RepairsScreen::build_page() {
  RepairsWidgets& widgets = repairs_widgets;
  const core::SafeLangDict& lang = app.lang;
  const auto text = [&lang](const char* key) { return lang[QString::fromLatin1(key)]; };

  auto* page = new QWidget;
  auto* page_layout = new QVBoxLayout(page);

  // ---- new record ----
  auto* form_group = new QGroupBox(text("new_repair_record"));
  auto* form = new QFormLayout(form_group);
  // Fetched once, so the form's picker and the filter start from the same names.
  const QStringList names = app._person_names_for_new_page();
  // The empty first entry lets the form open with no customer chosen. It is left out of the
  // completion list, which offers names only.
  QComboBox* customer_combo = person_picker(QStringList{QString()} + names, names);
  customer_combo->lineEdit()->setPlaceholderText(text("customer_name_placeholder"));
  auto* description_entry = new QLineEdit;
  auto* complaint_entry = new QTextEdit;
  complaint_entry->setFixedHeight(60);
  // Tab moves on rather than typing a tab: the form is filled from the keyboard.
  complaint_entry->setTabChangesFocus(true);
  // Pasted text loses its formatting, in keeping with the handler, which stores plain text.
  complaint_entry->setAcceptRichText(false);
  auto* fee_entry = new QLineEdit;
  QValidator* fee_validator = AppServices::_create_float_validator();
  // `setValidator` does not take ownership, so the entry is made the parent and the validator is
  // deleted along with it.
  fee_validator->setParent(fee_entry);
  fee_entry->setValidator(fee_validator);
  auto* fee_currency_combo = new QComboBox;
  fee_currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  // Starts on the display currency. If the list lacks it, the first entry stays chosen, as the box
  // is not editable.
  fee_currency_combo->setCurrentText(app.display_currency);
  auto* fee_row = new QHBoxLayout;
  fee_row->addWidget(fee_entry);
  fee_row->addWidget(fee_currency_combo);

  auto* add_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogApplyButton")), text("add"));
  add_btn->setObjectName(QStringLiteral("primaryButton"));
  // Outside a dialog a push button does not react to Enter unless this is set, and the form is
  // meant to be filled without the mouse.
  add_btn->setAutoDefault(true);
  auto* clear_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogResetButton")), text("clear_form"));
  QObject::connect(add_btn, &QPushButton::clicked, this, &RepairsScreen::_add_repair_record);
  QObject::connect(clear_btn, &QPushButton::clicked, this, &RepairsScreen::_clear_repair_form);
  auto* form_buttons = new QHBoxLayout;
  form_buttons->addWidget(add_btn);
  form_buttons->addWidget(clear_btn);

  form->addRow(text("customer_name") + QStringLiteral(":"), customer_combo);
  form->addRow(text("product_desc") + QStringLiteral(":"), description_entry);
  form->addRow(text("complaint") + QStringLiteral(":"), complaint_entry);
  form->addRow(text("estimated_fee") + QStringLiteral(":"), fee_row);
  form->addRow(form_buttons);

  // ---- list ----
  auto* list_group = new QGroupBox(text("repair_module"));
  auto* list_layout = new QVBoxLayout(list_group);
  auto* filter_row = new QHBoxLayout;
  // The "show all" entry stands first and is therefore chosen at the start, so the list opens
  // unfiltered. Unlike the empty name in the form, it is also offered as a completion.
  const QStringList filter_items =
      QStringList{lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster"))} + names;
  QComboBox* filter_combo = person_picker(filter_items, filter_items);
  filter_row->addWidget(new QLabel(text("filter_by_person")));
  filter_row->addWidget(filter_combo);
  filter_row->addStretch();
  list_layout->addLayout(filter_row);

  // Six columns, in the order in which `update_repair_list_display` fills its cells.
  auto* table = new QTableWidget(0, 6);
  table->setHorizontalHeaderLabels({text("customer_name"), text("product_desc"), text("complaint"), text("date"),
                                    text("estimated_fee"), text("status")});
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  // The cells are for reading only. Changes go through the buttons, which write to the record.
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // With whole rows and a single selection there is at most one chosen record, which the handlers
  // rely on when they ask for the selected row's id.
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setAlternatingRowColors(true);
  list_layout->addWidget(table);

  auto* status_combo = new QComboBox;
  // The entries carry only their display text and no stored value. `_update_repair_status` turns
  // the text back into a status, and `_repair_record_selected` finds an entry by the same wording.
  for (const char* key : {"received", "in_repair", "ready", "delivered"}) status_combo->addItem(text(key));
  auto* change_status_btn = new QPushButton(text("mark_as"));
  auto* deliver_btn = new QPushButton(text("deliver_and_collect"));
  deliver_btn->setObjectName(QStringLiteral("primaryButton"));
  auto* delete_btn = new QPushButton(app._get_icon(QStringLiteral("SP_TrashIcon")), text("delete"));
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  auto* actions = new QHBoxLayout;
  actions->addWidget(new QLabel(text("mark_as") + QStringLiteral(":")));
  actions->addWidget(status_combo);
  actions->addWidget(change_status_btn);
  actions->addStretch();
  actions->addWidget(deliver_btn);
  actions->addWidget(delete_btn);
  list_layout->addLayout(actions);

  page_layout->addWidget(form_group);
  page_layout->addWidget(list_group);

  // The members are QPointers, so they turn null by themselves if the page is destroyed, and the
  // handlers' null tests then hold.
  widgets.repair_customer_combo = customer_combo;
  widgets.repair_product_description_entry = description_entry;
  widgets.repair_complaint_entry = complaint_entry;
  widgets.repair_estimated_fee_entry = fee_entry;
  widgets.repair_fee_currency_combo = fee_currency_combo;
  widgets.repair_filter_combo = filter_combo;
  widgets.repair_table = table;
  widgets.repair_status_combo = status_combo;
  widgets.repair_change_status_btn = change_status_btn;
  widgets.repair_deliver_collect_btn = deliver_btn;
  widgets.repair_delete_btn = delete_btn;

  // Connected after the picker has set its first entry, so building the page does not fill the
  // list. It fires when the chosen entry changes, not for each letter typed.
  QObject::connect(filter_combo, &QComboBox::currentIndexChanged, this, [this] { update_repair_list_display(); });
  QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { _repair_record_selected(); });
  QObject::connect(table, &QTableWidget::itemSelectionChanged, this, &RepairsScreen::_update_repair_button_states);
  QObject::connect(change_status_btn, &QPushButton::clicked, this, &RepairsScreen::_update_repair_status);
  QObject::connect(deliver_btn, &QPushButton::clicked, this, &RepairsScreen::_deliver_and_collect_repair);
  QObject::connect(delete_btn, &QPushButton::clicked, this, &RepairsScreen::_delete_repair_record);

  // The table is still empty, so this disables the three record buttons and empties the form.
  _update_repair_button_states();

  const QList<QWidget*> focus_order{customer_combo, description_entry, complaint_entry,  fee_entry,   fee_currency_combo,
                                    add_btn,        clear_btn,         filter_combo,     table,       status_combo,
                                    change_status_btn, deliver_btn,    delete_btn};
  // Links each widget to the one before it, which is why the count starts at 1: thirteen widgets
  // make twelve links. `setTabOrder` needs both widgets in the same window, so this waits until
  // the layouts have put them all under the page.
  for (qsizetype i = 1; i < focus_order.size(); ++i) QWidget::setTabOrder(focus_order[i - 1], focus_order[i]);
  // The page has no parent yet; whoever places it takes it over.
  return page;
}
