/*
 * Opens a line of a customer's history for editing, either as money or as goods. The constructor
 * works out the line's mode, builds both groups of fields and then fills them from the event, in
 * that order, because the mode selects the product list and the decimals of the quantity. The type
 * combo then decides which group is visible and which one get_data reads. Saving only records the
 * chosen action and closes the dialog; applying the change is left to the caller.
 */
#include "ui/customers/advanced_edit_transaction_dialog.h"

#include "modules/crm/history_description.h"
#include "modules/crm/statement/edited_line.h"
#include "modules/crm/statement/entry_changes.h"
#include "modules/crm/statement/line_stock_kind.h"
#include "modules/crm/value_readers.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "ui/customers/transaction_header.h"
#include "ui/context/app_services.h"
#include "ui/widgets/number_fields.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace cash {
namespace {

// The figure as the field shows and reads it back: a point before the decimals; a whole-number
// field shows a fraction in its shortest form, never rounded.
QString field_text(double value, int places) {
  // With 2 places, 12.5 becomes "12.50".
  if (places > 0) return QString::number(value, 'f', places);
  // For a whole-number field 10 becomes "10.000", loses its zeros back to the point and then the
  // point itself, giving "10"; 2.5 gives "2.5". The point stops the loop, so the zero that belongs
  // to 10 survives.
  QString text = QString::number(value, 'f', 3);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

// A missing currency and a blank one both come back empty. On a goods line this field can hold the
// product's name, and _pre_fill_data falls back on it for that.
QString event_currency(const core::db::CustomerHistoryEvent& event) {
  return event.currency.value_or(QString()).trimmed();
}

}  // namespace

// main_app is null when the parent is not an AppServices window; it is passed on as it is to the
// helpers that offer accounts and depots.
AdvancedEditTransactionDialog::AdvancedEditTransactionDialog(const core::db::CustomerHistoryEvent& event_data_,
                                                             const QuickTransactionManagers& managers_,
                                                             const core::SafeLangDict& lang_, QWidget* parent)
    : QDialog(parent),
      managers(managers_),
      lang(lang_),
      event_data(event_data_),
      main_app(dynamic_cast<AppServices*>(parent)),
      person_name(event_data_.person_full_name) {
  // Has to come before _init_ui, which reads the mode while it creates the product list and the
  // quantity field.
  mode = _detect_mode_from_event(event_data);
  action_type = QStringLiteral("save");
  setWindowTitle(lang.get(QStringLiteral("edit_transaction_title"), QStringLiteral("Edit Transaction")));
  setMinimumWidth(520);
  _init_ui();
  _pre_fill_data();
}

// The result is a kind followed by a direction. A mode recorded in the description wins; otherwise
// both are derived from the event, so a credit of 250 in a supported currency gives "CashIn".
QString AdvancedEditTransactionDialog::_detect_mode_from_event(const core::db::CustomerHistoryEvent& event) const {
  const crm::HistoryDescription description = crm::HistoryDescription::read(event.description);
  if (description.is_json()) {
    // A corrected line opens as the stock it moved.
    const QString stored_mode = crm::recorded_move_mode(description).trimmed();
    if (!stored_mode.isEmpty()) return stored_mode;
  }
  // Only a credit above 0 means "In"; a line with nothing on either side counts as "Out".
  const QString direction = event.credit_original > 0 ? QStringLiteral("In") : QStringLiteral("Out");
  // A money event is cash whatever its type text says.
  if (core::SUPPORTED_CURRENCIES().contains(event_currency(event))) return QStringLiteral("Cash") + direction;
  // Goods of the kind the delete and the edit move them in: the product's own.
  const crm::DefinitionBooks books{.product = managers.product, .ziynet = managers.ziynet, .scrap = managers.scrap};
  return crm::line_stock_kind(books, event_currency(event), QString(), crm::entry_type_text(event.event_type)) +
         direction;
}

double AdvancedEditTransactionDialog::_safe_to_float(const QVariant& value, double default_value) {
  return crm::_safe_to_float(value, default_value);
}

// A stored name that the list does not offer is added at the end and chosen, so opening and saving
// a line does not swap it for another entry. Case counts: "merkez" and "Merkez" are two entries.
// An empty text leaves the choice alone.
void AdvancedEditTransactionDialog::_set_combo_text_or_add(QComboBox* combo, const QString& text) {
  const QString wanted = text.trimmed();
  if (wanted.isEmpty()) return;
  int index = combo->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) {
    combo->addItem(wanted);
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
}

void AdvancedEditTransactionDialog::_build_cash_account_combo() {
  fill_account_combo(account_combo, offered_accounts(main_app, managers));
}

// Modes that name neither "Ziynet" nor "Scrap", cash included, get the ordinary products. Without
// a manager the list stays empty, though a name can still be typed.
void AdvancedEditTransactionDialog::_build_product_combo() {
  prod_combo->clear();
  stock::ProductDefinitionManager* manager = managers.product;
  if (mode.contains(QLatin1String("Ziynet")))
    manager = managers.ziynet;
  else if (mode.contains(QLatin1String("Scrap")))
    manager = managers.scrap;
  if (manager) prod_combo->addItems(manager->get_product_names());
}

void AdvancedEditTransactionDialog::_init_ui() {
  auto* layout = new QVBoxLayout(this);

  const TransactionHeader built = build_transaction_header(this, lang, person_name);
  QGroupBox* const header = built.box;
  QFormLayout* const header_form = built.form;
  date_edit = built.date_edit;
  desc_edit = built.desc_edit;
  type_combo = new QComboBox(header);
  // The captions are translated, so the rest of the class goes by position: 0 is cash, 1 is stock.
  // Adding or moving an item here means changing those tests too.
  type_combo->addItem(lang.get(QStringLiteral("cash"), QStringLiteral("Cash")));
  type_combo->addItem(lang.get(QStringLiteral("stock"), QStringLiteral("Stock")));
  // Connected after the items are added, because the first item moves the index to 0 and sends
  // this signal; _toggle_inputs would then run before the two groups exist.
  connect(type_combo, &QComboBox::currentIndexChanged, this, [this] { _toggle_inputs(); });
  header_form->addRow(lang.get(QStringLiteral("type_upper"), QStringLiteral("TYPE:")), type_combo);
  layout->addWidget(header);

  cash_widget = new QGroupBox(lang.get(QStringLiteral("cash_details"), QStringLiteral("Cash Details")), this);
  auto* cash_form = new QFormLayout(cash_widget);
  account_combo = new QComboBox(cash_widget);
  _build_cash_account_combo();
  cash_form->addRow(lang.get(QStringLiteral("account_colon"), QStringLiteral("Account:")), account_combo);
  cash_amount = new ui::NumberField(2, cash_widget);
  cash_form->addRow(lang.get(QStringLiteral("amount_colon"), QStringLiteral("Amount:")), cash_amount);
  cash_curr = new QComboBox(cash_widget);
  cash_curr->addItems(core::SUPPORTED_CURRENCIES());
  cash_form->addRow(lang.get(QStringLiteral("currency_colon"), QStringLiteral("Currency:")), cash_curr);
  layout->addWidget(cash_widget);

  prod_widget = new QGroupBox(lang.get(QStringLiteral("stock_details"), QStringLiteral("Stock Details")), this);
  auto* prod_form = new QFormLayout(prod_widget);
  depot_combo = new QComboBox(prod_widget);
  depot_combo->setEditable(false);
  depot_combo->addItems(offered_depot_names(main_app, managers));
  prod_form->addRow(lang.get(QStringLiteral("depot_colon"), QStringLiteral("Depot:")), depot_combo);
  prod_combo = new QComboBox(prod_widget);
  // A product may be typed freely, while a depot can only be picked from its list.
  prod_combo->setEditable(true);
  _build_product_combo();
  prod_form->addRow(lang.get(QStringLiteral("product_colon"), QStringLiteral("Product:")), prod_combo);
  // Scrap takes three decimals and other goods are entered as whole numbers. This follows the mode
  // the line was opened with and stays the same when the type is switched.
  qty_edit = new ui::NumberField(mode.contains(QLatin1String("Scrap")) ? 3 : 0, prod_widget);
  prod_form->addRow(lang.get(QStringLiteral("quantity_colon"), QStringLiteral("Quantity:")), qty_edit);
  layout->addWidget(prod_widget);

  auto* buttons = new QHBoxLayout;
  btn_save = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")),
                             lang.get(QStringLiteral("save_upper"), QStringLiteral("SAVE")), this);
  btn_save->setMinimumHeight(40);
  connect(btn_save, &QPushButton::clicked, this, [this] { accept_save(); });
  btn_cancel = new QPushButton(lang.get(QStringLiteral("cancel"), QStringLiteral("Cancel")), this);
  btn_cancel->setMinimumHeight(40);
  // Cancelling leaves action_type at the "save" set by the constructor, so the caller has to check
  // the dialog's result first.
  connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(btn_save);
  buttons->addWidget(btn_cancel);
  layout->addLayout(buttons);
}

