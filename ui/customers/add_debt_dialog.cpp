/*
 * Asks for the details of a new receivable or payable and returns them as a map. The constructor
 * builds the money form and the goods form together, and the two radio buttons decide which is
 * visible. get_data goes by the same radio button, checks that form's figure and adds its keys to
 * the common ones. The record type affects only the title and the account and depot labels; it is
 * not in the map, so the caller has to keep track of it.
 */
#include "ui/customers/add_debt_dialog.h"

#include "modules/prompts.h"
#include "ui/customers/customers_widgets.h"
#include "ui/widgets/enter_key.h"
#include "ui/widgets/number_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <utility>

namespace crm {
namespace {

// Used for the date boxes and for the returned texts, so both have the same shape: two-digit day,
// two-digit month, four-digit year.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QDateEdit* date_edit(const QDate& date, QWidget* parent) {
  auto* edit = new QDateEdit(date, parent);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(kDateFormat);
  return edit;
}

// The typed number when it is above 0; nothing otherwise.
std::optional<double> positive_number(const ui::NumberField* entry) {
  const std::optional<double> figure = entry->figure();
  // Written as "not above 0" so that a NaN, which fails every such comparison, is turned away too;
  // a test for "0 or less" would let it pass. 0 and -5 give nothing, 0.01 is accepted.
  if (!figure || !(*figure > 0)) return std::nullopt;
  return figure;
}

}  // namespace

// The dictionary and the record type are copied into members, and the names and accounts into the
// combo boxes, so the arguments need not outlive this call. The parent is also kept as main_app,
// where the affect-cash switch is looked up later.
AddDebtDialog::AddDebtDialog(const QString& record_type_, const QString& person_name, const core::SafeLangDict& lang_,
                             const QStringList& product_names, const QStringList& depot_names,
                             const std::vector<core::db::CashAccount>& cash_accounts,
                             const std::vector<core::db::CardAccount>& card_accounts, QWidget* parent)
    : QDialog(parent), record_type(record_type_), lang(lang_), main_app(parent) {
  // The match is exact, so any other text, "receivable" in lower case included, gives a payable.
  const bool receivable = record_type == QLatin1String("Receivable");
  auto text = [this](const char* key) { return lang[QString::fromLatin1(key)]; };
  auto label = [&](const char* key) { return text(key) + QLatin1Char(':'); };

  setWindowTitle(text(receivable ? "add_receivable" : "add_payable") + QStringLiteral(" - ") + person_name);
  setMinimumWidth(500);
  auto* layout = new QFormLayout(this);

  date_entry = date_edit(QDate::currentDate(), this);
  layout->addRow(label("date"), date_entry);

  due_date_checkbox = new QCheckBox(text("due_date"), this);
  // Opened on 1 April, the box offers 1 May. It holds a date even while disabled, so get_data goes
  // by the tick and not by the date.
  due_date_entry = date_edit(QDate::currentDate().addDays(30), this);
  due_date_entry->setEnabled(false);
  // `toggled` reports changes only, which is why the disabled start is set by hand above.
  connect(due_date_checkbox, &QCheckBox::toggled, due_date_entry, &QWidget::setEnabled);
  auto* due_row = new QHBoxLayout;
  due_row->addWidget(due_date_checkbox);
  due_row->addWidget(due_date_entry);
  layout->addRow(due_row);

  description_entry = new QLineEdit(this);
  layout->addRow(label("description"), description_entry);

  // Qt makes radio buttons with the same parent exclude each other, so listening to one of the two
  // is enough.
  type_cash_radio = new QRadioButton(text("cash"), this);
  type_cash_radio->setChecked(true);
  type_product_radio = new QRadioButton(text("product"), this);
  auto* kind_row = new QHBoxLayout;
  kind_row->addWidget(type_cash_radio);
  kind_row->addWidget(type_product_radio);
  kind_row->addStretch();
  layout->addRow(label("debt_type"), kind_row);

  cash_widgets = new QWidget(this);
  cash_amount_entry = new ui::NumberField(2, cash_widgets);
  cash_currency_combo = new QComboBox(cash_widgets);
  cash_currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  cash_currency_combo->setCurrentIndex(0);
  source_combo = new QComboBox(cash_widgets);
  // Each item carries its kind and id as a pair, and get_data reads them by position, so keep that
  // order. Cash accounts come before cards, so the first cash account, if there is one, is the
  // default.
  for (const auto& account : cash_accounts)
    source_combo->addItem(text("cash") + QStringLiteral(" - ") + account.name,
                          QVariant(QStringList{QStringLiteral("cash"), account.id}));
  for (const auto& account : card_accounts)
    source_combo->addItem(text("card") + QStringLiteral(" - ") + account.name,
                          QVariant(QStringList{QStringLiteral("card"), account.id}));
  // With no accounts the index stays at -1, and get_data then refuses a money entry.
  if (source_combo->count() > 0) source_combo->setCurrentIndex(0);
  amount_label = new QLabel(label("amount"), cash_widgets);
  // Money for a receivable leaves an account and money for a payable enters one; the depot label
  // below follows the same rule for goods.
  source_label = new QLabel(label(receivable ? "source_account" : "destination_account"), cash_widgets);
  auto* cash_form = new QFormLayout(cash_widgets);
  cash_form->setContentsMargins(0, 0, 0, 0);
  auto* amount_row = new QHBoxLayout;
  amount_row->addWidget(cash_amount_entry);
  amount_row->addWidget(cash_currency_combo);
  cash_form->addRow(amount_label, amount_row);
  cash_form->addRow(source_label, source_combo);
  layout->addRow(cash_widgets);

  product_widgets = new QWidget(this);
  product_combo = new QComboBox(product_widgets);
  product_combo->addItems(product_names);
  product_quantity_entry = new ui::NumberField(3, product_widgets);
  product_depot_combo = new QComboBox(product_widgets);
  product_depot_combo->addItems(depot_names);
  product_depot_label = new QLabel(label(receivable ? "source_depot" : "destination_depot"), product_widgets);
  affect_stock_checkbox = new QCheckBox(text("record_stock_flow_now"), product_widgets);
  affect_stock_checkbox->setChecked(true);
  product_type_label = new QLabel(label("product"), product_widgets);
  product_quantity_label = new QLabel(label("quantity"), product_widgets);
  auto* product_form = new QFormLayout(product_widgets);
  product_form->setContentsMargins(0, 0, 0, 0);
  product_form->addRow(product_type_label, product_combo);
  product_form->addRow(product_quantity_label, product_quantity_entry);
  product_form->addRow(product_depot_label, product_depot_combo);
  product_form->addRow(affect_stock_checkbox);
  layout->addRow(product_widgets);

  connect(type_cash_radio, &QRadioButton::toggled, this, [this](bool on) { _toggle_debt_type_widgets(on); });
  // The cash button was ticked before the connection was made, so no signal came for the starting
  // state; this call hides the goods form.
  _toggle_debt_type_widgets(true);

  buttons = ui::accepting_ok_cancel(this, {description_entry, cash_amount_entry, product_quantity_entry});
  layout->addRow(buttons);
}

