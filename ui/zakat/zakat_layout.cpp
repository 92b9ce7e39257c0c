// The zakat tab's two pages as they are laid out and wired; the handlers fill them.

#include "ui/zakat/zakat_screen.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/records/settings_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/context/app_services.h"
#include "ui/context/page_builder.h"
#include "ui/zakat/zakat_form_colour.h"
#include "ui/widgets/header_fit.h"
#include "ui/widgets/number_fields.h"
#include "ui/widgets/scrolling_page.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Used both to show the start date and to read the stored one. With another format here, dates
// already stored in this one would no longer read and today would be shown instead.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

}  // namespace

// A page is built only for a user with its permission. Without it the page's widget pointers are
// not set here, which is why handlers test them before use. A user with neither permission gets a
// tab widget with no tabs.
QTabWidget* ZakatScreen::create_zakat_tab() {
  auto* tabs = new QTabWidget;
  if (main_app.has_permission(QStringLiteral("perm_zakat")))
    tabs->addTab(_create_store_zakat_ui(),
                 main_app.lang.get(QStringLiteral("store_calculation"), QStringLiteral("Store Calculation")));
  if (main_app.has_permission(QStringLiteral("perm_zakat_guest")))
    tabs->addTab(_create_guest_zakat_ui(),
                 main_app.lang.get(QStringLiteral("quick_calc_guest"), QStringLiteral("Quick Calculate for Customer")));
  return tabs;
}

// Lays out the page with empty cards and an empty table, and keeps the widgets a handler needs in
// members of the screen.
QWidget* ZakatScreen::_create_store_zakat_ui() {
  AppServices& app = main_app;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  auto* info_frame = new QFrame;
  info_frame->setStyleSheet(QStringLiteral("background-color: #E8F5E9; border: 1px solid #4CAF50; border-radius: 5px;"));
  auto* info_layout = new QHBoxLayout(info_frame);
  // The display currency is written into this text and into the last table header while the page
  // is built, so both keep the old code until the page is built again.
  auto* info = new QLabel(
      QStringLiteral("Bu ekran, <b>Has (Saf) Ağırlık</b> üzerinden hesaplama yapar. Ziynetler gramaja, diğer ürünler "
                     "milyeme göre dönüştürülür.\n") +
      QStringLiteral("Para Birimi: <b>") + app.display_currency + QStringLiteral("</b> | Nisap: 85gr Has Altın"));
  info->setStyleSheet(QStringLiteral("color: #2E7D32; font-weight: bold;"));
  info->setWordWrap(true);
  info_layout->addWidget(info);
  layout->addWidget(info_frame);

  auto* settings_group = new QGroupBox(QStringLiteral("Mağaza Zekât Ayarları"));
  auto* settings_layout = new QHBoxLayout(settings_group);
  settings_layout->addWidget(
      new QLabel(app.lang.get(QStringLiteral("nisab_start_date_bold"), QStringLiteral("<b>Nisab Start Date:</b>"))));
  auto* date_edit = new QDateEdit;
  date_edit->setCalendarPopup(true);
  date_edit->setDisplayFormat(kDateFormat);
  // Today is the starting value, which a readable stored date then replaces.
  date_edit->setDate(core::now().date());
  const QString stored = app.settings_manager->get_setting(QStringLiteral("zakat_nisap_date")).toString();
  if (!stored.isEmpty()) {
    // A stored date that does not read leaves today in place.
    if (const QDate date = QDate::fromString(stored, kDateFormat); date.isValid()) date_edit->setDate(date);
  }
  zakat_start_date = date_edit;
  settings_layout->addWidget(date_edit);
  auto* year_button = new QPushButton(app.lang.get(QStringLiteral("1_year_nisab"), QStringLiteral("1 Year in Nisab")));
  connect(year_button, &QPushButton::clicked, this, [this] { _set_zakat_date_last_year(); });
  settings_layout->addWidget(year_button);
  auto* calculate_button = new QPushButton(app.lang.get(QStringLiteral("calculate"), QStringLiteral("Calculate")));
  calculate_button->setObjectName(QStringLiteral("primaryButton"));
  zakat_calculate_button = calculate_button;
  connect(calculate_button, &QPushButton::clicked, this, [this] { _calculate_zakat(); });
  settings_layout->addWidget(calculate_button);
  layout->addWidget(settings_group);

  auto* cards = new QHBoxLayout;
  // The list holds the addresses of the member pointers, so the loop sets the members themselves.
  // Its order is the order on screen: assets, debts, net, result.
  for (QPointer<QFrame>* card : {&lbl_zakat_assets, &lbl_zakat_debts, &lbl_zakat_net, &lbl_zakat_result}) {
    QFrame* frame = builder_.create_summary_card();
    // Four cards side by side still fit a 1024-pixel screen.
    frame->setMinimumWidth(0);
    *card = frame;
    cards->addWidget(frame);
  }
  layout->addLayout(cards);

  auto* table = new QTableView;
  // A child of the table, because setModel() does not take ownership.
  auto* model = new reports::ReportTableModel(table);
  // Six columns; the rows put into the model have to keep this order.
  model->set_headers({
      app.lang.get(QStringLiteral("group"), QStringLiteral("Group")),
      app.lang.get(QStringLiteral("asset_name"), QStringLiteral("Asset Name")),
      app.lang.get(QStringLiteral("karat_detail"), QStringLiteral("Karat/Detail")),
      app.lang.get(QStringLiteral("gross_amount"), QStringLiteral("Gross Amount")),
      app.lang.get(QStringLiteral("pure_gram"), QStringLiteral("Pure Gram")),
      app.lang.get(QStringLiteral("value"), QStringLiteral("Value")) + QStringLiteral(" (") + app.display_currency +
          QLatin1Char(')'),
  });
  table->setModel(model);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  // Comes after setModel(), since the header has no sections before it has a model, and after the
  // general fitting, so that the first column keeps this mode of its own.
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  zakat_table = table;
  layout->addWidget(table);
  return page;
}

