/*
 * Builds the payment dialog and reacts to its fields; the part building, totals and final check
 * are declared in the class but are not defined here. The constructor stores its arguments, takes
 * the shared managers from the window behind the parent, lays out the widgets, connects their
 * signals and then queues a first fill of the amount. From there control is event driven: changes
 * of mode, currency or product prefill an amount from what is still unpaid, and the add button or
 * Enter in a number field leads to _add_payment_part. The handlers share the widget pointers,
 * which are null until _build_layout has run.
 */
#include "ui/payment/payment_dialog.h"

#include "modules/cash/currency_manager.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "ui/widgets/cell_delegate.h"
#include "ui/widgets/enter_key.h"
#include "ui/context/app_services.h"
#include "ui/widgets/header_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace counter {

namespace {

// The window that holds the services: the parent itself when it offers settings, else the window
// its `main_app` leads to.
QWidget* window_of(QWidget* parent) {
  if (!parent) return nullptr;
  // The cast also accepts a window that is an AppServices while its settings_manager is still
  // null. Otherwise a parent that is itself a dialog is skipped in favour of the main_app it
  // reports.
  if (stock::host_attributes(parent).settings_manager || dynamic_cast<AppServices*>(parent)) return parent;
  return stock::host_attributes(parent).main_app;
}

}  // namespace

// The trade direction is normalized here so that later checks can compare exact text: " OUT "
// becomes "out", and anything else, an empty string included, becomes "in". A missing depot list
// collapses to an empty one, so the two can't be told apart afterwards. The manager pointers are
// kept as raw pointers and are not deleted in the code here, so their owners must outlive the
// dialog.
PaymentDialog::PaymentDialog(double total_amount_, const QString& display_currency_, const QString& person_name_,
                             std::vector<core::db::CashAccount> cash_accounts_,
                             std::vector<core::db::CardAccount> card_accounts_, stock::DepotManager* depot_manager_,
                             stock::ProductDefinitionManager* product_manager_, stock::StockManager* stock_manager_,
                             const core::SafeLangDict& lang_, cash::CurrencyManager* currency_manager_,
                             std::optional<QStringList> allowed_depots_, const QString& product_trade_direction_,
                             bool allow_product_trade_, bool allow_credit_, bool allow_installments_, QWidget* parent)
    : QDialog(parent),
      total_amount(total_amount_),
      display_currency(display_currency_),
      person_name(person_name_),
      cash_accounts(std::move(cash_accounts_)),
      card_accounts(std::move(card_accounts_)),
      depot_manager(depot_manager_),
      product_manager(product_manager_),
      stock_manager(stock_manager_),
      lang(lang_),
      currency_manager(currency_manager_),
      allowed_depots(allowed_depots_.value_or(QStringList())),
      product_trade_direction(product_trade_direction_.trimmed().toLower() == QLatin1String("out")
                                  ? QStringLiteral("out")
                                  : QStringLiteral("in")),
      allow_product_trade(allow_product_trade_),
      allow_credit(allow_credit_),
      allow_installments(allow_installments_) {
  main_app = window_of(parent);
  // The cast yields null both for a null main_app and for a window of another type, so either case
  // takes the generic route below.
  if (auto* window = dynamic_cast<AppServices*>(main_app)) {
    settings_manager = window->settings_manager;
    barcode_history_manager = window->barcode_history_manager;
    ziynet_manager = window->ziynet_manager;
    scrap_manager = window->scrap_manager;
  } else {
    // The generic host gives only these two managers here. ziynet_manager and scrap_manager keep
    // their null defaults on this path, so code that uses them has to allow for null.
    const stock::HostAttributes host = stock::host_attributes(main_app);
    settings_manager = host.settings_manager;
    barcode_history_manager = host.barcode_history_manager;
  }
  // Widgets must exist before they are connected. Connecting afterwards also keeps the filling of
  // the combo boxes from firing handlers, which would reach for fields not yet created.
  _build_layout();
  _connect_signals();
  // A zero timer runs once control is back in the event loop, after the constructor has finished.
  // With this as context object, the call is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, this, [this] { _auto_fill_remaining(); });
}

// Lets windows opened from this dialog find the same services through it. The language pointer
// refers to the dialog's own member, so it is valid only while the dialog lives.
stock::HostAttributes PaymentDialog::host_attributes() const {
  return {&lang, settings_manager, barcode_history_manager, main_app};
}