void AdvancedEditTransactionDialog::_pre_fill_data() {
  // A date that cannot be read leaves the box on the date it was built with.
  if (const auto stamp = core::parse_date_from_display(event_data.event_date)) date_edit->setDate(stamp->date());

  const crm::HistoryDescription description = crm::HistoryDescription::read(event_data.description);
  // A structured description shows its main text alone; when that is empty, or the description is
  // plain, the stored text is shown whole.
  QString shown = event_data.description;
  if (description.is_json()) {
    const QString main_desc = description.text("main_desc");
    if (!main_desc.isEmpty()) shown = main_desc;
  }
  desc_edit->setText(shown);

  // The first usable figure is taken: the transaction amount if above 0, then the debt, then the
  // credit. Amount 0, debt 0 and credit 250 give 250.
  double amount = _safe_to_float(event_data.transaction_amount, 0.0);
  if (amount <= 0) {
    amount = _safe_to_float(event_data.debt_original, 0.0);
    if (amount == 0) amount = _safe_to_float(event_data.credit_original, 0.0);
  }

  const QString currency = event_currency(event_data);
  // A line whose record moved goods is a stock line, even when it was priced in money.
  if (!crm::is_stock_record(event_data.description) && core::SUPPORTED_CURRENCIES().contains(currency)) {
    type_combo->setCurrentIndex(0);
    cash_amount->setText(field_text(amount, 2));
    cash_curr->setCurrentText(currency);
  } else {
    type_combo->setCurrentIndex(1);
    double quantity = description.is_json() ? description.main_qty() : 0.0;
    // A plain description, or a record with no quantity above 0, falls back on the amount found
    // above.
    if (quantity <= 0) quantity = amount;
    // The decimals come from the field itself, so 12.5 shows as "12.500" for scrap, and 5 shows as
    // "5" for other goods.
    qty_edit->setText(field_text(quantity, ui::field_places(qty_edit)));

    QString product = description.is_json() ? description.main_product() : QString();
    if (product.isEmpty()) product = currency;
    product = product.trimmed();
    // Of several names joined by commas only the first is kept: "A, B" gives "A".
    if (product.contains(QLatin1Char(','))) product = product.section(QLatin1Char(','), 0, 0).trimmed();
    _set_combo_text_or_add(prod_combo, product);

    QString depot = description.is_json() ? description.main_depot().trimmed() : QString();
    // Without a recorded depot, the part before the first " - " of the shown text is taken: "Depo
    // 1 - 5" gives "Depo 1". If that yields nothing either, "Merkez" is chosen.
    const qsizetype separator = shown.indexOf(QStringLiteral(" - "));
    if (depot.isEmpty() && separator >= 0) depot = shown.left(separator).trimmed();
    _set_combo_text_or_add(depot_combo, depot.isEmpty() ? QStringLiteral("Merkez") : depot);
  }
  // The combo already stands at 0, so choosing cash above sends no signal; this call makes the
  // visible group right in that case too.
  _toggle_inputs();
}

