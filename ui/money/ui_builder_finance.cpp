// The money category's pages: the cash and card account pages, the scheduled transactions page,
// and the income, expense, transfer and exchange pages. The builders keep nothing; every widget a
// handler reads later is stored in the money widgets.

#include "ui/money/money_screen.h"

#include "core/config.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_widgets.h"
#include "ui/money/transaction_list_model.h"
#include "ui/widgets/header_fit.h"
#include "ui/context/app_services.h"
#include "ui/widgets/selection_buttons.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Finance = cash::FinanceManager;

// The names in which the cash and card pages differ.
struct AccountPage {
  // The keys down to the summary are looked up in the language dictionary while the page is built,
  // so a page takes the language in force at that moment.
  const char* group_key;
  const char* add_key;
  const char* edit_key;
  const char* delete_key;
  const char* movements_key;
  const char* summary_key;
  // Each of these names a field of the money widgets, not a widget. The builder writes the new
  // widget through it, and the same builder thus fills the cash fields for one page and the card
  // fields for the other.
  QPointer<QComboBox> MoneyWidgets::*selector;
  QPointer<QPushButton> MoneyWidgets::*edit_account_btn;
  QPointer<QPushButton> MoneyWidgets::*delete_account_btn;
  QPointer<QTableView> MoneyWidgets::*table;
  QPointer<QPushButton> MoneyWidgets::*edit_btn;
  QPointer<QPushButton> MoneyWidgets::*delete_btn;
  QPointer<QWidget> MoneyWidgets::*summary;
  // Not a language key: this is the name handed to the guarded call together with the display
  // operation, and it should match that operation.
  const char* display_name;
  // The operations are member functions of the finance manager, called on the one instance that
  // the builder takes from the screen.
  void (Finance::*display)();
  void (Finance::*account_buttons)();
  void (Finance::*add_account)();
  void (Finance::*edit_account)();
  void (Finance::*delete_account)();
  void (Finance::*edit_movement)();
  void (Finance::*delete_movement)();
};

// Filled by position, so the order must follow the struct exactly. Neighbours often share a type,
// and swapping the edit and delete operations, for example, would still compile and wire each
// button to the other's work. The page's handlers keep a reference to this object, which works
// because it lives as long as the program.
const AccountPage kCashPage{"select_cash_account", "add_cash_account", "edit_cash_account", "delete_cash_account",
                            "all_cash_movements", "overall_cash_summary",
                            &MoneyWidgets::cash_account_selector_combo, &MoneyWidgets::edit_cash_account_btn,
                            &MoneyWidgets::delete_cash_account_btn, &MoneyWidgets::cash_transaction_table,
                            &MoneyWidgets::cash_edit_btn, &MoneyWidgets::cash_delete_btn,
                            &MoneyWidgets::cash_summary_widget, "update_cash_transaction_display",
                            &Finance::update_cash_transaction_display, &Finance::_update_cash_account_button_states,
                            &Finance::_add_cash_account, &Finance::_edit_cash_account, &Finance::_delete_cash_account,
                            &Finance::_edit_cash_transaction, &Finance::_delete_cash_transaction};

// The same order as the cash page, with card names throughout. A cash field left in here would
// make building the second page overwrite the first page's pointer.
const AccountPage kCardPage{"select_card_account", "add_card_account", "edit_card_account", "delete_card_account",
                            "all_card_movements", "overall_card_summary",
                            &MoneyWidgets::card_account_selector_combo, &MoneyWidgets::edit_card_account_btn,
                            &MoneyWidgets::delete_card_account_btn, &MoneyWidgets::card_transaction_table,
                            &MoneyWidgets::card_edit_btn, &MoneyWidgets::card_delete_btn,
                            &MoneyWidgets::card_summary_widget, "update_card_transaction_display",
                            &Finance::update_card_transaction_display, &Finance::_update_card_account_button_states,
                            &Finance::_add_card_account, &Finance::_edit_card_account, &Finance::_delete_card_account,
                            &Finance::_edit_card_transaction, &Finance::_delete_card_transaction};

QString text(const AppServices& w, const char* key) { return w.lang[QString::fromLatin1(key)]; }

// A button whose click runs one finance operation; the operations catch at their own boundary.
void wire(QPushButton* button, Finance* finance, void (Finance::*operation)()) {
  // The button is also the context object, so the connection ends with it. The finance pointer is
  // kept as it was at build time, so the manager has to outlive the button and must not be
  // replaced while the page exists.
  QObject::connect(button, &QPushButton::clicked, button, [finance, operation] { (finance->*operation)(); });
}