// The bold tags make QLabel show the text as rich text under its default format detection. Without
// a currency manager the number is followed by the currency code, so the labels still work.
QString PaymentDialog::_money(double amount) const {
  const QString text = currency_manager ? currency_manager->format_currency(amount, display_currency)
                                        : core::format_number(amount) + QLatin1Char(' ') + display_currency;
  return QStringLiteral("<b>") + text + QStringLiteral("</b>");
}

// Decides whether credit can be offered: an empty name, one of blanks only, or the placeholder
// "N/A" doesn't count as a person.
bool PaymentDialog::_person_is_valid() const {
  return !person_name.isEmpty() && person_name != QLatin1String("N/A") && !person_name.trimmed().isEmpty();
}

// Runs once, from the constructor, after the member values are set, because it reads the total,
// accounts, depots and permissions. Widgets get a parent or enter a layout, so Qt deletes them
// with the dialog.
void PaymentDialog::_build_layout() {
  setWindowTitle(lang[QStringLiteral("payment_details")]);
  setMinimumWidth(750);
  auto* layout = new QVBoxLayout(this);

  auto* summary = new QGroupBox(QStringLiteral("özet"), this);
  auto* form = new QFormLayout(summary);
  total_amount_label = new QLabel(_money(total_amount), summary);
  paid_amount_label = new QLabel(_money(0.0), summary);
  // No part has been added yet, so the whole total is still open.
  remaining_amount_label = new QLabel(_money(total_amount), summary);
  form->addRow(lang[QStringLiteral("total_amount")] + QLatin1Char(':'), total_amount_label);
  form->addRow(lang[QStringLiteral("total_payments")] + QLatin1Char(':'), paid_amount_label);
  form->addRow(lang[QStringLiteral("remaining_amount")] + QLatin1Char(':'), remaining_amount_label);
  layout->addWidget(summary);

  auto* entry = new QGroupBox(lang.get(QStringLiteral("add_payment_part"), QStringLiteral("Add Payment Part")), this);
  auto* entry_layout = new QVBoxLayout(entry);
  auto* type_row = new QHBoxLayout();
  type_row->addWidget(new QLabel(
      QStringLiteral("<b>") + lang.get(QStringLiteral("payment_type"), QStringLiteral("Payment Type")) +
          QStringLiteral(":</b>"),
      entry));
  payment_mode_combo = new QComboBox(entry);
  // The position matters: _on_mode_changed and _on_cash_currency_changed test the index, 0 for
  // cash or card and 1 for product. A new mode belongs after these two, or both handlers must
  // change.
  payment_mode_combo->addItem(lang.get(QStringLiteral("cash_card"), QStringLiteral("Cash / Card")));
  if (allow_product_trade)
    payment_mode_combo->addItem(lang.get(QStringLiteral("product_trade"), QStringLiteral("Product (Trade/Stock)")));
  type_row->addWidget(payment_mode_combo);
  type_row->addStretch();
  entry_layout->addLayout(type_row);

  cash_widget = new QWidget(entry);
  auto* cash_row = new QHBoxLayout(cash_widget);
  cash_row->setContentsMargins(0, 0, 0, 0);
  account_combo = new QComboBox(cash_widget);
  account_combo->setMinimumWidth(200);
  // Each item carries a pair of kind and account id as its data, for example {"cash", id}. The
  // visible label is translated and names may repeat, so the data is what identifies an account.
  // Cash accounts are added first, so the first of them is preselected when there is one.
  for (const core::db::CashAccount& account : cash_accounts)
    account_combo->addItem(lang[QStringLiteral("cash")] + QStringLiteral(" - ") + account.name,
                           QStringList{QStringLiteral("cash"), account.id});
  for (const core::db::CardAccount& account : card_accounts)
    account_combo->addItem(lang[QStringLiteral("card")] + QStringLiteral(" - ") + account.name,
                           QStringList{QStringLiteral("card"), account.id});
  cash_amount_entry = new ui::NumberField(2, cash_widget, QStringLiteral("Tutar"));
  cash_amount_entry->setPlaceholderText(lang.get(QStringLiteral("amount"), QStringLiteral("Amount")));
  cash_currency_combo = new QComboBox(cash_widget);
  cash_currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  // This combo is not editable, so a display currency missing from the list leaves the selection
  // where it was, on the first entry.
  cash_currency_combo->setCurrentText(display_currency);
  cash_row->addWidget(account_combo);
  cash_row->addWidget(cash_amount_entry);
  cash_row->addWidget(cash_currency_combo);
  entry_layout->addWidget(cash_widget);

  product_widget = new QWidget(entry);
  auto* product_row = new QHBoxLayout(product_widget);
  product_row->setContentsMargins(0, 0, 0, 0);
  product_combo = new QComboBox(product_widget);
  // Being editable, the box can hold a name that is not in the product list, and its text changes
  // with each keystroke, not only when an item is picked.
  product_combo->setEditable(true);
  product_combo->setMinimumWidth(150);
  if (product_manager) product_combo->addItems(product_manager->get_product_names());
  product_combo->setPlaceholderText(lang.get(QStringLiteral("select_product"), QStringLiteral("Select Product")));
  product_depot_combo = new QComboBox(product_widget);
  // With no allowed depots the box stays empty and shows its placeholder.
  product_depot_combo->addItems(allowed_depots);
  product_depot_combo->setPlaceholderText(lang.get(QStringLiteral("depot"), QStringLiteral("Depot")));
  product_qty_entry = new ui::NumberField(3, product_widget, QStringLiteral("Miktar"));
  product_qty_entry->setPlaceholderText(lang.get(QStringLiteral("quantity"), QStringLiteral("Quantity")));
  product_qty_entry->setFixedWidth(80);
  product_price_entry = new ui::NumberField(2, product_widget, QStringLiteral("Tutar"));
  product_price_entry->setPlaceholderText(lang.get(QStringLiteral("total_amount"), QStringLiteral("Toplam Tutar")));
  product_price_entry->setFixedWidth(100);
  product_row->addWidget(product_combo);
  product_row->addWidget(product_depot_combo);
  product_row->addWidget(product_qty_entry);
  product_row->addWidget(product_price_entry);
  // Matches the initial mode, index 0. Later _on_mode_changed shows one of the two rows and hides
  // the other.
  product_widget->hide();
  entry_layout->addWidget(product_widget);

  auto* add_row = new QHBoxLayout();
  add_row->addStretch();
  auto* add_button = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), lang[QStringLiteral("add")], entry);
  add_button->setObjectName(QStringLiteral("payment_add_button"));
  connect(add_button, &QPushButton::clicked, this, [this] { _add_payment_part(); });
  add_row->addWidget(add_button);
  entry_layout->addLayout(add_row);
  layout->addWidget(entry);

  // The column order is relied on by number below: 1 is the detail, 4 the conversion button and 5
  // the delete button. Moving a header means changing those numbers too.
  payments_table = new QTableWidget(0, 6, this);
  payments_table->setHorizontalHeaderLabels(
      {lang.get(QStringLiteral("account_method"), QStringLiteral("Account / Method")),
       lang.get(QStringLiteral("detail_depot"), QStringLiteral("Detail (Depot)")),
       lang.get(QStringLiteral("quantity"), QStringLiteral("Quantity")),
       lang.get(QStringLiteral("amount_value"), QStringLiteral("Amount (Value)")), QStringLiteral("Hasa Çevir"),
       lang.get(QStringLiteral("delete"), QStringLiteral("Delete"))});
  // Comes before the settings for single columns, so that those have the last word on columns 1, 4
  // and 5.
  ui_widgets::fit_columns_to_headers(payments_table, payments_table->horizontalHeader());
  // The button columns are sized with their buttons (see the table's fill); the detail (a trade-in's
  // depot, value and grams) as wide as it reads, and stays on one line, whole on hover if the
  // dialog is too narrow for it.
  payments_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  for (const int column : {4, 5}) {
    // Fixed stops the user from dragging the column, while code can still resize it. The table has
    // no rows yet, so the next call sizes it to its header.
    payments_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    payments_table->resizeColumnToContents(column);
  }
  payments_table->setWordWrap(false);
  ui_widgets::install_cell_delegate(payments_table);
  layout->addWidget(payments_table);

  auto* credit_group = new QGroupBox(this);
  auto* credit_row = new QHBoxLayout(credit_group);
  const bool person_valid = _person_is_valid();
  credit_checkbox = new QCheckBox(
      core::fill_placeholders(lang.get(QStringLiteral("process_as_credit"),
                                       QStringLiteral("Process remaining to '{person_name}' as CREDIT")),
                              {{QStringLiteral("person_name"), person_name}}),
      credit_group);
  credit_checkbox->setStyleSheet(QStringLiteral("font-weight: bold; color: #D32F2F;"));
  // Three cases follow from the two flags. With credit allowed and a valid person the box is
  // usable; allowed without a person, it is visible but disabled and its text asks for one; not
  // allowed, it is hidden together with its group.
  credit_checkbox->setEnabled(person_valid && allow_credit);
  credit_checkbox->setVisible(allow_credit);
  // Without the box its frame would stand empty.
  credit_group->setVisible(allow_credit);
  if (!person_valid && allow_credit)
    credit_checkbox->setText(lang.get(QStringLiteral("select_person_for_credit"),
                                      QStringLiteral("Please select a Customer/Person for credit.")));
  credit_row->addWidget(credit_checkbox);
  layout->addWidget(credit_group);

  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
    // Makes OK the button that Enter presses in the dialog, which is why the number fields need
    // their own Enter handling in _connect_signals.
    ok->setDefault(true);
    ok->setAutoDefault(true);
  }
  layout->addWidget(buttons);
}