void AdvancedEditTransactionDialog::_toggle_inputs() {
  const bool cash = type_combo->currentIndex() == 0;
  cash_widget->setVisible(cash);
  prod_widget->setVisible(!cash);
}

// A number that cannot be read keeps the dialog open. The action is set before accept(), because
// the caller may read it as soon as the dialog closes.
void AdvancedEditTransactionDialog::accept_save() {
  if (!ui::typed_numbers_read(this)) return;
  action_type = QStringLiteral("save");
  accept();
}

// Closes under the same check as accept_save; the action text is what tells the two apart.
void AdvancedEditTransactionDialog::accept_payment() {
  if (!ui::typed_numbers_read(this)) return;
  action_type = QStringLiteral("payment");
  accept();
}

// The keys depend on the type: account, amount and currency for "Cash"; depot, product and
// quantity for "Product". Values left in the hidden group are not returned.
QVariantMap AdvancedEditTransactionDialog::get_data() const {
  QVariantMap data{{QStringLiteral("date"), date_edit->date().toString(QStringLiteral("dd.MM.yyyy"))},
                   {QStringLiteral("description"), desc_edit->text().trimmed()}};
  if (type_combo->currentIndex() == 0) {
    data.insert(QStringLiteral("type"), QStringLiteral("Cash"));
    data.insert(QStringLiteral("account_data"), account_combo->currentData());
    // A field without a figure is returned as 0.0, so the caller sees an empty amount as zero; the
    // quantity below works the same way.
    data.insert(QStringLiteral("amount"), cash_amount->figure_or(0.0));
    data.insert(QStringLiteral("currency"), cash_curr->currentText());
  } else {
    data.insert(QStringLiteral("type"), QStringLiteral("Product"));
    data.insert(QStringLiteral("depot"), depot_combo->currentText());
    data.insert(QStringLiteral("product"), prod_combo->currentText());
    data.insert(QStringLiteral("quantity"), qty_edit->figure_or(0.0));
  }
  return data;
}

}  // namespace cash