// Links the widgets pairwise: a list of A, B and C sets A before B, then B before C. Qt needs both
// widgets of a pair in the same window, so the builders call this after the fields have been
// placed in layouts under a common parent. A list of one or none does nothing.
void chain_focus(const QList<QWidget*>& widgets) {
  for (int i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets.at(i - 1), widgets.at(i));
}

QLineEdit* amount_field() {
  auto* amount = new QLineEdit;
  QValidator* validator = AppServices::_create_float_validator();
  // A line edit does not take ownership of its validator, so the validator is made its child and
  // is deleted with it.
  validator->setParent(amount);
  amount->setValidator(validator);
  return amount;
}

// The supported currencies, the display currency current when `preselect` is given and listed.
QComboBox* currency_combo(const QString& preselect = QString()) {
  auto* combo = new QComboBox;
  combo->addItems(core::SUPPORTED_CURRENCIES());
  // An unknown code and an empty one both give -1 and leave the combo on its first entry. If the
  // wanted code stands third in the list, index 2 becomes current.
  if (const int index = preselect.isEmpty() ? -1 : combo->findText(preselect); index >= 0) combo->setCurrentIndex(index);
  return combo;
}

// Builds either account page from its description. The finance manager must exist by now, because
// the account button rule is called on it before the page is returned. The description must
// outlive the page, since the handlers read it later by reference.
QWidget* build_account_page(MoneyScreen& screen, const AccountPage& p) {
  AppServices& w = screen.app;
  MoneyWidgets& m = screen.money_widgets;
  Finance* finance = screen.finance_manager.get();
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  auto* account_group = new QGroupBox(text(w, p.group_key));
  auto* account_row = new QHBoxLayout(account_group);
  auto* selector = new QComboBox;
  // The builder leaves the combo empty; the stored pointer is how other code reaches it. As a
  // guarded pointer it turns null when the widget is deleted.
  m.*p.selector = selector;
  const QString display_name = QString::fromLatin1(p.display_name);
  // The list and summary first, then the account buttons; a failing read is logged, never thrown
  // through Qt.
  QObject::connect(selector, &QComboBox::currentIndexChanged, selector, [&w, finance, &p, display_name] {
    w._safe_ui_call(display_name, p.display, finance);
  });
  QObject::connect(selector, &QComboBox::currentIndexChanged, selector,
                   [finance, &p] { (finance->*p.account_buttons)(); });

  auto* add_btn = new QPushButton(w._get_icon(QStringLiteral("SP_DialogApplyButton")), text(w, p.add_key));
  wire(add_btn, finance, p.add_account);
  auto* edit_account_btn = new QPushButton(text(w, p.edit_key));
  m.*p.edit_account_btn = edit_account_btn;
  wire(edit_account_btn, finance, p.edit_account);
  auto* delete_account_btn = new QPushButton(w._get_icon(QStringLiteral("SP_TrashIcon")), text(w, p.delete_key));
  // The object name is what a style sheet can match. Two buttons on this page share it, so it
  // cannot serve to find a particular one.
  delete_account_btn->setObjectName(QStringLiteral("dangerButton"));
  m.*p.delete_account_btn = delete_account_btn;
  wire(delete_account_btn, finance, p.delete_account);
  account_row->addWidget(selector, 1);
  account_row->addWidget(add_btn);
  account_row->addWidget(edit_account_btn);
  account_row->addWidget(delete_account_btn);
  layout->addWidget(account_group);

  auto* movements_group = new QGroupBox(text(w, p.movements_key));
  auto* movements_layout = new QVBoxLayout(movements_group);
  auto* table = new QTableView;
  // A view does not own its model, so the table is given as its parent. The model starts without
  // rows, but it already supplies the columns that the header calls below address by number.
  table->setModel(new TransactionListModel(TransactionListModel::headers(w.lang), table));
  m.*p.table = table;
  // The general fit comes first and the tick column is then taken out of it; in the other order
  // the fit could undo the fixed width.
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  // The header's own least width follows the font (38 px with Noto Sans) and would widen the
  // 30 px mark column; the other columns keep their header texts whole through the fit above.
  table->horizontalHeader()->setMinimumSectionSize(30);
  table->horizontalHeader()->resizeSection(0, 30);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Reads the buttons through the stored pointers at each call instead of capturing them, because
  // they are created further down. Edit and delete follow this one rule for selection, ticks and
  // refills alike.
  const auto selection_rule = [&screen, &m, &p] {
    screen._update_transaction_button_states(m.*p.edit_btn, m.*p.delete_btn, m.*p.table);
  };
  // The selection model exists only once the table has its model. Giving the table another model
  // later would bring a new selection model and leave this connection behind, so new contents must
  // come through the existing model.
  QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, &screen, selection_rule);
  // A refill drops the selection and the ticks without telling the selection model's listeners.
  QObject::connect(table->model(), &QAbstractItemModel::modelReset, &screen, selection_rule);
  // A tick is enough to delete.
  QObject::connect(table->model(), &QAbstractItemModel::dataChanged, &screen, selection_rule);

  auto* edit_btn = new QPushButton(w._get_icon(QStringLiteral("SP_DialogResetButton")), text(w, "edit"));
  wire(edit_btn, finance, p.edit_movement);
  auto* delete_btn = new QPushButton(w._get_icon(QStringLiteral("SP_TrashIcon")), text(w, "delete"));
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  wire(delete_btn, finance, p.delete_movement);
  // From here on the rule above finds its buttons; before this the pointers are not yet set by
  // this build.
  m.*p.edit_btn = edit_btn;
  m.*p.delete_btn = delete_btn;
  auto* buttons_row = new QHBoxLayout;
  buttons_row->addWidget(edit_btn);
  buttons_row->addWidget(delete_btn);
  buttons_row->addStretch();
  movements_layout->addWidget(table);
  movements_layout->addLayout(buttons_row);
  layout->addWidget(movements_group);
  // Sets the starting state by hand, as no signal has fired yet: the new table has neither
  // selection nor ticks, so both buttons begin disabled.
  selection_rule();

  auto* summary_group = new QGroupBox(text(w, p.summary_key));
  auto* summary = new QWidget;
  // An empty widget without a layout of its own; its contents have to be put in through the stored
  // pointer.
  m.*p.summary = summary;
  auto* summary_layout = new QVBoxLayout(summary_group);
  summary_layout->addWidget(summary);
  layout->addWidget(summary_group);

  (finance->*p.account_buttons)();
  // Follows the page from top to bottom and, within a row, from left to right. A widget added to
  // the page needs its place in this list as well.
  chain_focus({selector, add_btn, edit_account_btn, delete_account_btn, table, edit_btn, delete_btn});
  return page;
}

}  // namespace