// Hiding a form keeps what was typed in it, so switching there and back loses nothing. Filled
// fields therefore do not tell which kind was meant.
void AddDebtDialog::_toggle_debt_type_widgets(bool is_cash) {
  cash_widgets->setVisible(is_cash);
  product_widgets->setVisible(!is_cash);
  affect_stock_checkbox->setVisible(!is_cash);
}

// The cast goes sideways from QObject to CustomersWidgets, so it succeeds only for a window that
// is both. A null window, another kind of window or an absent checkbox all give true.
bool AddDebtDialog::_get_main_affect_cash_value() const {
  QObject* window = main_app ? static_cast<QObject*>(main_app) : parent();
  const auto* widgets = dynamic_cast<const CustomersWidgets*>(window);
  if (!widgets || !widgets->affect_cash_checkbox) return true;
  return widgets->affect_cash_checkbox->isChecked();
}

std::optional<QVariantMap> AddDebtDialog::get_data() {
  if (!ui::typed_numbers_read(this)) return std::nullopt;
  const bool cash = type_cash_radio->isChecked();
  // Without a tick the due date is an empty text under its usual key, so the key is present either
  // way.
  QVariantMap data{
      {QStringLiteral("transaction_date"), date_entry->date().toString(kDateFormat)},
      {QStringLiteral("due_date"),
       due_date_checkbox->isChecked() ? due_date_entry->date().toString(kDateFormat) : QString()},
      {QStringLiteral("description"), description_entry->text().trimmed()},
      {QStringLiteral("debt_type"), cash ? QStringLiteral("Cash") : QStringLiteral("Product")},
  };
  if (cash) {
    const std::optional<double> amount = positive_number(cash_amount_entry);
    if (!amount) return std::nullopt;
    QVariant account = source_combo->currentData();
    // No current item gives an invalid value. The combo is then moved to its first account, so
    // that the screen shows the account that is returned.
    if (!account.isValid()) {
      if (source_combo->count() == 0) return std::nullopt;
      source_combo->setCurrentIndex(0);
      account = source_combo->currentData();
    }
    const QStringList pair = account.toStringList();
    data.insert(QStringLiteral("amount"), *amount);
    data.insert(QStringLiteral("currency"), cash_currency_combo->currentText());
    // value() gives an empty text when the list is too short, where plain indexing would go out of
    // range.
    data.insert(QStringLiteral("source_type"), pair.value(0));
    data.insert(QStringLiteral("source_id"), pair.value(1));
    data.insert(QStringLiteral("affect_cash"), _get_main_affect_cash_value());
    return data;
  }
  const std::optional<double> quantity = positive_number(product_quantity_entry);
  if (!quantity) return std::nullopt;
  const QString depot = product_depot_combo->currentText();
  // The text is empty when the dialog was given no depots. The quantity is checked before this, so
  // the warning appears only once a quantity above 0 has been typed.
  if (depot.isEmpty()) {
    prompts::warning(this, lang[QStringLiteral("warning")], lang[QStringLiteral("no_depot_selected")]);
    return std::nullopt;
  }
  data.insert(QStringLiteral("quantity"), *quantity);
  data.insert(QStringLiteral("product_type"), product_combo->currentText());
  data.insert(QStringLiteral("depot_name"), depot);
  // Goods entries carry this flag where money entries carry affect_cash; neither kind has both.
  data.insert(QStringLiteral("affect_stock"), affect_stock_checkbox->isChecked());
  return data;
}

}  // namespace crm