void PaymentDialog::_connect_signals() {
  connect(payment_mode_combo, &QComboBox::currentIndexChanged, this, [this](int index) { _on_mode_changed(index); });
  connect(cash_amount_entry, &QLineEdit::returnPressed, this, [this] { _add_payment_part(); });
  connect(cash_currency_combo, &QComboBox::currentTextChanged, this,
          [this](const QString& currency) { _on_cash_currency_changed(currency); });
  connect(product_combo, &QComboBox::currentTextChanged, this,
          [this](const QString& name) { _on_product_selected(name); });
  connect(product_qty_entry, &QLineEdit::returnPressed, this, [this] { _add_payment_part(); });
  connect(product_price_entry, &QLineEdit::returnPressed, this, [this] { _add_payment_part(); });
  // Enter in an entry field adds the part; it must not also press OK.
  for (QLineEdit* field : std::initializer_list<QLineEdit*>{cash_amount_entry, product_qty_entry, product_price_entry})
    ui::keep_enter_in_field(field);
  // Ticking the box changes how the remainder is treated, so the totals are refreshed at once. The
  // signal also fires when code changes the tick.
  connect(credit_checkbox, &QCheckBox::toggled, this, [this] { _update_totals(); });
  // The call is virtual and reaches this class's accept override, so OK doesn't close the dialog
  // by itself. Cancel goes straight to QDialog::reject.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Forwards to the builder in AppServices, so a change there applies here as well.
QValidator* PaymentDialog::_create_float_validator(int decimals) {
  return AppServices::_create_float_validator(decimals);
}

// Keeps the rule for how much a part counts towards the total in the sales module, shared with its
// other callers.
double PaymentDialog::_get_payment_applied_amount(const sales::Json& payment) {
  return sales::payment_applied_amount(payment);
}

// The fallback covers a combo without a selection, so a part still gets a currency.
QString PaymentDialog::_get_selected_cash_currency() const {
  const QString currency = cash_currency_combo->currentText();
  return currency.isEmpty() ? display_currency : currency;
}

// The exact comparison depends on the constructor's normalization. The field is public, so a later
// assignment must use lower case "out" as well.
bool PaymentDialog::_is_outgoing_trade() const { return product_trade_direction == QLatin1String("out"); }

// Any index other than 1, including the -1 of an empty combo, shows the cash row, as does index 1
// when trade isn't allowed. The refill comes last because a different amount field is now on view.
void PaymentDialog::_on_mode_changed(int index) {
  const bool product_mode = allow_product_trade && index == 1;
  cash_widget->setVisible(!product_mode);
  product_widget->setVisible(product_mode);
  _auto_fill_remaining();
}

void PaymentDialog::_on_cash_currency_changed(const QString&) {
  // In product mode the cash field is hidden and needs no refill. Nothing is lost, since switching
  // back to cash refills through _on_mode_changed.
  if (payment_mode_combo->currentIndex() == 0) _auto_fill_remaining();
}

void PaymentDialog::_on_product_selected(const QString& product_name) {
  if (product_name.isEmpty()) return;
  const double remaining = _calculate_remaining();
  if (remaining > 0) product_price_entry->setText(QString::number(remaining, 'f', 2));
}

// The two arguments differ: the title is a language key looked up here, while the text is shown as
// given and must already be translated.
void PaymentDialog::_warn(const QString& title_key, const QString& text) {
  prompts::warning(this, lang[title_key], text);
}

}  // namespace counter