QWidget* MoneyScreen::build_cash_page() { return build_account_page(*this, kCashPage); }

QWidget* MoneyScreen::build_cards_page() { return build_account_page(*this, kCardPage); }

// Puts the entry form above the list of items. Its buttons call this screen directly and not the
// finance manager, so the page does not need that manager. The account and person choices are left
// empty, to be filled through the stored pointers.
QWidget* MoneyScreen::build_scheduled_transactions_page() {
  AppServices& w = app;
  MoneyWidgets& m = money_widgets;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  auto* entry_group = new QGroupBox(text(w, "add_scheduled_transaction"));
  auto* form = new QFormLayout(entry_group);
  // Proposes a day one week ahead: a page built on 3 March opens on 10 March. The value is fixed
  // at build time and does not move on with the calendar.
  auto* due_date = new QDateEdit(QDate::currentDate().addDays(7));
  due_date->setCalendarPopup(true);
  due_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  m.st_due_date = due_date;
  auto* type_combo = new QComboBox;
  // The entries carry only translated text and no data of their own. Their order is therefore part
  // of their meaning: position 0 is income and position 1 expense.
  type_combo->addItems({text(w, "income"), text(w, "expense")});
  m.st_type_combo = type_combo;
  auto* amount_row = new QHBoxLayout;
  QLineEdit* amount = amount_field();
  m.st_amount_entry = amount;
  QComboBox* currency = currency_combo(w.display_currency);
  m.st_currency_combo = currency;
  amount_row->addWidget(amount);
  amount_row->addWidget(currency);
  auto* description = new QLineEdit;
  m.st_description_entry = description;
  auto* account = new QComboBox;
  m.st_target_account_combo = account;
  auto* person = new QComboBox;
  // Lets a name be typed that is not in the list. It must come before the next line, because a
  // combo has no line edit until it is editable.
  person->setEditable(true);
  person->lineEdit()->setPlaceholderText(text(w, "person_name_placeholder"));
  m.st_person_combo = person;

  const auto label = [&w](const char* key) { return text(w, key) + QLatin1Char(':'); };
  form->addRow(label("due_date"), due_date);
  form->addRow(label("transaction_type"), type_combo);
  form->addRow(label("amount"), amount_row);
  form->addRow(label("description"), description);
  form->addRow(label("source_account"), account);
  form->addRow(label("person"), person);
  auto* add_btn = new QPushButton(text(w, "add"));
  QObject::connect(add_btn, &QPushButton::clicked, this, &MoneyScreen::_add_scheduled_transaction);
  add_btn->setObjectName(QStringLiteral("primaryButton"));
  // A row given a single widget spans both the label and the field column, so the button takes the
  // form's full width.
  form->addRow(add_btn);
  layout->addWidget(entry_group);

  auto* list_group = new QGroupBox(text(w, "all_scheduled_transactions"));
  auto* list_layout = new QVBoxLayout(list_group);
  // Starts with no rows and seven columns. The labels below must stay seven, in the order in which
  // rows are filled: due date, type, amount, person, description, source, status.
  auto* table = new QTableWidget(0, 7);
  table->setHorizontalHeaderLabels({text(w, "due_date"), text(w, "transaction_type"), text(w, "amount"),
                                    text(w, "person"), text(w, "description"), text(w, "source"), text(w, "status")});
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The complete action reads the selected row's id from this stored table.
  m.scheduled_transactions_table = table;
  QObject::connect(table, &QTableWidget::itemSelectionChanged, this,
                   &MoneyScreen::_update_scheduled_transaction_button_states);

  auto* complete_btn = new QPushButton(text(w, "complete_now"));
  complete_btn->setObjectName(QStringLiteral("primaryButton"));
  // Leads to the same completion as the start-up prompt, but with a confirmation first.
  QObject::connect(complete_btn, &QPushButton::clicked, this, &MoneyScreen::_complete_selected_scheduled_transaction);
  auto* edit_btn = new QPushButton(text(w, "edit"));
  QObject::connect(edit_btn, &QPushButton::clicked, this, &MoneyScreen::_edit_scheduled_transaction);
  auto* delete_btn = new QPushButton(text(w, "delete"));
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  QObject::connect(delete_btn, &QPushButton::clicked, this, &MoneyScreen::_delete_scheduled_transaction);
  m.st_complete_btn = complete_btn;
  m.st_edit_btn = edit_btn;
  m.st_delete_btn = delete_btn;
  auto* buttons_row = new QHBoxLayout;
  buttons_row->addStretch();
  buttons_row->addWidget(complete_btn);
  buttons_row->addWidget(edit_btn);
  buttons_row->addWidget(delete_btn);
  list_layout->addWidget(table);
  list_layout->addLayout(buttons_row);
  layout->addWidget(list_group);

  // Called once by hand because the new table has not yet sent a selection change. It comes after
  // the table and the three buttons are stored, as it takes no arguments and has to find them
  // through the money widgets.
  _update_scheduled_transaction_button_states();
  // The add button closes the form's part of the tab order, then come the table and its buttons in
  // the order they stand on the page.
  chain_focus({due_date, type_combo, amount, currency, description, account, person, add_btn, table, complete_btn,
               edit_btn, delete_btn});
  return page;
}