// Counts 355 days back from today and not from the date in the field, so pressing the button again
// gives the same date. It changes the field alone: nothing is stored or calculated here.
void ZakatScreen::_set_zakat_date_last_year() {
  if (zakat_start_date) zakat_start_date->setDate(core::now().date().addDays(-355));
}

// The steps depend on each other: the row list is emptied, the rows' layout is published, and only
// then is the first row added, because _add_guest_asset_row puts its widget into that layout.
QWidget* ZakatScreen::_create_guest_zakat_ui() {
  AppServices& app = main_app;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  auto* declaration = new QGroupBox(
      app.lang.get(QStringLiteral("guest_asset_decl"), QStringLiteral("Customer Asset Declaration")));
  auto* form = new QFormLayout(declaration);
  // Entries of a page built earlier would otherwise stay in the list, where they could still be
  // counted in the calculation and would let the last visible row be removed.
  guest_asset_rows.clear();

  auto* items = new QWidget;
  auto* items_layout = new QVBoxLayout(items);
  items_layout->setContentsMargins(0, 0, 0, 0);
  items_layout->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(8);
  const QString header_style =
      QStringLiteral("font-weight: 600; color: ") + zakat_ui::form_text_colour(app) + QLatin1Char(';');
  // Pairs of language key and default text, in the column order of a row: type, detail, amount.
  const QPair<QString, QString> titles[] = {
      {QStringLiteral("type"), QStringLiteral("Type")},
      {QStringLiteral("karat_currency"), QStringLiteral("Karat / Currency")},
      {QStringLiteral("quantity_amount"), QStringLiteral("Quantity/Amount")},
  };
  // The titles stretch 2, 2 and 2, and the empty label after them 1, with the same spacing of 8 as
  // in an asset row, so they stand over their columns and the delete button has a blank heading.
  for (const auto& [key, default_text] : titles) {
    auto* title = new QLabel(app.lang.get(key, default_text));
    title->setStyleSheet(header_style);
    header->addWidget(title, 2);
  }
  header->addWidget(new QLabel(QString()), 1);
  items_layout->addLayout(header);
  auto* rows_layout = new QVBoxLayout;
  rows_layout->setContentsMargins(0, 0, 0, 0);
  rows_layout->setSpacing(6);
  // A layout of its own for the rows keeps new ones between the titles and the add button,
  // although each is simply appended.
  guest_asset_rows_layout = rows_layout;
  items_layout->addLayout(rows_layout);
  auto* add_button = new QPushButton(app.lang.get(QStringLiteral("add_item"), QStringLiteral("Add Item")));
  connect(add_button, &QPushButton::clicked, this, [this] { _add_guest_asset_row(); });
  items_layout->addWidget(add_button, 0, Qt::AlignRight);
  form->addRow(app.lang.get(QStringLiteral("asset_items_colon"), QStringLiteral("Asset Items:")), items);

  auto* debts = new QHBoxLayout;
  auto* debt_spin = new QDoubleSpinBox;
  ui::use_point_decimals(debt_spin);
  // The debt cannot be negative: it is entered as a positive amount, and the minus appears only in
  // the result.
  debt_spin->setRange(0, 999999999);
  debt_spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
  debt_spin->setDecimals(2);
  guest_debt_spin = debt_spin;
  auto* debt_currency = new QComboBox;
  debt_currency->addItems(core::SUPPORTED_CURRENCIES());
  // Selects the display currency when the list has it; otherwise the combo box stays on its first
  // code. The calculation reads the visible text, so the items must remain plain currency codes.
  debt_currency->setCurrentText(app.display_currency);
  guest_debt_currency = debt_currency;
  debts->addWidget(debt_spin, 2);
  debts->addWidget(debt_currency, 1);
  // Beside the debts rather than under them: the due result below then fits a 768-pixel screen.
  auto* calculate_button = new QPushButton(app.lang.get(QStringLiteral("calculate_upper"), QStringLiteral("CALCULATE")));
  calculate_button->setObjectName(QStringLiteral("primaryButton"));
  calculate_button->setMinimumHeight(40);
  calculate_button->setMinimumWidth(160);
  guest_calculate_button = calculate_button;
  connect(calculate_button, &QPushButton::clicked, this, [this] { _calculate_guest_zakat(); });
  debts->addWidget(calculate_button, 1);
  form->addRow(app.lang.get(QStringLiteral("deductible_debts_colon"), QStringLiteral("Deductible Debts:")), debts);

  layout->addWidget(declaration);
  // The form opens with one row, and _remove_guest_asset_row never goes below that.
  _add_guest_asset_row();

  auto* result_group = new QGroupBox(app.lang.get(QStringLiteral("calculation_result"), QStringLiteral("Calculation Result")));
  auto* result_layout = new QVBoxLayout(result_group);
  auto* result = new QLabel(app.lang.get(QStringLiteral("enter_values_press_calc"),
                                         QStringLiteral("Please enter values and press 'Calculate'.")));
  result->setAlignment(Qt::AlignCenter);
  result->setStyleSheet(QStringLiteral("font-size: 14px; padding: 0px 10px;"));
  result->setWordWrap(true);
  // Holds the prompt at first, then the result table or the message about missing rates, each
  // replacing the text before it.
  guest_result_label = result;
  result_layout->addWidget(result);
  QString disclaimer_text = app.lang.get(
      QStringLiteral("zakat_disclaimer"),
      QStringLiteral("This calculation is based on the customer declaration and instant exchange rate in <b>{curr}</b>. "
                     "It is not recorded."));
  // Filled in after the translation is looked up, so a translated text can place {curr} where its
  // grammar needs it; a text without it stays unchanged.
  disclaimer_text.replace(QStringLiteral("{curr}"), app.display_currency);
  auto* disclaimer = new QLabel(QStringLiteral("\u26A0\uFE0F ") + disclaimer_text);
  disclaimer->setStyleSheet(QStringLiteral("color: gray; font-style: italic;"));
  disclaimer->setWordWrap(true);
  // Aligned in the label rather than the layout, so the wrapped text gets the group's width.
  disclaimer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  result_layout->addWidget(disclaimer);
  layout->addWidget(result_group);
  // Takes up the spare height, so the two groups stay together at the top of a tall window.
  layout->addStretch();
  // A declaration of many rows scrolls inside the page instead of growing the window.
  return ui_widgets::scrolling_page(page);
}
