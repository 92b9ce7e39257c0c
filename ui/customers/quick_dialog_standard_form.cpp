// The body of the quick transaction window for cash and stock entries: one spreadsheet-like row of
// fields, the counter-value list of the paid entries, and the stock switch and taxes of the stock
// entries.

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/context/dialog_host.h"
#include "ui/context/app_services.h"
#include "ui/widgets/number_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cash {

namespace {

// Compares the full codes, because the answer decides which set of fields is built. The members of
// the other set are not assigned by this form.
bool is_form_cash_mode(const QString& mode) {
  return mode == QLatin1String("CashIn") || mode == QLatin1String("CashOut") || mode == QLatin1String("CashPaidIn") ||
         mode == QLatin1String("CashPaidOut");
}

// Matches "Paid" anywhere in the code, so it covers the paid cash modes as well as paid stock
// modes.
bool is_paid_mode(const QString& mode) { return mode.contains(QLatin1String("Paid")); }

// The caption without its colon names the field in its messages.
ui::NumberField* number_field(QWidget* parent, int decimals, QString caption) {
  // Trimmed before the colon is looked for, so "Amount: " with a space at the end still becomes
  // "Amount".
  caption = caption.trimmed();
  if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
  return new ui::NumberField(decimals, parent, caption);
}

}  // namespace

// Without a main window or settings manager the answer is false, the same as the default for a
// setting that was never stored. The has rate column is then left out of the form.
bool ExcelStyleTransactionDialog::_use_has_calculation() const {
  if (!main_app || !main_app->settings_manager) return false;
  return stock::setting_is_on(
      main_app->settings_manager->get_setting(QStringLiteral("use_has_calculation"), false));
}

// Assembles the body from parts chosen by the mode: the field row, the counter-value list for paid
// entries, and the switch and taxes for stock entries. What a mode does not need is not created
// here, which is why the methods that read the form test these members for null.
void ExcelStyleTransactionDialog::_init_standard_ui(QVBoxLayout* layout) {
  auto* details = new QGroupBox(
      lang.get(QStringLiteral("transaction_details"), QStringLiteral("Transaction Details")), this);
  auto* grid = new QGridLayout(details);
  grid->setSpacing(12);
  // The cash test comes first and uses full codes; the stock kinds are found by a word inside the
  // mode. A mode that fits neither leaves the group box without fields.
  if (is_form_cash_mode(mode))
    _build_cash_fields(grid);
  else if (mode.contains(QLatin1String("Product")) || mode.contains(QLatin1String("Ziynet")) ||
           mode.contains(QLatin1String("Scrap")))
    _build_stock_fields(grid);
  layout->addWidget(details);

  // Creates exchange_table, whose presence later tells the checks and get_data to read the
  // counter-value items.
  if (is_paid_mode(mode)) _build_counter_value_group(layout);
  // "Cash" is searched as a part of the code here, so the paid cash modes also go without the
  // stock switch and taxes.
  if (!mode.contains(QLatin1String("Virman")) && !mode.contains(QLatin1String("Cash"))) _build_tax_row(layout);
}

// Builds four columns with the captions in row 0 and the inputs in row 1. The grid must already be
// installed on its group box, since that box is taken from the grid and becomes the parent of
// every widget.
void ExcelStyleTransactionDialog::_build_cash_fields(QGridLayout* grid) {
  QWidget* box = grid->parentWidget();
  type_combo = new QComboBox(box);
  // _on_transaction_type_changed picks the accounts by searching these displayed words, so
  // changing a translation can change which accounts are offered.
  type_combo->addItems({lang.get(QStringLiteral("cash_upper"), QStringLiteral("CASH")),
                        lang.get(QStringLiteral("card_upper"), QStringLiteral("CARD")),
                        lang.get(QStringLiteral("transfer_eft"), QStringLiteral("TRANSFER/EFT"))});
  source_combo = new QComboBox(box);
  amount_edit = number_field(box, 2, lang.get(QStringLiteral("amount_colon"), QStringLiteral("Amount:")));
  currency_combo = new QComboBox(box);
  currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  _fill_accounts(source_combo, true, false);

  const std::pair<QString, QWidget*> columns[] = {
      {lang.get(QStringLiteral("transaction_type_colon"), QStringLiteral("Transaction Type:")), type_combo},
      {lang.get(QStringLiteral("cash_bank_colon"), QStringLiteral("Cash / Bank:")), source_combo},
      {lang.get(QStringLiteral("amount_colon"), QStringLiteral("Amount:")), amount_edit},
      {lang.get(QStringLiteral("currency_colon"), QStringLiteral("Currency:")), currency_combo},
  };
  int column = 0;
  for (const auto& [caption, input] : columns) {
    grid->addWidget(new QLabel(caption, box), 0, column);
    grid->addWidget(input, 1, column);
    ++column;
  }
  // Connected only after the combo is filled, so adding the first item does not trigger it. The
  // direct call that follows sets up the accounts for the type selected at the start.
  connect(type_combo, &QComboBox::currentIndexChanged, this,
          [this] { _run("_on_transaction_type_changed", [this] { _on_transaction_type_changed(); }); });
  _on_transaction_type_changed();
}