namespace {

// The names in which the income and expense pages differ.
struct EntryPage {
  // This key and the next are language keys, for the group's title and for the label of the
  // account row.
  const char* group_key;
  const char* account_key;
  // A stored word, not a language key, and so never translated. The movement list compares against
  // the same spelling of Income to choose its colour, so a changed spelling here would not match
  // there.
  const char* trans_type;
  QPointer<QLineEdit> MoneyWidgets::*amount;
  QPointer<QComboBox> MoneyWidgets::*currency;
  QPointer<QLineEdit> MoneyWidgets::*description;
  QPointer<QComboBox> MoneyWidgets::*account;
};

// Income arrives in an account, so its combo is labelled as the destination; the expense page
// labels its combo as the source. As with the account pages, values are matched to fields by
// position alone.
const EntryPage kIncomePage{"add_income", "destination_account", "Income", &MoneyWidgets::daily_income_amount,
                            &MoneyWidgets::daily_income_currency, &MoneyWidgets::daily_income_desc,
                            &MoneyWidgets::daily_income_dest_account_combo};
const EntryPage kExpensePage{"add_expense", "source_account", "Expense", &MoneyWidgets::daily_expense_amount,
                             &MoneyWidgets::daily_expense_currency, &MoneyWidgets::daily_expense_desc,
                             &MoneyWidgets::daily_expense_source_account_combo};

QString row_label(const AppServices& w, const char* key) { return text(w, key) + QLatin1Char(':'); }

QPushButton* primary_button(const AppServices& w, const char* icon, const char* key) {
  auto* button = new QPushButton(w._get_icon(QString::fromLatin1(icon)), text(w, key));
  button->setObjectName(QStringLiteral("primaryButton"));
  // Lets the Return key press the button while it has the focus. Outside a dialog Qt leaves this
  // off, and the focused button would answer only to the space bar.
  button->setAutoDefault(true);
  return button;
}

// Builds the income or the expense page from its description. Unlike the account pages, it uses
// the description only while building: the one value needed later is copied into the handler.
QWidget* build_entry_page(MoneyScreen& screen, const EntryPage& p) {
  AppServices& w = screen.app;
  MoneyWidgets& m = screen.money_widgets;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(text(w, p.group_key));
  auto* form = new QFormLayout(group);

  QLineEdit* amount = amount_field();
  m.*p.amount = amount;
  // Opens on the display currency, or on the first code if that one is not supported.
  QComboBox* currency = currency_combo(w.display_currency);
  m.*p.currency = currency;
  auto* amount_row = new QHBoxLayout;
  amount_row->addWidget(amount);
  amount_row->addWidget(currency);
  auto* description = new QLineEdit;
  m.*p.description = description;
  auto* account = new QComboBox;
  // Stays empty here; the pointer is stored in the field that belongs to this page, so the income
  // and expense choices can be filled and read separately.
  m.*p.account = account;

  form->addRow(row_label(w, "amount"), amount_row);
  form->addRow(row_label(w, "description"), description);
  form->addRow(row_label(w, p.account_key), account);
  QPushButton* save = primary_button(w, "SP_DialogSaveButton", "save");
  const QString trans_type = QString::fromLatin1(p.trans_type);
  // The controller is looked up at the press, not kept from the build.
  QObject::connect(save, &QPushButton::clicked, save, [&screen, trans_type] {
    // If there is no finance manager at that moment, the press does nothing.
    if (screen.finance_manager) screen.finance_manager->_add_daily_transaction(trans_type);
  });
  form->addRow(save);

  layout->addWidget(group);
  // Takes up the spare height, so the form stays at the top instead of spreading over the page.
  layout->addStretch();
  chain_focus({amount, currency, description, account, save});
  return page;
}

}  // namespace