// Builds the row for products, ziynet or scrap. The differences are the caption, the manager that
// supplies the names and the decimals of the quantity; the rest depends on whether the entry is
// paid.
void ExcelStyleTransactionDialog::_build_stock_fields(QGridLayout* grid) {
  QWidget* box = grid->parentWidget();
  // Scrap is the starting case and the two tests below replace it, so this caption and manager
  // stay unless the mode names one of the other kinds.
  QString caption = QStringLiteral("Hurda:");
  stock::ProductDefinitionManager* definitions = managers.scrap;
  if (mode.contains(QLatin1String("Product"))) {
    caption = QStringLiteral("Ürün:");
    definitions = managers.product;
  } else if (mode.contains(QLatin1String("Ziynet"))) {
    caption = QStringLiteral("Ziynet:");
    definitions = managers.ziynet;
  }
  const bool whole_pieces = mode.contains(QLatin1String("Product")) || mode.contains(QLatin1String("Ziynet"));

  product_combo = new QComboBox(box);
  // Editable, so the text need not be one of the listed names; the methods that read it trim it
  // and must cope with an empty or unknown product.
  product_combo->setEditable(true);
  if (definitions) product_combo->addItems(definitions->get_product_names());
  depot_combo = new QComboBox(box);
  depot_combo->addItems(offered_depot_names(main_app, managers));
  // Created even when the rate column is not shown, so the signal connection and the later reads
  // have a field to work on.
  live_rate_edit = number_field(box, 2, QStringLiteral("Has Kur"));
  live_rate_edit->setPlaceholderText(QStringLiteral("Güncel Has Kur"));
  live_rate_edit->setStyleSheet(QStringLiteral("background-color: #FFF9C4; color: #2E7D32; font-weight: bold;"));
  // Products and ziynet are counted in whole pieces and take no decimals; scrap is entered with
  // three, as in 12.345.
  quantity_edit = number_field(box, whole_pieces ? 0 : 3, QStringLiteral("Miktar"));
  price_edit = number_field(box, 2, QStringLiteral("Birim Fiyat"));
  price_edit->setPlaceholderText(QStringLiteral("Otomatik hesaplanır, istenirse değiştirilebilir"));
  // Hidden first and shown again only where it is placed in the grid. In a paid entry it stays a
  // child of the box without a place in the layout, and would otherwise appear on top of the other
  // fields.
  price_edit->hide();
  currency_combo = new QComboBox(box);
  currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  if (main_app) {
    // An empty display currency falls back to TRY. The combo is hidden just below, so this preset
    // is what the record and the printed document pick up as the currency.
    const QString shown = main_app->display_currency.isEmpty() ? QStringLiteral("TRY") : main_app->display_currency;
    currency_combo->setCurrentText(shown);
  }
  currency_combo->hide();

  grid->addWidget(new QLabel(caption, box), 0, 0);
  grid->addWidget(product_combo, 1, 0);
  grid->addWidget(new QLabel(lang.get(QStringLiteral("depot_colon"), QStringLiteral("Depot:")), box), 0, 1);
  grid->addWidget(depot_combo, 1, 1);

  const bool paid = is_paid_mode(mode);
  // The rate column needs the setting to be on and the entry to be unpaid. A paid entry hides it
  // whatever the setting says.
  const bool show_has = _use_has_calculation() && !paid;
  // The next free column after product and depot. With the rate shown, the rate takes column 2 and
  // the quantity column 3; without it the quantity moves up to column 2.
  int column = 2;
  if (show_has) {
    lbl_has_kur = new QLabel(QStringLiteral("Has Kur:"), box);
    grid->addWidget(lbl_has_kur, 0, column);
    grid->addWidget(live_rate_edit, 1, column);
    ++column;
  } else {
    live_rate_edit->hide();
  }
  if (!paid) {
    lbl_price = new QLabel(QStringLiteral("Birim Fiyat:"), box);
    // The price goes on a second pair of rows under column 2 and spans two columns, so it does not
    // depend on whether the rate column is there.
    grid->addWidget(lbl_price, 2, 2);
    grid->addWidget(price_edit, 3, 2, 1, 2);
    price_edit->show();
  }
  grid->addWidget(new QLabel(QStringLiteral("Miktar:"), box), 0, column);
  grid->addWidget(quantity_edit, 1, column);

  // Purity first, then the counter-value pre-fill that reads it.
  connect(product_combo, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    _run("_on_stock_product_changed", [this, &text] { _on_stock_product_changed(text); });
  });
  // textEdited reports only what the user types, so a rate set by code does not run this handler.
  connect(live_rate_edit, &QLineEdit::textEdited, this,
          [this](const QString& text) { _run("_on_live_rate_changed", [this, &text] { _on_live_rate_changed(text); }); });
  // The names were added before the signal was connected, so the product selected at the start has
  // to be handled by a direct call.
  _on_stock_product_changed(product_combo->currentText());
  if (paid) {
    // Connected after the purity handler on purpose: Qt runs the slots of a signal in the order of
    // connection, so on a product change the pre-fill finds the new purity. textChanged on the
    // quantity also reacts to values set by code.
    const auto populate = [this] { _run("_auto_populate_payment", [this] { _auto_populate_payment(); }); };
    connect(quantity_edit, &QLineEdit::textChanged, this, populate);
    connect(product_combo, &QComboBox::currentTextChanged, this, populate);
  }
}