QWidget* MoneyScreen::build_income_page() { return build_entry_page(*this, kIncomePage); }

QWidget* MoneyScreen::build_expense_page() { return build_entry_page(*this, kExpensePage); }

// Builds one form for both ends of a transfer. There is a single amount with a single currency, in
// contrast to the exchange page, where each side has its own pair. Source and destination are
// stored as separate combos and left empty, and nothing in this builder keeps them from showing
// the same account.
QWidget* MoneyScreen::build_account_transfer_page() {
  AppServices& w = app;
  MoneyWidgets& m = money_widgets;
  Finance* finance = finance_manager.get();
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(text(w, "account_transfer_tab"));
  auto* form = new QFormLayout(group);

  auto* source = new QComboBox;
  m.transfer_source_combo = source;
  auto* dest = new QComboBox;
  m.transfer_dest_combo = dest;
  QLineEdit* amount = amount_field();
  m.transfer_amount_entry = amount;
  QComboBox* currency = currency_combo(w.display_currency);
  m.transfer_currency_combo = currency;
  auto* description = new QLineEdit;
  m.transfer_desc_entry = description;
  auto* amount_row = new QHBoxLayout;
  amount_row->addWidget(amount);
  amount_row->addWidget(currency);

  form->addRow(row_label(w, "source_account"), source);
  form->addRow(row_label(w, "destination_account"), dest);
  form->addRow(row_label(w, "amount"), amount_row);
  form->addRow(row_label(w, "description"), description);
  QPushButton* execute = primary_button(w, "SP_DialogApplyButton", "execute_transfer");
  // The manager is taken when the page is built, not at the press as on the income and expense
  // pages, so it has to exist before this page does.
  wire(execute, finance, &Finance::_execute_account_transfer);
  form->addRow(execute);

  // The fields already share the group as their parent, which is enough for the tab order although
  // the group joins the page only on the next line.
  chain_focus({source, dest, amount, currency, description, execute});
  layout->addWidget(group);
  layout->addStretch();
  return page;
}

// Joins two parts: the exchange form and the table of rates below it. No signal links them, so a
// rate does not fill in an amount, and changing one amount leaves the other as typed. Sold and
// bought each keep an amount and a currency of their own.
QWidget* MoneyScreen::build_currency_exchange_page() {
  AppServices& w = app;
  MoneyWidgets& m = money_widgets;
  Finance* finance = finance_manager.get();
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* exchange_group = new QGroupBox(text(w, "exchange_title"));
  auto* form = new QFormLayout(exchange_group);

  auto* source = new QComboBox;
  m.exchange_source_account_combo = source;
  auto* dest = new QComboBox;
  m.exchange_dest_account_combo = dest;
  form->addRow(row_label(w, "source_account"), source);
  form->addRow(row_label(w, "destination_account"), dest);

  // Both currencies open on the first code: an exchange has no natural default side.
  QLineEdit* sold = amount_field();
  m.exchange_sold_amount = sold;
  QComboBox* sold_currency = currency_combo();
  m.exchange_sold_currency = sold_currency;
  auto* sold_row = new QHBoxLayout;
  sold_row->addWidget(sold);
  sold_row->addWidget(sold_currency);
  form->addRow(row_label(w, "sold_amount"), sold_row);
  QLineEdit* bought = amount_field();
  m.exchange_bought_amount = bought;
  QComboBox* bought_currency = currency_combo();
  m.exchange_bought_currency = bought_currency;
  auto* bought_row = new QHBoxLayout;
  bought_row->addWidget(bought);
  bought_row->addWidget(bought_currency);
  form->addRow(row_label(w, "bought_amount"), bought_row);
  QPushButton* execute = primary_button(w, "SP_DialogApplyButton", "execute_exchange");
  wire(execute, finance, &Finance::_execute_exchange_transaction);
  form->addRow(execute);
  layout->addWidget(exchange_group);

  auto* rates_group = new QGroupBox(text(w, "exchange_rates_tab"));
  auto* rates_layout = new QVBoxLayout(rates_group);
  auto* top_row = new QHBoxLayout;
  auto* refresh = new QPushButton(w._get_icon(QStringLiteral("SP_BrowserReload")), text(w, "refresh"));
  wire(refresh, finance, &Finance::_update_exchange_rates_display);
  // Blank until the rates have been displayed for the first time; the pointer is stored so that
  // the time can be written into it later.
  auto* last_updated = new QLabel;
  m.rates_last_updated_label = last_updated;
  top_row->addWidget(refresh);
  top_row->addStretch();
  top_row->addWidget(last_updated);
  rates_layout->addLayout(top_row);
  auto* table = new QTableWidget(0, 3);
  // The two rate headings carry a fallback text, so a dictionary without these keys still gives
  // Buy and Sell. The three headings match the three columns created above.
  table->setHorizontalHeaderLabels({text(w, "currency"), w.lang.get(QStringLiteral("buy_rate"), QStringLiteral("Buy")),
                                    w.lang.get(QStringLiteral("sell_rate"), QStringLiteral("Sell"))});
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m.rates_table = table;
  rates_layout->addWidget(table);
  // The stretch gives the spare height to the rates, so this page needs no empty stretch at its
  // end and the table grows with the window.
  layout->addWidget(rates_group, 1);

  // The first reading of the rates waits one second, so that building the page returns without it.
  // The page is the timer's context: if it is deleted within that second, the call is dropped. The
  // refresh button runs the same operation.
  QTimer::singleShot(1000, page, [finance] { finance->_update_exchange_rates_display(); });
  chain_focus({source, dest, sold, sold_currency, bought, bought_currency, execute, refresh, table});
  return page;
}

// Shared by the cash and card pages, which call it on a change of selection or ticks and after a
// refill. Editing needs a selected row; deleting is also possible with ticks alone. With two rows
// ticked and none selected, edit is off and delete is on.
void MoneyScreen::_update_transaction_button_states(QPushButton* edit_btn, QPushButton* delete_btn,
                                                    QAbstractItemView* table) {
  const bool selected = ui_widgets::has_selection(table);
  ui_widgets::set_enabled(edit_btn, selected);
  // The delete takes the ticked rows before the selection.
  const auto* movements = table ? qobject_cast<const TransactionListModel*>(table->model()) : nullptr;
  // For a table with a different model, or for no table, the cast above gives null, and the delete
  // button then follows the selection alone.
  ui_widgets::set_enabled(delete_btn, selected || (movements && !movements->checked_ids().isEmpty()));
}