// Starts with an empty table, as the counter-value is optional. The column order is a contract
// with the row code: _convert_exchange_to_has expects the amount in column 0, the type in column 1
// and its button inside the cell of column 2.
void ExcelStyleTransactionDialog::_build_counter_value_group(QVBoxLayout* layout) {
  auto* group = new QGroupBox(lang.get(QStringLiteral("equivalent_payment_list"),
                                       QStringLiteral("Equivalent/Payment List (Optional - Trade/Payment)")),
                              this);
  auto* group_layout = new QVBoxLayout(group);
  exchange_table = new QTableWidget(0, 3, group);
  exchange_table->setHorizontalHeaderLabels(
      {lang.get(QStringLiteral("amount_col"), QStringLiteral("Amount")),
       lang.get(QStringLiteral("type_tl_usd_has"), QStringLiteral("Type (TRY, USD, Pure...)")), QStringLiteral("İşlem")});
  QHeaderView* header = exchange_table->horizontalHeader();
  header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(1, QHeaderView::Stretch);
  header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  // Sends the table's events through this window's eventFilter before the table handles them.
  exchange_table->installEventFilter(this);
  group_layout->addWidget(exchange_table);

  btn_add_bedel = new QPushButton(lang.get(QStringLiteral("add_row"), QStringLiteral("Add Row")), group);
  btn_remove_bedel = new QPushButton(lang.get(QStringLiteral("delete_row"), QStringLiteral("Delete Row")), group);
  connect(btn_add_bedel, &QPushButton::clicked, this, [this] { _run("_add_exchange_row", [this] { _add_exchange_row(); }); });
  connect(btn_remove_bedel, &QPushButton::clicked, this,
          [this] { _run("_remove_exchange_row", [this] { _remove_exchange_row(); }); });
  auto* row = new QHBoxLayout;
  row->addWidget(btn_add_bedel);
  row->addWidget(btn_remove_bedel);
  row->addStretch();
  group_layout->addLayout(row);
  layout->addWidget(group);
}

// Builds the stock switch, on from the start, and the tax controls, which start off with no tax
// selected. The members set here are what get_data and _document_request read.
void ExcelStyleTransactionDialog::_build_tax_row(QVBoxLayout* layout) {
  affect_real_checkbox = new QCheckBox(lang.get(QStringLiteral("affect_stock"), QStringLiteral("Affect Stock")), this);
  affect_real_checkbox->setChecked(true);
  affect_real_checkbox->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
  layout->addWidget(affect_real_checkbox);

  apply_taxes_checkbox = new QCheckBox(lang.get(QStringLiteral("calculate_tax"), QStringLiteral("Calculate Tax")), this);
  // Empties the selection so that it agrees with the "none" text the label starts with.
  selected_taxes.clear();
  const core::SafeLangDict& window_lang = main_app ? main_app->lang : lang;
  tax_info_label = new QLabel(window_lang.get(QStringLiteral("selected_none"), QStringLiteral("Selected: None")), this);
  tax_info_label->setStyleSheet(QStringLiteral("color: #1976D2; font-style: italic;"));
  select_tax_btn = new QPushButton(lang.get(QStringLiteral("select_tax"), QStringLiteral("Select Tax")), this);
  // toggled fires only on a change, so the button has to start disabled to match the unticked box.
  // From then on the connection below keeps the two in step.
  select_tax_btn->setEnabled(false);
  connect(select_tax_btn, &QPushButton::clicked, this,
          [this] { _run("_on_select_tax_clicked", [this] { _on_select_tax_clicked(); }); });
  connect(apply_taxes_checkbox, &QCheckBox::toggled, select_tax_btn, &QPushButton::setEnabled);
  connect(apply_taxes_checkbox, &QCheckBox::toggled, this, [this](bool checked) { _toggle_tax_logic(checked); });
  auto* row = new QHBoxLayout;
  row->addWidget(apply_taxes_checkbox);
  row->addWidget(tax_info_label);
  row->addWidget(select_tax_btn);
  row->addStretch();
  layout->addLayout(row);
}

}  // namespace cash
